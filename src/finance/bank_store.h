#pragma once

// The company's bank accounts (银行帐户, number ZH + serial) and the deposits
// and withdrawals of cash between a site and an account (银行存款表, number
// CK + yymmdd + serial). A deposit or withdrawal keeps two ledger rows for
// exactly as long as it exists: its cash row under its number in the
// site's cash book, its bank row under the number and a colon in the
// account's bank book. Numbers are drawn at the save; the one shown on
// "添加" is a preview. The accounts and the movements each take their own
// right (common::rights::kBankAccount, kBankMovement), checked here.

#include "common/messages.h"
#include "common/outcome.h"
#include "common/session.h"
#include "platform/db/db.h"

#include <QString>

namespace finance {

inline const QString kDeposit = QStringLiteral("存款");
inline const QString kWithdrawal = QStringLiteral("取款");

namespace bank_field {
inline const QString kAccount = QStringLiteral("account");
inline const QString kBank = QStringLiteral("bank");
inline const QString kBalance = QStringLiteral("balance");
inline const QString kKind = QStringLiteral("kind");
inline const QString kAmount = QStringLiteral("amount");
inline const QString kDate = QStringLiteral("date");
inline const QString kSite = QStringLiteral("site");
inline const QString kPurpose = QStringLiteral("purpose");
inline const QString kRemark = QStringLiteral("remark");
} // namespace bank_field

struct BankAccount {
    QString number;    // 编号; drawn by add
    QString account;   // 帐户
    QString bank;      // 开户行
    QString balance;   // 帐户余额, as typed
};

struct BankMovement {
    QString number;    // 编号; drawn by add
    QString kind;      // 类别: 存款 or 取款
    QString amount;    // 金额, as typed
    QString date;      // 日期, as typed
    QString account;   // 银行帐号
    QString bank;      // 银行名称
    QString purpose;   // 备注1
    QString remark;    // 备注
    QString site;      // 工地名称
};

class BankStore {
public:
    BankStore(platform::Db& db, const common::Session& session) : db_(db), session_(session) {}

    // An empty field, named as its label names it ("填写项目不能为空：银行名称！").
    static QString emptyField(const QString& caption) { return common::emptyFieldMessage(caption); }
    static inline const QString kNoDate = QStringLiteral("发生日期不能为空！");
    static inline const QString kBadDate = QStringLiteral("发生日期格式不正确，正确的格式应该为：yyyy-mm-dd");
    static inline const QString kBadKind = QStringLiteral("类别只能是存款或取款！");
    static inline const QString kBadAmount = QStringLiteral("金额必须是大于零的数字！");
    static inline const QString kBadBalance = QStringLiteral("期初余额必须为数字！");
    static inline const QString kAccountInUse = QStringLiteral("该银行帐户已经有存取款或资金流水，不能删除！");
    static inline const QString kAccountNumberInUse =
        QStringLiteral("该银行帐户已经有存取款或资金流水，不能修改银行帐号！");
    static inline const QString kAccountExists = QStringLiteral("该银行帐号已经存在，请检查！");

    static std::optional<common::Refusal> check(const BankAccount& account);
    static std::optional<common::Refusal> check(const BankMovement& movement);

    // 编号, 帐户, 开户行, 帐户余额 of every account.
    platform::Rows accounts();
    // 编号, 类别, 金额, 日期, 银行帐号, 银行名称, 备注1, 备注, 工地名称 of the
    // user's sites.
    platform::Rows movements();
    QString previewAccountNumber();
    QString previewMovementNumber();

    // 帐户 is unique: an account number already registered is refused.
    common::SaveOutcome addAccount(BankAccount account);
    // The journals find an account by its number: a number that deposits,
    // withdrawals or ledger rows name stays; its bank and balance may change.
    common::SaveOutcome changeAccount(const BankAccount& account);
    // An account that a deposit, a withdrawal or a ledger row names stays.
    common::WriteOutcome removeAccount(const QString& number);

    // A movement writes to its site's cash book: the site must be one of the
    // user's (checked in the transaction, like every document's scope).
    common::SaveOutcome addMovement(BankMovement movement);
    // `shown` is the record as the list showed it: a record changed or
    // deleted since is refused. Both ledger rows are rewritten.
    common::SaveOutcome changeMovement(const BankMovement& shown, const BankMovement& movement);
    // The record and both its ledger rows, or nothing; only a movement of
    // the user's sites.
    common::WriteOutcome removeMovement(const QString& number);

private:
    void writeLedgerRows(const BankMovement& movement);
    std::optional<BankMovement> lockedMovement(const QString& number);
    bool accountNumberTaken(const QString& account, const QString& otherThan);

    platform::Db& db_;
    const common::Session& session_;
};

} // namespace finance
