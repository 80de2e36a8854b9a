#pragma once

// How the contract windows read a typed number: an empty box reads 0, and
// anything but a plain unsigned number is refused with the field's caption
// rather than read by its leading digits.

#include "common/outcome.h"

#include <QString>
#include <optional>

namespace contracts {

inline const QString kNotANumber = QStringLiteral("%1必须是数字！");

std::optional<common::Refusal> strictNumberProblem(const QString& text, const char* caption, const QString& field,
                                                   int line = 0);
// The value of a text strictNumberProblem passed, to 15 significant digits.
double strictNumberOf(const QString& text);

// What the user is told after a save when the capitals he sent were not the
// amount's; empty when they were (or he sent none).
QString capitalsReplacedNotice(const QString& typed, const QString& stored);

} // namespace contracts
