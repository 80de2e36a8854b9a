#include "common/document_numbers.h"

#include "common/outcome.h"
#include "common/session.h"
#include "platform/db/db.h"
#include "platform/db/sql_dialect.h"

#include <algorithm>
#include <optional>
#include <utility>

using platform::Db;
using platform::DbError;

namespace common {

namespace {

constexpr int kLastSerial = 999;
constexpr qsizetype kDateLength = 6;
constexpr qsizetype kSerialLength = 3;

// The serial as a number: its leading digits, none counting as 0 (numbers
// typed by hand or imported may carry anything there).
int leadingSerial(const QString& text)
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

// The smallest digit text above every text that starts with `day`: its last
// digit below 9 raised by one, what follows it dropped ("160209" gives
// "16021"). A comparison with it keeps its meaning in any collation that
// orders digits as digits.
QString afterDay(const QString& day)
{
    QString bound = day;
    while (!bound.isEmpty() && bound.back() == u'9')
        bound.chop(1);
    if (!bound.isEmpty())
        bound.back() = QChar(bound.back().unicode() + 1);
    return bound;
}

// Prefixes are letters, at most four; what follows them is the day (dated)
// or the serial (master). SQL over a text `x`: how many letters it starts
// with (a letter being what has a case), `none` when it starts with none.
constexpr int kLongestPrefix = 4;

QString leadingLetters(const QString& x, int none)
{
    const auto isLetter = [&](int position) {
        return QStringLiteral("UPPER(SUBSTR(%1, %2, 1)) <> LOWER(SUBSTR(%1, %2, 1))").arg(x).arg(position);
    };
    QString sql = QStringLiteral("CASE WHEN NOT %1 THEN %2").arg(isLetter(1)).arg(none);
    for (int position = 2; position <= kLongestPrefix; ++position)
        sql += QStringLiteral(" WHEN NOT %1 THEN %2").arg(isLetter(position)).arg(position - 1);
    return sql + QStringLiteral(" ELSE %1 END").arg(kLongestPrefix);
}

// The WITH clause the preview and the draw start from: the serial already
// drawn for the day (for the table, when undated) as drawn(serial), and the
// highest number stored above it as found(highest), read by index ranges
// only.
//
// "The highest number" is the highest of the day whatever its prefix. The
// numbers of one prefix lie together in the number's index: a loose walk
// down the index finds each prefix present (the highest number below the
// prefixes already seen, one probe a prefix), and in each prefix's range it
// reads only the numbers above the serial already drawn (of the day, the
// day placed right after that prefix, when dated). A number at or below the
// drawn serial cannot lift the counter, and no number the counter drew is
// above it: what the ranges hold is what was typed or imported. Every
// comparison is in the column's own collation, which a plain index on the
// number serves; only the choice among the few numbers found is in
// character order. Where the collation ignores case (a server in a UTF-8
// locale) "GZJ…" and "GzJ…" share one range, read whole above the serial:
// still exact, still bounded by the day.
SqlFragment numbersWith(const Db& db, const NumberSeries& series, const QString& key)
{
    const QString table = Db::checkedIdentifier(series.table);
    const QString column = Db::checkedIdentifier(series.column);
    const bool dated = series.kind == NumberKind::Dated;
    const QString prefix = QStringLiteral("SUBSTR(prefixes.top, 1, prefixes.letters)");
    const QString drawnText = QStringLiteral("CASE WHEN drawn.serial < 10 THEN '00' WHEN drawn.serial < 100 THEN '0' "
                                             "ELSE '' END || CAST(drawn.serial AS VARCHAR(12))");
    QString range = QStringLiteral("%1 <= prefixes.top AND %1 > %2 || %3")
                        .arg(column, prefix, dated ? QStringLiteral("? || ") + drawnText : drawnText);
    QVariantList params{series.table, series.column, key};
    if (dated) {
        range += QStringLiteral(" AND %1 < %2 || ? AND SUBSTR(%1, prefixes.letters + 1, %3) = ?")
                     .arg(column, prefix)
                     .arg(kDateLength);
        params << key << afterDay(key) << key;
    }
    const QString walk =
        QStringLiteral("tops(top) AS (SELECT (SELECT MAX(%2) FROM %1) "
                       "UNION ALL SELECT (SELECT MAX(%2) FROM %1 WHERE %2 < SUBSTR(tops.top, 1, %3)) "
                       "FROM tops WHERE tops.top IS NOT NULL)")
            .arg(table, column, leadingLetters(QStringLiteral("tops.top"), 1));
    const QString sql =
        QStringLiteral("WITH RECURSIVE %1, prefixes(top, letters) AS (SELECT top, %2 FROM tops WHERE top IS NOT NULL), "
                       "drawn(serial) AS (SELECT COALESCE((SELECT 序号 FROM 编号计数表 WHERE 表名 = ? AND 编号列 = ? "
                       "AND 日期 = ?), 0)), "
                       "found(highest) AS (SELECT MAX(above%3) FROM (SELECT (SELECT MAX(%4%3) FROM %5 WHERE %6) AS above "
                       "FROM prefixes, drawn WHERE prefixes.letters > 0) candidates) ")
            .arg(walk, leadingLetters(QStringLiteral("top"), 0), characterOrder(db), column, table, range);
    return {sql, params};
}

// SQL of the number the three characters at `position` (1-based) of `x`
// start with: their leading digits, none counting as 0 (numbers typed by
// hand or imported may carry anything there).
QString leadingNumberSql(const QString& x, qsizetype position)
{
    const QString digits = QStringLiteral("('0', '1', '2', '3', '4', '5', '6', '7', '8', '9')");
    const auto notDigit = [&](qsizetype at) { return QStringLiteral("SUBSTR(%1, %2, 1) NOT IN %3").arg(x).arg(at).arg(digits); };
    const auto first = [&](int length) {
        return QStringLiteral("CAST(SUBSTR(%1, %2, %3) AS INTEGER)").arg(x).arg(position).arg(length);
    };
    return QStringLiteral("CASE WHEN %1 THEN 0 WHEN %2 THEN %3 WHEN %4 THEN %5 ELSE %6 END")
        .arg(notDigit(position), notDigit(position + 1), first(1), notDigit(position + 2), first(2), first(3));
}

// SQL of the serial found.highest has used, 0 when there is none: a dated
// number's serial follows its date, which must be where this series puts it
// (a highest number of another prefix length counts as none); a master
// number's serial is where its prefix puts it. A master prefix this program
// cannot read back yields 0: the caller refuses it when a number was found.
SqlFragment storedSerialSql(const NumberSeries& series, const QString& key)
{
    const QString highest = QStringLiteral("found.highest");
    if (series.kind == NumberKind::Dated) {
        const qsizetype date = series.prefix.size() + 1;
        return {QStringLiteral("CASE WHEN %1 IS NULL OR SUBSTR(%1, %2, %3) <> ? THEN 0 ELSE %4 END")
                    .arg(highest)
                    .arg(date)
                    .arg(kDateLength)
                    .arg(leadingNumberSql(highest, date + kDateLength)),
                {key}};
    }
    const std::optional<qsizetype> position = masterSerialPosition(series.prefix);
    if (!position)
        return {QStringLiteral("0"), {}};
    return {QStringLiteral("CASE WHEN %1 IS NULL THEN 0 ELSE %2 END").arg(highest, leadingNumberSql(highest, *position + 1)),
            {}};
}

// A master prefix this program cannot read back continues no stored number.
bool unreadable(const NumberSeries& series, const QVariant& highest)
{
    return series.kind == NumberKind::Master && !masterSerialPosition(series.prefix) && !highest.isNull();
}

// The numbers of one draw; nullopt when they would pass the last serial
// (the counter has moved on all the same: the caller's failure rolls it back).
//
// One statement: what is stored is read as the rows to insert, before the
// counter row is locked; the upsert then moves the serial on past both the
// counter and the stored numbers, so the row stays locked for nothing else
// the draw does. A second workstation waits at the upsert and continues
// after our serials: what it read of the stored numbers can only be lower.
std::optional<QStringList> drawnNumbers(Db& db, const NumberSeries& series, const QDate& day, int count)
{
    if (!db.inTransaction())
        throw DbError(QStringLiteral("单据编号只能在保存的事务中取得"));
    if (series.kind == NumberKind::Dated && !day.isValid())
        throw DbError(QStringLiteral("%1 的单据日期无效，无法生成编号").arg(series.table));
    if (count <= 0)
        return QStringList();

    const QString key = dayKey(series, day);
    const SqlFragment with = numbersWith(db, series, key);
    const SqlFragment stored = storedSerialSql(series, key);
    // Only a master number can be unreadable: a dated draw does not ask for
    // the highest number found, which SQLite would look for a second time.
    const bool master = series.kind == NumberKind::Master;
    const QString sql =
        with.sql
        + QStringLiteral("INSERT INTO 编号计数表(表名, 编号列, 日期, 序号) SELECT ?, ?, ?, %1 + CAST(? AS INTEGER) FROM found "
                         "WHERE 1 = 1 ON CONFLICT (表名, 编号列, 日期) DO UPDATE SET 序号 = CASE WHEN 编号计数表.序号 "
                         "+ CAST(? AS INTEGER) < excluded.序号 THEN excluded.序号 ELSE 编号计数表.序号 + CAST(? AS INTEGER) END "
                         "RETURNING 序号%2")
              .arg(stored.sql, master ? QStringLiteral(", (SELECT highest FROM found)") : QString());
    const platform::Rows drawn = db.query(
        sql, with.params + QVariantList{series.table, series.column, key} + stored.params + QVariantList{count, count, count});
    if (master && unreadable(series, drawn.at(0, 1)))
        throw DbError(QStringLiteral("%1 的编号无法按前缀 %2 续编，无法保存").arg(series.table, series.prefix));
    const int last = drawn.at(0, 0).toInt();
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

NumberRead numberRead(const Db& db, const NumberSeries& series, const QDate& day)
{
    const QString key = dayKey(series, day);
    const SqlFragment with = numbersWith(db, series, key);
    const SqlFragment stored = storedSerialSql(series, key);
    return {with.sql + QStringLiteral("SELECT drawn.serial, %1, found.highest FROM drawn, found").arg(stored.sql),
            with.params + stored.params};
}

namespace {

// The preview's read. Where the link broke under it and the connection
// could not be made again quietly (the server full, or still away), the
// server is asked for as before any action: its window says why and offers
// 重试, and on a connection made again the read goes out once more.
platform::Rows previewRows(Db& db, const NumberRead& read)
{
    try {
        return db.query(read.sql, read.params);
    } catch (const DbError&) {
        if (db.isOpen() || db.inTransaction())
            throw;
        db.ensureConnection();
        if (!db.isOpen())
            throw;
    }
    return db.query(read.sql, read.params);
}

} // namespace

QString nextNumber(Db& db, const NumberSeries& series, const QDate& day)
{
    if (series.kind == NumberKind::Dated && !day.isValid())
        return {};
    db.ensureConnection();
    const NumberRead read = numberRead(db, series, day);
    const platform::Rows rows = previewRows(db, read);
    if (unreadable(series, rows.at(0, 2)))
        return {};
    const int next = std::max(rows.at(0, 0).toInt(), rows.at(0, 1).toInt()) + 1;
    if (next > kLastSerial)
        return {};
    return series.prefix + dayKey(series, day) + serialText(next);
}

namespace {
thread_local NumbersDrawn* innermostDrawn = nullptr;
} // namespace

NumbersDrawn::NumbersDrawn() : outer_(std::exchange(innermostDrawn, this)) {}

NumbersDrawn::~NumbersDrawn()
{
    innermostDrawn = outer_;
}

bool NumbersDrawn::drew(const QString& numbers) const
{
    const QStringList each = numbers.split(u',', Qt::SkipEmptyParts);
    return !each.isEmpty() && std::all_of(each.begin(), each.end(), [this](const QString& n) {
        return drawn_.contains(platform::trimmedText(n));
    });
}

void NumbersDrawn::noteDrawn(const QString& number)
{
    if (innermostDrawn)
        innermostDrawn->drawn_ << number;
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
    if (innermostDrawn)
        innermostDrawn->drawn_ << *numbers;
    return *numbers;
}

QString numbersUsedUp(const QString& kindOfNumber)
{
    return QStringLiteral("今天的%1单号已经用完，无法保存！").arg(kindOfNumber);
}

QString NextSequenceNumber(const QString& number)
{
    return number.left(8) + serialText(leadingSerial(number.mid(8, kSerialLength)) + 1);
}

} // namespace common
