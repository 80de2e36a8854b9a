#pragma once

// 固定资产管理: the purchase page, the stay page and the statistics page of
// fixed assets, a tree that switches between them and the list of every
// asset beside it. The pages the user's functions grant (51, 52, 53) can be
// selected; the stores check the same functions at every write.

#include "assets/asset_statistics.h"
#include "assets/fixed_asset_store.h"
#include "ui/printing.h"

#include <QDialog>
#include <functional>
#include <map>
#include <optional>

class QComboBox;
class QDateEdit;
class QLineEdit;
class QTabWidget;
class QTableWidget;
class QToolBar;
class QTreeWidget;
class QTreeWidgetItem;

namespace platform { class Prompter; }
namespace app { struct WindowProfile; }

namespace assets {

// The shared dialogs the window opens, given by its registration.
struct AssetLinks {
    std::function<void(QWidget& window, int callerCode)> pickSite;   // writes CmbZC5, CmbZJ0 or CmbTj0
    std::function<std::optional<std::pair<QString, QString>>(QWidget& window)> pickBankAccount;
    common::ReportOutput output;   // where vouchers and the statistics print
};

class FixedAssetWindow : public QDialog {
    Q_OBJECT
public:
    FixedAssetWindow(platform::Db& db, platform::Prompter& prompter, const common::Session& session, AssetLinks links,
                     QWidget* parent = nullptr);

    enum Page { PurchasePage = 0, StayPage = 1, StatisticsPage = 2 };
    // The pages granted (all when the profile names none) and the one shown.
    void applyProfile(const app::WindowProfile& profile);

    static inline const QString kAskNext = QStringLiteral("保存成功，是否继续添加下一条记录?");
    static inline const QString kAskPurchaseVoucher = QStringLiteral("是否打印固定资产登记单?");
    static inline const QString kAskStayVoucher = QStringLiteral("是否打印折旧单据?");
    static inline const QString kAskDeletePurchase = QStringLiteral("确定要删除该固定资产登记记录吗？");
    static inline const QString kAskDeleteStay = QStringLiteral("确定要删除该固定资产折旧记录吗？");
    static inline const QString kChooseAsset = QStringLiteral("请选择资产编号！");
    static inline const QString kNumbersOnly = QStringLiteral("必须为数字!");

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void buildFrame();
    QWidget* buildPurchasePage();
    QWidget* buildStayPage();
    QWidget* buildStatisticsPage();
    void watch(QWidget* field);

    void setUp();
    void purchaseTool(const QString& caption);
    void stayTool(const QString& caption);
    void resetPurchasePage(bool reload);
    void resetStayPage(bool reload);
    void loadPurchases();
    void loadStays();
    void showPurchase(int row);
    void showStay(int row);
    Purchase enteredPurchase() const;
    Stay enteredStay() const;
    void savePurchase();
    void saveStay();
    void startPurchase();
    void chooseAsset(const QString& number, double quantityFree);
    void assetChosen();
    void assetListClicked(int row);
    void proposeDepreciation();
    void focusField(const common::Refusal& refusal);
    void runStatistics();
    void clearStatistics();
    void printStatistics();
    void printVoucher(const std::function<QString()>& fill, const QString& base);
    void nodeClicked(QTreeWidgetItem* item);

    platform::Db& db_;
    platform::Prompter& prompter_;
    const common::Session& session_;
    AssetLinks links_;
    FixedAssetStore store_;
    AssetStatisticsStore statistics_;

    QTreeWidget* tree_ = nullptr;
    QTableWidget* assetList_ = nullptr;   // MSF
    QTabWidget* tabs_ = nullptr;

    QToolBar* purchaseBar_ = nullptr;
    QTableWidget* purchaseList_ = nullptr;
    std::map<QString, ListedPurchase> listedPurchases_;
    QLineEdit* zc_[7] = {};
    QComboBox* zcCombo_[6] = {};
    QDateEdit* purchaseDate_ = nullptr;
    QLineEdit* bank_ = nullptr;
    QLineEdit* account_ = nullptr;
    QWidget* findBank_ = nullptr;
    int purchaseMode_ = 0;   // 0 idle, 1 new, 2 listed row shown
    QString shownPurchaseVersion_;

    QToolBar* stayBar_ = nullptr;
    QTableWidget* stayList_ = nullptr;
    std::map<QString, Stay> listedStays_;
    QLineEdit* zj_[7] = {};
    QComboBox* zjCombo_[3] = {};
    QDateEdit* entryDate_ = nullptr;
    QLineEdit* exitDate_ = nullptr;   // dtptxt
    int stayMode_ = 0;
    QString chosenAsset_;   // the asset number whose fields the stay page last filled
    QString shownStayVersion_;

    QComboBox* tjCombo_[3] = {};
    QLineEdit* tjSpec_ = nullptr;
    QTableWidget* assetFigures_ = nullptr;   // MSFMX1
    QTableWidget* stayLines_ = nullptr;      // MSFMX2
    std::vector<StayLine> shownStays_;
};

} // namespace assets
