#pragma once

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

struct PickListSpec;

// The rows of one mode's list, each the texts of its cells in grid order.
struct PickListRows {
    const PickListSpec* spec = nullptr;
    std::vector<QStringList> rows;
};

// Reads the lists of the general pick list. Every value is bound: the
// keyword is taken literally (a % or ' typed by the user is just that
// character), the site of the budget list and the user's sites are
// parameters. A failing statement throws platform::DbError.
class PickListStore {
public:
    PickListStore(platform::Db& db, const common::Session& session) : db_(db), session_(session) {}

    // The list the dialog opens with. `site` is the site whose approved
    // budgets mode 18 lists. A mode outside 0 to 26 has no list (no spec).
    PickListRows load(int mode, const QString& site = {});

    // The same list narrowed to the records whose compared column (any of
    // them, where a mode compares several) contains the trimmed keyword. A
    // NULL column never matches, not even an empty keyword.
    PickListRows search(int mode, const QString& keyword, const QString& site = {});

private:
    PickListRows read(int mode, const QString& site, const QString* keyword);

    platform::Db& db_;
    const common::Session& session_;
};

} // namespace dialogs
