#pragma once

// 借款还款管理: the combined loan and repayment window. A tree of its three
// tabs on the left, 查询 and 退出 on top; the loan and the repayment entry
// pages (entry pages of the book frame, one declaration configured per
// kind, each with its own entry state), and the query of both with a person's wage deductions. A tab the user's
// grants leave off is neither filled nor reachable by its header or the tree.

#include "finance/loan_repayment_entry.h"
#include "finance/loan_window.h"
#include "ui/book_frame.h"
#include "ui/printing.h"

#include <QDialog>
#include <QList>
#include <array>
#include <functional>
#include <optional>
#include <utility>
#include <vector>

class QComboBox;
class QDateEdit;
class QLabel;
class QLineEdit;
class QTabWidget;
class QTableWidget;

namespace finance {

struct LoanRepaymentLinks {
    std::function<void(QWidget& window)> pickLoanSite;        // writes CmbJK4
    std::function<void(QWidget& window)> pickRepaymentSite;   // writes CmbHK4
    std::function<void(QWidget& window)> pickQuerySite;       // writes CmbTj4
    std::function<std::optional<std::pair<QString, QString>>(QWidget& window)> pickBankAccount;
    LoanVoucherPrint printLoan;
    LoanVoucherPrint printRepayment;
};

// What tells the two entry panels apart. Their fields are the loan
// register's (LoanFields), under the panels' own names.
struct LoanRepaymentPanelSpec {
    const MoneyDocumentKind* kind = nullptr;
    QString code;              // JK / HK: the controls' names end in it
    QString title;             // 借款登记 / 还款登记
    QString word;              // 借款 / 还款
    LoanFieldNames fields;
    QString noCategory;        // 请选择借款类别 / 请选择还款类别
};

LoanRepaymentPanelSpec loanPanelSpec();
LoanRepaymentPanelSpec repaymentPanelSpec();

// One entry page of loans or repayments on the book frame's entry page:
// the loan register's fields, the handler, and their list.
class LoanRepaymentPanel : public common::BookPage {
public:
    LoanRepaymentPanel(LoanRepaymentPanelSpec spec, platform::Db& db, platform::Prompter& prompter,
                       const common::Session& session, std::function<void(QWidget&)> pickSite,
                       std::function<std::optional<std::pair<QString, QString>>(QWidget&)> pickBankAccount,
                       LoanVoucherPrint printVoucher, std::function<void()> showQuery);

    static inline const QString kDigitsOnly = LoanFields::kDigitsOnly;
    static inline const QString kPrintOffer = QStringLiteral("是否打印单据");

    void setPrintOutput(const common::ReportOutput& output) { printOutput_ = output; }

private:
    QLayout* buildFields();
    common::BookPageHooks hooks();
    std::optional<std::vector<common::BookRow>> listedRows();
    void clearFields();
    void proposeEntry();
    std::optional<common::BookShown> showDocument(const QString& number);
    void afterSave(const common::SaveOutcome& saved);
    void chooseCategory();
    void focusField(const QString& field);
    MoneyDocument documentOnScreen(const common::BookEntry& shown) const;
    LoanRepaymentEntry entry();

    LoanRepaymentPanelSpec spec_;
    platform::Db& db_;
    platform::Prompter& prompter_;
    const common::Session& session_;
    std::function<void(QWidget&)> pickSite_;
    std::function<std::optional<std::pair<QString, QString>>(QWidget&)> pickBankAccount_;
    LoanVoucherPrint printVoucher_;
    std::function<void()> showQuery_;
    common::ReportOutput printOutput_;

    LoanFields* fields_ = nullptr;
    QComboBox* handler_ = nullptr;      // Cmb..3
};

class LoanRepaymentWindow : public QDialog {
    Q_OBJECT
public:
    // availableTabs: the tabs the user may choose (LoanTab, RepaymentTab,
    // QueryTab); selectedTab is shown first when available.
    LoanRepaymentWindow(platform::Db& db, platform::Prompter& prompter, const common::Session& session,
                        LoanRepaymentLinks links, QList<int> availableTabs, int selectedTab, QWidget* parent = nullptr);

    static inline const QString kChooseKindForCategory = QStringLiteral("请选择查询单句类型！");
    static inline const QString kChooseKindForNumber = QStringLiteral("请选择查询单据类型！");
    static inline const QString kLoanKindText = QStringLiteral("借款单");
    static inline const QString kRepaymentKindText = QStringLiteral("还款单");
    // The last rows with a person chosen: what each man he names owes now,
    // as 员工登记 says, by his number.
    static inline const QString kOwedNow = QStringLiteral("现欠款:");
    // The heading of his fines his pay bears, among what he came to owe.
    static inline const QString kFinesFromPay = QStringLiteral("罚款工资或结算扣款");
    // The heading and category of what he owed when he was registered.
    static inline const QString kOpeningDebt = QStringLiteral("期初欠款");
    // Beside what he owes now, for a man registered before his opening
    // debt was kept: the rows need not add up to it.
    static inline const QString kOpeningUnknown =
        QStringLiteral("期初欠款未记录：如登记时已有欠款，上列明细不含该笔");

    void setPrintOutput(const common::ReportOutput& output);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QWidget* buildQueryPage();
    void refillCondition(int index);
    void runQuery();
    void clearQuery();
    void clearGrids();

    platform::Db& db_;
    platform::Prompter& prompter_;
    const common::Session& session_;
    LoanRepaymentLinks links_;
    QTabWidget* tabs_ = nullptr;
    std::array<LoanRepaymentPanel*, 2> panels_{};
    std::array<QComboBox*, 5> cmbTj_{};   // kind, category, number, person, site
    std::array<QLineEdit*, 2> txtTj_{};   // period start, end
    QTableWidget* loanGrid_ = nullptr;
    QTableWidget* repaymentGrid_ = nullptr;
};

} // namespace finance
