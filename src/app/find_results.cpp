/*
 * Runs one find statement against the database a page at a time, keeps the shown page and the
 * totals rows in memory, and writes a full result to a workbook. open reads page and totals, and
 * paging then reads only pages. allRows selects every record again but appends the totals already
 * held, so open must have run for them to be there. Its rows are in the form exportFindRows takes.
 */
#include "app/find_results.h"

#include "common/exported_cell.h"
#include "platform/db/db.h"
#include "platform/xlsx.h"

namespace app::find {

namespace {

// Where the export keeps numbers-as-text (document and voucher numbers).
constexpr int kTextColumn = 6;

// The page's bounds bound as the statement's values are: every page is then
// the one text the server keeps prepared.
QString paged(const FindStatement& statement)
{
    // The two page values stand last in the text, so they must also be bound after the statement's
    // own.
    return statement.sql() + QStringLiteral(" LIMIT ? OFFSET ?");
}

} // namespace

// Reads nothing yet. The database and the item are kept by reference and must outlive the result.
FindResult::FindResult(platform::Db& db, const FindItem& item, FindStatement statement)
    : db_(db)
    , item_(item)
    , statement_(std::move(statement))
{
}

void FindResult::open()
{
    readPage(0);
    readTotals();
}

void FindResult::next()
{
    if (hasMore_)
        readPage(start_ + kPageSize);
}

void FindResult::previous()
{
    // start_ moves by whole pages from 0, so a step back from 40 gives 20, then 0, and never a
    // negative offset.
    if (hasPrevious())
        readPage(start_ - kPageSize);
}

// The select comes before any member changes: if it throws, the former page and its position stay.
// With 45 records, start 20 fetches 21 rows and shows 21 to 40; start 40 fetches 5 and ends the
// paging.
void FindResult::readPage(int start)
{
    // One record more than a page tells whether another page follows.
    const platform::Rows rows = db_.query(paged(statement_), QVariantList(statement_.params) << kPageSize + 1 << start);
    page_.clear();
    for (int r = 0; r < std::min(rows.size(), kPageSize); ++r)
        page_.push_back(numbered(start + r + 1, rows.row(r)));
    hasMore_ = rows.size() > kPageSize;
    start_ = start;
}

void FindResult::readTotals()
{
    totals_.clear();
    if (statement_.totalsSql.isEmpty())
        return;
    // The totals select is given the same values, so its placeholders must match the statement's
    // in number and order.
    const platform::Rows rows = db_.query(statement_.totalsSql, statement_.params);
    for (int r = 0; r < rows.size(); ++r) {
        const QString caption = totalsCaption(rows, r);
        // A group the item has no caption for gets no totals row.
        if (caption.isEmpty())
            continue;
        QVariantList line;
        line.reserve(item_.columns.size() + 1);
        for (const QString& column : item_.columns)
            line << (item_.sums.contains(column) ? rows.value(r, column) : QVariant());
        // The caption stands in the first column: the running number's, or
        // else the first listed one, which never carries a sum.
        if (item_.numbered)
            line.prepend(caption);
        else if (!line.isEmpty())
            line[0] = caption;
        totals_.push_back(line);
    }
}

QString FindResult::totalsCaption(const platform::Rows& rows, int row) const
{
    if (item_.groupSum.isEmpty())
        return QStringLiteral("合计");
    const QString group = platform::trimmedText(platform::textOf(rows.value(row, item_.groupSum)));
    for (const auto& [value, caption] : item_.groupCaptions)
        if (value == group)
            return caption;
    return {};
}

QVariantList FindResult::numbered(int number, const QVariantList& values) const
{
    if (!item_.numbered)
        return values;
    QVariantList line;
    line.reserve(values.size() + 1);
    line << number;
    // Appends the values one by one, not the list as a single cell.
    line << values;
    return line;
}

std::vector<QVariantList> FindResult::allRows()
{
    const platform::Rows rows = db_.query(statement_.sql(), statement_.params);
    std::vector<QVariantList> out;
    out.reserve(size_t(rows.size()) + totals_.size());
    for (int r = 0; r < rows.size(); ++r)
        out.push_back(numbered(r + 1, rows.row(r)));
    out.insert(out.end(), totals_.begin(), totals_.end());
    return out;
}

bool exportFindRows(const QString& path, const FindItem& item, const std::vector<QVariantList>& rows, QString* error)
{
    const QStringList header = findHeader(item);
    std::vector<QVariantList> cells;
    cells.reserve(rows.size() + 1);
    cells.push_back(QVariantList(header.begin(), header.end()));
    for (const QVariantList& row : rows) {
        QVariantList line;
        line.reserve(row.size());
        for (int c = 0; c < row.size(); ++c) {
            // The cell index counts the running number too, where the row has one.
            const QString shown = findCellText(item, c, row.at(c));
            line << (c == kTextColumn ? QVariant(shown) : common::exportedCell(shown));
        }
        cells.push_back(line);
    }
    platform::xlsx::Sheet sheet{QStringLiteral("结果"), std::move(cells)};
    sheet.centred = true;
    sheet.fittedColumns = true;
    return platform::xlsx::writeWorkbook(path, {sheet}, error);
}

} // namespace app::find
