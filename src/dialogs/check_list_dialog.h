#pragma once

#include "common/names.h"

#include <QDialog>
#include <QList>
#include <QString>
#include <QStringList>
#include <optional>
#include <vector>

class QSortFilterProxyModel;
class QTableView;

namespace common {
class SearchBox;
}
namespace app {
struct WindowContext;
}

namespace dialogs {

class CallerWindow;
class ListRowsModel;
enum class CheckListLayout;

// 批量选取Person: the check list through which windows pick a site, a store
// or, for the attendance sheet, any number of employees. The caller code
// chooses the list (employees, stores or sites, always within the user's
// scope) and where OK puts the ticked rows (check_list_table.h): into the
// opening window, passed as `caller`.
//
//     dialogs::WidgetCallerWindow caller(*this);
//     dialogs::CheckListDialog::pick(context, 83, &caller);   // site into Cmb0
//
// The rows handed back are also returned, for a caller that wants them.
class CheckListDialog : public QDialog {
    Q_OBJECT
public:
    // `offered`: the rows the window lets the user choose among, in place of
    // the code's whole list (the keyword then narrows those).
    CheckListDialog(app::WindowContext& context, int callerCode, CallerWindow* caller,
                    std::optional<std::vector<QStringList>> offered = std::nullopt);
    ~CheckListDialog() override;

    static inline const QString kName = names::window::kCheckList;

    // Shows the list modally; the ticked rows handed back (their cells), none
    // after 退出 or when nothing was ticked.
    static QList<QStringList> pick(app::WindowContext& context, int callerCode, CallerWindow* caller);
    // The same over the offered rows; the ticked ones are only returned,
    // written nowhere: the window decides what it takes.
    static QList<QStringList> pickAmong(app::WindowContext& context, int callerCode,
                                        std::vector<QStringList> offered);

    // Narrows the list by the keyword box; the box runs it 300 ms after the
    // last key.
    void searchByKeyword();
    // A header click: the first after a fill sorts descending, the next
    // ascending, whichever column is clicked.
    void sortByColumn(int column);
    // 确定: hands the ticked rows back and closes. False, and the list stays
    // open, when a control of the opening window cannot be written.
    bool handBackTickedRows();

    QTableView* list() const { return list_; }
    ListRowsModel* rowsModel() const { return model_; }
    const QList<QStringList>& handedBack() const { return handedBack_; }

private:
    void build();
    void showRows(std::vector<QStringList> rows);
    bool handBack(const QStringList& cells);

    app::WindowContext& context_;
    int code_;
    CheckListLayout layout_;
    CallerWindow* caller_;
    QTableView* list_ = nullptr;
    ListRowsModel* model_ = nullptr;
    QSortFilterProxyModel* proxy_ = nullptr;
    common::SearchBox* keyword_ = nullptr;
    bool descending_ = false;
    QList<QStringList> handedBack_;
    std::optional<std::vector<QStringList>> offered_;
};

} // namespace dialogs
