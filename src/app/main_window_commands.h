#pragma once

#include "ui/window_registry.h"

#include <QList>
#include <QString>
#include <vector>

namespace app {

// Caller codes the main window hands to the windows that serve several of
// its commands; the window reads them from its profile.
namespace caller {
inline constexpr int kBackup = 1;             // 数据库备份与恢复: backup
inline constexpr int kRestore = 2;            // 数据库备份与恢复: restore
inline constexpr int kTransferDetail = 2;     // 材料调拨查询 as the transfer detail query
inline constexpr int kOtherExpenses = 1;      // 支出项目登记, 其它支出明细报表, 其它支出统计报表: "其它支出"
inline constexpr int kReceipts = 2;           // the same windows for receipts: "入帐"
inline constexpr int kWagePayments = 1;       // 付款记录报表 on employees' wages (员工)
inline constexpr int kSupplierPayments = 2;   // 付款记录报表 on suppliers (供应商)
// 合同报表 takes the report kind itself: 1 changes, 2 payments, 3 claims,
// 4 rewards, 5 settlements.
} // namespace caller

enum class CommandAction {
    Open,           // the window by its name through the registry
    Lock,
    Unlock,
    Exit,
    ShowQueryArea,
    VisaTemplate,
    Help,
    Link,           // one of the maker's web pages
    Nothing,
};

enum class PageSelection { None, Fixed, LastOffered };
enum class WindowState { Keep, Normal, Maximised };

// One command of the main window: a menu item, a toolbar button
// ("Toolbar1_<index>") or a toolbar drop-down entry (its key).
struct MainCommand {
    QString name;
    QString caption;
    CommandAction action = CommandAction::Open;
    QString window;                 // registry name
    WindowProfile profile = {};     // caption, hidden controls, caller code, modeless
    QList<int> functions = {};      // any of them grants it; empty: nothing gates it
    bool resetQueryPanel = false;   // the query panel is cleared first
    bool resetsNoticeTicks = true;  // the notice count restarts once the window closes
    // Multi-page windows: the GrantedPages entries their pages come from
    // (firstPageEntry is page 0) and the page to select.
    int firstPageEntry = 0;
    int lastPageEntry = 0;
    PageSelection selection = PageSelection::None;
    int selectedPage = 0;
    // The state the window is brought up in.
    WindowState state = WindowState::Keep;
    QString question = {};          // asked first; "No" ends the command
    QString link = {};              // Link: key of the address in the settings
};

const std::vector<MainCommand>& mainCommands();
const MainCommand* findCommand(const QString& name);

// The menu bar in menu order. A group or sub-group holds the entries that
// name it as parent; "审核中心" is a command item on the menu bar itself.
enum class MenuEntryKind { Group, SubGroup, Item, Separator };
struct MenuEntry {
    MenuEntryKind kind;
    QString name;
    QString caption;
    QString parent = {};            // empty: on the menu bar
    bool hiddenByDesign = false;    // shown by no permission, has no command
};
const std::vector<MenuEntry>& menuLayout();

// Groups and the command item that the lock disables and a login enables.
QStringList lockableMenuEntries();

struct DropDownEntry {
    QString key;
    QString caption;
    QString tag = {};
};
struct ToolbarButton {
    int index;
    QString caption;
    QString toolTip = {};
    QList<DropDownEntry> entries = {};   // a drop-down: its face does nothing
    bool hiddenByDesign = false;
};
const std::vector<ToolbarButton>& toolbarLayout();

// The eight workflow diagrams under the share folder, by button index.
QStringList workflowDiagrams();

// Our help file under the share folder, and the settings that hold the
// maker's web addresses (group [links] of settings.ini in the data root).
QString helpFile();
QString linkAddress(const QString& key);

} // namespace app
