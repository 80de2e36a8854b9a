#pragma once

#include "finance/money_document_store.h"
#include "ui/report_frame.h"

#include <functional>

class QComboBox;

namespace finance {

// The site picker of a report window (writes Cmb0).
using ReportSitePick = std::function<void(QWidget& window, QComboBox& box)>;

// 其它支出明细报表 for other expenses or, captioned 收款明细报表, receipts:
// the effective documents of the period, each with its subject's group.
common::ReportDeclaration moneyDetailReport(const MoneyDocumentKind& kind, const ReportSitePick& pickSite = {});
// 其它支出统计报表: the effective other expenses summed per site, group and
// subject.
common::ReportDeclaration otherExpenseSummaryReport(const ReportSitePick& pickSite = {});

} // namespace finance
