#pragma once

#include "common/names.h"

#include <QList>
#include <QString>
#include <QStringList>

// What the general pick list 银行帐号查询 shows in each of its modes and what
// it hands back: one entry per mode, 0 to 26. Several modes share a list and
// differ only in what happens to the chosen row.
namespace dialogs {

// How a list keeps to the user's sites: by its own 工地名称, or by the
// 工地编号 of a site within them. Lists of records that belong to no site
// (suppliers, parties, projects, accounts) are not scoped.
enum class Scoping { None, BySiteName, BySiteNumber };

struct PickListSpec {
    int mode = 0;
    // The list: SELECT [DISTINCT] columns FROM table WHERE condition.
    QString table;
    QStringList columns;
    QString condition;          // a fixed condition of the list (the supplier kind), or empty
    Scoping scoping = Scoping::None;
    bool distinct = false;
    bool approvedBudgets = false;  // budgets of one site whose review row is effective
    QString orderBy;
    QStringList keywordColumns;  // the keyword may occur in any of them

    // The grid: titles with alignment marks, widths in twips.
    QString format;
    QList<int> widths;

    // The hand-back: the cells of the chosen row that go back, in order. For
    // modes without controls they are the picked value and second value the
    // caller reads; otherwise the caller's controls in `controls` receive
    // them, one each.
    QList<int> valueColumns;
    QStringList controls;
    // The windows that open the list in a mode with controls: the one that
    // opened it receives the values.
    QStringList windows;

    // The add button: the window where a record of the listed kind is
    // registered, the main-window menu item whose functions grant it, and the
    // message for a user who lacks them. Empty window: the button only lists
    // again.
    QString addWindow;
    QString addMenuItem;
    QString addDenied;
};

// The entry of a mode; null outside 0 to 26.
const PickListSpec* pickListSpec(int mode);

inline constexpr int kPickListModeCount = names::pick_list::kModeCount;

} // namespace dialogs
