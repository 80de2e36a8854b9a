#pragma once

// Bulk-material returns (大材退库): material a site department drew from a
// store comes back into a store, one row of 材料退库表 per line under its
// own number (DT + yymmdd + serial). How a return saves, posts and deletes
// is return_posting.h; 材料退库表 carries a second quantity 数量 along
// and posts its 总量.

#include "materials/return_posting.h"

namespace materials {

inline const QString kReturnTable = QStringLiteral("材料退库表");
inline const QString kReturnPrefix = QStringLiteral("DT");
inline const QString kReturnCategory = QStringLiteral("大材");

using BulkReturnLine = ReturnLine;

const ReturnKind& bulkReturnKind();

class BulkReturnStore : public ReturnStore {
public:
    BulkReturnStore(platform::Db& db, const common::Session& session) : ReturnStore(db, session, bulkReturnKind()) {}

    static std::optional<common::Refusal> checkLine(const BulkReturnLine& line, int lineNumber = 0)
    {
        return ReturnStore::checkLine(bulkReturnKind(), line, lineNumber);
    }
};

} // namespace materials
