/*
 * Sets up the general issue register for bulk material: bulkIssueKind() gives it the table and
 * rules, bulkIssueWindow() the texts and codes.
 */
#include "materials/bulk_issue_window.h"

namespace materials {

namespace {

IssueWindowSpec bulkIssueWindow()
{
    // Name and caption come from the class constants, so the register and its spec cannot drift
    // apart.
    IssueWindowSpec spec;
    spec.name = BulkIssueRegister::kName;
    spec.caption = BulkIssueRegister::kCaption;
    spec.title = QStringLiteral("大材出库单");
    spec.notes = QStringLiteral("注：1、当添加一笔出库单时，系统将自动显示该种材料的最多可出库数量，并显示在总量中。\n"
                                "2、如果是远程访问，建议不要使用批量选取功能，直接在列表中填写。");
    spec.finderCode = names::finder::kBulkIssues;
    spec.voucherReport = QStringLiteral("DcCkdBig");
    return spec;
}

} // namespace

BulkIssueRegister::BulkIssueRegister(platform::Db& db, platform::Prompter& prompter, const common::Session& session,
                                     BulkIssueLinks links, QWidget* parent, common::PrinterProbe printerProbe)
    : IssueRegister(db, prompter, session, bulkIssueKind(), bulkIssueWindow(), std::move(links), parent,
                    std::move(printerProbe))
{
}

} // namespace materials
