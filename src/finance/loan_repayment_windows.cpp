/*
 * Registers two openers with the window registry: one builds the combined loan and repayment
 * window, the other a detail report that switches between loans and repayments. The first opener
 * joins pickers and voucher printers made from the context with the tabs that both the session and
 * the profile allow. The second hands a declaration of boxes, layouts and data sources to the
 * general report frame. Both pass the new window through withProfile before returning it.
 */
#include "finance/loan_repayment_windows.h"

#include "common/names.h"
#include "dialogs/pickers.h"
#include "finance/loan_repayment_query.h"
#include "finance/loan_store.h"
#include "finance/loan_windows.h"
#include "finance/repayment_store.h"
#include "ui/report_frame.h"
#include "ui/window_registry.h"

namespace finance {

namespace {

// The boxes of one kind: the site (of the user's sites, with the picker)
// and the person under that kind's column, offered as the documents name
// him, namesakes by number.
QList<common::ReportBox> loanRepaymentBoxes(const app::WindowContext& context, bool loans)
{
    using common::ReportBox;
    ReportBox site;
    site.objectName = QStringLiteral("Cmb0");
    site.caption = QStringLiteral("工地名称");
    site.column = QStringLiteral("工地名称");
    site.list = ReportBox::List::Sites;
    site.pickerName = QStringLiteral("Cmd0");
    // The hook is called with the window and the combo box, but the picker takes only the window,
    // so this wrapper drops the box. The picker is made once, here, and kept inside the hook.
    site.pick = [pick = dialogs::checkListPicker(context, names::check_list::kLoanRepaymentReportSite)](
                    QWidget& window, QComboBox&) { pick(window); };
    ReportBox person;
    person.objectName = QStringLiteral("Cmb1");
    person.caption = QStringLiteral("借还款人");
    // The same flag picks the column, the condition and the people offered; they must agree, or a
    // name from one kind would be sought among the other's documents.
    person.column = loans ? QStringLiteral("借款人") : QStringLiteral("还款人");
    person.condition = personCondition(loans);
    person.list = ReportBox::List::Read;
    // Captures a copy of the context, since the list may be read after the caller's reference has
    // gone.
    person.readItems = [context, loans] { return LoanRepaymentQuery(context.db, context.session).people(loans); };
    person.keptAcrossModes = true;
    return {site, person};
}

common::ReportDeclaration loanRepaymentReport(const app::WindowContext& context)
{
    common::ReportDeclaration d;
    d.name = names::window::kLoanRepaymentReport;
    d.title = QStringLiteral("借款还款明细报表");
    d.boxes = loanRepaymentBoxes(context, true);
    d.layouts = {{QString(), QStringLiteral("jkmx"), QString()}};
    d.source = loanDetailSource();
    d.modeCaption = QStringLiteral("借款");
    d.modePrefix = QStringLiteral("Opt");
    // The declaration's own boxes, layout and source serve the loan mode; this second mode
    // replaces all three.
    common::ReportMode repayments;
    repayments.caption = QStringLiteral("还款");
    repayments.boxes = loanRepaymentBoxes(context, false);
    repayments.layouts = {{QString(), QStringLiteral("hkmx"), QString()}};
    repayments.source = repaymentDetailSource();
    d.otherModes = {repayments};
    d.userFormula = QStringLiteral("CreatePerson");
    d.saysNoRecordOrFailure();
    return d;
}

// The tabs the user's grants switch on, narrowed to those the opener offers.
QList<int> availableTabs(const common::Session& session, const app::WindowProfile& profile)
{
    QList<int> tabs;
    // An empty visiblePages means no narrowing, and a page that is not granted is never added.
    // With tabs 0 and 2 granted, {2} gives {2}, {1} gives none and an empty list gives both.
    for (int tab : loanRepaymentTabs(session))
        if (profile.visiblePages.isEmpty() || profile.visiblePages.contains(tab))
            tabs << tab;
    return tabs;
}

} // namespace

LoanRepaymentLinks loanRepaymentLinks(const app::WindowContext& context, const app::WindowRegistry& registry)
{
    namespace C = names::check_list;
    LoanRepaymentLinks links;
    links.pickLoanSite = dialogs::checkListPicker(context, C::kLoanRepaymentLoanSite);
    links.pickRepaymentSite = dialogs::checkListPicker(context, C::kLoanRepaymentRepaymentSite);
    links.pickQuerySite = dialogs::checkListPicker(context, C::kLoanRepaymentQuerySite);
    links.pickBankAccount = dialogs::bankAccountPicker(context, registry);
    links.printLoan = loanVoucherPrinter(context, loanKind(), QStringLiteral("jkd"));
    links.printRepayment = loanVoucherPrinter(context, repaymentKind(), QStringLiteral("hkd"));
    return links;
}

void registerLoanRepaymentWindows(app::WindowRegistry& registry)
{
    // The opener keeps a reference to the registry for the bank account picker, so the registry
    // must outlive it.
    registry.add(names::window::kLoanRepaymentQuery,
                 [&registry](app::WindowContext& context, const app::WindowProfile& profile) -> QWidget* {
                     // A negative selectedPage means the opener chose no page, so the query tab is
                     // asked for; 0 is a real choice and is kept.
                     const int selected = profile.selectedPage >= 0 ? profile.selectedPage : int(QueryTab);
                     return app::withProfile(new LoanRepaymentWindow(context.db, context.prompter, context.session,
                                                                     loanRepaymentLinks(context, registry),
                                                                     availableTabs(context.session, profile), selected,
                                                                     context.parent),
                                             profile);
                 });
    registry.add(names::window::kLoanRepaymentReport,
                 [](app::WindowContext& context, const app::WindowProfile& profile) -> QWidget* {
                     return app::withProfile(new common::ReportFrame(loanRepaymentReport(context), context.db,
                                                                     context.prompter, context.session, context.parent),
                                             profile);
                 });
}

} // namespace finance
