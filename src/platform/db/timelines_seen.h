#pragma once

// The newest timeline the program has seen each PostgreSQL server write on,
// by the server's system identifier, kept in the data root for every run
// after. A promoted standby writes on a timeline of its own, one past the
// server's; the old primary, started again, writes on its older one, as a
// copy of the server made before the promotion does. Neither is the server
// the others use by then: what is saved there is lost to it. Such a server
// is told as what it is before anything is saved there.

#include "platform/db/db.h"

#include <QString>

namespace platform {

inline const QString kOlderTimeline =
    QStringLiteral("现在连接的数据库服务器是一台已经被替换下来的旧服务器：它的备用服务器此后已经接替它成为主服务器"
                   "（或者它是接替之前留下的副本），在这里保存的内容不会出现在现在使用的服务器上。本次操作未执行，"
                   "已输入的内容仍在窗口中。请让管理员把连接改到现在的主服务器。");

// Thrown by a transaction begun on such a server, rolled back before
// anything of it is written.
class OlderTimeline : public DbError {
public:
    OlderTimeline(const QString& seen, const QString& now);
};

// Whether `timeline` (the hex of its WAL file names) of `server` is no older
// than the newest seen of it; a newer one is recorded first, in an
// owner-only file. A record that cannot be read or written refuses nothing:
// the log says so.
bool timelineIsCurrent(const QString& server, const QString& timeline, QString* seen = nullptr);

} // namespace platform
