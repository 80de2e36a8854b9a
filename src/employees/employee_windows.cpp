/*
 * Connects the employee, attendance, wage and fine windows to the window registry.
 * registerEmployeeWindows stores factories under the window names; when a window is opened, its
 * factory receives a context and a profile, builds the window and hands it on through withProfile.
 * The helpers before it prepare what a factory needs: callbacks for pickers, query dialogs, import
 * choosers and printing, and the declaration of the fine report. The callbacks keep their own copy
 * of the context, but those that open other windows or queries refer to the registry itself, so
 * the registry must outlive the windows built from it.
 */
#include "employees/employee_windows.h"

#include "admin/file_chooser_dialog.h"
#include "common/employee_sites.h"
#include "common/messages.h"
#include "common/lookups.h"
#include "common/names.h"
#include "common/outcome.h"
#include "common/read_or.h"
#include "common/session.h"
#include "dialogs/caller_window.h"
#include "dialogs/pickers.h"
#include "employees/attendance_window.h"
#include "employees/attendance_year_window.h"
#include "employees/team_attendance_window.h"
#include "dialogs/query_conditions_dialog.h"
#include "employees/employee_window.h"
#include "employees/fine_review_window.h"
#include "employees/fine_window.h"
#include "employees/wage_review_window.h"
#include "employees/wage_settlement_review_window.h"
#include "employees/wage_settlement_window.h"
#include "employees/wage_sheet_window.h"
#include "employees/wage_window.h"
#include "platform/prompter.h"
#include "review/review_kinds.h"
#include "review/review_window.h"
#include "ui/paper_choice_dialog.h"
#include "ui/printing.h"
#include "ui/report_frame.h"
#include "ui/staff_list_dialog.h"
#include "ui/voucher_print.h"
#include "ui/window_registry.h"

#include <memory>

namespace employees {

namespace {

// The fine voucher from the stored effective fine; a fine that may not
// print yet says why.
FineVoucherPrint fineVoucherPrinter(const app::WindowContext& context)
{
    // The context is copied because the callback is returned and runs later, when the caller's
    // context may be gone.
    const auto fill = [context](const QString& number) {
        try {
            // A store is made for each print, so whether the fine is effective is read when the
            // user prints and not when the window was opened.
            return FineStore(context.db, context.session).fillVoucherTable(number);
        } catch (const common::Refused& refused) {
            // Only a refusal ends here as a message, with a null string in place of the work
            // table's name. Other exceptions pass on to whoever called the printer.
            context.prompter.tell(refused.text());
            return QString();
        }
    };
    return common::voucherPrinter(context.db, context.prompter, fill, QStringLiteral("fakd"));
}

// Describes the report as data and runs nothing itself: which boxes the user can filter by, which
// columns are read, which rows qualify and in what order. The factory of kFineReport hands the
// result to a ReportFrame. The boxes are known by their object names, so renaming one also means
// changing the places that refer to it, such as the parameters of the person list.
common::ReportDeclaration fineReport(const app::WindowContext& context)
{
    using common::ReportBox;
    common::ReportDeclaration d;
    d.name = names::window::kFineReport;
    d.title = QStringLiteral("罚款明细报表");
    const auto box = [](const char* name, const char* caption, const char* column, ReportBox::List list) {
        ReportBox b;
        // The literals arrive as char pointers and hold Chinese text, so they are decoded
        // explicitly as UTF-8.
        b.objectName = QString::fromUtf8(name);
        b.caption = QString::fromUtf8(caption);
        b.column = QString::fromUtf8(column);
        b.list = list;
        // A box of blanks asks for the empty value, as typed.
        b.blanks = common::BlankBox::AsksForEmpty;
        return b;
    };
    ReportBox site = box("Cmb0", "工地名称", "工地名称", ReportBox::List::Sites);
    site.pickerName = QStringLiteral("cmdgd");
    // The picker is built once, here, and kept inside the callback. It works on the window alone,
    // so the combo box passed along is left unnamed.
    site.pick = [pick = dialogs::checkListPicker(context, names::check_list::kFineReportSite)](QWidget& window,
                                                                                             QComboBox&) {
        pick(window);
    };
    ReportBox department = box("Cmb1", "部门", "部门", ReportBox::List::OnFocus);
    // DISTINCT gives a name one entry however many rows carry it, and the condition keeps null
    // names out of the list.
    department.listSql = QStringLiteral("SELECT DISTINCT 名称 FROM 工种 WHERE 名称 IS NOT NULL ORDER BY 名称");
    // The employees of the department, a namesake among them by number; so
    // chosen, his fines are found by it.
    ReportBox person = box("Cmb2", "被罚款人", "姓名", ReportBox::List::OnFocus);
    // "%1" of the list stands for the user's sites.
    person.listSql = common::PersonEntriesSql([](const QString& e) {
        // An empty department makes the first half true and lets employees of any department
        // through; otherwise 工种 must equal it. The site condition is built around a literal "%1",
        // which stays in the text until the user's sites are put in. That is why .arg(e) is
        // applied to the first piece only: applied to the whole, it would use up that marker.
        return QStringLiteral("(CAST(? AS VARCHAR(30)) = '' OR %1.工种 = ?) AND").arg(e)
            + common::EmployeesOf({QStringLiteral("%1"), {}}, e).sql;
    });
    // The entries follow the placeholders in order: the department twice, for the blank test and
    // for the comparison, then the user's sites. The group is given twice because the condition
    // has to be served twice in the finished list SQL. A placeholder added to the condition needs
    // its entry in both groups.
    person.listParams = {QStringLiteral("Cmb1"), QStringLiteral("Cmb1"), common::kSitesParams,
                         QStringLiteral("Cmb1"), QStringLiteral("Cmb1"), common::kSitesParams};
    person.condition = common::RowsOfPersonEntry(QStringLiteral("罚款表"), QStringLiteral("姓名"));
    ReportBox way = box("Cmb3", "罚款支付方式", "付款方式", ReportBox::List::Fixed);
    // These are the same two constants FineStore::check accepts for a fine, so the filter offers
    // exactly the ways a saved fine can have been given.
    way.items = {kCashNow, kFromPay};
    d.boxes = {site, department, person, way};
    d.layouts = {{QString(), QStringLiteral("FakMx"), QString()}};
    d.source.select = QStringLiteral("SELECT 编号, 工地名称, 部门, 姓名, 员工编号, 备注, 金额, 大写, 付款方式, 日期, 经办人, "
                                     "审核状态, 审核人, 审核日期, 审核意见, 审核状态2, 审核人2, 审核日期2, 审核意见2, "
                                     "状态, 级别 FROM 罚款表");
    // Fines still waiting for review, or rejected, stay out of the report; the voucher print
    // applies the same condition.
    d.source.condition = review::effectiveCondition(names::review_kind::kFine);
    // Fines of one person at one site stand together by date, and the number settles the order of
    // fines of the same day.
    d.source.order = QStringLiteral("工地名称, 姓名, 日期, 编号");
    d.userFormula = QStringLiteral("CreatePerson");
    d.saysNoRecordOrFailure();
    return d;
}

// Fills the three callbacks that EmployeeWindow declares in EmployeeWindowLinks.
EmployeeWindowLinks employeeLinks(const app::WindowContext& context)
{
    EmployeeWindowLinks links;
    links.pickSite = dialogs::checkListPicker(context, names::check_list::kEmployeeSite);
    links.chooseImportFile = [context](QWidget& window) {
        // The sheet name and columns come from EmployeeStore, so what the chooser is told to
        // expect changes together with the store's import.
        return admin::FileChooserDialog::chooseImportFile(context.prompter, admin::kStaffImportExplanation, &window,
                                                          EmployeeStore::kSheetName, EmployeeStore::kImportColumns);
    };
    links.openStaffReport = [context](QWidget& window) {
        // The dialog lives on the stack and is gone when the callback returns, so runDialog has to
        // last until the user closes it. It is given the user's own temporary table name.
        common::StaffListDialog dialog(context.db, context.prompter, context.session.userTempTable(), &window);
        context.prompter.runDialog(dialog);
    };
    return links;
}

// Links for the window registered as kWageSheets, whose class is WageSlipWindow. The similar
// wageSheetLinks serves kBatchWageSheets, whose class is WageSheetWindow; the two differ in their
// site checklist and query conditions, so they cannot be swapped.
WageWindowLinks wageLinks(app::WindowContext& context, const app::WindowRegistry& registry)
{
    WageWindowLinks links;
    links.pickSite = dialogs::checkListPicker(context, names::check_list::kWageSheetSite);
    links.pickBankAccount = dialogs::bankAccountPicker(context, registry);
    // The captured copy of the context would be const inside a plain lambda; mutable lets it be
    // passed on as a changeable one. The caller object wraps the window for the length of this
    // call only.
    links.query = [context, &registry](QWidget& window, const QStringList& people, const QStringList& departments) mutable {
        dialogs::WidgetCallerWindow caller(window);
        dialogs::QueryConditionsDialog::query(context, names::query_conditions::kWageSheets, caller, registry, people,
                                              departments);
    };
    links.openBatchSheets = [context, &registry](QWidget& window) mutable {
        // The batch window is to belong to the window that asks for it, not to the parent stored
        // when the links were built. Only the callback's own copy changes, and it is set anew at
        // each call.
        context.parent = &window;
        registry.open(names::window::kBatchWageSheets, context);
    };
    return links;
}

AttendanceWindowLinks attendanceLinks(const app::WindowContext& context)
{
    AttendanceWindowLinks links;
    // The checklist depends on the code the window passes, so the picker is made and run at each
    // call, unlike the other site pickers here, which are made once for a fixed checklist.
    links.pickSite = [context](QWidget& window, int callerCode) { dialogs::checkListPicker(context, callerCode)(window); };
    links.pickEmployees = dialogs::offeredCheckListPicker(context, names::check_list::kAttendanceEmployees);
    links.chooseImportFile = [context](QWidget& window) {
        return admin::FileChooserDialog::chooseImportFile(context.prompter, admin::kAttendanceImportExplanation,
                                                          &window, AttendanceStore::kSheetName,
                                                          AttendanceStore::kChooserColumns);
    };
    links.openYearSummary = [context](QWidget& window, const YearSummaryConditions& conditions) {
        // Opened from here, the year summary starts with the conditions of the attendance window
        // and runs as a dialog over it. Its own registry entry opens the same class with empty
        // conditions.
        AttendanceYearWindow year(context.db, context.prompter, context.session, conditions, &window);
        context.prompter.runDialog(year);
    };
    return links;
}

TeamAttendanceWindowLinks teamAttendanceLinks(const app::WindowContext& context, const app::WindowRegistry& registry)
{
    TeamAttendanceWindowLinks links;
    links.pickSite = dialogs::checkListPicker(context, names::check_list::kTeamAttendanceSite);
    links.pickContractor = dialogs::pickListValuePicker(
        context, registry, {names::pick_list::kContractParties, QStringLiteral("分包商选取")});
    links.query = [context, &registry](QWidget& window) {
        // A fresh context is put together with the asking window as parent, which leaves the
        // captured one unchanged, so this lambda needs no mutable.
        app::WindowContext here{context.session, context.db, context.prompter, &window};
        dialogs::WidgetCallerWindow caller(window);
        return dialogs::QueryConditionsDialog::query(here, names::query_conditions::kTeamAttendance, caller, registry,
                                                     {}, TeamAttendanceWindow::queriedTeams());
    };
    return links;
}

// Counterpart of wageLinks for the batch window. It has no callback for opening batch sheets,
// since this is the window that one leads to.
WageSheetWindowLinks wageSheetLinks(app::WindowContext& context, const app::WindowRegistry& registry)
{
    WageSheetWindowLinks links;
    links.pickSite = dialogs::checkListPicker(context, names::check_list::kBatchWageSheetSite);
    links.pickBankAccount = dialogs::bankAccountPicker(context, registry);
    links.query = [context, &registry](QWidget& window, const QStringList& people, const QStringList& departments) mutable {
        dialogs::WidgetCallerWindow caller(window);
        dialogs::QueryConditionsDialog::query(context, names::query_conditions::kBatchWageSheets, caller, registry,
                                              people, departments);
    };
    return links;
}

WageSettlementWindowLinks wageSettlementLinks(app::WindowContext& context, const app::WindowRegistry& registry)
{
    WageSettlementWindowLinks links;
    links.pickSite = dialogs::checkListPicker(context, names::check_list::kWageSettlementSite);
    links.pickBankAccount = dialogs::bankAccountPicker(context, registry);
    // The settlement window's people and departments are passed through unchanged, and
    // kWageSettlements selects which set of conditions the dialog asks for.
    links.query = [context, &registry](QWidget& window, const QStringList& people, const QStringList& departments) mutable {
        dialogs::WidgetCallerWindow caller(window);
        dialogs::QueryConditionsDialog::query(context, names::query_conditions::kWageSettlements, caller, registry,
                                              people, departments);
    };
    return links;
}

} // namespace

// Nothing is constructed here apart from the registry entries: the lambdas run later, once per
// opening, with the context of that moment. Lambdas whose links need the registry capture it by
// reference.
void registerEmployeeWindows(app::WindowRegistry& registry)
{
    registry.add(names::window::kTeamAttendance,
                 [&registry](app::WindowContext& context, const app::WindowProfile& profile) {
                     return app::withProfile(new TeamAttendanceWindow(context.db, context.prompter, context.session,
                                                                      teamAttendanceLinks(context, registry),
                                                                      context.parent),
                                             profile);
                 });
    registry.add(names::window::kAttendance, [](app::WindowContext& context, const app::WindowProfile& profile) {
        auto* window = new AttendanceWindow(context.db, context.prompter, context.session, attendanceLinks(context),
                                            context.parent);
        // This window takes the profile itself as well, before withProfile does, which is why it
        // is held in a variable first.
        window->applyProfile(profile);
        return app::withProfile(window, profile);
    });
    registry.add(names::window::kAttendanceYear, [](app::WindowContext& context, const app::WindowProfile& profile) {
        return app::withProfile(new AttendanceYearWindow(context.db, context.prompter, context.session, {}, context.parent),
                                profile);
    });
    registry.add(names::window::kEmployees, [](app::WindowContext& context, const app::WindowProfile& profile) {
        return app::withProfile(
            new EmployeeWindow(context.db, context.prompter, context.session, employeeLinks(context), context.parent),
            profile);
    });
    registry.add(names::window::kFines, [](app::WindowContext& context, const app::WindowProfile& profile) {
        // The links are filled in place. The site of the fine and the site searched for use
        // different checklists, so a choice for one is not taken for the other.
        FineWindowLinks links;
        links.pickSite = dialogs::checkListPicker(context, names::check_list::kFineSite);
        links.pickSearchSite = dialogs::checkListPicker(context, names::check_list::kFineSearchSite);
        links.printVoucher = fineVoucherPrinter(context);
        return app::withProfile(new FineWindow(context.db, context.prompter, context.session, std::move(links),
                                               context.parent),
                                profile);
    });
    registry.add(names::window::kWageSheets,
                 [&registry](app::WindowContext& context, const app::WindowProfile& profile) -> QWidget* {
                     return app::withProfile(new WageSlipWindow(context.db, context.prompter, context.session,
                                                                wageLinks(context, registry), context.parent),
                                             profile);
                 });
    // The function fineReview is passed, not called. It tells the two levels apart by its step
    // argument, and the two names given here must agree with those it puts into its configuration.
    review::registerReviewLevels(registry, names::window::kFineReview1,
                                 names::window::kFineReview2, fineReview);
    registry.add(names::window::kBatchWageSheets,
                 [&registry](app::WindowContext& context, const app::WindowProfile& profile) -> QWidget* {
                     return app::withProfile(new WageSheetWindow(context.db, context.prompter, context.session,
                                                                 wageSheetLinks(context, registry), context.parent),
                                             profile);
                 });
    review::registerReviewLevels(registry, names::window::kWageSheetReview1,
                                 names::window::kWageSheetReview2, wageReview);
    registry.add(names::window::kWageSettlements,
                 [&registry](app::WindowContext& context, const app::WindowProfile& profile) -> QWidget* {
                     return app::withProfile(new WageSettlementWindow(context.db, context.prompter, context.session,
                                                                      wageSettlementLinks(context, registry),
                                                                      context.parent),
                                             profile);
                 });
    review::registerReviewLevels(registry, names::window::kWageSettlementReview1,
                                 names::window::kWageSettlementReview2, wageSettlementReview);
    registry.add(names::window::kWageSettlementReport, [](app::WindowContext& context, const app::WindowProfile& profile) {
        return app::withProfile(new common::ReportFrame(wageSettlementReport(context), context.db, context.prompter,
                                                        context.session, context.parent),
                                profile);
    });
    registry.add(names::window::kFineReport, [](app::WindowContext& context, const app::WindowProfile& profile) {
        // The declaration is built anew for each opening, with that opening's context inside its
        // site picker.
        return app::withProfile(
            new common::ReportFrame(fineReport(context), context.db, context.prompter, context.session, context.parent),
            profile);
    });
}

} // namespace employees
