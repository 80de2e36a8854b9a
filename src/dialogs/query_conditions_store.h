#pragma once

#include <QString>
#include <QStringList>
#include <vector>

namespace common {
class Session;
}
namespace platform {
class Db;
}

namespace dialogs {

// The four pages of the query-conditions dialog.
enum class QueryPage {
    General,     // PictQt: number, two lists, site, period
    Stock,       // PicKf: category, name, spec, store
    ClaimItem,   // PictSpXm: item number and name
    Party,       // PicFbs: party number, name, legal representative
};

// How a code's result lands in the window that opened the dialog.
enum class QueryLanding {
    ReplaceList,          // the list is emptied, then the lines appended
    ReplaceListIfFound,   // an empty result leaves the earlier lines
    EntryBoxes,           // the first record goes into the entry boxes
};

// One caller code: its page, captions, statement and destination.
struct QueryCallerSpec {
    int code = 0;
    QString window;         // the window that opens the dialog with this code and receives the result
    QueryPage page = QueryPage::General;
    QString caption;
    QString firstCaption;   // Label13 over the first list; empty: "姓名"
    QString secondCaption;  // Label11 over the second list; empty: "部门"
    QString select;         // SELECT ... FROM table, the conditions follow
    QString condition;      // what every row of the code meets, whatever was typed; empty: none
    QString orderBy;
    // General page: the columns its fields compare with.
    QString numberColumn;
    QString firstColumn;
    QString secondColumn;
    QString dateColumn;
    // The first list offers employees, a namesake as "李四（YG002）" (the
    // caller fills it with PersonEntries), and this table's rows name him by
    // 员工编号 as well: his entry finds his rows by his number. Empty: the
    // first list is compared as it is typed.
    QString personTable;
    bool runningNumber = false;  // lines start with 1, 2, 3, ...
    QueryLanding landing = QueryLanding::ReplaceList;
    QString grid;                // the list that receives the lines
    QStringList entryBoxes;      // or the boxes that receive the record
    QStringList shownAfter;      // panels made visible after a query
};

// The code's entry; null for a code without a query.
const QueryCallerSpec* queryCallerSpec(int code);
// Every code with a query, in ascending order.
const std::vector<QueryCallerSpec>& queryCallerSpecs();

// The fields of the dialog, as typed. A field counts as given when its text
// is not empty (blanks included); it is compared trimmed.
struct QueryFields {
    QString number, first, second, site, start, end;   // general page
    QString category, name, spec, store;      // stock page
    QString itemNumber, itemName;                       // claim-item page
    QString partyNumber, partyName, legalRepresentative;  // party page
};

struct QueryResult {
    enum class Status {
        Found,
        NothingFound,
        NoCondition,    // a page that needs one was left empty
        BadStartDate,
        BadEndDate,
        UnknownCode,
    };
    Status status = Status::UnknownCode;
    // Grid codes: one line per row, the running number first where the code
    // has one. Entry-box codes: the first record, one value per box.
    std::vector<QStringList> lines;
    // The store named on the stock page is not a store (the query then looks
    // for store number 0 and finds nothing).
    bool unknownStore = false;
};

// The queries behind the dialog. Every field value is bound; the general
// page always keeps to the user's sites and the stock page to his stores. A
// period runs from the start of its first day to the end of its last. A
// failing statement throws platform::DbError.
class QueryConditionsStore {
public:
    QueryConditionsStore(platform::Db& db, const common::Session& session) : db_(db), session_(session) {}

    QueryResult run(int code, const QueryFields& fields);

private:
    platform::Db& db_;
    const common::Session& session_;
};

} // namespace dialogs
