#pragma once

#include <QString>
#include <QStringList>
#include <vector>

// The caller codes of the check list 批量选取Person: which list each code
// shows and where OK puts the ticked rows. One line per code; a window that
// opens the list with its code finds its destination here.
namespace dialogs {

// The three lists the check list can show.
enum class CheckListLayout {
    Employees,  // 编号, 工种, 姓名 of 员工表
    Stores,     // 编号, 名称 of 库房信息表 within the user's stores
    Sites,      // 工地编号, 工地名称 of 工地名称 within the user's sites
};

struct CheckListHandBack {
    int code = 0;
    // Every ticked row, or only the topmost ticked one in the list's order.
    bool everyTicked = false;
    // The control of the opening window that receives the row: a text or
    // combo box gets the name column, a grid gets one line per row.
    QString control;
    bool intoGrid = false;
    // The windows that open the list with this code (documentation, and the
    // windows written when `writesAllWindows`).
    QStringList windows;
    // The code serves two windows that both show the value: the one that did
    // not open the list is written too while it is open.
    bool writesAllWindows = false;
};

// The layout of a code: employees for 6, stores for 34, 49, 80, 89 to 98,
// 103 and 104, sites for every other code.
CheckListLayout checkListLayout(int code);

// The hand-back of a code; null for a code that writes nothing.
const CheckListHandBack* checkListHandBack(int code);
// Every code that writes something, in ascending order.
const std::vector<CheckListHandBack>& checkListHandBacks();

// The line a ticked employee adds to the attendance grid: trade, name, one
// day present and no leave, sickness or overtime.
QStringList attendanceLine(const QString& trade, const QString& name);

} // namespace dialogs
