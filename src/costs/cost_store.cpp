/*
 * Reads the cost figures from the database and writes the tables the reports print from. scope
 * turns the chosen project and site into a checked list of sites; siteFigures reads a view row for
 * each and then adds what the view does not hold: rent, open depreciation and, on request,
 * supplier debts, read for all the sites together. items folds the result into one CostItems, and
 * the IntoWorkTable methods replace the content of the user's work table. A missing date raises
 * CostFailure, which ends the calculation, so no partial cost is returned.
 */
#include "costs/cost_store.h"

#include "assets/depreciation.h"
#include "common/number_format.h"
#include "common/session.h"
#include "common/work_table.h"
#include "platform/db/db.h"
#include "materials/owed_amounts.h"
#include "materials/purchase_contract_account.h"

#include <QHash>

namespace costs {

using platform::Db;
using platform::Rows;

namespace {

// Ends inside the WHERE clause, so callers can append further AND conditions and an ORDER BY. The
// project name is its only parameter and must be bound first.
const QString kProjectSites = QStringLiteral(
    "SELECT 工地名称 FROM 工地名称 WHERE 工程项目编号 IN "
    "(SELECT 工程项目编号 FROM 工程项目表 WHERE 工程项目名称 = ?)");

// "?,?,?" for a list of names bound one by one: a name with a comma or a
// quote stays whole.
QString marks(const QStringList& names)
{
    return platform::placeholders(names.size());
}

// Binds one value for each mark that marks() writes, in the same order; both must be given the
// same list.
QVariantList values(const QStringList& names)
{
    QVariantList list;
    for (const QString& name : names)
        list << name;
    return list;
}

// The rent of the sites' rented materials to `today`: one grouped read,
// each line's own 总量 × 日租金 × days (lines at two daily rents are two
// groups), rent-in lines adding and return lines taking away.
void addMaterialRent(Db& db, const QStringList& sites, QDate today, QHash<QString, SiteFigures*>& bySite)
{
    const Rows rows = db.query(
        QStringLiteral("SELECT 工地名称, 日期, 业务类型, SUM(总量), 日租金 FROM 租赁明细表 WHERE 工地名称 IN (%1) "
                       "GROUP BY 工地名称, 日期, 业务类型, 日租金 ORDER BY 工地名称, 日期")
            .arg(marks(sites)),
        values(sites));
    for (int r = 0; r < rows.size(); ++r) {
        // A site without a row in the view has no entry in bySite, and its lines are passed over.
        SiteFigures* site = bySite.value(rows.at(r, 0).toString());
        if (!site)
            continue;
        // A line without a date has no number of days to charge. Counting it as 0 would understate
        // the cost unnoticed, so the calculation stops and names the site.
        const QDate date = rows.at(r, 1).toDate();
        if (!date.isValid())
            throw CostFailure(site->site, QStringLiteral("租赁材料明细"));
        site->materialRent += materials::OwedCalculator::rentOfLine(
            {rows.at(r, 1), rows.at(r, 2), rows.at(r, 3), rows.at(r, 4)}, today);
    }
}

// Stays still open accrue from their entry to `today` (the fixed-asset
// rule); the closed ones are in the view at their stored amount.
void addOpenDepreciation(Db& db, const QStringList& sites, QDate today, QHash<QString, SiteFigures*>& bySite)
{
    // Stays with the same site, entry date and daily amount are merged, since they accrue over the
    // same days; their quantities are added.
    const Rows rows = db.query(
        QStringLiteral("SELECT 工地名称, 进场日期, 日折旧额, SUM(数量) FROM 固定资产折旧表 "
                       "WHERE 出场日期 IS NULL AND 工地名称 IN (%1) GROUP BY 工地名称, 进场日期, 日折旧额 "
                       "ORDER BY 工地名称, 进场日期")
            .arg(marks(sites)),
        values(sites));
    for (int r = 0; r < rows.size(); ++r) {
        SiteFigures* site = bySite.value(rows.at(r, 0).toString());
        if (!site)
            continue;
        assets::StayFigures stay;
        stay.entry = rows.at(r, 1).toDate();
        // Without an entry date the accrued days are unknown, so this stops the calculation as a
        // missing rent date does.
        if (!stay.entry.isValid())
            throw CostFailure(site->site, QStringLiteral("固定资产进场记录"));
        stay.dailyRate = rows.at(r, 2).toDouble();
        stay.quantity = rows.at(r, 3).toDouble();
        site->openDepreciation += assets::stayDepreciation(stay, today);
    }
}

// What each site owes its suppliers, as their accounts count it: every
// supplier's payables at the site, and every purchase contract of the site
// (its unpaid effective deliveries less its open payments), each with what
// their settlements still owe. A fixed number of reads whatever the sites.
void addSupplierPayables(Db& db, const QStringList& sites, QDate today, QHash<QString, SiteFigures*>& bySite)
{
    for (const auto& owed : materials::OwedCalculator(db, today).owedLessPaidAt(sites))
        if (SiteFigures* site = bySite.value(owed.site))
            site->supplierPayable += owed.owed;
    const Rows contracts = db.query(
        QStringLiteral("SELECT 编号, 工地名称 FROM 供销合同表 WHERE 工地名称 IN (%1) ORDER BY 编号").arg(marks(sites)),
        values(sites));
    QHash<QString, SiteFigures*> siteOfContract;
    // The trimmed number is the key both for the account lookup and for finding the site again
    // below. The site pointer may be null here and is tested before use.
    for (int r = 0; r < contracts.size(); ++r)
        siteOfContract.insert(platform::trimmedText(platform::textOf(contracts.at(r, 0))),
                              bySite.value(contracts.at(r, 1).toString()));
    // Deliveries of 800, payments of 500 and 50 owed on settlements add 800 - 500 + 50 = 350 to
    // the site.
    for (const auto& [contract, f] : materials::purchaseContractFigures(db, siteOfContract.keys()))
        if (SiteFigures* site = siteOfContract.value(contract))
            site->supplierPayable += f.delivered - f.paid + f.settlementsOwed;
}

using common::WorkColumn;
using common::WorkColumnType;

// The length is a limit that oneTextRow enforces, not only a declaration: a text of 21 characters
// makes it return false for a column of 20.
WorkColumn text(const char* name, int length = 20)
{
    return {QString::fromUtf8(name), WorkColumnType::Text, length};
}

// One row of texts into a table of these text columns, or false when a
// text does not fit its column.
bool oneTextRow(common::WorkTable& table, const QList<WorkColumn>& columns, const QStringList& texts,
                const QVariantList& tail = {})
{
    // Texts are measured after trimming, and all of them before the old table is dropped, so a
    // refusal leaves the work table as it was. Columns beyond the texts belong to tail, whose
    // values are not measured here.
    QVariantList row;
    for (qsizetype i = 0; i < texts.size(); ++i) {
        const QString value = platform::trimmedText(texts.at(i));
        if (value.size() > columns.at(i).length)
            return false;
        row << value;
    }
    table.drop();
    table.createWithColumns(columns, {});
    table.insertRows(columns, {row + tail});
    return true;
}

} // namespace

// The text passed to runtime_error is fixed; the site and what lacks its date are kept apart for
// message().
CostFailure::CostFailure(QString site, QString what)
    : std::runtime_error("cost figures cannot be computed"), site_(std::move(site)), what_(std::move(what))
{
}

QString CostFailure::message() const
{
    // Both values go into a single arg call, so a site name that itself contains %2 is not
    // substituted a second time.
    return QStringLiteral("工地“%1”的%2缺少日期，成本无法统计！").arg(site_, what_);
}

CostStore::CostStore(Db& db, const common::Session& session) : db_(db), session_(session) {}

QString CostStore::workTable() const
{
    return session_.userTempTable();
}

QStringList CostStore::projects()
{
    return db_.query(QStringLiteral("SELECT 工程项目名称 FROM 工程项目表 ORDER BY 工程项目名称")).texts();
}

QStringList CostStore::projectSites(const QString& project)
{
    const common::SqlFragment scope = session_.siteScope();
    // The fragment is joined straight after AND and has to bring its own leading space. Its
    // parameters follow the project name, in the order of the question marks.
    return db_.query(kProjectSites + QStringLiteral(" AND") + scope.sql + QStringLiteral(" ORDER BY 工地编号"),
                     QVariantList{platform::trimmedText(project)} + scope.params)
        .texts();
}

// A chosen site takes precedence over the project: with both given, name and sites hold the site
// alone. With only a project, the scope covers its sites and carries the project's name. An empty
// scope.site is how the budget methods later recognise a project.
std::variant<CostScope, common::Refusal> CostStore::scope(const QString& project, const QString& site)
{
    CostScope s{platform::trimmedText(project), platform::trimmedText(site), {}, {}};
    if (s.project.isEmpty() && s.site.isEmpty())
        return common::Refusal(kNoChoice, QStringLiteral("project"));
    if (!s.site.isEmpty()) {
        // With a project given, the site must be one of that project's; without one, any site in
        // the session's scope will do.
        const QStringList listed = s.project.isEmpty() ? session_.scopeSites() : projectSites(s.project);
        if (!listed.contains(s.site))
            return common::Refusal(kNotListed, QStringLiteral("site"));
        s.name = s.site;
        s.sites = {s.site};
        return s;
    }
    s.sites = db_.query(kProjectSites + QStringLiteral(" ORDER BY 工地编号"), {s.project}).texts();
    // A project without sites is refused here instead of producing a sheet of zeros.
    if (s.sites.isEmpty())
        return common::Refusal(kNoSites, QStringLiteral("project"));
    s.name = s.project;
    return s;
}

// A site at a time: each site's row of the view sums every table over
// that site, the long part of the walk.
std::vector<SiteFigures> CostStore::siteFigures(const QStringList& sites, const common::Progress& progress,
                                                Payables payables)
{
    std::vector<SiteFigures> figures;
    // The grouped reads below put the names in an IN list, which needs at least one.
    if (sites.isEmpty())
        return figures;
    figures.reserve(size_t(sites.size()));
    const int total = int(sites.size());
    for (int i = 0; i < total; ++i) {
        // Planned for the site: a generic plan takes a busy site for the
        // average one.
        const Rows rows = db_.queryPlannedForValues(QStringLiteral("SELECT * FROM 工地成本汇总视图 WHERE 工地名称 = ?"),
                                                    {sites.at(i)});
        // A site the view does not know gets no figures at all, so the result can be shorter than
        // sites and must not be paired with it by index.
        if (!rows.isEmpty()) {
            SiteFigures f;
            f.site = sites.at(i);
            // Column 0 is left out; the others are read as numbers, with NULL becoming 0.
            // Lower-casing the names makes the lookups in itemsOf independent of how the database
            // reports their case.
            for (int c = 1; c < rows.columnCount(); ++c)
                f.view.insert(rows.columns().at(c).toLower(), rows.at(0, c).toDouble());
            figures.push_back(std::move(f));
        }
        // Counts sites without a row too, so the progress reaches the total.
        common::stepDone(progress, i + 1, total);
    }
    // The map points into the vector, so it is built only once the vector has stopped growing; a
    // later push_back could move the elements and leave the pointers dangling.
    QHash<QString, SiteFigures*> bySite;
    for (SiteFigures& f : figures)
        bySite.insert(f.site, &f);
    // Read once, so that rent, depreciation and payables accrue to the same day even if midnight
    // passes during the reads.
    const QDate today = db_.serverToday();
    addMaterialRent(db_, sites, today, bySite);
    addOpenDepreciation(db_, sites, today, bySite);
    if (payables == Payables::Read)
        addSupplierPayables(db_, sites, today, bySite);
    return figures;
}

// Items are worked out for each site and then added, so a project equals the sum of its sites.
// Supplier debts are skipped because no cost item uses them.
CostItems CostStore::items(const CostScope& scope, MaterialMethod method, const common::Progress& progress)
{
    CostItems total;
    for (const SiteFigures& site : siteFigures(scope.sites, progress, Payables::Skip))
        total += itemsOf(site, method);
    return total;
}

double CostStore::sheetBudget(const CostScope& scope)
{
    // In SQL a NULL operand makes a whole sum NULL, so each group budget is replaced by 0 on its
    // own: 100 and three NULLs give 100. A site has a single budget column instead.
    const QVariant value = scope.site.isEmpty()
        ? db_.scalar(QStringLiteral("SELECT COALESCE(材料费预算, 0) + COALESCE(人工费预算, 0) + COALESCE(机械费预算, 0) "
                                    "+ COALESCE(其它费预算, 0) FROM 工程项目表 WHERE 工程项目名称 = ?"),
                     {scope.project})
        : db_.scalar(QStringLiteral("SELECT 预算金额 FROM 工地名称 WHERE 工地名称 = ?"), {scope.site});
    return value.toDouble();
}

GroupBudgets CostStore::groupBudgets(const CostScope& scope)
{
    const QString columns = QStringLiteral("SELECT 材料费预算, 人工费预算, 机械费预算, 其它费预算 FROM ");
    const Rows rows = scope.site.isEmpty()
        ? db_.query(columns + QStringLiteral("工程项目表 WHERE 工程项目名称 = ?"), {scope.project})
        : db_.query(columns + QStringLiteral("工地名称 WHERE 工地名称 = ?"), {scope.site});
    // Starts at zero, so a scope without a row compares against budgets of 0.
    GroupBudgets budgets{};
    if (!rows.isEmpty())
        for (int g = 0; g < 4; ++g)
            budgets[size_t(g)] = rows.at(0, g).toDouble();
    return budgets;
}

QStringList CostStore::listedSites(const QString& project, const SiteDates& dates)
{
    QString sql = kProjectSites;
    QVariantList params{platform::trimmedText(project)};
    // Condition and parameter are appended together, which keeps the question marks and values in
    // the same order. An invalid date sets no limit. Once a limit is set, a site whose date is
    // NULL drops out, as the comparison is not true for it.
    const auto onOrAfter = [&](const char* column, const QDate& day) {
        if (day.isValid()) {
            sql += QStringLiteral(" AND %1 >= ?").arg(QString::fromUtf8(column));
            params << day;
        }
    };
    const auto upTo = [&](const char* column, const QDate& day) {
        if (day.isValid()) {
            // Compares with the start of the next day so that any time on the last day still
            // counts: up to 31 March becomes earlier than 1 April.
            sql += QStringLiteral(" AND %1 < ?").arg(QString::fromUtf8(column));
            params << day.addDays(1);
        }
    };
    onOrAfter("开始日期", dates.startFrom);
    upTo("开始日期", dates.startTo);
    onOrAfter("竣工日期", dates.endFrom);
    upTo("竣工日期", dates.endTo);
    return db_.query(sql + QStringLiteral(" ORDER BY 工地编号"), params).texts();
}

bool CostStore::sheetIntoWorkTable(const SheetTexts& t, const QDate& date)
{
    QList<WorkColumn> columns{text("大材支出"), text("零星材料支出"), text("租赁材料支出"), text("固定资产折旧"),
                              text("运力支出"),  text("其它支出"),     text("分包合同支出"), text("工资支出"),
                              text("成本合计"),  text("工程结算金额"), text("工程毛利润"),   text("制表人")};
    // Follows the order of the columns above, not of the field numbers: field 13 stands between 3
    // and 4.
    const QStringList texts{t[1], t[2], t[3], t[13], t[4], t[5], t[6], t[7], t[8], t[9], t[10], t[11]};
    // These two go into the tail, which oneTextRow does not measure, so their lengths are checked
    // here first.
    if (platform::trimmedText(t[0]).size() > 50 || platform::trimmedText(t[14]).size() > 20)
        return false;
    common::WorkTable table(db_, session_);
    const QList<WorkColumn> tail{{QStringLiteral("制表日期"), WorkColumnType::Date}, text("工地名称", 50),
                                 text("材料实际支出")};
    // The tail values must stand in the order of the tail columns. An invalid date is stored as
    // NULL.
    return oneTextRow(
        table, columns + tail, texts,
        {date.isValid() ? QVariant(date) : QVariant(), platform::trimmedText(t[0]), platform::trimmedText(t[14])});
}

bool CostStore::comparisonIntoWorkTable(const QHash<int, QString>& items, const std::array<QString, 20>& groups,
                                        const QString& name, const QString& maker)
{
    QList<WorkColumn> columns{text("大材支出"), text("零星材料支出"), text("租赁材料支出"), text("固定资产折旧"),
                              text("运力支出"), text("其它支出"),     text("分包合同支出"), text("工资支出")};
    QStringList texts;
    // Same order as the eight columns above, with field 13 fourth.
    for (int field : {1, 2, 3, 13, 4, 5, 6, 7})
        texts << items.value(field);
    const char* groupColumns[] = {"材料费合计", "人工费合计", "机械费合计", "其它费合计", "材料费预算",
                                  "人工费预算", "机械费预算", "其它费预算", "材料费超预算", "人工费超预算",
                                  "机械费超预算", "其它费超预算", "材料费超预算率", "人工费超预算率",
                                  "机械费超预算率", "其它费超预算率", "实际合计", "预算合计", "超预算合计",
                                  "超预算率合计"};
    // groupColumns lists the names in the order of the cells budgetComparison fills, so cell 12,
    // the first group's rate, goes to the thirteenth name.
    for (int g = 0; g < 20; ++g) {
        columns << text(groupColumns[g]);
        texts << groups[size_t(g)];
    }
    // Columns and texts end up equally long, 8 + 20 + 2 = 30, as oneTextRow pairs them by index.
    columns << text("工地名称", 50) << text("制表人", 50);
    texts << name << maker;
    common::WorkTable table(db_, session_);
    return oneTextRow(table, columns, texts);
}

void CostStore::siteRowsIntoWorkTable(const std::vector<QStringList>& rows)
{
    const char* amounts[] = {"大材支出",   "零星材料支出", "租赁材料支出", "运力支出",   "其它支出",
                             "分包合同支出", "工资支出",   "固定资产折旧", "成本合计",   "预付款金额",
                             "工程预算金额", "工程毛利润", "应付账款",     "应收账款"};
    // The grid cell each amount column takes, in the order above.
    const int cells[] = {2, 3, 4, 8, 9, 5, 6, 7, 10, 11, 12, 13, 14, 15};
    QList<WorkColumn> columns{text("工地名称", 50)};
    for (const char* amount : amounts)
        columns << WorkColumn{QString::fromUtf8(amount), WorkColumnType::Double};
    std::vector<QVariantList> values;
    for (const QStringList& row : rows) {
        QVariantList v{row.value(1)};
        // The formatted cell is read back as a number, so the report works with the amounts as
        // shown; a cell that cannot be read is stored as 0.
        for (int cell : cells)
            v << common::typedNumber(row.value(cell)).value_or(0);
        values.push_back(v);
    }
    common::WorkTable table(db_, session_);
    table.drop();
    table.createWithColumns(columns, QStringLiteral("ID"));
    table.insertRows(columns, values);
}

} // namespace costs
