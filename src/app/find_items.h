#pragma once

#include "common/outcome.h"
#include "common/session.h"

#include <QList>
#include <QString>
#include <QStringList>
#include <QVariantList>
#include <variant>
#include <vector>

// The main window's query panel: one row of data per query item, read alike
// by the set-up, the statement builder, the run, the paging and the export.
namespace app::find {

// The condition fields a panel item may use. The standard strip serves every
// item but the issues and returns, which use the issue strip.
enum class Field {
    Name,      // first strip field; caption per item
    Trade,     // employee trade (item 0)
    Material,  // 品名
    Spec,      // 规格
    Site,      // 工地名称, or 业务类型 for the rental item
    Second,    // purchaser, site or supplier per item
    Flag,      // payment flag or subject per item
    Start,
    End,
    Number,    // issue strip: document number
    Unit,      // issue strip: receiving unit
    Picker,    // issue strip: who collected the goods
    Stage,     // issue strip: progress stage
};

// How the second-strip name and flag fields compare. Person: the name
// contains the text, or the text is a namesake's entry of the list
// ("李四（YG002）"), which finds his rows by his number.
enum class NameTerm { Like, Equal, Person };
enum class FlagTerm { None, Equal, PaidText, PaidNumber, Subject };
enum class SecondTerm { None, Purchaser, Site, Supplier, ContractSite };

// A list the set-up fills: the rows of a statement (followed by the user's
// sites as its condition where `sites` says so) or fixed entries.
struct FindList {
    Field field = Field::Name;
    QString sql;
    QStringList entries;
    bool sites = false;
    // The employees of the user's sites (and of none) in place of a
    // statement: by name, one entry per employee or per name, each name
    // once with namesakes by number (Entries), or their trades.
    enum class People { None, EachEmployee, EachName, Entries, Trades };
    People people = People::None;
    // An empty required list leaves the lists after it unfilled: nothing
    // the user could choose there would match.
    bool required = false;
};

// The user's sites, as every site list of the panel offers them.
FindList userSites(Field field);

struct FindItem {
    int mode = 0;
    QString text;              // the tree node's text
    bool issueStrip = false;   // items 12 to 15
    QString table;
    QStringList columns;       // the listed columns, in grid order after 序号
    QString nameColumn;        // empty: the name field is not used
    NameTerm nameTerm = NameTerm::Like;
    QString nameCaption;
    SecondTerm second = SecondTerm::None;
    QString secondCaption;
    FlagTerm flag = FlagTerm::None;
    QString flagCaption;
    bool trade = false;
    bool material = false;
    bool dates = true;
    QString dateColumn = QStringLiteral("日期");
    bool siteScoped = true;    // every item but 0 and 2
    bool siteOrUnplaced = false;   // item 0: the user's sites and the people of no site
    bool siteIsType = false;   // item 11: the site field filters 业务类型
    bool siteFieldShown = true;
    QString order;             // the item's order columns before its key
    QString key;               // unique columns last, so that paging is over a total order
    QStringList sums;          // summed columns; empty: no totals row
    QString groupSum;          // item 11: one totals row per value of it
    // The caption of each group's totals row; a group not named here gets none.
    QList<QPair<QString, QString>> groupCaptions;

    // The set-up: the lists in the order they are filled, and the grid.
    std::vector<FindList> lists;
    // Captions separated by "|"; a leading "^" centres a column, ">" aligns
    // it right.
    QString headerFormat;
    QList<int> widths;         // twips; 0 keeps the grid's default width
    QList<int> listedWidths;   // twips once rows are listed; empty: as widths
    // These columns' headers are centred whatever their mark, at set-up and
    // once rows are listed (the row step's own range); the cells keep the
    // alignment of their mark.
    int centredFrom = 0;
    int centredTo = -1;
    int listedCentredFrom = 0;
    int listedCentredTo = -1;
    QStringList trimmed;       // columns shown without blanks at either end
    bool numbered = true;      // false: the rows carry no running number
    QStringList money;         // columns shown with two decimals, sums too
};

const std::vector<FindItem>& findItems();
// The item of a tree node's text, compared exactly; nullptr for group nodes
// and catalogue items without a panel query.
const FindItem* findItem(const QString& nodeText);
const FindItem* findItemByMode(int mode);

// What the user filled in, by field; blanks at both ends do not count.
struct FindFields {
    QString name, trade, material, spec, site, second, flag, start, end;
    QString number, unit, picker, stage;
};

// A statement with its bound values: every field value is a parameter.
struct FindStatement {
    QString select;     // "select <columns> from <table>"
    QString where;      // " where ..." or empty
    QVariantList params;
    QString order;      // " order by ..."
    QString sql() const { return select + where + order; }
    // The item's sum over the same rows; empty for items without totals.
    QString totalsSql;
};

// The statement of the item over the fields, within the user's sites.
// Refuses a date that is not one, naming its field.
std::variant<FindStatement, common::Refusal> buildFindStatement(const FindItem& item, const FindFields& fields,
                                                                const common::Session& session);

// One column of the item's grid.
struct FindColumn {
    QString caption;
    Qt::Alignment alignment;         // of the cells: the header string's mark
    Qt::Alignment headerAlignment;   // centred within the item's range
    int twips = 0;
};
// The grid's columns; `listed`: the widths once rows are shown.
QList<FindColumn> findColumns(const FindItem& item, bool listed = false);
// A value of a listed or totals row as its cell shows it (`cell` counts
// from the grid's first column).
QString findCellText(const FindItem& item, int cell, const QVariant& value);
// The captions without their marks, as the export heads its sheet.
QStringList findHeader(const FindItem& item);

// Window items after which 查询 and 导出 stay hidden until the next tree
// click: their windows do the querying and exporting themselves.
bool hidesRunAfterOpening(const QString& nodeText);

} // namespace app::find
