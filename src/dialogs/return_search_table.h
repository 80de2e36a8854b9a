#pragma once

#include <QString>
#include <QStringList>
#include <vector>

// The callers of 租赁材料查询, one row per caller code: how the dialog is
// labelled for that window, which table it searches, by which person column,
// and the columns it hands back in the caller's grid order. A window that
// is not in the program yet keeps its row marked so; its own step wires it.
namespace dialogs {

struct ReturnSearchCaller {
    int code = 0;
    QString window;               // the window that opens the dialog with this code
    bool windowBuilt = false;
    QString caption;              // the dialog's title
    QString departmentLabel;      // Label11
    QString personLabel;          // Label15
    bool departmentLocked = false;
    QString materialClass;        // the names listed in Cmb2
    QString table;                // searched
    QString personColumn;
    QString fixedCondition;       // program text, no outside value; empty: none
    QStringList columns;          // handed back after the row number, in order
    // Handed back in place of the column of that name: itself less `lessColumn`
    // (what is still out on a loan).
    QString remainderColumn = {};
    QString lessColumn = {};
};

const std::vector<ReturnSearchCaller>& returnSearchCallers();
// The row of a code; null when no window calls with it.
const ReturnSearchCaller* returnSearchCaller(int code);

} // namespace dialogs
