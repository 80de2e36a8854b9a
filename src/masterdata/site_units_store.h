#pragma once

#include "common/outcome.h"
#include "masterdata/site_fields.h"

#include <QString>
#include <vector>

namespace common { class Session; }
namespace platform { class Db; }

namespace masterdata {

// One row of a site's short lists: its number and name.
struct NumberedName {
    int number = 0;
    QString name;
};

// The field a refusal of a list save names: the row's name.
inline const QString kListNameField = QStringLiteral("name");

// Each site's requisition units (承包商), the pickers of each unit (提货人)
// and the site's progress stages (工程进度表). Rows are numbered within
// their site (pickers within site and unit); a new row takes the next free
// number inside its save, whatever 添加 showed. Writes answer with an
// outcome (Failed when the database failed); reads throw platform::DbError.
class SiteUnitsStore {
public:
    static inline const QString kNoSite = QStringLiteral("请先在目录树中选择工地！");
    static inline const QString kNoUnit = QStringLiteral("请选择对应的领料单位或部门！");

    // The session's user must hold the sites' right to write the lists.
    SiteUnitsStore(platform::Db& db, const common::Session& session);

    std::vector<NumberedName> units(int site);
    std::vector<NumberedName> pickers(int site, int unit);
    std::vector<NumberedName> stages(int site);

    // The numbers 添加 offers: one above the highest in use.
    int nextUnitNumber(int site);
    int nextPickerNumber(int site, int unit);
    int nextStageNumber(int site);

    // New mode inserts, Edit mode renames the row of that number; None
    // writes nothing and says so. Saved carries the row's number.
    common::SaveOutcome saveUnit(EditMode mode, int site, int number, const QString& name);
    common::SaveOutcome savePicker(EditMode mode, int site, int unit, int number, const QString& name);
    common::SaveOutcome saveStage(EditMode mode, int site, int number, const QString& name);

    // A unit goes with its pickers, in one transaction.
    common::WriteOutcome deleteUnit(int site, int unit);
    common::WriteOutcome deletePicker(int site, int unit, int number);
    common::WriteOutcome deleteStage(int site, int number);

private:
    // A table of named rows numbered within their site (units, stages).
    struct SiteList {
        const char* table;
        const char* numberColumn;
        const char* nameColumn;
        const char* emptyMessage;
        const char* fieldLabel;
        int width;
    };
    common::SaveOutcome saveSiteListRow(const SiteList& list, EditMode mode, int site, int number,
                                        const QString& name);
    bool siteExists(int site);

    platform::Db& db_;
    const common::Session& session_;
};

} // namespace masterdata
