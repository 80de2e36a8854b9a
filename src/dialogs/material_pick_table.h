#pragma once

#include <QList>
#include <QString>
#include <QStringList>
#include <vector>

// The caller codes of the two material batch pickers: for each code, which
// picker serves it, what its list shows at each position and where 确定
// writes the ticked rows. One row per code (code 33 has one per picker);
// a document window that opens a picker with its code finds its
// destination here, and a window that is not in the program yet keeps its
// row marked so.
//
// List positions: 0 编号, 1 二级类别 (类别2), 2 品名, 3 规格, 4 单位,
// 5 单位平均价格, 6 数量, 7 库房名称, 8 类别. The names list of code 31
// shows 1 类别, 2 类别2, 3 品名 under the headers 编号, 类别, 二级类, 品名.
namespace dialogs {

// 批量选取New (with the store and class tree) or 批量选取 (the caller's rows).
enum class PickerKind { Tree, Plain };

// One value handed back: list position → destination. The destination is a
// line grid column by the name the grid gives it, or a control of the
// window by its object name ("Cmb0" is element 0 of the control array Cmb).
struct MaterialWrite {
    int position = 0;
    QString destination;
    // Written only while the window's control `whenControl` reads exactly
    // `whenText`; always when empty.
    QString whenControl = {};
    QString whenText = {};
};

struct MaterialHandBack {
    int code = 0;
    PickerKind picker = PickerKind::Tree;
    QString window;                // the window that opens the picker with this code
    bool windowBuilt = false;      // false: that window is not in the program yet
    QList<int> positions;          // the list positions the list fills besides 编号
    bool namesList = false;        // code 31: names of 材料品名表 under four headers
    bool inStockOnly = false;      // 出库 lists only what the store holds (数量 > 0)
    bool keywordBox = true;        // the keyword box is shown
    // Every ticked row into a free line of the window's line grid, or the
    // first ticked row into the window's fields.
    bool intoLines = false;
    QString keyColumn = {};        // lines: the column that makes a line a line
    std::vector<MaterialWrite> writes;
};

// The row of a code and picker; null for a code that picker does not serve.
const MaterialHandBack* materialHandBack(int code, PickerKind picker);
// Every row, for the tests and for a later window that looks its code up.
const std::vector<MaterialHandBack>& materialHandBacks();

// The headers of the list, and the field shown at each position (empty:
// the position stays empty) for a row of the table.
QStringList materialListHeaders(const MaterialHandBack& row);
QStringList materialListFields(const MaterialHandBack& row);

} // namespace dialogs
