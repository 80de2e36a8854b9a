#pragma once

// Safety and quality inspections (安全检查记录表, 质量检查记录表): one row
// per AQ or ZL number, kept by the register window while "未归档" and
// filed by the archive window ("已归档"). Both registers and both archives
// are one store, told apart by their profile.
//
// A change rewrites the stored row where it is still unarchived; a delete
// removes it only then. Archiving writes the editable fields with the
// archive columns where the row is unarchived, undoing clears the archive
// columns where it is archived: of two archivists at once one wins, the
// other is told. Rights are checked here, per register and archive.

#include "common/outcome.h"
#include "common/session.h"
#include "platform/db/db.h"

#include <QDate>
#include <QString>
#include <optional>
#include <vector>

namespace siterecords {

inline const QString kUnarchived = QStringLiteral("未归档");
inline const QString kArchived = QStringLiteral("已归档");
inline const QString kRecordNotUnarchived = QStringLiteral("该记录已归档或已被删除，不能修改！");
inline const QString kRecordNotArchived = QStringLiteral("该记录未归档或已被删除！");
inline const QString kBadInspectionDate = QStringLiteral("请输入正确的日期格式：yyyy-mm-dd");

// Who may see a list: its filler, or anyone whose sites hold it.
enum class ListRule { ByFiller, BySiteScope };

struct RecordProfile {
    QString table;
    QString prefix;
    int registerFunction;
    int archiveFunction;
    ListRule registerList;
    ListRule archiveList;
};

const RecordProfile& safetyInspections();
const RecordProfile& qualityInspections();

struct Inspection {
    QString number;        // 编号; empty for a new inspection
    QString site;          // 工地名称
    QString kind;          // 检查类型
    QString inspected;     // 被检查单位
    QString inspector;     // 检查单位
    QString units;         // 参加单位
    QString persons;       // 参加人
    QString items;         // 检查项目
    QString findings;      // 检查记录
    QString conclusion;    // 检查结论
    QString review;        // 复查意见
    QString reviewer;      // 复查人
    QString reviewDate;    // 复查日期 as typed; may be empty
    QString leader;        // 检查负责人
    QString technical;     // 技术科
    QString safety;        // 安全科
    QString date;          // 日期 as typed
    QString filler;        // 填表人
    QString state;         // 归档状态 (read only)
    QString archivist;     // 归档人 (read only)
    QString archiveDate;   // 归档日期 yyyy-mm-dd (read only)
};

struct ListedRecord {
    QString number;
    QString site;
    QString date;   // yyyy-mm-dd
};

enum class RecordWindow { Register, Archive };

class InspectionStore {
public:
    InspectionStore(platform::Db& db, const common::Session& session, const RecordProfile& profile);

    std::vector<ListedRecord> list(RecordWindow window, const QString& state);
    std::optional<Inspection> load(const QString& number);

    // The first field check that fails, in the window's order; empty when all pass.
    static common::Refusal problemOf(const Inspection& record);

    // A new inspection (empty number) draws its number; a shown one is
    // rewritten while unarchived.
    common::SaveOutcome save(const Inspection& record);
    common::WriteOutcome remove(const QString& number);
    common::WriteOutcome archive(const Inspection& record);
    common::WriteOutcome undoArchive(const QString& number);

private:
    QVariantList editableValues(const Inspection& record) const;
    common::Refusal rightProblem(int function) const;

    platform::Db& db_;
    const common::Session& session_;
    const RecordProfile& profile_;
};

} // namespace siterecords
