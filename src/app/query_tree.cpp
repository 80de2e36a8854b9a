/*
 * Builds the query tree from the user's permissions and tells what a chosen query opens.
 * queryTreeNodes makes a flat list with the groups first, and fillQueryTree turns it into widget
 * items, relying on that order to find each parent. A chosen item's text is then the key for
 * queryTreeWindow and queryTreeCommand, which know different texts. The texts in the tables here
 * therefore have to stay identical to each other, character for character.
 */
#include "app/query_tree.h"

#include "common/names.h"
#include "common/read_or.h"
#include "platform/db/db.h"

#include <QApplication>
#include <QMap>
#include <QStyle>
#include <QTreeWidget>
#include <map>

namespace app {

namespace {

struct Group {
    const char* key;
    const char* text;
};

// The order here is the order in the tree. The keys are repeated in groupOfPosition and
// kFixedItems; a node whose group key is missing here gets no tree item.
const Group kGroups[] = {{"Ry", "人员查询"}, {"Cl", "材料查询"}, {"Cw", "财务查询"}, {"Qt", "其它查询"}};

// Positions 1-4, 5-14, 15-22 and 23 upwards form the four groups, so position 15 is the first
// under "Cw" and its node key is "Cw15".
QString groupOfPosition(int m)
{
    if (m <= 4)
        return QStringLiteral("Ry");
    if (m <= 14)
        return QStringLiteral("Cl");
    if (m <= 22)
        return QStringLiteral("Cw");
    return QStringLiteral("Qt");
}

// The group is a key from kGroups. The item number is the place in the table counted from 1, and
// it becomes part of the node key, so inserting a row renumbers those after it.
struct FixedItem {
    const char* text;
    const char* group;
};

// By slot 1..14; the texts are those the query panel compares with
// ("单位外来查询" is spelled so there too).
const FixedItem kFixedItems[kFixedQueryItemCount] = {
    {"原材料调拨查询", "Cl"}, {"原材料库存查询", "Cl"},   {"工地材料综合查询", "Cl"},
    {"罚款明细查询", "Cw"},   {"借款还款查询", "Cw"},     {"银行存取款查询", "Cw"},
    {"单位外来查询", "Cw"},   {"现金日记账查询", "Cw"},   {"银行日记账查询", "Cw"},
    {"采购计划执行情况查询", "Qt"}, {"采购计划综合查询", "Qt"}, {"预算执行情况查询", "Qt"},
    {"固定资产统计", "Qt"},   {"供销合同综合查询", "Qt"},
};

// One read of the catalogue instead of one per granted item.
QMap<int, QString> queryItemNames(platform::Db& db)
{
    // Keyed by FunctionID. The range excludes 1100 itself and includes 1127, which matches
    // positions 1 to 27.
    QMap<int, QString> names;
    const platform::Rows rows = db.query(
        QStringLiteral("SELECT FunctionID, FunctionName FROM 系统功能表 WHERE FunctionID > ? AND FunctionID <= ? "
                       "ORDER BY FunctionID"),
        {kFirstQueryItemId, kFirstQueryItemId + kQueryItemCount});
    for (int i = 0; i < rows.size(); ++i)
        names.insert(rows.at(i, 0).toInt(), rows.at(i, 1).toString());
    return names;
}

} // namespace

std::vector<QueryNode> queryTreeNodes(platform::Db& db, const QString& queryList, const FixedQueryItems& fixedItems)
{
    std::vector<QueryNode> nodes;
    for (const Group& g : kGroups)
        nodes.push_back({QString::fromLatin1(g.key), QString::fromUtf8(g.text), {}});

    QList<int> granted;
    // Position M is the character at index M - 1. A short string grants nothing beyond its end,
    // and characters after the 27th are ignored. "10001" grants positions 1 and 5, which become
    // "Ry1" with the name of 1101 and "Cl5" with the name of 1105.
    for (int m = 1; m <= std::min<int>(kQueryItemCount, int(queryList.size())); ++m)
        if (queryList.at(m - 1) == u'1')
            granted << m;
    if (!granted.isEmpty()) {
        // Unread, the catalogued items stay out; the fixed ones need no database.
        common::tryDb([&] {
            // Read before the loop adds a node, so a failed query cannot leave half of the
            // catalogued items in the list.
            const QMap<int, QString> names = queryItemNames(db);
            for (int m : granted) {
                const QString group = groupOfPosition(m);
                nodes.push_back({group + QString::number(m), names.value(kFirstQueryItemId + m), group});
            }
        });
    }

    // Slots count from 1, and element 0 of fixedItems is not read. The slot gives only the order;
    // the value in it chooses the item.
    for (int slot = 1; slot <= kFixedQueryItemCount; ++slot) {
        const int item = fixedItems[size_t(slot)];
        // Zero or any other number outside the table means no node for this slot.
        if (item < 1 || item > kFixedQueryItemCount)
            continue;
        const FixedItem& fixed = kFixedItems[item - 1];
        const QString group = QString::fromLatin1(fixed.group);
        // Value 5 takes kFixedItems[4] and gives "Cw5". These numbers share the key space with the
        // catalogued positions but do not collide: fixed items use Cl1-3, Cw4-9 and Qt10-14,
        // catalogued ones Cl5-14, Cw15-22 and Qt23-27. Keep that when extending either table.
        nodes.push_back({group + QString::number(item), QString::fromUtf8(fixed.text), group});
    }
    return nodes;
}

void fillQueryTree(QTreeWidget& tree, const std::vector<QueryNode>& nodes)
{
    tree.setUpdatesEnabled(false);
    // Deletes the old items, so pointers to them held elsewhere are no longer valid.
    tree.clear();
    const QIcon groupIcon = QApplication::style()->standardIcon(QStyle::SP_DirIcon);
    const QIcon queryIcon = QApplication::style()->standardIcon(QStyle::SP_FileIcon);
    // Filled as group nodes pass by, so a group has to come before its queries; a query whose
    // group is not yet known is left out.
    QMap<QString, QTreeWidgetItem*> groups;
    for (const QueryNode& node : nodes) {
        QTreeWidgetItem* item = nullptr;
        if (node.parentKey.isEmpty()) {
            item = new QTreeWidgetItem(&tree, QStringList{node.text});
            item->setIcon(0, groupIcon);
            groups.insert(node.key, item);
        } else if (QTreeWidgetItem* parent = groups.value(node.parentKey)) {
            item = new QTreeWidgetItem(parent, QStringList{node.text});
            item->setIcon(0, queryIcon);
        }
        if (item)
            item->setData(0, Qt::UserRole, node.key);
    }
    tree.expandAll();
    tree.setUpdatesEnabled(true);
}

QString queryNodeKey(const QTreeWidgetItem& item)
{
    return item.data(0, Qt::UserRole).toString();
}

std::optional<QueryTreeWindow> queryTreeWindow(const QString& itemText)
{
    namespace W = names::window;
    namespace S = names::settle_query_mode;
    // A register opened from here lists, shows and prints: its store writes
    // nothing and the buttons that would write are off its toolbar.
    static const QStringList partyWrites = {"添加", "删除", "保存", "刷新"};
    static const QStringList contractWrites = {"添加", "删除", "保存", "扫描件", "重置"};
    static const QStringList adjustmentWrites = {"添加", "删除", "保存"};
    static const QStringList settlementWrites = {"添加", "删除", "结算"};
    // window is a reference and hidden a pointer, so what they refer to must live as long as the
    // static table below; the button lists are static for that reason.
    struct Row {
        const char* item;
        const QString& window;
        const char* caption;    // empty: the window's own
        bool modeless;
        bool readOnly;
        int callerCode = 0;
        const QStringList* hidden = nullptr;
    };
    // Members left out at the end of a row mean caller code 0 and no hidden buttons. The 2 in the
    // transfer row equals caller::kTransferDetail and has to change with it.
    static const Row rows[] = {
        {"总(分)包合同主体查询", W::kContractParties, "", false, true, 0, &partyWrites},
        {"总(分)包合同查询", W::kContracts, "", false, true, 0, &contractWrites},
        {"总(分)包合同变更查询", W::kContractChanges, "", false, true, 0, &adjustmentWrites},
        {"总(分)包合同索赔查询", W::kContractClaims, "", false, true, 0, &adjustmentWrites},
        {"总(分)包合同奖励查询", W::kContractRewards, "", false, true, 0, &adjustmentWrites},
        {"总(分)包合同结算查询", W::kContractSettlements, "", false, true, 0, &settlementWrites},
        // The plain query: a chosen row shows in the detail panel, nothing
        // is handed back or written, whichever picker used the window last.
        {"供应商结算查询", W::kSettlementQuery, "", false, true, S::kShow},
        // Beside the main window, which stays usable.
        {"租赁机械设备查询", W::kMachineryRentalReport, "租赁设备明细查询", true, false},
        {"原材料调拨查询", W::kTransferQuery, "调拨明细查询", false, true, 2},
        {"原材料库存查询", W::kStockQuery, "", false, false},
        {"工地材料综合查询", W::kSiteMaterialSummary, "", false, false},
        {"罚款明细查询", W::kFineReport, "", false, false},
        {"银行存取款查询", W::kBankDepositReport, "", false, false},
        {"单位外来查询", W::kCounterpartAccounts, "", false, false},
        {"采购计划执行情况查询", W::kPlanExecutionQuery, "", false, false},
        {"采购计划综合查询", W::kPlanQuery, "", false, false},
        {"预算执行情况查询", W::kBudgetExecutionQuery, "", false, false},
        {"供销合同综合查询", W::kPurchaseContractQuery, "", false, false},
    };
    // Compared exactly, as the panel's items are.
    for (const Row& row : rows)
        if (itemText == QString::fromUtf8(row.item)) {
            QueryTreeWindow own{row.window, {}};
            own.profile.caption = QString::fromUtf8(row.caption);
            own.profile.modeless = row.modeless;
            own.profile.readOnly = row.readOnly;
            if (row.hidden)
                own.profile.hiddenButtons = *row.hidden;
            own.profile.callerCode = row.callerCode;
            return own;
        }
    // Also the result for the texts that queryTreeCommand knows. Each text in kFixedItems is found
    // by exactly one of the two functions.
    return std::nullopt;
}

// The tab items open the menu command's window with its tabs: those the
// user's functions grant in the command's range, the command's tab current.
QString queryTreeCommand(const QString& itemText)
{
    // The values are command names as strings, so renaming a menu command means changing it here
    // as well.
    static const std::map<QString, QString> commands = {
        {QStringLiteral("借款还款查询"), QStringLiteral("mnu_JkHkFind")},
        {QStringLiteral("现金日记账查询"), QStringLiteral("mnu_xjRj")},
        {QStringLiteral("银行日记账查询"), QStringLiteral("mnu_bankCK")},
        {QStringLiteral("固定资产统计"), QStringLiteral("mnu_gdzctj")},
    };
    const auto found = commands.find(itemText);
    return found == commands.end() ? QString() : found->second;
}

} // namespace app
