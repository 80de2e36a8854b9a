#pragma once

#include "dialogs/material_pick_table.h"

#include <QStringList>
#include <vector>

namespace common {
class LineSink;
}

// What 确定 of a material picker does with the ticked rows: the engine
// behind every row of material_pick_table.h. It writes into the window that
// opened the picker and nowhere else: its line grid through the grid's sink,
// its fields through the window itself.
namespace dialogs {

class CallerWindow;

// The opener, as the picker's request captured it.
struct MaterialTarget {
    common::LineSink* lines = nullptr;   // the codes that write lines
    CallerWindow* window = nullptr;      // the codes that write fields, and every condition of a write
};

struct MaterialHandBackOutcome {
    enum class Kind {
        Written,          // the rows in `handedBack` were written
        NothingTicked,
        UnknownCode,      // no row of the table for this code and picker
        WindowNotBuilt,   // the code's window is not in the program yet
        ControlMissing,   // the opener lacks a grid or control the code writes
    };
    Kind kind = Kind::NothingTicked;
    std::vector<int> handedBack;   // indexes into the ticked rows: their ticks clear
    int noFreeLine = 0;            // rows left ticked: the grid had no free line for them
    int withoutKey = 0;            // rows left ticked: their key value is empty

    // An outcome that wrote nothing.
    static MaterialHandBackOutcome only(Kind kind)
    {
        MaterialHandBackOutcome outcome;
        outcome.kind = kind;
        return outcome;
    }
};

// Hands back `ticked` (each row's nine list cells, in the list's present
// order). A code that writes lines writes each row into the first free line
// (its key and every cell the row writes empty) and leaves a row ticked that
// finds none or has no key value, so nothing is lost unseen; a code that
// writes fields takes the first row only.
MaterialHandBackOutcome handBackMaterials(int code, PickerKind picker, const std::vector<QStringList>& ticked,
                                          const MaterialTarget& target);
// The same for a row of the table given whole.
MaterialHandBackOutcome handBackMaterials(const MaterialHandBack& row, const std::vector<QStringList>& ticked,
                                          const MaterialTarget& target);

// What the user reads about rows left ticked; empty when every row went in.
QString materialsLeftTicked(int code, PickerKind picker, const MaterialHandBackOutcome& outcome);

} // namespace dialogs
