/*
 * Builds and runs the SQL for one inspection table, taking the table name, number prefix, function
 * codes and list rules from the RecordProfile given to the constructor. Reads go through list and
 * load; the writes check the user's function right first and then work inside a transaction. One
 * column order, kEditableColumns, is shared by the SELECT, INSERT and UPDATE texts and by the
 * values bound to them, so these pieces must change together. Updates and deletes also name the
 * expected archive state in their WHERE clause, and zero affected rows is how a record changed
 * meanwhile is noticed.
 */
#include "siterecords/inspection_store.h"

#include "common/document_numbers.h"
#include "common/messages.h"
#include "common/number_format.h"
#include "common/store_transaction.h"
#include "common/write_scope.h"

#include <QStringList>

namespace siterecords {

namespace {

// The editable block in table order, 工地名称 to 填表人.
const char* const kEditableColumns[] = {"工地名称", "检查类型", "被检查单位", "检查单位", "参加单位",
                                        "参加人", "检查项目", "检查记录", "检查结论", "复查意见",
                                        "复查人", "复查日期", "检查负责人", "技术科", "安全科",
                                        "日期", "填表人"};

// NULL gives an empty string. A value that QVariant cannot turn into a date keeps the first ten
// characters of its text, so an oddly stored date still shows instead of vanishing.
QString inspectionDayText(const QVariant& value)
{
    if (value.isNull())
        return {};
    const QDate date = value.toDate();
    return date.isValid() ? date.toString(QStringLiteral("yyyy-MM-dd")) : value.toString().left(10);
}

// Blank or unrecognised text becomes a null QDate variant, which binds as SQL NULL. Because
// problemOf turns away non-blank text that is no date before save and archive get here, NULL
// stands for a review date left empty.
QVariant storedDay(const QString& typed)
{
    const std::optional<QDate> day = common::recognisedDate(typed.trimmed());
    return day ? QVariant(*day) : QVariant(QMetaType(QMetaType::QDate));
}

QStringList editableColumnList()
{
    QStringList columns;
    for (const char* column : kEditableColumns)
        columns << QString::fromUtf8(column);
    return columns;
}

// Gives "工地名称 = ?, 检查类型 = ?, ..." with seventeen placeholders. Callers bind the result of
// editableValues first and the values for any SQL they append after it.
QString editableAssignments()
{
    QStringList set;
    for (const char* column : kEditableColumns)
        set << QString::fromUtf8(column) + QStringLiteral(" = ?");
    return set.join(QStringLiteral(", "));
}

} // namespace

const RecordProfile& safetyInspections()
{
    // A store keeps only a reference to its profile; being static, this object outlives the stores
    // that use it.
    static const RecordProfile profile{QStringLiteral("安全检查记录表"), QStringLiteral("AQ"), 161, 162,
                                       ListRule::ByFiller, ListRule::BySiteScope};
    return profile;
}

// The list rules are the reverse of the safety profile's: here the register lists by site scope
// and the archive by filler.
const RecordProfile& qualityInspections()
{
    static const RecordProfile profile{QStringLiteral("质量检查记录表"), QStringLiteral("ZL"), 163, 164,
                                       ListRule::BySiteScope, ListRule::ByFiller};
    return profile;
}

// Only references are kept, so the database, session and profile must outlive the store.
InspectionStore::InspectionStore(platform::Db& db, const common::Session& session, const RecordProfile& profile)
    : db_(db), session_(session), profile_(profile)
{
}

std::vector<ListedRecord> InspectionStore::list(RecordWindow window, const QString& state)
{
    QString sql = QStringLiteral("SELECT DISTINCT 编号, 工地名称, 日期 FROM ") + profile_.table
        + QStringLiteral(" WHERE 归档状态 = ?");
    // Parameters are positional: the state comes first, then whatever the restriction below
    // appends, in the same order as the question marks in the SQL.
    QVariantList params = {state};
    const ListRule rule = window == RecordWindow::Register ? profile_.registerList : profile_.archiveList;
    // A superuser gets no further condition and sees the records of every filler and site in this
    // state.
    if (!session_.isSuperuser()) {
        if (rule == ListRule::ByFiller) {
            sql += QStringLiteral(" AND 填表人 = ?");
            params << session_.personName;
        } else {
            // The scope brings its own placeholders, so its SQL and its parameters have to be
            // appended together.
            const common::SqlFragment scope = session_.siteScope();
            sql += QStringLiteral(" AND ") + scope.sql;
            params += scope.params;
        }
    }
    const platform::Rows rows = db_.query(sql + QStringLiteral(" ORDER BY 编号"), params);
    std::vector<ListedRecord> listed;
    for (int r = 0; r < rows.size(); ++r)
        listed.push_back({platform::textOf(rows.at(r, 0)), platform::textOf(rows.at(r, 1)),
                          inspectionDayText(rows.at(r, 2))});
    return listed;
}

// An unknown number gives nullopt. Archived and unarchived rows are both found, since the state is
// read but not filtered on.
std::optional<Inspection> InspectionStore::load(const QString& number)
{
    const platform::Rows rows = db_.query(QStringLiteral("SELECT 编号, ")
                                              + editableColumnList().join(QStringLiteral(", "))
                                              + QStringLiteral(", 归档状态, 归档人, 归档日期 FROM ") + profile_.table
                                              + QStringLiteral(" WHERE 编号 = ?"),
                                          {number.trimmed()});
    if (rows.isEmpty())
        return std::nullopt;
    auto text = [&](int column) { return platform::textOf(rows.at(0, column)); };
    // Filled by position, so the SELECT order must equal the member order of Inspection: column 0
    // is the number, 1 to 17 the editable block, 18 to 20 the archive columns. Columns 12, 16 and
    // 20 are dates and go through inspectionDayText.
    Inspection r{text(0), text(1), text(2), text(3), text(4), text(5), text(6), text(7), text(8),
                 text(9), text(10), text(11), inspectionDayText(rows.at(0, 12)), text(13), text(14), text(15),
                 inspectionDayText(rows.at(0, 16)), text(17), text(18), text(19), inspectionDayText(rows.at(0, 20))};
    return r;
}

common::Refusal InspectionStore::problemOf(const Inspection& r)
{
    // The rows point into r, so nothing is copied. Their order decides which message appears: with
    // both kind and site empty, the kind is reported.
    const struct {
        const QString* value;
        const char* message;
        const char* field;
    } required[] = {
        {&r.kind, "请选择检查类型！", "kind"},
        {&r.site, "请选择工地名称！", "site"},
        {&r.inspected, "请选择被检查单位！", "inspected"},
        {&r.inspector, "请选择检查单位！", "inspector"},
        {&r.items, "请输入检查项目或部位！", "items"},
        {&r.findings, "请输入检查检查记录！", "findings"},
        {&r.conclusion, "请输入检查结论和处理意见！", "conclusion"},
        {&r.leader, "请输入检查负责人！", "leader"},
        {&r.filler, "请输入填表人！", "filler"},
        {&r.date, "请选择或输入检查日期！", "date"},
    };
    for (const auto& check : required)
        if (check.value->isEmpty())
            return {QString::fromUtf8(check.message), QString::fromLatin1(check.field)};
    if (!common::recognisedDate(r.date.trimmed()))
        return {kBadInspectionDate, QStringLiteral("date")};
    // The review date is optional, so only a filled one has to be a recognisable date.
    if (!r.reviewDate.isEmpty() && !common::recognisedDate(r.reviewDate.trimmed()))
        return {kBadInspectionDate, QStringLiteral("reviewDate")};
    return {};
}

// The seventeen values follow kEditableColumns exactly; swapping two here would write them into
// each other's columns without any SQL error.
QVariantList InspectionStore::editableValues(const Inspection& r) const
{
    return {r.site.trimmed(),   r.kind.trimmed(),     r.inspected.trimmed(), r.inspector.trimmed(),
            r.units.trimmed(),  r.persons.trimmed(),  r.items.trimmed(),     r.findings.trimmed(),
            r.conclusion.trimmed(), r.review.trimmed(), r.reviewer.trimmed(), storedDay(r.reviewDate),
            r.leader.trimmed(), r.technical.trimmed(), r.safety.trimmed(),  storedDay(r.date),
            r.filler.trimmed()};
}

// An empty Refusal means the session holds the function.
common::Refusal InspectionStore::rightProblem(int function) const
{
    if (!session_.hasFunction(function))
        return {common::kNotPermitted};
    return {};
}

common::SaveOutcome InspectionStore::save(const Inspection& record)
{
    // The right stands before the field checks, so a user without it is told that and not about a
    // missing field.
    for (const common::Refusal& problem : {rightProblem(profile_.registerFunction), problemOf(record)})
        if (!problem.isEmpty())
            return common::SaveOutcome::refused(problem);
    return common::saveInTransaction(db_, [&] {
        // Runs inside the transaction, before a number is drawn or a row written, and covers the
        // site about to be stored.
        common::ensureWriteScope(db_, session_, common::WriteScope{record.site.trimmed()});
        QVariantList values = editableValues(record);
        if (record.number.trimmed().isEmpty()) {
            // The number is drawn in the same transaction as the INSERT that uses it, dated by the
            // server's day and not the workstation's.
            const QString number = common::drawNumbers(db_, common::NewDocumentNumber(profile_.table, profile_.prefix),
                                                       db_.serverToday())
                                       .first();
            const QStringList columns =
                QStringList{QStringLiteral("编号")} + editableColumnList() + QStringList{QStringLiteral("归档状态")};
            // The number goes in front and the state at the end to match the column list: 1 + 17 +
            // 1 values for nineteen columns.
            values.prepend(number);
            values << kUnarchived;
            db_.exec(QStringLiteral("INSERT INTO ") + profile_.table + QStringLiteral(" (")
                         + columns.join(QStringLiteral(", ")) + QStringLiteral(") VALUES (")
                         + QStringList(columns.size(), QStringLiteral("?")).join(QStringLiteral(", "))
                         + QStringLiteral(")"),
                     values);
            return common::SaveOutcome::done(number);
        }
        // These two fill the WHERE placeholders after the seventeen assignments.
        values << record.number.trimmed() << kUnarchived;
        const int changed = db_.exec(QStringLiteral("UPDATE ") + profile_.table + QStringLiteral(" SET ")
                                         + editableAssignments()
                                         + QStringLiteral(" WHERE 编号 = ? AND 归档状态 = ?"),
                                     values)
                                .numRowsAffected();
        // Zero rows can mean archived or deleted; the statement cannot tell which, so the message
        // names both.
        if (changed == 0)
            throw common::Refused(kRecordNotUnarchived);
        return common::SaveOutcome::done(record.number.trimmed());
    });
}

common::WriteOutcome InspectionStore::remove(const QString& number)
{
    const common::Refusal right = rightProblem(profile_.registerFunction);
    if (!right.isEmpty())
        return common::WriteOutcome::refused(right);
    return common::writeInTransaction(db_, [&]() -> common::WriteOutcome {
        // The state is tested by the DELETE itself, leaving no gap between a check and the
        // deletion in which the record could be archived.
        const int deleted = db_.exec(QStringLiteral("DELETE FROM ") + profile_.table
                                         + QStringLiteral(" WHERE 编号 = ? AND 归档状态 = ?"),
                                     {number.trimmed(), kUnarchived})
                                .numRowsAffected();
        if (deleted == 0)
            return common::WriteOutcome::refused({kRecordNotUnarchived});
        return common::WriteOutcome::done();
    });
}

common::WriteOutcome InspectionStore::archive(const Inspection& record)
{
    for (const common::Refusal& problem : {rightProblem(profile_.archiveFunction), problemOf(record)})
        if (!problem.isEmpty())
            return common::WriteOutcome::refused(problem);
    return common::writeInTransaction(db_, [&]() -> common::WriteOutcome {
        QVariantList values = editableValues(record);
        // The binding order is seventeen fields, three archive columns, then number and expected
        // state: 22 values in all. The archivist and day come from the session and the server;
        // what the record carries in those members is ignored.
        values << kArchived << session_.personName.trimmed() << db_.serverToday() << record.number.trimmed()
               << kUnarchived;
        const int changed = db_.exec(QStringLiteral("UPDATE ") + profile_.table + QStringLiteral(" SET ")
                                         + editableAssignments()
                                         + QStringLiteral(", 归档状态 = ?, 归档人 = ?, 归档日期 = ?"
                                                          " WHERE 编号 = ? AND 归档状态 = ?"),
                                     values)
                                .numRowsAffected();
        if (changed == 0)
            return common::WriteOutcome::refused({kRecordNotUnarchived});
        return common::WriteOutcome::done();
    });
}

common::WriteOutcome InspectionStore::undoArchive(const QString& number)
{
    const common::Refusal right = rightProblem(profile_.archiveFunction);
    if (!right.isEmpty())
        return common::WriteOutcome::refused(right);
    return common::writeInTransaction(db_, [&]() -> common::WriteOutcome {
        // The new state is bound first and the expected old one last. The edited fields stay as
        // archived, and the record can be changed through save again.
        const int changed = db_.exec(QStringLiteral("UPDATE ") + profile_.table
                                         + QStringLiteral(" SET 归档状态 = ?, 归档人 = '', 归档日期 = NULL"
                                                          " WHERE 编号 = ? AND 归档状态 = ?"),
                                     {kUnarchived, number.trimmed(), kArchived})
                                .numRowsAffected();
        if (changed == 0)
            return common::WriteOutcome::refused({kRecordNotArchived});
        return common::WriteOutcome::done();
    });
}

} // namespace siterecords
