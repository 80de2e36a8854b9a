#include "platform/db/text_ends.h"

#include <utility>

namespace platform {

// The one list of the characters a text is trimmed of. What depends on it:
// - every text bound to a statement (Db binds trimmedText), so every text
//   this build stores, and every check and search of a typed text;
// - the texts a database held before this build, trimmed of these as it is
//   brought up to it (the schema step @TRIM_STORED_TEXTS@ that
//   db/schema/0400_stored_texts_trimmed.sql runs, stored_texts.h, which
//   finds them by SqlDialect::untrimmedText, built from this list): after it
//   a stored text is one value with its typed twin, and the report by
//   supplier reads its first page along its index in the order it sorts in;
//   a stored text with a character it did not trim sorts and groups apart;
// - platform::SortKey, the order reports and grids sort texts in.
// A character added here is trimmed from what is typed from then on, but
// not from the texts stored before: add a schema file holding the one
// statement @TRIM_STORED_TEXTS@, so that each database is trimmed of it as
// it is brought up to that build. No index or view is to hold a condition
// written with this list (@BLANKS@): a character added here would leave it
// unused, or wrong, without a word. 0380 built one; 0400 dropped it.
const QString& blanksAndInvisibles()
{
    static const QString characters = [] {
        QString all;
        // White space, as QChar::isSpace() has it.
        for (char16_t c = 0x09; c <= 0x0D; ++c)
            all += QChar(c);
        for (const char16_t c : {u'\u0020', u'\u0085', u'\u00A0', u'\u1680'})
            all += QChar(c);
        for (char16_t c = 0x2000; c <= 0x200A; ++c)
            all += QChar(c);
        for (const char16_t c : {u'\u2028', u'\u2029', u'\u202F', u'\u205F', u'\u3000'})
            all += QChar(c);
        // Format characters that show nothing: the soft hyphen, the
        // zero-width space, joiners and marks, the direction controls, the
        // word joiner and invisible operators, the byte order mark.
        for (const char16_t c : {u'\u00AD', u'\u180E', u'\uFEFF'})
            all += QChar(c);
        for (const auto& [first, last] : {std::pair<char16_t, char16_t>{0x200B, 0x200F}, {0x202A, 0x202E},
                                          {0x2060, 0x2064}, {0x2066, 0x206F}})
            for (char16_t c = first; c <= last; ++c)
                all += QChar(c);
        return all;
    }();
    return characters;
}

QString blanksLiteral()
{
    return u'\'' + blanksAndInvisibles() + u'\'';
}

QString trimmedColumn(const QString& column)
{
    return QStringLiteral("trim(%1, %2)").arg(column, blanksLiteral());
}

bool isBlankOrInvisible(QChar c)
{
    return blanksAndInvisibles().contains(c);
}

QString trimmedText(const QString& text)
{
    qsizetype start = 0;
    qsizetype end = text.size();
    while (start < end && isBlankOrInvisible(text.at(start)))
        ++start;
    while (end > start && isBlankOrInvisible(text.at(end - 1)))
        --end;
    if (start == 0 && end == text.size())
        return text;
    return text.mid(start, end - start);
}

} // namespace platform
