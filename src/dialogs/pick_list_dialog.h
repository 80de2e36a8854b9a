#pragma once

#include "common/names.h"

#include <QDialog>
#include <QString>
#include <QStringList>
#include <optional>

class QPushButton;
class QSortFilterProxyModel;
class QTableView;

namespace common {
class SearchBox;
}
namespace app {
class WindowRegistry;
struct WindowContext;
}

namespace dialogs {

class CallerWindow;
class ListRowsModel;
struct PickListRows;
struct PickListSpec;

// What the opener asks of the general pick list.
struct PickListRequest {
    PickListRequest(int mode = 0, QString caption = {}, bool addVisible = true, QString site = {})
        : mode(mode), caption(std::move(caption)), addVisible(addVisible), site(std::move(site))
    {
    }

    int mode = 0;              // which list, and what goes back (pick_list_table.h)
    QString caption;           // empty: the dialog's own caption
    bool addVisible = true;    // the 添加 button
    QString site;              // mode 18: the site whose approved budgets are listed
};

// The row the user chose, with the values its mode hands back.
struct PickedRow {
    int mode = 0;
    QStringList cells;   // the row as the grid shows it
    QStringList values;  // the mode's hand-back columns, in order
    // The picked value (the name in most modes, the bank name in mode 0, the
    // budget number in mode 18) and the second one (mode 0: the account).
    QString value() const { return values.value(0); }
    QString value2() const { return values.value(1); }
};

// 银行帐号查询: the general single-choice pick list. It lists one kind of
// record by its mode, narrows the list by a keyword as the user types, and
// hands the chosen row back: as the returned PickedRow, and for the modes
// that name controls (19 to 26) also written into the window that opened it.
//
//     dialogs::PickListRequest request{1, QStringLiteral("供应商选取")};
//     if (auto row = dialogs::PickListDialog::pick(context, request, nullptr, &registry))
//         supplierBox->setEditText(row->value());
//
// Modes 19 to 26 pass the opening window as `caller` (see caller_window.h).
// The add button opens its register through `registry`; every opener passes
// the program's registry (pickers.h builds the usual pickers), which says
// when a register is not in the program yet.
class PickListDialog : public QDialog {
    Q_OBJECT
public:
    PickListDialog(app::WindowContext& context, PickListRequest request, CallerWindow* caller,
                   const app::WindowRegistry* registry);
    ~PickListDialog() override;

    static inline const QString kName = names::window::kPickList;

    // Shows the list modally; the chosen row, or nothing when the user closed
    // it without choosing.
    static std::optional<PickedRow> pick(app::WindowContext& context, const PickListRequest& request,
                                         CallerWindow* caller, const app::WindowRegistry* registry);

    // Builds the mode's whole list (at load and after 添加).
    void FillPickList();
    // Narrows the list by the keyword box; the box runs it 300 ms after the
    // last key.
    void RefillPickListByKeyword();
    // 确定: hands the selected row back and closes. False, and the dialog
    // stays open, while no row is selected (asked for when the list has
    // rows) or a control cannot be written.
    bool HandBackPickedRow();
    // 添加: the register of the listed kind, for a user allowed to add, then
    // the whole list again.
    void AddPickListRecord();

    const std::optional<PickedRow>& picked() const { return picked_; }
    QTableView* grid() const { return grid_; }

private:
    void build();
    void showRows(const PickListRows& rows);

    app::WindowContext& context_;
    PickListRequest request_;
    CallerWindow* caller_;
    const app::WindowRegistry* registry_;
    const PickListSpec* spec_ = nullptr;
    QTableView* grid_ = nullptr;
    ListRowsModel* model_ = nullptr;
    QSortFilterProxyModel* proxy_ = nullptr;
    common::SearchBox* keyword_ = nullptr;
    std::optional<PickedRow> picked_;
};

} // namespace dialogs
