/*
 * Provides the pinyin order to the databases, as a callback registered with SQLite or a collation
 * created inside PostgreSQL, and to values in memory, as sort keys. A cell or QVariant becomes a
 * SortKey through sortKeyOf, which tries empty, number, date and then text; sortKeyLess and
 * compareSortKeys rank two keys by kind before they look at the content. An install function has
 * to run on a connection before a statement there names the collation.
 */
#include "platform/db/collation.h"

#include "platform/db/db.h"
#include "platform/db/sqlite_library.h"

#include <QCollator>
#include <QDateTime>
#include <QLocale>
#include <QRegularExpression>
#include <QSqlDatabase>
#include <QSqlDriver>

#include <sqlite3.h>

#include <algorithm>
#include <cmath>
#include <compare>
#include <optional>
#include <type_traits>

namespace platform {

namespace {

const char kName[] = "pinyin";
constexpr int kCollationLock = 727002;

// PostgreSQL's ICU twin of pinyinCollator(): pinyin, letter case ignored
// (level 2), ties broken by code point since the collation is deterministic.
const QString kCreatePostgres = QStringLiteral(
    "CREATE COLLATION IF NOT EXISTS pinyin (provider = icu, locale = 'zh-u-co-pinyin-ks-level2')");
const QString kFindPostgres = QStringLiteral(
    "SELECT 1 FROM pg_collation c JOIN pg_namespace n ON n.oid = c.collnamespace "
    "WHERE c.collname = 'pinyin' AND n.nspname = current_schema()");

// Compares whole code points, since UTF-16 units would misplace characters beyond U+FFFF: U+20000
// is stored as D840 DC00 and would come before U+FF08, though its code point is higher.
int codePointOrder(QStringView a, QStringView b)
{
    const QList<uint> left = a.toUcs4();
    const QList<uint> right = b.toUcs4();
    const auto order = std::lexicographical_compare_three_way(left.begin(), left.end(), right.begin(), right.end());
    return order < 0 ? -1 : (order > 0 ? 1 : 0);
}

int comparePinyin(void* collator, int leftBytes, const void* left, int rightBytes, const void* right)
{
    // SQLite gives lengths in bytes and the texts are not null-terminated, so each view takes half
    // the byte count as its number of UTF-16 units.
    const QStringView a(static_cast<const char16_t*>(left), leftBytes / 2);
    const QStringView b(static_cast<const char16_t*>(right), rightBytes / 2);
    const int order = static_cast<const QCollator*>(collator)->compare(a, b);
    return order != 0 ? order : codePointOrder(a, b);
}

void dropCollator(void* collator)
{
    delete static_cast<QCollator*>(collator);
}

using CreateCollation = int (*)(sqlite3*, const char*, int, void*, int (*)(void*, int, const void*, int, const void*),
                                void (*)(void*));

CreateCollation sqliteCreateCollation()
{
    return sqliteFunction<std::remove_pointer_t<CreateCollation>>("sqlite3_create_collation_v2");
}

std::optional<double> numberIn(QString text)
{
    double scale = 1;
    if (text.endsWith(u'%')) {
        text.chop(1);
        scale = 0.01;
    }
    static const QRegularExpression groupedDigits(QStringLiteral("^[+-]?\\d{1,3}(,\\d{3})+(\\.\\d*)?$"));
    if (groupedDigits.match(text).hasMatch())
        text.remove(u',');
    bool ok = false;
    const double value = text.toDouble(&ok);
    if (!ok || !std::isfinite(value))
        return std::nullopt;
    return value * scale;
}

// Counts from the Julian day and the clock time as written, with no time zone applied, so dates
// read from text and dates read by type fall on one scale.
double secondsOf(const QDate& day, const QTime& time)
{
    return static_cast<double>(day.toJulianDay()) * 86400.0 + time.msecsSinceStartOfDay() / 1000.0;
}

std::optional<double> dateIn(const QString& text)
{
    static const QRegularExpression datePattern(QStringLiteral(
        "^(\\d{4})[-/.](\\d{1,2})[-/.](\\d{1,2})(?:[ T](\\d{1,2}):(\\d{1,2})(?::(\\d{1,2}))?)?$"));
    const QRegularExpressionMatch m = datePattern.match(text);
    if (!m.hasMatch())
        return std::nullopt;
    const QDate day(m.captured(1).toInt(), m.captured(2).toInt(), m.captured(3).toInt());
    // Without a time part group 4 is empty and midnight stands in. With "08:30" the seconds group
    // is empty and toInt makes it 0, giving 08:30:00.
    const QTime time = m.capturedLength(4) ? QTime(m.captured(4).toInt(), m.captured(5).toInt(), m.captured(6).toInt())
                                           : QTime(0, 0);
    if (!day.isValid() || !time.isValid())
        return std::nullopt;
    return secondsOf(day, time);
}

} // namespace

SortKey sortKeyOf(const QString& cell)
{
    const QString text = trimmedText(cell);
    if (text.isEmpty())
        return {};
    // Numbers are tried before dates: "2016.2" is the number 2016.2, while "2016.2.1" fails as a
    // number and becomes a date. An impossible day such as "2016-2-30" fails both and sorts as
    // text.
    if (const auto number = numberIn(text))
        return {SortKind::Number, *number};
    if (const auto seconds = dateIn(text))
        return {SortKind::Date, *seconds};
    return {SortKind::Text, 0, text};
}

bool isNumberType(int typeId)
{
    switch (typeId) {
    case QMetaType::Double:
    case QMetaType::Float:
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::LongLong:
    case QMetaType::ULongLong:
        return true;
    default:
        return false;
    }
}

SortKey sortKeyOf(const QVariant& value)
{
    if (value.isNull())
        return {};
    if (isNumberType(value.typeId()) || value.typeId() == QMetaType::Bool) {
        const double number = value.toDouble();
        // A NaN is neither below nor above any number, which would break the ordering a sort
        // relies on, so non-finite values are keyed as texts.
        return std::isfinite(number) ? SortKey{SortKind::Number, number} : SortKey{SortKind::Text, 0, value.toString()};
    }
    switch (value.typeId()) {
    case QMetaType::QDate:
        return {SortKind::Date, secondsOf(value.toDate(), QTime(0, 0))};
    case QMetaType::QDateTime: {
        const QDateTime moment = value.toDateTime();
        return {SortKind::Date, secondsOf(moment.date(), moment.time())};
    }
    default:
        return sortKeyOf(value.toString());
    }
}

bool sortKeyLess(const SortKey& a, const SortKey& b, const QCollator& collator)
{
    // Relies on the declaration order of SortKind: reordering its values changes how mixed columns
    // sort.
    if (a.kind != b.kind)
        return a.kind < b.kind;
    switch (a.kind) {
    case SortKind::Empty:
        return false;
    case SortKind::Number:
    case SortKind::Date:
        return a.value < b.value;
    case SortKind::Text:
        return collator.compare(a.text, b.text) < 0;
    }
    return false;
}

int compareSortKeys(const SortKey& a, const SortKey& b, const QCollator& collator)
{
    if (a.kind != b.kind)
        return a.kind < b.kind ? -1 : 1;
    switch (a.kind) {
    case SortKind::Empty:
        return 0;
    case SortKind::Number:
    case SortKind::Date:
        return a.value < b.value ? -1 : (b.value < a.value ? 1 : 0);
    case SortKind::Text:
        break;
    }
    if (a.text == b.text)
        return 0;
    const int byPinyin = collator.compare(a.text, b.text);
    return byPinyin != 0 ? byPinyin : QStringView(a.text).compare(QStringView(b.text), Qt::CaseSensitive);
}

QCollator pinyinCollator()
{
    QCollator collator(QLocale(QLocale::Chinese, QLocale::China));
    collator.setCaseSensitivity(Qt::CaseInsensitive);
    return collator;
}

QString pinyinAboveFigures()
{
    return QStringLiteral("9") + QChar(0xFFFF);
}

void installPinyinOnSqlite(Db& db)
{
    const QVariant handle = db.connection().driver()->handle();
    // The variant holds the sqlite3 pointer itself, so constData points to that pointer and is
    // dereferenced once; the type name is checked first because the cast checks nothing.
    sqlite3* connection = handle.isValid() && qstrcmp(handle.typeName(), "sqlite3*") == 0
        ? *static_cast<sqlite3* const*>(handle.constData())
        : nullptr;
    const CreateCollation create = sqliteCreateCollation();
    if (!connection || !create)
        throw DbError(QStringLiteral("无法为数据库连接登记拼音排序"));
    auto* collator = new QCollator(pinyinCollator());
    // On success SQLite owns the collator and frees it through dropCollator. When registration
    // fails, sqlite3_create_collation_v2 does not call that destructor, hence the delete below.
    if (create(connection, kName, SQLITE_UTF16_ALIGNED, collator, comparePinyin, dropCollator) != SQLITE_OK) {
        delete collator;
        throw DbError(QStringLiteral("无法为数据库连接登记拼音排序"));
    }
}

Rows installPinyinOnPostgres(Db& db, const QString& sessionSettings)
{
    const QString settings = sessionSettings.isEmpty() ? QString() : sessionSettings + QStringLiteral(", ");
    const Rows found = db.query(QStringLiteral("SELECT %1EXISTS (%2)").arg(settings, kFindPostgres));
    // The check is read as the last column because the settings before it may fill any number of
    // columns. The row returned predates the creation below, so its last column stays false for
    // the connection that creates the collation.
    if (found.at(0, found.columnCount() - 1).toBool())
        return found;
    // Workstations opening a new database at once would race to create it.
    Transaction tx(db);
    db.lockNumber(kCollationLock);
    db.exec(kCreatePostgres);
    tx.commit();
    return found;
}

} // namespace platform
