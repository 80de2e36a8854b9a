/*
 * Builds and runs the queries behind the review windows: documents waiting at a level, documents
 * passed there, the lines of one document and its stored decision. Both lists take the same path:
 * stateAt makes the state condition, onDocument moves it to the document table, filtered and
 * withinSites narrow it, and listRows runs it. Column and table names from a kind or a caller pass
 * through checkedIdentifier, while searched values and keys are bound. The key in a list row can
 * then be given to documentRows.
 */
#include "review/review_lists.h"

#include "common/number_format.h"
#include "common/session.h"
#include "platform/db/db.h"
#include "common/text_checks.h"

namespace review {

using platform::Db;

namespace {

// The first key column is the document's number; for a kind keyed on 合同编号 and 机器编号 it is 合同编号, and
// the serial follows as a further key.
QString numberColumn(const ReviewKind& kind)
{
    return Db::checkedIdentifier(kind.keyColumns.value(0));
}

// A piece of WHERE text and the values for its question marks. The values must stand in the order
// of the marks, so each step that appends text appends its values at the same time.
struct Condition {
    QString sql;
    QVariantList params;
};

// The state condition on the table that holds the kind's review state.
Condition stateAt(int step, const QString& firstState, const QString& reviewerColumn, const QString& reviewer)
{
    // firstState is the state wanted at the asked step: at step 2 it is bound to 审核状态2, while 审核状态
    // must be 通过. 级别 > 1 leaves out documents that need no second review. Any step other than 2 is
    // treated as the first.
    Condition c = step == 2 ? Condition{QStringLiteral("审核状态 = ? AND 审核状态2 = ? AND 级别 > 1"), {kPassed, firstState}}
                            : Condition{QStringLiteral("审核状态 = ? AND 级别 > 0"), {firstState}};
    // Added here, before onDocument(), because the reviewer stands beside the state: for plans and
    // budgets both belong inside the subquery.
    if (!reviewer.isEmpty()) {
        c.sql += QStringLiteral(" AND %1 = ?").arg(reviewerColumn);
        c.params << reviewer;
    }
    return c;
}

// The same condition on the document table: plans and budgets keep their
// state in 采购计划审核表 under the document's number.
Condition onDocument(const ReviewKind& kind, Condition state)
{
    // Must come before the filters and the site scope, whose columns are on the document table.
    // The wrapping adds no question mark, so the values keep their order.
    if (kind.storage == ReviewStorage::PlanReviewTable)
        state.sql = QStringLiteral("%1 IN (SELECT 计划编号 FROM 采购计划审核表 WHERE %2)").arg(numberColumn(kind), state.sql);
    return state;
}

// Only the rows a window's kind lists, when the table holds more than one
// kind (supplier payments and contract payments share theirs).
Condition filtered(Condition condition, const ReviewListShape& shape)
{
    // Joined as it stands with no value bound, so it can hold no question mark, and an OR in it
    // needs its own brackets.
    if (!shape.rowFilter.isEmpty())
        condition.sql += QStringLiteral(" AND ") + shape.rowFilter;
    // A blank value means no condition, not a search for empty text. Each call binds one value, so
    // the SQL given must hold exactly one question mark.
    const auto bind = [&condition](const QString& sql, const QString& value) {
        if (common::isBlank(value))
            return;
        condition.sql += QStringLiteral(" AND ") + sql;
        condition.params << platform::trimmedText(value);
    };
    for (const auto& [column, value] : shape.equals)
        bind(QStringLiteral("%1 = ?").arg(Db::checkedIdentifier(column)), value);
    for (const auto& [sql, value] : shape.conditions)
        bind(QStringLiteral("(%1)").arg(sql), value);
    const QString text = platform::trimmedText(shape.filterText);
    // Without columns the brackets built below would be empty, which is not valid SQL.
    if (text.isEmpty() || shape.filterColumns.isEmpty())
        return condition;
    QStringList matches;
    for (const QString& column : shape.filterColumns) {
        // The pattern is bound once per column: two columns give two LIKE tests and the same
        // pattern twice.
        matches << QStringLiteral("%1 LIKE ? ESCAPE '!'").arg(Db::checkedIdentifier(column));
        condition.params << platform::likeContains(text);
    }
    // The brackets keep the ORs together; without them a match in a later column would bypass the
    // state condition before it.
    condition.sql += QStringLiteral(" AND (") + matches.join(QStringLiteral(" OR ")) + u')';
    return condition;
}

// One row per document: a flat table repeats the number and site on every
// line. The further key columns come after the asked ones.
std::vector<ReviewListRow> listRows(Db& db, const ReviewKind& kind, const QStringList& extraColumns,
                                    const Condition& condition)
{
    QStringList columns = {numberColumn(kind), Db::checkedIdentifier(kind.siteColumn)};
    for (const QString& column : extraColumns)
        columns << Db::checkedIdentifier(column);
    // Marks where the extra columns end. With two extras and a two-column key, columns 0 and 1 are
    // number and site, 2 and 3 the extras, and 4 the serial.
    const int firstFurtherKey = int(columns.size());
    for (const QString& column : kind.keyColumns.mid(1))
        columns << Db::checkedIdentifier(column);
    // DISTINCT works on all selected columns, so an extra column that differs between the lines of
    // one document lists that document more than once. Sorting uses the same columns, as databases
    // may demand with DISTINCT.
    const platform::Rows rows =
        db.query(QStringLiteral("SELECT DISTINCT %1 FROM %2 WHERE %3 ORDER BY %4")
                     .arg(columns.join(QStringLiteral(", ")), Db::checkedIdentifier(kind.table), condition.sql,
                          columns.join(QStringLiteral(", "))),
                 condition.params);
    std::vector<ReviewListRow> result;
    result.reserve(size_t(rows.size()));
    for (int i = 0; i < rows.size(); ++i) {
        ReviewListRow row{platform::textOf(rows.at(i, 0)), platform::textOf(rows.at(i, 1))};
        // Amounts in the number form every window shows, never "5e+05".
        for (int c = 2; c < firstFurtherKey; ++c)
            row.extra << common::fieldText(rows.at(i, c));
        // Filled in the order of keyColumns, number first. The further values stay as read, not
        // formatted like the extras, because they are bound again to find the document.
        row.key << row.number;
        for (int c = firstFurtherKey; c < columns.size(); ++c)
            row.key << rows.at(i, c);
        result.push_back(std::move(row));
    }
    return result;
}

// Every list of a review window keeps to the user's sites, the superuser's
// too; a search only narrows what the page shows.
void withinSites(Condition& condition, const common::Session& session, const ReviewKind& kind)
{
    // Appended last, so its values follow those of the state and the filters.
    const common::SqlFragment scope = session.siteScope(Db::checkedIdentifier(kind.siteColumn));
    condition.sql += QStringLiteral(" AND") + scope.sql;
    condition.params << scope.params;
}

// The one reviewer rule of every 已审核 page: the user's own decisions, the
// superuser's page every reviewer's. Empty: no condition.
QString reviewedBy(const common::Session& session)
{
    // The empty text makes stateAt() leave out the reviewer condition.
    return session.isSuperuser() ? QString() : session.personName;
}

} // namespace

std::vector<ReviewListRow> pendingList(Db& db, const common::Session& session, const ReviewKind& kind,
                                       const ReviewListShape& shape)
{
    Condition state = stateAt(shape.step, kNotReviewed, {}, {});
    if (shape.findsRejected && shape.step == 1) {
        // Relies on the exact wording in stateAt(). It is limited to step 1 because at step 2 the
        // text replaced would be the first level's condition.
        state.sql.replace(QStringLiteral("审核状态 = ?"), QStringLiteral("审核状态 IN (?, ?)"));
        // The list becomes 未通过, 未审核 for the two marks of IN. This must happen while the state
        // condition still stands alone, with its values at the front.
        state.params.prepend(kRejected);
    }
    Condition condition = filtered(onDocument(kind, state), shape);
    withinSites(condition, session, kind);
    return listRows(db, kind, shape.extraColumns, condition);
}

std::vector<ReviewListRow> reviewedList(Db& db, const common::Session& session, const ReviewKind& kind,
                                        const ReviewListShape& shape)
{
    const QString reviewerColumn = shape.step == 2 ? QStringLiteral("审核人2") : QStringLiteral("审核人");
    // At step 1 the second level is not looked at, so a document stays in this list after the
    // second level has decided. Rejected documents do not appear, since the state asked for is 通过.
    Condition condition =
        filtered(onDocument(kind, stateAt(shape.step, kPassed, reviewerColumn, reviewedBy(session))), shape);
    withinSites(condition, session, kind);
    return listRows(db, kind, shape.extraColumns, condition);
}

// Takes a table name instead of a kind, and the table must have a 行ID column to sort by. A number
// without rows gives an empty result.
std::vector<QVariantList> lineRows(Db& db, const QString& table, const QString& keyColumn, const QString& number,
                                   const QStringList& columns)
{
    QStringList checked;
    for (const QString& column : columns)
        checked << Db::checkedIdentifier(column);
    const platform::Rows rows =
        db.query(QStringLiteral("SELECT %1 FROM %2 WHERE %3 = ? ORDER BY 行ID")
                     .arg(checked.join(QStringLiteral(", ")), Db::checkedIdentifier(table),
                          Db::checkedIdentifier(keyColumn)),
                 {platform::trimmedText(number)});
    std::vector<QVariantList> result;
    result.reserve(size_t(rows.size()));
    for (int i = 0; i < rows.size(); ++i)
        result.push_back(rows.row(i));
    return result;
}

DocumentKey trimmedKey(const DocumentKey& key)
{
    DocumentKey trimmed;
    // Values that are not text, such as a numeric serial, keep their type.
    for (const QVariant& value : key)
        trimmed << (value.typeId() == QMetaType::QString ? QVariant(platform::trimmedText(value.toString())) : value);
    return trimmed;
}

std::vector<QVariantList> documentRows(Db& db, const ReviewKind& kind, const DocumentKey& key,
                                       const QStringList& columns)
{
    // keyCondition() makes one question mark per key column, so a key of another length could not
    // be bound; it finds no document instead.
    if (key.size() != kind.keyColumns.size())
        return {};
    QStringList checked;
    for (const QString& column : columns)
        checked << Db::checkedIdentifier(column);
    const platform::Rows rows = db.query(QStringLiteral("SELECT %1 FROM %2 WHERE %3 ORDER BY %4")
                                             .arg(checked.join(QStringLiteral(", ")),
                                                  Db::checkedIdentifier(kind.table), keyCondition(kind),
                                                  documentRowOrder(kind)),
                                         trimmedKey(key));
    std::vector<QVariantList> result;
    result.reserve(size_t(rows.size()));
    for (int i = 0; i < rows.size(); ++i)
        result.push_back(rows.row(i));
    return result;
}

StoredDecision storedDecision(Db& db, const ReviewKind& kind, const DocumentKey& key, int step)
{
    const QString suffix = step == 2 ? QStringLiteral("2") : QString();
    const bool planTable = kind.storage == ReviewStorage::PlanReviewTable;
    // 采购计划审核表 is keyed by 计划编号 alone, so there the key must be a single value whatever the kind's
    // own columns are.
    if (key.size() != (planTable ? 1 : kind.keyColumns.size()))
        return {};
    const QString sql =
        QStringLiteral("SELECT 审核状态%1, 审核人%1, 审核日期%1, 审核意见%1 FROM %2 WHERE %3 ORDER BY %4 LIMIT 1")
            .arg(suffix, planTable ? QStringLiteral("采购计划审核表") : Db::checkedIdentifier(kind.table),
                 planTable ? QStringLiteral("计划编号 = ?") : keyCondition(kind),
                 planTable ? QStringLiteral("计划编号") : documentRowOrder(kind));
    const platform::Rows rows = db.query(sql, trimmedKey(key));
    if (rows.isEmpty())
        return {};
    // The leading true says that a row was found, even one still at 未审核; a missing document or a
    // key of the wrong length returns the default value.
    return {true, common::fieldText(rows.at(0, 0)), common::fieldText(rows.at(0, 1)),
            common::fieldText(rows.at(0, 2)), common::fieldText(rows.at(0, 3))};
}

} // namespace review
