#pragma once

#include "costs/cost_figures.h"
#include "costs/cost_store.h"

#include <QObject>
#include <QString>

class QComboBox;
class QLayout;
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
    // The material method (CmbFs), nothing chosen at first.
    QComboBox* method() const { return method_; }
    MaterialMethod chosenMethod() const;
    // The three boxes with their captions, in one row.
    QLayout* row() const;
    void fillProjects();

    static inline const QString kReceiptNote = QStringLiteral(
        "2、如果您在材料统计方式中选择的是按入库，并发现实际入库成本与该功能统计出来的结果有很大出入，"
        "请检查在材料模块所涉及到的供应商是否全部在供应商管理模块中登记。软件要求必须全部登记进供应商目录。");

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
    QComboBox* method_ = nullptr;
};

} // namespace costs
