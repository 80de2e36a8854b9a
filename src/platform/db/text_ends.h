#pragma once

#include <QChar>
#include <QString>

namespace platform {

// A text as the clerk means it: without the blanks (white space of every
// kind, U+3000 and U+00A0 among them) and the characters that show nothing
// (U+FEFF, the zero-width ones and other format characters) at its ends. A
// paste from a spreadsheet or a file brings them; SQLite drops a leading
// U+FEFF of a text bound to it and PostgreSQL keeps it, so a text with them
// would be stored and found differently on each. Every text bound to a
// statement is bound so (a null text stays NULL), every check sees a text
// so, and a database is brought up to this build with its stored texts so
// (trimStoredTexts): stored texts compare, group and sort as typed ones.
QString trimmedText(const QString& text);
// Whether `c` is one of those characters.
bool isBlankOrInvisible(QChar c);
// Every such character, once (text_ends.cpp says what depends on the list).
const QString& blanksAndInvisibles();
// The same characters as an SQL literal ('…'; none of them is a quote): a
// schema script writes it as @BLANKS@ (Db::execScript).
QString blanksLiteral();
// "trim(column, '…')": the column's text without those characters at its
// ends, as trimmedText has it, in a statement.
QString trimmedColumn(const QString& column);

} // namespace platform
