#pragma once

// Claims, rewards and changes: the documents that adjust a main contract or
// sub-contract after it is signed. One row per document in the kind's
// table, keyed by the contract and a serial within it; no stock, no ledger.
// The three kinds differ only as data (AdjustmentConfig): their columns,
// their amount rule, their checks and their voucher.
//
// A save locks the contract first: the serial is drawn under that lock, and
// the contract's state (effective, open, in the user's sites) is read under
// it. The site is always the contract's 工程名称. A save or delete that would
// leave the contract's payments above what may be paid is refused.

#include "common/outcome.h"
#include "common/store_access.h"
#include "review/review_service.h"

#include <QDate>
#include <QString>
#include <QStringList>
#include <map>
#include <optional>
#include <vector>

namespace common { class Session; }
namespace platform { class Db; }

namespace contracts {

enum class AdjustmentKind { Claim, Reward, Change };

// One field a kind adds to the common columns.
struct AdjustmentField {
    QString column;
    const char* caption;            // in messages
    bool number = false;            // a strict number above 0
    int width = 0;                  // a text's characters; 0: no limit
    QString requiredMessage = {};   // empty: may stay empty
};

struct AdjustmentConfig {
    AdjustmentKind kind;
    QString table;
    QString reviewKind;         // its 功能名称 for the site's level
    int function;               // the register's permission
    QString noun;               // 索赔单, 奖励单, 变更单
    std::vector<AdjustmentField> fields{};
    // The amount follows quantity × price when both are set; empty for a
    // kind typed as an amount.
    QString quantityColumn = {};
    QString priceColumn = {};
    QStringList natures = {};   // the values 变更性质 may hold
    QString report = {};        // the voucher template
};

const AdjustmentConfig& adjustmentConfig(AdjustmentKind kind);

inline const QString kAmountColumn = QStringLiteral("金额");
inline const QString kNatureColumn = QStringLiteral("变更性质");
inline const QString kIncrease = QStringLiteral("增加");
inline const QString kDecrease = QStringLiteral("减少");

struct Adjustment {
    QString contract;           // 合同编号
    int serial = 0;             // 机器编号; 0 for a new document
    QString site = {};          // as stored; a save takes the contract's
    QString maker = {};         // 项目经理 as stored
    QDate date = {};            // 登记日期
    QString remark = {};        // 备注
    std::map<QString, QString> values = {};   // the kind's fields by column, as typed
    // As stored, for display.
    QString reviewState = {};
    QString reviewer = {};
    QString reviewDate = {};
    QString opinion = {};
    int effective = 0;
    int level = 0;
    QString version = {};       // a change of a changed document is refused
    QString value(const QString& column) const;
};

// What the list side asks for; empty members set no condition.
struct AdjustmentFilter {
    QString contract = {};
    QString site = {};
    QString firstField = {};    // the kind's first field (索赔项目名称, 变更性质) equals it
    QString reviewState = {};   // 审核状态 equals it
    QDate from = {};
    QDate to = {};
    bool onlyRejectedOfMine = false;
};

class AdjustmentStore {
public:
    AdjustmentStore(platform::Db& db, const common::Session& session, const AdjustmentConfig& config,
                    common::StoreAccess access = common::StoreAccess::Write);

    const AdjustmentConfig& config() const { return config_; }

    // The serial a new document on the contract would get; the save draws its own.
    int previewSerial(const QString& contract);
    // The contracts of a site within the user's projects: the effective ones
    // a document may name, or every one a query may look for.
    QStringList contractsOfSite(const QString& site, bool effectiveOnly = true);
    // The name of the contract's party B; empty when it or its party is missing.
    QString partyBOf(const QString& contract);
    // A claim item's unit and cost price by name; nothing when there is none.
    std::optional<std::pair<QString, QString>> claimItem(const QString& name);
    QStringList claimItemNames();

    // The documents of the user's sites that match, by contract and serial.
    std::vector<Adjustment> list(const AdjustmentFilter& filter);
    std::optional<Adjustment> load(const QString& contract, int serial);

    std::optional<common::Refusal> checkEntry(const Adjustment& doc) const;
    // The outcome's number is the serial saved.
    common::SaveOutcome save(const Adjustment& doc);
    common::WriteOutcome remove(const QString& contract, int serial, const QString& version);
    // The user's work table holding the stored document for its voucher,
    // once it is effective; refuses it before.
    QString fillVoucherTable(const QString& contract, int serial);

    static inline const QString kContractRequired = QStringLiteral("合同编号不能为空！");
    static inline const QString kContractMissing = QStringLiteral("该合同不存在或尚未生效，请重新选择合同！");
    static inline const QString kNotMaker = QStringLiteral("只有制单人或超级用户才能修改或删除该单据！");
    static inline const QString kRemarkTooLong =
        QStringLiteral("备注字数超限制，字符不能大于100,中间的每个空格都算一个字符)");
    static inline const QString kUnknownNature = QStringLiteral("变更性质只能是“增加”或“减少”！");
    static inline const QString kNotAboveZero = QStringLiteral("%1必须大于0！");
    static inline const QString kPrintWhenEffective = QStringLiteral("审核通过后方可打印！");
    static QString settledMessage(const AdjustmentConfig& config);

private:
    std::optional<common::Refusal> permitted() const;
    void refuseUnchangeable(const Adjustment& stored) const;
    void afterSave(const QString& contract, int serial, int level);
    int levelOf(const QString& site);

    platform::Db& db_;
    const common::Session& session_;
    common::StoreAccess access_;
    const AdjustmentConfig& config_;
};

// What the effective documents of a contract add to it, for payments,
// settlements and the contract queries: changes raise or lower it, claims
// and rewards raise it.
struct ContractAdjustmentSums {
    double increases = 0;
    double decreases = 0;
    double claims = 0;
    double rewards = 0;
    double net() const { return increases - decreases + claims + rewards; }
};
ContractAdjustmentSums effectiveAdjustmentSums(platform::Db& db, const QString& contract);

// What the reviews and the saves of all three kinds keep: the contract's
// payments within what may be paid in advance, which an effective claim
// or decrease lowers and an effective reward or increase raises (the
// contract's account, worksContractAccount), whichever way the document
// comes or goes; and a document passed only on an effective contract.
review::ReviewEffects adjustmentEffects();

} // namespace contracts
