/*
 * Registers bank accounts and the cash movements booked on them, and keeps two ledger rows in step
 * with each movement. A save or removal tests the user's right first, then, for a save, the typed
 * texts; only after that does it open a transaction that takes its locks or numbers, decides and
 * writes. Records carry text as typed, and the small converters here turn it into stored values,
 * both for writing and for comparing. Movements name an account by its 帐户 text rather than its 编号,
 * which is why account changes and removals look for uses first. Refusals carry a field name by
 * which the window can find the box concerned.
 */
#include "finance/bank_store.h"

#include "common/document_numbers.h"
#include "common/fund_ledger.h"
#include "common/number_format.h"
#include "common/rounding.h"
#include "common/store_rights.h"
#include "common/store_transaction.h"
#include "common/text_checks.h"
#include "common/write_scope.h"
#include "platform/db/db.h"

namespace finance {

using common::Refusal;
using common::SaveOutcome;
using common::StoreAction;
using common::WriteOutcome;

namespace {

const QString kAccounts = QStringLiteral("银行帐户");
const QString kMovements = QStringLiteral("银行存款表");

// The preview and the save both take the series from here, so the number shown and the number
// drawn follow one pattern.
common::NumberSeries accountSeries()
{
    return common::NewMasterNumber(kAccounts, QStringLiteral("ZH"));
}

common::NumberSeries movementSeries()
{
    return common::NewDocumentNumber(kMovements, QStringLiteral("CK"));
}

// `text` points into the record being checked, so an entry may not outlive that record; the lists
// are built and used up within one call.
struct Required {
    const QString* text;
    const char* caption;   // as the field's label names it
    QString field;
};

// List order decides which field is reported: with amount and bank both blank, a movement is
// refused for its amount, which its list names first.
std::optional<Refusal> firstEmpty(std::initializer_list<Required> fields)
{
    for (const Required& f : fields)
        if (common::isBlank(*f.text))
            return Refusal(BankStore::emptyField(QString::fromUtf8(f.caption)), f.field);
    return std::nullopt;
}

// Money is kept to the fen, as the journals and the report show it.
double amountOf(const QString& text)
{
    // Text that is no number counts as 0 here, so the checks must have refused it before a save
    // gets this far. An entry of 12.344 is stored as 12.34.
    return common::roundCents(common::typedNumber(text).value_or(0));
}

// An unrecognised text gives an invalid QDate instead of an error; the movement check relies on
// that to refuse a badly written date.
QDate dateOf(const BankMovement& m)
{
    return common::recognisedDate(platform::trimmedText(m.date)).value_or(QDate());
}

// The order is that of kMovementColumns without its leading 编号, and also that of the SET list in
// changeMovement. A field moved or added here must be moved or added in both. Amount and date come
// out as typed values, so a comparison of two lists doesn't depend on how they were spelled.
QVariantList movementValues(const BankMovement& m)
{
    return {platform::trimmedText(m.kind),
            amountOf(m.amount),
            dateOf(m),
            platform::trimmedText(m.account),
            platform::trimmedText(m.bank),
            platform::trimmedText(m.purpose),
            platform::trimmedText(m.remark),
            platform::trimmedText(m.site)};
}

// Filled by position: the members of BankMovement stand in the same order as kMovementColumns. Row
// 0 must exist, so the caller tests for an empty result first.
BankMovement movementOf(const platform::Rows& rows)
{
    auto text = [&](int column) { return common::fieldText(rows.at(0, column)); };
    return {text(0), text(1), text(2), text(3), text(4), text(5), text(6), text(7), text(8)};
}

// Nine columns, matched by the nine placeholders of the INSERT. The window also reads the listed
// cells by position, so a change of order reaches as far as its boxes.
const QString kMovementColumns = QStringLiteral("编号, 类别, 金额, 日期, 银行帐号, 银行名称, 备注1, 备注, 工地名称");

// A movement's only scope is its site: its cash row goes to that site's book.
void ensureSiteInScope(platform::Db& db, const common::Session& session, const QString& site)
{
    common::ensureWriteScope(db, session, {.site = site, .siteField = bank_field::kSite});
}

// Only the existence of a row counts, so UNION ALL does without sorting out duplicates. A blank
// account number is answered without a query: rows that merely lack an account don't count as
// using it.
bool accountInUse(platform::Db& db, const QString& account)
{
    return !account.isEmpty()
        && db.query(QStringLiteral("SELECT 1 FROM 银行存款表 WHERE 银行帐号 = ? UNION ALL "
                                   "SELECT 1 FROM 资金流水表 WHERE 银行帐号 = ?"),
                    {account, account})
                   .size()
               > 0;
}

} // namespace

std::optional<Refusal> BankStore::check(const BankAccount& a)
{
    namespace F = bank_field;
    if (auto p = firstEmpty({{&a.account, "银行帐号", F::kAccount},
                             {&a.bank, "银行名称", F::kBank},
                             {&a.balance, "期初余额", F::kBalance}}))
        return p;
    // Text that can't be read as a number leaves this empty, and that case must be refused before
    // the range check below takes the value out.
    const std::optional<double> balance = common::typedNumber(a.balance);
    if (!balance)
        return Refusal(kBadBalance, F::kBalance);
    if (auto p = common::numberProblem(*balance, QStringLiteral("期初余额"), F::kBalance, 0, {true}))
        return p;
    // These field names are spelled out and have to equal the bank_field constants, or the window
    // finds no box to focus.
    return common::firstTextProblem({{a.account, "银行帐号", 50, "account"}, {a.bank, "银行名称", 50, "bank"}});
}

std::optional<Refusal> BankStore::check(const BankMovement& m)
{
    namespace F = bank_field;
    if (auto p = firstEmpty({{&m.amount, "金额", F::kAmount},
                             {&m.bank, "银行名称", F::kBank},
                             {&m.kind, "类别", F::kKind},
                             {&m.account, "银行帐号", F::kAccount},
                             {&m.site, "工地名称", F::kSite}}))
        return p;
    // The date is missing from the list above because its absence has a message of its own.
    if (m.date.isEmpty())
        return Refusal(kNoDate, F::kDate);
    // Compared trimmed, as it is stored, so blanks around 存款 don't cause a refusal.
    if (platform::trimmedText(m.kind) != kDeposit && platform::trimmedText(m.kind) != kWithdrawal)
        return Refusal(kBadKind, F::kKind);
    const std::optional<double> amount = common::typedNumber(m.amount, false);
    // The rounded amount is tested because that is what gets stored: 0.004 is above zero as typed
    // but would be saved as 0.00, so it is refused.
    if (!amount || common::roundCents(*amount) <= 0)
        return Refusal(kBadAmount, F::kAmount);
    if (auto p = common::numberProblem(*amount, QStringLiteral("金额"), F::kAmount))
        return p;
    const QDate date = dateOf(m);
    if (!date.isValid())
        return Refusal(kBadDate, F::kDate);
    if (auto p = common::dateProblem(date, QStringLiteral("发生日期"), F::kDate))
        return p;
    // Purpose and remark may be blank; only their length is limited.
    return common::firstTextProblem({{m.account, "银行帐号", 50, "account"},
                                     {m.bank, "银行名称", 50, "bank"},
                                     {m.purpose, "用途", 100, "purpose"},
                                     {m.remark, "备注", 200, "remark"},
                                     {m.site, "工地名称", 50, "site"}});
}

platform::Rows BankStore::accounts()
{
    return db_.query(QStringLiteral("SELECT 编号, 帐户, 开户行, 帐户余额 FROM 银行帐户 ORDER BY 编号"));
}

platform::Rows BankStore::movements()
{
    // The fragment follows WHERE directly, so it must bring its own leading space and be a
    // complete condition. Its parameters are bound in the order of its placeholders, which are the
    // only ones in the statement.
    const common::SqlFragment scope = session_.siteScope();
    return db_.query(QStringLiteral("SELECT %1 FROM 银行存款表 WHERE%2 ORDER BY 日期, 编号").arg(kMovementColumns, scope.sql),
                     scope.params);
}

QString BankStore::previewAccountNumber()
{
    return common::nextNumber(db_, accountSeries(), db_.serverToday());
}

QString BankStore::previewMovementNumber()
{
    return common::nextNumber(db_, movementSeries(), db_.serverToday());
}

// `otherThan` is the 编号 of the account being changed, left out of the count so that it can't clash
// with itself.
bool BankStore::accountNumberTaken(const QString& account, const QString& otherThan)
{
    return db_.scalar(QStringLiteral("SELECT COUNT(*) FROM 银行帐户 WHERE 帐户 = ? AND 编号 <> ?"), {account, otherThan})
               .toInt()
        > 0;
}

SaveOutcome BankStore::addAccount(BankAccount a)
{
    if (auto refusal = common::rightRefusal(db_, session_, common::rights::kBankAccount, StoreAction::Register))
        return SaveOutcome::refused(*refusal);
    if (auto p = check(a))
        return SaveOutcome::refused(*p);
    return common::saveInTransaction(db_, [&] {
        // Overwrites whatever number the record came with, such as the preview from the window;
        // the record is taken by value for this.
        a.number = common::drawNumbers(db_, accountSeries(), db_.serverToday()).constFirst();
        // The unique index settles two workstations adding one number at once.
        const int added =
            db_.exec(QStringLiteral("INSERT INTO 银行帐户(编号, 帐户, 开户行, 帐户余额) VALUES (?, ?, ?, ?) "
                                    "ON CONFLICT (帐户) DO NOTHING"),
                     {a.number, platform::trimmedText(a.account), platform::trimmedText(a.bank), amountOf(a.balance)})
                .numRowsAffected();
        // With DO NOTHING a duplicate 帐户 raises no error, it only leaves no row inserted. The
        // affected count is therefore the sole sign that the number was taken.
        if (added != 1)
            return SaveOutcome::refused(Refusal(kAccountExists, bank_field::kAccount));
        return SaveOutcome::done(a.number);
    });
}

SaveOutcome BankStore::changeAccount(const BankAccount& a)
{
    if (auto refusal = common::rightRefusal(db_, session_, common::rights::kBankAccount, StoreAction::Register))
        return SaveOutcome::refused(*refusal);
    if (auto p = check(a))
        return SaveOutcome::refused(*p);
    const QString number = platform::trimmedText(a.number);
    const QString account = platform::trimmedText(a.account);
    return common::saveInTransaction(db_, [&] {
        // Locked before it is read, so the tests below still hold when the UPDATE runs. Saving a
        // movement locks the same account row by its 帐户, so no movement can be booked on the old
        // number between the in-use test and the change.
        db_.lockRow(kAccounts, QStringLiteral("编号"), number);
        const platform::Rows stored = db_.query(QStringLiteral("SELECT 帐户 FROM 银行帐户 WHERE 编号 = ?"), {number});
        if (stored.isEmpty())
            return SaveOutcome::refused(Refusal(common::kStaleDocument));
        const QString storedAccount = platform::trimmedText(platform::textOf(stored.at(0, 0)));
        // An unchanged number skips both tests, which lets an account in use take a new bank name
        // or balance. Otherwise the old number is tested for use and the new one for duplicates:
        // going from 622 to 623 is refused if a movement names 622 or another account holds 623.
        if (account != storedAccount) {
            if (accountInUse(db_, storedAccount))
                return SaveOutcome::refused(Refusal(kAccountNumberInUse, bank_field::kAccount));
            if (accountNumberTaken(account, number))
                return SaveOutcome::refused(Refusal(kAccountExists, bank_field::kAccount));
        }
        db_.exec(QStringLiteral("UPDATE 银行帐户 SET 帐户 = ?, 开户行 = ?, 帐户余额 = ? WHERE 编号 = ?"),
                 {account, platform::trimmedText(a.bank), amountOf(a.balance), number});
        return SaveOutcome::done(number);
    });
}

WriteOutcome BankStore::removeAccount(const QString& number)
{
    if (auto refusal = common::rightRefusal(db_, session_, common::rights::kBankAccount, StoreAction::Delete))
        return WriteOutcome::refused(*refusal);
    return common::writeInTransaction(db_, [&]() -> WriteOutcome {
        db_.lockRow(kAccounts, QStringLiteral("编号"), platform::trimmedText(number));
        // Movements and ledger rows refer to the 帐户 text, so it has to be looked up before use can
        // be tested. Reading it under the lock keeps a movement from being added before the
        // DELETE.
        const platform::Rows row =
            db_.query(QStringLiteral("SELECT 帐户 FROM 银行帐户 WHERE 编号 = ?"), {platform::trimmedText(number)});
        if (row.isEmpty())
            return WriteOutcome::refused(Refusal(common::kStaleDocument));
        if (accountInUse(db_, platform::trimmedText(platform::textOf(row.at(0, 0)))))
            return WriteOutcome::refused(Refusal(kAccountInUse));
        db_.exec(QStringLiteral("DELETE FROM 银行帐户 WHERE 编号 = ?"), {platform::trimmedText(number)});
        return WriteOutcome::done();
    });
}

// The cash row under the number, the bank row under the number and a colon.
void BankStore::writeLedgerRows(const BankMovement& m)
{
    // The movement's number must be final by now, since the ledger rows are filed under it.
    const common::LedgerFields fields{{QStringLiteral("类别"), m.kind},       {QStringLiteral("银行名称"), m.bank},
                                      {QStringLiteral("银行帐号"), m.account}, {QStringLiteral("编号"), m.number},
                                      {QStringLiteral("工地名称"), m.site}};
    // Each side has its own document key, so replacing one leaves the other alone. Replacement
    // serves a new movement and a changed one alike: a new one has no earlier rows to give way.
    for (const QString& writer : {common::ledger_writer::kBankCashSide, common::ledger_writer::kBankBankSide}) {
        const std::optional<common::FundFlowRow> row = common::writerRow(writer, dateOf(m), amountOf(m.amount), fields);
        if (row)
            common::replaceLedgerRows(db_, row->document, {*row});
    }
}

SaveOutcome BankStore::addMovement(BankMovement m)
{
    if (auto refusal = common::rightRefusal(db_, session_, common::rights::kBankMovement, StoreAction::Register))
        return SaveOutcome::refused(*refusal);
    if (auto p = check(m))
        return SaveOutcome::refused(*p);
    return common::saveInTransaction(db_, [&] {
        ensureSiteInScope(db_, session_, m.site);
        // Makes a concurrent rename or removal of this account wait until the movement is stored;
        // that one then finds the account in use.
        db_.lockRow(kAccounts, QStringLiteral("帐户"), platform::trimmedText(m.account));
        m.number = common::drawNumbers(db_, movementSeries(), db_.serverToday()).constFirst();
        QVariantList values{m.number};
        // Appends the eight values one by one after the number, giving the nine the statement
        // expects.
        values += movementValues(m);
        db_.exec(QStringLiteral("INSERT INTO 银行存款表(%1) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?)").arg(kMovementColumns), values);
        writeLedgerRows(m);
        return SaveOutcome::done(m.number);
    });
}

// Must run inside a transaction: the lock comes before the read, so what the caller compares or
// tests is still true when it writes. Nothing is returned when the movement is gone.
std::optional<BankMovement> BankStore::lockedMovement(const QString& number)
{
    db_.lockDocument(kMovements, number);
    const platform::Rows row =
        db_.query(QStringLiteral("SELECT %1 FROM 银行存款表 WHERE 编号 = ?").arg(kMovementColumns), {number});
    if (row.isEmpty())
        return std::nullopt;
    return movementOf(row);
}

namespace {

// What the list showed of a record, in the stored form.
QVariantList comparable(const BankMovement& m)
{
    // Stored and shown records both pass through here, so 100 and 100.00 count as the same amount
    // and stray blanks don't count as a change.
    QVariantList values{platform::trimmedText(m.number)};
    values += movementValues(m);
    return values;
}

} // namespace

SaveOutcome BankStore::changeMovement(const BankMovement& shown, const BankMovement& m)
{
    if (auto refusal = common::rightRefusal(db_, session_, common::rights::kBankMovement, StoreAction::Register))
        return SaveOutcome::refused(*refusal);
    if (auto p = check(m))
        return SaveOutcome::refused(*p);
    return common::saveInTransaction(db_, [&] {
        const std::optional<BankMovement> stored = lockedMovement(platform::trimmedText(m.number));
        // Refuses a movement that is gone, one that differs from what the list showed, and a pair
        // of records with different numbers. If the list showed 500 and someone has since saved
        // 600, the change is refused rather than laid over the 600.
        if (!stored || comparable(*stored) != comparable(shown)
            || platform::trimmedText(shown.number) != platform::trimmedText(m.number))
            return SaveOutcome::refused(Refusal(common::kStaleDocument));
        // The stored movement stays with its site's user; the new site must be his too.
        ensureSiteInScope(db_, session_, stored->site);
        ensureSiteInScope(db_, session_, m.site);
        // The account now named is locked, so it can't be renamed or deleted before the movement
        // that refers to it is stored.
        db_.lockRow(kAccounts, QStringLiteral("帐户"), platform::trimmedText(m.account));
        QVariantList values = movementValues(m);
        // The number goes last, for the placeholder in the WHERE clause.
        values << platform::trimmedText(m.number);
        db_.exec(QStringLiteral("UPDATE 银行存款表 SET 类别 = ?, 金额 = ?, 日期 = ?, 银行帐号 = ?, 银行名称 = ?, 备注1 = ?, "
                                "备注 = ?, 工地名称 = ? WHERE 编号 = ?"),
                 values);
        writeLedgerRows(m);
        return SaveOutcome::done(platform::trimmedText(m.number));
    });
}

WriteOutcome BankStore::removeMovement(const QString& number)
{
    if (auto refusal = common::rightRefusal(db_, session_, common::rights::kBankMovement, StoreAction::Delete))
        return WriteOutcome::refused(*refusal);
    return common::writeInTransaction(db_, [&]() -> WriteOutcome {
        const std::optional<BankMovement> stored = lockedMovement(platform::trimmedText(number));
        if (!stored)
            return WriteOutcome::refused(Refusal(common::kStaleDocument));
        // The caller hands over only a number, so the site has to come from the stored record.
        ensureSiteInScope(db_, session_, stored->site);
        db_.exec(QStringLiteral("DELETE FROM 银行存款表 WHERE 编号 = ?"), {platform::trimmedText(number)});
        // The cash row and the bank row are filed under different keys, so each needs its own
        // removal; the one with the colon is the bank side.
        common::removeLedgerRows(db_, platform::trimmedText(number));
        common::removeLedgerRows(db_, platform::trimmedText(number) + QLatin1Char(':'));
        return WriteOutcome::done();
    });
}

} // namespace finance
