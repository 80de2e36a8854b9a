#include "platform/db/server_session.h"

#include "platform/db/answer_watch.h"
#include "platform/db/postgres_script.h"

#include <QRandomGenerator>
#include <QSqlDriver>
#include <QDateTime>
#include <QSqlField>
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
    return QStringLiteral("SELECT CASE WHEN pg_backend_pid() = %1 THEN 0 "
                          "ELSE CAST('server session lent out, ran in process ' || pg_backend_pid() AS INTEGER) END")
        .arg(pid);
}

bool failedSessionGuard(const QString& detail)
{
    return detail.contains(QLatin1String("server session lent out"));
}

ServerSession::ServerSession()
    : tag_(QString::number(QRandomGenerator::system()->generate64() & 0xffffffffffffULL, 16))
{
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
    uses_.splice(uses_.begin(), uses_, found->use);
    return found->name;
}

void ServerSession::keep(const QString& sql, const QString& name)
{
    drop(sql);
    uses_.push_front(sql);
    statements_.insert(sql, Kept{name, uses_.begin()});
    while (statements_.size() > kKeptAtMost) {
        drop(uses_.back());
    }
}

void ServerSession::drop(const QString& sql)
{
    const auto found = statements_.find(sql);
    if (found == statements_.end())
        return;
    release(found->name);
    uses_.erase(found->use);
    statements_.erase(found);
}

// Only what the session as it is now holds: a DEALLOCATE of a name it
// does not know would fail the PREPARE sent with it.
void ServerSession::release(const QString& name)
{
    if (live_.remove(name))
        frees_ << name;
}

ServerSession::FirstRun ServerSession::firstRun(const QString& sql, const QVariantList& values,
                                                const QSqlDriver& driver, bool proven)
{
    FirstRun run{newName(), {}};
    if (!proven)
        run.statements << sessionGuard(process_);
    for (const QString& name : std::as_const(frees_))
        run.statements << QStringLiteral("DEALLOCATE %1").arg(name);
    frees_.clear();
    run.statements << prepareStatement(run.name, sql) << executeStatement(run.name, values, driver);
    return run;
}

void ServerSession::forget()
{
    uses_.clear();
    statements_.clear();
    frees_.clear();
    live_.clear();
}

namespace {

// The server process a script's last statement ran in, as its first column
// says; why not, where it failed.
std::optional<int> ranIn(QSqlDatabase& connection, const QString& script, int boundMs, QString& why)
{
    ScriptAnswer answer;
    {
        const AnswerWatch watch(postgresSocket(connection), boundMs);
        answer = runPostgresScript(connection, script);
    }
    if (!answer.ok || answer.lastRow.isEmpty()) {
        why = answer.detail;
        return std::nullopt;
    }
    return answer.lastRow.value(0).toInt();
}

} // namespace

QString sessionLentOut(QSqlDatabase& own, QSqlDatabase& second, int pid, const QString& channel, int answerMs,
                       int noticeMs)
{
    QString why;
    const std::optional<int> listening =
        ranIn(own, QStringLiteral("LISTEN %1; SELECT pg_backend_pid()").arg(channel), answerMs, why);
    if (!listening)
        return QStringLiteral("the session's channel not opened: ") + why;
    if (*listening != pid)
        return QStringLiteral("made in server process %1, this connection then ran in %2").arg(pid).arg(*listening);
    const std::optional<int> notifying =
        ranIn(second, QStringLiteral("SELECT pg_backend_pid(), pg_notify('%1', '')").arg(channel), answerMs, why);
    if (!notifying)
        return QStringLiteral("a second connection could not notify: ") + why;
    if (*notifying == pid)
        return QStringLiteral("a second connection ran in server process %1, where this connection was made").arg(pid);
    if (!awaitPostgresNotice(own, channel, noticeMs))
        return QStringLiteral("no notice reached the connection through its server process %1 within %2 ms")
            .arg(pid)
            .arg(noticeMs);
    const std::optional<int> closed =
        ranIn(own, QStringLiteral("UNLISTEN %1; SELECT pg_backend_pid()").arg(channel), answerMs, why);
    if (!closed)
        return QStringLiteral("the session's channel not closed: ") + why;
    if (*closed != pid)
        return QStringLiteral("made in server process %1, this connection then ran in %2").arg(pid).arg(*closed);
    return {};
}

// As the driver reads a statement it prepares: a '?' inside quotes is text.
QString prepareStatement(const QString& name, const QString& sql)
{
    QString numbered;
    numbered.reserve(sql.size() + 16);
    QChar quote;
    int count = 0;
    for (const QChar c : sql) {
        if (!quote.isNull()) {
            if (c == quote)
                quote = QChar();
            numbered += c;
        } else if (c == u'?') {
            numbered += u'$' + QString::number(++count);
        } else {
            if (c == u'\'' || c == u'"')
                quote = c;
            numbered += c;
        }
    }
    return QStringLiteral("PREPARE %1 AS %2").arg(name, numbered);
}

namespace {

// NULL as the driver takes it: besides an empty value, a null text, byte
// array, date or time (QVariant holds those as values of their own).
bool boundAsNull(const QVariant& value)
{
    if (value.isNull())
        return true;
    switch (value.typeId()) {
    case QMetaType::QString:
        return value.toString().isNull();
    case QMetaType::QByteArray:
        return value.toByteArray().isNull();
    case QMetaType::QDate:
        return value.toDate().isNull();
    case QMetaType::QTime:
        return value.toTime().isNull();
    case QMetaType::QDateTime:
        return value.toDateTime().isNull();
    default:
        return false;
    }
}

} // namespace

QString executeStatement(const QString& name, const QVariantList& values, const QSqlDriver& driver)
{
    if (values.isEmpty())
        return QStringLiteral("EXECUTE %1").arg(name);
    QStringList written;
    for (const QVariant& value : values) {
        QSqlField field(QString(), value.metaType());
        if (!boundAsNull(value))
            field.setValue(value);
        written << driver.formatValue(field);
    }
    return QStringLiteral("EXECUTE %1 (%2)").arg(name, written.join(QStringLiteral(", ")));
}

} // namespace platform
