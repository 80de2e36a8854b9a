#pragma once

// The one way to run something that can fail with a database error when
// the caller has a sensible answer without it: a list that stays empty, a
// flag that reads "no", a preview that shows nothing. The driver's text goes
// to the log, never to the user; what the caller does next is its own rule.
//
//   const QStringList names = common::readOr([&] { return store.names(); }, QStringList());
//   if (!common::tryDb([&] { fillGrid(store.rows()); })) return;
//
// A save or delete does not come here: its store answers with a
// SaveOutcome or WriteOutcome (store_transaction.h), Failed when the
// database failed.

#include "platform/db/db.h"
#include "platform/prompter.h"

#include <optional>
#include <type_traits>
#include <utility>

namespace common {

// Writes the failure of a read that falls back into the log.
void logDbFailure(const platform::DbError& error);

// What `read` returns, or `fallback` when it fails with a database error.
template <class F>
std::invoke_result_t<F&> readOr(F&& read, std::invoke_result_t<F&> fallback)
{
    try {
        return read();
    } catch (const platform::DbError& error) {
        logDbFailure(error);
        return fallback;
    }
}

// Runs `action`; false when it failed with a database error.
template <class F>
bool tryDb(F&& action)
{
    return readOr(
        [&] {
            action();
            return true;
        },
        false);
}

// A failed read or print told in the window's own words (`words`:
// "查询信息出错！", "打印数据出错！"), and why where the server could not be
// reached: a broken link would read as a fault in what was asked.
QString failedReadText(const platform::Db& db, const QString& words);
// Why the connection is gone, where the program knows it is not the server
// being away (a pooler between lends the connection's server session out:
// its words and what to do), else `otherwise`.
QString whyNoConnection(const platform::Db& db, const QString& otherwise);
inline const QString kServerLinkBroken = QStringLiteral("与数据库服务器的连接已中断，请在连接恢复后再试。");
// The same, told: every window's own words for a failed read or print go
// out through here.
void tellReadFailure(platform::Prompter& prompter, const platform::Db& db, const QString& words,
                     platform::MessageIcon icon = platform::MessageIcon::Information);

// The rows of a list the user asked for (查询, 查找, 刷新), or nothing once the
// failed read was told: a list that could not be read never comes up empty
// as if nothing were there.
void tellReadFailed(platform::Prompter& prompter, const platform::DbError& error);
template <class F>
std::optional<std::invoke_result_t<F&>> readListOrTell(platform::Prompter& prompter, F&& read)
{
    try {
        return read();
    } catch (const platform::DbError& error) {
        tellReadFailed(prompter, error);
        return std::nullopt;
    }
}

} // namespace common
