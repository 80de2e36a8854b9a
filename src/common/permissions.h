#pragma once

#include <QList>
#include <QMap>
#include <QString>
#include <array>
#include <vector>

namespace app {

// Function ids 1..166 are the permission positions of the main window's
// commands; characters after the 166th of a permission string mean nothing.
inline constexpr int kFunctionCount = 166;
inline constexpr int kGrantedPageCount = 31;
inline constexpr int kFixedQueryItemCount = 14;

// Entry k (1..31) holds k while the function that grants page k of a
// multi-page window is granted, else 0. Entry 0 is unused.
using GrantedPages = std::array<int, kGrantedPageCount + 1>;
// Entry k (1..14) holds k while fixed query item k of the query tree is
// granted, else 0. Entry 0 is unused.
using FixedQueryItems = std::array<int, kFixedQueryItemCount + 1>;

// What one function shows on the main window. Toolbar buttons are named
// "Toolbar1_<index>", drop-down entries by their key.
struct FunctionControls {
    int functionId;
    const char* menuItem;     // nullptr: none
    int toolbarButton;        // 0: none
    const char* dropDownKey;  // nullptr: none
    int grantedPage;          // entry of GrantedPages, 0: none
    int fixedQueryItem;       // entry of FixedQueryItems, 0: none
};

// The function table, ids 1..166 in ascending order.
const std::vector<FunctionControls>& functionControls();

QString toolbarButtonName(int index);

// Only "1" grants, and only ids 1..166 within the string.
bool functionGranted(const QString& functionList, int functionId);

// Everything the permission string decides on the main window: each gated
// control by name with its shown state, and the two tables.
struct PermissionView {
    QMap<QString, bool> menuItems;
    QMap<QString, bool> toolbarButtons;   // only the gated buttons
    QMap<QString, bool> dropDownEntries;
    GrantedPages grantedPages{};
    FixedQueryItems fixedQueryItems{};
};

PermissionView functionPermissions(const QString& functionList);

// The entries of GrantedPages a permission string grants, ascending: what a
// login keeps as the session's page grants.
QList<int> grantedPageEntries(const QString& functionList);

// The functions that show a control (menu item, toolbar button or drop-down
// entry); empty for a control nothing gates.
QList<int> functionsShowing(const QString& control);

// The pages of a multi-page window that a range of GrantedPages entries
// offers back (entry firstEntry is page 0), in ascending order; the last one
// is the page offered last.
QList<int> offeredPages(const GrantedPages& pages, int firstEntry, int lastEntry);

} // namespace app
