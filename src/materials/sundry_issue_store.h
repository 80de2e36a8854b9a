#pragma once

// Sundry-material issues (零星材料出库): the issue store (issue_posting.h)
// over 零星材料出库表, numbered LC + yymmdd + serial. A line whose stock row
// is missing is first asked about, with no transaction open; it never
// creates the row, so either answer refuses the save naming the line, the
// material and the store.

#include "materials/issue_posting.h"

namespace materials {

inline const QString kSundryIssueTable = QStringLiteral("零星材料出库表");
inline const QString kSundryIssuePrefix = QStringLiteral("LC");

const IssueKind& sundryIssueKind();

class SundryIssueStore : public IssueStore {
public:
    SundryIssueStore(platform::Db& db, const common::Session& session) : IssueStore(db, session, sundryIssueKind()) {}

    static std::optional<common::Refusal> checkEntry(const Issue& issue)
    {
        return IssueStore::checkEntry(sundryIssueKind(), issue);
    }
};

} // namespace materials
