#include "ui/book_frame.h"

#include "common/read_or.h"
#include "ui/entry_layout.h"
#include "ui/enter_walk.h"
#include "ui/fill_from_sql.h"
#include "ui/widgets.h"
#include "ui/window_registry.h"

#include <QComboBox>
#include <QDialog>
#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QSplitter>
#include <QTabWidget>
#include <QToolBar>
#include <QTreeWidget>
#include <QVBoxLayout>

namespace common {

void layOutBookFrame(QDialog& window, const QString& title, const QString& rootKey, const QString& rootText,
                     const std::vector<std::pair<QString, QString>>& nodes, QTabWidget* tabs,
                     const std::function<void(const QString& code)>& nodeClicked, int queryPage)
{
    auto* top = common::makeToolbar(QStringLiteral("Toolbar1"), {QStringLiteral("查询"), QStringLiteral("退出")},
                                    [&window, tabs, queryPage](const QString& caption) {
                                        if (caption == QStringLiteral("查询") && queryPage >= 0)
                                            showPageIfAvailable(tabs, queryPage);
                                        else
                                            window.reject();
                                    });
    auto* tree = new QTreeWidget;
    tree->setObjectName(QStringLiteral("Tree"));
    tree->setHeaderHidden(true);
    auto* root = new QTreeWidgetItem(tree, {rootText});
    root->setData(0, Qt::UserRole, rootKey);
    for (const auto& [key, text] : nodes) {
        auto* item = new QTreeWidgetItem(root, {text});
        item->setData(0, Qt::UserRole, key);
    }
    tree->expandAll();
    QObject::connect(tree, &QTreeWidget::itemClicked, &window, [nodeClicked](QTreeWidgetItem* item, int) {
        nodeClicked(item->data(0, Qt::UserRole).toString().mid(2));
    });

    auto* left = new QWidget;
    auto* leftLayout = new QVBoxLayout(left);
    auto* heading = new QLabel(title);
    heading->setObjectName(QStringLiteral("lblTitle"));
    leftLayout->addWidget(heading);
    leftLayout->addWidget(tree, 1);
    tabs->setObjectName(QStringLiteral("SSTab1"));
    auto* splitter = new QSplitter;
    splitter->addWidget(left);
    splitter->addWidget(tabs);
    splitter->setStretchFactor(1, 4);
    auto* layout = new QVBoxLayout(&window);
    layout->addWidget(top);
    layout->addWidget(splitter, 1);
    window.setStyleSheet(QStringLiteral("QLineEdit:enabled, QComboBox:enabled { background: #FFFFFF; } "
                                        "QLineEdit:focus, QComboBox:focus { background: #EFEFEF; }"));
    common::installEnterWalk(&window);
    common::keepCentredOnScreen(window);
}

void applyPages(QTabWidget* tabs, const app::WindowProfile& profile)
{
    if (profile.selectedPage < 0)
        return;
    for (int page = 0; page < tabs->count(); ++page)
        tabs->setTabEnabled(page, profile.visiblePages.contains(page));
    showPageIfAvailable(tabs, profile.selectedPage);
}

void showPageIfAvailable(QTabWidget* tabs, int page)
{
    if (page >= 0 && page < tabs->count() && tabs->isTabEnabled(page))
        tabs->setCurrentIndex(page);
}

void refillOnFocus(QComboBox* box, platform::Db& db, const QString& sql)
{
    common::refillOnEntry(box, [&db, sql] { return common::readOr([&] { return db.query(sql).texts(); }, QStringList()); });
}

} // namespace common
