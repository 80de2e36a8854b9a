/*
 * Turns a string of grants, one character per function, into what the main window's controls may
 * show, and answers the reverse question of which functions show a given control. One static table
 * ties each function to its menu item, toolbar button, drop-down entry, page and fixed query item.
 * The view of permissions and the reverse lookup both walk that table, then a short list of extra
 * menu items. The page helpers read the view's page slots, where a granted page holds its own
 * number and a refused one 0. No state changes between calls, so they can come in any order.
 */
#include "common/permissions.h"

namespace app {

namespace {

// Buttons that no permission hides: lock, unlock, exit, the query area and
// the two drop-downs whose entries carry the permissions instead. Button 7
// is hidden by design and nothing shows it.
bool toolbarButtonGated(int index)
{
    // A row without a button carries 0 and fails the lower bound, so it needs no test of its own.
    // Rows naming button 17 or 18 fail the upper bound: their grant shows through the drop-down
    // key alone.
    return index >= 5 && index <= 16 && index != 7;
}

// Menu items that a function shows besides its own: 退货管理 books sundry
// receipts, under the right of 零星材料入库管理.
struct ExtraMenuItem {
    int functionId;
    const char* menuItem;
};
// 35 has its own row in the table, with its own menu item. A row holds one menu item only, so the
// second one stands here; both loops over this list run after the table's.
constexpr ExtraMenuItem kExtraMenuItems[] = {{35, "mnuTh"}};

} // namespace

// Built once, on the first call, and kept until the program ends, so the reference returned stays
// valid. The names are string literals; callers test them for null before use.
const std::vector<FunctionControls>& functionControls()
{
    // A null name or a 0 means the function has no control of that sort; function 119 has none at
    // all. Rows stand in ascending function id, which functionsShowing passes on as the order of
    // its result. Several rows may name one button, as 11, 12 and 13 do with button 6. An id above
    // kFunctionCount would read as not granted, whatever the string holds, so a row added past it
    // needs that constant raised too.
    static const std::vector<FunctionControls> table = {
        {1, "mnuGdCsh", 0, nullptr, 0, 0},
        {2, "clsz", 0, nullptr, 0, 0},
        {3, "fileSZ", 0, nullptr, 0, 0},
        {4, "mnu_shjb", 0, nullptr, 0, 0},
        {5, "mnu_CzMm", 0, nullptr, 0, 0},
        {6, "mnu_News", 0, nullptr, 0, 0},
        {7, "fileCopy", 0, nullptr, 0, 0},
        {8, "fileReCopy", 0, nullptr, 0, 0},
        {9, "GZSHZH", 0, nullptr, 0, 0},
        {10, "ygxx", 0, nullptr, 0, 0},
        {11, "mnu_YGKqDj", 6, nullptr, 29, 0},
        {12, "mnu_YGKqYHz", 6, nullptr, 30, 0},
        {13, "mnu_YgkqDel", 6, nullptr, 31, 0},
        {14, "ygkh", 0, nullptr, 0, 0},
        {15, "mnu_HtZt", 0, nullptr, 0, 0},
        {16, "mnu_GcHtSpxm", 0, nullptr, 0, 0},
        {17, "mnu_GcHt", 0, nullptr, 0, 0},
        {18, "mnu_GcHtBgGL", 0, nullptr, 0, 0},
        {19, "mnu_GcHtSpGL", 0, nullptr, 0, 0},
        {20, "mnu_GcHtJlGL", 0, nullptr, 0, 0},
        {21, "mnu_GcHtZhCx", 0, nullptr, 0, 0},
        {22, "GYSDJ", 13, nullptr, 9, 0},
        {23, "GYSGJ", 13, nullptr, 10, 0},
        {24, "GYSJG", 13, nullptr, 11, 0},
        {25, "mnu_GxhtADD", 0, nullptr, 0, 0},
        {26, "mnu_GxHtFind", 0, nullptr, 0, 14},
        {27, "mnu_JHdj", 8, nullptr, 0, 0},
        {28, "mnu_JhZx", 0, nullptr, 0, 10},
        {29, "mnu_JHHb", 0, nullptr, 0, 11},
        {30, "mnu_ysdj", 0, nullptr, 0, 0},
        {31, "mnu_ysFind", 0, nullptr, 0, 12},
        {32, "munfileJCnew", 9, "dcrk", 0, 0},
        {33, "mnuDcOut", 11, "dcck", 0, 0},
        {34, "mnuDcBack", 12, "dctk", 0, 0},
        {35, "lxDj", 9, "lxrk", 0, 0},
        {36, "lxOut", 11, "lxck", 0, 0},
        {37, "mnuLxclTk", 12, "lxtk", 0, 0},
        {38, "mnu_Dczjzc", 10, "dczj", 0, 0},
        {39, "mnu_Lxzjzc", 10, "lxzj", 0, 0},
        {40, "munfileZLnew", 0, nullptr, 0, 0},
        {41, "mnu_sbzl", 0, nullptr, 0, 0},
        {42, "mnu_jydj", 0, nullptr, 0, 0},
        {43, "mnu_ghdj", 0, nullptr, 0, 0},
        {44, "mnu_jyfind", 0, nullptr, 0, 0},
        {45, "mnu_clbs", 0, nullptr, 14, 0},
        {46, "mnu_clbsFind", 0, nullptr, 15, 0},
        {47, "mnu_YclDb", 0, nullptr, 0, 0},
        {48, "mnu_Pd", 0, nullptr, 0, 0},
        {49, "mnuDc", 0, nullptr, 0, 2},
        {50, "mnu_zhcx", 0, nullptr, 0, 3},
        {51, "mnu_gdzcGz", 0, nullptr, 16, 0},
        {52, "mnu_gdzcZj", 0, nullptr, 17, 0},
        {53, "mnu_gdzctj", 0, nullptr, 18, 13},
        {54, "fileYL", 0, nullptr, 0, 0},
        {55, "mnu_RzXm", 0, nullptr, 0, 0},
        {56, "fileru_cz", 0, nullptr, 0, 0},
        {57, "mnu_Gz", 0, nullptr, 0, 0},
        {58, "mnu_Gzjs", 0, nullptr, 0, 0},
        {59, "mnu_gysfk", 0, nullptr, 0, 0},
        {60, "GYSJS", 0, nullptr, 0, 0},
        {61, "mnu_GxHtFKADD", 0, nullptr, 0, 0},
        {62, "mnu_GxHtJs", 0, nullptr, 0, 0},
        {63, "mnu_fbsfk", 0, nullptr, 0, 0},
        {64, "mnu_GcHtJsGL", 0, nullptr, 0, 0},
        {65, "mnu_dwwl", 0, nullptr, 0, 7},
        {66, "mnu_jk", 0, nullptr, 0, 0},
        {67, "mnu_hk", 0, nullptr, 0, 0},
        {68, "mnu_JkHkFind", 0, nullptr, 23, 5},
        {69, "mnu_Fkd", 0, nullptr, 0, 0},
        {70, "mnu_qtxm", 0, nullptr, 0, 0},
        {71, "qita", 0, nullptr, 0, 0},
        {72, "mnu_xjye", 0, nullptr, 24, 0},
        {73, "mnu_xjRj", 0, nullptr, 25, 8},
        {74, "mnu_Zhxx", 0, nullptr, 26, 0},
        {75, "mnu_bankC", 0, nullptr, 27, 0},
        {76, "mnu_bankCK", 0, nullptr, 28, 9},
        {77, "filejc", 0, nullptr, 0, 0},
        {78, "fileTj", 0, nullptr, 0, 0},
        {79, "mnuDcOutMx", 0, nullptr, 0, 0},
        {80, "mnuDcOutTj", 0, nullptr, 0, 0},
        {81, "mnuDcInMx", 0, nullptr, 0, 0},
        {82, "mnuDcInTj", 0, nullptr, 0, 0},
        {83, "fileyclbb", 0, nullptr, 0, 0},
        {84, "lxtj101", 0, nullptr, 0, 0},
        {85, "mnuLxInMx", 0, nullptr, 0, 0},
        {86, "mnuLxInTj", 0, nullptr, 0, 0},
        {87, "mnu_DczjzcMx", 0, nullptr, 0, 0},
        {88, "mnu_DczjzcTj", 0, nullptr, 0, 0},
        {89, "mnu_LxclzjzcMx", 0, nullptr, 0, 0},
        {90, "mnu_LxclzjzcTj", 0, nullptr, 0, 0},
        {91, "mnuzlMX", 0, nullptr, 0, 0},
        {92, "mnu_zlTj", 0, nullptr, 0, 0},
        {93, "mnu_zlclJyQd", 0, nullptr, 0, 0},
        {94, "mnu_zlsbmx", 0, nullptr, 0, 0},
        {95, "mnu_gdzlmx", 0, nullptr, 0, 0},
        {96, "mnu_cldbMx", 0, nullptr, 0, 1},
        {97, "signTable", 0, nullptr, 0, 0},
        {98, "mnu_yggzjsmx", 0, nullptr, 0, 0},
        {99, "mnu_gysfkmx", 0, nullptr, 0, 0},
        {100, "mnu_gysjsmx", 0, nullptr, 0, 0},
        {101, "mnu_ylmx", 0, nullptr, 0, 0},
        {102, "mnu_jkhkmx", 0, nullptr, 0, 0},
        {103, "mnu_FakMx", 0, nullptr, 0, 4},
        {104, "mnu_Bankbb", 0, nullptr, 0, 6},
        {105, "mnu_QtZcMx", 0, nullptr, 0, 0},
        {106, "mnu_QtZcTj", 0, nullptr, 0, 0},
        {107, "mnu_RzMx", 0, nullptr, 0, 0},
        {108, "mnu_XjrjzMx", 0, nullptr, 0, 0},
        {109, "mnu_YhrjzMx", 0, nullptr, 0, 0},
        {110, "mnu_rptHtBgMx", 0, nullptr, 0, 0},
        {111, "mnu_rptHtFkMx", 0, nullptr, 0, 0},
        {112, "mnu_rptHtSpMx", 0, nullptr, 0, 0},
        {113, "mnu_rptHtJlMx", 0, nullptr, 0, 0},
        {114, "mnu_rptHtJsMx", 0, nullptr, 0, 0},
        {115, "hgfhf", 14, nullptr, 0, 0},
        {116, nullptr, 5, nullptr, 0, 0},
        {117, nullptr, 15, nullptr, 0, 0},
        {118, nullptr, 16, nullptr, 0, 0},
        {119, nullptr, 0, nullptr, 0, 0},
        {120, nullptr, 18, "jh1", 0, 0},
        {121, nullptr, 18, "jh2", 0, 0},
        {122, nullptr, 18, "ys1", 0, 0},
        {123, nullptr, 18, "ys2", 0, 0},
        {124, nullptr, 18, "fbhtsh1", 0, 0},
        {125, nullptr, 18, "fbhtsh2", 0, 0},
        {126, nullptr, 18, "fbhtbgsh", 0, 0},
        {127, nullptr, 18, "fbhtjlsh", 0, 0},
        {128, nullptr, 18, "fbhtspsh", 0, 0},
        {129, nullptr, 18, "fbhtfksh1", 0, 0},
        {130, nullptr, 18, "fbhtfksh2", 0, 0},
        {131, nullptr, 18, "fbhtjssh1", 0, 0},
        {132, nullptr, 18, "fbhtjssh2", 0, 0},
        {133, nullptr, 18, "gxhtsh1", 0, 0},
        {134, nullptr, 18, "gxhtsh2", 0, 0},
        {135, nullptr, 18, "gxhtfksh1", 0, 0},
        {136, nullptr, 18, "gxhtfksh2", 0, 0},
        {137, nullptr, 18, "gxhtjssh1", 0, 0},
        {138, nullptr, 18, "gxhtjssh2", 0, 0},
        {139, nullptr, 18, "gysfksh1", 0, 0},
        {140, nullptr, 18, "gysfksh2", 0, 0},
        {141, nullptr, 18, "gysjssh1", 0, 0},
        {142, nullptr, 18, "gysjssh2", 0, 0},
        {143, nullptr, 18, "dcrksh", 0, 0},
        {144, nullptr, 18, "dczjsh", 0, 0},
        {145, nullptr, 18, "lxrksh", 0, 0},
        {146, nullptr, 18, "lxzjsh", 0, 0},
        {147, nullptr, 18, "qtzcsh1", 0, 0},
        {148, nullptr, 18, "qtzcsh2", 0, 0},
        {149, nullptr, 18, "gzsh1", 0, 0},
        {150, nullptr, 18, "gzsh2", 0, 0},
        {151, nullptr, 18, "gzjssh1", 0, 0},
        {152, nullptr, 18, "gzjssh2", 0, 0},
        {153, nullptr, 18, "jksh1", 0, 0},
        {154, nullptr, 18, "jksh2", 0, 0},
        {155, nullptr, 18, "hksh1", 0, 0},
        {156, nullptr, 18, "hksh2", 0, 0},
        {157, nullptr, 18, "fksh1", 0, 0},
        {158, nullptr, 18, "fksh2", 0, 0},
        {159, nullptr, 18, "sksh1", 0, 0},
        {160, nullptr, 18, "sksh2", 0, 0},
        {161, nullptr, 17, "AqGl", 0, 0},
        {162, nullptr, 17, "AqGd", 0, 0},
        {163, nullptr, 17, "ZlGl", 0, 0},
        {164, nullptr, 17, "ZlGd", 0, 0},
        {165, nullptr, 17, "AZHy", 0, 0},
        {166, nullptr, 17, "AZGd", 0, 0},
    };
    return table;
}

// Both directions of the lookup build the name here, so a key written into the view, such as
// Toolbar1_6, is the same text functionsShowing compares with.
QString toolbarButtonName(int index)
{
    return QStringLiteral("Toolbar1_%1").arg(index);
}

// Ids count from 1 and characters from 0: function 35 is read at index 34. A string too short to
// reach the function refuses it, as does any character other than 1.
bool functionGranted(const QString& functionList, int functionId)
{
    // The range tests come first because at() must not be called with an index outside the string.
    return functionId >= 1 && functionId <= kFunctionCount && functionId <= functionList.size()
        && functionList.at(functionId - 1) == u'1';
}

PermissionView functionPermissions(const QString& functionList)
{
    PermissionView view;
    // A refused control is still entered, as false or 0, so the view tells a refused control from
    // one no function governs.
    for (const FunctionControls& f : functionControls()) {
        const bool granted = functionGranted(functionList, f.functionId);
        if (f.menuItem)
            view.menuItems[QString::fromLatin1(f.menuItem)] = granted;
        if (f.dropDownKey)
            view.dropDownEntries[QString::fromLatin1(f.dropDownKey)] = granted;
        if (toolbarButtonGated(f.toolbarButton)) {
            // A button shared by several functions shows when at least one is granted, hence the
            // or instead of a plain assignment. With only 12 granted, button 6 goes false, true,
            // true over rows 11, 12 and 13; assigning would leave it hidden by row 13. This relies
            // on a new entry starting as false.
            bool& shown = view.toolbarButtons[toolbarButtonName(f.toolbarButton)];
            shown = shown || granted;
        }
        // The number doubles as index and value. Unlike the buttons, a slot is simply assigned, so
        // two rows naming the same page would leave the last one's grant standing.
        if (f.grantedPage)
            view.grantedPages[size_t(f.grantedPage)] = granted ? f.grantedPage : 0;
        if (f.fixedQueryItem)
            view.fixedQueryItems[size_t(f.fixedQueryItem)] = granted ? f.fixedQueryItem : 0;
    }
    for (const ExtraMenuItem& extra : kExtraMenuItems)
        view.menuItems[QString::fromLatin1(extra.menuItem)] = functionGranted(functionList, extra.functionId);
    return view;
}

// Accepts a menu item, a drop-down key or a toolbar button name: Toolbar1_6 gives 11, 12 and 13,
// and mnuTh gives 35. An empty list means that no permission governs the control, which holds for
// an ungated button such as Toolbar1_18 and for an unknown name alike.
QList<int> functionsShowing(const QString& control)
{
    QList<int> ids;
    for (const FunctionControls& f : functionControls()) {
        const bool shows = (f.menuItem && control == QLatin1String(f.menuItem))
            || (f.dropDownKey && control == QLatin1String(f.dropDownKey))
            || (toolbarButtonGated(f.toolbarButton) && control == toolbarButtonName(f.toolbarButton));
        if (shows)
            ids << f.functionId;
    }
    // The contains test keeps a function from being listed twice should its extra item also be the
    // one in its row.
    for (const ExtraMenuItem& extra : kExtraMenuItems)
        if (control == QLatin1String(extra.menuItem) && !ids.contains(extra.functionId))
            ids << extra.functionId;
    return ids;
}

// Gives the granted page numbers themselves, ascending, where offeredPages gives positions within
// a range.
QList<int> grantedPageEntries(const QString& functionList)
{
    const GrantedPages pages = functionPermissions(functionList).grantedPages;
    QList<int> entries;
    for (int entry = 1; entry <= kGrantedPageCount; ++entry)
        if (pages[size_t(entry)] == entry)
            entries << entry;
    return entries;
}

// The result counts from firstEntry, not from 1: for the range 9 to 11 with 9 and 11 granted it is
// 0 and 2. An empty range, or one with nothing granted, gives an empty list.
QList<int> offeredPages(const GrantedPages& pages, int firstEntry, int lastEntry)
{
    QList<int> out;
    // The range is clamped to the slots that stand for pages. Slot 0 must stay out, since a 0 in
    // it would equal its index and pass for a granted page. Only the loop is clamped: positions
    // are still taken from firstEntry as passed.
    for (int entry = std::max(firstEntry, 1); entry <= std::min(lastEntry, kGrantedPageCount); ++entry)
        if (pages[size_t(entry)] == entry)
            out << entry - firstEntry;
    return out;
}

} // namespace app
