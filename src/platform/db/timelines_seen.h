#pragma once

// The newest timeline the program has seen each PostgreSQL server write on,
// by the server's system identifier, kept in the data root for every run
// after. A promoted standby writes on a timeline of its own, one past the
// server's; the old primary, started again, writes on its older one, as a
// copy of the server made before the promotion does. Neither is the server
// the others use by then: what is saved there is lost to it. Such a server
// is told as what it is before anything is saved there.
//
// The file is the record of every run on the data root: each run takes in
// what the others wrote before it judges a transaction (a look at the
// file's stamp per transaction, a read only when it changed), and writes
// what it learns under the file's lock, on top of what is there. A file
// that cannot be read is never written over, and nothing is judged while
// it stands: transactions are refused, saying which file and what to do,
// and the run keeps what it had read of it. The record is the
// administrator's to remove (the step back to an older server the office
// chose to return to): a run then knows no timeline but those it meets
// from then on, as on a new workstation.

#include "platform/db/db.h"

#include <QString>

namespace platform {

// The start of what the clerk is told on a server older than one seen.
inline const QString kOlderTimeline =
    QStringLiteral("现在连接的数据库服务器是一台已经被替换下来的旧服务器：它的备用服务器此后已经接替它成为主服务器"
                   "（或者它是接替之前留下的副本），在这里保存的内容不会出现在现在使用的服务器上。本次操作未执行，"
                   "已输入的内容仍在窗口中。请让管理员把连接改到现在的主服务器。");

// The record's file in the data root.
QString timelinesFile();
// All the clerk is told there, with the way back to that server when the
// office returns to it on purpose.
QString olderTimelineMessage();
// What he is told while the record cannot be read (`why`, in his words).
QString unreadTimelinesMessage(const QString& why);

// Thrown by a transaction begun where the record refuses it (an older
// timeline, or a record that cannot be read), rolled back before anything
// of it is written. Its text is what the clerk is told.
class TimelineRefusal : public DbError {
public:
    TimelineRefusal(const QString& message, const QString& detail);
};

struct TimelineJudgement {
    enum class Verdict { Current, Older, Unjudged };
    Verdict verdict = Verdict::Current;
    QString seen;   // Older: the newest timeline seen of the server
    QString why;    // Unjudged: why the record cannot be read, in the clerk's words
};

// Whether `timeline` (the hex of its WAL file names) of `server` is no older
// than the newest seen of it; a newer one is recorded first, in an
// owner-only file.
TimelineJudgement judgeTimeline(const QString& server, const QString& timeline);

} // namespace platform
