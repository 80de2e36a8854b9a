#pragma once

// The book frame: what a window of entry pages shares around them (cash,
// bank, loans and repayments, fixed assets): the page tree on the left,
// 查询 and 退出 along the top, the pages the opener grants and the one it
// brings to the front, and the boxes that refill their list when they take
// the focus.

#include <QString>
#include <QStringList>
#include <functional>
#include <utility>
#include <vector>

class QComboBox;
class QDialog;
class QTabWidget;
class QTreeWidget;
class QWidget;

namespace app { struct WindowProfile; }
namespace platform { class Db; }

namespace common {

// Tree, toolbar and tabs laid out in the window; a tree node's key without
// its first two characters ("bh01" -> "01") is handed to `nodeClicked`.
// The toolbar's 查询 brings `queryPage` to the front when it is granted;
// without one (-1) it closes the window, as 退出 does.
void layOutBookFrame(QDialog& window, const QString& title, const QString& rootKey, const QString& rootText,
                     const std::vector<std::pair<QString, QString>>& nodes, QTabWidget* tabs,
                     const std::function<void(const QString& code)>& nodeClicked, int queryPage = -1);

// The pages the main window grants are enabled, the others not; without a
// page to show (another window opened it) every page is offered.
void applyPages(QTabWidget* tabs, const app::WindowProfile& profile);

// Brings `page` to the front when the opener granted it.
void showPageIfAvailable(QTabWidget* tabs, int page);

// Fills the box's list from the statement's first column each time it takes
// the focus; what it shows stays.
void refillOnFocus(QComboBox* box, platform::Db& db, const QString& sql);

} // namespace common
