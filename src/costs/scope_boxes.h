#pragma once

#include "costs/cost_store.h"

#include <QObject>
#include <QString>

class QComboBox;
class QWidget;

namespace platform { class Prompter; }

namespace costs {

// What the project and site boxes do in both statistics windows that have
// them (收支平衡查询, FrmCbDb): the project list, the site list of the
// project left, "choose a project first", and the rule that names are
// chosen from the lists (a typed key empties the box first).
class ScopeBoxes : public QObject {
    Q_OBJECT
public:
    ScopeBoxes(CostStore& store, platform::Prompter& prompter, QWidget& window);

    QComboBox* project() const { return project_; }
    QComboBox* site() const { return site_; }
    void fillProjects();

    static inline const QString kChooseProjectFirst = QStringLiteral("请先选择工程项目名称！");

Q_SIGNALS:
    // A site was chosen from the list.
    void siteChosen();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void fillSites();

    CostStore& store_;
    platform::Prompter& prompter_;
    QComboBox* project_ = nullptr;
    QComboBox* site_ = nullptr;
};

} // namespace costs
