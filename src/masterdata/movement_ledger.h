#pragma once

#include <QString>
#include <QStringList>
#include <QVariantList>

#include <vector>

namespace common {
class Session;
}
namespace platform {
class Db;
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

// One section as the listing shows it: where its rows start, its lines and
// its sum. A section without lines is not listed.
struct ListedSection {
    size_t section = 0;   // into the category's sections
    int firstRow = 0;     // its first row, after the fixed header
    int headRows = 0;     // its title and heading rows (none for the first)
    int firstLine = 0;    // among the listing's lines
    int lineCount = 0;
    double sum = 0;       // of the summed field, in listing order

    bool totalled() const { return sum != 0; }
    int rowCount() const { return headRows + lineCount + (totalled() ? 1 : 0); }
};

// What one grid row is: a line (by its place in the listing) or a title,
// heading or total of a section (by its place among the listed ones; -1
// for the first title, which stands whether or not its section is listed).
struct LedgerRowRef {
    LedgerRowKind kind = LedgerRowKind::Title;
    int listed = -1;
    int line = -1;
};

// Where a page of a listing starts in its section's order (by day, then by
// document, then as entered): the first line's day, number and 行ID as the
// page's first read found them. A page is read again from its anchor up to
// the next page's, so that a listing holds an anchor a page, never a key a
// line.
struct LedgerAnchor {
    bool known = false;   // the page was read: until then it is found by its place
    QVariant day;
    QVariant number;
    qint64 key = 0;
};

// A listing holds the figures only: the sections with their line counts and
// sums, counted by the database, and an anchor for every page of lines,
// never a line's texts or keys. The lines a grid shows are read when it
// shows them (LedgerPages), and a page's anchor with its first read: the
// first screen reads the figures and the lines it shows, whatever the
// history, and a history of ten million movements takes a few megabytes,
// not a gigabyte.
struct LedgerListing {
    static constexpr int kPageLines = 200;

    bool categoryKnown = false;
    LedgerLayout layout;
    QString name;                                         // the material, before every title
    QString spec;                                         // its 规格
    QString place;                                        // the store or the site
    const std::vector<LedgerSection>* sections = nullptr; // the category's, in their fixed order
    std::vector<ListedSection> listed;
    int lineCount = 0;
    // Of line n * kPageLines; learned as the pages are read, by the reader
    // of a listing shown as it stands.
    mutable std::vector<LedgerAnchor> pageAnchors;
    bool failed = false;                                  // a query failed; what came before is listed

    // Rows after the fixed header row.
    int rowCount() const;
    LedgerRowRef rowAt(int row) const;
    // The cells of a title, heading or total row.
    QStringList cells(const LedgerRowRef& ref) const;
    // The section a line belongs to.
    const ListedSection& sectionOfLine(int line) const;
    // 序号 counts the section's own lines, under its own heading: the title,
    // heading and total rows between sections take no number.
    int serialOf(const LedgerRowRef& line) const { return line.line - listed[size_t(line.listed)].firstLine + 1; }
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

    // The stored values (the columns after 序号) of the lines of `count`
    // pages of the listing from `page` on, in one statement: each section's
    // part of them from the first page's anchor up to the anchor after the
    // last, where those are known; a page not read yet is found by its place
    // in its section, from the nearest anchor before it. The anchors of the
    // pages read are kept in the listing, and a read past the first screen
    // that ends before a page not read yet learns the anchors of the rest
    // of that section with it. When lines are gone since a page's anchor
    // was learned, the part's last lines have none; lines added since do
    // not push its lines out. Throws platform::DbError.
    std::vector<QVariantList> readPages(const LedgerListing& listing, int page, int count = 1);

private:
    LedgerListing list(const std::vector<LedgerSection>& sections, const LedgerLayout& layout, const QString& name,
                       const QString& spec, const QString& place);
    // The conditions of a section's lines: the material in the place.
    QString sectionCondition(const LedgerSection& section, const QString& name, const QString& spec,
                             const QString& place, QVariantList& params) const;
    QString partCondition(const LedgerListing& listing, const ListedSection& s, int from, bool pageStart,
                          QVariantList& params, int& startLine) const;
    void countSections(const std::vector<LedgerSection>& sections, const std::vector<size_t>& which,
                       const QString& name, const QString& spec, const QString& place, LedgerListing& listing);

    platform::Db& db_;
    const common::Session& session_;
};

// The lines of a listing as a grid asks for them, read `pagesPerRead`
// pages at a time (an export, which reads every line once, takes more than
// a grid that scrolls): a few reads are held, one out of sight is read
// again when it comes back. A read that fails shows empty lines and is
// not asked for again; readFailed() tells.
class LedgerPages {
public:
    static constexpr int kPageLines = LedgerListing::kPageLines;
    static constexpr int kHeldPages = 4;

    LedgerPages(MovementLedger& ledger, const LedgerListing& listing, int pagesPerRead = 1);

    // The text of a cell of a row (after the fixed header row).
    QString text(int row, int column);
    // How many lines' values are held now: never more than the held pages'.
    int heldLines() const;
    bool readFailed() const { return readFailed_; }

private:
    // The stored values of a line; empty when its page could not be read.
    // Good until the next call.
    const QVariantList& values(int line);
    struct Page {
        int number = -1;
        std::vector<QVariantList> lines;
    };
    const Page& page(int number);

    MovementLedger& ledger_;
    const LedgerListing& listing_;
    int pagesPerRead_ = 1;
    std::vector<Page> held_;   // the most recently used last
    bool readFailed_ = false;
};

} // namespace masterdata
