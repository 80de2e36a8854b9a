#pragma once

// A line's amount beside its quantity and unit price. The amount is what
// moves the stock row's value and what a supplier is owed, so it must be the
// product the grid shows, not a figure typed over it: within the rounding of
// the amount's display mask (places decimals), nothing more.

#include "common/outcome.h"

#include <QString>
#include <optional>

namespace common {

// The decimals of the amount columns of the material documents.
inline constexpr int kAmountPlaces = 2;

// True when `amount` shows as quantity × price through a mask of `places`
// decimals (half a unit of the last decimal either way).
bool amountAgrees(double quantity, double price, double amount, int places = kAmountPlaces);

// Refuses an amount that does not agree, naming the field and the line
// (1-based; 0 for a document of one line).
std::optional<Refusal> amountProblem(double quantity, double price, double amount, const QString& field, int line = 0,
                                     int places = kAmountPlaces);

} // namespace common
