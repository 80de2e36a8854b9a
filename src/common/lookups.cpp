/*
 * Reads registers with bound values and builds the SQL pieces that tell namesakes apart.
 * Single-value lookups go through firstValue, where an invalid QVariant means that no row matched.
 * The flag checks built on flagSetQuietly answer false when their query fails, while the site
 * checks let the error out. Entries for people are written twice, in C++ by PersonEntries and in
 * SQL by entrySql; both follow kNamesakeEntry, and RowsOfPersonEntry relies on the two texts being
 * equal.
 */
#include "common/lookups.h"

#include "common/db_routines.h"
#include "common/employee_sites.h"
#include "common/read_or.h"
#include "common/session.h"
#include "platform/db/db.h"
#include "platform/prompter.h"
#include "common/text_checks.h"

#include <QHash>
#include <QSet>
#include <stdexcept>

using platform::Db;
using platform::DbError;
using platform::Rows;

namespace common {

namespace {

const QString kStoreKind = QStringLiteral("库房信息表");

// A statement with one placeholder for the name, and whether the name is trimmed before it is
// bound.
struct IdLookup {
    QString sql;
    bool trimName;
};

// The kind only selects one of three fixed statements and never becomes part of the SQL. When
// several records share a name, ORDER BY with LIMIT 1 settles on the first by 编号.
IdLookup idLookupFor(const QString& tableKind)
{
    if (tableKind == QStringLiteral("分包商"))
        return {QStringLiteral("SELECT 编号 FROM 分包商 WHERE 分包商名称 = ? ORDER BY 编号 LIMIT 1"), false};
    if (tableKind == kStoreKind)
        return {QStringLiteral("SELECT 编号 FROM 库房信息表 WHERE 名称 = ? ORDER BY 编号 LIMIT 1"), false};
    // These kinds name the record a supplier's number is wanted for; all of
    // them read the supplier register.
    static const QStringList supplierKinds = {QStringLiteral("原材料供应商"), QStringLiteral("运输工具表"),
                                              QStringLiteral("供应商帐目明细"), QStringLiteral("材料价格表")};
    if (supplierKinds.contains(tableKind))
        return {QStringLiteral("SELECT 编号 FROM 原材料供应商 WHERE 供应商名称 = ? ORDER BY 编号 LIMIT 1"), true};
    throw DbError(QStringLiteral("未知的查找类别：%1").arg(tableKind));
}

// The leading digits of a typed store number (after blanks and a sign), as
// the store lists pass "12" or "12 一号库"; text without digits reads as 0.
// Nothing when the digits are too many to be any store's number.
std::optional<qint64> leadingNumber(const QString& text)
{
    const QString s = platform::trimmedText(text);
    qsizetype i = 0;
    // The sign is noted before it is stepped over: "-12 一号库" leaves start at 1, reads the digits
    // "12" and returns -12.
    const bool negative = i < s.size() && s.at(i) == u'-';
    if (i < s.size() && (s.at(i) == u'-' || s.at(i) == u'+'))
        ++i;
    const qsizetype start = i;
    while (i < s.size() && s.at(i) >= u'0' && s.at(i) <= u'9')
        ++i;
    // Not a failure: the caller goes on to look for a store numbered 0.
    if (i == start)
        return 0;
    bool ok = false;
    const qint64 n = s.mid(start, i - start).toLongLong(&ok);
    if (!ok)
        return std::nullopt;
    // n comes from digits alone and is never negative, so negating it cannot overflow.
    return negative ? -n : n;
}

// The first field of the first row, or an invalid QVariant when no row.
QVariant firstValue(Db& db, const QString& sql, const QString& value)
{
    const Rows rows = db.query(sql, {value});
    return rows.isEmpty() ? QVariant() : rows.at(0, 0);
}

// A flag read as a truth value: non-zero is set; NULL or anything that is
// not a number is not.
bool flagSet(const QVariant& flag)
{
    if (flag.isNull())
        return false;
    bool ok = false;
    const double value = flag.toDouble(&ok);
    return ok && value != 0;
}

// Trims the number before binding it. Since a failed query and an unset flag both come back as
// false, use it only where false is an acceptable answer to "unknown".
bool flagSetQuietly(Db& db, const QString& sql, const QString& number)
{
    return readOr([&] { return flagSet(firstValue(db, sql, platform::trimmedText(number))); }, false);
}

} // namespace

QString LookupIdByName(Db& db, platform::Prompter& prompter, const QString& tableKind, const QString& name)
{
    const IdLookup lookup = idLookupFor(tableKind);
    // Only the supplier kinds trim the name; for the others a stray blank is part of what is
    // compared.
    const QVariant id = firstValue(db, lookup.sql, lookup.trimName ? platform::trimmedText(name) : name);
    if (!id.isValid()) {
        prompter.tell(QStringLiteral("数据库中不存在信息，请核实！"));
        return {};
    }
    return id.toString();
}

QString LookupNameById(Db& db, const QString& tableKind, const QString& number)
{
    if (tableKind != kStoreKind)
        throw DbError(QStringLiteral("未知的查找类别：%1").arg(tableKind));
    const std::optional<qint64> id = leadingNumber(number);
    // A number too long for qint64 gives the same empty name as a missing store, without a query.
    if (!id)
        return {};
    const Rows rows = db.query(QStringLiteral("SELECT 名称 FROM 库房信息表 WHERE 编号 = ?"), {*id});
    return rows.isEmpty() ? QString() : rows.at(0, 0).toString();
}

bool contractOpen(Db& db, const QString& contractNumber)
{
    // 结算标志 here is non-zero while no settlement exists (-1 registered, 0
    // settled, 1 settlement deleted), so "set" means open.
    return flagSetQuietly(db, QStringLiteral("SELECT 结算标志 FROM 合同表 WHERE 编号 = ?"), contractNumber);
}

bool PurchaseContractSettled(Db& db, const QString& contractNumber)
{
    // The same test as in contractOpen with the opposite meaning: non-zero in this table means
    // settled, not open.
    return flagSetQuietly(db, QStringLiteral("SELECT 结算标志 FROM 供销合同表 WHERE 编号 = ?"), contractNumber);
}

bool SupplierAccountSettled(Db& db, const QString& paymentNumber)
{
    return flagSetQuietly(db, QStringLiteral("SELECT 结算标志 FROM 供应商帐目明细 WHERE 工资编号 = ?"),
                          paymentNumber);
}

bool IsBatchWageSheet(Db& db, const QString& wageNumber)
{
    return db.scalar(QStringLiteral("SELECT COUNT(*) FROM 工资表 WHERE 工资编号 = ? AND ") + kBatchWageSheetRow,
                     {platform::trimmedText(wageNumber)})
               .toInt()
           > 0;
}

bool SiteClosed(Db& db, const QString& siteName)
{
    const QVariant flag = firstValue(
        db, QStringLiteral("SELECT 完结标志 FROM 工地名称 WHERE 工地名称 = ? ORDER BY 工地编号 LIMIT 1"),
        platform::trimmedText(siteName));
    // No row and NULL must be ruled out before the zero test, because a null value can convert to
    // 0 and would then read as closed.
    if (!flag.isValid() || flag.isNull())
        return false;
    bool ok = false;
    const double value = flag.toDouble(&ok);
    // This is not the negation of flagSet: that would turn NULL and text that is no number into
    // closed.
    return ok && value == 0;
}

QSet<QString> ClosedSites(Db& db, const QStringList& siteNames)
{
    QSet<QString> closed;
    QStringList names;
    // Names are trimmed and made unique first, so that the number of placeholders and of bound
    // values both follow from the same list.
    for (const QString& name : siteNames)
        if (!names.contains(platform::trimmedText(name)))
            names << platform::trimmedText(name);
    // Without names the IN list would be left with no placeholder.
    if (names.isEmpty())
        return closed;
    QVariantList params;
    for (const QString& name : names)
        params << name;
    const Rows rows = db.query(QStringLiteral("SELECT 工地名称, 完结标志 FROM 工地名称 WHERE 工地名称 IN (%1) ORDER BY 工地编号")
                                   .arg(platform::placeholders(names.size())),
                               params);
    QSet<QString> seen;
    for (int r = 0; r < rows.size(); ++r) {
        const QString name = rows.at(r, 0).toString();
        // Only the first row of a name counts, as LIMIT 1 does in SiteClosed. With 工地编号 3 flagged
        // 1 and 7 flagged 0 under one name, the site is not closed; the name must therefore be
        // marked as seen whatever its flag.
        if (seen.contains(name))
            continue;
        seen.insert(name);
        bool ok = false;
        const double value = rows.at(r, 1).toDouble(&ok);
        if (!rows.at(r, 1).isNull() && ok && value == 0)
            closed.insert(name);
    }
    return closed;
}

std::optional<QString> LoadSiteFlowSetting(Db& db, const QString& siteName)
{
    // Stands outside readOr, so an exception thrown here reaches the caller instead of becoming an
    // empty setting.
    EnsureConnection(db);
    const QVariant setting = readOr(
        [&] {
            return firstValue(
                db, QStringLiteral("SELECT 材料入库流程 FROM 工地名称 WHERE 工地名称 = ? ORDER BY 工地编号 LIMIT 1"),
                siteName);
        },
        QVariant());
    if (!setting.isValid() || setting.isNull())
        return std::nullopt;
    return platform::trimmedText(setting.toString());
}

// If several stores share the name, the one first by 编号 is taken.
std::optional<int> WarehouseIdByName(platform::Db& db, const QString& name)
{
    const platform::Rows rows =
        db.query(QStringLiteral("SELECT 编号 FROM 库房信息表 WHERE 名称 = ? ORDER BY 编号"), {platform::trimmedText(name)});
    if (rows.isEmpty())
        return std::nullopt;
    return rows.at(0, 0).toInt();
}

QStringList EmployeeNames(platform::Db& db, const Session& session, Namesakes namesakes, const QString& trade)
{
    // The fragment is pasted straight after "AND", so it has to bring its own leading blank. It
    // must also hold together as one term, or the trade condition added behind it would not narrow
    // all of it.
    SqlFragment offered = EmployeesOfUser(session);
    if (!common::isBlank(trade)) {
        offered.sql += QStringLiteral(" AND 工种 = ?");
        // Appended after the fragment's own values, in the order in which the placeholders stand
        // in the statement.
        offered.params << platform::trimmedText(trade);
    }
    const bool once = namesakes == Namesakes::Once;
    // A DISTINCT list is sorted by the selected name alone; 编号 joins the sort only when namesakes
    // are repeated, which gives them the same order as EmployeeNamesAndNumbers.
    return db.query(QStringLiteral("SELECT %1 姓名 FROM 员工表 WHERE 姓名 IS NOT NULL AND%2 ORDER BY 姓名%3")
                        .arg(once ? QStringLiteral("DISTINCT") : QString(), offered.sql,
                             once ? QString() : QStringLiteral(", 编号")),
                    offered.params)
        .texts();
}

platform::Rows EmployeeNamesAndNumbers(platform::Db& db, const Session& session)
{
    const SqlFragment offered = EmployeesOfUser(session);
    return db.query(QStringLiteral("SELECT 姓名, 编号 FROM 员工表 WHERE 姓名 IS NOT NULL AND%1 ORDER BY 姓名, 编号")
                        .arg(offered.sql),
                    offered.params);
}

QStringList PersonEntries(const platform::Rows& rows)
{
    // A first pass collects the different numbers of each name, since a row cannot tell by itself
    // whether a later one shares its name. An empty number counts as one too: 李四 without a number
    // and 李四 with YG002 give "李四" and "李四（YG002）".
    QHash<QString, QSet<QString>> numbersOf;
    for (int r = 0; r < rows.size(); ++r)
        numbersOf[platform::trimmedText(platform::textOf(rows.at(r, 0)))].insert(
            platform::trimmedText(platform::textOf(rows.at(r, 1))));
    QStringList entries;
    for (int r = 0; r < rows.size(); ++r) {
        const QString name = platform::trimmedText(platform::textOf(rows.at(r, 0)));
        const QString number = platform::trimmedText(platform::textOf(rows.at(r, 1)));
        const QString entry =
            numbersOf.value(name).size() > 1 && !number.isEmpty() ? kNamesakeEntry.arg(name, number) : name;
        // Rows with a blank name are dropped, and a person who appears in several rows is listed
        // once, at the place of the first.
        if (!name.isEmpty() && !entries.contains(entry))
            entries << entry;
    }
    return entries;
}

QStringList EmployeeEntries(platform::Db& db, const Session& session)
{
    return PersonEntries(EmployeeNamesAndNumbers(db, session));
}

namespace {

// The entry as kNamesakeEntry writes it: name, then the number in its marks.
QString entrySql(const QString& name, const QString& number)
{
    // Cuts the pattern around its two places: in "%1（%2）" the second stands at 3, so mid(2, 1) is
    // the opening mark and mid(5) the closing one. This needs a pattern that begins with %1 and
    // has no single quote in its marks.
    const qsizetype at = kNamesakeEntry.indexOf(QStringLiteral("%2"));
    return QStringLiteral("%1 || '%2' || %3 || '%4'")
        .arg(name, kNamesakeEntry.mid(2, at - 2), number, kNamesakeEntry.mid(at + 2));
}

} // namespace

QString NamesakeEntrySql(const QString& employee)
{
    // An alias cannot be bound as a value, so it passes checkedIdentifier before it is joined into
    // the SQL.
    const QString e = platform::Db::checkedIdentifier(employee);
    return entrySql(e + QStringLiteral(".姓名"), e + QStringLiteral(".编号"));
}

QString NumberedPersonSql(const QString& nameColumn)
{
    const QString name = platform::Db::checkedIdentifier(nameColumn);
    // 员工编号 carries no table name here, so the surrounding statement must have just one column of
    // that name in reach. COALESCE makes NULL and empty text count alike as no number.
    return QStringLiteral("CASE WHEN COALESCE(员工编号, '') = '' THEN %1 ELSE %2 END")
        .arg(name, entrySql(name, QStringLiteral("员工编号")));
}

QString NamedApartSql(const QString& table, const QString& nameColumn)
{
    const QString t = platform::Db::checkedIdentifier(table);
    const QString name = t + u'.' + platform::Db::checkedIdentifier(nameColumn);
    const QString number = t + QStringLiteral(".员工编号");
    // A row of 李四 with YG002 shows the number only if the register also holds a 李四 under another
    // 编号. The subquery uses the alias apart, so the table passed in must not go by that name.
    return QStringLiteral("CASE WHEN COALESCE(%2, '') <> '' AND EXISTS (SELECT 1 FROM 员工表 apart WHERE apart.姓名 = %1 "
                          "AND apart.编号 <> %2) THEN %3 ELSE %1 END")
        .arg(name, number, entrySql(name, number));
}

QString ColumnsNamingApart(const QString& table, const QString& columns, const QString& nameColumn)
{
    // The list is cut at every comma, so it should hold plain column names. "编号, 姓名, 金额" keeps its
    // order, and only 姓名 is replaced by the CASE expression.
    QStringList read = columns.split(u',');
    bool named = false;
    for (QString& column : read) {
        column = platform::trimmedText(column);
        if (column == nameColumn) {
            // The alias gives the expression the column's old name, so whoever reads the result by
            // column name still finds it.
            column = NamedApartSql(table, nameColumn) + QStringLiteral(" AS ") + platform::Db::checkedIdentifier(nameColumn);
            named = true;
        }
    }
    if (!named)
        throw std::logic_error("a print naming a person apart lists no column of his name");
    return read.join(QStringLiteral(", "));
}

QString PersonEntriesSql(const std::function<QString(const QString& alias)>& offered)
{
    // The condition also applies to the namesake o: a person whose only namesake is not offered
    // appears by name alone. ORDER BY 1 sorts by the finished entry, the one column that DISTINCT
    // selects.
    return QStringLiteral("SELECT DISTINCT CASE WHEN EXISTS (SELECT 1 FROM 员工表 o WHERE o.姓名 = e.姓名 "
                          "AND o.编号 <> e.编号 AND %1) THEN %2 ELSE e.姓名 END FROM 员工表 e "
                          "WHERE e.姓名 IS NOT NULL AND %3 ORDER BY 1")
        .arg(offered(QStringLiteral("o")), NamesakeEntrySql(QStringLiteral("e")), offered(QStringLiteral("e")));
}

QString RowsOfPersonEntry(const QString& table, const QString& nameColumn)
{
    const QString t = platform::Db::checkedIdentifier(table);
    const QString person = QStringLiteral("FROM 员工表 rows_person WHERE rows_person.编号 = %1.员工编号").arg(t);
    // One bound text is compared with three spellings. For a row stored as 李四 with YG002, whom the
    // register now calls 李思, the texts "李四", "李思" and "李思（YG002）" all match. Without a matching
    // employee the two subqueries are NULL and only the stored name can match.
    return QStringLiteral("? IN (%1.%2, (SELECT rows_person.姓名 %3), (SELECT %4 %3))")
        .arg(t, platform::Db::checkedIdentifier(nameColumn), person, NamesakeEntrySql(QStringLiteral("rows_person")));
}

QStringList EmployeeTrades(platform::Db& db, const Session& session)
{
    const SqlFragment offered = EmployeesOfUser(session);
    // The condition leaves out NULL trades, not empty ones.
    return db.query(QStringLiteral("SELECT DISTINCT 工种 FROM 员工表 WHERE 工种 IS NOT NULL AND%1 ORDER BY 工种")
                        .arg(offered.sql),
                    offered.params)
        .texts();
}

QStringList DepartmentNames(platform::Db& db)
{
    // 工种 is a table here, whereas in EmployeeTrades it is a column of 员工表; the two lists need not
    // agree.
    return db.query(QStringLiteral("SELECT DISTINCT 名称 FROM 工种 WHERE 名称 IS NOT NULL ORDER BY 名称")).texts();
}

} // namespace common
