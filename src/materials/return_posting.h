#pragma once

// What every material return does the same way, whatever its class: a
// site department brings material it drew back into a store. Every line is
// a document of its own: one row of the return table under its own number
// (prefix + yymmdd + serial), the occasion (date, site, department, person,
// stage) stored on each row. A return needs no review: it counts from its
// save, and any user of the site may change or delete it.
//
// Stock: a saved line adds its quantity and 金额 to its stock row (the
// return's class, the line's sub-class, name, 规格, store) and keeps the
// row's average price. 金额 is money, stored to the fen as a receipt's line
// is, once the amount entered has agreed with 数量 × 单价. An edit takes the
// stored rows back out exactly, a delete too, each in one transaction under
// the line's document lock, so a line changed or deleted elsewhere since it
// was found is refused as stale.
//
// The returns differ only in their table and a few columns: a ReturnKind
// says which.
//
// How a register window uses the store (answers in common/outcome.h):
//   添加:  previewNumber() shows the number of the first line;
//   确认:  check() before a line goes into the grid;
//   保存:  save(lines, newReturn, answers): a new return draws one number
//          per line, consecutive, in the save's transaction; found lines
//          keep theirs. A missing stock row comes back as a question;
//   删除:  remove(number, version) of the line loaded into the panel, by
//          what is stored, never by what the panel shows.

#include "common/flat_document.h"
#include "common/outcome.h"
#include "common/text_checks.h"

#include <QDate>
#include <QString>
#include <QStringList>
#include <map>
#include <optional>
#include <vector>

namespace common { class Session; }
namespace platform { class Db; }

namespace materials {

struct ReturnKind {
    QString table;                  // 材料退库表, 零星材料退库表
    QString prefix;                 // of the numbers: DT, LT
    QString category;               // 类别 of the stock rows: 大材, 零星材料
    QString quantityColumn;         // what is posted: 总量, 数量
    QString quantityCaption;        // its field's caption
    QString dateCaption;            // 发生日期, 退库日期
    QString personColumn;           // who brings it back: 提货人姓名, 经手人
    QString secondQuantityColumn;   // a quantity carried along, never posted; empty: none
    QString makerColumn;            // who registered the line; empty: none
    QString numbersUsedUp;          // refusal when the day's serials are gone
    // Who may save and delete (common/store_rights.h).
    const common::StoreRights* rights = nullptr;
};

// One line of a return register's grid / one row of its table.
struct ReturnLine {
    QString number;                  // 编号; a new return's save draws its own
    QDate date;                      // 日期
    QString site;                    // 工地名称
    QString department;              // 承包商名称 (退库部门)
    QString name;                    // 品名
    QString spec;                    // 规格
    double secondQuantity = 0;       // the kind's second quantity, where it has one
    std::optional<double> quantity;  // what comes back into stock; nothing when not a number
    QString stage;                   // 进度标志
    QString person;                  // the kind's person column (退库人)
    QString maker;                   // 制单人, where the kind keeps one
    QString remark;                  // 备注, at most 100 characters
    QString unit;                    // 单位
    QString subclass;                // 类别2: picks the stock row
    QString storeName;               // 库房名称
    std::optional<double> price;     // 单价; nothing when not a number
    double amount = 0;               // 金额 = quantity × 单价, stored to the fen: what comes back into the row's value
    QString version;                 // of the stored line as found; empty for a line never saved
};

// What the unit and sub-class of a material are in one store.
struct StockDetails {
    QStringList units;
    QString subclass;
};

class ReturnStore {
public:
    ReturnStore(platform::Db& db, const common::Session& session, ReturnKind kind);

    const ReturnKind& kind() const { return kind_; }

    // The number 添加 shows; empty when the day's serials are used up.
    QString previewNumber();

    // The checks of one line, each naming its field: "number", "date",
    // "quantity", "maker", "site", "department", "name", "stage", "person",
    // "unit", "store", "price", "remark"; `line` (1-based) names the grid
    // line. Texts of blanks count as empty. No database access.
    static std::optional<common::Refusal> checkLine(const ReturnKind& kind, const ReturnLine& line, int lineNumber = 0);
    std::optional<common::Refusal> check(const ReturnLine& line, int lineNumber = 0) const
    {
        return checkLine(kind_, line, lineNumber);
    }
    // The same of a line as entered: a new return's line whose number is
    // not read yet takes the one the save draws.
    std::optional<common::Refusal> checkEntered(ReturnLine line, bool newReturn, int lineNumber = 0) const
    {
        if (newReturn && common::isBlank(line.number))
            line.number = kind_.prefix;
        return check(line, lineNumber);
    }

    // Saves the grid in one transaction. newReturn: every line gets a new
    // number. Otherwise each line's stored rows (by its number, as found)
    // go back out of stock and are written again. Unanswered, a missing
    // stock row rolls back with its question; a "No" refuses the save.
    common::SaveOutcome save(const std::vector<ReturnLine>& lines, bool newReturn, const common::Answers& answers);

    // Deletes one stored line (its version as found) and takes what it
    // stored back out of stock, in one transaction.
    common::WriteOutcome remove(const QString& number, const QString& version);

    // The versions of the found lines, by number, read in one statement.
    std::map<QString, QString> versionsOf(const QStringList& numbers) { return documents_.versionsOf(numbers); }

    // Panel lists.
    QStringList sites();
    QStringList departments(const QString& site);
    QStringList stages(const QString& site);
    QStringList people(const QString& site, const QString& department);
    QStringList materialNames();
    // The line's store among the user's stores: the 规格 values it holds
    // of the name, and the unit and sub-class of one of them.
    QStringList specs(const QString& store, const QString& name);
    StockDetails stockDetails(const QString& store, const QString& name, const QString& spec);
    // True when the store is one of the user's stores.
    bool isUserStore(const QString& store);

private:
    platform::Db& db_;
    const common::Session& session_;
    ReturnKind kind_;
    common::FlatDocuments documents_;
};

} // namespace materials
