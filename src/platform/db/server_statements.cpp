/*
 * Decides how a statement travels to the server session and writes the SQL texts for it: the
 * guard, the PREPARE and the EXECUTE. A name from StatementNames goes into prepareStatement() and
 * then, the same name, into executeStatement() for each run. The functions only build or inspect
 * text; sending it and acting on a failure are the caller's part.
 */
#include "platform/db/server_statements.h"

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
            // A comment never closed swallows the rest of the text and ends the scan.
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
    // EXPLAIN SELECT is Direct by its first word, CREATE DATABASE by its second, and DROP TABLE
    // falls through to Guarded.
    const QStringList words = leadingWords(sql, 2);
    const QString head = words.value(0);
    if (prepared.contains(head))
        return SessionUse::Prepared;
    // CONCURRENTLY can stand third or later, as in CREATE UNIQUE INDEX CONCURRENTLY, so the whole
    // text is searched. A text that begins with a Prepared word has already returned, whatever it
    // mentions.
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
    // The failed cast quotes the text it could not read, which brings the words of sessionGuard()
    // back in the error.
    return detail.contains(QLatin1String("server session lent out"));
}

// The mask leaves 48 random bits, at most 12 lower-case hex digits, so the names stay well under
// PostgreSQL's 63-byte limit for identifiers.
StatementNames::StatementNames()
    : tag_(QString::number(QRandomGenerator::system()->generate64() & 0xffffffffffffULL, 16))
{
}

QString StatementNames::next()
{
    // Raised before use, so the first name ends in _1; the count never goes back within one
    // object.
    return QStringLiteral("quarrow_%1_%2").arg(tag_).arg(++count_);
}

// As the driver reads a statement it prepares: a '?' inside quotes is text.
QString prepareStatement(const QString& name, const QString& sql)
{
    QString numbered;
    numbered.reserve(sql.size() + 16);
    // Null while outside quotes. A doubled quote closes and opens again, so it needs no case of
    // its own: `a = ? AND b = 'it''s ?'` becomes `a = $1 AND b = 'it''s ?'`.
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
    // Both places are filled in one pass, so a %1 in the statement's own text, as in LIKE '%1',
    // stays as it is.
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
    // PostgreSQL's grammar has no empty parentheses after the name.
    if (values.isEmpty())
        return QStringLiteral("EXECUTE %1").arg(name);
    QStringList written;
    for (const QVariant& value : values) {
        // The field carries the value's type but starts null, and left unset it is written as
        // NULL. Anything else is quoted and escaped by the driver for that type. Values match $1,
        // $2 and so on by position alone.
        QSqlField field(QString(), value.metaType());
        if (!boundAsNull(value))
            field.setValue(value);
        written << driver.formatValue(field);
    }
    return QStringLiteral("EXECUTE %1 (%2)").arg(name, written.join(QStringLiteral(", ")));
}

} // namespace platform
