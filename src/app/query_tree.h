#pragma once

#include "common/permissions.h"
#include "ui/window_registry.h"

#include <QString>
#include <optional>
#include <vector>

class QTreeWidget;
class QTreeWidgetItem;

namespace platform { class Db; }

namespace app {

// One node of the main window's query tree. Group nodes have no parent key;
// a query node's key is its group's key and its item number. The query panel
// finds a query by the node's text alone.
struct QueryNode {
    QString key;
    QString text;
    QString parentKey;
};

// Only positions 1..27 of the query permission string mean anything: item
// 1100 + M, in its group by position.
inline constexpr int kQueryItemCount = 27;
inline constexpr int kFirstQueryItemId = 1100;

// The nodes the user may see, in tree order: the four groups, then the
// catalogued items his query permission string grants (their names read from
// the function catalogue; a missing name gives an empty text), then the fixed
// items his function permissions grant. When the catalogue cannot be read the
// catalogued items are left out and the fixed ones still come.
std::vector<QueryNode> queryTreeNodes(platform::Db& db, const QString& queryList, const FixedQueryItems& fixedItems);

// Replaces the tree's nodes and expands them all. A node keeps its key in
// Qt::UserRole of column 0.
void fillQueryTree(QTreeWidget& tree, const std::vector<QueryNode>& nodes);
QString queryNodeKey(const QTreeWidgetItem& item);

// A query item that opens a window of its own, under its own profile,
// instead of the query panel; nothing for the panel's queries.
struct QueryTreeWindow {
    QString window;
    WindowProfile profile;
};
std::optional<QueryTreeWindow> queryTreeWindow(const QString& itemText);

// A query item that does exactly what a menu command does (the same window,
// tabs and grants): the command's name, or empty.
QString queryTreeCommand(const QString& itemText);

} // namespace app
