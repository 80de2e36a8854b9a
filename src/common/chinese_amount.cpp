#include "common/chinese_amount.h"

#include "common/number_format.h"
#include "common/rounding.h"
#include "platform/prompter.h"

#include <algorithm>

namespace common {

namespace {

constexpr QStringView kDigits[] = {u"零", u"壹", u"贰", u"叁", u"肆", u"伍", u"陆", u"柒", u"捌", u"玖"};

// The word written after a non-zero digit, by its place counted from the
// units. Places 14 to 16 use 十/百/千, not 拾/佰/仟: texts already stored
// with documents read that way, and a new text must match them.
constexpr QStringView kPlaceWords[] = {
    u"",     u"拾",   u"佰",   u"仟",   u"万",   u"拾万", u"佰万", u"仟万", u"亿",   u"拾亿",
    u"佰亿", u"仟亿", u"万亿", u"兆",   u"十兆", u"百兆", u"千兆", u"万兆", u"亿兆",
};
constexpr qsizetype kPlaces = qsizetype(std::size(kPlaceWords));

constexpr char16_t kSectionWords[] = {u'万', u'亿', u'兆'};

bool isSectionWord(QChar c)
{
    return std::find(std::begin(kSectionWords), std::end(kSectionWords), c.unicode()) != std::end(kSectionWords);
}

bool onlyAsciiDigits(QStringView text)
{
    return std::all_of(text.begin(), text.end(), [](QChar c) { return c >= u'0' && c <= u'9'; });
}

// The compound place words repeat their section word (拾万, 佰万, 仟万); of
// each run only the one nearest the units place stays. Walking from the
// units end, a section word equal to the last one kept is dropped.
QString collapseSectionWords(const QString& text)
{
    QString kept;
    kept.reserve(text.size());
    QChar lastSection;
    for (qsizetype i = text.size() - 1; i >= 0; --i) {
        const QChar c = text.at(i);
        if (!lastSection.isNull() && c == lastSection)
            continue;
        if (isSectionWord(c))
            lastSection = c;
        kept += c;
    }
    std::reverse(kept.begin(), kept.end());
    return kept;
}

} // namespace

CapitalsResult chineseCapitals(const QString& numberText)
{
    const QStringView whole(numberText);
    const qsizetype point = whole.indexOf(u'.');
    QStringView integer = point < 0 ? whole : whole.left(point);
    const QStringView fraction = point < 0 ? QStringView() : whole.mid(point + 1);

    QString text;
    // A digit and its place word each: one allocation for any amount.
    text.reserve(4 * whole.size() + 2);
    if (integer.startsWith(u'-')) {
        text = QStringLiteral("负");
        integer = integer.mid(1);
    } else if (integer.startsWith(u'+')) {
        text = QStringLiteral("正");
        integer = integer.mid(1);
    }
    // A second point lands in the fraction and fails here, silently: the
    // user is still typing.
    if (!onlyAsciiDigits(integer) || !onlyAsciiDigits(fraction))
        return {};

    const qsizetype count = integer.size();
    for (qsizetype i = 0; i < count; ++i)
        if (integer.at(i) != u'0' && count - 1 - i >= kPlaces)
            return {QString(), true};

    const qsizetype signLength = text.size();
    bool previousZero = false;
    bool anyNonZero = false;
    for (qsizetype i = 0; i < count; ++i) {
        const int digit = integer.at(i).unicode() - u'0';
        if (digit == 0) {
            // A run of zeros reads as one 零; zeros carry no place word.
            if (!previousZero)
                text += kDigits[0];
            previousZero = true;
        } else {
            text += kDigits[digit];
            text += kPlaceWords[count - 1 - i];
            previousZero = false;
            anyNonZero = true;
        }
    }
    // Leading and trailing zero runs are not read. An integer part of zeros
    // only keeps its single 零: amounts under one yuan read 零..., so
    // "0.5" is 零点伍 and "-0.5" 负零点伍 rather than a bare 点伍.
    if (anyNonZero) {
        if (integer.startsWith(u'0'))
            text.remove(signLength, 1);
        if (integer.endsWith(u'0'))
            text.chop(1);
    }
    // ".5" is 0.5 written short, and reads like it.
    if (count == 0 && !fraction.isEmpty())
        text += kDigits[0];

    if (!fraction.isEmpty()) {
        text += u'点';
        for (const QChar c : fraction)
            text += kDigits[c.unicode() - u'0'];
    }
    return {collapseSectionWords(text)};
}

namespace {

// An amount box reads as the figure it holds: the zeros that close its
// fraction carry no value, so a proposal the program writes as "54060.00"
// reads 伍万肆仟零陆拾 and not 伍万肆仟零陆拾点零零.
QString withoutClosingZeros(const QString& numberText)
{
    const qsizetype point = numberText.indexOf(u'.');
    if (point < 0)
        return numberText;
    qsizetype end = numberText.size();
    while (end > point + 1 && numberText.at(end - 1) == u'0')
        --end;
    if (end > point + 1)
        return numberText.left(end);
    QString whole = numberText.left(point);
    // ".00" is 0 written short.
    if (whole.isEmpty() || whole == QStringLiteral("-") || whole == QStringLiteral("+"))
        whole += u'0';
    return whole;
}

} // namespace

QString AmountInChineseCapitals(const QString& numberText, platform::Prompter& prompter)
{
    const CapitalsResult result = chineseCapitals(withoutClosingZeros(numberText));
    if (result.tooLong)
        prompter.inform(QStringLiteral("数字转换"), QStringLiteral("数字位数过长，小数点前最长为19位！"),
                        platform::MessageIcon::Warning);
    return result.text;
}

QString storedAmountInCapitals(double amount)
{
    return chineseCapitals(plainNumber(roundCents(amount))).text + QStringLiteral("元整");
}

} // namespace common
