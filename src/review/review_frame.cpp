/*
 * Turns one row of stored review columns into what a document shows about its review. reviewFrame
 * picks the first- or second-level column set and builds the state text; showsPass compares that
 * text with the same prefixes, so a change to one needs the other.
 */
#include "review/review_frame.h"

#include "platform/db/db.h"
#include "review/review_kinds.h"

namespace review {

namespace {

QDate storedDate(const QVariant& value)
{
    if (value.isNull())
        return {};
    // Text that toDate cannot convert is tried again on its first ten characters.
    const QDate date = value.toDate();
    return date.isValid() ? date : QDate::fromString(value.toString().left(10), Qt::ISODate);
}

} // namespace

bool ReviewFrame::showsPass() const
{
    return state == kPassed || state == QStringLiteral("一级审核") + kPassed
           || state == QStringLiteral("二级审核") + kPassed;
}

ReviewFrame reviewFrame(const platform::Rows& rows, int row)
{
    const auto text = [&](const char* column) {
        return platform::trimmedText(platform::textOf(rows.value(row, QString::fromUtf8(column))));
    };
    ReviewFrame frame;
    frame.level = rows.value(row, QStringLiteral("级别")).toInt();
    // A NULL level reads as 0 and stops here with an empty state, so showsPass() is false.
    if (frame.level != 1 && frame.level != 2)
        return frame;
    const QString state1 = text("审核状态");
    const QString state2 = text("审核状态2");
    // At level 2, 通过 with 未审核 gives 一级审核通过, while 未审核 in both gives 二级审核未审核.
    const bool firstSet = frame.level == 1 || (state2 == kNotReviewed && state1 != kNotReviewed);
    const QString suffix = firstSet ? QString() : QStringLiteral("2");
    frame.state = frame.level == 1 ? state1 : firstSet ? QStringLiteral("一级审核") + state1 : QStringLiteral("二级审核") + state2;
    frame.reviewer = platform::trimmedText(platform::textOf(rows.value(row, QStringLiteral("审核人") + suffix)));
    frame.date = storedDate(rows.value(row, QStringLiteral("审核日期") + suffix));
    frame.opinion = platform::trimmedText(platform::textOf(rows.value(row, QStringLiteral("审核意见") + suffix)));
    return frame;
}

} // namespace review
