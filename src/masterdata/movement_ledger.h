#pragma once

#include <QString>
#include <QStringList>
#include <QVariantList>

#include <map>
#include <vector>

namespace common {
class Session;
}
namespace platform {
class Db;
class Rows;
}

namespace masterdata {

// What one kind of document line shows in the ledger: its column-header row
// (empty when the grid's fixed header serves), the line's columns after 序号
// (a quoted text such as "'无'" is shown as it stands), the column it sums
// and the grid column of that sum.
struct LedgerKind {
    QStringList headings;
    QStringList fields;
    QString summed;
    int totalColumn = 0;
};

// What a field of a section holds, as its table declares it: the listing's
// one statement shares a column among the fields of one sort.
enum class FieldSort { Text, Number, Date };

// One section of a listing: which lines of which table, under which title.
struct LedgerSection {
    QString numeral;
    QString title;
    const LedgerKind* kind = nullptr;
    QString table;
    QString placeColumn;        // compared with the store or the site
    bool userSitesOnly = false; // the user's site scope is added
    QString matchColumn;        // an extra equality, e.g. 业务类型 = '租'
    QString matchValue;
};

// The grid a category is shown in: the fixed header with its alignment marks
// ("^" centred, ">" right), the column widths in twips and the column count.
struct LedgerLayout {
    QString headerFormat;
    QList<int> twipWidths;
    int columns = 0;
};

enum class LedgerRowKind { Title, Heading, Line, Total };

// A title, heading or total row carries its texts; a line carries its
// serial and the values as stored, turned into text only when a cell is
// shown (a long history lists far more lines than a grid ever draws).
struct LedgerRow {
    LedgerRowKind kind;
    QStringList cells = {};
    int serial = 0;            // a line: 序号, 1 for the first line of its section
    QVariantList values = {};  // a line: its columns after 序号

    int size() const;
    QString text(int column) const;
};

struct LedgerListing {
    bool categoryKnown = false;
    LedgerLayout layout;
    std::vector<LedgerRow> rows;   // after the fixed header row
    bool failed = false;           // a query failed; rows hold what was listed
};

// 原材料库存明细: every movement of one material in one store or at one site,
// section by section, each with its own total. Lines are listed whatever
// their review state; a line without a value in the summed column counts 0.
class MovementLedger {
public:
    MovementLedger(platform::Db& db, const common::Session& session);

    static inline const QString kBulk = QStringLiteral("大材");
    static inline const QString kSundry = QStringLiteral("零星材料");
    static inline const QString kRented = QStringLiteral("租赁材料");

    LedgerListing inStore(const QString& category, const QString& name, const QString& spec,
                          const QString& store);
    LedgerListing atSite(const QString& category, const QString& name, const QString& spec, const QString& site);

    static const std::vector<LedgerSection>& storeSections(const QString& category);
    static const std::vector<LedgerSection>& siteSections(const QString& category);
    static LedgerLayout layout(const QString& category, bool atSite);

private:
    LedgerListing list(const std::vector<LedgerSection>& sections, const LedgerLayout& layout, const QString& name,
                       const QString& spec, const QString& place);
    platform::Rows readSections(const std::vector<LedgerSection>& sections,
                                const std::map<const LedgerKind*, std::vector<int>>& columnOf,
                                const std::vector<FieldSort>& sorts, const QString& name, const QString& spec,
                                const QString& place);
    static void addSection(const LedgerSection& section, bool first, const platform::Rows& lines,
                           const std::vector<int>& lineRows, const std::vector<int>& columnOf, const QString& name,
                           std::vector<LedgerRow>& rows);

    platform::Db& db_;
    const common::Session& session_;
};

} // namespace masterdata
