/*
 * Fills the user's work table with the rows a review sheet prints, by two routes: fillReviewSheet
 * copies the stored rows of an effective document, and fillShownSheet writes the values a window
 * hands over, whatever their stored state. Both start by making the table an empty copy of the
 * kind's table, so a sheet does not mix with an earlier one. Trouble comes back as
 * ReviewSheet::Failed and not as an exception, and the rows are complete only on Filled.
 */
#include "review/review_sheet.h"

#include "common/flat_document.h"
#include "common/read_or.h"
#include "common/work_table.h"
#include "platform/db/db.h"
#include "review/review_lists.h"
#include "review/review_service.h"
#include "common/number_format.h"

#include <QDate>

namespace review {

using platform::Db;

ReviewSheet fillReviewSheet(Db& db, const common::Session& session, const ReviewKind& kind, const DocumentKey& key,
                            const SheetFill& fill)
{
    // Trimmed once, so the state lookup and the copy below ask for the same document.
    const DocumentKey bound = trimmedKey(key);
    try {
        return common::readOr(
            [&] {
                // The kind's own table carries the review columns the sheet shows.
                common::WorkTable sheet(db, session);
                // Emptied before the state is read: a NothingFound or NotEffective answer then
                // leaves no rows of the document printed before.
                sheet.createEmptyCopy(kind.table);
                const ReviewState state = ReviewService(db, session).state(kind, bound);
                if (!state.found)
                    return ReviewSheet::NothingFound;
                if (!state.effective)
                    return ReviewSheet::NotEffective;
                if (fill) {
                    fill(db, session, bound.value(0).toString());
                    return ReviewSheet::Filled;
                }
                // SELECT * needs source and target columns in the same order, which the empty copy
                // gives. Names go into the text because they cannot be bound; the key's values are
                // bound in the order keyCondition names them.
                db.exec(QStringLiteral("INSERT INTO %1 SELECT * FROM %2 WHERE %3 ORDER BY %4")
                            .arg(sheet.name(), Db::checkedIdentifier(kind.table), keyCondition(kind),
                                 documentRowOrder(kind)),
                        bound);
                return ReviewSheet::Filled;
            },
            ReviewSheet::Failed);
    } catch (const common::Refused& e) {
        // A key the kind cannot read.
        qWarning("review sheet %s: %s", qPrintable(bound.value(0).toString()), qPrintable(e.text()));
        // The reason goes to the log only; the caller sees the same result as for a failed read.
        return ReviewSheet::Failed;
    }
}

namespace {

// Types the text for its column: "12.5" as a number gives 12.5, while "2024-02-30" as a date is no
// valid day and gives a NULL that still carries the date type.
QVariant sheetValue(const SheetValue& value)
{
    const QString text = platform::trimmedText(value.text);
    switch (value.as) {
    case SheetValue::As::Number:
        return common::typedNumber(text).value_or(0);
    case SheetValue::As::Date: {
        const QDate date = QDate::fromString(text, Qt::ISODate);
        return date.isValid() ? QVariant(date) : QVariant(QMetaType(QMetaType::QDate));
    }
    case SheetValue::As::Text:
        break;
    }
    return text;
}

} // namespace

ReviewSheet fillShownSheet(Db& db, const common::Session& session, const ReviewKind& kind,
                           const std::vector<SheetRow>& rows)
{
    using common::WorkColumn;
    using common::WorkColumnType;
    return common::readOr(
        [&] {
            common::WorkTable sheet(db, session);
            sheet.createEmptyCopy(kind.table, {WorkColumn{QStringLiteral("审核状态"), WorkColumnType::Text, 20},
                                               WorkColumn{QStringLiteral("审核人"), WorkColumnType::Text, 50},
                                               WorkColumn{QStringLiteral("审核日期"), WorkColumnType::Date},
                                               WorkColumn{QStringLiteral("审核意见"), WorkColumnType::Text, 200}});
            // 行ID keeps the lines in the order shown. Rows of one layout go
            // in one multi-row insert, whatever their number.
            QStringList columns;
            std::vector<QVariantList> values;
            const auto flush = [&] {
                if (!values.empty())
                    common::insertRows(db, sheet.name(), columns, values);
                values.clear();
            };
            int line = 0;
            for (const SheetRow& row : rows) {
                QStringList rowColumns = {QStringLiteral("行ID")};
                // The count runs on across the inserts, so a change of layout does not disturb the
                // order.
                QVariantList rowValues = {++line};
                for (const SheetValue& value : row) {
                    rowColumns << Db::checkedIdentifier(value.column);
                    rowValues << sheetValue(value);
                }
                if (rowColumns != columns) {
                    flush();
                    columns = rowColumns;
                }
                values.push_back(rowValues);
            }
            // The rows of the last layout are still waiting here.
            flush();
            return ReviewSheet::Filled;
        },
        ReviewSheet::Failed);
}

} // namespace review
