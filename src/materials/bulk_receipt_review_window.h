#pragma once

#include "common/printing.h"
#include "materials/bulk_receipt_store.h"

#include <QDialog>

class QComboBox;
class QDateEdit;
class QGroupBox;
class QLineEdit;
class QPlainTextEdit;
class QTabWidget;
class QTableWidget;
class QToolBar;

namespace common {
class Session;
}
namespace platform {
class Db;
class Prompter;
}

namespace materials {

// FrmDcRkSh (caption 大材入库审核管理): the one review level of bulk-material
// receipts. The reviewer picks a waiting receipt, sees it whole and passes or
// rejects it; a passed receipt can be reviewed back until it is settled. The
// store makes each decision one transaction with its ledger row; the
// reviewer is always the logged-in user.
class BulkReceiptReview : public QDialog {
    Q_OBJECT
public:
    BulkReceiptReview(platform::Db& db, platform::Prompter& prompter, const common::Session& session,
                      QWidget* parent = nullptr, common::PrinterProbe printerProbe = common::systemHasPrinter);

    static inline const QString kName = QStringLiteral("FrmDcRkSh");
    static inline const QString kCaption = QStringLiteral("大材入库审核管理");
    static inline const QString kChooseReceipt = QStringLiteral("请在列表中选择要审核的入库单！");
    static inline const QString kDecisionRequired = QStringLiteral("审核状态不能为空！");
    static inline const QString kReviewerRequired = QStringLiteral("审核人不能为空！");
    static inline const QString kDateRequired = QStringLiteral("审核日期不能为空！");
    static inline const QString kAskUndo = QStringLiteral("您确认要删除该条审核吗！");
    static inline const QString kUndoTitle = QStringLiteral("警告");

    // Where 打印 sends the voucher: the preview, or a PDF file.
    void setPrintOutput(const common::ReportOutput& output) { printOutput_ = output; }

    // The toolbar buttons, by caption.
    void command(const QString& caption);
    // Rebuilds the pending (MSF0) and reviewed (MSF1) lists.
    void fillReviewLists();
    // A click on a row of a list (0: pending, 1: reviewed).
    void showListedReceipt(int list, int row);

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    void build();
    void clearReceiptView();
    bool checkReviewEntry();
    void review();
    void undoReview();
    void printReceipt();
    void fillList(QTableWidget* list, const std::vector<ReviewListRow>& rows);

    platform::Db& db_;
    platform::Prompter& prompter_;
    const common::Session& session_;
    common::PrinterProbe printerProbe_;
    common::ReportOutput printOutput_;
    BulkReceiptStore store_;
    common::PaperChoice paper_ = common::PaperChoice::StandardA4;

    QToolBar* toolbar1_ = nullptr;
    QTabWidget* tabs_ = nullptr;
    QTableWidget* lists_[2] = {};
    QLineEdit* txt_[18] = {};
    QPlainTextEdit* remark_ = nullptr;
    QTableWidget* lines_ = nullptr;
    QGroupBox* reviewFrame_ = nullptr;
    QComboBox* decision_ = nullptr;
    QLineEdit* reviewer_ = nullptr;
    QLineEdit* reviewDate_ = nullptr;
    QDateEdit* picker_ = nullptr;
    QPlainTextEdit* opinion_ = nullptr;
    QString shownNumber_;   // empty: no receipt shown
};

} // namespace materials
