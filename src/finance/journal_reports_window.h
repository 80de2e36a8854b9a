#pragma once

// The three condition reports of cash and bank: 银行存取款报表 over the
// deposits and withdrawals, 现金日记账明细报表 and 银行日记账明细报表 over
// the single movements of the ledger, each within the user's sites.

#include "ui/report_frame.h"

#include <QComboBox>
#include <functional>
#include <optional>
#include <utility>

namespace finance {

struct JournalReportLinks {
    std::function<void(QWidget& window)> pickSite;   // writes Cmb0
    std::function<std::optional<std::pair<QString, QString>>(QWidget& window)> pickAccount;
};

common::ReportDeclaration depositReport(const JournalReportLinks& links);
common::ReportDeclaration cashJournalReport(const JournalReportLinks& links);
common::ReportDeclaration bankJournalReport(const JournalReportLinks& links);

} // namespace finance
