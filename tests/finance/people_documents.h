#pragma once

#include "common/names.h"
#include "review/review_kinds.h"

// The documents that charge or pay an employee, as the people-and-money
// tests drive them, and the review kind each is decided under.
namespace people_documents {

enum class Kind { Loan, Repayment, Fine, Slip, Sheet, Settlement };
constexpr int kKinds = 6;

// Slips and sheets share one kind.
inline const review::ReviewKind& reviewKindOf(Kind kind)
{
    namespace K = names::review_kind;
    const QString& name = kind == Kind::Loan         ? K::kLoan
                          : kind == Kind::Repayment  ? K::kRepayment
                          : kind == Kind::Fine       ? K::kFine
                          : kind == Kind::Settlement ? K::kWageSettlement
                                                     : K::kWageSheet;
    return *review::findKind(name);
}

} // namespace people_documents
