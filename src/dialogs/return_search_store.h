#pragma once

// What 租赁材料查询 reads: its lists and the lines its search finds, for
// the caller code's row of return_search_table.h. Every condition is a bound
// value; the search never leaves the user's sites.

#include "common/outcome.h"
#include "dialogs/return_search_table.h"

#include <QDate>
#include <QString>
#include <QStringList>
#include <optional>
#include <vector>

namespace common { class Session; }
namespace platform { class Db; }

namespace dialogs {

// The dialog's fields as typed; blanks count as empty.
struct ReturnSearchConditions {
    QString number;       // Txt0 单据编号
    QString site;         // Cmb0
    QString department;   // Cmb1
    QString name;         // Cmb2
    QString from;         // Txt1 开始日期
    QString to;           // Txt2 结束日期, inclusive
    QString person;       // Cmb3
};

struct ReturnSearchResult {
    std::optional<common::Refusal> refusal;   // a date that is not one, naming its field
    std::vector<QStringList> rows;            // cell 0 the row number, then the caller's columns
    // The version of each row's document (by its 编号), read in the same
    // statement as its cells: what a later save of the row must find.
    std::vector<QString> versions;
};

class ReturnSearchStore {
public:
    ReturnSearchStore(platform::Db& db, const common::Session& session, const ReturnSearchCaller& caller)
        : db_(db), session_(session), caller_(caller)
    {
    }

    ReturnSearchResult search(const ReturnSearchConditions& conditions);
    // The lines stored under these numbers, within the user's sites, as a
    // search finds them: the document a save stored shown again.
    ReturnSearchResult stored(const QStringList& numbers);

    QStringList sites();
    QStringList departments(const QString& site);
    QStringList materialNames();
    QStringList people(const QString& site, const QString& department);

private:
    // The caller's rows where every condition holds, with their versions.
    ReturnSearchResult found(const QStringList& where, const QVariantList& params);

    platform::Db& db_;
    const common::Session& session_;
    const ReturnSearchCaller& caller_;
};

// The lines stored under these numbers, as the search of the window's own
// caller row finds them (no row: none).
ReturnSearchResult storedLinesOf(platform::Db& db, const common::Session& session, const QString& window,
                                 const QStringList& numbers);

} // namespace dialogs
