/*
 * Reads purchase plans and sets each planned material beside what arrived for it. planProgress
 * does this for one plan, mergePlans for the combined plan lines of a site and category. Both
 * query the planned side, fetch a map of receipts keyed by name and spec, and join the two in
 * memory. Outstanding quantity and average price are worked out on demand from the joined line.
 */
#include "purchasing/plan_queries.h"

#include "common/rounding.h"
#include "platform/db/db.h"

namespace purchasing {

using platform::Rows;
using platform::textOf;

namespace {

QString unitOrNone(const QVariant& value)
{
    return value.isNull() ? QStringLiteral("无") : textOf(value);
}

double average(const Received& r)
{
    // Guards the division: an amount of 300 for 12 units gives 25, and a line without receipts
    // gives 0 instead of NaN.
    return r.quantity == 0 ? 0 : r.amount / r.quantity;
}

} // namespace

double PlanProgressLine::outstanding() const
{
    // Negative once more arrived than was planned: 10 planned and 12 received give -2. The
    // subtraction can leave binary residue, as in 0.3 - 0.1 = 0.19999999999999998, hence the
    // rounding.
    return common::roundSignificant15(planned - received.quantity);
}

double PlanProgressLine::averageReceivedPrice() const
{
    return average(received);
}

double MergedPlanLine::averageReceivedPrice() const
{
    return average(received);
}

double MergedPlanLine::outstanding() const
{
    return common::roundSignificant15(quantity - received.quantity);
}

bool planReviewPassed(platform::Db& db, const QString& planNumber)
{
    const platform::Rows rows =
        db.query(QStringLiteral("SELECT 审核状态 FROM 采购计划审核表 WHERE 计划编号 = ?"), {platform::trimmedText(planNumber)});
    // The emptiness test has to come first, because at(0, 0) needs a row to read.
    return !rows.isEmpty() && platform::trimmedText(platform::textOf(rows.at(0, 0))) == QStringLiteral("通过");
}

std::vector<PlanProgressLine> planProgress(platform::Db& db, const QString& planNumber, const QString& category)
{
    const Rows rows = db.query(QStringLiteral("SELECT 品名, 规格, 数量, 计划单价, 计划金额, 单位 FROM 采购计划表 "
                                              "WHERE 编号 = ? ORDER BY 序号, 行ID"),
                               {platform::trimmedText(planNumber)});
    const std::map<MaterialKey, Received> received = materials::planReceipts(db, planNumber, category, materials::Counted::Effective);
    std::vector<PlanProgressLine> lines;
    for (int i = 0; i < rows.size(); ++i) {
        PlanProgressLine line;
        line.name = textOf(rows.at(i, 0));
        line.spec = textOf(rows.at(i, 1));
        line.planned = rows.at(i, 2).toDouble();
        line.price = rows.at(i, 3).toDouble();
        line.amount = rows.at(i, 4).toDouble();
        line.unit = unitOrNone(rows.at(i, 5));
        // A planned material without receipts keeps the zero defaults, so it stays in the list
        // with its full quantity outstanding.
        const auto found = received.find({line.name, line.spec});
        if (found != received.end())
            line.received = found->second;
        lines.push_back(line);
    }
    return lines;
}

std::vector<MergedPlanLine> mergePlans(platform::Db& db, const QString& siteText, const QString& category)
{
    const QString site = platform::trimmedText(siteText);
    // The average price is not weighted: 10 pieces at 2 and 30 at 4 give a price of 3, while their
    // amounts 20 and 120 sum to 140. The amount therefore cannot be recomputed as quantity times
    // price, which would be 120.
    const Rows rows = db.query(QStringLiteral("SELECT 品名, 规格, 单位, SUM(数量), AVG(计划单价), SUM(计划金额) "
                                              "FROM 采购计划表 WHERE 工地名称 = ? AND 物资类别 = ? "
                                              "GROUP BY 品名, 规格, 单位 ORDER BY 品名, 规格, 单位"),
                               {site, category});
    const std::map<MaterialKey, Received> received = materials::siteReceipts(db, site, category);
    std::vector<MergedPlanLine> lines;
    for (int i = 0; i < rows.size(); ++i) {
        MergedPlanLine line;
        line.name = textOf(rows.at(i, 0));
        line.spec = textOf(rows.at(i, 1));
        line.unit = unitOrNone(rows.at(i, 2));
        line.quantity = common::roundSignificant15(rows.at(i, 3).toDouble());
        line.price = common::roundSignificant15(rows.at(i, 4).toDouble());
        line.amount = common::roundSignificant15(rows.at(i, 5).toDouble());
        // The key holds no unit, so merged lines that differ only in unit carry the same received
        // total.
        if (const auto found = received.find({line.name, line.spec}); found != received.end())
            line.received = found->second;
        lines.push_back(line);
    }
    return lines;
}

} // namespace purchasing
