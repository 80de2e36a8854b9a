/*
 * Builds the bulk receipt reports and fills the table a receipt voucher is printed from. One table
 * of condition boxes feeds both the window's declaration and the store's conditions, and both take
 * their selects, summaries and template names from the same helpers, so a change there reaches the
 * two together. The reports read effective lines through the report tables, while the voucher path
 * checks the status of one receipt's lines, copies them into the work table and then prints.
 * Registration supplies each window with its pickers.
 */
#include "materials/bulk_receipt_reports.h"

#include "common/names.h"
#include "ui/window_registry.h"
#include "common/session.h"
#include "common/work_table.h"
#include "dialogs/caller_window.h"
#include "dialogs/check_list_dialog.h"
#include "dialogs/pick_list_dialog.h"
#include "dialogs/pickers.h"
#include "materials/bulk_receipt_store.h"
#include "platform/db/db.h"
#include "platform/prompter.h"
#include "common/read_or.h"

#include <QComboBox>

namespace materials {

namespace {

using common::BlankBox;
using common::ReportBox;

// The columns the voucher reads: the receipt's header and its lines, in
// entry order. Review and settlement columns stay empty, as the print copy
// of a shown receipt has them.
const QString kVoucherColumns = QStringLiteral(
    "行ID, 编号, 日期, 姓名, 品名, 规格, 数量, 吨位, 总量, 备注, 车牌号, 付款标志, 单价, 金额, 单位, 工地名称, "
    "采购人, 制单人, 计划编号, 付款方式, 银行, 银行帐号, 库房名称, 合同编号, 原始单号, 类别2");

// The condition boxes of both reports, in the window's order. Site and
// buyer count only when something but blanks was typed; the statistics
// report takes its supplier, sub-class and material boxes as typed: blanks
// there ask for the empty value.
struct ConditionBox {
    const char* objectName;
    const char* caption;
    const char* column;
    // A pointer to member, so conditionsOf() can read each box's value from the filter in one loop
    // instead of naming the fields one by one.
    QString ReceiptReportFilter::*value;
    bool typedAsIsInStatistics;
};

// The order is relied on: declaration() reaches the boxes by index, 0 for the site up to 4 for the
// material. A row moved or inserted here would give a box the list and picker of another.
const ConditionBox kConditionBoxes[] = {
    {"Cmbgd", "工地名称", "工地名称", &ReceiptReportFilter::site, false},
    {"Combo2", "供应商名称", "姓名", &ReceiptReportFilter::supplier, true},
    {"Cmb", "采购经办人", "采购人", &ReceiptReportFilter::buyer, false},
    {"CmbLb", "二级类别", "类别2", &ReceiptReportFilter::subclass, true},
    {"Combo1", "品名", "品名", &ReceiptReportFilter::material, true},
};

// Both the window's boxes and the store's conditions ask here, so they treat blanks alike. A blank
// supplier sets no condition in the detail report but asks for the empty value in the statistics
// report; a blank site sets none in either.
BlankBox blanksOf(const ConditionBox& box, ReceiptReportKind kind)
{
    return kind == ReceiptReportKind::Statistics && box.typedAsIsInStatistics ? BlankBox::AsksForEmpty
                                                                              : BlankBox::SetsNothing;
}

// 全部, 已付款, 未付款, as PaidState counts them.
common::ReportChoice paidChoice()
{
    return {QStringLiteral("Opt"),
            QStringLiteral("付款标志"),
            {{QStringLiteral("全部"), QString()}, {QStringLiteral("已付款"), kPaid}, {QStringLiteral("未付款"), kUnpaid}}};
}

// Turns the filter into the conditions of the report tables. The values go in as they are, blanks
// included, each with the rule that says what blanks mean.
common::ReportConditions conditionsOf(const ReceiptReportFilter& filter, ReceiptReportKind kind)
{
    common::ReportConditions c;
    for (const ConditionBox& box : kConditionBoxes)
        c.equal << common::ReportCondition{QString::fromUtf8(box.column), filter.*box.value, blanksOf(box, kind)};
    const common::ReportChoice paid = paidChoice();
    // The enum value is used as the index, so the options in paidChoice() must stand in the order
    // of PaidState. A state of 1 takes the second option, kPaid; a state beyond the last option
    // would be out of range.
    const QString paidValue = paid.options.at(int(filter.paid)).second;
    // 全部 carries an empty value and must add no condition, or the report would look for lines
    // whose 付款标志 is empty.
    if (!paidValue.isEmpty())
        c.equal << common::ReportCondition{paid.column, paidValue};
    c.start = filter.start;
    c.end = filter.end;
    return c;
}

// Only effective lines, of the user's sites.
common::ReportSource detailSource()
{
    common::ReportSource source;
    source.select = QStringLiteral("SELECT 姓名, 日期, 品名, 规格, 数量, 总量, 单价, 金额, 单位, 工地名称, 采购人 FROM 材料入库表");
    source.condition = QStringLiteral("状态 = 1");
    source.order = QStringLiteral("日期, 行ID");
    // By supplier, its first page is read along the index in its order
    // (db/schema/0370_receipt_supplier_order_index.sql).
    source.pinyinColumns = {QStringLiteral("姓名"), QStringLiteral("品名"), QStringLiteral("规格")};
    return source;
}

common::ReportSource statisticsSource()
{
    common::ReportSource source;
    // Must name each column that statisticsSummary() groups by or sums, since the summary runs
    // over the work table filled from here. 日期 and 采购人 are not among them and are left out.
    source.select = QStringLiteral("SELECT 姓名, 品名, 规格, 数量, 总量, 单价, 金额, 单位, 工地名称 FROM 材料入库表");
    source.condition = QStringLiteral("状态 = 1");
    source.order = QStringLiteral("行ID");
    source.emptyIsNothingFound = true;
    return source;
}

// The group's price is its amount over its quantity; a group whose
// quantities cancel out has no price and is left out.
QString statisticsSummary(StatisticsLayout layout)
{
    // BySupplier keeps 姓名 in the group, so the same material from two suppliers gives two rows;
    // the other layout adds them into one.
    const QString groups = layout == StatisticsLayout::BySupplier ? QStringLiteral("姓名, 品名, 规格, 单位")
                                                                 : QStringLiteral("品名, 规格, 单位");
    // %1 takes the group columns in all three places, and %2 becomes a new %1 that waits for the
    // table name. Quantities of 5 and -5 sum to 0, so HAVING drops the group; NULLIF keeps the
    // division from failing even if the price is worked out before HAVING applies. A group whose
    // 总量 are all null is dropped too, as null <> 0 is not true.
    return QStringLiteral("SELECT %1, SUM(数量) AS 数量, SUM(总量) AS 总量, "
                          "SUM(金额) / NULLIF(SUM(总量), 0) AS 单价, SUM(金额) AS 金额 "
                          "FROM %2 GROUP BY %1 HAVING SUM(总量) <> 0 ORDER BY %1")
        .arg(groups, QStringLiteral("%1"));
}

// The base name only: reportFileFor() makes the file name from it and the paper. The window's
// layouts use the same base, so both name the same template.
const char* detailBase(DetailLayout layout)
{
    return layout == DetailLayout::ByDate ? "jcmxbz" : "jcmx";
}

const char* statisticsBase(StatisticsLayout layout)
{
    return layout == StatisticsLayout::BySupplier ? "Jctj" : "Jctjbz";
}

} // namespace

// tables_ is built from the parameters, not from db_ and session_, so it does not depend on the
// order in which the members are declared.
BulkReceiptReportStore::BulkReceiptReportStore(platform::Db& db, const common::Session& session)
    : db_(db), session_(session), tables_(db, session)
{
}

QString BulkReceiptReportStore::workTable() const
{
    return tables_.workTable();
}

QString BulkReceiptReportStore::summaryTable() const
{
    return tables_.summaryTable();
}

// The paper is fixed to A4 here, while PrintReceiptVoucher() takes it from its caller.
QString BulkReceiptReportStore::detailReport(DetailLayout layout)
{
    return common::reportFileFor(QString::fromUtf8(detailBase(layout)), common::PaperChoice::StandardA4);
}

QString BulkReceiptReportStore::statisticsReport(StatisticsLayout layout)
{
    return common::reportFileFor(QString::fromUtf8(statisticsBase(layout)), common::PaperChoice::StandardA4);
}

// The empty third argument stands where buildStatisticsTables() passes its summary: the detail
// report prints the lines themselves.
BulkReceiptReportStore::Build BulkReceiptReportStore::buildDetailTable(const ReceiptReportFilter& filter,
                                                                       const common::ReportOrder& order)
{
    return tables_.build(detailSource(), conditionsOf(filter, ReceiptReportKind::Detail), {}, order);
}

// Takes the same source, conditions and order as buildDetailTable(). The two must stay alike, or
// these reads would no longer be those of the report that is built.
std::vector<common::ReportRead> BulkReceiptReportStore::firstPageReads(const ReceiptReportFilter& filter,
                                                                      const common::ReportOrder& order)
{
    return tables_.firstPageReads(detailSource(), conditionsOf(filter, ReceiptReportKind::Detail), order);
}

// The layout changes only the summary. The lines gathered are the same for both layouts, so their
// totals rest on the same receipts.
BulkReceiptReportStore::Build BulkReceiptReportStore::buildStatisticsTables(const ReceiptReportFilter& filter,
                                                                            StatisticsLayout layout)
{
    return tables_.build(statisticsSource(), conditionsOf(filter, ReceiptReportKind::Statistics),
                         statisticsSummary(layout));
}

const ReceiptVoucher& bulkReceiptVoucher()
{
    static const ReceiptVoucher voucher{kReceiptTable, kVoucherColumns, BulkReceiptReportStore::kVoucherReport};
    return voucher;
}

// Lets the sundry receipts use the same voucher path. A table named in a ReceiptVoucher must have
// 编号, 状态 and 行ID, which fillVoucherTable() reads whatever the columns listed here, and the columns
// must exist in that table.
const ReceiptVoucher& sundryReceiptVoucher()
{
    static const ReceiptVoucher voucher{
        QStringLiteral("零星材料入库表"),
        QStringLiteral("行ID, 编号, 日期, 工地名称, 姓名, 发票号码, 品名, 规格, 单位, 数量, 单价, 金额, 付款标志, 经手人, "
                       "备注, 制单人, 计划编号, 付款方式, 银行, 银行帐号, 库房名称, 合同编号, 类别2"),
        QStringLiteral("LxrkBig")};
    return voucher;
}

BulkReceiptReportStore::Voucher BulkReceiptReportStore::fillVoucherTable(const QString& number)
{
    return fillVoucherTable(number, bulkReceiptVoucher());
}

BulkReceiptReportStore::Voucher BulkReceiptReportStore::fillVoucherTable(const QString& number,
                                                                        const ReceiptVoucher& voucher)
{
    // Failed comes back when the reading or writing inside fails, so the caller needs no handling
    // of its own for database errors.
    return common::readOr(
        [&] {
            common::WorkTable table(db_, workTable());
            // The copy is made before the checks, so the later returns leave without putting this
            // receipt's lines into it.
            table.createEmptyCopy(voucher.table);
            const common::SqlFragment scope = session_.siteScope();
            // The number comes first because its placeholder stands before the site scope in the
            // statement. The scope's own values follow in their order; swapping the two would bind
            // them to the wrong places.
            QVariantList params{number.trimmed()};
            params += scope.params;
            // Both statements share this text, so the lines checked are chosen exactly as the
            // lines copied. A receipt of a site outside the user's scope finds nothing and is
            // answered with NoLines.
            const QString where = QStringLiteral(" FROM %1 WHERE 编号 = ? AND").arg(voucher.table) + scope.sql;
            const platform::Rows states = db_.query(QStringLiteral("SELECT COALESCE(状态, 0)") + where +
                                                        QStringLiteral(" ORDER BY 行ID"),
                                                    params);
            if (states.isEmpty())
                return Voucher::NoLines;
            // One line that is not effective holds back the whole receipt: states 1, 1, 0 give
            // NotEffective. A null state was read as 0 and counts the same way.
            for (int r = 0; r < states.size(); ++r)
                if (states.at(r, 0).toInt() != 1)
                    return Voucher::NotEffective;
            // %2 names the columns for both the insert and the select, so they match by name
            // whatever their order in the table. Columns of the copy that are not listed get no
            // value from the receipt.
            db_.exec(QStringLiteral("INSERT INTO %1 (%2) SELECT %2").arg(table.name(), voucher.columns) + where +
                         QStringLiteral(" ORDER BY 行ID"),
                     params);
            return Voucher::Filled;
        },
        Voucher::Failed);
}

// Fills the work table and prints from it. Each outcome but Filled tells the user why and returns
// false before anything is printed; after Filled the result is that of PrintDocumentReport().
bool PrintReceiptVoucher(platform::Db& db, platform::Prompter& prompter, const common::Session& session,
                         const QString& number, common::PaperChoice paper, const common::ReportOutput& output,
                         const common::PrinterProbe& probe, QWidget* parent, const ReceiptVoucher& voucher)
{
    BulkReceiptReportStore store(db, session);
    switch (store.fillVoucherTable(number, voucher)) {
    case BulkReceiptReportStore::Voucher::Filled:
        break;
    case BulkReceiptReportStore::Voucher::NoLines:
        prompter.tell(kNoPrintDataMessage, platform::MessageIcon::None);
        return false;
    case BulkReceiptReportStore::Voucher::NotEffective:
        prompter.tell(kNotEffectiveMessage, platform::MessageIcon::None);
        return false;
    case BulkReceiptReportStore::Voucher::Failed:
        prompter.tell(common::failedReadText(db, kPrintDataErrorMessage), platform::MessageIcon::None);
        return false;
    }
    common::PrintRequest request;
    // The same store that was just filled names the table, so the print reads the lines written
    // above.
    request.workTable = store.workTable();
    request.reportFile = common::reportFileFor(voucher.report, paper);
    request.output = output;
    return common::PrintDocumentReport(db, prompter, request, probe, parent);
}

// The window.

common::ReportDeclaration BulkReceiptReportWindow::declaration(ReceiptReportKind kind, const ReceiptReportLinks& links)
{
    const bool detail = kind == ReceiptReportKind::Detail;
    common::ReportDeclaration d;
    d.name = detail ? kDetailName : kStatisticsName;
    d.title = detail ? QStringLiteral("大材入库明细报表") : QStringLiteral("大材入库统计报表");
    // Sets what the boxes have in common; the lists and pickers that differ are added below by
    // index.
    for (const ConditionBox& box : kConditionBoxes) {
        ReportBox declared;
        declared.objectName = QString::fromUtf8(box.objectName);
        declared.caption = QString::fromUtf8(box.caption);
        declared.column = QString::fromUtf8(box.column);
        declared.blanks = blanksOf(box, kind);
        d.boxes << declared;
    }
    // These references point into d.boxes, so no box may be appended while one is in use: the list
    // could move its elements and leave the reference dangling.
    ReportBox& site = d.boxes[0];
    site.list = ReportBox::List::Sites;
    site.pickerName = QStringLiteral("cmdgd");
    // The picker is copied into the lambda, since links is only a reference here and the button is
    // pressed later. The box itself is not passed on; the picker works through the window.
    if (links.pickSite)
        site.pick = [pickSite = links.pickSite](QWidget& window, QComboBox&) { pickSite(window); };

    ReportBox& supplier = d.boxes[1];
    supplier.list = ReportBox::List::AtOpen;
    // '1____' asks for a 1 followed by exactly four more characters, so 10000 fits and 1000 does
    // not. The detail list follows 编号 and may repeat a name. The statistics list shows each name
    // once, so it is sorted by the name, the only column DISTINCT leaves to sort by.
    supplier.listSql = detail ? QStringLiteral("SELECT 供应商名称 FROM 原材料供应商 WHERE 类别 LIKE '1____' ORDER BY 编号")
                              : QStringLiteral("SELECT DISTINCT 供应商名称 FROM 原材料供应商 WHERE 类别 LIKE '1____' "
                                               "ORDER BY 供应商名称");
    supplier.pickerName = QStringLiteral("Cmbgys");
    // Closing the list without a choice empties the box.
    if (links.pickSupplier)
        supplier.pick = [pickSupplier = links.pickSupplier](QWidget& window, QComboBox& box) {
            box.setEditText(pickSupplier(window).value_or(QString()));
        };

    // The buyer and sub-class lists follow the tables as they are now.
    ReportBox& buyer = d.boxes[2];
    buyer.list = ReportBox::List::OnFocus;
    buyer.listSql = QStringLiteral("SELECT 姓名 FROM 员工表 ORDER BY 编号");
    ReportBox& subclass = d.boxes[3];
    subclass.list = ReportBox::List::OnFocus;
    // Many materials share a sub-class, so DISTINCT is needed to list each one once.
    subclass.listSql = QStringLiteral("SELECT DISTINCT 类别2 FROM 材料品名表 WHERE 类别 = '大材' ORDER BY 类别2");

    ReportBox& material = d.boxes[4];
    material.list = ReportBox::List::AtOpen;
    material.listSql = QStringLiteral("SELECT 品名 FROM 材料品名表 WHERE 类别 = '大材' ORDER BY 编号");
    material.pickerName = QStringLiteral("CmdLoad");
    if (links.pickMaterial)
        material.pick = [pickMaterial = links.pickMaterial](QWidget& window, QComboBox&) { pickMaterial(window); };

    d.choices << paidChoice();
    if (detail) {
        d.source = detailSource();
        // The last field, the summary, is empty in both layouts: they differ in template, not in
        // the lines gathered.
        d.layouts = {{QStringLiteral("按时间排序"), QString::fromUtf8(detailBase(DetailLayout::ByDate)), QString()},
                     {QStringLiteral("按供应商和品名分组"),
                      QString::fromUtf8(detailBase(DetailLayout::BySupplierAndMaterial)), QString()}};
    } else {
        d.source = statisticsSource();
        // Each layout carries its own summary beside its template, because the template prints the
        // columns that summary yields: 姓名 is there only for BySupplier.
        for (const StatisticsLayout layout : {StatisticsLayout::BySupplier, StatisticsLayout::AllSuppliers})
            d.layouts << common::ReportLayout{layout == StatisticsLayout::BySupplier ? QStringLiteral("按供应商分组统计")
                                                                                     : QStringLiteral("合计所有供应商"),
                                              QString::fromUtf8(statisticsBase(layout)), statisticsSummary(layout)};
    }
    return d;
}

// declaration() copies the functions it needs out of links into the boxes, so the parameter may
// end with the constructor.
BulkReceiptReportWindow::BulkReceiptReportWindow(ReceiptReportKind kind, platform::Db& db, platform::Prompter& prompter,
                                                 const common::Session& session, ReceiptReportLinks links,
                                                 QWidget* parent, common::PrinterProbe printerProbe)
    : ReportFrame(declaration(kind, links), db, prompter, session, parent, std::move(printerProbe))
{
}

void registerBulkReceiptReportWindows(app::WindowRegistry& registry)
{
    // A pointer, so the lambdas below can copy it and still reach the one registry. That registry
    // must live as long as the windows whose pickers use it.
    const app::WindowRegistry* opener = &registry;
    const auto add = [&registry, opener](ReceiptReportKind kind, const QString& name, int siteCode, int supplierMode,
                                         int materialCode) {
        // Copies everything, as the factory runs when a window is opened, long after the
        // parameters of add have ended.
        registry.add(name, [=](app::WindowContext& context, const app::WindowProfile&) -> QWidget* {
            ReceiptReportLinks links;
            links.pickSite = [context, siteCode](QWidget& window) {
                // The context is copied and rebuilt with the report window as parent, so the
                // dialog belongs to that window and not to the parent the report was opened under.
                app::WindowContext over{context.session, context.db, context.prompter, &window};
                dialogs::WidgetCallerWindow caller(window);
                dialogs::CheckListDialog::pick(over, siteCode, &caller);
            };
            links.pickSupplier = [context, supplierMode, opener](QWidget& window) -> std::optional<QString> {
                app::WindowContext over{context.session, context.db, context.prompter, &window};
                const dialogs::PickListRequest request{supplierMode, QStringLiteral("供应商选取"), true};
                // A chosen row gives its value and a closed list gives nullopt, which
                // declaration() turns into an empty box.
                if (const auto row = dialogs::PickListDialog::pick(over, request, nullptr, opener))
                    return row->value();
                return std::nullopt;
            };
            links.pickMaterial = dialogs::singleMaterialPicker(context, *opener, materialCode, QStringLiteral("大材"));
            return new BulkReceiptReportWindow(kind, context.db, context.prompter, context.session, links,
                                               context.parent);
        });
    };
    // Each report passes its own site, supplier and material codes. The two integers beside the
    // site code are easily swapped without the compiler noticing, so keep the order site,
    // supplier, material.
    add(ReceiptReportKind::Detail, BulkReceiptReportWindow::kDetailName, names::check_list::kBulkReceiptDetailReportSite,
        names::pick_list::kBulkReceiptDetailSuppliers, names::batch_picker::kBulkReceiptDetailReport);
    add(ReceiptReportKind::Statistics, BulkReceiptReportWindow::kStatisticsName,
        names::check_list::kBulkReceiptStatisticsReportSite, names::pick_list::kBulkReceiptStatisticsSuppliers,
        names::batch_picker::kBulkReceiptStatisticsReport);
}

} // namespace materials
