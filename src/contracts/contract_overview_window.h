#pragma once

// 工程合同综合查询: the read-only overview of the main and sub-contracts of
// the user's projects. The list on the left (effective contracts at
// opening; 查询 filters by type, project, site and party B in any review
// state) shows a clicked contract on the right: its header, both parties,
// its lines and, once settled, its settlement; the tabs below list its
// effective claims, changes, rewards and payments when chosen. The contract
// shown is the one in Txt0; choosing another clears every tab and grid.

#include "ui/printing.h"

#include <QDialog>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

class QLabel;
class QLineEdit;
class QPushButton;
class QRadioButton;
class QTabWidget;
class QTableWidget;
class QToolBar;

namespace common { class Session; }
namespace platform {
class Db;
class Prompter;
}

namespace contracts {

class ContractOverviewStore;

struct ContractOverviewLinks {
    // 银行帐号查询 in the modes of 工程项目选取, 工地项目选取, 分包商选取:
    // the picked name, nothing when the list was closed.
    std::function<std::optional<QString>(QWidget& window)> pickProject;
    std::function<std::optional<QString>(QWidget& window)> pickSite;
    std::function<std::optional<QString>(QWidget& window)> pickParty;
    // 打印查看明细 of a tab (1 claims .. 5 payments) for the contract; empty:
    // the print is not in this program yet.
    std::function<void(QWidget& window, int tab, const QString& contract, const common::ReportOutput& output)> printTab;
};

class ContractOverviewWindow : public QDialog {
    Q_OBJECT
public:
    // An empty data root stands for the program's own.
    ContractOverviewWindow(platform::Db& db, platform::Prompter& prompter, const common::Session& session,
                           ContractOverviewLinks links, QString dataRoot = {}, QWidget* parent = nullptr,
                           common::PrinterProbe printerProbe = common::systemHasPrinter);
    ~ContractOverviewWindow() override;

    void setPrintOutput(const common::ReportOutput& output) { printOutput_ = output; }

    static inline const QString kChooseToPrint = QStringLiteral("请在左侧选择对应的合同，再进行打印！");
    static inline const QString kChooseForText = QStringLiteral("请在合同列表中选择对应的合同后，再操作次功能！");
    static inline const QString kFetching = QStringLiteral("正在接受 主机的响应");

private:
    void build();
    QWidget* buildFilter();
    QWidget* buildView();
    QWidget* buildTabs();
    void command(const QString& caption);
    void pick(int box);
    void runFilter();
    void showList(const std::vector<QStringList>& rows);
    void ClearContractView();
    void showContract(int row);
    void ShowContractParty(int firstBox, const QString& partyNumber);
    bool LoadSettlementSummary();
    void loadTab(int tab);
    void printLines();
    void printTab(int tab);
    void openContractText();
    QString contractNumber() const;

    platform::Db& db_;
    platform::Prompter& prompter_;
    const common::Session& session_;
    ContractOverviewLinks links_;
    QString dataRoot_;
    common::PrinterProbe printerProbe_;
    common::ReportOutput printOutput_;
    std::unique_ptr<ContractOverviewStore> store_;

    QToolBar* toolbar1_ = nullptr;
    QLineEdit* filters_[3] = {};
    QRadioButton* types_[3] = {};
    QTableWidget* list_ = nullptr;
    QLineEdit* fields_[29] = {};
    QRadioButton* settledOptions_[2] = {};
    QTableWidget* lines_ = nullptr;
    QTabWidget* tabs_ = nullptr;
    QTableWidget* tabGrids_[5] = {};
    QLineEdit* settlement_[20] = {};
    QPushButton* findFile_ = nullptr;
    QLabel* status_ = nullptr;
};

} // namespace contracts
