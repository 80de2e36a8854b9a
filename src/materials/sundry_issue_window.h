/*
 * Declares a window that adds only its name, caption and constructor to IssueRegister; with the
 * default arguments it has no dialogs linked and no parent, and uses common::systemHasPrinter as
 * its probe.
 */
#pragma once

#include "materials/issue_window.h"
#include "materials/sundry_issue_store.h"

namespace materials {

// 零星材料出库管理: the issue register over the sundry-material issues.
class SundryIssueRegister : public IssueRegister {
    Q_OBJECT
public:
    SundryIssueRegister(platform::Db& db, platform::Prompter& prompter, const common::Session& session,
                        IssueLinks links = {}, QWidget* parent = nullptr,
                        common::PrinterProbe printerProbe = common::systemHasPrinter);

    static inline const QString kName = names::window::kSundryIssues;
    static inline const QString kCaption = QStringLiteral("零星材料出库管理");
};

} // namespace materials
