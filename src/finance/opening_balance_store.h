#pragma once

// The opening cash balance of each site (期初金额表): the cash the site held
// before its first ledger row, the base of its cash journal. One row per
// site, held by a unique index so that two workstations adding the same
// site at once cannot both store one. A user writes the balances of his own
// sites only, with the right of common::rights::kOpeningBalance; a delete
// also needs the operation password of 删除现金期初余额, both checked here.

#include "admin/operation_password.h"
#include "common/outcome.h"
#include "common/session.h"
#include "platform/db/db.h"

#include <QString>

namespace finance {

namespace opening_field {
inline const QString kSite = QStringLiteral("site");
inline const QString kAmount = QStringLiteral("amount");
} // namespace opening_field

class OpeningBalanceStore {
public:
    OpeningBalanceStore(platform::Db& db, const common::Session& session) : db_(db), session_(session) {}

    static inline const QString kWrongPassword = admin::kWrongOperationPassword;

    static inline const QString kNoSite = QStringLiteral("工地名称能为空！");
    static inline const QString kNoAmount = QStringLiteral("期初金额不能为空！");
    static inline const QString kNotANumber = QStringLiteral("期初金额必须为数字！");
    static inline const QString kExists = QStringLiteral("您添加工地期初金额已经存在，请核实");

    // The balances of the user's sites: 工地名称, 现金余额.
    platform::Rows list();

    common::SaveOutcome add(const QString& site, const QString& amount);
    // A balance that is gone (deleted meanwhile) is not written again.
    common::SaveOutcome change(const QString& site, const QString& amount);
    // `password` as the user typed it into the operation-password prompt.
    common::WriteOutcome remove(const QString& site, const QString& password);

private:
    platform::Db& db_;
    const common::Session& session_;
};

} // namespace finance
