/*
 * Sums up the material movements of one site into rows of receipts, issues and returns.
 * SummaryBuild reads every flow with a single UNION ALL query, one numbered branch per flow and
 * category, then merges the groups in memory in the order of kSequence. compute stops there; build
 * also writes the rows to a work table, from which rows reads them back. Values and columns are
 * matched by position in kColumns, workColumns, values and rows, so a changed column has to be
 * changed in all four.
 */
#include "masterdata/site_summary.h"

#include "common/report_tables.h"
#include "common/rounding.h"
#include "common/session.h"
#include "common/work_table.h"
#include "masterdata/movement_ledger.h"
#include "platform/db/db.h"
#include "common/text_checks.h"

#include <QHash>

namespace masterdata {

namespace {

enum class Flow { Receipts, Direct, TransfersIn, Issues, TransfersOut, Returns };

// The flows of one sequence in the order they are merged, each read from the
// table the site ledger lists under that title. Transfers carry no
// sub-class.
struct FlowSource {
    Flow flow;
    const char* ledgerTitle;
    bool subclassed;
};

// The order affects the figures as well as the listing: issues revalue whatever issue quantity has
// gathered so far, so direct deliveries before them are repriced, while transfers out after them
// keep their own amount. The position also gives the branch number in the query.
const FlowSource kSequence[] = {
    {Flow::Receipts, "入库明细", true},    {Flow::Direct, "直进直出明细", true},
    {Flow::TransfersIn, "调拨入库", false}, {Flow::Issues, "出库明细", true},
    {Flow::TransfersOut, "调拨出库", false}, {Flow::Returns, "退库明细", true},
};

// One group of a flow: its key and its sums.
struct FlowGroup {
    QString name;
    QString spec;
    QString unit;
    QString subclass;
    double quantity = 0;
    double amount = 0;
    // The HAVING clause in branch drops groups whose quantity sums to 0, which is what makes this
    // division possible. The result is not rounded.
    double price() const { return amount / quantity; }   // the groups' quantity is never 0
};

// A title without a section throws, so a mismatch with kSequence ends the build instead of
// dropping a flow silently.
const LedgerSection& ledgerSection(const QString& category, const char* title)
{
    const QString wanted = QString::fromUtf8(title);
    for (const LedgerSection& section : MovementLedger::siteSections(category))
        if (section.title == wanted)
            return section;
    throw platform::DbError(QStringLiteral("台帐没有%1一节").arg(wanted));
}

double round3(double value)
{
    return common::roundDecimals(value, 3);
}

double round2(double value)
{
    return common::roundDecimals(value, 2);
}

// Merged quantities can cancel out, as 5 and -5 do, even though no single group is 0; the price is
// then given as 0.
double unitPrice(double amount, double quantity)
{
    return quantity != 0 ? round2(amount / quantity) : 0;
}

// The rows of one build in memory, with the first row of each name and
// 规格: the row a later flow of that material merges into.
class SummaryTable {
public:
    std::vector<SummaryRow> rows;

    // Null when the material has no row yet. The pointer is good only until the next append, which
    // may move the vector's storage; for the same reason the hash keeps indexes and not pointers.
    SummaryRow* first(const FlowGroup& g)
    {
        const auto it = firstOf_.constFind(key(g));
        return it == firstOf_.cend() ? nullptr : &rows[size_t(*it)];
    }

    // Leaves the category empty for fillCategory. The returned reference is valid until the next
    // append.
    SummaryRow& append(const QString& site, const FlowGroup& g)
    {
        SummaryRow row;
        row.id = int(rows.size()) + 1;
        row.site = site;
        row.name = g.name;
        row.spec = g.spec;
        row.unit = g.unit;
        row.subclass = g.subclass;
        // Receipts that differ only in unit or sub-class get a row each, and the first keeps the
        // entry. Later flows of that name and 规格 all go into that first row.
        if (!firstOf_.contains(key(g)))
            firstOf_.insert(key(g), int(rows.size()));
        rows.push_back(row);
        return rows.back();
    }

    // Runs after each sequence and touches only rows still without a category, so rows of the
    // earlier sequence keep theirs.
    void fillCategory(const QString& category)
    {
        for (SummaryRow& row : rows)
            if (row.category.isEmpty())
                row.category = category;
    }

private:
    // The separator character keeps name "AB" with 规格 "C" apart from name "A" with 规格 "BC".
    static QString key(const FlowGroup& g) { return g.name + QChar(0x1f) + g.spec; }
    QHash<QString, int> firstOf_;
};

void mergeMatched(Flow flow, const FlowGroup& g, SummaryRow& row)
{
    switch (flow) {
    // Not reached from merge, which gives every receipt group a row of its own.
    case Flow::Receipts:
        break;
    // A direct delivery counts as received and issued at once, so both sides grow by the same
    // quantity and amount.
    case Flow::Direct:
        row.receiptQuantity = round3(row.receiptQuantity + g.quantity);
        row.receiptAmount = round3(row.receiptAmount + g.amount);
        row.issueQuantity = round3(row.issueQuantity + g.quantity);
        row.issueAmount = round3(row.issueAmount + g.amount);
        row.receiptPrice = unitPrice(row.receiptAmount, row.receiptQuantity);
        row.issuePrice = unitPrice(row.issueAmount, row.issueQuantity);
        break;
    case Flow::TransfersIn:
        row.receiptQuantity = round3(row.receiptQuantity + g.quantity);
        row.receiptAmount = round3(row.receiptAmount + g.amount);
        row.receiptPrice = unitPrice(row.receiptAmount, row.receiptQuantity);
        break;
    // Issues and returns value the whole accumulated quantity at this
    // group's average price.
    case Flow::Issues:
        // Example: a row with 10 issued for 100 meets a group of 5 for 60. The quantity becomes
        // 15, the price 60 / 5 = 12 and the amount 15 * 12 = 180, not 160.
        row.issueQuantity = round3(row.issueQuantity + g.quantity);
        row.issuePrice = g.price();
        row.issueAmount = round2(row.issueQuantity * g.price());
        break;
    case Flow::TransfersOut:
        // The group's own amount is added here and the price follows from the totals. Continuing
        // with 15 for 180, a transfer of 3 for 30 gives 18 for 210 at 11.67.
        row.issueQuantity = round3(row.issueQuantity + g.quantity);
        row.issueAmount = round3(row.issueAmount + g.amount);
        row.issuePrice = unitPrice(row.issueAmount, row.issueQuantity);
        break;
    case Flow::Returns:
        // Groups of several sub-classes may reach one row; the last one's price then values them
        // all. Returns of 2 at 10 and 3 at 12 end as 5 at 12, amount 60.
        row.returnQuantity = round3(row.returnQuantity + g.quantity);
        row.returnPrice = g.price();
        row.returnAmount = round2(row.returnQuantity * row.returnPrice);
        break;
    }
}

// Starts a row from a single group. Direct belongs to both the receiving and the issuing side, so
// it fills both; sides the flow does not touch stay as append left them.
void fillNew(Flow flow, const FlowGroup& g, SummaryRow& row)
{
    const bool receives = flow == Flow::Receipts || flow == Flow::Direct || flow == Flow::TransfersIn;
    const bool issues = flow == Flow::Direct || flow == Flow::Issues || flow == Flow::TransfersOut;
    if (receives) {
        row.receiptPrice = g.price();
        row.receiptQuantity = g.quantity;
        row.receiptAmount = g.amount;
    }
    if (issues) {
        row.issuePrice = g.price();
        row.issueQuantity = g.quantity;
        row.issueAmount = flow == Flow::Issues ? round2(g.price() * g.quantity) : g.amount;
    }
    if (flow == Flow::Returns) {
        row.returnPrice = g.price();
        row.returnQuantity = g.quantity;
        row.returnAmount = round2(g.price() * g.quantity);
    }
}

// Good for one run: run moves the rows out of the table. The conditions are held by reference and
// must outlive the object.
class SummaryBuild {
public:
    SummaryBuild(platform::Db& db, const SummaryConditions& c) : db_(db), c_(c) {}

    std::vector<SummaryRow> run()
    {
        const QString category = c_.category;
        std::vector<std::pair<QString, bool>> sequences;   // category, whether its issues may add rows
        if (category == SiteSummary::kBulk) {
            sequences.push_back({SiteSummary::kBulk, true});
        } else if (platform::trimmedText(category) == SiteSummary::kSundry) {
            // With a name chosen, an issue of a material that came in no
            // other way is left out of a sundry summary.
            sequences.push_back({SiteSummary::kSundry, common::isBlank(c_.name)});
        } else {
            // Any other category, the empty one included, summarises both, bulk first. They share
            // one table, so a sundry flow can merge into a bulk row of the same name and 规格.
            sequences.push_back({SiteSummary::kBulk, true});
            sequences.push_back({SiteSummary::kSundry, true});
        }
        QStringList categories;
        for (const auto& [name, issuesMayAdd] : sequences)
            categories << name;
        const std::vector<std::vector<FlowGroup>> all = groups(categories);
        // Walks the branches in the order groups created them, category outside and flow inside.
        // With two categories there are 12, and the issues of the second are number 6 + 3 = 9.
        // Changing either loop means changing the other.
        size_t next = 0;
        for (const auto& [name, issuesMayAdd] : sequences) {
            for (const FlowSource& source : kSequence) {
                const bool mayAdd = source.flow != Flow::Issues || issuesMayAdd;
                for (const FlowGroup& g : all[next])
                    merge(source.flow, g, mayAdd);
                ++next;
            }
            table_.fillCategory(name);
        }
        return std::move(table_.rows);
    }

private:
    void merge(Flow flow, const FlowGroup& g, bool mayAdd)
    {
        // Receipts skip the lookup, so two receipt groups are never added together.
        if (flow != Flow::Receipts) {
            if (SummaryRow* row = table_.first(g)) {
                mergeMatched(flow, g, *row);
                return;
            }
        }
        // With mayAdd false, a group that found no row to merge into is left out.
        if (mayAdd)
            fillNew(flow, g, table_.append(platform::trimmedText(c_.site), g));
    }

    // One grouped branch per flow, the flows of every category in one
    // statement; groups whose quantity sums to 0 are left out. Each branch's
    // groups come back in their order, under the branch's number.
    QString branch(const QString& category, const FlowSource& source, int index, QVariantList& params) const
    {
        const LedgerSection& section = ledgerSection(category, source.ledgerTitle);
        const QString quantity = section.kind->summed;
        // Every branch of a UNION needs the same columns, so transfers supply a typed NULL in
        // place of the sub-class.
        const QString subclass = source.subclassed ? QStringLiteral("类别2") : QStringLiteral("CAST(NULL AS VARCHAR(50))");
        QString where = section.placeColumn + QStringLiteral(" = ?");
        // Parameters are bound by position: each value must be appended in the same order as its
        // question mark enters the text, within this branch and from one branch to the next.
        params << platform::trimmedText(c_.site);
        if (!section.matchColumn.isEmpty()) {
            where += QStringLiteral(" AND %1 = ?").arg(section.matchColumn);
            params << section.matchValue;
        }
        if (!common::isBlank(c_.subclass)) {
            // A transfer names no sub-class, so it has none to match.
            where += source.subclassed ? QStringLiteral(" AND 类别2 = ?") : QStringLiteral(" AND 1 = 0");
            if (source.subclassed)
                params << platform::trimmedText(c_.subclass);
        }
        if (!common::isBlank(c_.name)) {
            where += QStringLiteral(" AND 品名 = ?");
            params << platform::trimmedText(c_.name);
        }
        if (c_.from.isValid()) {
            where += QStringLiteral(" AND 日期 >= ?");
            params << c_.from.toString(Qt::ISODate);
        }
        // The end day counts in full, whatever time a record carries: an end of 2024-01-31 becomes
        // earlier than 2024-02-01. An invalid date on either side leaves that side open.
        if (c_.to.isValid()) {
            where += QStringLiteral(" AND 日期 < ?");
            params << c_.to.addDays(1).toString(Qt::ISODate);
        }
        const QString groupBy = source.subclassed ? QStringLiteral("品名, 规格, 单位, 类别2") : QStringLiteral("品名, 规格, 单位");
        // All pieces go into one arg call, which replaces the markers in a single pass; a percent
        // sign inside an inserted piece is not taken for a marker.
        return QStringLiteral("SELECT %1 AS 段, 品名, 规格, 单位, %2 AS 类别2, SUM(%3) AS 数量和, SUM(金额) AS 金额和 "
                              "FROM %4 WHERE %5 GROUP BY %6 HAVING SUM(%3) <> 0")
            .arg(QString::number(index), subclass, quantity, section.table, where, groupBy);
    }

    std::vector<std::vector<FlowGroup>> groups(const QStringList& categories)
    {
        QStringList branches;
        QVariantList params;
        for (const QString& category : categories)
            for (const FlowSource& source : kSequence)
                branches << branch(category, source, int(branches.size()), params);
        // Sorting inside a branch fixes the order in which rows are appended, and so both their
        // IDs and which of several rows for one material is the first.
        const QString sql = QStringLiteral("SELECT 段, 品名, 规格, 单位, 类别2, 数量和, 金额和 FROM (%1) AS 各流向 "
                                           "ORDER BY 段, 品名 COLLATE pinyin, 规格 COLLATE pinyin, 单位 COLLATE pinyin, "
                                           "类别2 COLLATE pinyin")
                                .arg(branches.join(QStringLiteral(" UNION ALL ")));
        const platform::Rows rows = db_.query(sql, params);
        // Sized by branch and not by what came back, so a flow without movements leaves an empty
        // list and the numbering in run stays in step.
        std::vector<std::vector<FlowGroup>> result(size_t(branches.size()));
        for (int r = 0; r < rows.size(); ++r)
            result.at(size_t(rows.at(r, 0).toInt()))
                .push_back({platform::textOf(rows.at(r, 1)), platform::textOf(rows.at(r, 2)),
                            platform::textOf(rows.at(r, 3)), platform::textOf(rows.at(r, 4)), rows.at(r, 5).toDouble(),
                            rows.at(r, 6).toDouble()});
        return result;
    }

    platform::Db& db_;
    const SummaryConditions& c_;
    SummaryTable table_;
};

const QString kIdColumn = QStringLiteral("ID");
const QString kColumns = QStringLiteral(
    "ID, 工地名称, 类别, 品名, 规格, 单位, 入库单价, 入库总量, 入库金额, 出库总量, 出库单价, 出库金额, "
    "退库总量, 退库单价, 退库金额, 类别2");

// Leaves out the ID, which write names separately. The order must be that of values after its
// first element.
QList<common::WorkColumn> workColumns()
{
    using common::WorkColumnType;
    QList<common::WorkColumn> columns{{QStringLiteral("工地名称"), WorkColumnType::Text, 50},
                                      {QStringLiteral("类别"), WorkColumnType::Text, 12},
                                      {QStringLiteral("品名"), WorkColumnType::Text, 80},
                                      {QStringLiteral("规格"), WorkColumnType::Text, 80},
                                      {QStringLiteral("单位"), WorkColumnType::Text, 30}};
    for (const char* amount : {"入库单价", "入库总量", "入库金额", "出库总量", "出库单价", "出库金额", "退库总量",
                               "退库单价", "退库金额"})
        columns.append({QString::fromUtf8(amount), WorkColumnType::Double, 0});
    columns.append({QStringLiteral("类别2"), WorkColumnType::Text, 50});
    return columns;
}

// Empty text is stored as NULL; values applies this to 规格, unit and sub-class only.
QVariant textOrNull(const QString& text)
{
    return text.isEmpty() ? QVariant() : QVariant(text);
}

// Follows the order of kColumns, where the issue quantity stands before the issue price, while
// receipts have the price first.
QVariantList values(const SummaryRow& r)
{
    return {r.id, r.site, r.category, r.name, textOrNull(r.spec), textOrNull(r.unit), r.receiptPrice,
            r.receiptQuantity, r.receiptAmount, r.issueQuantity, r.issuePrice, r.issueAmount, r.returnQuantity,
            r.returnPrice, r.returnAmount, textOrNull(r.subclass)};
}

} // namespace

SiteSummary::SiteSummary(platform::Db& db, const common::Session& session) : db_(db), session_(session) {}

// Leaves the work table alone, so an earlier stored result survives this call.
std::vector<SummaryRow> SiteSummary::compute(const SummaryConditions& conditions)
{
    return SummaryBuild(db_, conditions).run();
}

std::vector<SummaryRow> SiteSummary::build(const SummaryConditions& conditions)
{
    common::WorkTable table(db_, session_);
    try {
        std::vector<SummaryRow> rows = compute(conditions);
        write(rows);
        return rows;
    } catch (...) {
        // Nothing of a failed build stays: neither the last result nor a part of this one.
        try {
            table.drop();
        } catch (const platform::DbError&) {
            // The table goes with the connection anyway.
        }
        // Passes on the error that stopped the build; one raised while dropping the table is
        // swallowed above and cannot replace it.
        throw;
    }
}

void SiteSummary::write(const std::vector<SummaryRow>& rows)
{
    common::WorkTable table(db_, session_);
    table.createWithColumns(workColumns(), kIdColumn);
    std::vector<QVariantList> written;
    written.reserve(rows.size());
    for (const SummaryRow& row : rows)
        written.push_back(values(row));
    // The ID column is put in front to match values, whose first element is the row's id.
    table.insertRows(QList<common::WorkColumn>{{kIdColumn, common::WorkColumnType::Integer}} + workColumns(), written);
}

QStringList SiteSummary::sites()
{
    return common::ReportTables(db_, session_).siteNames();
}

QStringList SiteSummary::subclasses(const QString& category)
{
    return db_.query(QStringLiteral("SELECT DISTINCT 类别2 FROM 材料品名表 WHERE 类别 = ? ORDER BY 类别2"),
                     {platform::trimmedText(category)})
        .texts();
}

// The sub-class narrows the list only together with a category; given alone it is ignored. With
// neither, all names are returned.
QStringList SiteSummary::names(const QString& category, const QString& subclass)
{
    QString sql = QStringLiteral("SELECT DISTINCT 品名 FROM 材料品名表");
    QVariantList params;
    if (!category.isEmpty()) {
        sql += QStringLiteral(" WHERE 类别 = ?");
        params << platform::trimmedText(category);
        if (!subclass.isEmpty()) {
            sql += QStringLiteral(" AND 类别2 = ?");
            params << platform::trimmedText(subclass);
        }
    }
    return db_.query(sql + QStringLiteral(" ORDER BY 品名"), params).texts();
}

std::vector<SummaryRow> SiteSummary::rows()
{
    const common::WorkTable table(db_, session_);
    // IDs were numbered in the order of building, so sorting by them restores the listing as
    // computed.
    const platform::Rows found = db_.query(QStringLiteral("SELECT %1 FROM %2 ORDER BY ID").arg(kColumns, table.name()));
    std::vector<SummaryRow> result;
    result.reserve(size_t(found.size()));
    for (int r = 0; r < found.size(); ++r) {
        const auto t = [&](int c) { return platform::textOf(found.at(r, c)); };
        const auto d = [&](int c) { return found.at(r, c).toDouble(); };
        // SummaryRow takes the sub-class right after the unit, but the query returns it last,
        // hence t(15) ahead of the numbers in columns 6 to 14.
        result.push_back({found.at(r, 0).toInt(), t(1), t(2), t(3), t(4), t(5), t(15), d(6), d(7), d(8), d(9), d(10),
                          d(11), d(12), d(13), d(14)});
    }
    return result;
}

} // namespace masterdata
