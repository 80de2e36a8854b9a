/*
 * Registers the machinery windows and their reports by name, so that the registry can build them
 * on demand. A window's factory fills a links structure with dialog pickers and hands it to the
 * new window. A report's factory calls a function that describes the report as data, and a
 * ReportFrame runs that description. Pickers and descriptions are made anew at each opening, from
 * the context of that opening. The factories hold the registry by reference, so it has to outlive
 * them.
 */
#include "machinery/machinery_windows.h"

#include "common/names.h"
#include "dialogs/pickers.h"
#include "dialogs/query_conditions_dialog.h"
#include "machinery/haulage_window.h"
#include "machinery/machinery_rental_window.h"
#include "ui/report_frame.h"
#include "ui/window_registry.h"

#include <QComboBox>

namespace machinery {

namespace {

using common::ReportBox;

// A box that a pick list in `mode` fills; closing the list without a choice
// empties it.
ReportBox pickedSupplierBox(const app::WindowContext& context, const app::WindowRegistry& registry, const char* name,
                            const char* caption, const char* column, const char* picker, int mode)
{
    ReportBox box;
    box.objectName = QString::fromUtf8(name);
    box.caption = QString::fromUtf8(caption);
    box.column = QString::fromUtf8(column);
    // A box of blanks asks for the empty value: it finds nothing.
    box.blanks = common::BlankBox::AsksForEmpty;
    box.pickerName = QString::fromUtf8(picker);
    // The picker is made once, here, and lives inside the lambda; a click only runs it and writes
    // the result into the box.
    box.pick = [pick = dialogs::pickListValuePicker(context, registry, {mode, QStringLiteral("供应商选取")})](
                   QWidget& window, QComboBox& target) { target.setEditText(pick(window).value_or(QString())); };
    return box;
}

ReportBox pickedSiteBox(const app::WindowContext& context, const char* name, int callerCode)
{
    ReportBox box;
    box.objectName = QString::fromUtf8(name);
    box.caption = QStringLiteral("工地名称");
    box.column = QStringLiteral("工地名称");
    box.list = ReportBox::List::Sites;
    box.pickerName = QStringLiteral("cmdgd");
    // Unlike the supplier box, this pick hands nothing back, and the lambda leaves the combo box
    // alone.
    box.pick = [pick = dialogs::checkListPicker(context, callerCode)](QWidget& window, QComboBox&) { pick(window); };
    return box;
}

// 租赁设备明细报表: the rental lines by paid state, lessor, site (the
// user's sites when none) and document dates.
common::ReportDeclaration rentalReport(const app::WindowContext& context, const app::WindowRegistry& registry)
{
    common::ReportDeclaration d;
    d.name = names::window::kMachineryRentalReport;
    d.title = QStringLiteral("租赁设备明细报表");
    ReportBox lessor = pickedSupplierBox(context, registry, "Combo1", "租赁商", "供应商名称", "CmdGys",
                                         names::pick_list::kRentalSuppliers);
    lessor.list = ReportBox::List::AtOpen;
    // Each underscore stands for exactly one character, so this takes a 类别 of five characters
    // whose fourth is 1: 00010 matches, 00100 and 0001 do not.
    lessor.listSql = QStringLiteral("SELECT 供应商名称 FROM 原材料供应商 WHERE 类别 LIKE '___1_' ORDER BY 编号");
    d.boxes = {lessor, pickedSiteBox(context, "Cmbgd", names::check_list::kMachineryRentalReportSite)};
    // Each choice pairs the label on the form with the value that goes with 付款标志; 全部 carries an
    // empty value.
    d.choices = {{QStringLiteral("Opt"),
                  QStringLiteral("付款标志"),
                  {{QStringLiteral("全部"), QString()},
                   {QStringLiteral("已付款"), QStringLiteral("已付")},
                   {QStringLiteral("未付款"), QStringLiteral("未付")}}}};
    d.layouts = {{QString(), QStringLiteral("zlsbmx"), QString()}};
    // The statement ends after FROM and the order is given apart, which leaves room between them
    // for the conditions that the boxes and choices bring.
    d.source.select = QStringLiteral("SELECT 编号, 日期, 工地名称, 供应商名称, 付款标志, 付款方式, 银行, 银行账号, 经办人, "
                                     "制单人, 备注, 设备名称, 规格, 单位, 数量, 计价方式, 单价, 计价数量, 起租日期, "
                                     "结束日期, 金额, 结算标志, 结算日期 FROM 设备租赁表");
    // 行ID comes last, so the lines of one rental stay together under their number and keep a fixed
    // order among themselves.
    d.source.order = QStringLiteral("日期, 编号, 行ID");
    d.source.emptyIsNothingFound = true;
    d.userFormula = QStringLiteral("CreatePerson");
    d.nothingFoundMessage = common::ReportFrame::kNoRecordMessage;
    d.nothingFoundIcon = platform::MessageIcon::Warning;
    return d;
}

// 运力明细报表: the haulage lines of a site (the user's sites when none),
// a haulier and a period, by site and haulier.
common::ReportDeclaration haulageReport(const app::WindowContext& context, const app::WindowRegistry& registry)
{
    common::ReportDeclaration d;
    d.name = names::window::kHaulageReport;
    d.title = QStringLiteral("运力明细报表");
    ReportBox haulier = pickedSupplierBox(context, registry, "Cmb1", "运输商", "姓名", "cmd1",
                                          names::pick_list::kHauliers);
    // Switched off for this report after pickedSupplierBox has set it up. It also gets no listSql,
    // unlike the lessor box of the rental report.
    haulier.enabled = false;
    d.boxes = {pickedSiteBox(context, "Cmb0", names::check_list::kHaulageReportSite), haulier};
    d.layouts = {{QString(), QStringLiteral("ylmx"), QString()}};
    d.source.select = QStringLiteral("SELECT 编号, 日期, 姓名, 始发地, 目的地, 数量, 运力工具, 备注, 工地名称, 单价, 金额, "
                                     "付款标志, 单位, 结算标志, 结算日期 FROM 运力明细表");
    // Site and haulier lead, so the rows of one site, and within it those of one haulier, follow
    // each other without a break.
    d.source.order = QStringLiteral("工地名称, 姓名, 日期, 编号");
    d.source.emptyIsNothingFound = true;
    d.userFormula = QStringLiteral("CreatePerson");
    d.saysNoRecordOrFailure();
    return d;
}

void registerReport(app::WindowRegistry& registry, const QString& name,
                    common::ReportDeclaration (*declare)(const app::WindowContext&, const app::WindowRegistry&))
{
    // The declaring function is kept as a pointer and called when the report is opened, which ties
    // the pickers in its boxes to the context of that opening.
    registry.add(name, [&registry, declare](app::WindowContext& context, const app::WindowProfile& profile) {
        return app::withProfile(new common::ReportFrame(declare(context, registry), context.db, context.prompter,
                                                        context.session, context.parent),
                                profile);
    });
}

} // namespace

void registerMachineryWindows(app::WindowRegistry& registry)
{
    registry.add(names::window::kMachineryRental, [&registry](app::WindowContext& context,
                                                               const app::WindowProfile& profile) {
        MachineryRentalLinks links;
        links.pickSite = dialogs::checkListPicker(context, names::check_list::kMachineryRentalSite);
        links.pickLessor = dialogs::pickListValuePicker(
            context, registry, {names::pick_list::kRentalSuppliers, QStringLiteral("供应商选取")});
        links.pickBankAccount = dialogs::bankAccountPicker(context, registry);
        links.findRentals = dialogs::documentFinder(context, registry);
        return app::withProfile(new MachineryRentalWindow(context.db, context.prompter, context.session,
                                                          std::move(links), context.parent),
                                profile);
    });
    registry.add(names::window::kHaulage, [&registry](app::WindowContext& context, const app::WindowProfile& profile) {
        HaulageLinks links;
        links.pickSite = dialogs::checkListPicker(context, names::check_list::kHaulageSite);
        links.pickHaulier =
            dialogs::pickListValuePicker(context, registry, {names::pick_list::kHauliers, QStringLiteral("供应商选取")});
        // The context is captured as a copy, because the window calls this after the factory has
        // returned, when the context passed by reference may be gone.
        links.query = [context, &registry](QWidget& window, dialogs::CallerWindow& caller, const QStringList& hauliers,
                                           const QStringList& vehicles) mutable {
            app::WindowContext over = context;
            // The conditions dialog gets the calling window as its parent, in place of that
            // window's own parent. The change is made on a second copy, so the captured context
            // stays as it was for the next call.
            over.parent = &window;
            dialogs::QueryConditionsDialog::query(over, names::query_conditions::kHaulage, caller, registry, hauliers,
                                                  vehicles);
        };
        return app::withProfile(
            new HaulageWindow(context.db, context.prompter, context.session, std::move(links), context.parent), profile);
    });
    registerReport(registry, names::window::kMachineryRentalReport, rentalReport);
    registerReport(registry, names::window::kHaulageReport, haulageReport);
}

} // namespace machinery
