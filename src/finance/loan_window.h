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
class QPushButton;

namespace finance {

struct LoanWindowSpec {
    QString name;       // FrmJk / FrmHk
    QString word;       // 借款 / 还款: the captions are made of it
    QString voucher;    // jkd / hkd
    const MoneyDocumentKind* kind = nullptr;
};

LoanWindowSpec loanWindowSpec();
LoanWindowSpec repaymentWindowSpec();

// The fields of a loan or repayment, one declaration for every page that
// enters one (the register and the entry pages of 借款还款管理): category,
// person with its label, amount with its capitals, way with its bank rule,
// site, bank and account with their pickers, date, remark and number. The
// page names and places them, and adds what is its own (department,
// maker or handler).
struct LoanFieldNames {
    QString number, amount, capitals, remark;   // text boxes
    QString category, person, way, site, bank;  // lists
    QString account, date, datePicker, bankButton, siteButton, personLabel;
    bool fixedLists = false;                     // category and way take no typing
};

class LoanFields : public QObject {
public:
    static inline const QString kDigitsOnly = QStringLiteral("必须为数字!");

    // word: 借款 / 还款; the pickers open over `page`'s window.
    LoanFields(const MoneyDocumentKind& kind, QString word, const LoanFieldNames& names,
               platform::Prompter& prompter, QWidget& page, std::function<void()> pickSite,
               std::function<std::optional<std::pair<QString, QString>>(QWidget& window)> pickBankAccount);

    QLineEdit* number = nullptr;
    QLineEdit* amount = nullptr;
    QLineEdit* capitals = nullptr;
    QLineEdit* remark = nullptr;
    QComboBox* category = nullptr;
    QComboBox* person = nullptr;
    QComboBox* way = nullptr;
    QComboBox* site = nullptr;
    QComboBox* bank = nullptr;
    QLineEdit* account = nullptr;
    QLineEdit* date = nullptr;
    QDateEdit* datePicker = nullptr;
    QPushButton* bankButton = nullptr;
    QPushButton* siteButton = nullptr;
    QLabel* personLabel = nullptr;

    // Empties the text of every field; lists, greying and label stay.
    void clear();
    // The stored document as shown (number, capitals as stored).
    void fill(const ShownMoneyDocument& shown);
    // The document as typed; number, version, handler and department are
    // the page's.
    MoneyDocument read() const;
    // Focuses the field a refusal names; false when none of these does.
    bool focus(const QString& field) const;
    // The person is an employee for the debt category, a party typed
    // freely for the other: 借款人 / 借款对象.
    void showPersonLabel(const QString& categoryText);
    bool personIsEmployee() const;
    // Cash needs no bank: its fields are greyed (their text stays; the save
    // empties them).
    void applyWayRule();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    const MoneyDocumentKind& kind_;
    QString word_;
    platform::Prompter& prompter_;
};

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

    static inline const QString kDigitsOnly = LoanFields::kDigitsOnly;
    static inline const QString kChooseSite = QStringLiteral("请选择工地名称");
    static inline const QString kNothingFound = QStringLiteral("系统没有查询到记录！");
    static inline const QString kWaitingNotice = QStringLiteral("请审核通过后，再进行打印！");

    void setPrintOutput(const common::ReportOutput& output) { printOutput_ = output; }

protected:
    void clearDocument() override;
    void startDocument() override;
    void pickOnStart() override;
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
    void runQuery();
    MoneyDocument documentOnScreen() const;

    LoanWindowSpec spec_;
    platform::Db& db_;
    const common::Session& session_;
    LoanWindowLinks links_;
    MoneyDocumentStore store_;
    common::ReportOutput printOutput_;
    bool justSaved_ = false;

    LoanFields* fields_ = nullptr;
    QLineEdit* maker_ = nullptr;          // TxtJK4
    QComboBox* department_ = nullptr;     // CmbJK1
    std::array<QComboBox*, 2> cmbFind_{};
    std::array<QLineEdit*, 2> txtFind_{};
};

} // namespace finance
