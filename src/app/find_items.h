#pragma once

#include "common/outcome.h"
#include "common/session.h"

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

// How the second-strip name and flag fields compare.
enum class NameTerm { Like, Equal };
enum class FlagTerm { None, Equal, PaidText, PaidNumber, Subject };
enum class SecondTerm { None, Purchaser, Site, Supplier, ContractSite };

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
    QStringList flagChoices;
    bool trade = false;
    bool material = false;
    bool dates = true;
    QString dateColumn = QStringLiteral("日期");
    bool siteScoped = true;    // every item but 0 and 2
    bool siteIsType = false;   // item 11: the site field filters 业务类型
    bool siteFieldShown = true;
    QString order;             // the item's order columns before its key
    QString key;               // the columns that make the order total
    QStringList sums;          // summed columns; empty: no totals row
    QString groupSum;          // item 11: one totals row per value of it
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

// The grid's captions: 序号, then the item's columns.
QStringList findHeader(const FindItem& item);

} // namespace app::find
