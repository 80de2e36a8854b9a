#pragma once

#include "common/names.h"
#include "dialogs/return_search_dialog.h"
#include "materials/borrow_return_store.h"
#include "ui/printing.h"

#include <QDialog>
#include <functional>
#include <optional>

class QComboBox;
class QLineEdit;
class QPushButton;
class QTableWidget;
class QToolBar;

namespace common {
class Session;
class UnsettledWrite;
}
namespace platform {
class Db;
class Prompter;
}

namespace materials {

// The dialogs the returns window opens; an empty one says it is not in the
// program yet.
struct BorrowReturnLinks {
    // 租赁材料查询 for open loans: each search replaces the list's lines.
    std::function<void(QWidget& window, dialogs::ReturnSearchSink& sink)> findLoans;
};

// 归还登记: the open loans of the user's sites are listed; a loan selected
// comes into the fields, the user enters what comes back now, and 归还
// books it. The loan then leaves the list (it is listed again, with what
// is still out, at the next 重置).
class BorrowReturnWindow : public QDialog, public dialogs::ReturnSearchSink {
    Q_OBJECT
public:
    BorrowReturnWindow(platform::Db& db, platform::Prompter& prompter, const common::Session& session,
                       BorrowReturnLinks links = {}, QWidget* parent = nullptr,
                       common::PrinterProbe printerProbe = common::systemHasPrinter);
    ~BorrowReturnWindow() override;

    static inline const QString kName = names::window::kBorrowingReturns;
    static inline const QString kCaption = QStringLiteral("归还登记");
    static inline const QString kAskPrint = QStringLiteral("是否打归还单");
    static inline const QString kNeedsMaterial = QStringLiteral("出库物资的品名和规格不能为空！");
    static inline const QString kDigitsOnly = QStringLiteral("必须为数字");
    static inline const QString kNothingToPrint = QStringLiteral("没有查询的数据系统无法打印！");

    // List columns (0 the row number).
    enum Column {
        kColRow = 0, kColNumber, kColDate, kColName, kColSpec, kColOutstanding, kColPerson, kColMaker, kColFlag,
        kColRemark, kColSite, kColDepartment, kColReturnedBy, kColReturnDate, kColUnit, kColStore, kColCategory,
        kColumnCount
    };

    void setPrintOutput(const common::ReportOutput& output) { printOutput_ = output; }

    // 租赁材料查询's hand-back: the open loans found replace the list.
    void showSearchResults(const std::vector<QStringList>& rows, const std::vector<QString>& versions) override;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QWidget* fieldOf(int column) const;
    void setText(int column, const QString& text);
    void command(const QString& caption);
    void reload();
    void selectRow(int row);
    void proposeFlag();
    void returnLoan();
    void showReturned(const QString& loanNumber);
    void print();
    void clearFields();
    void enableCommands(bool returnable);
    BorrowReturn entry() const;

    platform::Db& db_;
    platform::Prompter& prompter_;
    const common::Session& session_;
    BorrowReturnStore store_;
    BorrowReturnLinks links_;
    common::UnsettledWrite* unsettled_ = nullptr;   // a return whose outcome is not known yet; owned by the window
    common::PrinterProbe printerProbe_;
    common::ReportOutput printOutput_;
    common::PaperChoice paper_ = common::PaperChoice::StandardA4;

    QToolBar* toolbar_ = nullptr;
    QLineEdit* txt_[8] = {};
    QComboBox* cmb_[8] = {};
    QPushButton* dateButton_ = nullptr;
    QTableWidget* grid_ = nullptr;
    double outstanding_ = 0;
    std::optional<BorrowReturnVoucher> lastReturn_;   // what 打印 prints
};

} // namespace materials
