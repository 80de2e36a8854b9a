#pragma once

// A line's amount beside its quantity and unit price. The amount is what
// moves the stock row's value and what a supplier is owed, so it must be the
// product itself, not a figure typed over it. Amounts are stored at the 15
// significant digits every figure is rounded to, and money is counted in
// cents: the amount is either the product to those 15 digits (13.824 for
// 4 × 3.456) or, typed to the cent, the product rounded to the cent (13.82).
// Nothing in between: 13.8237 is neither, however close.

#include "common/outcome.h"

#include <QString>
#include <optional>

namespace common {

// The decimals of the amount columns of the material documents.
inline constexpr int kAmountPlaces = 2;

// True when `amount` is quantity × price, or that product rounded to
// `places` decimals while the amount itself has no more decimals than that.
bool amountAgrees(double quantity, double price, double amount, int places = kAmountPlaces);

// Refuses an amount that does not agree, naming the field and the line
// (1-based; 0 for a document of one line) and the product it should be;
// `caption` is the amount's name in the message.
std::optional<Refusal> amountProblem(double quantity, double price, double amount, const QString& field, int line = 0,
                                     const QString& caption = QStringLiteral("金额"), int places = kAmountPlaces);

// quantity × price as an amount box proposes it: money, to the fen
// (1.111 × 2939.67 is 3265.97), as the line will store it; nullopt while
// either text is empty or no number (common::productText).
std::optional<QString> proposedAmountText(const QString& quantity, const QString& price);

} // namespace common
