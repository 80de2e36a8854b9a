/*
 * Gathers the texts, report name and number masks of the sundry-issue window and passes them with
 * sundryIssueKind() to IssueRegister, whose behaviour the window takes over unchanged.
 */
#include "materials/sundry_issue_window.h"

namespace materials {

namespace {

IssueWindowSpec sundryIssueWindow()
{
    IssueWindowSpec spec;
    spec.name = SundryIssueRegister::kName;
    spec.caption = SundryIssueRegister::kCaption;
    spec.title = QStringLiteral("零星材料出库单");
    spec.notes = QStringLiteral("注：当添加一笔出库单时，系统将自动显示该种材料的最多可出库数量，并显示在总量中。");
    spec.finderCode = names::finder::kSundryIssues;
    spec.voucherReport = QStringLiteral("LxCkdBig");
    spec.priceMask = QStringLiteral("##0.00");
    spec.amountMask = QStringLiteral("##0.00");
    return spec;
}

} // namespace

// links and printerProbe arrive by value and are moved into the base, so neither may be read in
// the body.
SundryIssueRegister::SundryIssueRegister(platform::Db& db, platform::Prompter& prompter,
                                         const common::Session& session, IssueLinks links, QWidget* parent,
                                         common::PrinterProbe printerProbe)
    : IssueRegister(db, prompter, session, sundryIssueKind(), sundryIssueWindow(), std::move(links), parent,
                    std::move(printerProbe))
{
}

} // namespace materials
