#pragma once

// Fixed assets: purchases (固定资产管理表, one row per ZC number) and the
// stays of purchased units at sites (固定资产折旧表, one row per ZJ number).
// Neither is reviewed: both take effect when saved.
//
// A purchase marked "已付" keeps one fund-flow ledger row under its number,
// written, replaced and removed in the purchase's own transaction. A
// supplier settlement that covered the purchase paid it under its own
// number: a settled purchase keeps its money as settled (no change of
// amount, payment, supplier, site or date, no delete) and its ledger as it
// is. A purchase named by a stay is not deleted.
//
// A stay locks its purchase (both purchases when it moves to another one) in
// the order of their numbers, refuses more units at sites than were bought,
// and then sets each purchase's 状态 (1 while a stay of it is open) and
// 已提折旧 (the sum of its closed stays' 折旧额) from its stays as stored.
//
// Every list shows every purchase and stay to whoever may open its page;
// writes are limited to the user's sites and refuse a screen older than the
// stored row.

#include "common/fund_ledger.h"
#include "common/messages.h"
#include "common/outcome.h"
#include "common/store_rights.h"
#include "common/session.h"
#include "platform/db/db.h"

#include <QDate>
#include <QString>
#include <QStringList>
#include <optional>
#include <vector>

namespace assets {

namespace asset_field {
inline const QString kNumber = QStringLiteral("number");
inline const QString kDate = QStringLiteral("date");
inline const QString kInvoice = QStringLiteral("invoice");
inline const QString kSupplier = QStringLiteral("supplier");
inline const QString kName = QStringLiteral("name");
inline const QString kSpec = QStringLiteral("spec");
inline const QString kUnit = QStringLiteral("unit");
inline const QString kQuantity = QStringLiteral("quantity");
inline const QString kPrice = QStringLiteral("price");
inline const QString kAmount = QStringLiteral("amount");
inline const QString kPaidFlag = QStringLiteral("paidFlag");
inline const QString kWay = QStringLiteral("way");
inline const QString kBank = QStringLiteral("bank");
inline const QString kAccount = QStringLiteral("account");
inline const QString kSite = QStringLiteral("site");
inline const QString kRemark = QStringLiteral("remark");
inline const QString kAsset = QStringLiteral("asset");
inline const QString kDailyRate = QStringLiteral("dailyRate");
inline const QString kEntry = QStringLiteral("entry");
inline const QString kExit = QStringLiteral("exit");
inline const QString kDepreciation = QStringLiteral("depreciation");
} // namespace asset_field

inline const QString kPaid = QStringLiteral("已付");
inline const QString kUnpaid = QStringLiteral("未付");

// A purchase as the page's fields hold it; numbers as typed.
struct Purchase {
    QString number;     // 编号; empty for a new purchase (the save draws it)
    QString version;    // of the stored row as shown; empty for a new one
    QDate date;         // 日期
    QString invoice;    // 票据号码
    QString supplier;   // 供应商名称
    QString name;       // 资产名称
    QString spec;       // 规格
    QString unit;       // 单位
    QString quantity;   // 数量
    QString price;      // 单价
    QString amount;     // 金额
    QString paidFlag;   // 付款标志: 已付 or 未付
    QString way;        // 付款方式
    QString bank;       // 银行
    QString account;    // 银行帐号
    QString site;       // 工地名称, may be empty
    QString remark;     // 备注
};

// A listed purchase: its fields, the columns it has no field for, and the
// version the list read with it.
struct ListedPurchase {
    Purchase purchase;
    double booked = 0;     // 已提折旧
    bool inUse = false;    // 状态 = 1
    bool settled = false;  // 结算标志 set by a supplier settlement
};

// A stay as the page's fields hold it.
struct Stay {
    QString number;         // 编号; empty for a new stay
    QString version;
    QString site;           // 工地名称
    QString asset;          // 资产编号, the purchase
    QString name;           // 资产名称
    QString spec;           // 规格
    QString unit;           // 单位
    QString quantity;       // 数量
    QString dailyRate;      // 日折旧额
    QDate entry;            // 进场日期
    QString exit;           // 出场日期 as typed; empty while the units stay
    QString depreciation;   // 折旧额; empty gives the rule's amount for a closed stay
    QString remark;         // 备注
};

// What choosing a purchase on the stay page proposes.
struct FreeUnits {
    QString name, spec, unit;
    double free = 0;        // units bought less units in open stays
};

// The amount the purchase page proposes: 数量 × 单价 in the plain number
// form (3 × 1.1 gives "3.3"); empty when either is empty.
QString proposedAmount(const QString& quantity, const QString& price);

class FixedAssetStore {
public:
    FixedAssetStore(platform::Db& db, const common::Session& session) : db_(db), session_(session) {}

    // 固定资产购置管理, 固定资产折旧管理, 固定资产使用统计.
    static constexpr int kPurchaseFunction = 51;
    static constexpr int kStayFunction = 52;
    static constexpr int kStatisticsFunction = 53;

    // %1: the captions of every empty field, in the page's order.
    static inline const QString kEmptyField = QStringLiteral("填写项目不能为空：%1！");
    static inline const QString kNotANumber = QStringLiteral("%1必须为数字!");
    static inline const QString& kUnknownSupplier = common::kUnknownSupplier;
    static inline const QString kNoWay = QStringLiteral("付款方式不能为空！");
    static inline const QString kRemarkTooLong =
        QStringLiteral("备注字数超限制，字符不能大于100,中间的每个空格都算一个字符)");
    static inline const QString& kBadPaidFlag = common::kBadPaidFlag;
    static inline const QString kNoDate = QStringLiteral("购置日期不能为空！");
    static inline const QString kNumbersUsedUp =
        QStringLiteral("固定资产编号已经用到ZC999，不能再添加新的固定资产！");
    static inline const QString kSettledMoney =
        QStringLiteral("该固定资产已经与供应商结算，不能修改金额、付款、供应商、工地和日期！");
    static inline const QString kSettledDelete = QStringLiteral("该固定资产已经与供应商结算，不能删除！");
    static inline const QString kNamedByStay = QStringLiteral("该固定资产已有折旧(使用)记录，不能删除！");
    static inline const QString kStayEmptyField = QStringLiteral(" 所填项目不能为空！");
    static inline const QString kBadExit =
        QStringLiteral("输入的日期格式不合法，请重新输入！正确的格式应为：YYYY-MM-DD");
    static inline const QString kNoEntry = QStringLiteral("进场日期不能为空！");
    static inline const QString kExitBeforeEntry = QStringLiteral("出场日期不能早于进场日期！");
    static inline const QString kUnknownAsset = QStringLiteral("该资产编号不存在，请从列表中选择！");
    static inline const QString kAllInUse = QStringLiteral("该固定资产已经全部用于它处，请查实！");
    // %1: the units bought.
    static inline const QString kMoreThanBought = QStringLiteral("数量不能大于该固定资产的购置数量（%1），请检查！");
    static inline const QString kStayWithoutUnits = QStringLiteral("数量必须大于0，请检查！");
    // %1: the units its stays hold.
    static inline const QString kBelowUnitsInStays =
        QStringLiteral("数量不能小于该固定资产在工地使用的数量（%1），请检查！");
    static inline const QString kStayNumbersUsedUp = QStringLiteral("今天的折旧单号已经用完，无法保存！");
    static inline const QString kNotStored = QStringLiteral("该记录尚未保存，不能打印！");

    // The page's checks in its order, then what the columns could not hold.
    static std::optional<common::Refusal> checkPurchase(const Purchase& purchase);
    static std::optional<common::Refusal> checkStay(const Stay& stay);

    // Every purchase, those not in use first.
    std::vector<ListedPurchase> purchases();
    // Every stay, by number.
    std::vector<Stay> stays();
    QString previewPurchaseNumber();
    QString previewStayNumber();

    common::SaveOutcome savePurchase(const Purchase& purchase);
    common::WriteOutcome removePurchase(const QString& number, const QString& version);
    common::SaveOutcome saveStay(const Stay& stay);
    common::WriteOutcome removeStay(const QString& number, const QString& version);

    // The purchase's 资产名称, 规格 and 单位 and its units not at a site;
    // nothing when no purchase has that number.
    std::optional<FreeUnits> freeUnits(const QString& assetNumber);
    // Every purchase number; the names of the machinery suppliers.
    QStringList assetNumbers();
    QStringList machinerySuppliers();

    // The stored row into the user's work table for its voucher; the work
    // table's name. Refused for a number not stored.
    QString fillPurchaseVoucher(const QString& number);
    QString fillStayVoucher(const QString& number);

private:
    std::optional<common::Refusal> missingRight(const common::StoreRights& rights) const;

    platform::Db& db_;
    const common::Session& session_;
};

} // namespace assets
