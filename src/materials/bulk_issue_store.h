#pragma once

// Bulk-material issues (大材出库): the issue store (issue_posting.h) over
// 材料出库表, numbered DC + yymmdd + serial. A line whose stock row is
// missing refuses the save at once.

#include "materials/issue_posting.h"

namespace materials {

inline const QString kIssueTable = QStringLiteral("材料出库表");
inline const QString kIssuePrefix = QStringLiteral("DC");
inline const QString kIssueCategory = QStringLiteral("大材");

using BulkIssueLine = IssueLine;
using BulkIssue = Issue;

const IssueKind& bulkIssueKind();

class BulkIssueStore : public IssueStore {
public:
    BulkIssueStore(platform::Db& db, const common::Session& session) : IssueStore(db, session, bulkIssueKind()) {}

    static std::optional<common::Refusal> checkEntry(const BulkIssue& issue)
    {
        return IssueStore::checkEntry(bulkIssueKind(), issue);
    }
};

} // namespace materials
