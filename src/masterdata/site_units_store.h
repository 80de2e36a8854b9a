#pragma once

#include "masterdata/site_fields.h"

#include <QString>
#include <vector>

namespace platform { class Db; }

namespace masterdata {

// One row of a site's short lists: its number and name.
struct NumberedName {
    int number = 0;
    QString name;
};

// The outcome of a save in one of the three lists.
struct ListSave {
    bool saved = false;
    Refusal refusal = {};   // when not saved (field -1: no field to focus)
    int number = 0;         // the number a new row was stored under
};

// Each site's requisition units (承包商), the pickers of each unit (提货人)
// and the site's progress stages (工程进度表). Rows are numbered within
// their site (pickers within site and unit); a new row takes the next free
// number inside its save, whatever 添加 showed. Throws platform::DbError.
class SiteUnitsStore {
public:
    static inline const QString kNoSite = QStringLiteral("请先在目录树中选择工地！");
    static inline const QString kNoUnit = QStringLiteral("请选择对应的领料单位或部门！");

    explicit SiteUnitsStore(platform::Db& db);

    std::vector<NumberedName> units(int site);
    std::vector<NumberedName> pickers(int site, int unit);
    std::vector<NumberedName> stages(int site);

    // The numbers 添加 offers: one above the highest in use.
    int nextUnitNumber(int site);
    int nextPickerNumber(int site, int unit);
    int nextStageNumber(int site);

    // New mode inserts, Edit mode renames the row of that number; None
    // writes nothing and says so.
    ListSave saveUnit(EditMode mode, int site, int number, const QString& name);
    ListSave savePicker(EditMode mode, int site, int unit, int number, const QString& name);
    ListSave saveStage(EditMode mode, int site, int number, const QString& name);

    // A unit goes with its pickers, in one transaction.
    void deleteUnit(int site, int unit);
    void deletePicker(int site, int unit, int number);
    void deleteStage(int site, int number);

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
    ListSave saveSiteListRow(const SiteList& list, EditMode mode, int site, int number, const QString& name);
    bool siteExists(int site);

    platform::Db& db_;
};

} // namespace masterdata
