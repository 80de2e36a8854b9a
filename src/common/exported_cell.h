#pragma once

#include <QVariant>

namespace common {

// What one shown cell becomes in an exported workbook: numbers and dates
// typed, so a spreadsheet sums and sorts them; every other cell the text
// the grid shows.
QVariant exportedCell(const QVariant& value);

} // namespace common
