/*
 * Checks and reads a typed number in two steps that parse the text alike, so strictNumberOf reads
 * what strictNumberProblem let pass, and words the notice for capitals that differ from the stored
 * ones.
 */
#include "contracts/contract_numbers.h"

#include "common/number_format.h"
#include "common/rounding.h"
#include "common/text_checks.h"
#include "platform/db/text_ends.h"

namespace contracts {

std::optional<common::Refusal> strictNumberProblem(const QString& text, const char* caption, const QString& field,
                                                   int line)
{
    if (common::isBlank(text))
        return std::nullopt;
    const std::optional<double> value = common::typedNumber(text, false);
    if (!value)
        return common::Refusal(kNotANumber.arg(QString::fromUtf8(caption)), field, line);
    return common::numberProblem(*value, QString::fromUtf8(caption), field, line);
}

double strictNumberOf(const QString& text)
{
    // Text that does not parse also gives 0, so a caller must ask strictNumberProblem first.
    return common::roundSignificant15(common::typedNumber(text, false).value_or(0));
}

QString capitalsReplacedNotice(const QString& typed, const QString& stored)
{
    if (common::isBlank(typed) || platform::trimmedText(typed) == stored)
        return {};
    return QStringLiteral("大写与金额不符，已按金额保存为：%1").arg(stored);
}

} // namespace contracts
