#pragma once

// The register of a loan (借款管理, FrmJk) or a repayment (还款管理, FrmHk):
// one window, configured per kind, on the document frame. 查找 opens the
// query panel over the list, a double-click shows a document with its
// review state, and the money document store decides every write: the
// level, the maker, the stale screen and the effects.

#include "finance/money_document_store.h"
#include "ui/document_frame.h"
#include "ui/printing.h"
#include "ui/voucher_print.h"

#include <array>
#include <functional>
#include <optional>
#include <utility>

class QComboBox;
class QDateEdit;
class QLabel;
class QLineEdit;

namespace finance {

struct LoanWindowSpec {
    QString name;       // FrmJk / FrmHk
    QString word;       // 借款 / 还款: the captions are made of it
    QString voucher;    // jkd / hkd
    const MoneyDocumentKind* kind = nullptr;
};

LoanWindowSpec loanWindowSpec();
LoanWindowSpec repaymentWindowSpec();

// Prints the voucher of a stored effective document; `askPaper` false
// prints on the dot-matrix paper without asking (the offer after a save).
using LoanVoucherPrint = common::VoucherPrint;

struct LoanWindowLinks {
    std::function<void(QWidget& window)> pickSite;         // writes CmbJK4
    std::function<void(QWidget& window)> pickSearchSite;   // writes Cmbfind0
    std::function<std::optional<std::pair<QString, QString>>(QWidget& window)> pickBankAccount;
    LoanVoucherPrint printVoucher;
};

class LoanWindow : public common::DocumentWindow {
    Q_OBJECT
public:
    LoanWindow(LoanWindowSpec spec, platform::Db& db, platform::Prompter& prompter, const common::Session& session,
               LoanWindowLinks links, QWidget* parent = nullptr);

    static inline const QString kDigitsOnly = QStringLiteral("必须为数字!");
    static inline const QString kChooseSite = QStringLiteral("请选择工地名称");
    static inline const QString kNothingFound = QStringLiteral("系统没有查询到记录！");
    static inline const QString kWaitingNotice = QStringLiteral("请审核通过后，在进行打印！");

    void setPrintOutput(const common::ReportOutput& output) { printOutput_ = output; }

protected:
    void clearDocument() override;
    void startDocument() override;
    void findDocuments() override;
    std::optional<common::ShownDocument> loadDocument(const QString& number) override;
    std::optional<common::Refusal> checkEntry() override;
    common::SaveOutcome saveDocument(const common::Answers& answers) override;
    common::WriteOutcome deleteDocument(const QString& number, const QVariant& version) override;
    void printDocument(const QString& number) override;
    void focusProblem(const common::Refusal& refusal) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QWidget* buildEntryPanel();
    QWidget* buildQueryPanel();
    void chooseCategory();
    void chooseDepartment();
    void applyWayRule();
    void showPersonLabel(const QString& category);
    void runQuery();
    MoneyDocument documentOnScreen() const;

    LoanWindowSpec spec_;
    platform::Db& db_;
    const common::Session& session_;
    LoanWindowLinks links_;
    MoneyDocumentStore store_;
    common::ReportOutput printOutput_;
    bool justSaved_ = false;

    std::array<QLineEdit*, 5> txt_{};     // number, amount, capitals, remark, maker
    std::array<QComboBox*, 5> cmb_{};     // category, department, person, way, site
    QComboBox* bank_ = nullptr;
    QLineEdit* account_ = nullptr;
    QWidget* findBank_ = nullptr;
    QLineEdit* date_ = nullptr;
    QDateEdit* datePicker_ = nullptr;
    QLabel* personLabel_ = nullptr;
    std::array<QComboBox*, 2> cmbFind_{};
    std::array<QLineEdit*, 2> txtFind_{};
};

} // namespace finance
