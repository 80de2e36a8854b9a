#include "masterdata/movement_ledger.h"

#include "common/number_format.h"
#include "common/read_or.h"
#include "common/session.h"
#include "platform/db/db.h"
#include "platform/db/sql_dialect.h"

#include <algorithm>
#include <functional>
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

// What a field of a section holds, as its table declares it: a statement
// over several sections shares a column among the fields of one sort.
enum class FieldSort { Text, Number, Date };
constexpr int kSorts = 3;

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

// Every kind has 编号 first and at most one date: the listing's order.
QString dayField(const LedgerKind& kind)
{
    for (const QString& field : kind.fields)
        if (sortOf(field) == FieldSort::Date)
            return field;
    return typedNull(FieldSort::Date);
}

// The figures of one section: its number, how many lines it has and the
// sum of its summed field, counted where the lines are. The sum is taken in
// the order the section's index gives, which is the listing's.
QString figuresSelect(size_t index, const LedgerSection& section)
{
    return QStringLiteral("SELECT %1 AS 段, COUNT(*) AS 数, SUM(%2) AS 和 FROM %3 WHERE ")
        .arg(QString::number(index), section.kind->summed, section.table);
}

// The section's number, the line's key and what the lines are ordered by
// lead each row a page reads.
constexpr int kLeadingColumns = 4;

QString linesTyping(const std::vector<FieldSort>& sorts)
{
    QStringList columns;
    for (size_t c = 0; c < sorts.size(); ++c)
        columns << typedNull(sorts[c]) + QStringLiteral(" AS c%1").arg(c);
    return QStringLiteral("SELECT -1 AS 段, CAST(NULL AS BIGINT) AS 键, %1 AS 日, %2 AS 号, %3 WHERE 1 = 0")
        .arg(typedNull(FieldSort::Date), typedNull(FieldSort::Text), columns.join(u','));
}

// Which side of an anchor a page's part lies on, in the listing's order.
enum class Side { From, Before };

// Where a column's value lies beyond `anchor` on `side` in an ascending
// order that puts NULL first or last: a NULL anchor has every value, or
// nothing, beyond it; beyond a value lie the NULLs that sort that way.
QString beyond(const QString& column, const QVariant& anchor, Side side, bool nullsFirst, QVariantList& params)
{
    const bool nullsBeyond = (side == Side::From) != nullsFirst;
    if (anchor.isNull())
        return nullsBeyond ? QStringLiteral("1 = 0") : column + QStringLiteral(" IS NOT NULL");
    params << anchor;
    const QString compared = column + (side == Side::From ? QStringLiteral(" > ?") : QStringLiteral(" < ?"));
    return nullsBeyond ? QStringLiteral("(%1 OR %2 IS NULL)").arg(compared, column) : compared;
}

QString equal(const QString& column, const QVariant& anchor, QVariantList& params)
{
    if (anchor.isNull())
        return column + QStringLiteral(" IS NULL");
    params << anchor;
    return column + QStringLiteral(" = ?");
}

// The lines from the anchor on (itself among them) or before it, by day,
// then by number, then by 行ID. Where no NULL day lies beyond the anchor,
// a plain bound on the day lets an index start at it.
QString fromAnchor(const QString& day, const LedgerAnchor& anchor, Side side, bool nullsFirst,
                   QVariantList& params)
{
    QString bound;
    if (!anchor.day.isNull() && (side == Side::From) == nullsFirst) {
        bound = day + (side == Side::From ? QStringLiteral(" >= ? AND ") : QStringLiteral(" <= ? AND "));
        params << anchor.day;
    }
    const QString dayBeyond = beyond(day, anchor.day, side, nullsFirst, params);
    const QString dayEqual = equal(day, anchor.day, params);
    const QString numberBeyond = beyond(QStringLiteral("编号"), anchor.number, side, nullsFirst, params);
    const QString numberEqual = equal(QStringLiteral("编号"), anchor.number, params);
    params << anchor.key;
    const QString key = side == Side::From ? QStringLiteral("行ID >= ?") : QStringLiteral("行ID < ?");
    return QStringLiteral("%1(%2 OR (%3 AND (%4 OR (%5 AND %6))))")
        .arg(bound, dayBeyond, dayEqual, numberBeyond, numberEqual, key);
}

// At most `count` lines of a section that meet `condition`, in the
// listing's order after the first `skipped` of them, their fields in the
// shared columns.
QString partSelect(size_t index, const LedgerSection& section, const SharedLayout& shared, const QString& condition,
                   int count, int skipped, QVariantList& params)
{
    const LedgerKind& kind = *section.kind;
    QStringList columns;
    for (const FieldSort sort : shared.sorts)
        columns << typedNull(sort);
    const std::vector<int>& at = shared.columnOf.at(section.kind);
    for (int f = 0; f < kind.fields.size(); ++f)
        columns[at[size_t(f)]] = kind.fields.at(f);
    // Bound, as every value is: each page would otherwise be a text of its
    // own, prepared and kept by the server.
    params << count << skipped;
    return QStringLiteral("SELECT * FROM (SELECT %1 AS 段, 行ID AS 键, %2 AS 日, 编号 AS 号, %3 FROM %4 "
                          "WHERE %5 ORDER BY 3, 4, 2 LIMIT ? OFFSET ?) AS 页%1")
        .arg(QString::number(index), dayField(kind), columns.join(u','), section.table, condition);
}

// The page whose anchor is the nearest known one at or before `line` among
// the section's own lines; -1 when none is.
int knownAnchorBefore(const LedgerListing& listing, const ListedSection& section, int line)
{
    for (int page = line / LedgerListing::kPageLines; page * LedgerListing::kPageLines >= section.firstLine; --page)
        if (listing.pageAnchors[size_t(page)].known)
            return page;
    return -1;
}

QVariant valueOrNull(const QVariant& value)
{
    return value.isNull() ? QVariant() : value;
}

// The section number of the rows that bring a section's anchors ahead:
// after every section's own.
constexpr int kAheadRows = 1000;

// The first line of a page at or after `line`.
int firstPageLineFrom(int line)
{
    const int into = line % LedgerListing::kPageLines;
    return into == 0 ? line : line - into + LedgerListing::kPageLines;
}

// The lines of a section that meet `condition` (counted from `startLine`)
// that open a page: their day, number and key, in the listing's order, the
// rest of the shared columns empty.
QString aheadSelect(size_t index, const LedgerSection& section, const SharedLayout& shared, const QString& condition,
                    int startLine, QVariantList& params)
{
    QStringList columns;
    for (const FieldSort sort : shared.sorts)
        columns << typedNull(sort);
    params << firstPageLineFrom(startLine) - startLine;
    return QStringLiteral("SELECT * FROM (SELECT %1 AS 段, 键, 日, 号, %2 FROM (SELECT 行ID AS 键, %3 AS 日, 编号 AS 号, "
                          "ROW_NUMBER() OVER (ORDER BY %3, 编号, 行ID) AS 序 FROM %4 WHERE %5) AS 行 "
                          "WHERE (序 - 1) % %6 = ?) AS 锚%7")
        .arg(QString::number(kAheadRows + int(index)), columns.join(u','), dayField(*section.kind), section.table,
             condition, QString::number(LedgerListing::kPageLines), QString::number(index));
}

// The anchor of the page that opens at `line`, from row `r` of a read
// (section, key, day, number first), unless the page has one already.
void learnAnchor(std::vector<LedgerAnchor>& anchors, int line, const platform::Rows& rows, int r)
{
    const size_t page = size_t(line / LedgerListing::kPageLines);
    if (page < anchors.size() && !anchors[page].known)
        anchors[page] = {true, valueOrNull(rows.at(r, 2)), valueOrNull(rows.at(r, 3)), rows.at(r, 1).toLongLong()};
}

// One read of pages: its statement's branches and values, where each
// section's part of it starts among the lines read, and the lines a
// section's pages ahead are counted from and end before.
struct PageRead {
    QStringList branches;
    QVariantList params;
    std::map<size_t, int> partStart;
    std::map<size_t, std::pair<int, int>> aheadLines;
};

// Where a part of a read starts (MovementLedger::partCondition).
using PartCondition = std::function<QString(const ListedSection&, int from, bool pageStart, QVariantList& params,
                                            int& startLine)>;

PageRead planRead(const LedgerListing& listing, const SharedLayout& shared, int page, int count,
                  const PartCondition& partCondition, bool nullsFirst)
{
    const int first = page * LedgerListing::kPageLines;
    const int end = first + count * LedgerListing::kPageLines;
    const int last = std::min(end, listing.lineCount);
    const std::vector<LedgerAnchor>& anchors = listing.pageAnchors;
    const size_t next = size_t(page + count);
    PageRead read;
    read.branches << linesTyping(shared.sorts);
    for (const ListedSection& s : listing.listed) {
        const int from = std::max(first, s.firstLine);
        const int to = std::min(last, s.firstLine + s.lineCount);
        if (from >= to)
            continue;
        const LedgerSection& section = (*listing.sections)[s.section];
        int startLine = 0;
        QString condition = partCondition(s, from, from == first, read.params, startLine);
        const bool goesOn = s.firstLine + s.lineCount > end;
        const bool endKnown = next < anchors.size() && anchors[next].known;
        if (goesOn && endKnown)
            condition += QStringLiteral(" AND ")
                         + fromAnchor(dayField(*section.kind), anchors[next], Side::Before, nullsFirst, read.params);
        read.branches << partSelect(s.section, section, shared, condition, to - from, from - startLine, read.params);
        read.partStart[s.section] = from - first;
        // A part whose section goes on past a page not read yet has no end
        // but its count: a server plans it by its estimates, which may read
        // the section to its end for every page. Its read learns the
        // anchors of the section's pages from the part on, in the same
        // statement, so that each page after it is bounded by the next.
        // The first screen learns nothing ahead.
        if (goesOn && !endKnown && page > 0) {
            int same = 0;
            const QString ahead = partCondition(s, from, from == first, read.params, same);
            read.branches << aheadSelect(s.section, section, shared, ahead, startLine, read.params);
            read.aheadLines[s.section] = {startLine, s.firstLine + s.lineCount};
        }
    }
    return read;
}

} // namespace

QString MovementLedger::sectionCondition(const LedgerSection& section, const QString& name, const QString& spec,
                                         const QString& place, QVariantList& params) const
{
    QString condition = QStringLiteral("品名 = ? AND 规格 = ? AND %1 = ?").arg(section.placeColumn);
    params << name << spec << place;
    if (!section.matchColumn.isEmpty()) {
        condition += QStringLiteral(" AND %1 = ?").arg(section.matchColumn);
        params << section.matchValue;
    }
    if (section.userSitesOnly) {
        const common::SqlFragment scope = session_.siteScope();
        condition += QStringLiteral(" AND") + scope.sql;
        params += scope.params;
    }
    return condition;
}

LedgerListing MovementLedger::list(const std::vector<LedgerSection>& sections, const LedgerLayout& layout,
                                   const QString& name, const QString& spec, const QString& place)
{
    LedgerListing listing;
    if (sections.empty())
        return listing;
    listing.categoryKnown = true;
    listing.layout = layout;
    listing.name = name;
    listing.spec = spec;
    listing.place = place;
    listing.sections = &sections;
    std::vector<size_t> all(sections.size());
    for (size_t i = 0; i < all.size(); ++i)
        all[i] = i;
    // A server counts every section in one round trip. In this process a
    // statement is a call, not a round trip: there each section is counted
    // by itself, along its own index.
    if (db_.dialect().sortsInProcessMemory()
        || !common::tryDb([&] { countSections(sections, all, name, spec, place, listing); })) {
        // Section by section, so that what comes before one that fails is
        // still listed.
        listing.failed = !common::tryDb([&] {
            for (size_t i = 0; i < sections.size(); ++i)
                countSections(sections, {i}, name, spec, place, listing);
        });
    }
    listing.pageAnchors.resize(size_t((listing.lineCount + LedgerListing::kPageLines - 1) / LedgerListing::kPageLines));
    return listing;
}

// The figures of the sections `which` in one statement: each section's
// count and sum, section after section; nothing of a line is read. A
// section without lines is not listed.
void MovementLedger::countSections(const std::vector<LedgerSection>& sections, const std::vector<size_t>& which,
                                   const QString& name, const QString& spec, const QString& place,
                                   LedgerListing& listing)
{
    QStringList branches;
    QVariantList params;
    for (const size_t i : which)
        branches << figuresSelect(i, sections[i]) + sectionCondition(sections[i], name, spec, place, params);
    const QString sql = which.size() == 1 ? branches.at(0)
                                          : branches.join(QStringLiteral(" UNION ALL ")) + QStringLiteral(" ORDER BY 1");
    const platform::Rows rows = db_.query(sql, params);
    for (int r = 0; r < rows.size(); ++r) {
        const int lines = rows.at(r, 1).toInt();
        if (lines == 0)
            continue;
        ListedSection s;
        s.section = size_t(rows.at(r, 0).toInt());
        s.firstRow = listing.rowCount();
        s.headRows = s.section == 0 ? 0 : (sections[s.section].kind->headings.isEmpty() ? 1 : 2);
        s.firstLine = listing.lineCount;
        s.lineCount = lines;
        s.sum = rows.at(r, 2).toDouble();
        listing.listed.push_back(s);
        listing.lineCount += lines;
    }
}

// Where a part of a read starts: at its page's anchor, or after the
// section's lines before it, counted from the nearest anchor among them (or
// from the section's start); `startLine` is the line the condition starts
// at. A part that starts with its section needs no anchor there.
QString MovementLedger::partCondition(const LedgerListing& listing, const ListedSection& s, int from, bool pageStart,
                                      QVariantList& params, int& startLine) const
{
    const LedgerSection& section = (*listing.sections)[s.section];
    QString condition = sectionCondition(section, listing.name, listing.spec, listing.place, params);
    startLine = s.firstLine;
    const int known = pageStart ? knownAnchorBefore(listing, s, from) : -1;
    if (known >= 0) {
        condition += QStringLiteral(" AND ")
                     + fromAnchor(dayField(*section.kind), listing.pageAnchors[size_t(known)], Side::From,
                                  db_.dialect().sortsNullsFirst(), params);
        startLine = known * LedgerListing::kPageLines;
    }
    return condition;
}

std::vector<QVariantList> MovementLedger::readPages(const LedgerListing& listing, int page, int count)
{
    const int first = page * LedgerListing::kPageLines;
    const int last = std::min(first + count * LedgerListing::kPageLines, listing.lineCount);
    std::vector<QVariantList> lines(size_t(std::max(last - first, 0)));
    if (lines.empty() || !listing.sections)
        return lines;
    const SharedLayout shared = sharedLayout(*listing.sections);
    const PageRead read = planRead(
        listing, shared, page, count,
        [&](const ListedSection& s, int from, bool pageStart, QVariantList& params, int& startLine) {
            return partCondition(listing, s, from, pageStart, params, startLine);
        },
        db_.dialect().sortsNullsFirst());
    const platform::Rows rows =
        db_.query(read.branches.join(QStringLiteral(" UNION ALL ")) + QStringLiteral(" ORDER BY 1, 3, 4, 2"), read.params);
    std::map<int, int> taken;   // of each section's lines, and of its pages ahead
    for (int r = 0; r < rows.size(); ++r) {
        const int marked = rows.at(r, 0).toInt();
        if (marked >= kAheadRows) {
            // Lines added to the section since it was listed open no page.
            const auto [countedFrom, sectionEnd] = read.aheadLines.at(size_t(marked - kAheadRows));
            const int line = firstPageLineFrom(countedFrom) + taken[marked]++ * LedgerListing::kPageLines;
            if (line < sectionEnd)
                learnAnchor(listing.pageAnchors, line, rows, r);
            continue;
        }
        const std::vector<int>& at = shared.columnOf.at((*listing.sections)[size_t(marked)].kind);
        const int line = read.partStart.at(size_t(marked)) + taken[marked]++;
        QVariantList& values = lines[size_t(line)];
        values.reserve(qsizetype(at.size()));
        for (const int column : at)
            values << rows.at(r, kLeadingColumns + column);
        // The first line of a page is its anchor from now on.
        if ((first + line) % LedgerListing::kPageLines == 0)
            learnAnchor(listing.pageAnchors, first + line, rows, r);
    }
    return lines;
}

// ---- the listing's rows

int LedgerListing::rowCount() const
{
    if (!categoryKnown)
        return 0;
    return listed.empty() ? 1 : listed.back().firstRow + listed.back().rowCount();
}

LedgerRowRef LedgerListing::rowAt(int row) const
{
    const auto after = std::upper_bound(listed.begin(), listed.end(), row,
                                        [](int r, const ListedSection& s) { return r < s.firstRow; });
    if (row <= 0 || after == listed.begin())
        return {LedgerRowKind::Title, -1, -1};
    const int index = int(after - listed.begin()) - 1;
    const ListedSection& s = listed[size_t(index)];
    const int offset = row - s.firstRow;
    if (offset < s.headRows)
        return {offset == 0 ? LedgerRowKind::Title : LedgerRowKind::Heading, index, -1};
    if (offset - s.headRows < s.lineCount)
        return {LedgerRowKind::Line, index, s.firstLine + offset - s.headRows};
    return {LedgerRowKind::Total, index, -1};
}

QStringList LedgerListing::cells(const LedgerRowRef& ref) const
{
    const LedgerSection& section = ref.listed < 0 ? sections->front() : (*sections)[listed[size_t(ref.listed)].section];
    switch (ref.kind) {
    case LedgerRowKind::Title:
        return {section.numeral, name + section.title};
    case LedgerRowKind::Heading:
        return section.kind->headings;
    case LedgerRowKind::Total: {
        QStringList cells(section.kind->totalColumn + 1);
        cells[1] = QStringLiteral("合计：");
        cells[section.kind->totalColumn] = common::plainNumber(listed[size_t(ref.listed)].sum);
        return cells;
    }
    case LedgerRowKind::Line:
        break;
    }
    return {};
}

const ListedSection& LedgerListing::sectionOfLine(int line) const
{
    const auto after = std::upper_bound(listed.begin(), listed.end(), line,
                                        [](int l, const ListedSection& s) { return l < s.firstLine; });
    return *(after - 1);
}

// ---- the lines a grid shows

LedgerPages::LedgerPages(MovementLedger& ledger, const LedgerListing& listing, int pagesPerRead)
    : ledger_(ledger), listing_(listing), pagesPerRead_(std::max(pagesPerRead, 1))
{
}

QString LedgerPages::text(int row, int column)
{
    const LedgerRowRef ref = listing_.rowAt(row);
    if (ref.kind != LedgerRowKind::Line) {
        const QStringList cells = listing_.cells(ref);
        return column < cells.size() ? cells.at(column) : QString();
    }
    if (column == 0)
        return QString::number(listing_.serialOf(ref));
    const QVariantList& stored = values(ref.line);
    return column <= stored.size() ? common::fieldText(stored.at(column - 1)) : QString();
}

const QVariantList& LedgerPages::values(int line)
{
    static const QVariantList none;
    const int linesPerRead = kPageLines * pagesPerRead_;
    const Page& p = page(line / linesPerRead);
    const size_t at = size_t(line % linesPerRead);
    return at < p.lines.size() ? p.lines[at] : none;
}

const LedgerPages::Page& LedgerPages::page(int number)
{
    const auto found =
        std::find_if(held_.begin(), held_.end(), [number](const Page& p) { return p.number == number; });
    if (found != held_.end()) {
        std::rotate(found, found + 1, held_.end());
        return held_.back();
    }
    // No more lines held than kHeldPages single pages, and one read at least.
    if (int(held_.size()) >= std::max(1, kHeldPages / pagesPerRead_))
        held_.erase(held_.begin());
    Page fresh;
    fresh.number = number;
    if (!common::tryDb([&] { fresh.lines = ledger_.readPages(listing_, number * pagesPerRead_, pagesPerRead_); })) {
        readFailed_ = true;
        fresh.lines.clear();
    }
    held_.push_back(std::move(fresh));
    return held_.back();
}

int LedgerPages::heldLines() const
{
    int lines = 0;
    for (const Page& p : held_)
        lines += int(p.lines.size());
    return lines;
}

} // namespace masterdata
