#pragma once

#include "common/outcome.h"
#include "common/session.h"

#include <QList>
#include <QMap>
#include <QString>
#include <QStringList>
#include <optional>
#include <utility>
#include <variant>
#include <vector>

namespace platform {
class Db;
}

// The document finder 原材料单据查询 over the database: what each caller code
// searches, which column each condition field compares with, the lists its
// fields offer and the rows it hands back. A caller code is one row of
// finderCodes(); a window that wants the finder adds its row there (if it is
// not there yet) and passes the code when it opens the dialog.
namespace dialogs {

// The condition fields as the user filled them, by their place in the dialog.
// A refusal names the member it is about ("start", "end", ...).
struct FinderFields {
    QString number;     // Cmb0: the document number
    QString second;     // Cmb1: supplier, plan name, class, department ... by code
    QString site;       // Cmb2: the site; the counter for stocktakes
    QString third;      // Cmb3
    QString fourth;     // Cmb4
    QString maker;      // Cmb5
    QString start;      // Txt1: 日期 on or after
    QString end;        // Txt2: 日期 on or before
    QString plan;       // Cmb6
    QString contract;   // Cmb7
};

// How the site field limits a search.
enum class FinderScope {
    Sites,    // 工地名称 = the site; without one, the user's sites
    Stores,   // the site field is the counter (盘点人); always the user's stores
};

// What the dialog looks like for a code, beyond its design.
struct FinderPresentation {
    QString caption;               // empty: 原材料单据查询
    QMap<int, QString> labels;     // Lab(i) -> caption
    QList<int> hiddenLabels;       // Lab(i)
    QList<int> disabledFields;     // Cmb(i)
    bool planRows = false;         // the plan-number and contract-number rows
    bool siteTyped = false;        // Cmb2 typed into, its picker button hidden
};

// The lists a code's fields offer when the dialog opens.
struct FinderLists {
    bool approvedNumbers = false;    // Cmb0 offers approved plans only
    QString supplierKind;            // Cmb1: suppliers whose 类别 is like this ("%": all)
    QString secondInScope;           // Cmb1: the distinct values of this column, in scope
    QStringList secondItems;         // Cmb1: fixed items
    QStringList thirdItems = {QStringLiteral("已付"), QStringLiteral("未付")};
    QStringList fourthItems;         // Cmb4: fixed items; empty: the employees
    bool issueCascade = false;       // Cmb1/Cmb3/Cmb4 filled on entry from site and department
    bool counters = false;           // Cmb2 lists employees, then the counters on first entry
};

// One caller code: the calling window, the table searched, the column each
// field compares with (empty: the field adds nothing) and the result list.
struct FinderCode {
    int code = 0;
    QString window;
    QString table;
    QStringList listColumns;          // list columns 1..n; column 0 is the running number
    bool onePerNumber = true;         // a flat table: one row per document number
    QString secondColumn;
    QString thirdColumn;
    QList<std::pair<QString, int>> thirdChoices;   // texts that stand for a stored value; others add nothing
    QString fourthColumn;
    QString makerColumn = QStringLiteral("制单人");
    FinderScope scope = FinderScope::Sites;
    bool planAndContract = false;     // Cmb6/Cmb7 compare with 计划编号/合同编号
    bool approvedPlansOnly = false;   // plans with an approved review row only
    QStringList numericColumns;       // shown as numbers, an empty value as 0
    FinderLists lists;
    FinderPresentation presentation;
};

// Every caller code, once.
const std::vector<FinderCode>& finderCodes();
// The code's row; null for a code no window uses.
const FinderCode* finderCode(int code);

// The condition the fields make for a code: " WHERE ..." with its bound
// values, or the refusal naming the field (a date that is not one, no
// condition at all for a stocktake search).
std::variant<common::SqlFragment, common::Refusal> finderCondition(const FinderCode& code, const FinderFields& fields,
                                                                   const common::Session& session);

class DocumentFinderStore {
public:
    static inline const QString kChooseCondition = QStringLiteral("请选择查询条件");

    DocumentFinderStore(platform::Db& db, const common::Session& session);

    // The documents that match, one row per document number in date order,
    // each row its running number (from 1) and the code's list columns as
    // text; or the refusal of the conditions. A database failure throws.
    std::variant<std::vector<QStringList>, common::Refusal> find(const FinderCode& code, const FinderFields& fields);

    // The lists of the fields (each read by itself; a failure throws).
    QStringList numbers(const FinderCode& code);
    QStringList seconds(const FinderCode& code);
    QStringList sites();
    QStringList employees();
    QStringList makers();
    QStringList counters();
    // The issue codes' lists, from the site and department on screen.
    QStringList stages(const QString& site);
    QStringList departments(const QString& site);
    QStringList pickers(const QString& site, const QString& department);

private:
    common::SqlFragment scopeOf(const FinderCode& code) const;

    platform::Db& db_;
    const common::Session& session_;
};

} // namespace dialogs
