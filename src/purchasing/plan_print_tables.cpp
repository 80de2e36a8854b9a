/*
 * Fills the user's print work table for the plan, execution and merged reports. Each fill rebuilds
 * the table as an empty copy of kPlanTable plus the columns its report needs, prepares one INSERT
 * text and runs it per line with a serial counted from 1. Column list, placeholder count and order
 * of the bound values are written in separate places and have to change together.
 */
#include "purchasing/plan_print_tables.h"

#include "common/document_lines.h"
#include "common/rounding.h"
#include "common/session.h"
#include "common/work_table.h"
#include "platform/db/db.h"
#include "common/text_checks.h"

namespace purchasing {

namespace {

// Fourteen columns: headerValues() supplies the first six, up to 序号, and the plan and execution
// fills append the other eight, from 品名 to 计划人.
const QString kHeaderColumns = QStringLiteral(
    "编号, 日期, 工地名称, 计划名称, 物资类别, 序号, 品名, 规格, 单位, 数量, 计划单价, 计划金额, 备注, 计划人");

QVariantList headerValues(const PurchasePlan& p, int serial)
{
    return {platform::trimmedText(p.number),   common::dateValue(p.date),         platform::trimmedText(p.site),
            platform::trimmedText(p.planName), platform::trimmedText(p.category), serial};
}

// What arrived beside the plan: its average price and its amount.
const QList<common::WorkColumn> kReceivedColumns = {{QStringLiteral("到货平均单价"), common::WorkColumnType::Double},
                                                    {QStringLiteral("到货金额"), common::WorkColumnType::Double}};

// Only the table name goes through checkedIdentifier(), as it is made at run time. The columns are
// literals of the callers below, and the values are bound later, not pasted into the text.
QString insertInto(const QString& table, const QString& columns, int count)
{
    return QStringLiteral("INSERT INTO %1(%2) VALUES (%3)")
        .arg(platform::Db::checkedIdentifier(table), columns, platform::placeholders(count));
}

} // namespace

void fillPlanPrintTable(platform::Db& db, const common::Session& session, const PurchasePlan& p,
                        const ReviewText* review)
{
    common::WorkTable table(db, session);
    QList<common::WorkColumn> extra;
    if (review)
        extra = {{QStringLiteral("审核状态"), common::WorkColumnType::Text, 20},
                 {QStringLiteral("审核人"), common::WorkColumnType::Text, 20},
                 {QStringLiteral("审核日期"), common::WorkColumnType::Date},
                 {QStringLiteral("审核意见"), common::WorkColumnType::Text, 200}};
    table.createEmptyCopy(kPlanTable, extra);
    const QString columns = review ? kHeaderColumns + QStringLiteral(", 审核状态, 审核人, 审核日期, 审核意见") : kHeaderColumns;
    const QString sql = insertInto(table.name(), columns, review ? 18 : 14);
    int serial = 0;
    for (const PlanLine& line : p.lines) {
        // Lines named A, B, blank and C give rows 1 and 2; C is not printed.
        if (common::isBlank(line.name))
            break;
        QVariantList values = headerValues(p, ++serial);
        // Eight values after the six of the header make 14, and the four of the review make 18. 规格
        // goes in as it stands, while the other texts of the line are trimmed.
        values << platform::trimmedText(line.name) << line.spec << platform::trimmedText(line.unit) << line.quantity
               << line.price << line.amount << platform::trimmedText(p.remark) << platform::trimmedText(p.maker);
        if (review)
            values << review->state << review->reviewer
                   << common::dateValue(QDate::fromString(review->date, Qt::ISODate)) << review->opinion;
        // A failure partway leaves the earlier rows in the table; the next fill starts from an
        // empty copy again.
        db.exec(sql, values);
    }
}

void fillExecutionPrintTable(platform::Db& db, const common::Session& session, const PurchasePlan& p,
                             const std::vector<PlanProgressLine>& lines)
{
    common::WorkTable table(db, session);
    // kReceivedColumns adds only the average price and the amount, so 到货数量 and 未到货数量 have to come
    // with the copy of kPlanTable.
    table.createEmptyCopy(kPlanTable, kReceivedColumns);
    const QString sql =
        insertInto(table.name(), kHeaderColumns + QStringLiteral(", 到货数量, 到货平均单价, 到货金额, 未到货数量"), 18);
    int serial = 0;
    // Unlike in the plan print, a blank name does not end the loop: every line given becomes a
    // row.
    for (const PlanProgressLine& line : lines) {
        QVariantList values = headerValues(p, ++serial);
        // The average price is rounded to 3 places here but to 2 in the merged print, so 12.3456
        // appears as 12.346 here and as 12.35 there.
        values << platform::trimmedText(line.name) << line.spec << platform::trimmedText(line.unit) << line.planned
               << line.price << line.amount << platform::trimmedText(p.remark) << platform::trimmedText(p.maker)
               << line.received.quantity << common::roundDecimals(line.averageReceivedPrice(), 3)
               << line.received.amount << line.outstanding();
        db.exec(sql, values);
    }
}

void fillMergedPrintTable(platform::Db& db, const common::Session& session, const QString& site,
                          const QString& category, const std::vector<MergedPlanLine>& lines)
{
    common::WorkTable table(db, session);
    table.createEmptyCopy(kPlanTable, kReceivedColumns);
    // Nine plan columns and four for the arrivals make 13. Number, date, plan name, remark and
    // maker are not filled, since the caller passes no single plan to take them from.
    const QString sql = insertInto(table.name(),
                                   QStringLiteral("工地名称, 物资类别, 序号, 品名, 规格, 单位, 数量, 计划单价, 计划金额, "
                                                  "到货数量, 到货平均单价, 到货金额, 未到货数量"),
                                   13);
    int serial = 0;
    for (const MergedPlanLine& line : lines)
        db.exec(sql, {platform::trimmedText(site), category, ++serial, line.name, line.spec, line.unit, line.quantity,
                      line.price, line.amount, line.received.quantity,
                      common::roundDecimals(line.averageReceivedPrice(), 2), line.received.amount, line.outstanding()});
}

} // namespace purchasing
