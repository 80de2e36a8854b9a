#include "common/read_or.h"

#include "common/save_protocol.h"
#include "platform/prompter.h"

namespace common {

void logDbFailure(const platform::DbError& error)
{
    qWarning("database read failed: %s", qPrintable(error.logText()));
}

QString failedReadText(const platform::Db& db, const QString& words)
{
    return db.isOpen() ? words : words + kServerLinkBroken;
}

void tellReadFailure(platform::Prompter& prompter, const platform::Db& db, const QString& words,
                     platform::MessageIcon icon)
{
    prompter.tell(failedReadText(db, words), icon);
}

void tellReadFailed(platform::Prompter& prompter, const platform::DbError& error)
{
    logDbFailure(error);
    prompter.tell(kReadFailed);
}

} // namespace common
