#pragma once

#include "platform/report/report_template.h"

#include <QString>
#include <QVariant>

namespace platform::report {

// How a report writes what its cells hold, and which values it keeps on
// one line: what the page layout measures and paints, and what
// Report::cellText tells its callers.

// Plain digits, never an exponent: the value taken to the 15 significant
// digits the program reads its doubles at, then written in full.
QString plainNumber(double value);
// `decimals` fixed decimals, the whole part grouped by "," where asked; a
// negative amount that rounds to nothing shows as nothing negative.
QString fixedNumber(double value, int decimals, bool thousands);

// The text a value holds, read in place: a long report asks every cell.
inline const QString* textIn(const QVariant& value)
{
    return value.typeId() == QMetaType::QString ? static_cast<const QString*>(value.constData()) : nullptr;
}

// Numbers and dates are read whole: they never wrap, they shrink to fit
// their cell. Only texts wrap. For a value known not to be NULL: every
// cell of a long report asks, its type once.
bool readWholeValue(const QVariant& value, const Column& column);
bool readWhole(const QVariant& value, const Column& column);

// The text a cell shows: numbers with the column's decimals, dates as
// yyyy-MM-dd (Report::cellText).
QString cellText(const QVariant& value, const Column& column);

} // namespace platform::report
