#pragma once

// The contract parties 分包商: every company that signs a main contract or
// a sub-contract, the company itself included. Company-wide master data
// numbered FBS + three digits from the undated counter; whoever holds the
// register's right (common::rights::kContractParty) may add, change and
// delete any party, but a party that a contract names stays.

#include "common/outcome.h"
#include "common/store_access.h"

#include <QString>
#include <optional>
#include <vector>

namespace common { class Session; }
namespace platform { class Db; }

namespace contracts {

struct Party {
    QString number;      // 编号; empty for a new party: the save draws it
    QString name;        // 分包商名称
    QString legal;       // 法人代表
    QString legalTitle;  // 法人职务
    QString postcode;    // 邮政编号
    QString phone;       // 电话
    QString address;     // 地址
    QString bank;        // 银行
    QString account;     // 帐号
    QString remark;      // 备注
    QString version = {};   // as listed; a change of a changed party is refused
};

class PartyStore {
public:
    PartyStore(platform::Db& db, const common::Session& session,
               common::StoreAccess access = common::StoreAccess::Write);

    // Every party by number, each with its version. Throws DbError.
    std::vector<Party> list();
    // The version of one party as stored; empty when it is gone.
    QString versionOf(const QString& number);
    // The number 添加 shows; the save draws its own. Empty when used up.
    QString previewNumber();

    static std::optional<common::Refusal> checkEntry(const Party& party);
    // A new party (empty number) is inserted under a freshly drawn number,
    // a listed one updated; the outcome carries the number.
    common::SaveOutcome save(const Party& party);
    common::WriteOutcome remove(const QString& number, const QString& version);

    static inline const QString kFunctionTable = QStringLiteral("分包商");
    static inline const QString kPrefix = QStringLiteral("FBS");

    static inline const QString kLegalRequired = QStringLiteral("法人代表不能为空！");
    static inline const QString kLegalTitleRequired = QStringLiteral("法人代表职务不能为空！");
    static inline const QString kPhoneRequired = QStringLiteral("联系电话不能为空！");
    static inline const QString kNameRequired = QStringLiteral("合同主体名称不能为空！");
    static inline const QString kNameTaken = QStringLiteral("该合同主体名称已经登记过，请检查！");
    static inline const QString kInUse = QStringLiteral("该合同主体已经在合同中使用中使用不能删除，请检查！");
    static inline const QString kNumbersUsedUp = QStringLiteral("合同主体编号已经用完，不能再添加！");

private:
    std::optional<common::Refusal> permitted(common::StoreAction action) const;
    void refuseTakenName(const Party& party);

    platform::Db& db_;
    const common::Session& session_;
    common::StoreAccess access_;
};

} // namespace contracts
