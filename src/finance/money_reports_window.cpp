/*
 * Describes the two money reports as data for common::ReportFrame and runs no query itself. The
 * shared part, with filter boxes, the effectiveness condition and messages, comes from reportOf;
 * each public function then adds its name, title, columns and layout. Both selects go through
 * withGroups, which adds the subject's group to the document's own columns.
 */
#include "finance/money_reports_window.h"

#include "common/fund_ledger.h"
#include "common/names.h"
#include "review/review_kinds.h"

namespace finance {

namespace {

using common::ReportBox;

// The documents with their subject's group: a subject is one name of the
// document's own kind, read once whatever rows carry it, and a document
// whose subject is gone stays in the report without a group.
QString withGroups(const MoneyDocumentKind& kind, const QString& columns)
{
    // Grouping by name leaves one row per subject, so the join cannot multiply documents: if a
    // name stands on two rows, an expense of 100 still counts as 100, not 200, under the greater
    // group name. The outer t offers every document column, so a filter or sort may use one that
    // is not selected. The subject kind is placed between quotes as it stands and must not contain
    // one.
    return QStringLiteral("SELECT %1 FROM (SELECT d.*, s.二级科目 FROM %2 d LEFT JOIN "
                          "(SELECT 名称, MAX(二级科目) AS 二级科目 FROM 综合项目表 WHERE 类别 = '%3' GROUP BY 名称) s "
                          "ON s.名称 = d.项目) t")
        .arg(columns, kind.table, kind.subjectKind);
}

QList<ReportBox> boxesOf(const MoneyDocumentKind& kind, const ReportSitePick& pickSite)
{
    ReportBox site;
    site.objectName = QStringLiteral("Cmb0");
    site.caption = QStringLiteral("工地名称");
    site.column = QStringLiteral("工地名称");
    site.list = ReportBox::List::Sites;
    site.pickerName = QStringLiteral("cmdgd");
    site.pick = pickSite;
    ReportBox group;
    group.objectName = QStringLiteral("Cmb3");
    group.caption = QStringLiteral("类别");
    group.column = QStringLiteral("二级科目");
    group.list = ReportBox::List::OnFocus;
    group.listSql = QStringLiteral("SELECT DISTINCT 二级科目 FROM 综合项目表 WHERE 类别 = '%1' AND 二级科目 IS NOT NULL "
                                   "AND 二级科目 <> '' ORDER BY 二级科目")
                        .arg(kind.subjectKind);
    group.unlessBox = QStringLiteral("Cmb1");
    ReportBox subject;
    subject.objectName = QStringLiteral("Cmb1");
    subject.caption = QStringLiteral("科目");
    subject.column = QStringLiteral("项目");
    subject.list = ReportBox::List::OnFocus;
    subject.listSql = QStringLiteral("SELECT 名称 FROM 综合项目表 WHERE 类别 = '%1' AND (CAST(? AS VARCHAR(50)) = '' "
                                     "OR 二级科目 = CAST(? AS VARCHAR(50))) ORDER BY 编号")
                          .arg(kind.subjectKind);
    // The statement has two positional placeholders for the same value, so the group box is listed
    // twice. With no group chosen the first comparison is true and all subjects of the kind
    // appear; otherwise only those of the group do.
    subject.listParams = {QStringLiteral("Cmb3"), QStringLiteral("Cmb3")};
    ReportBox handler;
    handler.objectName = QStringLiteral("Cmb2");
    handler.caption = QStringLiteral("经办人");
    handler.column = QStringLiteral("经办人");
    handler.list = ReportBox::List::People;
    return {site, group, subject, handler};
}

common::ReportDeclaration reportOf(const MoneyDocumentKind& kind, const ReportSitePick& pickSite)
{
    common::ReportDeclaration d;
    d.boxes = boxesOf(kind, pickSite);
    d.source.condition = review::effectiveCondition(kind.reviewKind);
    d.source.emptyIsNothingFound = true;
    d.userFormula = QStringLiteral("CreatePerson");
    d.nothingFoundMessage = common::ReportFrame::kNoRecordMessage;
    d.nothingFoundIcon = platform::MessageIcon::Warning;
    d.failedMessage = common::ReportFrame::kBuildFailedMessage;
    return d;
}

} // namespace

common::ReportDeclaration moneyDetailReport(const MoneyDocumentKind& kind, const ReportSitePick& pickSite)
{
    // The kind carries no flag that is used here, so receipts are recognised by their table; the
    // two kinds must keep different table names.
    const bool receipts = kind.table == receiptKind().table;
    common::ReportDeclaration d = reportOf(kind, pickSite);
    // Same name for both kinds, because the window is registered once; only the title tells them
    // apart.
    d.name = names::window::kOtherExpenseDetailReport;
    d.title = receipts ? QStringLiteral("收款明细报表") : QStringLiteral("其它支出明细报表");
    ReportBox way;
    way.objectName = QStringLiteral("Cmb4");
    way.caption = kind.wayCaption;
    way.column = kind.wayColumn;
    way.list = ReportBox::List::Fixed;
    way.items = common::kPaymentWays;
    d.boxes << way;
    d.layouts = {{QString(), receipts ? QStringLiteral("rzMx") : QStringLiteral("qtzcMx"), QString()}};
    // The two tables name amount, way and remark differently, so each kind needs its own column
    // list.
    d.source.select = withGroups(kind, receipts ? QStringLiteral("工地名称, 项目, 金额, 日期, 经办人, 收款方式, 备注, 二级科目")
                                                : QStringLiteral("工地名称, 项目, 费用, 日期, 经办人, 事由, 付款方式, 二级科目"));
    // The number settles the order within one day; it is not selected, but t contains it.
    d.source.order = QStringLiteral("日期, 编号");
    return d;
}

common::ReportDeclaration otherExpenseSummaryReport(const ReportSitePick& pickSite)
{
    const MoneyDocumentKind& kind = otherExpenseKind();
    common::ReportDeclaration d = reportOf(kind, pickSite);
    d.name = names::window::kOtherExpenseStatisticsReport;
    d.title = QStringLiteral("其它支出统计报表");
    d.source.select = withGroups(kind, QStringLiteral("工地名称, 项目, 费用, 二级科目"));
    // The %1 is left unfilled here and stands where the source of the rows belongs. Expenses of
    // 100 and 50 with the same site, group and subject become one row with Fy 150; those without a
    // group are summed apart. The detail report leaves this third entry empty.
    d.layouts = {{QString(), QStringLiteral("qtzcTJ"),
                  QStringLiteral("SELECT 工地名称, 项目, SUM(费用) AS Fy, 二级科目 FROM %1 "
                                 "GROUP BY 工地名称, 二级科目, 项目 ORDER BY 工地名称, 二级科目, 项目")}};
    return d;
}

} // namespace finance
