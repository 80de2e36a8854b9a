#pragma once

// The detail lists behind a contract's five settlement figures: its
// increasing and decreasing changes, its claims, its rewards and what was
// paid (received, on a main contract). Each list is the contract's
// effective rows of the source table, all its columns, copied into the
// user's work table for the list's report template: the rows that make up
// the total the window shows, so the print and the figure always agree.
//
// Any window that shows these figures prints them so (the settlement
// register, both settlement review windows, the contract query):
//
//     const QString table = contracts::fillContractDetailTable(db, session, ContractDetail::Claims, contract);
//     request.workTable = table;
//     request.reportFile = contracts::contractDetailReport(ContractDetail::Claims);
//     common::PrintDocumentReport(db, prompter, request, probe, &window);
//
// or, with a template's name ("htspmx") in hand, contractDetailByReport()
// first. A contract number is taken trimmed; an empty or unknown one gives
// an empty list, which prints as an empty report.

#include <QString>
#include <optional>
#include <vector>

namespace common { class Session; }
namespace platform { class Db; }

namespace contracts {

enum class ContractDetail {
    Increases,   // htbgzxmx: 合同变更表, 变更性质 增加
    Decreases,   // htbgjxmx: 合同变更表, 变更性质 减少
    Claims,      // htspmx:   合同索赔表
    Rewards,     // htjlmx:   合同奖励表
    Payments,    // htfkmx:   合同付款表
};

// The five lists in the order of their buttons (打印查看明细 1 to 5).
const std::vector<ContractDetail>& contractDetails();

// The list's report file as a print request names it ("htspmx.rpt").
QString contractDetailReport(ContractDetail detail);
// The list a template name stands for ("htfkmx" or "htfkmx.rpt"); none for
// any other name.
std::optional<ContractDetail> contractDetailByReport(const QString& reportName);

// Rebuilds the user's work table with the contract's effective rows of the
// list, oldest serial first, and returns the table's name. Throws
// platform::DbError when the database fails.
QString fillContractDetailTable(platform::Db& db, const common::Session& session, ContractDetail detail,
                                const QString& contract);

} // namespace contracts
