#pragma once

// 固定资产管理: the purchase page, the stay page and the statistics page of
// fixed assets on the book frame, the list of every asset under its tree.
// The purchase and stay pages are entry pages of the frame over their
// declared fields. The pages the user's functions grant (51, 52, 53) can be
// selected; the stores check the same functions at every write.

#include "assets/asset_statistics.h"
#include "assets/fixed_asset_store.h"
#include "ui/book_frame.h"
#include "ui/header_fields.h"
#include "ui/printing.h"

#include <QDialog>
#include <functional>
#include <map>
#include <memory>
#include <optional>

class QComboBox;
class QLineEdit;
class QTabWidget;
class QTableWidget;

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
    ~FixedAssetWindow() override;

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
    QWidget* buildPurchasePage();
    QWidget* buildStayPage();
    QWidget* buildStatisticsPage();
    QWidget* buildAssetList();

    void setUp();
    void pickSite(int callerCode);
    std::optional<std::vector<common::BookRow>> purchaseRows();
    std::optional<std::vector<common::BookRow>> stayRows();
    void afterPurchaseSaved(const QString& number);
    void focusStayField(const common::Refusal& refusal);
    void chooseAsset(const QString& number);
    void assetChosen();
    void assetListClicked(int row);
    void proposeAmount();
    void proposeDepreciation();
    void runStatistics();
    void clearStatistics();
    void printStatistics();
    void printVoucher(const std::function<QString()>& fill, const QString& base);

    platform::Db& db_;
    platform::Prompter& prompter_;
    const common::Session& session_;
    AssetLinks links_;
    FixedAssetStore store_;
    AssetStatisticsStore statistics_;

    QTableWidget* assetList_ = nullptr;   // MSF
    QTabWidget* tabs_ = nullptr;

    std::unique_ptr<common::HeaderFields<Purchase>> purchase_;
    common::BookPage* purchasePage_ = nullptr;
    std::map<QString, ListedPurchase> listedPurchases_;

    std::unique_ptr<common::HeaderFields<Stay>> stay_;
    common::BookPage* stayPage_ = nullptr;
    std::map<QString, Stay> listedStays_;
    QString chosenAsset_;   // the asset number whose fields the stay page last filled

    QComboBox* tjCombo_[3] = {};
    QLineEdit* tjSpec_ = nullptr;
    QTableWidget* assetFigures_ = nullptr;   // MSFMX1
    QTableWidget* stayLines_ = nullptr;      // MSFMX2
    std::vector<StayLine> shownStays_;
};

} // namespace assets
