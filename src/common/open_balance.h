#pragma once

#include <QString>

namespace platform {
class Db;
}

namespace common {

// What a person owes the company at one site, recomputed from the documents:
// loans lent to him − money he paid back + fines to be deducted from his pay
// − loan repayments withheld on his wage slips − debt taken over by his final
// wage settlements. Positive when he owes money.
//
// Only effective documents count: a loan, repayment, fine, slip or settlement
// that waits for review or was rejected has not changed the employee's debt
// (员工表.欠款金额) and may never do so, so counting it would propose a
// deduction from his pay for money he does not owe. A row is effective unless
// it is marked not effective (状态 = 0): the combined loan and repayment
// window saves its rows without 状态 and they take effect at once.
//
// The site is matched as given; the person with surrounding blanks removed.
// A failing query throws platform::DbError: a balance of 0 in its place would
// let the wage windows pay out without deducting what the person owes.
double ComputeEmployeeDebt(platform::Db& db, const QString& siteName, const QString& personName);

} // namespace common
