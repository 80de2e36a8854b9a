#pragma once

#include "platform/report_order.h"
#include "platform/table_rest.h"

#include <QDate>
#include <QList>
#include <QString>
#include <QStringList>
#include <QVariantList>

#include <memory>
#include <vector>

namespace platform {
class Db;
}

namespace common {

class Session;

// The data side of every report window: the conditions as the user typed
// them, checked and bound, and the work table filled from them by one
// statement. No widgets here; `ReportFrame` is the window over it.

// How a condition box that holds only blanks counts.
enum class BlankBox {
    SetsNothing,    // no condition
    AsksForEmpty,   // the empty value, which normally finds nothing
};

// "column = value", the value trimmed; it counts only when its box is not
// empty (see BlankBox).
struct ReportCondition {
    QString column;
    QString value;
    BlankBox blanks = BlankBox::SetsNothing;
    // A condition of its own in place of "column = ?", its one "?" bound to
    // the value ("合同编号 IN (SELECT 编号 FROM 合同表 WHERE 合同名称 = ?)").
    QString sql = {};
};

// Everything a report is asked for: the conditions, and the period as the
// date boxes hold it (an empty box leaves its end open; a box of blanks is
// not empty and fails the date test).
struct ReportConditions {
    QList<ReportCondition> equal;
    QString start;
    QString end;
};

// Where a report's lines come from.
struct ReportSource {
    // The work table's columns and the table they come from:
    // "SELECT 姓名, 日期 FROM 材料入库表".
    QString select;
    // Always applies ("状态 = 1"); empty: nothing beyond the conditions.
    QString condition;
    // Kept to the user's sites whatever site was typed.
    QString siteColumn = QStringLiteral("工地名称");
    // The end date counts whole: the lines before the next day.
    QString dateColumn = QStringLiteral("日期");
    QString order;
    // Text columns that an index of the table holds, after the site, in
    // pinyin order with the date (and then the order's last column, which
    // tells the lines apart) in the order of a report laid out by them:
    // such a report reads its first lines along it, a page of them.
    QStringList pinyinColumns = {};
    // Run over the filled work table ("%1" in it) before any summary: fills
    // in what the lines lack. Empty: nothing.
    QString completion;
    // An empty result, lines or sums, says "nothing found" (empty lines
    // leave the summary table as the previous query left it); otherwise the
    // report previews empty.
    bool emptyIsNothingFound = false;
};

using ReportOrderKey = platform::ReportOrderKey;
using ReportOrder = platform::ReportOrder;

enum class ReportOutcome { Built, BadStart, BadEnd, NothingFound, Failed };

struct ReportBuild {
    ReportOutcome outcome = ReportOutcome::Failed;
    // The period the lines were taken from; an open end is invalid.
    QDate start;
    QDate end;
    // The table the report reads.
    QString table;
    // What is still to be written of it: a long table ordered by date is
    // written from its first days, and the report writes the rest as it
    // lays out its pages. Empty: the table is whole.
    std::shared_ptr<platform::TableRest> rest;
};

// A statement and its values.
struct ReportRead {
    QString sql;
    QVariantList params;
};

class ReportTables {
public:
    ReportTables(platform::Db& db, const Session& session);

    // The user's work table, and the summary table beside it (its name
    // followed by "01").
    QString workTable() const;
    QString summaryTable() const;

    // The matching lines into the work table, by one statement with every
    // value bound. With a summary, then the summary table from it: the
    // summary is a select over the work table, named "%1" in it. A bad date
    // leaves every table as it was. Lines in date order (an order that
    // begins with the date column), more than a page's worth and neither
    // summed nor completed, are written a part at a time by date, read by
    // the date index: the first days now, the rest left to the report.
    // A report whose `order` begins with another of the select's columns
    // (a name such as the supplier) is written by its values instead. Of one
    // site, its order all among the source's pinyinColumns and its date,
    // nothing is written yet: its first lines are read along the index in
    // that order and held, the table written whole once the pages after
    // are asked for. Otherwise the lines of the name that comes first in
    // the report's order (and those without one) are written now, the rest
    // left to the report.
    ReportBuild build(const ReportSource& source, const ReportConditions& conditions, const QString& summary = {},
                      const ReportOrder& order = {});

    // The statement by which the first page of a report ordered by names
    // (see build) reads its lines before any is written, for a look at its
    // plan: its first lines along the index in the report's order. Empty
    // where the report is not read so.
    std::vector<ReportRead> firstPageReads(const ReportSource& source, const ReportConditions& conditions,
                                           const ReportOrder& order);

    // The names of the user's sites, in site order: the site box's list.
    QStringList siteNames();

private:
    platform::Db& db_;
    const Session& session_;
};

} // namespace common
