#pragma once

#include <QString>

namespace platform { class Db; }

namespace app {

// Whether a published notice waits unread for the user: a reading row of
// his, found by his user id (names repeat across departments), still marked
// unread. Throws DbError when the query fails.
bool hasUnreadNotices(platform::Db& db, const QString& personId);

} // namespace app
