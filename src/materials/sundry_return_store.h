#pragma once

// Sundry-material returns (零星材料退库): consumables a site department drew
// come back into a store, one row of 零星材料退库表 per line under its own
// number (LT + yymmdd + serial). How a return saves, posts and deletes is
// return_posting.h; 零星材料退库表 posts its 数量 and keeps who
// registered each line (制单人).

#include "materials/return_posting.h"

namespace materials {

inline const QString kSundryReturnTable = QStringLiteral("零星材料退库表");
inline const QString kSundryReturnPrefix = QStringLiteral("LT");
inline const QString kSundryReturnCategory = QStringLiteral("零星材料");

const ReturnKind& sundryReturnKind();

class SundryReturnStore : public ReturnStore {
public:
    SundryReturnStore(platform::Db& db, const common::Session& session) : ReturnStore(db, session, sundryReturnKind()) {}
};

} // namespace materials
