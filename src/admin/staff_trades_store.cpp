/*
 * Reads and writes the trades in table 工种 and decides which entries are refused. A write first
 * checks the user's right, then the text it was given, and opens a transaction only when both
 * pass. Checks that depend on stored rows run inside that transaction, next to the write they
 * protect. Refusals carry a message and, where one field is to blame, its name, so that the window
 * can put the focus there.
 */
#include "admin/staff_trades_store.h"

#include "common/number_format.h"
#include "common/text_checks.h"

#include <cmath>

#include "common/messages.h"
#include "common/session.h"
#include "common/store_rights.h"
#include "common/store_transaction.h"
#include "platform/db/db.h"

namespace admin {

using common::Refusal;
using common::SaveOutcome;
using common::WriteOutcome;

namespace {

constexpr int kNameWidth = 30;

Refusal refuse(const QString& message, const QString& field = {})
{
    return Refusal(message, field);
}

bool numberTaken(platform::Db& db, int number)
{
    // One test serves both kinds of save: adding needs the number to be free, renaming needs it to
    // exist.
    return !db.query(QStringLiteral("SELECT 1 FROM 工种 WHERE 编号 = ?"), {number}).isEmpty();
}

} // namespace

int StaffTradesStore::leadingNumber(const QString& text)
{
    const QString trimmed = platform::trimmedText(text);
    qsizetype digits = 0;
    // isDigit also accepts digits of other scripts, so the bound of 128 keeps the run to ASCII 0
    // to 9. "12 a" gives 12; "a12" gives an empty run, which toInt rejects, hence 0. A run too
    // large for int gives 0 as well.
    while (digits < trimmed.size() && trimmed.at(digits).isDigit() && trimmed.at(digits).unicode() < 128)
        ++digits;
    bool ok = false;
    const int number = trimmed.left(digits).toInt(&ok);
    return ok ? number : 0;
}

std::optional<Refusal> StaffTradesStore::permitted() const
{
    return common::rightRefusal(db_, session_, common::rights::kStaffTrades, common::StoreAction::Register);
}

QList<Trade> StaffTradesStore::trades()
{
    db_.ensureConnection();
    const platform::Rows rows = db_.query(QStringLiteral("SELECT 编号, 名称 FROM 工种 ORDER BY 编号"));
    QList<Trade> out;
    for (int i = 0; i < rows.size(); ++i)
        out.append({rows.at(i, 0).toInt(), rows.at(i, 1).toString()});
    return out;
}

int StaffTradesStore::proposedNumber()
{
    db_.ensureConnection();
    // With no rows MAX is NULL, which reads as 0 and offers 1. Gaps are not filled: 1, 2, 5 offers
    // 6.
    return db_.scalar(QStringLiteral("SELECT MAX(编号) FROM 工种")).toInt() + 1;
}

SaveOutcome StaffTradesStore::save(const QString& numberText, const QString& nameShown, bool adding)
{
    if (std::optional<Refusal> refusal = permitted())
        return SaveOutcome::refused(*refusal);
    const QString name = platform::trimmedText(nameShown);
    if (name.isEmpty())
        return SaveOutcome::refused(refuse(kNoName, trade_field::kName));
    if (name.size() > kNameWidth)
        return SaveOutcome::refused(refuse(kNameTooLong, trade_field::kName));
    if (auto problem = common::textProblem(name, QStringLiteral("部门"), kNameWidth, trade_field::kName))
        return SaveOutcome::refused(*problem);
    // The number saved is the whole text, never the digits it begins with.
    const std::optional<double> typed = common::typedNumber(numberText, false);
    // The bound is tested before the cast, because converting a double outside int's range is
    // undefined. Text that is no number, 12.5 (its floor is 12) and 1e9 all become 0 and are
    // refused below with negative numbers.
    const int number = typed && *typed == std::floor(*typed) && *typed < 1e9 ? int(*typed) : 0;
    if (number <= 0)
        return SaveOutcome::refused(refuse(kBadNumber, trade_field::kNumber));

    return common::saveInTransaction(db_, [&] {
        if (!db_.query(QStringLiteral("SELECT 1 FROM 工种 WHERE 名称 = ?"), {name}).isEmpty())
            return SaveOutcome::refused(refuse(kNameExists, trade_field::kName));
        if (adding) {
            // Two workstations adding at once are offered the same number.
            if (numberTaken(db_, number))
                return SaveOutcome::refused(refuse(kNumberExists, trade_field::kNumber));
            db_.exec(QStringLiteral("INSERT INTO 工种(编号, 名称) VALUES (?, ?)"), {number, name});
        } else {
            // An UPDATE that matches no row is no database error, so a trade deleted meanwhile has
            // to be looked for first.
            if (!numberTaken(db_, number))
                return SaveOutcome::refused(refuse(kTradeGone));
            db_.exec(QStringLiteral("UPDATE 工种 SET 名称 = ? WHERE 编号 = ?"), {name, number});
        }
        return SaveOutcome::done(QString::number(number));
    });
}

bool StaffTradesStore::nameTaken(const QString& name)
{
    db_.ensureConnection();
    return !db_.query(QStringLiteral("SELECT 1 FROM 工种 WHERE 名称 = ?"), {platform::trimmedText(name)}).isEmpty();
}

WriteOutcome StaffTradesStore::remove(const QString& numberText)
{
    if (std::optional<Refusal> refusal = permitted())
        return WriteOutcome::refused(*refusal);
    if (numberText.isEmpty())
        return WriteOutcome::refused(refuse(kNothingChosen));
    return common::writeInTransaction(db_, [&] {
        db_.exec(QStringLiteral("DELETE FROM 工种 WHERE 编号 = ?"), {leadingNumber(numberText)});
        return QStringList();
    });
}

} // namespace admin
