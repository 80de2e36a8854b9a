#include "review/review_sheet.h"

#include "common/read_or.h"
#include "common/work_table.h"
#include "platform/db/db.h"
#include "review/review_service.h"

namespace review {

using platform::Db;

ReviewSheet fillReviewSheet(Db& db, const common::Session& session, const ReviewKind& kind, const QString& number)
{
    try {
        return common::readOr(
            [&] {
                // The kind's own table carries the review columns the sheet shows.
                common::WorkTable sheet(db, session);
                sheet.createEmptyCopy(kind.table);
                const ReviewState state = ReviewService(db, session).state(kind, {number.trimmed()});
                if (!state.found)
                    return ReviewSheet::NothingFound;
                if (!state.effective)
                    return ReviewSheet::NotEffective;
                db.exec(QStringLiteral("INSERT INTO %1 SELECT * FROM %2 WHERE %3 = ? ORDER BY 行ID")
                            .arg(sheet.name(), Db::checkedIdentifier(kind.table),
                                 Db::checkedIdentifier(kind.keyColumns.value(0))),
                        {number.trimmed()});
                return ReviewSheet::Filled;
            },
            ReviewSheet::Failed);
    } catch (const common::Refused& e) {
        // A key the kind cannot read.
        qWarning("review sheet %s: %s", qPrintable(number), qPrintable(e.text()));
        return ReviewSheet::Failed;
    }
}

} // namespace review
