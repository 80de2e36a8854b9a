#pragma once

// What every flat document store does with its lines and dates the same
// way: the lines a save takes, the gap between them, and the date columns
// written and read back.

#include "common/outcome.h"

#include <QDate>
#include <QVariant>
#include <functional>
#include <optional>
#include <vector>

namespace common {

// The lines before the first one that is not `filled` (the grid's free
// lines follow the last one in use).
template <class Line, class Filled>
std::vector<Line> linesBeforeFirstFree(const std::vector<Line>& lines, Filled filled)
{
    std::vector<Line> result;
    for (const Line& line : lines) {
        if (!filled(line))
            break;
        result.push_back(line);
    }
    return result;
}

// A free line followed by a line in use would be left out of the save
// without a word: refused with `message`, naming the free line (1-based).
template <class Line, class Filled>
std::optional<Refusal> gapProblem(const std::vector<Line>& lines, Filled filled, const QString& message)
{
    std::optional<int> firstFree;
    for (size_t i = 0; i < lines.size(); ++i) {
        if (!filled(lines[i])) {
            if (!firstFree)
                firstFree = int(i) + 1;
        } else if (firstFree) {
            return Refusal{message, QStringLiteral("lines"), *firstFree, true};
        }
    }
    return std::nullopt;
}

// An empty date binds as a typed NULL (PostgreSQL cannot guess the type).
inline QVariant dateValue(const QDate& date)
{
    return date.isValid() ? QVariant(date) : QVariant(QMetaType(QMetaType::QDate));
}

// A stored date as either backend returns it (a date, or ISO text).
inline QDate readDate(const QVariant& value)
{
    if (value.isNull())
        return {};
    const QDate date = value.toDate();
    return date.isValid() ? date : QDate::fromString(value.toString().left(10), Qt::ISODate);
}

// A stored date as the text of its day, yyyy-MM-dd; empty for NULL. A text
// that reads as no date shows as stored, to its first ten characters.
inline QString storedDayText(const QVariant& value)
{
    if (value.isNull())
        return {};
    const QDate date = value.toDate();
    return date.isValid() ? date.toString(Qt::ISODate) : value.toString().left(10);
}

} // namespace common
