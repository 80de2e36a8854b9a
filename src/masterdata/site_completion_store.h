#pragma once

#include "common/outcome.h"

#include <QString>
#include <vector>

namespace common { class Session; }
namespace platform { class Db; }

namespace masterdata {

// One project or site with its completion flag: ticked (in progress) only
// when 完结标志 is 1; any other value, NULL included, shows unticked.
struct CompletionRow {
    QString name;
    bool inProgress = false;
};

// 完结标志 of projects and sites as the completion window reads and writes
// it, over every project and site whatever the user's data scope. The two
// flags are independent: a project's never reaches its sites. The lists
// throw platform::DbError.
class SiteCompletionStore {
public:
    // Any logged-in user may write the flags: the menu entry is gated by none.
    SiteCompletionStore(platform::Db& db, const common::Session& session);

    std::vector<CompletionRow> projects();
    std::vector<CompletionRow> sitesOfProject(const QString& projectName);

    // Writes 1 or 0 for each named site, then each named project, in one
    // transaction: a failure leaves every flag as it was. Rows without a
    // name are passed over. Failed when the database failed.
    common::WriteOutcome save(const std::vector<CompletionRow>& sites, const std::vector<CompletionRow>& projects);

private:
    platform::Db& db_;
    const common::Session& session_;
};

} // namespace masterdata
