#pragma once

#include "app/find_items.h"

#include <QString>
#include <QVariantList>
#include <vector>

namespace platform {
class Db;
class Rows;
}

namespace app::find {

inline constexpr int kPageSize = 20;

// The result of one run, read a page at a time: the first page comes at
// once whatever the size of the result, and each page is its own
// LIMIT/OFFSET select over the same statement and values.
class FindResult {
public:
    FindResult(platform::Db& db, const FindItem& item, FindStatement statement);

    // Reads the first page and the totals; throws platform::DbError.
    void open();
    bool isEmpty() const { return page_.empty(); }
    int pageStart() const { return start_; }
    bool hasNext() const { return hasMore_; }
    bool hasPrevious() const { return start_ > 0; }
    void next();
    void previous();

    // The shown page: 序号 (running on from page to page) unless the item
    // lists without it, then the columns.
    const std::vector<QVariantList>& pageRows() const { return page_; }
    // "合计" under 序号, each sum under its column; one row per business
    // type for the rental item; none for items without totals.
    const std::vector<QVariantList>& totalsRows() const { return totals_; }
    // Every record, numbered as on its page, then the totals rows.
    std::vector<QVariantList> allRows();

    const FindItem& item() const { return item_; }
    const FindStatement& statement() const { return statement_; }

private:
    void readPage(int start);
    void readTotals();
    QString totalsCaption(const platform::Rows& rows, int row) const;
    QVariantList numbered(int number, const QVariantList& values) const;

    platform::Db& db_;
    const FindItem& item_;
    FindStatement statement_;
    int start_ = 0;
    bool hasMore_ = false;
    std::vector<QVariantList> page_;
    std::vector<QVariantList> totals_;
};

// Writes the header, the rows and the totals to the sheet "结果" of a new
// workbook, each cell as the grid shows it (the seventh column as text),
// centred, each column fitted to its texts.
bool exportFindRows(const QString& path, const FindItem& item, const std::vector<QVariantList>& rows,
                    QString* error = nullptr);

} // namespace app::find
