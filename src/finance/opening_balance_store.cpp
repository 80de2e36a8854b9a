/*
 * Lists, adds, changes and removes the opening balance row of a site. Each write checks the user's
 * right first, then the input or the password, and only then opens a transaction, where the site
 * is held against the user's scope before the SQL runs. Add and change learn from the affected row
 * count whether they hit the row they meant, so neither looks it up beforehand.
 */
#include "finance/opening_balance_store.h"

#include "admin/operation_password.h"
#include "common/messages.h"
#include "common/number_format.h"
#include "common/rounding.h"
#include "common/store_rights.h"
#include "common/store_transaction.h"
#include "common/text_checks.h"
#include "common/write_scope.h"
#include "platform/db/db.h"

#include <QSqlQuery>

namespace finance {

using common::Refusal;
using common::SaveOutcome;

namespace {

// The site and the amount as they are stored, or why not.
std::optional<Refusal> problem(const QString& site, const QString& amount)
{
    // Stops at the first problem, the missing site before the amount; an empty result means both
    // can be stored. The amount is tested for blank before it is parsed, which keeps a missing
    // amount apart from text that is no number.
    if (common::isBlank(site))
        return Refusal(OpeningBalanceStore::kNoSite, opening_field::kSite);
    if (common::isBlank(amount))
        return Refusal(OpeningBalanceStore::kNoAmount, opening_field::kAmount);
    const std::optional<double> value = common::typedNumber(amount);
    if (!value)
        return Refusal(OpeningBalanceStore::kNotANumber, opening_field::kAmount);
    if (auto p = common::numberProblem(*value, QStringLiteral("期初金额"), opening_field::kAmount, 0, {true}))
        return p;
    return common::textProblem(site, QStringLiteral("工地名称"), 50, opening_field::kSite);
}

// The balance belongs to its site: one row per site, nothing else to lock.
void ensureSiteInScope(platform::Db& db, const common::Session& session, const QString& site)
{
    // Returns nothing, so a site out of scope can stop the caller only through an exception. Call
    // it inside the transaction, ahead of the write.
    common::ensureWriteScope(db, session, {.site = site, .siteField = opening_field::kSite});
}

// Money is kept to the fen, as the cash journal shows it.
double amountOf(const QString& amount)
{
    // The fallback 0 is not reached once problem() has accepted the same text. For example,
    // 1200.456 is stored as 1200.46.
    return common::roundCents(common::typedNumber(amount).value_or(0));
}

} // namespace

platform::Rows OpeningBalanceStore::list()
{
    // The fragment supplies the whole condition after WHERE, and its params fill its placeholders,
    // so the two must be passed on together.
    const common::SqlFragment scope = session_.siteScope();
    return db_.query(QStringLiteral("SELECT 工地名称, 现金余额 FROM 期初金额表 WHERE") + scope.sql
                         + QStringLiteral(" ORDER BY 行ID"),
                     scope.params);
}

SaveOutcome OpeningBalanceStore::add(const QString& site, const QString& amount)
{
    if (auto refusal = common::rightRefusal(db_, session_, common::rights::kOpeningBalance, common::StoreAction::Register))
        return SaveOutcome::refused(*refusal);
    if (auto p = problem(site, amount))
        return SaveOutcome::refused(*p);
    return common::saveInTransaction(db_, [&] {
        ensureSiteInScope(db_, session_, site);
        // If the site already has a row, the insert does nothing, the count is 0 and the user gets
        // kExists. Of two simultaneous adds one wins and the other is refused, leaving the first
        // amount as it was.
        const QSqlQuery insert = db_.exec(QStringLiteral("INSERT INTO 期初金额表(工地名称, 现金余额) VALUES (?, ?) "
                                                         "ON CONFLICT (工地名称) DO NOTHING"),
                                          {platform::trimmedText(site), amountOf(amount)});
        if (insert.numRowsAffected() != 1)
            return SaveOutcome::refused(Refusal(kExists, opening_field::kSite));
        return SaveOutcome::done(platform::trimmedText(site));
    });
}

SaveOutcome OpeningBalanceStore::change(const QString& site, const QString& amount)
{
    if (auto refusal = common::rightRefusal(db_, session_, common::rights::kOpeningBalance, common::StoreAction::Register))
        return SaveOutcome::refused(*refusal);
    if (auto p = problem(site, amount))
        return SaveOutcome::refused(*p);
    return common::saveInTransaction(db_, [&] {
        ensureSiteInScope(db_, session_, site);
        // The site is the key and is not itself changed, so a balance cannot be moved to another
        // site here.
        const QSqlQuery update = db_.exec(QStringLiteral("UPDATE 期初金额表 SET 现金余额 = ? WHERE 工地名称 = ?"),
                                          {amountOf(amount), platform::trimmedText(site)});
        if (update.numRowsAffected() < 1)
            return SaveOutcome::refused(Refusal(common::kStaleDocument, opening_field::kSite));
        return SaveOutcome::done(platform::trimmedText(site));
    });
}

common::WriteOutcome OpeningBalanceStore::remove(const QString& site, const QString& password)
{
    if (auto refusal = common::rightRefusal(db_, session_, common::rights::kOpeningBalance, common::StoreAction::Delete))
        return common::WriteOutcome::refused(*refusal);
    // Checked before the transaction: hashing is slow on purpose, and no
    // write lock should wait on it.
    if (auto stopped = admin::operationPasswordStops(db_, admin::guarded::kDeleteCashOpening, password))
        return *stopped;
    return common::writeInTransaction(db_, [&] {
        ensureSiteInScope(db_, session_, site);
        // The affected count is not looked at: removing a balance that is already gone also ends
        // without a refusal.
        db_.exec(QStringLiteral("DELETE FROM 期初金额表 WHERE 工地名称 = ?"), {platform::trimmedText(site)});
        return QStringList();
    });
}

} // namespace finance
