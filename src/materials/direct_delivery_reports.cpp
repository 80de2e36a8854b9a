/*
 * Declares the bulk and sundry direct delivery reports, each as detail and as statistics, and
 * registers one window for each combination. Plain tables of Box rows are turned into ReportBox
 * lists, and bulkReport or sundryReport joins these with a query, a fixed condition and the
 * layouts. Statistics layouts carry a grouping query of their own, in which %1 stays open. The
 * registered factory builds a fresh declaration at each opening and only then attaches the picker
 * callbacks, matched by picker name. The two vouchers stand apart from this path: they pair a
 * table and its columns with a template name.
 */
#include "materials/direct_delivery_reports.h"

#include "common/names.h"
#include "dialogs/caller_window.h"
#include "dialogs/check_list_dialog.h"
#include "dialogs/pick_list_dialog.h"
#include "dialogs/pickers.h"
#include "materials/direct_delivery_store.h"
#include "ui/window_registry.h"

#include <QComboBox>

namespace materials {

namespace {

using common::BlankBox;
using common::ReportBox;

// One condition box: its control, caption, column and list.
struct Box {
    const char* objectName;
    const char* caption;
    const char* column;
    ReportBox::List list;
    // Left empty where the list kind needs no query from the table, as with Sites and None, and
    // for boxes completed after conversion, such as Cmb0, Cmb1 and Combo11.
    QString listSql;
    // Blanks typed into the box ask for the empty value (statistics, and
    // the sundry reports' boxes): only a box with nothing in it sets nothing.
    bool blanksCount = false;
    // Compared as text when the window is opened. A name that matches none of the known ones
    // raises no error; the box is simply left without a pick callback.
    const char* pickerName = "";
};

// The tables keep their texts as plain character pointers, so each one passes through fromUtf8
// here. The Chinese captions and column names therefore depend on the literals being UTF-8.
ReportBox reportBox(const Box& box)
{
    ReportBox b;
    b.objectName = QString::fromUtf8(box.objectName);
    b.caption = QString::fromUtf8(box.caption);
    b.column = QString::fromUtf8(box.column);
    b.blanks = box.blanksCount ? BlankBox::AsksForEmpty : BlankBox::SetsNothing;
    b.list = box.list;
    b.listSql = box.listSql;
    b.pickerName = QString::fromUtf8(box.pickerName);
    return b;
}

// The departments and their people of the chosen site, or of every site of
// the user's while none is chosen.
void followTheSite(QList<ReportBox>& boxes, const QString& site)
{
    // Boxes are found by object name, not by position, so this works for both lists although the
    // two boxes stand at different places in them. The site argument is itself the object name of
    // the site box: Cmbgd for bulk, Combo12 for sundry.
    for (ReportBox& box : boxes) {
        if (box.objectName == QStringLiteral("Cmb0"))
            common::listSiteDepartments(box, site, true);
        else if (box.objectName == QStringLiteral("Cmb1"))
            common::listDepartmentPeople(box, site, QStringLiteral("Cmb0"), QString(), true);
    }
}

// The statistics flag changes the supplier caption and, for Combo2, CmbLb and Combo1, how typed
// blanks count. Blanks in Combo1 set no condition in the detail report, but in statistics they ask
// for lines with an empty 品名.
QList<ReportBox> bulkBoxes(bool statistics)
{
    using L = ReportBox::List;
    const QList<Box> boxes = {
        {"Cmbgd", "工地名称", "工地名称", L::Sites, {}, false, "cmdgd"},
        {"Combo2", statistics ? "供应商姓名" : "供应商名称", "姓名", L::None, {}, statistics, "CmdGys"},
        {"Cmb0", "领料部门", "施工单位", L::OnFocus, {}},
        {"Cmb1", "领料人", "领料人", L::OnFocus, {}},
        {"Cmb2", "采购经办人", "采购人", L::AtOpen, QStringLiteral("SELECT 姓名 FROM 员工表 ORDER BY 编号")},
        {"CmbLb", "二级类别", "类别2", L::OnFocus,
         QStringLiteral("SELECT DISTINCT 类别2 FROM 材料品名表 WHERE 类别 = '大材' ORDER BY 类别2"), statistics},
        {"Combo1", "品名", "品名", L::AtOpen,
         QStringLiteral("SELECT 品名 FROM 材料品名表 WHERE 类别 = '大材' ORDER BY 编号"), statistics, "CmdLoad"},
    };
    QList<ReportBox> result;
    for (const Box& box : boxes)
        result << reportBox(box);
    // Has to follow the conversion, because it completes ReportBox objects and the Box rows have
    // no place for what it sets.
    followTheSite(result, QStringLiteral("Cmbgd"));
    return result;
}

// Both sundry reports use the same boxes, hence no parameter. Typed blanks ask for the empty value
// in each of them except Cmb0 and Cmb1.
QList<ReportBox> sundryBoxes()
{
    using L = ReportBox::List;
    // Row order matters, as later steps reach three rows by index. In the supplier query each
    // underscore stands for exactly one character, so '_1___' fits a 类别 of five characters with 1
    // in second place: 01000 matches, 10000 does not.
    const QList<Box> boxes = {
        {"Combo12", "工地名称", "工地名称", L::Sites, {}, true, "cmdgd"},
        {"Combo13", "供应商名称", "姓名", L::OnFocus,
         QStringLiteral("SELECT DISTINCT 供应商名称 FROM 原材料供应商 WHERE 类别 LIKE '_1___' ORDER BY 供应商名称"), true,
         "CmdGys"},
        {"Combo14", "经办人", "经手人", L::OnFocus,
         QStringLiteral("SELECT DISTINCT 经手人 FROM 零星材料直进直出表 WHERE%1 ORDER BY 经手人"), true},
        {"Combo15", "付款标志", "付款标志", L::AtOpen,
         QStringLiteral("SELECT '未付' UNION ALL SELECT '已付'"), true},
        {"Cmb0", "领料部门", "施工单位", L::OnFocus, {}},
        {"Cmb1", "领料人", "领料人", L::OnFocus, {}},
        {"CmbLb", "二级类别", "类别2", L::OnFocus,
         QStringLiteral("SELECT DISTINCT 类别2 FROM 材料品名表 WHERE 类别 = '零星材料' ORDER BY 类别2"), true},
        {"Combo10", "品名", "品名", L::AtOpen,
         QStringLiteral("SELECT 品名 FROM 材料品名表 WHERE 类别 = '零星材料' ORDER BY 编号"), true, "CmdLoad"},
        {"Combo11", "规格", "规格", L::OnFocus, {}, true},
    };
    QList<ReportBox> result;
    for (const Box& box : boxes)
        result << reportBox(box);
    followTheSite(result, QStringLiteral("Combo12"));
    // Counting from 0, index 2 is Combo14, 7 is Combo10 and 8 is Combo11. Nothing checks these
    // numbers, so a row inserted or moved above them needs the indexes changed as well. Combo14 is
    // the one box here whose query holds a %1.
    result[2].listParams = {common::kSitesParams};   // the handlers of the user's sites
    common::searchNamesWhileTyping(result[7]);
    common::listNameSpecs(result[8], QStringLiteral("Combo10"));
    return result;
}

// 全部, 已付款, 未付款.
common::ReportChoice paidChoice()
{
    // Each option pairs the label on the screen with the value of 付款标志 it stands for, so a label
    // can be reworded without touching the stored flags.
    return {QStringLiteral("Opt"),
            QStringLiteral("付款标志"),
            {{QStringLiteral("全部"), QString()}, {QStringLiteral("已付款"), kPaid}, {QStringLiteral("未付款"), kUnpaid}}};
}

// A line saved without a price takes the supplier's agreed one, and its
// amount follows; only the work table changes.
QString supplierPriceCompletion()
{
    // Suppliers are matched by name, and if several share one, the lowest 编号 is taken; among
    // several agreed prices the lowest 编号 wins too. Without a match the price is 0. A line with 总量
    // 12 and an agreed price of 350 gets 单价 350 and 金额 4200.
    const QString price = QStringLiteral(
        "COALESCE((SELECT p.单位平均价格 FROM 材料价格表 p WHERE p.品名 = %1.品名 AND p.规格 = %1.规格 AND "
        "p.供应商编号 = (SELECT MIN(s.编号) FROM 原材料供应商 s WHERE s.供应商名称 = %1.姓名) ORDER BY p.编号 LIMIT 1), 0)");
    // The subquery is repeated for 金额 because standard SQL evaluates every SET expression on the
    // old row: 总量 * 单价 would still multiply by the missing price. Lines that already have a price
    // are left alone by the WHERE.
    return QStringLiteral("UPDATE %1 SET 单价 = ") + price + QStringLiteral(", 金额 = 总量 * ") + price
           + QStringLiteral(" WHERE COALESCE(单价, 0) = 0");
}

// The group's price is its amount over its quantity; a group whose
// quantities cancel out has no price and is left out.
QString summary(const QString& groups, const QString& quantities, const QString& quantity)
{
    // One arg call with four texts replaces all markers in a single pass, so the literal %1 put in
    // for %4 survives as the open place of the table name. Lines of 10 for 1000 and 5 for 650 give
    // 15 and 1650, hence a price of 110, not the mean of 100 and 130. NULLIF keeps the division
    // off zero even where the price is worked out before HAVING drops the group.
    return QStringLiteral("SELECT %1, %2, SUM(金额) / NULLIF(SUM(%3), 0) AS 单价, SUM(金额) AS 金额 "
                          "FROM %4 GROUP BY %1 HAVING SUM(%3) <> 0 ORDER BY %1")
        .arg(groups, quantities, quantity, QStringLiteral("%1"));
}

// Boxes, paid options and condition are common to both variants. The detail branch returns early,
// so everything below it belongs to statistics alone.
common::ReportDeclaration bulkReport(DirectReportKind report)
{
    const bool detail = report == DirectReportKind::Detail;
    common::ReportDeclaration d;
    d.name = detail ? names::window::kBulkDirectDeliveryDetailReport : names::window::kBulkDirectDeliveryStatisticsReport;
    d.title = d.name;
    d.boxes = bulkBoxes(!detail);
    d.choices << paidChoice();
    d.source.condition = QStringLiteral("状态 = 1");
    d.source.emptyIsNothingFound = true;
    if (detail) {
        // The completion reads 品名, 规格, 姓名 and 总量 and writes 单价 and 金额, so these six columns must
        // stay in the list.
        d.source.select = QStringLiteral(
            "SELECT 编号, 姓名, 日期, 品名, 规格, 数量, 总量, 单价, 金额, 单位, 原始单号, 工地名称 FROM 大材直进直出表");
        d.source.order = QStringLiteral("日期, 行ID");
        d.source.completion = supplierPriceCompletion();
        d.layouts = {{QStringLiteral("按时间排序"), QStringLiteral("Dczjzcmxbz"), QString()},
                     {QStringLiteral("按供应商和品名分组"), QStringLiteral("Dczjzcmx"), QString()}};
        return d;
    }
    // Holds each column that the two layouts below group by or sum. A column added to a summary
    // has to be added here too.
    d.source.select = QStringLiteral("SELECT 姓名, 品名, 规格, 数量, 总量, 单价, 金额, 单位, 工地名称 FROM 大材直进直出表");
    d.source.order = QStringLiteral("行ID");
    // In the bulk table 数量 counts the truck loads and 总量 the goods, so both are summed but the
    // price divides by 总量. Three loads of 60 in total for 6000 give 100, not 2000.
    const QString sums = QStringLiteral("SUM(数量) AS 数量, SUM(总量) AS 总量");
    d.layouts = {{QStringLiteral("按供应商分组统计"), QStringLiteral("DczjzcTj"),
                  summary(QStringLiteral("姓名, 品名, 规格, 单位, 工地名称"), sums, QStringLiteral("总量"))},
                 {QStringLiteral("合计所有供应商"), QStringLiteral("DczjzcTjbz"),
                  summary(QStringLiteral("品名, 规格, 单位, 工地名称"), sums, QStringLiteral("总量"))}};
    return d;
}

// Unlike the bulk reports there are no paid options, since 付款标志 is one of the condition boxes
// here, and no price completion.
common::ReportDeclaration sundryReport(DirectReportKind report)
{
    const bool detail = report == DirectReportKind::Detail;
    common::ReportDeclaration d;
    d.name = detail ? names::window::kSundryDirectDeliveryDetailReport
                    : names::window::kSundryDirectDeliveryStatisticsReport;
    d.title = d.name;
    d.boxes = sundryBoxes();
    d.source.condition = QStringLiteral("状态 = 1");
    d.saysNoRecordOrFailure();
    if (detail) {
        d.source.select = QStringLiteral(
            "SELECT 姓名, 日期, 品名, 规格, 数量, 单价, 金额, 单位, 付款标志, 工地名称 FROM 零星材料直进直出表");
        d.source.order = QStringLiteral("日期, 行ID");
        d.layouts = {{QStringLiteral("按时间排序"), QStringLiteral("lxclzjzcmxbz"), QString()},
                     {QStringLiteral("按供应商和品名分组"), QStringLiteral("lxclzjzcmx"), QString()}};
        return d;
    }
    d.source.select = QStringLiteral("SELECT 品名, 规格, 数量, 单价, 金额, 单位, 工地名称 FROM 零星材料直进直出表");
    d.source.order = QStringLiteral("行ID");
    // A single layout without the supplier. Sundry lines have no loads, so 数量 is both the summed
    // quantity and the divisor of the price.
    d.layouts = {{QStringLiteral("统计"), QStringLiteral("lxclzjzctj"),
                  summary(QStringLiteral("品名, 规格, 单位, 工地名称"), QStringLiteral("SUM(数量) AS 数量"),
                          QStringLiteral("数量"))}};
    return d;
}

// The codes of the pickers each report window opens.
struct ReportCodes {
    QString name;
    DirectDeliveryClass kind;
    DirectReportKind report;
    // This code and the two after it are plain integers taken from three different name spaces.
    // Swapped values would compile, so the rows of the table below must keep the order check list,
    // pick list, batch picker.
    int siteCode;
    int supplierMode;
    int materialCode;
};

} // namespace

// Built at the first call and kept until the program ends, so callers may hold on to the
// reference. The template name is the same one directDeliveryReview sets for the bulk kind.
const ReceiptVoucher& bulkDirectDeliveryVoucher()
{
    static const ReceiptVoucher voucher{
        kBulkDirectDeliveryTable,
        QStringLiteral("行ID, 编号, 日期, 姓名, 品名, 规格, 数量, 吨位, 总量, 备注, 车牌号, 付款标志, 单价, 金额, 单位, "
                       "工地名称, 采购人, 制单人, 计划编号, 付款方式, 银行, 银行帐号, 施工单位, 领料人, 进度标志, "
                       "库房名称, 合同编号, 原始单号, 类别2"),
        QStringLiteral("rkdDczjzc")};
    return voucher;
}

const ReceiptVoucher& sundryDirectDeliveryVoucher()
{
    static const ReceiptVoucher voucher{
        kSundryDirectDeliveryTable,
        QStringLiteral("行ID, 编号, 日期, 工地名称, 姓名, 发票号码, 品名, 规格, 单位, 数量, 单价, 金额, 付款标志, 经手人, "
                       "备注, 制单人, 计划编号, 付款方式, 银行, 银行帐号, 施工单位, 领料人, 进度标志, 库房名称, 合同编号, "
                       "类别2"),
        QStringLiteral("rkdlxzjzc")};
    return voucher;
}

common::ReportDeclaration directDeliveryReport(DirectDeliveryClass kind, DirectReportKind report)
{
    return kind == DirectDeliveryClass::Bulk ? bulkReport(report) : sundryReport(report);
}

void registerDirectDeliveryReportWindows(app::WindowRegistry& registry)
{
    namespace W = names::window;
    namespace C = names::check_list;
    namespace P = names::pick_list;
    namespace B = names::batch_picker;
    using K = DirectDeliveryClass;
    using R = DirectReportKind;
    // The window names are the same constants that bulkReport and sundryReport put into the
    // declaration, so the registered name and the declared one agree only while both places use
    // the same constant.
    const ReportCodes codes[] = {
        {W::kBulkDirectDeliveryDetailReport, K::Bulk, R::Detail, C::kBulkDirectDeliveryDetailReportSite,
         P::kBulkDirectDeliveryDetailSuppliers, B::kBulkDirectDeliveryDetailReport},
        {W::kBulkDirectDeliveryStatisticsReport, K::Bulk, R::Statistics, C::kBulkDirectDeliveryStatisticsReportSite,
         P::kBulkDirectDeliveryStatisticsSuppliers, B::kBulkDirectDeliveryStatisticsReport},
        {W::kSundryDirectDeliveryDetailReport, K::Sundry, R::Detail, C::kSundryDirectDeliveryDetailReportSite,
         P::kSundryDirectDeliveryDetailSuppliers, B::kSundryDirectDeliveryDetailReport},
        {W::kSundryDirectDeliveryStatisticsReport, K::Sundry, R::Statistics,
         C::kSundryDirectDeliveryStatisticsReportSite, P::kSundryDirectDeliveryStatisticsSuppliers,
         B::kSundryDirectDeliveryStatisticsReport},
    };
    // The factories keep this pointer and use it when a window is opened, long after this function
    // has returned. The registry must therefore outlive them and stay at the same address.
    const app::WindowRegistry* opener = &registry;
    for (const ReportCodes& c : codes) {
        // The row is captured by value because the codes array is local and gone by the time the
        // factory runs.
        registry.add(c.name, [c, opener](app::WindowContext& context, const app::WindowProfile&) -> QWidget* {
            common::ReportDeclaration d = directDeliveryReport(c.kind, c.report);
            const QString category = c.kind == K::Bulk ? QStringLiteral("大材") : QStringLiteral("零星材料");
            const auto pickSite = dialogs::checkListPicker(context, c.siteCode);
            const auto pickMaterial = dialogs::singleMaterialPicker(context, *opener, c.materialCode, category);
            const auto pickSupplier = dialogs::pickListValuePicker(
                context, *opener, dialogs::PickListRequest{c.supplierMode, QStringLiteral("供应商选取"), true});
            // The site and material pickers get only the window, while the supplier picker returns
            // a value that is written into the combo here. Each callback holds its own copy of the
            // picker, as the locals above end with the factory call.
            for (ReportBox& box : d.boxes) {
                if (box.pickerName == QStringLiteral("cmdgd"))
                    box.pick = [pickSite](QWidget& window, QComboBox&) { pickSite(window); };
                else if (box.pickerName == QStringLiteral("CmdLoad"))
                    box.pick = [pickMaterial](QWidget& window, QComboBox&) { pickMaterial(window); };
                // Closing the list without a choice empties the box.
                else if (box.pickerName == QStringLiteral("CmdGys"))
                    box.pick = [pickSupplier](QWidget& window, QComboBox& combo) {
                        combo.setEditText(pickSupplier(window).value_or(QString()));
                    };
            }
            // The declaration is moved into the frame, so all callbacks must have been attached
            // before this point.
            return new common::ReportFrame(std::move(d), context.db, context.prompter, context.session,
                                           context.parent);
        });
    }
}

} // namespace materials
