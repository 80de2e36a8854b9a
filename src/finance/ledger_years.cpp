/*
 * Works out which years the journal's year box offers and checks the year typed into it. The two
 * are independent: a typed year need not be in the list.
 */
#include "finance/ledger_years.h"

#include "common/document_lines.h"
#include "platform/db/db.h"

#include <QDate>
#include <QRegularExpression>

#include <algorithm>

namespace finance {

QStringList ledgerYears(platform::Db& db)
{
    const platform::Rows rows = db.query(QStringLiteral("SELECT MIN(日期), MAX(日期) FROM 资金流水表"));
    const int thisYear = db.serverToday().year();
    int first = thisYear;
    int last = thisYear;
    // On an empty ledger MIN and MAX are NULL, so both dates are invalid and only this year
    // remains. Rows from 2021 to 2023 read in 2024 give 2021 to 2024.
    if (!rows.isEmpty()) {
        const QDate earliest = common::readDate(rows.at(0, 0));
        const QDate latest = common::readDate(rows.at(0, 1));
        if (earliest.isValid())
            first = std::min(first, earliest.year());
        if (latest.isValid())
            last = std::max(last, latest.year());
    }
    QStringList years;
    for (int year = first; year <= last; ++year)
        years << QString::number(year);
    return years;
}

std::optional<int> journalYear(const QString& text)
{
    // "24" and "2024年" are refused.
    static const QRegularExpression fourDigits(QStringLiteral("^[0-9]{4}$"));
    const QString year = platform::trimmedText(text);
    if (!fourDigits.match(year).hasMatch())
        return std::nullopt;
    return year.toInt();
}

} // namespace finance
