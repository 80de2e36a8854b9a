#pragma once

#include "dialogs/check_list_table.h"

#include <QString>
#include <QStringList>
#include <vector>

namespace common {
class Session;
}
namespace platform {
class Db;
}

namespace dialogs {

// Reads the lists of the check list. The list is chosen by the layout of the
// caller code, never by a statement the caller passes: employees of the
// user's sites, the user's stores, the user's sites. Each row is its cells
// in grid order, the first a blank followed by the number, as the list has
// always shown it. A failing statement throws platform::DbError.
class CheckListStore {
public:
    CheckListStore(platform::Db& db, const common::Session& session) : db_(db), session_(session) {}

    std::vector<QStringList> load(CheckListLayout layout);
    // Rows whose name column contains the trimmed keyword, taken literally.
    // A NULL name never matches.
    std::vector<QStringList> search(CheckListLayout layout, const QString& keyword);

private:
    std::vector<QStringList> read(CheckListLayout layout, const QString* keyword);

    platform::Db& db_;
    const common::Session& session_;
};

} // namespace dialogs
