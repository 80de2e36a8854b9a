/*
 * Turns a failed database read into a log line or a message to the user, with a reason added once
 * the connection is closed.
 */
#include "common/read_or.h"

#include "common/save_protocol.h"
#include "platform/db/connection_failure.h"
#include "platform/prompter.h"

namespace common {

void logDbFailure(const platform::DbError& error)
{
    qWarning("database read failed: %s", qPrintable(error.logText()));
}

QString whyNoConnection(const platform::Db& db, const QString& otherwise)
{
    if (!db.lastError().startsWith(platform::kSessionNotKept))
        return otherwise;
    return platform::connectionFailureText(db.target(), db.lastError());
}

QString failedReadText(const platform::Db& db, const QString& words)
{
    // The reason is appended with no separator, so `words` must end its own sentence, as "查询信息出错！"
    // does.
    return db.isOpen() ? words : words + whyNoConnection(db, kServerLinkBroken);
}

void tellReadFailure(platform::Prompter& prompter, const platform::Db& db, const QString& words,
                     platform::MessageIcon icon)
{
    prompter.tell(failedReadText(db, words), icon);
}

void tellReadFailed(platform::Prompter& prompter, const platform::DbError& error)
{
    // Logged here because the fixed text told next carries none of the error's details.
    logDbFailure(error);
    prompter.tell(kReadFailed);
}

} // namespace common
