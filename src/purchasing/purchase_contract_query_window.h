#pragma once

// 供销合同综合查询: the read-only overview of the purchase contracts of the
// user's sites. The list on the left finds contracts by supplier or number;
// a click shows the contract as a form, its lines against what was received
// on it, and, once settled, its settlement; the tabs below list the receipts
// booked on it and its payments when they are chosen. 查看合同文本 opens
// the contract's text: the copy fetched earlier, or else the host's.

#include <QDialog>

#include <memory>

class QButtonGroup;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class QRadioButton;
class QTabWidget;
class QTableWidget;
class QTimer;
class QToolBar;

namespace common { class Session; }
namespace platform {
class Db;
class Prompter;
}

namespace purchasing {

class PurchaseContractQueryStore;
struct ContractQueryLines;

class PurchaseContractQueryWindow : public QDialog {
    Q_OBJECT
public:
    // An empty data root stands for the program's own.
    PurchaseContractQueryWindow(platform::Db& db, platform::Prompter& prompter, const common::Session& session,
                                QString dataRoot = {}, QWidget* parent = nullptr);
    ~PurchaseContractQueryWindow() override;

    static inline const QString kNoLines = QStringLiteral("该合同没有材料明细,请检查！");
    static inline const QString kChooseContract = QStringLiteral("请在合同列表中选择对应的合同后，再操作次功能！");
    static inline const QString kTabFailed = QStringLiteral("%1读取失败，请稍后再试！");
    static inline const QString kFetching = QStringLiteral("正在接受 主机的响应");
    // A typed search runs once the typing pauses this long.
    static constexpr int kSearchDelayMs = 300;

private:
    void build();
    QWidget* buildList();
    QWidget* buildContractForm();
    QWidget* buildTabs();
    void command(const QString& caption);
    void clearContractQuery();
    void loadContractList(const QString& text = {});
    void showContract(int row);
    void clearSettlement();
    void showLines(const ContractQueryLines& lines);
    void showSettlement();
    void loadTab(int tab);
    void openContractText();
    QString contractNumber() const;

    platform::Db& db_;
    platform::Prompter& prompter_;
    const common::Session& session_;
    QString dataRoot_;
    std::unique_ptr<PurchaseContractQueryStore> store_;

    QToolBar* toolbar1_ = nullptr;
    QLineEdit* search_ = nullptr;
    QTimer* searchDelay_ = nullptr;
    QTableWidget* contracts_ = nullptr;
    QWidget* fields_[23] = {};
    QRadioButton* settledOptions_[2] = {};
    QButtonGroup* settledGroup_ = nullptr;
    QPushButton* findFile_ = nullptr;
    QLabel* status_ = nullptr;
    QTableWidget* lines_ = nullptr;
    QTabWidget* tabs_ = nullptr;
    QTableWidget* receipts_ = nullptr;
    QTableWidget* payments_ = nullptr;
    QLineEdit* settlement_[16] = {};
};

} // namespace purchasing
