#pragma once

#include "platform/report/report_rows.h"

#include <QString>
#include <QStringList>
#include <optional>
#include <utility>
#include <vector>

namespace platform::report {

// What the sources of a long work table's rows share: the columns they
// read, their first row read once, and rows read again by where they lie
// in the table.

// The column each row's locator comes back in.
inline const QString kLocatorColumn = QStringLiteral("报表行位");
// A pass over a long table reads this many rows at a time, one statement
// each: no more than a report holds whole.
inline constexpr int kRowsPerRead = kHeldReportRows;

// The columns the template's order reads (group, sort keys, 行ID), or all
// of them where it names none.
QStringList orderColumns(const QStringList& columns, const Template& layout);

// What a long report reads of each row: the template's fields, then what
// its order reads besides.
QStringList readColumns(const QStringList& tableColumns, const Template& layout);

// The template's order keys (orderKeys among the columns the order reads)
// as places among `columns`.
std::vector<std::pair<int, bool>> keysAmong(const QStringList& columns, const QStringList& orderNames,
                                            const Template& layout);

// Rows read again from the work table: the first one, which headings and
// the file name ask for, read once.
class TableRows : public ReportRows {
public:
    QVariantList first() const override
    {
        if (!first_) {
            const std::vector<QVariantList> rows = read(0, 1);
            first_ = rows.empty() ? QVariantList() : rows.front();
        }
        return *first_;
    }
    bool tableGone() const override;

protected:
    TableRows(Db& db, QString table) : tableDb_(db), table_(std::move(table)) {}
    void forgetFirst() const { first_.reset(); }

private:
    Db& tableDb_;
    QString table_;
    mutable std::optional<QVariantList> first_;
};

// The rows at the wanted locators, each wanted with its place among the
// `count` lines returned (a line none wants stays empty), read by one
// statement of `select`, whose last column is the row's locator as
// `locatorOf` reads it. Rows that lie close together in the table (one
// filled in nearly the report's order) are read as the range their
// locators span, one range scan of at most twice their count; scattered
// ones by their list of locators, each looked up by itself.
std::vector<QVariantList> readAtLocators(Db& db, const QString& select, std::vector<std::pair<qint64, int>> wanted,
                                         int count, bool together,
                                         const std::function<qint64(const QVariant&)>& locatorOf);

} // namespace platform::report
