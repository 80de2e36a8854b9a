#pragma once

#include <QString>
#include <map>

namespace platform {
class Db;
}

namespace employees {

// What a person owes the company at one site, recomputed from the documents:
// loans lent to him − money he paid back + fines to be deducted from his pay
// − loan repayments withheld on his wage slips − debt taken over by his final
// wage settlements. Positive when he owes money.
//
// Only effective documents count (review::effectiveCondition of each kind):
// a loan, repayment, fine, slip or settlement that waits for review or was
// rejected has not changed the employee's debt (员工表.欠款金额) and may never
// do so, so counting it would propose a deduction from his pay for money he
// does not owe.
//
// The site is matched as given; the person with surrounding blanks removed.
// A failing read throws platform::DbError, so the caller's write fails: a
// balance of 0 in its place would let the wage windows pay out without
// deducting what the person owes.
double ComputeEmployeeDebt(platform::Db& db, const QString& siteName, const QString& personName);

// The same for every person with a document at the site, by trimmed name:
// one grouped read per document table, merged here. A person whose
// documents cancel out is listed with 0.
std::map<QString, double> siteEmployeeDebts(platform::Db& db, const QString& siteName);

} // namespace employees
