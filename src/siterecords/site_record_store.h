#pragma once

// Site records kept in a register and filed in an archive: safety
// inspections (安全检查记录表, AQ), quality inspections (质量检查记录表, ZL)
// and meeting minutes (会议纪要, HY). One row per number, "未归档" while the
// register keeps it, "已归档" once an archivist filed it. The three differ
// only by their profile: table, prefix, rights, list rules and columns.
//
// A change rewrites the stored row where it is still unarchived; a delete
// removes it only then. Archiving writes the columns the archivist may
// complete with the archive columns where the row is unarchived, undoing
// clears the archive columns where it is archived: of two archivists at once
// one wins, the other is told. Every write locks the record by its number,
// refuses one changed since it was shown and one of a site outside the
// user's. Each kind declares its rights (common/store_rights.h): the
// register function adds, changes and deletes, the first review function
// archives and undoes it.

#include "common/outcome.h"
#include "common/session.h"
#include "common/store_rights.h"
#include "platform/db/db.h"

#include <QHash>
#include <QStringList>
#include <QString>
#include <optional>
#include <vector>

namespace siterecords {

inline const QString kUnarchived = QStringLiteral("未归档");
inline const QString kArchived = QStringLiteral("已归档");
inline const QString kRecordNotUnarchived = QStringLiteral("该记录已归档或已被删除，不能修改！");
inline const QString kRecordNotArchived = QStringLiteral("该记录未归档或已被删除！");
inline const QString kNumbersUsedUp = QStringLiteral("今天的编号已经用完，无法保存！");
inline const QString kBadRecordDate = QStringLiteral("请输入正确的日期格式：yyyy-mm-dd");

// Who may see a list: its filler, or anyone whose sites hold it.
enum class ListRule { ByFiller, BySiteScope };

// A column a window fills, named as the table names it; a day is stored
// as a DATE, empty as NULL.
struct RecordColumn {
    QString name;
    bool day = false;
    int width = 0;   // a text's column width in characters
};

// A column that must not be empty, with the message naming it, in the
// order the window checks them.
struct RequiredColumn {
    QString name;
    QString message;
};

struct RecordProfile {
    QString table;
    QString prefix;
    const common::StoreRights* rights = nullptr;
    ListRule registerList = ListRule::ByFiller;
    ListRule archiveList = ListRule::BySiteScope;
    QString fillerColumn;                     // who filled the record in
    std::vector<RecordColumn> columns{};      // the editable block, 工地名称 first
    std::vector<RequiredColumn> required{};
    QStringList archiveColumns{};             // what the archivist completes (archiving stores them)
};

const RecordProfile& safetyInspections();
const RecordProfile& qualityInspections();
const RecordProfile& meetingMinutes();

struct SiteRecord {
    QString number;                  // 编号; empty for a new record
    QHash<QString, QString> values{}; // by column, as typed; days as yyyy-mm-dd when read
    QString state;                   // 归档状态 (read only)
    QString archivist;               // 归档人 (read only)
    QString archiveDate;             // 归档日期 yyyy-mm-dd (read only)
    QString version;                 // as loaded: a write refuses a record changed since

    QString value(const QString& column) const { return values.value(column); }
};

struct ListedRecord {
    QString number;
    QString site;
    QString date;   // yyyy-mm-dd
};

enum class RecordWindow { Register, Archive };

class SiteRecordStore {
public:
    SiteRecordStore(platform::Db& db, const common::Session& session, const RecordProfile& profile);

    std::vector<ListedRecord> list(RecordWindow window, const QString& state);
    std::optional<SiteRecord> load(const QString& number);

    // The first field check that fails, in the window's order (the field is
    // the column); empty when all pass.
    common::Refusal problemOf(const SiteRecord& record) const;

    // A new record (empty number) draws its number; a shown one is
    // rewritten while unarchived.
    common::SaveOutcome save(const SiteRecord& record);
    // The number a new record would take now (shown after 添加; the save draws its own).
    QString previewNumber();
    common::WriteOutcome remove(const QString& number, const QString& version);
    common::WriteOutcome archive(const SiteRecord& record);
    common::WriteOutcome undoArchive(const QString& number, const QString& version);

    // The stored record of `number` copied into the user's work table, which
    // the caller made an empty copy of the register; false when none is stored.
    bool copyForPrint(const QString& number, const QString& workTable);

private:
    QStringList editableColumns() const;
    QVariantList valuesOf(const SiteRecord& record, const QStringList& columns) const;
    common::Refusal rightProblem(common::StoreAction action) const;
    // Under the record's lock: refuses it when it is not in `state` (or
    // gone), when it changed since `version` was read, or when it lies
    // outside the user's sites.
    void openStored(const QString& number, const QString& version, const QString& state, const QString& refusal);

    platform::Db& db_;
    const common::Session& session_;
    const RecordProfile& profile_;
};

} // namespace siterecords
