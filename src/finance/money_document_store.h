#pragma once

#include "common/single_row_document.h"
#include "common/store_rights.h"

// Single-row money documents: one row per number, no lines, an amount paid
// out or received at a site. The other expense (其它支出表, QT) and the
// receipt (入帐表, SK) book it under a subject of 综合项目表; the loan
// (借款表, JK) and the repayment (还款表, HK) name a person instead, by
// category, and may move that employee's debt. Each is a kind of the one
// store; a kind is data (its table, prefix, review kind, subject kind, the
// columns whose names differ, the ledger writers, the debt rule and its
// messages).
//
// A document is saved at the review level of its site for its kind. At
// level 0 it is effective at once with one fund-flow row; above 0 both
// review states read 未审核 and it waits for the review windows, whose last
// pass makes it effective and writes the row from the stored document. A
// change or delete locks the document, refuses a screen older than the
// stored row, a user neither its maker nor the superuser, and a document a
// level has passed; the stored effect goes, the new one comes if effective.

#include "common/outcome.h"
#include "common/session.h"
#include "employees/employee_debt.h"
#include "platform/db/db.h"
#include "review/review_kinds.h"
#include "review/review_service.h"

#include <QDate>
#include <QString>
#include <QStringList>
#include <optional>
#include <utility>
#include <vector>

namespace finance {

// A document that names a person by category (loans, repayments). One
// category moves the person's debt through the employee-debt service, so it
// needs his department and exactly one employee of that name; the other
// names a party typed freely.
struct PersonSide {
    QString categoryColumn;    // 借款类别 / 还款类别
    QString personColumn;      // 借款人 / 还款人
    QString categoryCaption;
    QString personCaption;
    QString dateCaption;       // 借款日期 / 还款日期
    QStringList categories;    // 借出, 借入 / 收入, 付款
    QString debtCategory;      // 借出 / 收入
    int debtSign = 0;          // +1 raises the debt, -1 lowers it
};

struct MoneyDocumentKind {
    QString table;            // 其它支出表 / 入帐表
    QString prefix;           // QT / SK
    QString reviewKind;       // 功能名称 of its review levels
    QString subjectKind;      // 综合项目表.类别 of its subjects
    QString amountColumn;     // 费用 / 金额
    QString remarkColumn;     // 事由 / 备注
    QString wayColumn;        // 付款方式 / 收款方式
    QString amountCaption;    // 支出金额 / 收款金额
    QString subjectCaption;   // 支出科目 / 收款科目
    QString wayCaption;       // 付款方式 / 收款方式
    int subjectWidth = 50;    // 项目 in characters
    // The ledger rows: the writer of a document effective at save, and of
    // one a review made effective (the memos differ).
    QString saveWriter;
    QString reviewWriter;
    // Who may save, delete and decide each level (common/store_rights.h).
    const common::StoreRights* rights = nullptr;
    // Who may enter it outside the register (the combined loan and
    // repayment window); none for a kind entered only in its register.
    const common::StoreRights* entryRights = nullptr;
    // Who may change the kind's subjects; none for a kind without subjects.
    const common::StoreRights* subjectRights = nullptr;
    // A receipt not in cash needs its bank and account.
    bool bankUnlessCash = false;
    QString numbersUsedUp;
    QString secondLevelPassed;   // refusal of a first-level undo after the second passed
    // Columns some kinds lack: empty means none.
    QString subjectColumn = QStringLiteral("项目");
    QString handlerColumn = QStringLiteral("经办人");
    QString makerColumn = QStringLiteral("制单人");
    bool flagColumn = false;     // 标志, always 0
    int remarkWidth = 150;
    int siteWidth = 50;
    int accountWidth = 50;
    int capitalsWidth = 0;       // 大写 of the amount; 0: none stored
    std::optional<PersonSide> person;
};

const MoneyDocumentKind& otherExpenseKind();
const MoneyDocumentKind& receiptKind();

namespace money_field {
inline const QString kNumber = QStringLiteral("number");
inline const QString kDate = QStringLiteral("date");
inline const QString kAmount = QStringLiteral("amount");
inline const QString kRemark = QStringLiteral("remark");
inline const QString kSite = QStringLiteral("site");
inline const QString kSubject = QStringLiteral("subject");
inline const QString kWay = QStringLiteral("way");
inline const QString kBank = QStringLiteral("bank");
inline const QString kAccount = QStringLiteral("account");
inline const QString kHandler = QStringLiteral("handler");
inline const QString kCategory = QStringLiteral("category");
inline const QString kDepartment = QStringLiteral("department");
inline const QString kPerson = QStringLiteral("person");
} // namespace money_field

// A document as the register holds it; texts as typed.
struct MoneyDocument {
    QString number;     // empty for a new one: the save draws it
    QString version;    // of the stored row as shown; empty for a new one
    QDate date;
    QString amount;
    QString remark;
    QString site;
    QString subject;
    QString way;
    QString bank;
    QString account;
    QString handler;
    QString category;   // kinds with a person side
    QString department;
    QString person;
    // 员工编号 chosen where namesakes share the person's department and
    // name (or the one the stored document kept); empty: found by them.
    QString employee = {};
};

// The list conditions of a register's query panel; empty ones add nothing.
struct MoneyDocumentQuery {
    QString site;
    QString person;
    QDate from, to;     // 日期, both days included; invalid: open
};

// A stored document as the register shows it.
struct ShownMoneyDocument {
    MoneyDocument document;   // with its version
    QString maker;
    int level = 0;
    QString reviewText;       // 通过 / 一级审核通过 / 二级审核未审核 ...; empty at level 0
    QString reviewer;
    QString reviewDate;       // yyyy-MM-dd
    QString opinion;
    QString capitals;         // 大写 as stored
    bool canChange = false;   // 删除 and 保存: maker or superuser, no level passed
    bool canPrint = false;    // effective
};

class MoneyDocumentStore {
public:
    MoneyDocumentStore(platform::Db& db, const common::Session& session, const MoneyDocumentKind& kind);

    static inline const QString kNotMaker = QStringLiteral("只有制单人或超级用户才能修改或删除该单据！");
    static inline const QString kNoDate = QStringLiteral("发生日期不能为空！");
    static inline const QString kBadAmount = QStringLiteral("%1必须是大于0的数字！");
    static inline const QString kNoSite = QStringLiteral("工地名称不能为空！");
    static inline const QString kNoSubject = QStringLiteral("%1不能为空！");
    static inline const QString kNoWay = QStringLiteral("%1不能为空！");
    static inline const QString kNoBank = QStringLiteral("银行或帐号不能为空!");
    static inline const QString kNotEffective = QStringLiteral("审核通过后方可打印！");
    // The checks of a document with a person side; an empty field is named
    // (common::emptyFieldMessage).
    static inline const QString kNoBankAccount = QStringLiteral("银行账户信息不能为空请选择银行信息！");
    static inline const QString kRemarkTooLong =
        QStringLiteral("备注字数超限制，字符不能大于100,中间的每个空格都算一个字符)");
    static inline const QString kBadCategory = QStringLiteral("%1只能是“%2”或“%3”！");
    static inline const QString kNoDepartment = QStringLiteral("%1时部门不能为空！");

    const MoneyDocumentKind& kind() const { return kind_; }

    // Entry outside the register, as the combined loan and repayment window
    // enters documents: allowed by the kind's entry rights (the user's tab
    // grants) instead of the register's right, and effective at once. A new
    // document, or a stored one no review level waits for, is saved at
    // level 0 whatever its site's level; one saved for review keeps the
    // review's way.
    void enterDirectly() { direct_ = true; }

    // The entry checks, before any database work; texts trimmed, cash
    // empties the bank fields.
    std::optional<common::Refusal> check(MoneyDocument& document) const;
    common::SaveOutcome save(MoneyDocument document);
    common::WriteOutcome remove(const QString& number, const QString& version);
    std::optional<ShownMoneyDocument> shown(const QString& number);
    // step 1 or 2; the reviewer is the logged-in user.
    common::WriteOutcome review(const QString& number, int step, review::ReviewDecision decision,
                                const QString& opinion);

    // The voucher of an effective document, from its stored row, into the
    // user's work table (outside any transaction); its name, or empty when
    // the document is not effective (or gone).
    QString fillVoucher(const QString& number);

    QString previewNumber();
    QStringList subjects();
    QStringList sites();
    QStringList handlers();

    // Kinds with a person side: the register's list (the columns of
    // listColumns()) of the user's sites, oldest first.
    platform::Rows find(const MoneyDocumentQuery& query);
    QStringList listColumns() const;
    // The departments of the employees the user's sites may charge, and the
    // employees of one department the document's site may charge (those
    // without a site included): exactly whom the debt service accepts.
    QStringList departments();
    std::vector<employees::ChosenPerson> people(const QString& site, const QString& department);
    // Every person named by a document of the user's sites.
    QStringList namedPeople();

private:
    const review::ReviewKind& reviewKind() const;
    review::ReviewEffects ledgerEffects() const;
    common::SingleRowDocuments documents() const;
    void insertRow(const MoneyDocument& d, int level, const QString& employee);
    void updateRow(const MoneyDocument& d, int level, const QString& employee);
    double amountOf(const MoneyDocument& d) const;
    QString chargedEmployee(const MoneyDocument& d, const common::StoredRow& stored) const;
    std::vector<std::pair<QString, QVariant>> writtenColumns(const MoneyDocument& d, const QString& employee) const;
    std::optional<common::Refusal> missingPersonSideEntry(MoneyDocument& d) const;
    std::optional<common::Refusal> checkPersonSide(MoneyDocument& d) const;
    const common::StoreRights& rights() const;

    platform::Db& db_;
    const common::Session& session_;
    const MoneyDocumentKind& kind_;
    bool direct_ = false;
};

// The version of a stored document as a window keeps it.
QString moneyDocumentVersion(platform::Db& db, const MoneyDocumentKind& kind, const QString& number);

// The ledger rows of the kind's documents under this subject, written again
// from their stored rows: after a rename their memos name the new subject.
// Inside the caller's transaction.
void rewriteLedgerRowsOfSubject(platform::Db& db, const MoneyDocumentKind& kind, const QString& subject);

} // namespace finance
