/*
 * Judges texts, numbers and dates before they are written, answering with a Refusal for the first
 * value that breaks a rule and with nullopt when none does. Typed inputs enter as TypedField
 * values through typedInputProblem, which checks the characters of each one first and then hands
 * numbers and dates to their own parsing and range checks. Plain texts can go straight to
 * textProblem or its list forms. No state is kept between calls, and a line of 0 or less means the
 * value belongs to no row.
 */
#include "common/text_checks.h"

#include "common/number_format.h"
#include "platform/db/db.h"

#include <cmath>

namespace common {

namespace {

QString linePrefix(int line)
{
    return line > 0 ? QStringLiteral("第%1行").arg(line) : QString();
}

// A problem inside a row points at the whole grid, whatever member was passed; firstRowTextProblem
// undoes this for its own callers.
QString fieldOf(const QString& field, int line)
{
    return line > 0 ? QStringLiteral("lines") : field;
}

bool allowedControl(char16_t c)
{
    return c == u'\t' || c == u'\n' || c == u'\r';
}

// Control characters and what the database cannot hold as typed (a NUL
// ends a PostgreSQL text, a broken pair cannot be encoded for the server).
bool hasBadCharacter(const QString& text)
{
    if (platform::isUnstorableText(text))
        return true;
    // Zero-width and other format characters are not in this category, so this loop lets them
    // through.
    for (const QChar c : text)
        if (c.category() == QChar::Other_Control && !allowedControl(c.unicode()))
            return true;
    return false;
}

} // namespace

bool isBlank(const QString& text)
{
    return platform::trimmedText(text).isEmpty();
}

int characterCount(const QString& text)
{
    int count = 0;
    for (qsizetype i = 0; i < text.size(); ++i) {
        // The bounds test must come before at(i + 1). "A" followed by one emoji is three UTF-16
        // units and counts as 2; a lone surrogate counts as one.
        if (text.at(i).isHighSurrogate() && i + 1 < text.size() && text.at(i + 1).isLowSurrogate())
            ++i;
        ++count;
    }
    return count;
}

std::optional<Refusal> textProblem(const QString& text, const QString& caption, int width, const QString& field,
                                   int line)
{
    if (hasBadCharacter(text))
        return Refusal{linePrefix(line) + caption + QStringLiteral("含有不能保存的字符（控制字符或残缺的文字），请检查！"),
                       fieldOf(field, line), line, true};
    // Only the length is measured trimmed: with a width of 5, " abcde " passes. The character
    // check above saw the text untrimmed, blanks and all.
    if (width > 0 && characterCount(platform::trimmedText(text)) > width)
        return Refusal{linePrefix(line) + caption + QStringLiteral("不能超过%1个字符！").arg(width), fieldOf(field, line),
                       line, true};
    return std::nullopt;
}

std::optional<Refusal> firstTextProblem(std::initializer_list<TextField> fields, int line)
{
    for (const TextField& f : fields)
        if (auto problem = textProblem(f.text, QString::fromUtf8(f.caption), f.width, QString::fromUtf8(f.field), line))
            return problem;
    return std::nullopt;
}

std::optional<Refusal> firstRowTextProblem(std::initializer_list<TextField> fields, int line)
{
    for (const TextField& f : fields)
        if (auto problem = textProblem(f.text, QString::fromUtf8(f.caption), f.width, QString::fromUtf8(f.field), line)) {
            // textProblem has put "lines" here for a line above 0; the row's own member replaces
            // it, while message and line number stay.
            problem->field = QString::fromUtf8(f.field);
            return problem;
        }
    return std::nullopt;
}

std::optional<Refusal> numberProblem(double value, const QString& caption, const QString& field, int line,
                                     NumberRule rule)
{
    const QString where = linePrefix(line) + caption;
    // Has to come first: every comparison with NaN is false, so NaN would slip through both tests
    // below.
    if (!std::isfinite(value))
        return Refusal{where + QStringLiteral("不是有效的数字，请检查！"), fieldOf(field, line), line, true};
    if (value < 0 && !rule.negativeAllowed)
        return Refusal{where + QStringLiteral("不能为负数，请检查！"), fieldOf(field, line), line, true};
    // The limit itself is refused: with the default rule 1e12 fails and 999999999999 passes. fabs
    // bounds allowed negatives the same way.
    if (std::fabs(value) >= rule.largest)
        return Refusal{where + QStringLiteral("超出允许的范围，请检查！"), fieldOf(field, line), line, true};
    return std::nullopt;
}

// The TypedField refers to `text` without copying it, so the string must outlive the field;
// caption and field name are copies.
TypedField typedText(const QString& text, const char* caption, const QString& field, int width)
{
    return TypedField{TypedField::Kind::Text, text, QString::fromUtf8(caption), field, width};
}

TypedField typedNumberField(const QString& text, const char* caption, const QString& field, NumberRule rule)
{
    // The 0 fills the width slot so that `rule` lands in its own member, as the values follow
    // declaration order.
    return TypedField{TypedField::Kind::Number, text, QString::fromUtf8(caption), field, 0, rule};
}

TypedField typedDateField(const QString& text, const char* caption, const QString& field)
{
    return TypedField{TypedField::Kind::Date, text, QString::fromUtf8(caption), field};
}

namespace {

std::optional<Refusal> numberFieldProblem(const TypedField& f, int line)
{
    if (common::isBlank(f.text))
        return std::nullopt;
    const std::optional<double> value = typedNumber(f.text, f.rule.negativeAllowed);
    if (!value) {
        // The second parse only picks the message: "-abc" still fails and is called invalid, while
        // a text that parses once a minus is allowed is called negative.
        const bool negative = platform::trimmedText(f.text).startsWith(u'-') && typedNumber(f.text, true);
        return Refusal{linePrefix(line) + f.caption
                           + (negative ? QStringLiteral("不能为负数，请检查！") : QStringLiteral("不是有效的数字，请检查！")),
                       fieldOf(f.field, line), line, true};
    }
    return numberProblem(*value, f.caption, f.field, line, f.rule);
}

std::optional<Refusal> dateFieldProblem(const TypedField& f, int line)
{
    if (common::isBlank(f.text))
        return std::nullopt;
    const std::optional<QDate> date = recognisedDate(f.text);
    if (!date)
        return Refusal{linePrefix(line) + f.caption + QStringLiteral("不是有效的日期，请检查！"), fieldOf(f.field, line),
                       line, true};
    std::optional<Refusal> problem = dateProblem(*date, linePrefix(line) + f.caption, fieldOf(f.field, line));
    if (problem)
        problem->line = line;
    return problem;
}

} // namespace

std::optional<Refusal> typedInputProblem(std::initializer_list<TypedField> fields, int line)
{
    for (const TypedField& f : fields) {
        // Whatever its kind, a text with a character no column holds is
        // refused as such, not as a number or date that is none.
        if (auto problem = textProblem(f.text, f.caption, f.kind == TypedField::Kind::Text ? f.width : 0, f.field, line))
            return problem;
        if (f.kind == TypedField::Kind::Number)
            if (auto problem = numberFieldProblem(f, line))
                return problem;
        if (f.kind == TypedField::Kind::Date)
            if (auto problem = dateFieldProblem(f, line))
                return problem;
    }
    return std::nullopt;
}

std::optional<Refusal> dateProblem(const QDate& date, const QString& caption, const QString& field)
{
    // Both end years pass: 1753 is accepted, 1752 refused. Validity is tested first because an
    // invalid QDate reports year 0 and would be refused as out of range.
    if (!date.isValid() || (date.year() >= kFirstYear && date.year() <= kLastYear))
        return std::nullopt;
    return Refusal{caption + QStringLiteral("超出允许的范围（%1年至%2年），请检查！").arg(kFirstYear).arg(kLastYear), field, 0, true};
}

} // namespace common
