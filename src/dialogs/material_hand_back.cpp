/*
 * Turns the ticked rows of a picker into texts in the window that opened it. The table row for the
 * code decides between two paths: each ticked row into a grid line, or the first one into the
 * window's fields. The outcome lists which ticked rows went in, and materialsLeftTicked puts the
 * others into words for the user.
 */
#include "dialogs/material_hand_back.h"

#include "ui/line_grid.h"
#include "dialogs/caller_window.h"

namespace dialogs {

namespace {

using Outcome = MaterialHandBackOutcome;

// The writes of this confirm: a conditional one only while its control
// reads its text.
std::vector<MaterialWrite> writesNow(const MaterialHandBack& row, const CallerWindow* window)
{
    std::vector<MaterialWrite> now;
    for (const MaterialWrite& write : row.writes) {
        // Without a window the condition cannot be read, so the write is dropped, not made.
        if (!write.whenControl.isEmpty() && (!window || window->text(write.whenControl) != write.whenText))
            continue;
        now.push_back(write);
    }
    return now;
}

Outcome intoLines(const MaterialHandBack& row, const std::vector<QStringList>& ticked, const MaterialTarget& target)
{
    Outcome outcome = Outcome::only(Outcome::Kind::Written);
    // The conditions are read once, before the loop, so the lines of one confirm all get the same
    // set of writes.
    const std::vector<MaterialWrite> writes = writesNow(row, target.window);
    for (int i = 0; i < int(ticked.size()); ++i) {
        // Each row goes to the sink in a call of its own, so a return of 0 tells exactly which row
        // found no line. The loop then carries on with the next row.
        common::LineValues line;
        // Becomes true only through a write whose destination is keyColumn, so a table row for
        // lines needs such a write or none of its ticked rows goes in.
        bool keyed = false;
        for (const MaterialWrite& write : writes) {
            const QString value = ticked[size_t(i)].value(write.position);
            line.emplace_back(write.destination, value);
            if (write.destination == row.keyColumn)
                keyed = !value.trimmed().isEmpty();
        }
        // A line without its key is no line: the next row would land on it.
        if (!keyed)
            ++outcome.withoutKey;
        else if (target.lines->writeLines({line}) == 0)
            ++outcome.noFreeLine;
        else
            outcome.handedBack.push_back(i);
    }
    return outcome;
}

// Every field or none: a window missing one of them keeps what it showed.
Outcome intoFields(const MaterialHandBack& row, const QStringList& first, CallerWindow& window)
{
    const std::vector<MaterialWrite> writes = writesNow(row, &window);
    for (const MaterialWrite& write : writes) {
        if (!window.canSetText(write.destination)) {
            qWarning("material picker: code %d finds no control %s in %s", row.code, qPrintable(write.destination),
                     qPrintable(window.windowName()));
            return Outcome::only(Outcome::Kind::ControlMissing);
        }
    }
    for (const MaterialWrite& write : writes)
        window.setText(write.destination, first.value(write.position));
    Outcome written = Outcome::only(Outcome::Kind::Written);
    // Only the first ticked row was used; the others are not listed and keep their ticks.
    written.handedBack = {0};
    return written;
}

} // namespace

MaterialHandBackOutcome handBackMaterials(int code, PickerKind picker, const std::vector<QStringList>& ticked,
                                          const MaterialTarget& target)
{
    const MaterialHandBack* row = materialHandBack(code, picker);
    if (!row)
        return Outcome::only(Outcome::Kind::UnknownCode);
    return handBackMaterials(*row, ticked, target);
}

MaterialHandBackOutcome handBackMaterials(const MaterialHandBack& row, const std::vector<QStringList>& ticked,
                                          const MaterialTarget& target)
{
    // This test comes first, so a window that is not built is reported even when nothing is
    // ticked.
    if (!row.windowBuilt)
        return Outcome::only(Outcome::Kind::WindowNotBuilt);
    if (ticked.empty())
        return Outcome::only(Outcome::Kind::NothingTicked);
    // A missing window is no refusal on this path: the lines are written without the conditional
    // writes.
    if (row.intoLines) {
        if (!target.lines)
            return Outcome::only(Outcome::Kind::ControlMissing);
        return intoLines(row, ticked, target);
    }
    if (!target.window)
        return Outcome::only(Outcome::Kind::ControlMissing);
    return intoFields(row, ticked.front(), *target.window);
}

// Outcomes made by only() have both counts at 0 and give an empty text, so a refusal such as
// ControlMissing has to be told to the user from its kind.
QString materialsLeftTicked(int code, PickerKind picker, const MaterialHandBackOutcome& outcome)
{
    QStringList parts;
    if (outcome.noFreeLine > 0)
        parts << QStringLiteral("单据明细已没有空行，%1项选中的材料未写入。").arg(outcome.noFreeLine);
    if (outcome.withoutKey > 0) {
        const MaterialHandBack* row = materialHandBack(code, picker);
        parts << QStringLiteral("%1项选中的材料没有%2，未写入。")
                     .arg(outcome.withoutKey)
                     .arg(row ? row->keyColumn : QStringLiteral("品名"));
    }
    if (parts.isEmpty())
        return {};
    // No separator is needed, as each part ends with its own full stop.
    return parts.join(QString()) + QStringLiteral("未写入的材料仍保持勾选。");
}

} // namespace dialogs
