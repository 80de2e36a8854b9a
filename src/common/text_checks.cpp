#include "common/text_checks.h"

#include <cmath>

namespace common {

namespace {

QString linePrefix(int line)
{
    return line > 0 ? QStringLiteral("第%1行").arg(line) : QString();
}

QString fieldOf(const QString& field, int line)
{
    return line > 0 ? QStringLiteral("lines") : field;
}

bool allowedControl(char16_t c)
{
    return c == u'\t' || c == u'\n' || c == u'\r';
}

// Control characters and lone surrogates: a NUL ends a PostgreSQL statement,
// and a broken pair cannot be encoded for the server at all.
bool hasBadCharacter(const QString& text)
{
    const qsizetype n = text.size();
    for (qsizetype i = 0; i < n; ++i) {
        const QChar c = text.at(i);
        if (c.isHighSurrogate()) {
            if (i + 1 >= n || !text.at(i + 1).isLowSurrogate())
                return true;
            ++i;
            continue;
        }
        if (c.isLowSurrogate())
            return true;
        if (c.category() == QChar::Other_Control && !allowedControl(c.unicode()))
            return true;
    }
    return false;
}

} // namespace

int characterCount(const QString& text)
{
    int count = 0;
    for (qsizetype i = 0; i < text.size(); ++i) {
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
    if (width > 0 && characterCount(text.trimmed()) > width)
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

std::optional<Refusal> numberProblem(double value, const QString& caption, const QString& field, int line,
                                     NumberRule rule)
{
    const QString where = linePrefix(line) + caption;
    if (!std::isfinite(value))
        return Refusal{where + QStringLiteral("不是有效的数字，请检查！"), fieldOf(field, line), line, true};
    if (value < 0 && !rule.negativeAllowed)
        return Refusal{where + QStringLiteral("不能为负数，请检查！"), fieldOf(field, line), line, true};
    if (std::fabs(value) >= rule.largest)
        return Refusal{where + QStringLiteral("超出允许的范围，请检查！"), fieldOf(field, line), line, true};
    return std::nullopt;
}

std::optional<Refusal> dateProblem(const QDate& date, const QString& caption, const QString& field)
{
    if (!date.isValid() || (date.year() >= kFirstYear && date.year() <= kLastYear))
        return std::nullopt;
    return Refusal{caption + QStringLiteral("超出允许的范围（%1年至%2年），请检查！").arg(kFirstYear).arg(kLastYear), field, 0, true};
}

} // namespace common
