#pragma once

// Site logs (施工日志表): one sheet per site, day and recorder. Several
// recorders may keep a log of the same site and day, one each; only the
// recorder himself (the logged-in user) saves or deletes his sheet, and only
// for a site of his login.
//
// A new day is inserted only when the recorder has none for that site and
// day yet, so two workstations starting the same day get one sheet and a
// refusal. Saving a shown day rewrites its content and keeps the stored
// 年, 月, 日 and 星期; it and a delete lock the day by its key and refuse a
// day changed or deleted since it was shown.

#include "common/outcome.h"
#include "common/session.h"
#include "platform/db/db.h"

#include <QDate>
#include <QString>
#include <optional>
#include <variant>
#include <vector>

namespace siterecords {

namespace log_field {
inline const QString kSite = QStringLiteral("site");
inline const QString kYear = QStringLiteral("year");
inline const QString kMonth = QStringLiteral("month");
inline const QString kDay = QStringLiteral("day");
inline const QString kWeekday = QStringLiteral("weekday");
inline const QString kRecorder = QStringLiteral("recorder");
} // namespace log_field

inline const QString kLogFieldEmpty = QStringLiteral("填写项目不能为空！");
inline const QString kNotYourLog = QStringLiteral("这是其他记录人的施工日志，您不能修改或删除！");
inline const QString kLogGone = QStringLiteral("该施工日志已不存在，可能已被删除！");
inline const QString kBadLogDate = QStringLiteral("日期格式不正确，真确的格式应该为：yyyy-mm-dd");

// "您在：<site>这个工地<date>这个日期，已经填写过施工日志，不能重复填写。请查询！"
QString secondLogMessage(const QString& site, const QDate& day);

// The sheet's weekday word: "日" for Sunday, "一" to "六" for Monday to Saturday.
QString weekdayText(const QDate& day);

// One sheet as its fields hold it (texts as typed; the store trims them).
struct SiteLog {
    bool isNew = false;   // started with 添加 and never saved
    QString site;         // 工地名称
    QString year;         // 年
    QString month;        // 月
    QString day;          // 日
    QString weekday;      // 星期
    QString dayWeather;   // 白天天气
    QString nightWeather; // 夜间天气
    QString dayWind;      // 白天风力
    QString nightWind;    // 夜间风力
    QString dayHigh;      // 白天最高气温
    QString dayLow;       // 白天最低气温
    QString nightHigh;    // 夜间最高气温
    QString nightLow;     // 夜间最低气温
    QString dayRemark;    // 白天备注
    QString nightRemark;  // 夜间备注
    QString production;   // 生产记录
    QString safety;       // 技术安全记录
    QString materials;    // 材料进场记录
    QString engineer;     // 工程负责人
    QString recorder;     // 记录人
    QString version{};    // as loaded; empty for a new day
};

// One row of the list of days.
struct SiteLogDay {
    QString date;      // yyyy-mm-dd
    QString year;
    QString month;
    QString day;
    QString recorder;
};

class SiteLogStore {
public:
    SiteLogStore(platform::Db& db, const common::Session& session);
    const platform::Db& db() const { return db_; }

    // The date of a sheet's 年, 月 and 日 (2012, 5, 3 → 2012-05-03).
    static std::optional<QDate> dateOf(const QString& year, const QString& month, const QString& day);

    // Every recorder's days of the site, by 年, 月, 日.
    std::vector<SiteLogDay> days(const QString& site);
    // The days of the site from `first` to `last`, both included.
    std::vector<SiteLogDay> daysInPeriod(const QString& site, const QDate& first, const QDate& last);
    // The sheet of a listed day, found by its site, 年, 月, 日 and recorder.
    std::optional<SiteLog> load(const QString& site, const SiteLogDay& day);

    // A new sheet for the logged-in user, or the refusal of a second log of
    // his for that site and day.
    std::variant<SiteLog, common::Refusal> start(const QString& site, const QDate& day);

    common::SaveOutcome save(const SiteLog& log);
    // Deletes the recorder's own sheet; a day already gone is refused.
    common::WriteOutcome remove(const SiteLog& log);

private:
    std::vector<SiteLogDay> listed(const QString& condition, const QVariantList& params);
    common::Refusal problemOf(const SiteLog& log) const;
    void insertNew(const SiteLog& log, const QDate& day);
    void update(const SiteLog& log, const QDate& day);
    // Under the day's lock: refuses a day gone or changed since `version`.
    void openStored(const SiteLog& log, const QDate& day, const QString& goneMessage);

    platform::Db& db_;
    const common::Session& session_;
};

} // namespace siterecords
