/*
 * Sorts a statement by its leading words into how it goes to the server, builds the guard that
 * ties it to one server process, and keeps the books on what a connection has prepared. A caller
 * asks kept() for a text; on nullopt it takes newName(), sends the PREPARE and reports prepared().
 * Nothing here talks to the server, so the books hold only while the caller reports each outcome.
 */
#include "platform/db/server_session.h"

#include <QRandomGenerator>
#include <QStringList>

namespace platform {

namespace {

// The first `count` words of a statement, upper case, past blanks, opening
// parentheses and comments.
QStringList leadingWords(const QString& sql, int count)
{
    QStringList words;
    qsizetype i = 0;
    const qsizetype n = sql.size();
    while (i < n && words.size() < count) {
        const QChar c = sql.at(i);
        if (c.isSpace() || c == u'(') {
            ++i;
        } else if (c == u'-' && i + 1 < n && sql.at(i + 1) == u'-') {
            while (i < n && sql.at(i) != u'\n')
                ++i;
        } else if (c == u'/' && i + 1 < n && sql.at(i + 1) == u'*') {
            const qsizetype end = sql.indexOf(QStringLiteral("*/"), i + 2);
            i = end < 0 ? n : end + 2;
        } else {
            qsizetype end = i;
            while (end < n && (sql.at(end).isLetterOrNumber() || sql.at(end) == u'_'))
                ++end;
            if (end == i)
                break;
            words << sql.mid(i, end - i).toUpper();
            i = end;
        }
    }
    return words;
}

} // namespace

SessionUse sessionUseOf(const QString& sql)
{
    static const QStringList prepared{QStringLiteral("SELECT"), QStringLiteral("WITH"),   QStringLiteral("INSERT"),
                                      QStringLiteral("UPDATE"), QStringLiteral("DELETE"), QStringLiteral("VALUES"),
                                      QStringLiteral("TABLE"),  QStringLiteral("MERGE")};
    static const QStringList direct{QStringLiteral("BEGIN"),      QStringLiteral("START"),    QStringLiteral("COMMIT"),
                                    QStringLiteral("END"),        QStringLiteral("ROLLBACK"), QStringLiteral("ABORT"),
                                    QStringLiteral("SAVEPOINT"),  QStringLiteral("RELEASE"),  QStringLiteral("EXPLAIN"),
                                    QStringLiteral("SHOW"),       QStringLiteral("VACUUM"),   QStringLiteral("CLUSTER"),
                                    QStringLiteral("REINDEX"),    QStringLiteral("CHECKPOINT"),
                                    QStringLiteral("DEALLOCATE")};
    static const QStringList outsideBlocks{QStringLiteral("DATABASE"), QStringLiteral("SYSTEM"),
                                           QStringLiteral("TABLESPACE")};
    // Two words are enough to see CREATE DATABASE. An empty text gives an empty head, which is in
    // neither list, and so ends as Guarded.
    const QStringList words = leadingWords(sql, 2);
    const QString head = words.value(0);
    if (prepared.contains(head))
        return SessionUse::Prepared;
    if (direct.contains(head) || outsideBlocks.contains(words.value(1))
        || sql.contains(QLatin1String("CONCURRENTLY"), Qt::CaseInsensitive))
        return SessionUse::Direct;
    return SessionUse::Guarded;
}

// The failing branch is no constant, so the planner cannot fold it into a
// failure of every run: it fails only where it is taken.
QString sessionGuard(int pid)
{
    // In another process the ELSE branch casts a text that is no number, and the server's error
    // quotes that text. failedSessionGuard() looks for its opening words, so the two must change
    // together.
    return QStringLiteral("SELECT CASE WHEN pg_backend_pid() = %1 THEN 0 "
                          "ELSE CAST('server session lent out, ran in process ' || pg_backend_pid() AS INTEGER) END")
        .arg(pid);
}

bool failedSessionGuard(const QString& detail)
{
    return detail.contains(QLatin1String("server session lent out"));
}

namespace {

QString randomTag()
{
    return QString::number(QRandomGenerator::system()->generate64() & 0xffffffffffffULL, 16);
}

} // namespace

ServerSession::ServerSession()
    : tag_(randomTag())
{
}

void ServerSession::renew()
{
    forget();
    tag_ = randomTag();
    // Counting may start again only because the tag is new; under the old one names would repeat.
    count_ = 0;
    process_ = 0;
}

QString ServerSession::newName()
{
    return QStringLiteral("quarrow_%1_%2").arg(tag_).arg(++count_);
}

std::optional<QString> ServerSession::kept(const QString& sql)
{
    const auto found = statements_.find(sql);
    if (found == statements_.end())
        return std::nullopt;
    Statement& statement = *found;
    if (statement.place == Place::OnTrial) {
        // Run again while on trial: kept.
        onTrial_.erase(statement.use);
        kept_.push_front(sql);
        statement = Statement{statement.name, Place::Kept, kept_.begin()};
        // Copied before pushOut(), which erases from statements_ and may invalidate the reference
        // `statement`. The text just promoted is at the front, so it is not the one pushed out
        // from the back.
        const QString name = statement.name;
        if (int(kept_.size()) > keptAtMost_)
            pushOut(Place::Kept);
        return name;
    }
    // Splicing moves the node itself, so the iterator stored in the statement stays valid.
    kept_.splice(kept_.begin(), kept_, statement.use);
    return statement.name;
}

void ServerSession::prepared(const QString& sql, const QString& name)
{
    // An earlier statement of the same text is freed first; otherwise its old node would stay in a
    // use list and its old name would never be freed.
    drop(sql);
    const auto remembered = rememberedAt_.find(sql);
    const Place place = remembered == rememberedAt_.end() ? Place::OnTrial : Place::Kept;
    if (remembered != rememberedAt_.end()) {
        remembered_.erase(*remembered);
        rememberedAt_.erase(remembered);
    }
    std::list<QString>& uses = listOf(place);
    uses.push_front(sql);
    statements_.insert(sql, Statement{name, place, uses.begin()});
    if (int(uses.size()) > (place == Place::Kept ? keptAtMost_ : onTrialAtMost_))
        pushOut(place);
}

// The least recently used of its place freed, and remembered: should it
// come back, it is kept at once.
void ServerSession::pushOut(Place place)
{
    // A copy, since drop() erases the list node that holds the text.
    const QString sql = listOf(place).back();
    remember(sql);
    drop(sql);
}

void ServerSession::remember(const QString& sql)
{
    if (rememberedAt_.contains(sql))
        return;
    remembered_.push_front(sql);
    rememberedAt_.insert(sql, remembered_.begin());
    if (int(remembered_.size()) > kRememberedAtMost) {
        // The hash entry goes first, as its key is read from the node that pop_back() destroys.
        rememberedAt_.remove(remembered_.back());
        remembered_.pop_back();
    }
}

void ServerSession::drop(const QString& sql)
{
    const auto found = statements_.find(sql);
    if (found == statements_.end())
        return;
    frees_ << found->name;
    lost(sql);
}

void ServerSession::lost(const QString& sql)
{
    const auto found = statements_.find(sql);
    if (found == statements_.end())
        return;
    listOf(found->place).erase(found->use);
    statements_.erase(found);
}

void ServerSession::forget()
{
    // The hashes hold iterators into the lists, so all are emptied together. Names waiting to be
    // freed went with the session. The tag and count stay, so a later newName() repeats none.
    kept_.clear();
    onTrial_.clear();
    statements_.clear();
    remembered_.clear();
    rememberedAt_.clear();
    frees_.clear();
}

} // namespace platform
