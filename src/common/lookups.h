#pragma once

#include <QSet>
#include <QString>
#include <QStringList>
#include <functional>
#include <optional>

namespace platform {
class Db;
class Prompter;
class Rows;
}

// Small lookups several windows share: a name to its record number, a store
// number to its name, and whether a contract, purchase contract, supplier
// payment or site is settled or finished. Values are always bound.
namespace common {

class Session;

// The number of the record named `name`, as text. `tableKind` is 分包商 (by
// 分包商名称), 库房信息表 (by 名称, exact), or one of 原材料供应商, 运输工具表,
// 供应商帐目明细, 材料价格表: those four all want a supplier's number and read
// 原材料供应商 by the trimmed 供应商名称. When nothing matches the user is told
// so and the result is empty. A failing query, or a kind not listed, throws
// platform::DbError.
QString LookupIdByName(platform::Db& db, platform::Prompter& prompter, const QString& tableKind,
                       const QString& name);

// The name of the store whose 编号 is `number` read as a number (its leading
// digits; none reads as 0); empty when there is no such store. Only the kind
// 库房信息表 is known; anything else, or a failing query, throws.
QString LookupNameById(platform::Db& db, const QString& tableKind, const QString& number);

// True while the contract has no settlement. 合同表.结算标志 is inverted: it
// is -1 when the contract is registered, 0 once its settlement is saved and
// 1 again after that settlement is deleted. This is the one place that reads
// it; a missing contract, a NULL flag or a failing query gives false.
bool contractOpen(platform::Db& db, const QString& contractNumber);

// True once the purchase contract is settled (供销合同表.结算标志 non-zero).
// 0, NULL, a missing contract or a failing query give false.
bool PurchaseContractSettled(platform::Db& db, const QString& contractNumber);

// True once a settlement covers the supplier payment (供应商帐目明细 by
// 工资编号). 0, NULL, a missing payment or a failing query give false.
bool SupplierAccountSettled(platform::Db& db, const QString& paymentNumber);

// A 工资表 row of a batch wage sheet: only the sheet writes 工资类型, a
// single slip leaves it empty, so a sheet of one line is still a sheet.
inline const QString kBatchWageSheetRow = QStringLiteral("COALESCE(工资类型, '') <> ''");
// True when the wage number (trimmed) is a batch sheet's; a failing query
// throws to the caller.
bool IsBatchWageSheet(platform::Db& db, const QString& wageNumber);

// True only when the site's 完结标志 is 0 (finished). Any other value, NULL or
// a missing site give false; a failing query throws to the caller.
bool SiteClosed(platform::Db& db, const QString& siteName);
// The same for many sites in one statement: the names (trimmed) of those
// closed.
QSet<QString> ClosedSites(platform::Db& db, const QStringList& siteNames);

// The site's material receipt setting (材料入库流程), trimmed, for the site
// named exactly `siteName`. Nothing when the site has no row, its setting is
// NULL or the query fails: the caller then keeps the setting it had.
std::optional<QString> LoadSiteFlowSetting(platform::Db& db, const QString& siteName);

// The 编号 of the store named exactly `name` (trimmed); nothing when no
// store has that name. A failing query throws.
std::optional<int> WarehouseIdByName(platform::Db& db, const QString& name);

// The names of the employees who work at one of the user's sites or at
// none: the people a list may offer him. Once per name, or once per
// employee where a list offers each person (namesakes repeated); of one
// trade (工种) when it is given.
enum class Namesakes { Once, Repeated };
QStringList EmployeeNames(platform::Db& db, const Session& session, Namesakes namesakes = Namesakes::Once,
                          const QString& trade = {});
// The same employees as rows of (姓名, 编号), by name then number: a list
// that tells namesakes apart by number reads them.
platform::Rows EmployeeNamesAndNumbers(platform::Db& db, const Session& session);
// The trades (工种) of those same employees, each once.
QStringList EmployeeTrades(platform::Db& db, const Session& session);

// How a list offers a person whose name another of it shares, and how a
// message names an employee by his number: "李四（YG002）".
inline const QString kNamesakeEntry = QStringLiteral("%1（%2）");
// A list of the people of rows of (姓名, 编号): each name once, and a name
// that rows of several numbers share once per number, as kNamesakeEntry.
QStringList PersonEntries(const platform::Rows& namesAndNumbers);
// The employees EmployeeNames offers, namesakes by number.
QStringList EmployeeEntries(platform::Db& db, const Session& session);
// A condition on the rows of `table` that name their person by
// `nameColumn` and 员工编号, with one "?" for the text of a list of
// PersonEntries: the rows stored under that name, those of an employee the
// register names so now, and for a namesake's entry those of his number.
QString RowsOfPersonEntry(const QString& table, const QString& nameColumn);
// A namesake's entry of the row of 员工表 under the alias, in SQL.
QString NamesakeEntrySql(const QString& employee);
// A document row's person in SQL: the name in `nameColumn` with the row's
// 员工编号 as a namesake's entry writes it, the name alone where the row
// kept no number. What tells two namesakes' rows apart in a total by name.
QString NumberedPersonSql(const QString& nameColumn);
// A document row's person as a ledger memo, a print or a list names him:
// with the row's 员工编号 where another employee shares his name ("李四（
// YG002）"), the name alone otherwise or where the row kept no number.
// `table` is the table's name or alias in the statement.
QString NamedApartSql(const QString& table, const QString& nameColumn);
// The select list of `columns` of `table` ("编号, 姓名, 金额") with
// `nameColumn` read as NamedApartSql under its own name: a print's row
// naming a namesake apart. Refuses a list that does not name the column.
QString ColumnsNamingApart(const QString& table, const QString& columns, const QString& nameColumn);
// A list statement of PersonEntries over 员工表: the name of each employee
// `offered` gives a condition for (on the alias it is handed), once, and a
// name two of them share once per number. The condition is read twice, for
// the namesakes first, so its values are bound twice in that order.
QString PersonEntriesSql(const std::function<QString(const QString& alias)>& offered);

// Every department (工种) once, by name: the lists a wage or staff window
// picks a department from.
QStringList DepartmentNames(platform::Db& db);

} // namespace common
