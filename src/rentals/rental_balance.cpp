/*
 * Lists how much rented material is still out, grouped by the database and written to the user's
 * work table. buildWorkTable() drives it: period() turns the typed dates into a range, rows()
 * reads and rounds the sums for that range, and only then is the old table replaced. A refused
 * date or a failed read therefore leaves the previous table standing.
 */
#include "rentals/rental_balance.h"

#include "common/number_format.h"
#include "common/rounding.h"
#include "common/session.h"
#include "common/work_table.h"
#include "platform/db/db.h"
#include "rentals/rental_note_store.h"
#include "common/text_checks.h"

namespace rentals {

using common::Refusal;
using platform::Db;
using platform::Rows;
using platform::textOf;

namespace {

// A blank text leaves *date untouched, so the caller must clear it first, as period() does.
std::optional<Refusal> readBalanceDate(const QString& text, const char* caption, const char* field, QDate* date)
{
    if (common::isBlank(text))
        return std::nullopt;
    const std::optional<QDate> read = common::recognisedDate(platform::trimmedText(text));
    if (!read)
        return Refusal{QString::fromUtf8(caption) + QStringLiteral("格式输入不正确，正确格式\r\n应为( ####-##-##)。"),
                       QString::fromUtf8(field), 0, false};
    *date = *read;
    return std::nullopt;
}

// buildWorkTable() fills these by position, with the returned quantity before the rented one;
// change both together.
const QList<common::WorkColumn>& balanceColumns()
{
    using T = common::WorkColumnType;
    static const QList<common::WorkColumn> columns = {
        {QStringLiteral("工地名称"), T::Text, 50}, {QStringLiteral("姓名"), T::Text, 50},
        {QStringLiteral("品名"), T::Text, 80},     {QStringLiteral("规格"), T::Text, 80},
        {QStringLiteral("归还数量"), T::Double},   {QStringLiteral("租赁数量"), T::Double},
        {QStringLiteral("剩余数量"), T::Double}};
    return columns;
}

} // namespace

RentalBalanceStore::RentalBalanceStore(Db& db, const common::Session& session)
    : db_(db)
    , session_(session)
{
}

std::optional<Refusal> RentalBalanceStore::period(const BalanceRequest& request, BalancePeriod* period)
{
    *period = {};
    if (auto problem = readBalanceDate(request.start, "开始日期", "start", &period->start))
        return problem;
    if (auto problem = readBalanceDate(request.end, "结束日期", "end", &period->end))
        return problem;
    // A blank end becomes the database server's day, not the workstation's, and rows() depends on
    // it being set, since it always bounds the read by the end.
    if (!period->end.isValid())
        period->end = db_.serverToday();
    return std::nullopt;
}

std::vector<BalanceRow> RentalBalanceStore::rows(const BalanceRequest& request, const BalancePeriod& period)
{
    const common::SqlFragment scope = session_.siteScope();
    QString sql = QStringLiteral(
                      "SELECT 工地名称, 姓名, 品名, 规格, "
                      "SUM(CASE WHEN 业务类型 = ? THEN COALESCE(总量, 0) ELSE 0 END), "
                      "SUM(CASE WHEN 业务类型 = ? THEN COALESCE(总量, 0) ELSE 0 END) "
                      "FROM 租赁明细表 WHERE 业务类型 IN (?, ?) AND 日期 < ? AND") +
                  scope.sql;
    // Values follow the question marks in the text: the two sums, the IN list, the day after the
    // end so that the end day counts in full, then the scope. Optional filters append text and
    // value together to keep this order.
    QVariantList params{kGiveBack, kRentIn, kGiveBack, kRentIn, period.end.addDays(1)};
    params += scope.params;
    if (period.start.isValid()) {
        sql += QStringLiteral(" AND 日期 >= ?");
        params << period.start;
    }
    if (!common::isBlank(request.lessor)) {
        sql += QStringLiteral(" AND 姓名 = ?");
        params << platform::trimmedText(request.lessor);
    }
    if (!common::isBlank(request.site)) {
        sql += QStringLiteral(" AND 工地名称 = ?");
        params << platform::trimmedText(request.site);
    }
    sql += QStringLiteral(" GROUP BY 工地名称, 姓名, 品名, 规格 ORDER BY 工地名称, 姓名, 品名, 规格");
    const Rows read = db_.query(sql, params);
    std::vector<BalanceRow> result;
    for (int i = 0; i < read.size(); ++i) {
        BalanceRow row{textOf(read.at(i, 0)), textOf(read.at(i, 1)), textOf(read.at(i, 2)), textOf(read.at(i, 3))};
        row.returned = common::roundSignificant15(read.at(i, 4).toDouble());
        row.rented = common::roundSignificant15(read.at(i, 5).toDouble());
        // The subtraction can leave binary residue: 0.3 - 0.1 gives 0.19999999999999998, which is
        // stored as 0.2.
        row.left = common::roundDecimals(row.rented - row.returned, 3);
        result.push_back(row);
    }
    return result;
}

std::optional<Refusal> RentalBalanceStore::buildWorkTable(const BalanceRequest& request, BalancePeriod* period)
{
    // The parameter hides the method of the same name, hence this->. The caller gets the dates
    // actually used back through it.
    if (auto problem = this->period(request, period))
        return problem;
    std::vector<QVariantList> values;
    for (const BalanceRow& row : rows(request, *period))
        values.push_back({row.site, row.lessor, row.name, row.spec, row.returned, row.rented, row.left});
    common::WorkTable table(db_, session_);
    table.drop();
    table.createWithColumns(balanceColumns(), QString());
    table.insertRows(balanceColumns(), values);
    return std::nullopt;
}

} // namespace rentals
