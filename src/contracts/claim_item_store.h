#pragma once

// The claim items 项目表: what a claim on a contract is priced from. A
// claim copies the item's name, unit and cost price, so an item may be
// changed freely, but an item whose name a claim carries stays. Numbered
// XM + three digits from the undated counter; whoever holds the
// catalogue's right (common::rights::kClaimItem) may add, change and delete
// any item.

#include "common/outcome.h"
#include "common/store_rights.h"

#include <QString>
#include <optional>
#include <vector>

namespace common { class Session; }
namespace platform { class Db; }

namespace contracts {

struct ClaimItem {
    QString number;     // 编号; empty for a new item: the save draws it
    QString name;       // 项目名称
    QString unit;       // 计量单位
    QString price;      // 成本单价 as typed
    QString version = {};   // as listed; a change of a changed item is refused
};

class ClaimItemStore {
public:
    ClaimItemStore(platform::Db& db, const common::Session& session);

    // Every item by number, each with its version. Throws DbError.
    std::vector<ClaimItem> list();
    QString versionOf(const QString& number);
    // The number 添加 shows; the save draws its own. Empty when used up.
    QString previewNumber();

    // True when a claim carries the item's name (the delete checks again).
    bool inUse(const QString& number);

    static std::optional<common::Refusal> checkEntry(const ClaimItem& item);
    common::SaveOutcome save(const ClaimItem& item);
    common::WriteOutcome remove(const QString& number, const QString& version);

    static inline const QString kTable = QStringLiteral("项目表");
    static inline const QString kPrefix = QStringLiteral("XM");

    static inline const QString kNameRequired = QStringLiteral("索赔项目名称不能为空！");
    static inline const QString kNameTaken = QStringLiteral("该索赔项目名称已经登记过，请检查！");
    static inline const QString kInUse = QStringLiteral("该索赔项目已经在合同索赔管理中使用不能删除，请检查！");
    // Claims name their item by its name: a rename would orphan them.
    static inline const QString kRenameInUse = QStringLiteral("该索赔项目已经在合同索赔管理中使用不能修改名称，请检查！");
    static inline const QString kNumbersUsedUp = QStringLiteral("索赔项目编号已经用完，不能再添加！");

private:
    std::optional<common::Refusal> permitted(common::StoreAction action) const;
    void refuseTakenName(const ClaimItem& item);

    platform::Db& db_;
    const common::Session& session_;
};

} // namespace contracts
