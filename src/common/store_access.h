#pragma once

// A window opened only to look (a query of the main window's tree) builds
// its store look-only: every write the store offers is refused before it
// begins, whatever the user's rights, so a button left reachable cannot
// write either.

#include "common/outcome.h"
#include "common/store_rights.h"

#include <QString>
#include <optional>

namespace platform { class Db; }

namespace common {

class Session;

enum class StoreAccess { Write, LookOnly };

inline const QString kLookOnly = QStringLiteral("当前窗口仅供查询，不能修改数据！");

// Why the user may not write through a store of function `function`: the
// store is look-only, or he has neither that function nor the superuser's
// name. Nothing when he may.
// The refusal names the function (see common/store_rights.h).
std::optional<Refusal> writeRefusal(platform::Db& db, const Session& session, int function, StoreAccess access);
// The same for one action of a store's declaration.
std::optional<Refusal> writeRefusal(platform::Db& db, const Session& session, const StoreRights& rights,
                                    StoreAction action, StoreAccess access);

} // namespace common
