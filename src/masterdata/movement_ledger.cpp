#include "masterdata/movement_ledger.h"

#include "common/number_format.h"
#include "common/read_or.h"
#include "common/session.h"
#include "platform/db/db.h"

#include <QSet>

#include <algorithm>
#include <map>

namespace masterdata {

namespace {

QStringList split(const char* text)
{
    return QString::fromUtf8(text).split(u'|');
}

LedgerKind kind(const char* headings, const char* fields, const char* summed, int totalColumn)
{
    return {*headings ? split(headings) : QStringList{}, split(fields), QString::fromUtf8(summed), totalColumn};
}

const LedgerKind kBulkReceipt = kind("", "编号|姓名|日期|品名|规格|数量|吨位|总量|备注", "总量", 8);
const LedgerKind kBulkDirect =
    kind("序号|单据编号|供应商|日期|品名|规格|数量|吨位|总量|工地名称|进度标志|采购经办人|领料人|备注",
         "编号|姓名|日期|品名|规格|数量|吨位|总量|工地名称|进度标志|采购人|领料人|备注", "总量", 8);
const LedgerKind kBulkIssue = kind("序号|出库编号|日期|工地名称|施工单位|品名|规格|数量|总量|进度标志|领料人|备注",
                                   "编号|日期|工地名称|承包商名称|品名|规格|数量|总量|进度标志|提货人姓名|备注",
                                   "总量", 8);
const LedgerKind kBulkReturn = kind("序号|退库编号|日期|工地名称|施工单位|品名|规格|数量|总量|进度标志|领料人|备注",
                                    "编号|日期|工地名称|承包商名称|品名|规格|数量|总量|进度标志|提货人姓名|备注",
                                    "总量", 8);
const LedgerKind kSundryReceipt = kind("", "编号|日期|品名|规格|数量|经手人|制单人|'无'|备注", "数量", 5);
const LedgerKind kSundryDirect =
    kind("序号|单据编号|日期|供应商|品名|规格|数量|采购人|领料人|工地名称|进度标志",
         "编号|日期|姓名|品名|规格|数量|经手人|领料人|工地名称|进度标志", "数量", 6);
const LedgerKind kSundryIssue = kind("序号|出库编号|日期|品名|规格|数量|领料人|制单人|进度标志|备注|工地名称|施工单位",
                                     "编号|日期|品名|规格|数量|经手人|制单人|进度标志|备注|工地名称|承包商名称",
                                     "数量", 5);
const LedgerKind kSundryReturn = kind("序号|退库编号|日期|品名|规格|数量|领料人|制单人|进度标志|备注|工地名称|施工单位",
                                      "编号|日期|品名|规格|数量|经手人|制单人|进度标志|备注|工地名称|承包商名称",
                                      "数量", 5);
const LedgerKind kLoan = kind("序号|借用编号|日期|品名|规格|数量|借用人|工地名称|承包商名称",
                              "编号|日期|品名|规格|数量|经手人|工地名称|承包商名称", "数量", 5);
const LedgerKind kLoanReturn = kind("序号|归还编号|归还日期|品名|规格|归还数量|归还人|工地名称|承包商名称",
                                    "编号|归还日期|品名|规格|已还数量|归还人|工地名称|承包商名称", "已还数量", 5);
const LedgerKind kLoss = kind("序号|报损编号|日期|工地名称|类别|品名|规格|单位|数量|报损人",
                              "编号|日期|工地名称|类别|品名|规格|单位|数量|报损人", "数量", 8);
const LedgerKind kStocktake = kind("序号|盘点编号|日期|类别|品名|规格|单位|盘点前数量|盘点数量|盘点人|制单人|备注",
                                   "编号|日期|类别|品名|规格|单位|原数量|现数量|盘点人|制单人|备注", "现数量", 8);
const LedgerKind kStoreTransfer =
    kind("序号|调拨编号|日期|调入库房名称|调出库房名称|类别|品名|规格|单位|数量|调拨人",
         "编号|日期|调入库房名称|调出库房名称|类别|品名|规格|单位|数量|调拨人", "数量", 9);
const LedgerKind kSiteTransfer =
    kind("序号|调拨编号|日期|调入工地名称|调出工地名称|类别|品名|规格|单位|数量|调拨人",
         "编号|日期|调入工地名称|调出工地名称|类别|品名|规格|单位|数量|调拨人", "数量", 9);
const LedgerKind kRental = kind("", "编号|日期|业务类型|姓名|品名|规格|单位|数量|总量", "总量", 9);

const QString kStore = QStringLiteral("库房名称");
const QString kSite = QStringLiteral("工地名称");
const QString kLoanTable = QStringLiteral("借用表");
const QString kRentalTable = QStringLiteral("租赁明细表");
const QString kLossTable = QStringLiteral("材料报损表");
const QString kTransferTable = QStringLiteral("材料调拨表");

const QStringList kNumerals = split("一|二|三|四|五|六|七|八|九|十");

// Numbers the sections in their fixed order: a section keeps its numeral
// when an earlier one shows nothing.
std::vector<LedgerSection> numbered(std::vector<LedgerSection> sections)
{
    for (size_t i = 0; i < sections.size(); ++i)
        sections[i].numeral = kNumerals.at(int(i));
    return sections;
}

LedgerSection section(const char* title, const LedgerKind& kind, const QString& table, const QString& place,
                      bool userSitesOnly)
{
    LedgerSection s;
    s.title = QString::fromUtf8(title);
    s.kind = &kind;
    s.table = table;
    s.placeColumn = place;
    s.userSitesOnly = userSitesOnly;
    return s;
}

LedgerSection matching(LedgerSection s, const char* column, const QString& value)
{
    s.matchColumn = QString::fromUtf8(column);
    s.matchValue = value;
    return s;
}

LedgerSection rental(const char* title, const char* business, const QString& place, bool userSitesOnly)
{
    return matching(section(title, kRental, kRentalTable, place, userSitesOnly), "业务类型",
                    QString::fromUtf8(business));
}

// The store listing's shared tail: losses, stocktakes and both transfer
// directions, the same in every category.
std::vector<LedgerSection> storeTail()
{
    return {section("报损明细", kLoss, kLossTable, kStore, true),
            section("盘点明细", kStocktake, QStringLiteral("盘点表"), kStore, false),
            section("调拨出库", kStoreTransfer, kTransferTable, QStringLiteral("调出库房名称"), false),
            section("调拨入库", kStoreTransfer, kTransferTable, QStringLiteral("调入库房名称"), false)};
}

std::vector<LedgerSection> loans(const QString& place, bool userSitesOnly)
{
    return {section("借用明细", kLoan, kLoanTable, place, userSitesOnly),
            section("归还明细", kLoanReturn, kLoanTable, place, userSitesOnly)};
}

std::vector<LedgerSection> siteTransfers(const QString& category)
{
    return {matching(section("调拨出库", kSiteTransfer, kTransferTable, QStringLiteral("调出工地名称"), false),
                     "类别", category),
            matching(section("调拨入库", kSiteTransfer, kTransferTable, QStringLiteral("调入工地名称"), false),
                     "类别", category)};
}

std::vector<LedgerSection> bulkHead(const QString& place, bool userSitesOnly)
{
    return {section("入库明细", kBulkReceipt, QStringLiteral("材料入库表"), place, userSitesOnly),
            section("直进直出明细", kBulkDirect, QStringLiteral("大材直进直出表"), place, userSitesOnly),
            section("出库明细", kBulkIssue, QStringLiteral("材料出库表"), place, userSitesOnly),
            section("退库明细", kBulkReturn, QStringLiteral("材料退库表"), place, userSitesOnly)};
}

std::vector<LedgerSection> sundryHead(const QString& place, bool userSitesOnly)
{
    return {section("入库明细", kSundryReceipt, QStringLiteral("零星材料入库表"), place, userSitesOnly),
            section("直进直出明细", kSundryDirect, QStringLiteral("零星材料直进直出表"), place, userSitesOnly),
            section("出库明细", kSundryIssue, QStringLiteral("零星材料出库表"), place, userSitesOnly),
            section("退库明细", kSundryReturn, QStringLiteral("零星材料退库表"), place, userSitesOnly)};
}

template <typename... Lists>
std::vector<LedgerSection> joined(Lists... lists)
{
    std::vector<LedgerSection> all;
    (all.insert(all.end(), lists.begin(), lists.end()), ...);
    return numbered(all);
}

const std::vector<LedgerSection>& none()
{
    static const std::vector<LedgerSection> empty;
    return empty;
}

} // namespace

const std::vector<LedgerSection>& MovementLedger::storeSections(const QString& category)
{
    static const auto bulk = joined(bulkHead(kStore, true), storeTail(), loans(kStore, true));
    static const auto sundry = joined(sundryHead(kStore, true), loans(kStore, true), storeTail());
    static const auto rented = joined(std::vector<LedgerSection>{rental("租进明细", "租", kStore, true),
                                                                 rental("已还明细", "还", kStore, true)},
                                      storeTail());
    if (category == kBulk)
        return bulk;
    if (category == kSundry)
        return sundry;
    return category == kRented ? rented : none();
}

const std::vector<LedgerSection>& MovementLedger::siteSections(const QString& category)
{
    static const auto bulk = joined(bulkHead(kSite, false),
                                    std::vector<LedgerSection>{section("报损明细", kLoss, kLossTable, kSite, false)},
                                    siteTransfers(kBulk));
    static const auto sundry = joined(sundryHead(kSite, false), loans(kSite, false),
                                      std::vector<LedgerSection>{section("报损明细", kLoss, kLossTable, kSite, false)},
                                      siteTransfers(kSundry));
    static const auto rented = joined(std::vector<LedgerSection>{rental("租进明细", "租", kSite, false),
                                                                 rental("已还明细", "还", kSite, false),
                                                                 section("报损明细", kLoss, kLossTable, kSite, false)});
    if (category == kBulk)
        return bulk;
    if (category == kSundry)
        return sundry;
    return category == kRented ? rented : none();
}

LedgerLayout MovementLedger::layout(const QString& category, bool atSite)
{
    // The bulk direct deliveries show fourteen cells: the grid gets two more
    // columns for them rather than cut off the receiver and the note.
    if (category == kBulk)
        return {QStringLiteral("^序号|^入库编号|^供应商|^日期|^品名|^规格|>数量|^吨位|^总量|^备注"),
                {1000, 1800, 1900, 1500, 1000, 1800, 1400, 1300, 1800, 2100, 1200, 2100, 1200, 2100},
                14};
    if (category == kSundry)
        return {QStringLiteral("^序号|^编号|^日期|^品名|^规格|>数量|^经手人|^制单人|^进度标志|^备注"),
                {2000, 1800, 2000, 1500, 1500, 1400, 1600, 1600, 1600, 2500, 1600, 1600},
                12};
    if (category == kRented)
        return {QStringLiteral("^序号|^编号|^日期|^业务类型|^租赁商|^品名|^规格|^单位|>数量|^总量"),
                {2000, 1800, 2000, 1000, 2000, 1500, 1900, 1050, 1300, 1300, 1600, 1600},
                atSite ? 10 : 12};
    return {};
}

int LedgerRow::size() const
{
    return kind == LedgerRowKind::Line ? int(values.size()) + 1 : int(cells.size());
}

QString LedgerRow::text(int column) const
{
    if (kind != LedgerRowKind::Line)
        return column < cells.size() ? cells.at(column) : QString();
    if (column == 0)
        return QString::number(serial);
    return column <= values.size() ? common::fieldText(values.at(column - 1)) : QString();
}

MovementLedger::MovementLedger(platform::Db& db, const common::Session& session) : db_(db), session_(session) {}

LedgerListing MovementLedger::inStore(const QString& category, const QString& name, const QString& spec,
                                      const QString& store)
{
    return list(storeSections(category), layout(category, false), name, spec, store);
}

LedgerListing MovementLedger::atSite(const QString& category, const QString& name, const QString& spec,
                                     const QString& site)
{
    return list(siteSections(category), layout(category, true), name, spec, site);
}

namespace {

constexpr int kSorts = 3;
// The section's number leads each row.
constexpr int kLeadingColumns = 1;

FieldSort sortOf(const QString& field)
{
    static const QStringList numbers = {QStringLiteral("数量"), QStringLiteral("吨位"), QStringLiteral("总量"),
                                        QStringLiteral("原数量"), QStringLiteral("现数量"), QStringLiteral("已还数量")};
    if (field.endsWith(QStringLiteral("日期")))
        return FieldSort::Date;
    return numbers.contains(field) ? FieldSort::Number : FieldSort::Text;
}

QString typedNull(FieldSort sort)
{
    switch (sort) {
    case FieldSort::Number:
        return QStringLiteral("CAST(NULL AS DOUBLE PRECISION)");
    case FieldSort::Date:
        return QStringLiteral("CAST(NULL AS DATE)");
    case FieldSort::Text:
        break;
    }
    return QStringLiteral("CAST(NULL AS VARCHAR(200))");
}

// The column of each field of each kind: the text fields of a kind fill the
// text columns in their order, its numbers the number columns, its dates
// the date columns.
struct SharedLayout {
    std::map<const LedgerKind*, std::vector<int>> columnOf;
    std::vector<FieldSort> sorts;   // of each column
};

SharedLayout sharedLayout(const std::vector<LedgerSection>& sections)
{
    int most[kSorts] = {0, 0, 0};
    for (const LedgerSection& section : sections) {
        int count[kSorts] = {0, 0, 0};
        for (const QString& field : section.kind->fields)
            ++count[int(sortOf(field))];
        for (int k = 0; k < kSorts; ++k)
            most[k] = std::max(most[k], count[k]);
    }
    SharedLayout layout;
    int first[kSorts];
    for (int k = 0; k < kSorts; ++k) {
        first[k] = int(layout.sorts.size());
        layout.sorts.insert(layout.sorts.end(), size_t(most[k]), FieldSort(k));
    }
    for (const LedgerSection& section : sections) {
        if (layout.columnOf.count(section.kind))
            continue;
        int next[kSorts] = {first[0], first[1], first[2]};
        std::vector<int>& columns = layout.columnOf[section.kind];
        for (const QString& field : section.kind->fields)
            columns.push_back(next[int(sortOf(field))]++);
    }
    return layout;
}

// A union takes each column's type from its branches two at a time, so a
// column NULL in the first two would be text before it meets a date: this
// first branch, which reads no row, types and names every column.
QString typingBranch(const std::vector<FieldSort>& sorts)
{
    QStringList columns;
    for (size_t c = 0; c < sorts.size(); ++c)
        columns << typedNull(sorts[c]) + QStringLiteral(" AS c%1").arg(c);
    return QStringLiteral("SELECT -1 AS 段, %1 WHERE 1 = 0")
        .arg(columns.join(u','));
}

// The rows of each section, in the order read: one pass over the lines,
// however many sections there are.
std::vector<std::vector<int>> rowsBySection(const platform::Rows& lines, size_t sections)
{
    std::vector<std::vector<int>> bySection(sections);
    for (int r = 0; r < lines.size(); ++r) {
        const int index = lines.at(r, 0).toInt();
        if (index >= 0 && size_t(index) < sections)
            bySection[size_t(index)].push_back(r);
    }
    return bySection;
}

} // namespace

LedgerListing MovementLedger::list(const std::vector<LedgerSection>& sections, const LedgerLayout& layout,
                                   const QString& name, const QString& spec, const QString& place)
{
    LedgerListing listing;
    if (sections.empty())
        return listing;
    listing.categoryKnown = true;
    listing.layout = layout;
    // The first title stands even when nothing of its kind was ever listed.
    listing.rows.push_back({LedgerRowKind::Title, {sections.front().numeral, name + sections.front().title}});
    const SharedLayout shared = sharedLayout(sections);
    const bool read = common::tryDb([&] {
        const platform::Rows lines = readSections(sections, shared.columnOf, shared.sorts, name, spec, place);
        const std::vector<std::vector<int>> lineRows = rowsBySection(lines, sections.size());
        for (size_t i = 0; i < sections.size(); ++i)
            addSection(sections[i], i == 0, lines, lineRows[i], shared.columnOf.at(sections[i].kind), name,
                       listing.rows);
    });
    if (read)
        return listing;
    // Read again section by section, so that what comes before the one that
    // fails is still listed.
    listing.rows.resize(1);
    listing.failed = !common::tryDb([&] {
        for (size_t i = 0; i < sections.size(); ++i) {
            const platform::Rows lines =
                readSections({sections[i]}, shared.columnOf, shared.sorts, name, spec, place);
            addSection(sections[i], i == 0, lines, rowsBySection(lines, 1)[0], shared.columnOf.at(sections[i].kind),
                       name, listing.rows);
        }
    });
    return listing;
}

// Every section's lines in one statement, whatever the number of sections:
// a branch per section, its fields in their columns, the rest NULL; the
// section's number leads the row, its order's keys sort it.
platform::Rows MovementLedger::readSections(const std::vector<LedgerSection>& sections,
                                            const std::map<const LedgerKind*, std::vector<int>>& columnOf,
                                            const std::vector<FieldSort>& sorts, const QString& name,
                                            const QString& spec, const QString& place)
{
    QStringList branches{typingBranch(sorts)};
    QVariantList params;
    for (size_t i = 0; i < sections.size(); ++i) {
        const LedgerSection& section = sections[i];
        const LedgerKind& kind = *section.kind;
        QStringList columns;
        for (const FieldSort sort : sorts)
            columns << typedNull(sort);
        const std::vector<int>& at = columnOf.at(section.kind);
        for (int f = 0; f < kind.fields.size(); ++f)
            columns[at[size_t(f)]] = kind.fields.at(f);
        QString branch = QStringLiteral("SELECT %1, %2 FROM %3 WHERE 品名 = ? AND 规格 = ? AND %4 = ?")
                             .arg(QString::number(i), columns.join(u','), section.table, section.placeColumn);
        params << name << spec << place;
        if (!section.matchColumn.isEmpty()) {
            branch += QStringLiteral(" AND %1 = ?").arg(section.matchColumn);
            params << section.matchValue;
        }
        if (section.userSitesOnly) {
            const common::SqlFragment scope = session_.siteScope();
            branch += QStringLiteral(" AND") + scope.sql;
            params += scope.params;
        }
        branches << branch;
    }
    // Lines by day, then by document, section after section: every kind has
    // at most one date, in the first date column, and 编号 first of its
    // texts, in the first text column.
    QString order = QStringLiteral(" ORDER BY 1");
    const auto date = std::find(sorts.begin(), sorts.end(), FieldSort::Date);
    if (date != sorts.end())
        order += QStringLiteral(", %1").arg(kLeadingColumns + 1 + int(date - sorts.begin()));
    const auto text = std::find(sorts.begin(), sorts.end(), FieldSort::Text);
    if (text != sorts.end())
        order += QStringLiteral(", %1").arg(kLeadingColumns + 1 + int(text - sorts.begin()));
    return db_.query(branches.join(QStringLiteral(" UNION ALL ")) + order, params);
}

void MovementLedger::addSection(const LedgerSection& section, bool first, const platform::Rows& lines,
                                const std::vector<int>& lineRows, const std::vector<int>& columnOf,
                                const QString& name, std::vector<LedgerRow>& rows)
{
    const LedgerKind& kind = *section.kind;
    std::vector<QVariantList> mine;
    mine.reserve(lineRows.size());
    for (const int r : lineRows) {
        QVariantList values;
        values.reserve(kind.fields.size());
        for (const int column : columnOf)
            values << lines.at(r, kLeadingColumns + column);
        mine.push_back(std::move(values));
    }
    if (mine.empty())
        return;
    if (!first) {
        rows.push_back({LedgerRowKind::Title, {section.numeral, name + section.title}});
        if (!kind.headings.isEmpty())
            rows.push_back({LedgerRowKind::Heading, kind.headings});
    }
    const int summed = int(kind.fields.indexOf(kind.summed));
    double sum = 0;
    rows.reserve(rows.size() + mine.size() + 1);
    int serial = 0;
    for (QVariantList& values : mine) {
        sum += values.at(summed).toDouble();
        // 序号 counts the section's own lines, under its own heading: the
        // title, heading and total rows between sections take no number.
        rows.push_back({LedgerRowKind::Line, {}, ++serial, std::move(values)});
    }
    if (sum != 0) {
        QStringList cells(kind.totalColumn + 1);
        cells[1] = QStringLiteral("合计：");
        cells[kind.totalColumn] = common::plainNumber(sum);
        rows.push_back({LedgerRowKind::Total, cells});
    }
}

} // namespace masterdata
