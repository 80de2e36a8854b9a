#pragma once

#include "dialogs/material_picker_store.h"

#include <QDialog>
#include <QString>
#include <optional>

class QLabel;
class QPushButton;
class QSortFilterProxyModel;
class QTableView;
class QTreeWidget;
class QTreeWidgetItem;

namespace app {
class WindowRegistry;
struct WindowContext;
}
namespace common {
class LineSink;
class SearchBox;
}
namespace platform {
class Db;
}

namespace dialogs {

class CallerWindow;
class ListRowsModel;

// What an opener asks of a material picker. Everything the picker needs is
// captured here when it opens; nothing is read from or left in globals, so a
// dialog opened on the way (增加 → catalogue → store list) has its own and
// 确定 always writes into the window that opened this picker.
struct MaterialPickRequest {
    int callerCode = 0;
    PickerKind picker = PickerKind::Tree;
    QString caption = {};                            // empty: the picker's own name
    MaterialClasses classes = MaterialClasses::All;  // the tree's classes
    QString onlyStore = {};                          // the tree lists this store alone (a fixed document store)
    PickerQuery query = {};                          // 批量选取: the caller's rows
    common::LineSink* lines = nullptr;               // the opener's line grid, for the codes that write lines
};

// The two material batch pickers, one class by two names:
// - 批量选取New: a tree of the user's stores, their classes and sub-classes;
//   a node lists its stock rows;
// - 批量选取: the rows of the caller's statement, listed at once.
// The user ticks rows (a keyword narrows the list, a header click sorts it)
// and presses 确定, which hands them back as the code's row of
// material_pick_table.h says and leaves the picker open; 退出 closes it.
// 增加 opens the catalogue, after which the tree or list is read again.
class MaterialPickerDialog : public QDialog {
    Q_OBJECT
public:
    MaterialPickerDialog(app::WindowContext& context, MaterialPickRequest request, CallerWindow* opener,
                         const app::WindowRegistry* registry, platform::Db* localCopy = nullptr);
    ~MaterialPickerDialog() override;

    static inline const QString kTreeName = QStringLiteral("批量选取New");
    static inline const QString kPlainName = QStringLiteral("批量选取");
    static inline const QString kCatalogueName = QStringLiteral("原材料参数设置");

    // Shows the picker modally until 退出.
    static void pick(app::WindowContext& context, const MaterialPickRequest& request, CallerWindow* opener,
                     const app::WindowRegistry* registry, platform::Db* localCopy = nullptr);

    QTreeWidget* tree() const { return tree_; }
    QTableView* list() const { return list_; }

private:
    void build();
    void load();
    void fillTree();
    void nodeChosen(QTreeWidgetItem* node);
    void refill();
    void showRows(std::vector<QStringList> rows);
    void handBackTickedRows();
    void tellWhatWentIn(const std::vector<QStringList>& ticked, const std::vector<int>& handedBack);
    void addMaterials();
    void tellReadFailed();

    app::WindowContext& context_;
    MaterialPickRequest request_;
    const MaterialHandBack* code_;
    CallerWindow* opener_;
    const app::WindowRegistry* registry_;
    MaterialPickerStore store_;
    QTreeWidget* tree_ = nullptr;
    QTableView* list_ = nullptr;
    ListRowsModel* model_ = nullptr;
    QSortFilterProxyModel* proxy_ = nullptr;
    common::SearchBox* keyword_ = nullptr;
    QPushButton* add_ = nullptr;
    QLabel* status_ = nullptr;   // what the last 确定 handed back: the picker stays open
    std::optional<MaterialNode> node_;
};

} // namespace dialogs
