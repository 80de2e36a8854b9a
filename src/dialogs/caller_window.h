#pragma once

#include <QString>
#include <QStringList>

class QWidget;

// The shared pick dialogs (the general pick list, the check list, the
// query-conditions dialog) hand their result back into the window that
// opened them. Which controls receive what is data, one table per dialog,
// keyed by the caller code; the window itself is whoever opened the dialog.
//
// A window registers as a destination in one line, by passing itself:
//
//     dialogs::WidgetCallerWindow caller(*this);
//     dialogs::CheckListDialog::pick(context, names::check_list::kBulkReceiptSite, &caller);
//
// The dialog then writes into this window's controls by their object names
// ("Cmb0" is element 0 of the control array Cmb). A window that keeps its
// fields elsewhere implements CallerWindow itself.
namespace dialogs {

class CallerWindow {
public:
    virtual ~CallerWindow() = default;

    // The window's own name, as the hand-back tables name windows.
    virtual QString windowName() const = 0;
    // The displayed text of a text box or combo box (a combo's list of items
    // stays as it is). False when the window has no such control.
    virtual bool setText(const QString& control, const QString& text) = 0;
    // Whether setText would find the control (asked before a hand-back that
    // writes several, so it writes all of them or none).
    virtual bool canSetText(const QString& control) const = 0;
    // The displayed text of a text box or combo box; empty when there is none.
    virtual QString text(const QString& control) const { return {}; }
    // Empties a list grid down to its header.
    virtual bool clearGrid(const QString& grid) = 0;
    // Appends one line at the end of a list grid.
    virtual bool appendGridRow(const QString& grid, const QStringList& cells) = 0;
    // Makes a panel or toolbar visible.
    virtual bool showControl(const QString& control) = 0;
};

// The usual destination: a window's child controls found by object name.
// Text boxes (QLineEdit, QTextEdit, QPlainTextEdit), combo boxes, labels;
// grids as a QTableWidget or a QTableView over a QStandardItemModel.
class WidgetCallerWindow : public CallerWindow {
public:
    explicit WidgetCallerWindow(QWidget& window) : window_(window) {}

    QString windowName() const override;
    bool setText(const QString& control, const QString& text) override;
    bool canSetText(const QString& control) const override;
    QString text(const QString& control) const override;
    bool clearGrid(const QString& grid) override;
    bool appendGridRow(const QString& grid, const QStringList& cells) override;
    bool showControl(const QString& control) override;

private:
    QWidget* control(const QString& name) const;

    QWidget& window_;
};

// An open window of the program by its own name, or null.
QWidget* findOpenWindow(const QString& name);

} // namespace dialogs
