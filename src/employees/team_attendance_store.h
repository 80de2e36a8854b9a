#pragma once

// Work-team attendance (班组考勤表, one row per number BZ + yymmdd +
// serial): how many skilled workers and helpers a sub-contractor's team had
// at a site on a day. A new batch draws its consecutive numbers in its one
// transaction; a re-save of listed records writes only the rows that
// differ from the stored ones, each under its lock, refusing a record
// changed since it was listed or made by someone else. One right
// (common::rights::kTeamAttendance) makes, changes and deletes records.

#include "common/outcome.h"
#include "common/session.h"
#include "common/store_rights.h"
#include "platform/db/db.h"

#include <QString>
#include <QStringList>
#include <map>
#include <optional>
#include <vector>

namespace employees {

namespace team_field {
inline const QString kContractor = QStringLiteral("contractor");
inline const QString kTeam = QStringLiteral("team");
inline const QString kDate = QStringLiteral("date");
inline const QString kSkilled = QStringLiteral("skilled");
inline const QString kHelpers = QStringLiteral("helpers");
inline const QString kSite = QStringLiteral("site");
inline const QString kRemark = QStringLiteral("remark");
} // namespace team_field

// One list row as typed.
struct TeamAttendanceRecord {
    QString number;      // 编号: stored, or provisional in a new batch
    QString version;     // of the stored record as listed; empty in a new batch
    QString contractor;  // 姓名: the sub-contractor
    QString team;        // 工种: one of teams()
    QString date;        // 日期, as typed
    QString skilled;     // 大工人数
    QString helpers;     // 小工人数
    QString site;        // 工地名称
    QString maker;       // 制单人, shown only: the store decides it
    QString remark;      // 备注
};

class TeamAttendanceStore {
public:
    TeamAttendanceStore(platform::Db& db, const common::Session& session) : db_(db), session_(session) {}

    static inline const QString kBadDate = QStringLiteral("发生日期不是有效的日期！");
    static inline const QString kBadCount = QStringLiteral("%1必须为不小于0的整数！");
    static inline const QString kUnknownTeam = QStringLiteral("所属班组只能是列表中的班组！");
    static inline const QString kNothingToSave =
        QStringLiteral("列表中没有您要保存的记录,请先点击列表右上方的确认按钮后再点击保存按钮！");
    static inline const QString kNotMaker = QStringLiteral("只有制单人或超级用户才能修改或删除该记录！");
    static inline const QString kSaveFailed = QStringLiteral("保存失败，列表中的记录尚未保存！");

    // The nine teams, in the order the list offers them.
    static const QStringList& teams();
    // A row's first empty field, told by its caption in the panel.
    static std::optional<common::Refusal> firstEmptyField(const TeamAttendanceRecord& record, int line);
    // A row's checks; `line` (1-based) names it in the refusal.
    static std::optional<common::Refusal> check(const TeamAttendanceRecord& record, int line);

    QString previewNumber();
    // The stored records of the user's sites on these days (both included),
    // with their versions, by number.
    std::vector<TeamAttendanceRecord> records(const QDate& from, const QDate& to);
    // The versions of listed records by number, as a later save compares
    // them; empty for a number no longer stored.
    QStringList versions(const QStringList& numbers);

    // A new batch: one number per row, consecutive, drawn in the save's
    // transaction; the maker is the logged-in user. Saved, or sent with
    // its outcome not known: the numbers in `numbers`.
    common::SaveOutcome saveNew(const std::vector<TeamAttendanceRecord>& rows, QStringList* numbers = nullptr);
    // Listed records: a row equal to its stored record is left alone; a
    // changed one is written when it is unchanged since listed and its
    // stored maker is the user (or the superuser). Saved: rows written.
    common::SaveOutcome saveListed(const std::vector<TeamAttendanceRecord>& rows);
    common::WriteOutcome remove(const QString& number, const QString& version);

private:
    std::optional<common::Refusal> missingRight(common::StoreAction action) const;
    platform::Rows storedRecord(const QString& number);
    std::map<QString, platform::Rows> storedRecords(const QStringList& numbers);
    void refuseOthersRecord(const platform::Rows& stored, int line);
    QVariantList values(const TeamAttendanceRecord& record) const;

    platform::Db& db_;
    const common::Session& session_;
};

} // namespace employees
