/*
 * Reads, checks and writes the rows of 施工日志表 for the window. A sheet comes from start, which
 * writes nothing, or from load, which also takes the stored row's version. On the way back save
 * runs problemOf and then, in one transaction, checks the right and the site scope and goes to
 * insertNew or update, as isNew tells. An update and a delete both pass through openStored, which
 * locks the day and compares the version. Before the transaction a refusal is returned as a value;
 * inside it insertNew and openStored throw common::Refused.
 */
#include "siterecords/site_log_store.h"

#include "common/document_lines.h"
#include "common/text_checks.h"

#include "common/flat_document.h"
#include "common/store_rights.h"
#include "common/store_transaction.h"
#include "common/write_scope.h"
#include "platform/db/db.h"

#include <QStringList>

namespace siterecords {

namespace {

const QString kListColumns = QStringLiteral("日期, 年, 月, 日, 记录人");
// The three placeholders take site, date and recorder in this order, and start, load, openStored,
// update and remove bind them so. The date is bound as a QDate, not as the three texts of the
// sheet.
const QString kKey = QStringLiteral("工地名称 = ? AND 日期 = ? AND 记录人 = ?");

// The stored columns in their table order, with the sheet member, the
// field the window focuses and the width the column takes.
struct LogColumn {
    const char* column;
    QString SiteLog::*member;
    const char* field;
    // Counted in characters of the trimmed text: "-50°" counts 4 and fits the 5 of a temperature.
    int width;
};

// load, problemOf, insertNew and update all walk this table, so a new text column needs its
// SiteLog member and one row here. Site, date, weekday and recorder are left out, so update, which
// sets what stands here, cannot change them.
const LogColumn kLogColumns[] = {
    {"白天天气", &SiteLog::dayWeather, "dayWeather", 15},
    {"夜间天气", &SiteLog::nightWeather, "nightWeather", 15},
    {"白天风力", &SiteLog::dayWind, "dayWind", 15},
    {"夜间风力", &SiteLog::nightWind, "nightWind", 15},
    {"白天最高气温", &SiteLog::dayHigh, "dayHigh", 5},
    {"白天最低气温", &SiteLog::dayLow, "dayLow", 5},
    {"夜间最高气温", &SiteLog::nightHigh, "nightHigh", 5},
    {"夜间最低气温", &SiteLog::nightLow, "nightLow", 5},
    {"白天备注", &SiteLog::dayRemark, "dayRemark", 500},
    {"夜间备注", &SiteLog::nightRemark, "nightRemark", 500},
    {"生产记录", &SiteLog::production, "production", 500},
    {"技术安全记录", &SiteLog::safety, "safety", 500},
    {"材料进场记录", &SiteLog::materials, "materials", 500},
    {"工程负责人", &SiteLog::engineer, "engineer", 15},
};

const QString kDateFormat = QStringLiteral("yyyy-MM-dd");

QString trimmedOf(const SiteLog& log, QString SiteLog::*member)
{
    return platform::trimmedText((log.*member));
}

} // namespace

QString secondLogMessage(const QString& site, const QDate& day)
{
    return QStringLiteral("您在：") + site + QStringLiteral("这个工地") + day.toString(kDateFormat)
        + QStringLiteral("这个日期，已经填写过施工日志，不能重复填写。请查询！");
}

QString weekdayText(const QDate& day)
{
    static const QStringList words = {QStringLiteral("一"), QStringLiteral("二"), QStringLiteral("三"),
                                      QStringLiteral("四"), QStringLiteral("五"), QStringLiteral("六"),
                                      QStringLiteral("日")};
    // dayOfWeek runs from 1 for Monday to 7 for Sunday, so Sunday takes index 6, 日. An invalid
    // date gives 0, which would index -1, hence the check.
    return day.isValid() ? words.at(day.dayOfWeek() - 1) : QString();
}

SiteLogStore::SiteLogStore(platform::Db& db, const common::Session& session) : db_(db), session_(session) {}

std::optional<QDate> SiteLogStore::dateOf(const QString& year, const QString& month, const QString& day)
{
    // toInt gives 0 for text that is no number, so each part has its own flag; QDate then rules
    // out impossible days such as 2012, 2, 30. 5 and 05 give the same month.
    bool okYear = false, okMonth = false, okDay = false;
    const QDate date(platform::trimmedText(year).toInt(&okYear), platform::trimmedText(month).toInt(&okMonth),
                     platform::trimmedText(day).toInt(&okDay));
    if (!okYear || !okMonth || !okDay || !date.isValid())
        return std::nullopt;
    return date;
}

std::vector<SiteLogDay> SiteLogStore::listed(const QString& condition, const QVariantList& params)
{
    const platform::Rows rows = db_.query(QStringLiteral("SELECT ") + kListColumns
                                              + QStringLiteral(" FROM 施工日志表 WHERE ") + condition
                                              + QStringLiteral(" ORDER BY 年, 月, 日, 记录人"),
                                          params);
    std::vector<SiteLogDay> days;
    for (int r = 0; r < rows.size(); ++r)
        days.push_back({common::storedDayText(rows.at(r, 0)), platform::textOf(rows.at(r, 1)),
                        platform::textOf(rows.at(r, 2)), platform::textOf(rows.at(r, 3)),
                        platform::textOf(rows.at(r, 4))});
    return days;
}

std::vector<SiteLogDay> SiteLogStore::days(const QString& site)
{
    return listed(QStringLiteral("工地名称 = ?"), {platform::trimmedText(site)});
}

std::vector<SiteLogDay> SiteLogStore::daysInPeriod(const QString& site, const QDate& first, const QDate& last)
{
    return listed(QStringLiteral("工地名称 = ? AND 日期 >= ? AND 日期 <= ?"), {platform::trimmedText(site), first, last});
}

std::optional<SiteLog> SiteLogStore::load(const QString& site, const SiteLogDay& day)
{
    QStringList columns = {QStringLiteral("工地名称"), QStringLiteral("年"), QStringLiteral("月"),
                           QStringLiteral("日"), QStringLiteral("星期")};
    for (const LogColumn& c : kLogColumns)
        columns << QString::fromUtf8(c.column);
    columns << QStringLiteral("记录人");
    // The day is looked up by its three texts, not by 日期, and they are bound untrimmed: a caller
    // with typed parts trims them first, as the window does after a save.
    const platform::Rows rows = db_.query(
        QStringLiteral("SELECT ") + columns.join(QStringLiteral(", "))
            + QStringLiteral(" FROM 施工日志表 WHERE 工地名称 = ? AND 年 = ? AND 月 = ? AND 日 = ? AND 记录人 = ?"),
        {platform::trimmedText(site), day.year, day.month, day.day, day.recorder});
    if (rows.isEmpty())
        return std::nullopt;
    SiteLog log;
    log.site = platform::textOf(rows.at(0, 0));
    log.year = platform::textOf(rows.at(0, 1));
    log.month = platform::textOf(rows.at(0, 2));
    log.day = platform::textOf(rows.at(0, 3));
    log.weekday = platform::textOf(rows.at(0, 4));
    // Columns 0 to 4 are the fixed ones, the 14 table columns follow at 5 to 18, and the recorder
    // is left at 19, the order in which the select was put together.
    int column = 5;
    for (const LogColumn& c : kLogColumns)
        log.*c.member = platform::textOf(rows.at(0, column++));
    log.recorder = platform::textOf(rows.at(0, column));
    // Without a valid date there is no key to ask the version for, so it stays empty. Such a sheet
    // can still be shown, but save and remove refuse it, as both need the date.
    if (const std::optional<QDate> date = dateOf(log.year, log.month, log.day))
        log.version =
            common::recordVersion(db_, QStringLiteral("施工日志表"), kKey,
                                  {platform::trimmedText(log.site), *date, platform::trimmedText(log.recorder)});
    return log;
}

std::variant<SiteLog, common::Refusal> SiteLogStore::start(const QString& site, const QDate& day)
{
    // An early answer only: nothing is locked or reserved here, so another workstation may still
    // store the same day before this sheet is saved, and insertNew decides then.
    const QVariant found = db_.scalar(QStringLiteral("SELECT COUNT(*) FROM 施工日志表 WHERE ") + kKey,
                                      {platform::trimmedText(site), day, session_.personName});
    if (found.toInt() > 0)
        return common::Refusal(secondLogMessage(platform::trimmedText(site), day));
    SiteLog log;
    log.isNew = true;
    log.site = platform::trimmedText(site);
    // Month and day are written with two digits: 3 May 2012 becomes 2012, 05 and 03.
    log.year = day.toString(QStringLiteral("yyyy"));
    log.month = day.toString(QStringLiteral("MM"));
    log.day = day.toString(QStringLiteral("dd"));
    log.weekday = weekdayText(day);
    log.recorder = session_.personName;
    return log;
}

// Returns the first problem found, with the field to focus, or an empty refusal when the sheet may
// be written. The date check must stay: save takes the date from the same three texts without a
// further test.
common::Refusal SiteLogStore::problemOf(const SiteLog& log) const
{
    const std::pair<const QString*, QString> keys[] = {{&log.site, log_field::kSite},
                                                       {&log.year, log_field::kYear},
                                                       {&log.month, log_field::kMonth},
                                                       {&log.day, log_field::kDay},
                                                       {&log.weekday, log_field::kWeekday}};
    for (const auto& [value, field] : keys)
        if (value->isEmpty())
            return {kLogFieldEmpty, field};
    if (!dateOf(log.year, log.month, log.day))
        return {kBadLogDate, log_field::kYear};
    if (platform::trimmedText(log.recorder) != session_.personName)
        return {kNotYourLog, log_field::kRecorder};
    for (const LogColumn& c : kLogColumns)
        if (common::characterCount(trimmedOf(log, c.member)) > c.width)
            return {QStringLiteral("%1不能超过%2个字！").arg(QString::fromUtf8(c.column)).arg(c.width),
                    QString::fromLatin1(c.field)};
    for (const LogColumn& c : kLogColumns)
        if (auto problem = common::textProblem(log.*c.member, QString::fromUtf8(c.column), 0, QString::fromLatin1(c.field)))
            return *problem;
    if (auto problem = common::typedInputProblem({common::typedText(log.site, "工地名称", log_field::kSite, 30),
                                                  common::typedText(log.weekday, "星期", log_field::kWeekday, 2)}))
        return *problem;
    return {};
}

void SiteLogStore::insertNew(const SiteLog& log, const QDate& day)
{
    // Columns and values grow in step: 6 fixed, 14 from the table and the recorder, so 21
    // placeholders. An added column needs its value at the same place.
    QStringList columns = {QStringLiteral("工地名称"), QStringLiteral("日期"), QStringLiteral("年"),
                           QStringLiteral("月"), QStringLiteral("日"), QStringLiteral("星期")};
    QVariantList values = {platform::trimmedText(log.site), day,
                           platform::trimmedText(log.year), platform::trimmedText(log.month),
                           platform::trimmedText(log.day),  platform::trimmedText(log.weekday)};
    for (const LogColumn& c : kLogColumns) {
        columns << QString::fromUtf8(c.column);
        values << trimmedOf(log, c.member);
    }
    columns << QStringLiteral("记录人");
    values << platform::trimmedText(log.recorder);
    // A row with the same key makes the insert do nothing instead of failing, and the count of
    // affected rows, 0 instead of 1, then tells that the day was taken.
    const QString sql = QStringLiteral("INSERT INTO 施工日志表 (") + columns.join(QStringLiteral(", "))
        + QStringLiteral(") VALUES (") + platform::placeholders(columns.size())
        + QStringLiteral(") ON CONFLICT (工地名称, 日期, 记录人) DO NOTHING");
    // The unique key decides between two workstations starting the same day.
    if (db_.exec(sql, values).numRowsAffected() != 1)
        throw common::Refused(secondLogMessage(platform::trimmedText(log.site), day));
}

// Called by update and remove before they write, within their transaction. The lock comes before
// the version is read: read first, the version could be outdated by a writer finishing in between.
void SiteLogStore::openStored(const SiteLog& log, const QDate& day, const QString& goneMessage)
{
    const QVariantList key = {platform::trimmedText(log.site), day, platform::trimmedText(log.recorder)};
    // The lock name joins the key in the form site|2012-05-03|recorder. Trimming matters, since
    // two spellings of one key would take two different locks.
    db_.lockDocument(QStringLiteral("施工日志表"), platform::trimmedText(log.site) + u'|' + day.toString(kDateFormat)
                                                       + u'|' + platform::trimmedText(log.recorder));
    const QString stored = common::recordVersion(db_, QStringLiteral("施工日志表"), kKey, key);
    if (stored.isEmpty())
        throw common::Refused(goneMessage);
    if (stored != log.version)
        throw common::Refused(common::kStaleDocument);
}

void SiteLogStore::update(const SiteLog& log, const QDate& day)
{
    openStored(log, day, kLogGone);
    QStringList updates;
    QVariantList values;
    for (const LogColumn& c : kLogColumns) {
        updates << QString::fromUtf8(c.column) + QStringLiteral(" = ?");
        values << trimmedOf(log, c.member);
    }
    values << platform::trimmedText(log.site) << day << platform::trimmedText(log.recorder);
    db_.exec(QStringLiteral("UPDATE 施工日志表 SET ") + updates.join(QStringLiteral(", ")) + QStringLiteral(" WHERE ")
                 + kKey,
             values);
}

common::SaveOutcome SiteLogStore::save(const SiteLog& log)
{
    const common::Refusal problem = problemOf(log);
    if (!problem.isEmpty())
        return common::SaveOutcome::refused(problem);
    // problemOf has refused a sheet without a valid date, so the optional holds one here.
    const QDate day = *dateOf(log.year, log.month, log.day);
    return common::saveInTransaction(db_, [&] {
        common::ensureRight(db_, session_, common::rights::kSiteLog, common::StoreAction::Register);
        common::ensureWriteScope(db_, session_, common::WriteScope{platform::trimmedText(log.site)});
        if (log.isNew)
            insertNew(log, day);
        else
            update(log, day);
        return common::SaveOutcome::done(day.toString(kDateFormat));
    });
}

common::WriteOutcome SiteLogStore::remove(const SiteLog& log)
{
    // A delete needs only the key, so the other texts are not checked: a day with an overlong
    // remark can be deleted though it could not be saved.
    const std::optional<QDate> day = dateOf(log.year, log.month, log.day);
    if (common::isBlank(log.site) || !day)
        return common::WriteOutcome::refused({kLogFieldEmpty, log_field::kSite});
    if (platform::trimmedText(log.recorder) != session_.personName)
        return common::WriteOutcome::refused({kNotYourLog, log_field::kRecorder});
    return common::writeInTransaction(db_, [&]() -> common::WriteOutcome {
        common::ensureRight(db_, session_, common::rights::kSiteLog, common::StoreAction::Delete);
        common::ensureWriteScope(db_, session_, common::WriteScope{platform::trimmedText(log.site)});
        // A sheet begun with start has an empty version, which equals no stored one: without a row
        // it is refused as gone, with one as changed.
        openStored(log, *day, kLogGone);
        db_.exec(QStringLiteral("DELETE FROM 施工日志表 WHERE ") + kKey,
                 {platform::trimmedText(log.site), *day, platform::trimmedText(log.recorder)});
        return common::WriteOutcome::done({QStringLiteral("删除成功！")});
    });
}

} // namespace siterecords
