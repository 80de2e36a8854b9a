#include "common/document_numbers.h"

#include "common/outcome.h"
#include "common/read_or.h"
#include "platform/db/db.h"
#include "platform/db/sql_dialect.h"

#include <algorithm>
#include <optional>

using platform::Db;
using platform::DbError;

namespace common {

namespace {

constexpr int kLastSerial = 999;
constexpr qsizetype kDateLength = 6;
constexpr qsizetype kSerialLength = 3;

// The serial as a number: its leading digits, none counting as 0 (numbers
// typed by hand or imported may carry anything there).
int leadingNumber(const QString& text)
{
    int value = 0;
    for (const QChar c : text) {
        if (c < u'0' || c > u'9')
            break;
        value = value * 10 + (c.unicode() - u'0');
    }
    return value;
}

QString serialText(int serial)
{
    return QString::number(serial).rightJustified(kSerialLength, u'0');
}

// '' keys the one running serial of a master table in the counter; a null
// QString would be bound as NULL.
QString dayKey(const NumberSeries& series, const QDate& day)
{
    return series.kind == NumberKind::Dated ? day.toString(QStringLiteral("yyMMdd")) : QStringLiteral("");
}

// "Highest number" means highest in plain character order on both backends,
// whatever collation the PostgreSQL server was created with.
QString characterOrder(const Db& db)
{
    return db.dialect().codePointCollation();
}

// Where a master number's serial starts, by its prefix; nullopt for a prefix
// whose numbers this program cannot read back.
std::optional<qsizetype> masterSerialPosition(const QString& prefix)
{
    if (prefix == u"FBS")
        return 3;
    static const QStringList twoLetter = {QStringLiteral("HT"), QStringLiteral("XM"), QStringLiteral("ZC"),
                                          QStringLiteral("YG"), QStringLiteral("JK"), QStringLiteral("HK"),
                                          QStringLiteral("ZH")};
    if (twoLetter.contains(prefix))
        return 2;
    return std::nullopt;
}

// The select of the highest number stored: of the day (dated) or of the
// table (master), whatever its prefix.
struct HighestNumber {
    QString sql;
    QVariantList params;
};

HighestNumber highestNumber(const Db& db, const NumberSeries& series, const QString& day)
{
    const QString table = Db::checkedIdentifier(series.table);
    const QString column = Db::checkedIdentifier(series.column);
    if (series.kind == NumberKind::Dated)
        return {QStringLiteral("SELECT %2 FROM %1 WHERE %2 LIKE ? ORDER BY %2%3 DESC LIMIT 1")
                    .arg(table, column, characterOrder(db)),
                {QString(u'%' + day + u'%')}};
    return {QStringLiteral("SELECT %2 FROM %1 WHERE %2 IS NOT NULL ORDER BY %2%3 DESC LIMIT 1")
                .arg(table, column, characterOrder(db)),
            {}};
}

// The serial that the highest number stored has used (none stored: 0). A
// highest number whose date is not where this series expects it (another
// prefix length) counts as none. nullopt when a master number cannot be
// read for this prefix.
std::optional<int> serialOf(const NumberSeries& series, const QString& day, const QVariant& highest)
{
    if (highest.isNull())
        return 0;
    const QString number = highest.toString();
    if (series.kind == NumberKind::Dated) {
        const qsizetype datePosition = series.prefix.size();
        if (number.mid(datePosition, kDateLength) != day)
            return 0;
        return leadingNumber(number.mid(datePosition + kDateLength, kSerialLength));
    }
    const std::optional<qsizetype> position = masterSerialPosition(series.prefix);
    if (!position)
        return std::nullopt;
    return leadingNumber(number.mid(*position, kSerialLength));
}

std::optional<int> storedSerial(Db& db, const NumberSeries& series, const QString& day)
{
    const HighestNumber highest = highestNumber(db, series, day);
    return serialOf(series, day, db.scalar(highest.sql, highest.params));
}

int drawnSerial(Db& db, const NumberSeries& series, const QString& day)
{
    return db.scalar(QStringLiteral("SELECT 序号 FROM 编号计数表 WHERE 表名 = ? AND 编号列 = ? AND 日期 = ?"),
                     {series.table, series.column, day})
        .toInt();
}

// The numbers of one draw; nullopt when they would pass the last serial
// (the counter has moved on all the same: the caller's failure rolls it back).
std::optional<QStringList> drawnNumbers(Db& db, const NumberSeries& series, const QDate& day, int count)
{
    if (!db.inTransaction())
        throw DbError(QStringLiteral("单据编号只能在保存的事务中取得"));
    if (series.kind == NumberKind::Dated && !day.isValid())
        throw DbError(QStringLiteral("%1 的单据日期无效，无法生成编号").arg(series.table));
    if (count <= 0)
        return QStringList();

    const QString key = dayKey(series, day);
    // One statement moves the serial on and reads the highest number stored:
    // the counter row stays locked by this transaction, so a second
    // workstation waits here and then continues after our serials. Numbers
    // stored without the counter (typed, imported) and above it lift the
    // start: a second statement, only then.
    const HighestNumber highest = highestNumber(db, series, key);
    const platform::Rows moved =
        db.query(QStringLiteral("INSERT INTO 编号计数表(表名, 编号列, 日期, 序号) VALUES (?, ?, ?, ?) "
                                "ON CONFLICT (表名, 编号列, 日期) DO UPDATE SET 序号 = 编号计数表.序号 + CAST(? AS INTEGER) "
                                "RETURNING 序号, (%1)")
                     .arg(highest.sql),
                 QVariantList{series.table, series.column, key, count, count} + highest.params);
    int last = moved.at(0, 0).toInt();
    const std::optional<int> stored = serialOf(series, key, moved.at(0, 1));
    if (!stored)
        throw DbError(QStringLiteral("%1 的编号无法按前缀 %2 续编，无法保存").arg(series.table, series.prefix));
    if (last - count < *stored)
        last = db.scalar(QStringLiteral("UPDATE 编号计数表 SET 序号 = CAST(? AS INTEGER) "
                                        "WHERE 表名 = ? AND 编号列 = ? AND 日期 = ? RETURNING 序号"),
                         {*stored + count, series.table, series.column, key})
                   .toInt();
    if (last > kLastSerial)
        return std::nullopt;
    QStringList numbers;
    for (int serial = last - count + 1; serial <= last; ++serial)
        numbers << series.prefix + key + serialText(serial);
    return numbers;
}

} // namespace

NumberSeries NewDocumentNumber(const QString& table, const QString& prefix)
{
    return {table, prefix};
}

NumberSeries NewWageNumber(const QString& table, const QString& prefix)
{
    return {table, prefix, QStringLiteral("工资编号")};
}

NumberSeries NewMasterNumber(const QString& table, const QString& prefix)
{
    return {table, prefix, QStringLiteral("编号"), NumberKind::Master};
}

QString nextNumber(Db& db, const NumberSeries& series, const QDate& day)
{
    if (series.kind == NumberKind::Dated && !day.isValid())
        return {};
    db.ensureConnection();
    const QString key = dayKey(series, day);
    const std::optional<int> stored = storedSerial(db, series, key);
    if (!stored)
        return {};
    const int next = std::max(*stored, drawnSerial(db, series, key)) + 1;
    if (next > kLastSerial)
        return {};
    return series.prefix + key + serialText(next);
}

QString previewNumber(Db& db, const NumberSeries& series, const QDate& day)
{
    return readOr([&] { return nextNumber(db, series, day); }, QString());
}

QStringList drawNumbers(Db& db, const NumberSeries& series, const QDate& day, int count, const QString& usedUp)
{
    const std::optional<QStringList> numbers = drawnNumbers(db, series, day, count);
    // A refusal, not a failure: the counter moved inside this transaction,
    // which the refusal rolls back.
    if (!numbers)
        throw Refused(!usedUp.isEmpty() ? usedUp
                      : series.kind == NumberKind::Dated ? kNumbersUsedUp
                                                         : kMasterNumbersUsedUp);
    return *numbers;
}

QString numbersUsedUp(const QString& kindOfNumber)
{
    return QStringLiteral("今天的%1单号已经用完，无法保存！").arg(kindOfNumber);
}

QString NextSequenceNumber(const QString& number)
{
    return number.left(8) + serialText(leadingNumber(number.mid(8, kSerialLength)) + 1);
}

} // namespace common
