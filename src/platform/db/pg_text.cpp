/*
 * Rewrites a statement's text and its values for the server: one pass folds lists of placeholders
 * into array values, another numbers the '?' that are left. Folding has to come first, since it
 * looks for '?' and numbering leaves none outside quotes and comments. Both passes run on one
 * scanner, which hands over plain characters singly and quoted or commented spans whole. The only
 * thing kept between calls is a compiled pattern.
 */
#include "platform/db/pg_text.h"

#include "platform/db/pg_driver.h"

#include <QRegularExpression>
#include <QStringList>

#include <vector>

namespace platform {

namespace {

// Walks a statement's text outside quotes and comments: `each(i)` for each
// character there; what is inside goes to `copy` alone.
template <class Outside, class Inside>
void walk(const QString& sql, const Outside& each, const Inside& copy)
{
    const qsizetype n = sql.size();
    for (qsizetype i = 0; i < n;) {
        const QChar c = sql.at(i);
        // A doubled quote needs no case of its own: 'it''s' is read as two spans back to back. A
        // quote left open runs to the end of the text.
        if (c == u'\'' || c == u'"') {
            const qsizetype end = sql.indexOf(c, i + 1);
            const qsizetype stop = end < 0 ? n : end + 1;
            copy(i, stop);
            i = stop;
        } else if (c == u'-' && i + 1 < n && sql.at(i + 1) == u'-') {
            const qsizetype end = sql.indexOf(u'\n', i);
            // The newline stays outside the span, so `each` sees it as a blank.
            const qsizetype stop = end < 0 ? n : end;
            copy(i, stop);
            i = stop;
        } else if (c == u'/' && i + 1 < n && sql.at(i + 1) == u'*') {
            const qsizetype end = sql.indexOf(QStringLiteral("*/"), i + 2);
            const qsizetype stop = end < 0 ? n : end + 2;
            copy(i, stop);
            i = stop;
        } else {
            // `each` returns where to go on, which lets it swallow several characters; it must
            // return more than i, or the loop never ends.
            i = each(i);
        }
    }
}

bool partOfWord(QChar c)
{
    return c.isLetterOrNumber() || c == u'_';
}

// Whether the word `word` (upper case) stands at `at`.
bool wordAt(const QString& sql, qsizetype at, QLatin1StringView word)
{
    // Both neighbours are checked, so the IN of INSERT, INTO or MIN does not count.
    if (at < 0 || at + word.size() > sql.size() || (at > 0 && partOfWord(sql.at(at - 1))))
        return false;
    if (at + word.size() < sql.size() && partOfWord(sql.at(at + word.size())))
        return false;
    return QStringView(sql).mid(at, word.size()).compare(word, Qt::CaseInsensitive) == 0;
}

qsizetype pastBlanks(const QString& sql, qsizetype at)
{
    while (at < sql.size() && sql.at(at).isSpace())
        ++at;
    return at;
}

// The placeholders of a list "(?, ?, ...)" starting at `at`: how many, and
// where the list ends (past its ')'); 0 where it is no such list.
std::pair<int, qsizetype> placeholderList(const QString& sql, qsizetype at)
{
    at = pastBlanks(sql, at);
    if (at >= sql.size() || sql.at(at) != u'(')
        return {0, 0};
    int count = 0;
    // Each turn starts where a '?' must stand. "(?, ?)" read from 0 gives {2, 6}; "(?, 5)" gives
    // {0, 0}, as a single other element rules out the whole list.
    for (qsizetype i = pastBlanks(sql, at + 1);; i = pastBlanks(sql, i + 1)) {
        if (i >= sql.size() || sql.at(i) != u'?')
            return {0, 0};
        ++count;
        i = pastBlanks(sql, i + 1);
        if (i < sql.size() && sql.at(i) == u')')
            return {count, i + 1};
        if (i >= sql.size() || sql.at(i) != u',')
            return {0, 0};
    }
}

// One element of an array as the server reads it.
QByteArray arrayElement(const QVariant& value)
{
    const std::optional<QByteArray> text = pgText(value);
    if (!text)
        return QByteArrayLiteral("NULL");
    // Every element is quoted, so commas, braces, an empty text or the word NULL stay plain data;
    // only quotes and backslashes need escaping. The bare NULL above is the real null.
    QByteArray quoted = "\"";
    for (const char c : *text) {
        if (c == '"' || c == '\\')
            quoted += '\\';
        quoted += c;
    }
    return quoted + '"';
}

// The caller makes sure that from + count stays within `values`; a count of 0 gives "{}".
QByteArray arrayOf(const QVariantList& values, qsizetype from, qsizetype count)
{
    QByteArray array = "{";
    for (qsizetype k = 0; k < count; ++k)
        array += (k ? "," : "") + arrayElement(values.at(from + k));
    return array + '}';
}

} // namespace

QString pgArray(const QVariantList& values)
{
    return QString::fromUtf8(arrayOf(values, 0, values.size()));
}

QString pgArray(const QStringList& values)
{
    QVariantList list;
    for (const QString& value : values)
        list << value;
    return pgArray(list);
}

QString numberedPlaceholders(const QString& sql)
{
    QString numbered;
    numbered.reserve(sql.size() + 16);
    int count = 0;
    walk(
        sql,
        [&](qsizetype i) {
            const QChar c = sql.at(i);
            if (c == u'?')
                numbered += u'$' + QString::number(++count);
            else
                numbered += c;
            return i + 1;
        },
        [&](qsizetype from, qsizetype to) { numbered += QStringView(sql).mid(from, to - from); });
    return numbered;
}

std::pair<QString, QVariantList> foldedLists(const QString& sql, const QVariantList& values)
{
    // Most texts hold no such list (every INSERT holds "IN"): a save's
    // hundred lines are not walked a character at a time for it.
    static const QRegularExpression aList(QStringLiteral("\\bIN\\s*\\(\\s*\\?"),
                                          QRegularExpression::CaseInsensitiveOption);
    if (!sql.contains(aList))
        return {sql, values};
    QString folded;
    folded.reserve(sql.size());
    QVariantList bound;
    int next = 0;   // the next value, by its placeholder
    qsizetype lastWord = -1;   // where the last word written starts in `folded`
    bool lastWasNot = false;
    walk(
        sql,
        [&](qsizetype i) -> qsizetype {
            const QChar c = sql.at(i);
            if (c == u'?') {
                // value() yields an invalid QVariant when there are fewer values than
                // placeholders, where at() would be out of bounds.
                bound << values.value(next++);
                folded += c;
                lastWasNot = false;
                return i + 1;
            }
            if (partOfWord(c) && (i == 0 || !partOfWord(sql.at(i - 1)))) {
                if (wordAt(sql, i, QLatin1StringView("IN"))) {
                    const auto [count, end] = placeholderList(sql, i + 2);
                    // Without enough values for the whole list it stays as written, and its '?'
                    // are then taken one by one.
                    if (count > 1 && next + count <= values.size()) {
                        bound << QString::fromUtf8(arrayOf(values, next, count));
                        next += count;
                        // NOT is already written by the time IN is met, so it is cut off again
                        // with the blanks after it: "a NOT IN (?, ?)" has "a NOT " in `folded`,
                        // goes back to "a " and becomes "a <> ALL (?)".
                        if (lastWasNot)
                            folded.truncate(lastWord);
                        folded += lastWasNot ? QStringLiteral("<> ALL (?)") : QStringLiteral("= ANY (?)");
                        lastWasNot = false;
                        return end;
                    }
                }
                // Blanks and the later letters of a word leave this flag alone, so it still holds
                // when the next word starts.
                lastWasNot = wordAt(sql, i, QLatin1StringView("NOT"));
                lastWord = folded.size();
            } else if (!c.isSpace() && !partOfWord(c)) {
                lastWasNot = false;
            }
            folded += c;
            return i + 1;
        },
        [&](qsizetype from, qsizetype to) {
            lastWasNot = false;
            folded += QStringView(sql).mid(from, to - from);
        });
    // Values beyond the last placeholder are passed on, not dropped.
    for (; next < values.size(); ++next)
        bound << values.at(next);
    return {folded, bound};
}

} // namespace platform
