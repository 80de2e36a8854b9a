/*
 * Reads and writes three kinds of site record with one set of methods, each kind described by a
 * static profile that supplies the table, number prefix, columns, rights and list rules. Table and
 * column names in the SQL come from that profile, while typed values travel as bound parameters,
 * so columns and values must stay in the same order. Every change checks the user's right before
 * its transaction opens. Changes to a stored row then go through openStored, which locks the
 * record and checks its state, version and site before the statement runs. A new record skips that
 * step and draws a number instead.
 */
#include "siterecords/site_record_store.h"

#include "common/document_lines.h"
#include "common/text_checks.h"

#include "common/document_numbers.h"
#include "common/flat_document.h"
#include "common/messages.h"
#include "common/number_format.h"
#include "common/store_transaction.h"
#include "common/write_scope.h"
#include "platform/db/db.h"

#include <QStringList>
#include <algorithm>

namespace siterecords {

namespace {

// Text that gives no date becomes a null of type QDate, so an optional day left empty, such as
// 复查日期, is stored as NULL. problemOf has already refused text that is filled in but unreadable, so
// save and archive never turn a mistyped day into NULL.
QVariant recordDayValue(const QString& typed)
{
    const std::optional<QDate> day = common::recognisedDate(platform::trimmedText(typed));
    return day ? QVariant(*day) : QVariant(QMetaType(QMetaType::QDate));
}

// The width is a limit in characters, which problemOf hands to common::textProblem.
RecordColumn text(const char* name, int width)
{
    return {QString::fromUtf8(name), false, width};
}

// The width stays 0 here because problemOf applies the width check to text columns only.
RecordColumn day(const char* name)
{
    return {QString::fromUtf8(name), true};
}

// problemOf reports the first empty column in list order, so the position of an entry decides
// which message the user sees first.
RequiredColumn required(const char* name, const char* message)
{
    return {QString::fromUtf8(name), QString::fromUtf8(message)};
}

// The braces fill RecordProfile by position, so a member added to or moved in that struct must be
// moved here too. Of the last block, 检查结论 is also required at registration, while the three 复查
// columns may stay empty until the archivist completes them.
RecordProfile inspectionProfile(const char* table, const char* prefix, const common::StoreRights& rights,
                                ListRule registerList, ListRule archiveList)
{
    return {QString::fromUtf8(table),
            QString::fromUtf8(prefix),
            &rights,
            registerList,
            archiveList,
            QStringLiteral("填表人"),
            {text("工地名称", 50), text("检查类型", 20), text("被检查单位", 100), text("检查单位", 100),
             text("参加单位", 200), text("参加人", 2000), text("检查项目", 2000), text("检查记录", 2000),
             text("检查结论", 2000), text("复查意见", 2000), text("复查人", 50), day("复查日期"),
             text("检查负责人", 50), text("技术科", 50), text("安全科", 50), day("日期"), text("填表人", 50)},
            {required("检查类型", "请选择检查类型！"), required("工地名称", "请选择工地名称！"),
             required("被检查单位", "请选择被检查单位！"), required("检查单位", "请选择检查单位！"),
             required("检查项目", "请输入检查项目或部位！"), required("检查记录", "请输入检查检查记录！"),
             required("检查结论", "请输入检查结论和处理意见！"), required("检查负责人", "请输入检查负责人！"),
             required("填表人", "请输入填表人！"), required("日期", "请选择或输入检查日期！")},
            {QStringLiteral("检查结论"), QStringLiteral("复查意见"), QStringLiteral("复查人"), QStringLiteral("复查日期")}};
}

} // namespace

// The profile is built on the first call and lives until the program ends, which matters because
// SiteRecordStore keeps only a reference to it. The register lists a user's own records, the
// archive those of his sites.
const RecordProfile& safetyInspections()
{
    static const RecordProfile profile =
        inspectionProfile("安全检查记录表", "AQ", common::rights::kSafetyInspection, ListRule::ByFiller, ListRule::BySiteScope);
    return profile;
}

// The two list rules are the reverse of the safety inspections': the register lists by site, the
// archive by filler.
const RecordProfile& qualityInspections()
{
    static const RecordProfile profile =
        inspectionProfile("质量检查记录表", "ZL", common::rights::kQualityInspection, ListRule::BySiteScope, ListRule::ByFiller);
    return profile;
}

// With no archive columns, archiving minutes writes only the state, the archivist and the day.
// 主持人, 参加单位 and 记录人 are absent from the required list, so they may be empty.
const RecordProfile& meetingMinutes()
{
    static const RecordProfile profile{
        QStringLiteral("会议纪要"),
        QStringLiteral("HY"),
        &common::rights::kMeetingMinutes,
        ListRule::ByFiller,
        ListRule::BySiteScope,
        QStringLiteral("记录人"),
        {text("工地名称", 50), text("会议性质", 50), text("会议主题", 200), text("会议地点", 100), text("主持人", 50),
         text("参加单位", 2000), text("参加人", 2000), text("会议内容", 4000), text("记录人", 50), day("日期")},
        {required("会议性质", "请选择会议性质！"), required("工地名称", "请选择工地名称！"),
         required("会议主题", "请输入会议主题！"), required("会议地点", "请输入会议地点！"),
         required("参加人", "请输入参会人员！"), required("会议内容", "请输入会议内容！"),
         required("日期", "请选择或输入会议日期！")},
        {}};
    return profile;
}

// All three are kept as references, so the database, session and profile must outlive the store.
SiteRecordStore::SiteRecordStore(platform::Db& db, const common::Session& session, const RecordProfile& profile)
    : db_(db), session_(session), profile_(profile)
{
}

// The names come in profile order, which load relies on when it reads the result by position.
QStringList SiteRecordStore::editableColumns() const
{
    QStringList names;
    for (const RecordColumn& column : profile_.columns)
        names << column.name;
    return names;
}

// The values come out in profile order, not in the order of `columns`. A caller must therefore
// pass names that the profile has, in the profile's order, or the values land under the wrong
// placeholders. Both editableColumns and the archiveColumns of the inspections keep that order.
QVariantList SiteRecordStore::valuesOf(const SiteRecord& record, const QStringList& columns) const
{
    QVariantList values;
    for (const RecordColumn& column : profile_.columns)
        if (columns.contains(column.name))
            values << (column.day ? recordDayValue(record.value(column.name))
                                  : QVariant(platform::trimmedText(record.value(column.name))));
    return values;
}

namespace {

// Turns {复查人, 复查日期} into "复查人 = ?, 复查日期 = ?", one placeholder per column in the order given.
QString assignments(const QStringList& columns)
{
    QStringList set;
    for (const QString& column : columns)
        set << column + QStringLiteral(" = ?");
    return set.join(QStringLiteral(", "));
}

} // namespace

// The state is the first placeholder, and the condition added below appends its own parameters
// after it, so text and parameters grow together.
std::vector<ListedRecord> SiteRecordStore::list(RecordWindow window, const QString& state)
{
    QString sql = QStringLiteral("SELECT DISTINCT 编号, 工地名称, 日期 FROM ") + profile_.table
        + QStringLiteral(" WHERE 归档状态 = ?");
    QVariantList params = {state};
    const ListRule rule = window == RecordWindow::Register ? profile_.registerList : profile_.archiveList;
    // A superuser gets every record in the state, whatever the list rule says.
    if (!session_.isSuperuser()) {
        if (rule == ListRule::ByFiller) {
            sql += QStringLiteral(" AND ") + profile_.fillerColumn + QStringLiteral(" = ?");
            params << session_.personName;
        } else {
            // The session supplies a condition with its parameters, so the fragment may hold any
            // number of placeholders.
            const common::SqlFragment scope = session_.siteScope();
            sql += QStringLiteral(" AND ") + scope.sql;
            params += scope.params;
        }
    }
    const platform::Rows rows = db_.query(sql + QStringLiteral(" ORDER BY 编号"), params);
    std::vector<ListedRecord> listed;
    for (int r = 0; r < rows.size(); ++r)
        listed.push_back({platform::textOf(rows.at(r, 0)), platform::textOf(rows.at(r, 1)),
                          common::storedDayText(rows.at(r, 2))});
    return listed;
}

std::optional<SiteRecord> SiteRecordStore::load(const QString& number)
{
    const platform::Rows rows = db_.query(QStringLiteral("SELECT ") + editableColumns().join(QStringLiteral(", "))
                                              + QStringLiteral(", 编号, 归档状态, 归档人, 归档日期 FROM ") + profile_.table
                                              + QStringLiteral(" WHERE 编号 = ?"),
                                          {platform::trimmedText(number)});
    if (rows.isEmpty())
        return std::nullopt;
    SiteRecord record;
    // The position runs through the SELECT list: first the profile's columns, then the four fixed
    // ones. For meeting minutes the ten columns take 0 to 9, 编号 is 10, 归档状态 11, 归档人 12 and 归档日期
    // 13. A change to the SELECT must be repeated in the reads below.
    int at = 0;
    for (const RecordColumn& column : profile_.columns) {
        const QVariant& value = rows.at(0, at++);
        record.values.insert(column.name, column.day ? common::storedDayText(value) : platform::textOf(value));
    }
    record.number = platform::textOf(rows.at(0, at++));
    record.state = platform::textOf(rows.at(0, at++));
    record.archivist = platform::textOf(rows.at(0, at++));
    record.archiveDate = common::storedDayText(rows.at(0, at));
    // The version uses the same table and key condition as the check in openStored, since the two
    // are compared when the record is written back.
    record.version =
        common::recordVersion(db_, profile_.table, QStringLiteral("编号 = ?"), {platform::trimmedText(record.number)});
    return record;
}

// Checks in three passes and stops at the first problem: empty required columns, unreadable days,
// then the texts. An empty optional day passes.
common::Refusal SiteRecordStore::problemOf(const SiteRecord& record) const
{
    for (const RequiredColumn& column : profile_.required)
        if (record.value(column.name).isEmpty())
            return {column.message, column.name};
    // A required date (the record's own day) is read before an optional one.
    const auto unreadable = [&](const QString& name) {
        return !record.value(name).isEmpty() && !common::recognisedDate(platform::trimmedText(record.value(name)));
    };
    const auto isDay = [&](const QString& name) {
        return std::any_of(profile_.columns.begin(), profile_.columns.end(),
                           [&](const RecordColumn& column) { return column.day && column.name == name; });
    };
    // If both 日期 and 复查日期 of an inspection are unreadable, 日期 is reported, although 复查日期 stands
    // earlier among the columns.
    for (const RequiredColumn& column : profile_.required)
        if (isDay(column.name) && unreadable(column.name))
            return {kBadRecordDate, column.name};
    for (const RecordColumn& column : profile_.columns)
        if (column.day && unreadable(column.name))
            return {kBadRecordDate, column.name};
    for (const RecordColumn& column : profile_.columns)
        if (!column.day)
            if (auto problem = common::textProblem(record.value(column.name), column.name, column.width, column.name))
                return *problem;
    return {};
}

// No refusal becomes an empty one, so callers can test every check the same way with isEmpty.
common::Refusal SiteRecordStore::rightProblem(common::StoreAction action) const
{
    return common::rightRefusal(db_, session_, *profile_.rights, action).value_or(common::Refusal());
}

// Must run inside the caller's transaction and before its statement. A failed check throws, so the
// caller's UPDATE or DELETE is never reached.
void SiteRecordStore::openStored(const QString& number, const QString& version, const QString& state,
                                 const QString& refusal)
{
    // The lock comes before the read; otherwise another user could change the state between the
    // check and the write.
    db_.lockDocument(profile_.table, number);
    const platform::Rows stored = db_.query(QStringLiteral("SELECT 归档状态, 工地名称 FROM ") + profile_.table
                                                + QStringLiteral(" WHERE 编号 = ?"),
                                            {number});
    // A deleted record and one in the other state get the same message, which the caller chooses.
    if (stored.isEmpty() || platform::textOf(stored.at(0, 0)) != state)
        throw common::Refused(refusal);
    common::refuseStaleRecord(db_, profile_.table, QStringLiteral("编号 = ?"), {number}, version);
    // The stored site decides whose the record is, not the screen.
    common::WriteScope scope;
    scope.site = platform::trimmedText(platform::textOf(stored.at(0, 1)));
    // A stored record without a site is let through; the scope that save builds from the typed
    // site does not set this.
    scope.siteMayBeEmpty = true;
    common::ensureWriteScope(db_, session_, scope);
}

common::SaveOutcome SiteRecordStore::save(const SiteRecord& record)
{
    // Both checks are evaluated before the loop starts, and a missing right is reported ahead of a
    // field problem.
    for (const common::Refusal& problem : {rightProblem(common::StoreAction::Register), problemOf(record)})
        if (!problem.isEmpty())
            return common::SaveOutcome::refused(problem);
    return common::saveInTransaction(db_, [&] {
        // This checks the site as typed. For an existing record openStored also checks the stored
        // site, so moving a record needs both sites within the user's scope.
        common::ensureWriteScope(db_, session_,
                                 common::WriteScope{platform::trimmedText(record.value(QStringLiteral("工地名称")))});
        // Who filled a record in is the user who added it, whatever the
        // sheet says, and stays so through later edits: it decides who
        // sees the record in his list.
        QStringList columns = editableColumns();
        columns.removeAll(profile_.fillerColumn);
        QVariantList values = valuesOf(record, columns);
        const QString shown = platform::trimmedText(record.number);
        // An empty number is the only sign of a new record; any other number must already be
        // stored.
        if (shown.isEmpty()) {
            columns << profile_.fillerColumn;
            values << common::newDocumentMaker(session_);
            const common::NumberSeries series = common::NewDocumentNumber(profile_.table, profile_.prefix);
            // The series is asked first, so a used-up day is refused before a number is drawn.
            if (common::nextNumber(db_, series, db_.serverToday()).isEmpty())
                throw common::Refused(kNumbersUsedUp);
            const QString number = common::drawNumbers(db_, series, db_.serverToday(), 1, kNumbersUsedUp).value(0);
            // The columns are 编号, the editable ones, the filler and 归档状态, and the values are
            // prepended and appended to match. Meeting minutes give 1 + 9 + 1 + 1 = 12
            // placeholders.
            const QStringList inserted = QStringList{QStringLiteral("编号")} + columns + QStringList{QStringLiteral("归档状态")};
            values.prepend(number);
            values << kUnarchived;
            db_.exec(QStringLiteral("INSERT INTO ") + profile_.table + QStringLiteral(" (")
                         + inserted.join(QStringLiteral(", ")) + QStringLiteral(") VALUES (")
                         + platform::placeholders(inserted.size())
                         + QStringLiteral(")"),
                     values);
            return common::SaveOutcome::done(number);
        }
        openStored(shown, record.version, kUnarchived, kRecordNotUnarchived);
        // The number goes last because the WHERE placeholder follows all those of the SET list.
        values << shown;
        db_.exec(QStringLiteral("UPDATE ") + profile_.table + QStringLiteral(" SET ") + assignments(columns)
                     + QStringLiteral(" WHERE 编号 = ?"),
                 values);
        return common::SaveOutcome::done(shown);
    });
}

// Only an unarchived record can be deleted; an archived one must have its archiving undone first.
common::WriteOutcome SiteRecordStore::remove(const QString& number, const QString& version)
{
    const common::Refusal right = rightProblem(common::StoreAction::Delete);
    if (!right.isEmpty())
        return common::WriteOutcome::refused(right);
    return common::writeInTransaction(db_, [&]() -> common::WriteOutcome {
        openStored(platform::trimmedText(number), version, kUnarchived, kRecordNotUnarchived);
        db_.exec(QStringLiteral("DELETE FROM ") + profile_.table + QStringLiteral(" WHERE 编号 = ?"),
                 {platform::trimmedText(number)});
        return common::WriteOutcome::done();
    });
}

// The whole sheet must pass the field checks, although only the archive columns of it are stored.
common::WriteOutcome SiteRecordStore::archive(const SiteRecord& record)
{
    for (const common::Refusal& problem : {rightProblem(common::StoreAction::Review1), problemOf(record)})
        if (!problem.isEmpty())
            return common::WriteOutcome::refused(problem);
    return common::writeInTransaction(db_, [&]() -> common::WriteOutcome {
        const QString number = platform::trimmedText(record.number);
        openStored(number, record.version, kUnarchived, kRecordNotUnarchived);
        QVariantList values = valuesOf(record, profile_.archiveColumns);
        // The order follows the columns built below, with the number last for the WHERE. An
        // inspection sends 4 + 3 values for the SET list and 1 for the key.
        values << kArchived << platform::trimmedText(session_.personName) << db_.serverToday() << number;
        const QStringList columns = profile_.archiveColumns
            + QStringList{QStringLiteral("归档状态"), QStringLiteral("归档人"), QStringLiteral("归档日期")};
        db_.exec(QStringLiteral("UPDATE ") + profile_.table + QStringLiteral(" SET ") + assignments(columns)
                     + QStringLiteral(" WHERE 编号 = ?"),
                 values);
        return common::WriteOutcome::done();
    });
}

// Needs the same right as archiving. What the archivist wrote into the archive columns stays; only
// the state, his name and the day are reset.
common::WriteOutcome SiteRecordStore::undoArchive(const QString& number, const QString& version)
{
    const common::Refusal right = rightProblem(common::StoreAction::Review1);
    if (!right.isEmpty())
        return common::WriteOutcome::refused(right);
    return common::writeInTransaction(db_, [&]() -> common::WriteOutcome {
        openStored(platform::trimmedText(number), version, kArchived, kRecordNotArchived);
        db_.exec(QStringLiteral("UPDATE ") + profile_.table
                     + QStringLiteral(" SET 归档状态 = ?, 归档人 = '', 归档日期 = NULL WHERE 编号 = ?"),
                 {kUnarchived, platform::trimmedText(number)});
        return common::WriteOutcome::done();
    });
}

// Uses the same series and server day as save but reserves nothing, so two users may be shown the
// same number.
QString SiteRecordStore::previewNumber()
{
    return common::nextNumber(db_, common::NewDocumentNumber(profile_.table, profile_.prefix), db_.serverToday());
}

bool SiteRecordStore::copyForPrint(const QString& number, const QString& workTable)
{
    // SELECT * without a column list matches by position, so the work table must have the
    // register's columns in the same order. The table name cannot be bound as a parameter and goes
    // through checkedIdentifier instead.
    return db_.exec(QStringLiteral("INSERT INTO ") + platform::Db::checkedIdentifier(workTable)
                        + QStringLiteral(" SELECT * FROM ") + profile_.table + QStringLiteral(" WHERE 编号 = ?"),
                    {platform::trimmedText(number)})
               .numRowsAffected()
        > 0;
}

} // namespace siterecords
