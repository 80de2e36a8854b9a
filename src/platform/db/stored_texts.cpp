#include "platform/db/stored_texts.h"

#include "platform/db/db.h"
#include "platform/db/sql_dialect.h"

#include <algorithm>

namespace platform {

namespace {

// Rows of one table named at most; past them a line says there are more.
constexpr int kRowsToldAtMost = 20;

// A name of the catalogue as a statement writes it, quoted so that it is
// found as the catalogue holds it; empty for a name no table of this
// program's bears (checkedIdentifier), whose table is left alone.
QString quoted(const QString& name)
{
    try {
        return u'"' + Db::checkedIdentifier(name) + u'"';
    } catch (const DbError&) {
        qWarning("stored texts: %s passed over, a name of another program's", qPrintable(name));
        return {};
    }
}

QString codesOf(const QString& characters)
{
    QStringList codes;
    for (const QChar c : characters)
        codes << QStringLiteral("U+") + QStringLiteral("%1").arg(int(c.unicode()), 4, 16, QLatin1Char('0')).toUpper();
    return codes.join(u' ');
}

// A stored text as the clerk can read it: “宏达建材”（后有 U+3000）.
QString shownWithEnds(const QString& text)
{
    const QString core = trimmedText(text);
    if (core.isEmpty())
        return QStringLiteral("（只有 %1）").arg(codesOf(text));
    qsizetype lead = 0;
    while (isBlankOrInvisible(text.at(lead)))
        ++lead;
    QStringList ends;
    if (lead > 0)
        ends << QStringLiteral("前有 ") + codesOf(text.left(lead));
    if (const QString trail = text.mid(lead + core.size()); !trail.isEmpty())
        ends << QStringLiteral("后有 ") + codesOf(trail);
    return QStringLiteral("“%1”（%2）").arg(core, ends.join(QStringLiteral("，")));
}

struct Columns {
    QString table;
    QStringList names;    // as the catalogue holds them
    QStringList quoted;
    QString untrimmed;   // a row holds such a text
};

Columns columnsOf(const SqlDialect& dialect, const SqlDialect::TextColumns& t)
{
    Columns c{t.table, {}, {}, {}};
    QStringList any;
    for (const QString& name : t.columns)
        if (const QString q = quoted(name); !q.isEmpty()) {
            c.names << name;
            c.quoted << q;
            any << dialect.untrimmedText(q);
        }
    c.untrimmed = any.join(QStringLiteral(" OR "));
    return c;
}

// The rows of `table` still holding such a text once trimmed: those a
// unique key kept as they are. Each text is read after a character of its
// own: PostgreSQL's driver drops a U+FEFF a text it reads begins with.
void tellRowsLeft(Db& db, const QString& table, const Columns& c, QStringList& told)
{
    QStringList read;
    for (const QString& column : c.quoted)
        read << QStringLiteral("'|' || %1").arg(column);
    const Rows left = db.query(QStringLiteral("SELECT %1 FROM %2 WHERE %3 LIMIT %4")
                                   .arg(read.join(QStringLiteral(", ")), table, c.untrimmed)
                                   .arg(kRowsToldAtMost + 1));
    for (int r = 0; r < std::min(left.size(), kRowsToldAtMost); ++r) {
        QStringList texts;
        for (int i = 0; i < c.names.size(); ++i)
            if (const QString text = textOf(left.at(r, i)).mid(1); text != trimmedText(text))
                texts << c.names.at(i) + shownWithEnds(text);
        told << c.table + QStringLiteral("：") + texts.join(QStringLiteral("，"));
    }
    if (left.size() > kRowsToldAtMost)
        told << c.table + QStringLiteral("：还有更多这样的行，没有一一列出");
}

void trimTable(Db& db, const SqlDialect::TextColumns& t, QStringList& told)
{
    const QString table = quoted(t.table);
    const Columns c = columnsOf(db.dialect(), t);
    if (table.isEmpty() || c.quoted.isEmpty())
        return;
    QStringList set;
    for (const QString& column : c.quoted)
        set << QStringLiteral("%1 = %2").arg(column, trimmedColumn(column));
    const QString assignments = set.join(QStringLiteral(", "));
    if (!t.uniqueKey) {
        db.exec(QStringLiteral("UPDATE %1 SET %2 WHERE %3").arg(table, assignments, c.untrimmed));
        return;
    }
    db.exec(db.dialect().updateOfEachRowItCan(table, assignments, c.untrimmed));
    tellRowsLeft(db, table, c, told);
}

} // namespace

QStringList trimStoredTexts(Db& db, const Progress& progress)
{
    const std::vector<SqlDialect::TextColumns> tables = db.dialect().textColumns(db);
    QStringList left;
    for (size_t i = 0; i < tables.size(); ++i) {
        trimTable(db, tables[i], left);
        stepDone(progress, int(i + 1), int(tables.size()));
    }
    if (left.isEmpty())
        return {};
    for (const QString& line : left)
        qWarning("stored texts: left as stored: %s", qPrintable(line));
    return QStringList{QStringLiteral("下面这些行的文字两端带空白或看不见的字符，去掉后会与同一张表中的另一行重复，"
                                      "而这张表不允许重复，所以保持原样（别的文字都已去掉这些字符）。"
                                      "请在相应的窗口中核对这些行，改名或删除：")}
           + left;
}

} // namespace platform
