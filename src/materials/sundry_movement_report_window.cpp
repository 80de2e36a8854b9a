/*
 * Builds the report windows over sundry receipts and issues as data for common::ReportFrame.
 * declaration() puts the receipt mode into the declaration itself and the issue mode into a second
 * ReportMode, each with its own boxes, queries and layouts. The issue boxes start as a copy of the
 * receipt boxes and are then changed, so an edit to receiptBoxes reaches both modes.
 * registerSundryMovementReportWindows adds a factory for each window, which connects the picker
 * dialogs through SundryMovementReportLinks.
 */
#include "materials/sundry_movement_report_window.h"

#include "dialogs/pickers.h"
#include "ui/window_registry.h"

#include <QComboBox>

namespace materials {

namespace {

using common::ReportBox;

// The boxes as receipts read them; issues change a few (issueBoxes). A box
// holding only blanks asks for the empty value.
const common::ReportBoxRow kBoxes[] = {
    {"Combo12", "工地名称", "工地名称", ReportBox::List::Sites, ""},
    {"Combo16", "分部工程或进度", "", ReportBox::List::None, ""},
    {"Combo13", "供应商名称", "姓名", ReportBox::List::OnFocus,
     "SELECT DISTINCT 供应商名称 FROM 原材料供应商 WHERE 类别 LIKE '_1___' ORDER BY 供应商名称"},
    {"Combo14", "经办人", "经手人", ReportBox::List::OnFocus,
     "SELECT DISTINCT 经手人 FROM 零星材料入库表 WHERE%1 ORDER BY 经手人"},
    {"Combo15", "付款标志", "付款标志", ReportBox::List::Fixed, ""},
    {"CmbLb", "二级类别", "类别2", ReportBox::List::OnFocus,
     "SELECT DISTINCT 类别2 FROM 材料品名表 WHERE 类别 = '零星材料' ORDER BY 类别2"},
    {"Combo10", "品名", "品名", ReportBox::List::AtOpen,
     "SELECT 品名 FROM 材料品名表 WHERE 类别 = '零星材料' ORDER BY 编号"},
    {"Combo11", "规格", "规格", ReportBox::List::OnFocus, ""},
};

// Positions in the list made from kBoxes, so the order must match its rows: Party is 2, the
// Combo13 row. A row added in only one of the two places would send the settings below to the
// wrong box.
enum Box { Site, Stage, Party, Handler, Paid, Subclass, Material, Size };

// Each pick function holds its own copy of the link, so the boxes do not depend on links after the
// return. A link that is empty leaves pick unset.
QList<ReportBox> receiptBoxes(const SundryMovementReportLinks& links)
{
    QList<ReportBox> boxes = common::reportBoxes(kBoxes, common::BlankBox::AsksForEmpty);
    boxes[Site].pickerName = QStringLiteral("cmdgd");
    if (links.pickSite)
        boxes[Site].pick = [pick = links.pickSite](QWidget& window, QComboBox&) { pick(window); };
    // The row in kBoxes gives this box no column, so receipts show it disabled; issueBoxes sets a
    // column and enables it.
    boxes[Stage].enabled = false;
    boxes[Stage].keptAcrossModes = true;
    boxes[Party].pickerName = QStringLiteral("CmdGys");
    // Closing the list without a choice empties the box.
    if (links.pickSupplier)
        boxes[Party].pick = [pick = links.pickSupplier](QWidget& window, QComboBox& box) {
            box.setEditText(pick(window).value_or(QString()));
        };
    // In the Combo14 query %1 stands directly after WHERE, so what replaces it has to be a
    // complete condition.
    boxes[Handler].listParams = {common::kSitesParams};
    boxes[Paid].items = {QStringLiteral("已付"), QStringLiteral("未付")};
    boxes[Subclass].keptAcrossModes = true;
    boxes[Material].pickerName = QStringLiteral("CmdLoad");
    if (links.pickMaterial)
        boxes[Material].pick = [pick = links.pickMaterial](QWidget& window, QComboBox&) { pick(window); };
    common::searchNamesWhileTyping(boxes[Material]);
    // The name box is referred to by its object name, which must stay equal to the first entry of
    // the Material row in kBoxes.
    common::listNameSpecs(boxes[Size], QStringLiteral("Combo10"));
    return boxes;
}

// Issues are drawn by a department of the site (or a trade) and its
// pickers, at a stage of the site's work; they are never paid.
QList<ReportBox> issueBoxes(const SundryMovementReportLinks& links)
{
    QList<ReportBox> boxes = receiptBoxes(links);
    // These are object names, not columns. Combo13 holds the supplier for receipts and the
    // department for issues.
    const QString site = QStringLiteral("Combo12");
    const QString department = QStringLiteral("Combo13");

    ReportBox& stage = boxes[Stage];
    stage.column = QStringLiteral("进度标志");
    stage.enabled = true;
    common::listSiteStages(stage, site, false);

    ReportBox& party = boxes[Party];
    party.caption = QStringLiteral("领料部门");
    party.column = QStringLiteral("承包商名称");
    common::listSiteDepartments(party, site);
    // Drops the supplier picker copied from receiptBoxes. Otherwise an empty pickDepartment would
    // leave the button offering suppliers as departments.
    party.pick = {};
    if (links.pickDepartment)
        party.pick = [pick = links.pickDepartment](QWidget& window, QComboBox& box) {
            box.setEditText(pick(window).value_or(QString()));
        };

    // Caption and list change, but the column set in kBoxes is left alone here: 经手人 is also where
    // sundryIssueKind() keeps the picker of an issue.
    ReportBox& picker = boxes[Handler];
    picker.caption = QStringLiteral("领料人");
    common::listDepartmentPeople(picker, site, department, QStringLiteral("请选择工地名称和领料部门"));

    ReportBox& paid = boxes[Paid];
    paid.column.clear();
    paid.enabled = false;
    paid.list = ReportBox::List::None;
    return boxes;
}

// The condition limits the report to receipts in status 1. 行ID settles the order of lines that
// share a date.
common::ReportSource receiptSource(const QString& select)
{
    common::ReportSource source;
    source.select = select;
    source.condition = QStringLiteral("状态 = 1");
    source.order = QStringLiteral("日期, 行ID");
    source.emptyIsNothingFound = true;
    return source;
}

// Unlike receiptSource it sets no condition, so issues are not narrowed by a status.
common::ReportSource issueSource(const QString& select)
{
    common::ReportSource source;
    source.select = select;
    source.order = QStringLiteral("日期, 行ID");
    source.emptyIsNothingFound = true;
    return source;
}

// A group's price is its amount over its quantity, weighted by quantity; a
// group whose quantities add up to nothing is left out.
const QString kReceiptSums = QStringLiteral(
    "SELECT 品名, 规格, SUM(数量) AS 数量, SUM(金额) / NULLIF(SUM(数量), 0) AS 单价, SUM(金额) AS 金额, 单位, 工地名称 "
    "FROM %1 GROUP BY 品名, 规格, 单位, 工地名称 HAVING SUM(数量) <> 0 ORDER BY 工地名称, 品名, 规格, 单位");
// Lines of 10 at 2.00 and 30 at 4.00 give 140 / 40 = 3.50, not the plain average 3.00. NULLIF
// turns a zero sum into null, so the division cannot fail even if it is evaluated before HAVING
// drops the group. Grouping by 类别2 as well means one material under two subclasses gives two rows.
// The issue select in declareStatistics lists each column used here; keep the two in step.
const QString kIssueSums = QStringLiteral(
    "SELECT 工地名称, 品名, 规格, SUM(金额) / NULLIF(SUM(数量), 0) AS 单价, SUM(金额) AS 金额, SUM(数量) AS 数量, 单位, "
    "类别2 FROM %1 GROUP BY 工地名称, 品名, 规格, 单位, 类别2 HAVING SUM(数量) <> 0 "
    "ORDER BY 工地名称, 品名, 规格, 单位, 类别2");

// Receipts go into d and issues into the separate mode. Both layouts of a mode share its source,
// and their third value stays empty because the lines are shown without summing.
void declareDetail(common::ReportDeclaration& d, common::ReportMode& issues)
{
    d.title = QStringLiteral("零星材料出入库明细报表");
    d.source = receiptSource(QStringLiteral("SELECT 姓名, 日期, 品名, 规格, 数量, 单价, 金额, 单位, 付款标志, 工地名称 "
                                            "FROM 零星材料入库表"));
    d.layouts = {{QStringLiteral("按时间排序"), QStringLiteral("lxmxbz"), QString()},
                 {QStringLiteral("按品名和规格分组"), QStringLiteral("lxmx"), QString()}};
    issues.source = issueSource(QStringLiteral("SELECT 编号, 日期, 品名, 规格, 数量, 经手人, 工地名称, 承包商名称, 单位, "
                                               "单价, 金额 FROM 零星材料出库表"));
    issues.layouts = {{QStringLiteral("按时间排序"), QStringLiteral("lxckmxbz"), QString()},
                      {QStringLiteral("按品名和规格分组"), QStringLiteral("lxckmx"), QString()}};
}

// The selects leave out 单价, since the summing queries work the price out from 金额 and 数量.
void declareStatistics(common::ReportDeclaration& d, common::ReportMode& issues)
{
    d.title = QStringLiteral("零星材料出入库统计报表");
    d.source = receiptSource(QStringLiteral("SELECT 品名, 规格, 数量, 金额, 单位, 工地名称 FROM 零星材料入库表"));
    d.layouts = {{QStringLiteral("统计"), QStringLiteral("lxtj"), kReceiptSums}};
    issues.source = issueSource(QStringLiteral("SELECT 工地名称, 品名, 规格, 数量, 金额, 单位, 类别2 FROM 零星材料出库表"));
    issues.layouts = {{QStringLiteral("统计"), QStringLiteral("lxcktj"), kIssueSums}};
}

} // namespace

common::ReportDeclaration SundryMovementReportWindow::declaration(SundryMovementReportKind kind,
                                                                  const SundryMovementReportLinks& links)
{
    common::ReportDeclaration d;
    common::ReportMode issues;
    issues.caption = QStringLiteral("零星材料出库");
    issues.boxes = issueBoxes(links);
    d.modeCaption = QStringLiteral("零星材料入库");
    d.boxes = receiptBoxes(links);
    if (kind == SundryMovementReportKind::Detail) {
        d.name = kDetailName;
        declareDetail(d, issues);
    } else {
        d.name = kStatisticsName;
        declareStatistics(d, issues);
    }
    // The mode is copied into the list here, so this has to follow the call that fills in its
    // source and layouts.
    d.otherModes = {issues};
    d.saysNoRecordOrFailure();
    return d;
}

// declaration() is static, so it can run before the base class is constructed.
SundryMovementReportWindow::SundryMovementReportWindow(SundryMovementReportKind kind, platform::Db& db,
                                                       platform::Prompter& prompter, const common::Session& session,
                                                       SundryMovementReportLinks links, QWidget* parent,
                                                       common::PrinterProbe printerProbe)
    : ReportFrame(declaration(kind, links), db, prompter, session, parent, std::move(printerProbe))
{
}

void registerSundryMovementReportWindows(app::WindowRegistry& registry)
{
    // Both windows are wired alike and differ in the kind, the name and the three codes; the
    // department list is the same for both.
    const auto add = [&registry](SundryMovementReportKind kind, const QString& name, int siteCode, int supplierMode,
                                 int materialCode) {
        // The factory outlives this call, so kind and the codes are captured by copy. The registry
        // is captured by reference and must still exist when a window is opened.
        registry.add(name, [=, &registry](app::WindowContext& context, const app::WindowProfile&) -> QWidget* {
            const QString caption = QStringLiteral("供应商选取");
            SundryMovementReportLinks links;
            links.pickSite = dialogs::checkListPicker(context, siteCode);
            links.pickSupplier = dialogs::pickListValuePicker(context, registry, {supplierMode, caption});
            links.pickDepartment =
                dialogs::pickListValuePicker(context, registry, {names::pick_list::kRequisitionUnits, caption});
            links.pickMaterial = dialogs::singleMaterialPicker(context, registry, materialCode, QStringLiteral("零星材料"));
            return new SundryMovementReportWindow(kind, context.db, context.prompter, context.session, links,
                                                  context.parent);
        });
    };
    add(SundryMovementReportKind::Detail, SundryMovementReportWindow::kDetailName,
        names::check_list::kSundryMovementDetailReportSite, names::pick_list::kSundryMovementDetailSuppliers,
        names::batch_picker::kSundryMovementDetailReport);
    add(SundryMovementReportKind::Statistics, SundryMovementReportWindow::kStatisticsName,
        names::check_list::kSundryMovementStatisticsReportSite, names::pick_list::kSundryMovementStatisticsSuppliers,
        names::batch_picker::kSundryMovementStatisticsReport);
}

} // namespace materials
