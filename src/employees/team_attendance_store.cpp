/*
 * Checks, reads and writes team attendance records, one table row each. The static checks need no
 * database and serve the entry window as well as the saves. Saves and deletes test the right
 * first, then do their work in one transaction, where a thrown Refused abandons the whole batch.
 * Changes to stored rows follow lock, version, site and maker in that spirit: what is compared
 * must be read under the lock. The column list and the value list are matched by position, so
 * their orders must change together.
 */
#include "employees/team_attendance_store.h"

#include "common/document_lines.h"
#include "common/document_numbers.h"
#include "common/find_conditions.h"
#include "common/flat_document.h"
#include "common/messages.h"
#include "common/number_format.h"
#include "common/store_transaction.h"
#include "common/text_checks.h"
#include "common/write_scope.h"
#include "platform/db/db.h"

#include <algorithm>
#include <cmath>
#include <tuple>

namespace employees {

using common::Refusal;
using common::Refused;
using common::SaveOutcome;
using common::WriteOutcome;
using platform::textOf;
namespace TF = team_field;

namespace {

const QString kTeamTable = QStringLiteral("班组考勤表");
// Read by position: teamRecordOf takes columns 0 to 8 in this order, remove takes the site from 6
// and refuseOthersRecord the maker from 7. A column put in between shifts them without an error.
const QString kTeamColumns = QStringLiteral("编号, 姓名, 工种, 日期, 大工人数, 小工人数, 工地名称, 制单人, 备注");

common::NumberSeries teamNumbers()
{
    return common::NewDocumentNumber(kTeamTable, QStringLiteral("BZ"));
}

// A head count: a whole number, not negative; empty is none.
std::optional<double> headCount(const QString& text)
{
    const std::optional<double> value = common::typedNumber(text, false);
    // A value differing from its floor has a fraction: 2.5 against 2 is refused, 3 passes. The
    // upper bound keeps out numbers larger than the program's limit.
    if (!value || *value != std::floor(*value) || *value > common::kLargestNumber)
        return std::nullopt;
    return value;
}

// Brings a stored row into the form of a typed one, with an ISO date such as 2024-03-05 and plain
// number texts, so that check and values can be run on both and their results compared. The
// version is not among the columns and stays empty.
TeamAttendanceRecord teamRecordOf(const platform::Rows& rows, int r)
{
    const auto text = [&](int column) { return platform::trimmedText(textOf(rows.at(r, column))); };
    TeamAttendanceRecord record;
    record.number = text(0);
    record.contractor = text(1);
    record.team = text(2);
    record.date = common::readDate(rows.at(r, 3)).toString(Qt::ISODate);
    record.skilled = common::plainNumber(rows.at(r, 4).toDouble());
    record.helpers = common::plainNumber(rows.at(r, 5).toDouble());
    record.site = text(6);
    record.maker = text(7);
    record.remark = text(8);
    return record;
}

} // namespace

// The window's queriedTeams takes the first seven by position, so a new or moved name also changes
// which teams it gives. check accepts a team when its trimmed text is in this list.
const QStringList& TeamAttendanceStore::teams()
{
    static const QStringList names = {
        QStringLiteral("瓦工组"),   QStringLiteral("木工组"),   QStringLiteral("架子工组"),
        QStringLiteral("水电班组"), QStringLiteral("劳务工组"), QStringLiteral("油漆工组"),
        QStringLiteral("防水工组"), QStringLiteral("钢结构工组"), QStringLiteral("给排水工组"),
    };
    return names;
}

// The remark may stay empty, and neither number nor maker is looked at here; the window's confirm
// tests those two itself.
std::optional<Refusal> TeamAttendanceStore::firstEmptyField(const TeamAttendanceRecord& r, int line)
{
    // In the panel's order, each by the caption it shows.
    const std::tuple<const QString*, const QString*, const char*> required[] = {
        {&r.contractor, &TF::kContractor, "分包商名称"}, {&r.date, &TF::kDate, "发生日期"},
        {&r.skilled, &TF::kSkilled, "大工人数"},         {&r.helpers, &TF::kHelpers, "小工人数"},
        {&r.site, &TF::kSite, "工地名称"},               {&r.team, &TF::kTeam, "所属班组"}};
    for (const auto& [text, field, caption] : required)
        if (common::isBlank(*text))
            return Refusal(common::emptyFieldMessage(QString::fromUtf8(caption)), *field, line);
    return std::nullopt;
}

std::optional<Refusal> TeamAttendanceStore::check(const TeamAttendanceRecord& r, int line)
{
    if (auto empty = firstEmptyField(r, line))
        return empty;
    if (!teams().contains(platform::trimmedText(r.team)))
        return Refusal(kUnknownTeam, TF::kTeam, line);
    const std::optional<QDate> date = common::recognisedDate(platform::trimmedText(r.date));
    if (!date)
        return Refusal(kBadDate, TF::kDate, line);
    // The refusal is built anew so that it carries this row's line along with the message.
    if (auto problem = common::dateProblem(*date, QStringLiteral("发生日期"), TF::kDate))
        return Refusal(problem->message, TF::kDate, line);
    if (!headCount(r.skilled))
        return Refusal(kBadCount.arg(QStringLiteral("大工人数")), TF::kSkilled, line);
    if (!headCount(r.helpers))
        return Refusal(kBadCount.arg(QStringLiteral("小工人数")), TF::kHelpers, line);
    using common::TextField;
    // The length limits of the free texts come last; a refusal names the caption and the field to
    // focus.
    return common::firstRowTextProblem({TextField{r.contractor, "分包商名称", 30, "contractor"},
                                        TextField{r.site, "工地名称", 50, "site"},
                                        TextField{r.remark, "备注", 100, "remark"}},
                                       line);
}

std::optional<Refusal> TeamAttendanceStore::missingRight(common::StoreAction action) const
{
    return common::rightRefusal(db_, session_, common::rights::kTeamAttendance, action);
}

// Reserves nothing: the number is a forecast, and another user's save may take it before saveNew
// draws its own.
QString TeamAttendanceStore::previewNumber()
{
    return common::nextNumber(db_, teamNumbers(), db_.serverToday());
}

std::vector<TeamAttendanceRecord> TeamAttendanceStore::records(const QDate& from, const QDate& to)
{
    const common::SqlFragment scope = session_.siteScope();
    // The scope's text follows WHERE directly, so it has to bring its leading blank and a
    // condition even for a user with no limit on sites. Its parameters go in before those of the
    // dates, as the placeholders stand.
    QString sql = QStringLiteral("SELECT ") + kTeamColumns + QStringLiteral(" FROM 班组考勤表 WHERE") + scope.sql;
    QVariantList params = scope.params;
    common::addDateRange(sql, params, from, to);
    const platform::Rows rows = db_.query(sql + QStringLiteral(" ORDER BY 编号"), params);
    std::vector<TeamAttendanceRecord> found;
    QStringList numbers;
    for (int r = 0; r < rows.size(); ++r) {
        found.push_back(teamRecordOf(rows, r));
        numbers << found.back().number;
    }
    // A second read after the first: a record deleted between the two gets an empty version.
    const QStringList listed = versions(numbers);
    for (size_t i = 0; i < found.size(); ++i)
        found[i].version = listed.at(qsizetype(i));
    return found;
}

// The answer has one entry per number asked, in the same order, so callers can pair the two lists
// by index.
QStringList TeamAttendanceStore::versions(const QStringList& numbers)
{
    const std::map<QString, QString> stored = common::recordVersions(db_, kTeamTable, QStringLiteral("编号"), numbers);
    QStringList found;
    for (const QString& number : numbers) {
        const auto version = stored.find(platform::trimmedText(number));
        found << (version == stored.end() ? QString() : version->second);
    }
    return found;
}

// Call it after check has passed: the date and both counts are dereferenced without a test. The
// order is that of the columns in saveNew and saveListed, which add the number and, for a new row,
// the maker around it.
QVariantList TeamAttendanceStore::values(const TeamAttendanceRecord& r) const
{
    return {platform::trimmedText(r.contractor),
            platform::trimmedText(r.team),
            *common::recognisedDate(platform::trimmedText(r.date)),
            *headCount(r.skilled),
            *headCount(r.helpers),
            platform::trimmedText(r.site),
            platform::trimmedText(r.remark)};
}

SaveOutcome TeamAttendanceStore::saveNew(const std::vector<TeamAttendanceRecord>& rows, QStringList* numbers)
{
    if (auto refusal = missingRight(common::StoreAction::Register))
        return SaveOutcome::refused(*refusal);
    if (rows.empty())
        return SaveOutcome::refused(Refusal(kNothingToSave));
    // The whole batch is checked before the transaction opens, so a typing mistake in row 5 costs
    // no lock and no number.
    for (size_t i = 0; i < rows.size(); ++i)
        if (auto refusal = check(rows[i], int(i) + 1))
            return SaveOutcome::refused(*refusal);
    // Declared outside the transaction body because the numbers are still needed when the commit's
    // outcome is not known.
    QStringList drawn;
    const SaveOutcome outcome = common::saveInTransaction(db_, [&] {
        std::vector<common::WriteScope> scopes;
        for (size_t i = 0; i < rows.size(); ++i)
            scopes.push_back(common::WriteScope{platform::trimmedText(rows[i].site), TF::kSite});
        // The sites are tested before numbers are drawn, so a refused site ends the save without
        // touching the series.
        common::ensureWriteScopes(db_, session_, scopes);
        drawn = common::drawNumbers(db_, teamNumbers(), db_.serverToday(), int(rows.size()));
        std::vector<QVariantList> written;
        // Number and maker are appended in the order of the last two columns below. The maker
        // comes from the session, whatever the row's own maker text says.
        for (size_t i = 0; i < rows.size(); ++i)
            written.push_back(values(rows[i]) << drawn.at(int(i)) << session_.personName);
        common::insertRows(db_, QStringLiteral("班组考勤表"),
                           QStringLiteral("姓名, 工种, 日期, 大工人数, 小工人数, 工地名称, 备注, 编号, 制单人")
                               .split(QStringLiteral(", ")),
                           written);
        return SaveOutcome::done(drawn.value(0));
    });
    // With an unknown outcome the rows may be stored, so the caller gets the numbers as well and
    // can show them once the save is settled. After a refusal the caller's list is left as it was.
    if ((outcome.saved() || outcome.status == SaveOutcome::Status::Unknown) && numbers)
        *numbers = drawn;
    return outcome;
}

platform::Rows TeamAttendanceStore::storedRecord(const QString& number)
{
    return db_.query(QStringLiteral("SELECT ") + kTeamColumns + QStringLiteral(" FROM 班组考勤表 WHERE 编号 = ?"),
                     {platform::trimmedText(number)});
}

// Each record gets a row set of its own, so that code reading row 0, such as refuseOthersRecord,
// works for one record and for many. A number that is not stored has no entry in the map.
std::map<QString, platform::Rows> TeamAttendanceStore::storedRecords(const QStringList& numbers)
{
    QVariantList params;
    for (const QString& number : numbers)
        params << platform::trimmedText(number);
    const platform::Rows rows = db_.query(QStringLiteral("SELECT ") + kTeamColumns +
                                              QStringLiteral(" FROM 班组考勤表 WHERE 编号 IN (%1) ORDER BY 编号")
                                                  .arg(platform::placeholders(params.size())),
                                          params);
    std::map<QString, platform::Rows> byNumber;
    for (int r = 0; r < rows.size(); ++r)
        byNumber.emplace(platform::trimmedText(teamRecordOf(rows, r).number),
                         platform::Rows(rows.columns(), {rows.row(r)}));
    return byNumber;
}

// Throws instead of returning, as it runs inside transaction bodies. The maker is read from the
// stored row, so a changed maker text on the screen gains nothing.
void TeamAttendanceStore::refuseOthersRecord(const platform::Rows& stored, int line)
{
    const QString maker = platform::trimmedText(textOf(stored.at(0, 7)));
    if (maker != session_.personName && !session_.isSuperuser())
        throw Refused(kNotMaker, {}, line);
}

SaveOutcome TeamAttendanceStore::saveListed(const std::vector<TeamAttendanceRecord>& rows)
{
    if (auto refusal = missingRight(common::StoreAction::Register))
        return SaveOutcome::refused(*refusal);
    if (rows.empty())
        return SaveOutcome::refused(Refusal(kNothingToSave));
    for (size_t i = 0; i < rows.size(); ++i)
        if (auto refusal = check(rows[i], int(i) + 1))
            return SaveOutcome::refused(*refusal);
    // One lock order whatever the list's order: by number.
    std::vector<size_t> order(rows.size());
    for (size_t i = 0; i < order.size(); ++i)
        order[i] = i;
    std::sort(order.begin(), order.end(), [&](size_t a, size_t b) { return rows[a].number < rows[b].number; });
    return common::saveInTransaction(db_, [&] {
        QStringList numbers;
        for (size_t i : order)
            numbers << platform::trimmedText(rows[i].number);
        // Every row locked and read at once, whatever the list's length.
        db_.lockDocuments(kTeamTable, numbers);
        // Versions and contents are read after the locks; read earlier, they could be out of date
        // by the time of the update.
        const std::map<QString, QString> storedVersions =
            common::recordVersions(db_, kTeamTable, QStringLiteral("编号"), numbers);
        const std::map<QString, platform::Rows> stored = storedRecords(numbers);
        std::vector<QVariantList> updates;
        std::vector<common::WriteScope> scopes;
        std::vector<int> lines;
        for (size_t i : order) {
            const TeamAttendanceRecord& row = rows[i];
            const int line = int(i) + 1;
            const auto version = storedVersions.find(platform::trimmedText(row.number));
            const auto record = stored.find(platform::trimmedText(row.number));
            // Stale when the record is gone or its version is not the one listed. Unchanged rows
            // are tested too, so one stale row refuses the whole save.
            if (version == storedVersions.end() || version->second != row.version || record == stored.end())
                throw Refused(common::kStaleDocument, {}, line);
            // A stored row another writer left without a date or with a
            // head count that is none is a change whatever was typed.
            const TeamAttendanceRecord before = teamRecordOf(record->second, 0);
            // The check on the stored row must come first, since values dereferences what it
            // parses. Skipping equal rows before the maker test lets a user save a list that also
            // shows colleagues' records he did not touch.
            if (!check(before, line) && values(before) == values(row))
                continue;
            refuseOthersRecord(record->second, line);
            // Where the row is and where it goes are both the user's.
            scopes.push_back(common::WriteScope{before.site, TF::kSite, true});
            scopes.push_back(common::WriteScope{platform::trimmedText(row.site), TF::kSite});
            // Two scopes were added for this row, so its line goes in twice to keep both lists in
            // step.
            lines.insert(lines.end(), {line, line});
            // The key goes first, then the values in the order of the columns given to updateRows.
            updates.push_back(QVariantList{platform::trimmedText(row.number)} + values(row));
        }
        common::ensureWriteScopes(db_, session_, scopes, lines);
        static const std::vector<common::UpdatedColumn> columns = {
            {QStringLiteral("姓名"), QStringLiteral("TEXT")},       {QStringLiteral("工种"), QStringLiteral("TEXT")},
            {QStringLiteral("日期"), QStringLiteral("DATE")},       {QStringLiteral("大工人数"), QStringLiteral("INTEGER")},
            {QStringLiteral("小工人数"), QStringLiteral("INTEGER")}, {QStringLiteral("工地名称"), QStringLiteral("TEXT")},
            {QStringLiteral("备注"), QStringLiteral("TEXT")}};
        common::updateRows(db_, kTeamTable, {QStringLiteral("编号"), QStringLiteral("TEXT")}, columns, updates);
        // Counts the rows that differed: ten listed and two changed gives 2, and an untouched list
        // gives 0.
        return SaveOutcome::done(QString::number(updates.size()));
    });
}

WriteOutcome TeamAttendanceStore::remove(const QString& number, const QString& version)
{
    if (auto refusal = missingRight(common::StoreAction::Delete))
        return WriteOutcome::refused(*refusal);
    return common::writeInTransaction(db_, [&]() -> QStringList {
        // The lock comes before the version test, so nobody can change the record between the test
        // and the DELETE.
        db_.lockDocument(kTeamTable, platform::trimmedText(number));
        common::refuseStaleRecord(db_, kTeamTable, QStringLiteral("编号 = ?"), {platform::trimmedText(number)}, version);
        const platform::Rows stored = storedRecord(number);
        if (stored.isEmpty())
            throw Refused(common::kStaleDocument);
        // The site is the stored one, not one sent by the caller, so the scope test covers the
        // record really deleted.
        common::ensureWriteScope(db_, session_,
                                 common::WriteScope{platform::trimmedText(textOf(stored.at(0, 6))), TF::kSite, true});
        // A single delete has no list line to point at, hence 0.
        refuseOthersRecord(stored, 0);
        db_.exec(QStringLiteral("DELETE FROM 班组考勤表 WHERE 编号 = ?"), {platform::trimmedText(number)});
        return {};
    });
}

} // namespace employees
