/*
 * Declares the bulk-material register, which adds only its name, caption and constructor to
 * IssueRegister and leaves the behaviour to the base.
 */
#pragma once

#include "materials/bulk_issue_store.h"
#include "materials/issue_window.h"

namespace materials {

using BulkIssueLinks = IssueLinks;

// 大材出库登记: the issue register over the bulk-material issues.
class BulkIssueRegister : public IssueRegister {
    Q_OBJECT
public:
    BulkIssueRegister(platform::Db& db, platform::Prompter& prompter, const common::Session& session,
                      BulkIssueLinks links = {}, QWidget* parent = nullptr,
                      common::PrinterProbe printerProbe = common::systemHasPrinter);

    // bulkIssueWindow() copies this and kCaption into the spec given to the base.
    static inline const QString kName = names::window::kBulkIssues;
    static inline const QString kCaption = QStringLiteral("大材出库登记");
};

} // namespace materials
