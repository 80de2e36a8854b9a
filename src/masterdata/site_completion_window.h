#pragma once

#include "masterdata/site_completion_store.h"

#include <QDialog>

class QTableWidget;
class QTreeWidget;
class QTreeWidgetItem;

namespace platform {
class Db;
class Prompter;
}

namespace masterdata {

// FrmShowGd, "工地完结设置": every project and, for the project last
// chosen, its sites, each with a tick for "in progress". 确定 writes the
// ticks of both lists; unticked rows drop out of the lists users choose from.
class SiteCompletionWindow : public QDialog {
    Q_OBJECT
public:
    SiteCompletionWindow(platform::Db& db, platform::Prompter& prompter, const common::Session& session,
                         QWidget* parent = nullptr);

private:
    void loadProjectList();
    void loadProjectGrid();
    void showProjectSites(const QString& projectName);
    void saveCompletionFlags();
    void projectTicked(QTreeWidgetItem* item);
    static QTreeWidget* checkList(const QString& name, const QString& nameHeader);
    static void fillCheckList(QTreeWidget* list, const std::vector<CompletionRow>& rows);
    static std::vector<CompletionRow> ticks(const QTreeWidget* list);

    platform::Prompter& prompter_;
    SiteCompletionStore store_;
    QTreeWidget* listXm_;
    QTreeWidget* list_;
    QTableWidget* msf_;
};

} // namespace masterdata
