#include "platform/db/write_watch.h"

#include <QMutex>
#include <QMutexLocker>
#include <QSqlDatabase>
#include <QSqlDriver>
#include <QVariant>
#include <QtGlobal>

#include <algorithm>
#include <dlfcn.h>
#include <sqlite3.h>
#include <utility>

namespace platform {

namespace {

QMutex declaredMutex;
std::shared_ptr<const std::vector<CheckReads>> declared = std::make_shared<const std::vector<CheckReads>>();
OnUnmarkedWrite answer = OnUnmarkedWrite::Log;

std::shared_ptr<const std::vector<CheckReads>> currentDeclarations()
{
    QMutexLocker lock(&declaredMutex);
    return declared;
}

struct Token {
    QString text;    // a word (unquoted, as written), or one punctuation character
    bool word = false;
    int depth = 0;   // parentheses around it
};

bool isWordChar(QChar c)
{
    return c.isLetterOrNumber() || c == u'_' || c == u'$';
}

// Words, quoted names as words, punctuation one character a token; texts
// in '…' and comments are left out.
std::vector<Token> tokens(const QString& sql)
{
    std::vector<Token> out;
    int depth = 0;
    const qsizetype n = sql.size();
    for (qsizetype i = 0; i < n;) {
        const QChar c = sql.at(i);
        if (c.isSpace()) {
            ++i;
        } else if (c == u'\'') {
            for (++i; i < n; ++i)
                if (sql.at(i) == u'\'') {
                    if (i + 1 < n && sql.at(i + 1) == u'\'')
                        ++i;
                    else
                        break;
                }
            ++i;
        } else if (c == u'-' && i + 1 < n && sql.at(i + 1) == u'-') {
            while (i < n && sql.at(i) != u'\n')
                ++i;
        } else if (c == u'"') {
            const qsizetype end = sql.indexOf(u'"', i + 1);
            const qsizetype stop = end < 0 ? n : end;
            out.push_back({sql.mid(i + 1, stop - i - 1), true, depth});
            i = stop + 1;
        } else if (isWordChar(c)) {
            const qsizetype start = i;
            while (i < n && isWordChar(sql.at(i)))
                ++i;
            out.push_back({sql.mid(start, i - start), true, depth});
        } else {
            if (c == u')')
                --depth;
            out.push_back({QString(c), false, depth});
            if (c == u'(')
                ++depth;
            ++i;
        }
    }
    return out;
}

bool is(const std::vector<Token>& t, size_t i, const char* keyword)
{
    return i < t.size() && t[i].word && t[i].text.compare(QLatin1String(keyword), Qt::CaseInsensitive) == 0;
}

bool isPunct(const std::vector<Token>& t, size_t i, char c)
{
    return i < t.size() && !t[i].word && t[i].text.at(0) == QLatin1Char(c);
}

// A possibly qualified name at `i` ("schema.table", "alias.column"): its
// last part, and `i` moved past it.
QString qualifiedName(const std::vector<Token>& t, size_t& i)
{
    QString name;
    while (i < t.size() && t[i].word) {
        name = t[i].text;
        ++i;
        if (!isPunct(t, i, '.'))
            break;
        ++i;
    }
    return name;
}

bool endsAssignments(const std::vector<Token>& t, size_t i, int depth)
{
    if (i >= t.size() || t[i].depth < depth)
        return true;
    return t[i].depth == depth && (is(t, i, "WHERE") || is(t, i, "FROM") || is(t, i, "RETURNING"));
}

// The columns an UPDATE's SET list assigns, `i` on the first of them.
QStringList assignedColumns(const std::vector<Token>& t, size_t i, int depth)
{
    QStringList columns;
    while (!endsAssignments(t, i, depth)) {
        if (isPunct(t, i, '(')) {
            for (++i; i < t.size() && t[i].depth > depth; ++i)
                if (t[i].word && !isPunct(t, i + 1, '.'))
                    columns << t[i].text;
            ++i;
        } else {
            const QString column = qualifiedName(t, i);
            if (column.isEmpty())
                ++i;
            else
                columns << column;
        }
        // The value, to the next comma of this list.
        while (!endsAssignments(t, i, depth) && !(t[i].depth == depth && isPunct(t, i, ',')))
            ++i;
        if (!endsAssignments(t, i, depth))
            ++i;
    }
    return columns;
}

} // namespace

void declareCheckReads(std::vector<CheckReads> checks, OnUnmarkedWrite onUnmarked)
{
    QMutexLocker lock(&declaredMutex);
    declared = std::make_shared<const std::vector<CheckReads>>(std::move(checks));
    answer = onUnmarked;
}

std::vector<CheckReads> declaredCheckReads()
{
    return *currentDeclarations();
}

OnUnmarkedWrite declaredAnswer()
{
    QMutexLocker lock(&declaredMutex);
    return answer;
}

std::vector<WrittenColumns> writtenColumns(const QString& sql)
{
    const std::vector<Token> t = tokens(sql);
    std::vector<WrittenColumns> written;
    for (size_t i = 0; i < t.size(); ++i) {
        if (is(t, i, "INSERT") || is(t, i, "REPLACE")) {
            size_t j = i + 1;
            if (is(t, j, "OR"))
                j += 2;
            if (is(t, j, "INTO")) {
                ++j;
                const QString table = qualifiedName(t, j);
                if (!table.isEmpty())
                    written.push_back({table, {}});
            }
        } else if (is(t, i, "DELETE") && is(t, i + 1, "FROM")) {
            size_t j = i + 2;
            const QString table = qualifiedName(t, j);
            if (!table.isEmpty())
                written.push_back({table, {}});
        } else if (is(t, i, "UPDATE") && i + 1 < t.size() && t[i + 1].word && !is(t, i + 1, "SET")) {
            // "UPDATE t [[AS] alias] SET": never a SELECT's FOR UPDATE nor
            // an upsert's DO UPDATE SET (whole rows of its INSERT already).
            size_t j = i + 1;
            const QString table = qualifiedName(t, j);
            if (is(t, j, "AS"))
                ++j;
            if (j < t.size() && t[j].word && !is(t, j, "SET"))
                ++j;
            if (!table.isEmpty() && is(t, j, "SET"))
                written.push_back({table, assignedColumns(t, j + 1, t[i].depth)});
        }
    }
    return written;
}

void WriteWatch::begin()
{
    clear();
    declared_ = currentDeclarations();
    watching_ = !declared_->empty();
}

void WriteWatch::noteStatement(const QString& sql, int depth)
{
    if (!watching_)
        return;
    auto found = parsed_.find(sql);
    if (found == parsed_.end())
        found = parsed_.insert(sql, writtenColumns(sql));
    for (const WrittenColumns& write : *found) {
        for (const CheckReads& check : *declared_) {
            for (const CheckedRead& read : check.reads) {
                if (read.table.compare(write.table, Qt::CaseInsensitive) != 0)
                    continue;
                QString changed;
                if (write.columns.isEmpty() || read.columns.isEmpty()) {
                    changed = write.columns.isEmpty() ? QString() : write.columns.join(u',');
                } else {
                    for (const QString& column : write.columns)
                        if (read.columns.contains(column, Qt::CaseInsensitive))
                            changed = column;
                    if (changed.isEmpty())
                        continue;
                }
                needed_.push_back({check.check, write.table + u'(' + changed + u')', sql.left(160), depth});
            }
        }
    }
}

void WriteWatch::forgetFrom(int depth)
{
    std::erase_if(needed_, [depth](const Unmarked& u) { return u.depth >= depth; });
}

void WriteWatch::stopWatching()
{
    watching_ = false;
    needed_.clear();
}

void WriteWatch::verify(const QSet<QString>& marked) const
{
    for (const Unmarked& u : needed_) {
        if (marked.contains(u.check))
            continue;
        const QString message =
            QStringLiteral("a write to %1 changes what the check %2 reads, and the check was not marked: %3")
                .arg(u.write, u.check, u.statement);
        if (declaredAnswer() == OnUnmarkedWrite::Refuse)
            throw UnmarkedWrite(message);
        qCritical("%s", qPrintable(message));
        return;
    }
}

void WriteWatch::clear()
{
    needed_.clear();
    watching_ = false;
}

// The tables and columns the statement being compiled reads.
struct WriteWatch::ReadRecorder {
    QSet<QString> compiled;
};

namespace {

const QChar kColumnOf = u'.';

int recordRead(void* recorder, int action, const char* table, const char* column, const char*, const char*)
{
    if (action == SQLITE_READ && table && qstrncmp(table, "sqlite_", 7) != 0)
        static_cast<WriteWatch::ReadRecorder*>(recorder)->compiled.insert(QString::fromUtf8(table) + kColumnOf
                                                                         + QString::fromUtf8(column ? column : ""));
    return SQLITE_OK;
}

using SetAuthorizer = int (*)(sqlite3*, int (*)(void*, int, const char*, const char*, const char*, const char*), void*);

SetAuthorizer sqliteSetAuthorizer()
{
    void* library = dlopen("libsqlite3.so.0", RTLD_LAZY | RTLD_NOLOAD);
    if (!library)
        return nullptr;
    auto* set = reinterpret_cast<SetAuthorizer>(dlsym(library, "sqlite3_set_authorizer"));
    dlclose(library);  // only drops the count this call added
    return set;
}

const CheckedRead* declaredRead(const CheckReads& check, const QString& table)
{
    for (const CheckedRead& read : check.reads)
        if (read.table.compare(table, Qt::CaseInsensitive) == 0)
            return &read;
    return nullptr;
}

} // namespace

WriteWatch::WriteWatch() = default;
WriteWatch::~WriteWatch() = default;

void WriteWatch::learnReadsOf(QSqlDatabase& connection)
{
    const QVariant handle = connection.isOpen() && connection.driver() ? connection.driver()->handle() : QVariant();
    sqlite3* engine = handle.isValid() && qstrcmp(handle.typeName(), "sqlite3*") == 0
        ? *static_cast<sqlite3* const*>(handle.constData())
        : nullptr;
    const SetAuthorizer set = sqliteSetAuthorizer();
    if (!engine || !set)
        throw std::logic_error("the reads of an SQLite connection cannot be learned");
    if (!reads_)
        reads_ = std::make_unique<ReadRecorder>();
    // Statements compiled on another connection say nothing of this one's.
    readsOf_.clear();
    set(engine, recordRead, reads_.get());
}

void WriteWatch::noteSent(const QString& sql)
{
    if (!reads_)
        return;
    if (!reads_->compiled.isEmpty()) {
        readsOf_[sql] += reads_->compiled;
        reads_->compiled.clear();
    }
    if (!runningCheck_.isEmpty())
        checkRead_ += readsOf_.value(sql);
}

void WriteWatch::checkRuns(const QString& check)
{
    runningCheck_ = check;
    checkRead_.clear();
    if (reads_)
        reads_->compiled.clear();
}

void WriteWatch::checkRan()
{
    const QString check = std::exchange(runningCheck_, QString());
    const QSet<QString> read = std::exchange(checkRead_, {});
    if (!reads_ || !declared_)
        return;
    const auto declared = std::find_if(declared_->begin(), declared_->end(),
                                       [&check](const CheckReads& c) { return c.check == check; });
    if (declared == declared_->end())
        return;
    QStringList undeclared;
    for (const QString& tableColumn : read) {
        const QString table = tableColumn.section(kColumnOf, 0, 0);
        const QString column = tableColumn.section(kColumnOf, 1);
        const CheckedRead* found = declaredRead(*declared, table);
        if (!found)
            undeclared << table;
        else if (!column.isEmpty() && !found->columns.isEmpty() && !found->columns.contains(column, Qt::CaseInsensitive))
            undeclared << table + u'(' + column + u')';
    }
    if (undeclared.isEmpty())
        return;
    undeclared.sort();
    undeclared.removeDuplicates();
    throw UndeclaredRead(QStringLiteral("the check %1 reads what it does not declare: %2").arg(check, undeclared.join(u',')));
}

} // namespace platform
