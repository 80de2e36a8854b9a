#pragma once

// Machinery rentals (租赁机械设备管理): one document per rental from a
// lessor, SBZL + yymmdd + serial, its lines flat in 设备租赁表 with the
// header repeated on each. A rental passes no review: it counts from its
// save. A paid one ("已付") owns one money-out row in the fund-flow ledger
// for the sum of the line amounts it stored.
//
// How the rental window uses the store:
//   添加:  previewNumber();
//   保存:  save(rental): a new one has no number, a shown one carries the
//          version it was shown with; the lines and the ledger row are
//          replaced together under the document's lock;
//   删除:  remove(number, version);
//   show:  load(number), with the version and the settled state.
// A settled rental, another maker's (the superuser excepted) and one
// changed or deleted since it was shown are refused.

#include "common/flat_document.h"
#include "common/outcome.h"
#include "common/text_checks.h"
#include "platform/db/db.h"

#include <QDate>
#include <QString>
#include <QStringList>
#include <optional>
#include <vector>

namespace common { class Session; }
namespace platform { class Db; }

namespace machinery {

inline const QString kRentalTable = QStringLiteral("设备租赁表");
inline const QString kRentalPrefix = QStringLiteral("SBZL");
inline const QString kPaid = QStringLiteral("已付");
inline const QString kUnpaid = QStringLiteral("未付");

// The document members a refusal names (the window maps them to controls).
namespace rental_field {
inline const QString kSite = QStringLiteral("site");
inline const QString kLessor = QStringLiteral("lessor");
inline const QString kPaidFlag = QStringLiteral("paidFlag");
inline const QString kPaymentWay = QStringLiteral("paymentWay");
inline const QString kDate = QStringLiteral("date");
inline const QString kHandler = QStringLiteral("handler");
inline const QString kRemark = QStringLiteral("remark");
inline const QString kLines = QStringLiteral("lines");
inline const QString kBank = QStringLiteral("bank");
inline const QString kBankAccount = QStringLiteral("bankAccount");
} // namespace rental_field

// The number cells as typed: an empty one stores 0; anything else must read
// whole as a number not below 0 ("1.2.3" and "5-" do not).
struct RentalLine {
    QString machine;            // 设备名称
    QString spec;               // 规格
    QString unit;               // 单位
    QString quantity;           // 数量
    QString pricing;            // 计价方式
    QString price;              // 单价
    QString pricedQuantity;     // 计价数量
    QDate start;                // 起租日期
    QDate end;                  // 结束日期
    QString amount;             // 金额; must be filled on a line with a machine

    bool filled() const { return !common::isBlank(machine); }
};

struct MachineryRental {
    QString number;             // 编号; empty for a new rental (save draws one)
    QDate date;                 // 日期
    QString site;               // 工地名称
    QString lessor;             // 供应商名称
    QString paidFlag;           // 付款标志: "已付" or "未付"
    QString paymentWay;         // 付款方式
    QString bank;               // 银行
    QString bankAccount;        // 银行账号
    QString handler;            // 经办人
    QString maker;              // 制单人 as stored (the save keeps the stored one)
    QString remark;             // 备注, at most 100 characters
    std::vector<RentalLine> lines{};
    QString version;            // as loaded; empty when new
    bool settled = false;       // as loaded: a supplier settlement marked it

    bool isNew() const { return common::isBlank(number); }
    bool paid() const { return platform::trimmedText(paidFlag) == kPaid; }
};

// A line's rent: quantity × price × pricing units, in that order, held to
// the fen as every amount is, as plain text; nothing while a factor is
// empty or no number.
std::optional<QString> rentalLineAmount(const QString& quantity, const QString& price, const QString& pricedQuantity);

// A typed amount as it is kept: to the fen (300.456 is 300.46); nothing
// while the text is no number.
std::optional<double> keptAmount(const QString& typed);

class MachineryRentalStore {
public:
    MachineryRentalStore(platform::Db& db, const common::Session& session);

    static inline const QString kNoSite = QStringLiteral("工地名称不能为空！");
    static inline const QString kNoLessor = QStringLiteral("租赁商不能为空！");
    static inline const QString kNoPaidFlag = QStringLiteral("付款标志不能为空！");
    static inline const QString kNoPaymentWay = QStringLiteral("付款方式不能为空！");
    static inline const QString kNoDate = QStringLiteral("日期不能为空！");
    static inline const QString kNoHandler = QStringLiteral("经办或制单人不能为空！");
    static inline const QString kLineGap = QStringLiteral("明细必须顺序填写不能空行或隔行填写！");
    static inline const QString kRemarkTooLong =
        QStringLiteral("备注字数超限制，字符不能大于100,中间的每个空格都算一个字符)");
    static inline const QString kNoAmount = QStringLiteral("租赁金额不能为空,请检查！");
    static inline const QString kNotANumber = QStringLiteral("必须为不小于0的数字,请检查！");
    static inline const QString kEndBeforeStart = QStringLiteral("结束日期不能早于起租日期,请检查！");
    static inline const QString kSettled = QStringLiteral("该租赁单已经结算，不能修改或删除！");
    static inline const QString kNotMaker = QStringLiteral("只有制单人或超级用户才能修改或删除该租赁单！");
    static inline const QString kNumbersUsedUp = QStringLiteral("今天的租赁单号已经用完，无法保存！");

    QString previewNumber();

    // The checks before any database work, in the window's order; the
    // first problem names its field (and line).
    static std::optional<common::Refusal> checkEntry(const MachineryRental& rental);

    // Adds a new rental or replaces the shown one, with its ledger row, in
    // one transaction. Saved carries the stored number.
    common::SaveOutcome save(const MachineryRental& rental);
    common::WriteOutcome remove(const QString& number, const QString& version);

    std::optional<MachineryRental> load(const QString& number);

    // Lists of the window.
    QStringList handlers();

private:
    static void refuseSettledRental(platform::Db& db, const QString& number);
    void insertLines(const QString& number, const QString& maker, const MachineryRental& rental);
    void bookLedgerRow(const QString& number, const MachineryRental& rental);

    platform::Db& db_;
    const common::Session& session_;
    common::FlatDocuments documents_;
};

} // namespace machinery
