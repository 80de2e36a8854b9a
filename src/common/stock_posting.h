#pragma once

#include "common/known_stores.h"
#include "common/outcome.h"
#include "platform/db/db.h"

#include <QSet>
#include <QString>
#include <QStringList>
#include <optional>
#include <vector>

// Stock posting: every material document moves the stock rows of
// 材料规格表 (quantity 数量, value 金额, moving average price 单位平均价格)
// through this one service, one call per save with all of its lines.
//
// How a document store uses it:
//   1. inside its transaction: postStockLines() (reverseStockLines() on
//      delete, repostStockLines() on edit); a refusal (common::Refused) or
//      DbError rolls the whole save back. On the first try it passes no answers: a line
//      without a stock row throws StockRowsMissing, the save rolls back and
//      the window asks each question (or, for a document that may not
//      create rows, shows the notice and stops);
//   2. the second try passes the lines the user agreed to create;
//   3. after the commit: the window shows the returned notices.
// findMissingStockRows() asks the same before any transaction, for a window
// that must know before it saves.
namespace common {

// What a line does to its stock row. q is the line's quantity, o its former
// quantity, a its amount, P the row's average price; a quantity valued at P
// is money, to the fen (common::amountAt), each move on its own.
enum class StockOp {
    Receive = 1,      // 数量 + q, 金额 + a; average recomputed when the line asks
    Requantify = 2,   // 数量 − o + q (no document uses it)
    Issue = 3,        // 数量 − q, 金额 − a; average recomputed
    ReviseLent = 4,   // 数量 + o − q, 金额 + (o − q) × P without a sub-class
    Count = 5,        // 数量 = q, 金额 = q × P (stocktaking; never reversed)
    Lend = 6,         // 数量 − q, 金额 − q × P; nothing with a sub-class
    ReturnLent = 7,   // 数量 + q, 金额 + q × P; nothing with a sub-class
};

// One document line as the posting sees it. Class, name and spec
// are compared exactly as given: pass them as the document stores them.
struct StockLine {
    StockOp op = StockOp::Receive;
    QString category;    // 类别
    QString name;        // 品名
    QString spec;        // 规格
    QString storeName;   // 库房信息表.名称; surrounding blanks are ignored
    double quantity = 0;
    double oldQuantity = 0;   // Requantify and ReviseLent only
    double amount = 0;        // Receive and Issue
    double price = 0;         // average price of a row this line creates
    QString unit;             // unit of a row this line creates
    // Receive: recompute the average price (receipts); returns keep it.
    bool recalculateAverage = false;
    // Rented materials: only 数量 moves; 金额 and the average stay.
    bool quantityOnly = false;
    // Set when the document names a sub-class (bulk and sundry receipts and
    // issues): the row must carry it, an empty one matching a missing one.
    // Unset: the row is found by the rest of its key, and more than one such
    // row refuses the posting.
    std::optional<QString> subclass;
};

// A posting the save must not go on with (unknown store, missing row, ...)
// throws common::Refused: a business refusal, not a database error; the
// text is for the user and the caller's transaction rolls back.

// A line whose stock row does not exist yet.
struct MissingStockRow {
    int line = 0;       // index of the first line of this material and store
    QString question;   // Yes/No: create the row? (documents that may create)
    QString notice;     // shown by documents that may not create rows
};

// One entry per missing material and store, in line order. Throws Refused for an unknown store or a key
// that matches several rows, DbError when the database fails.
std::vector<MissingStockRow> findMissingStockRows(platform::Db& db, const std::vector<StockLine>& lines);

// The lines whose missing stock row the user agreed to create, by index
// into the posted lines (as findMissingStockRows named them).
using StockRowsToCreate = QSet<int>;

// Thrown by a posting given no answers that meets lines without a stock
// row: nothing is decided, the caller rolls back and asks about each.
class StockRowsMissing : public std::exception {
public:
    explicit StockRowsMissing(std::vector<MissingStockRow> rows) : rows_(std::move(rows)) {}
    const std::vector<MissingStockRow>& rows() const { return rows_; }
    const char* what() const noexcept override { return "stock rows missing"; }

private:
    std::vector<MissingStockRow> rows_;
};

// What the user answered about missing rows; none yet (std::nullopt) makes
// a missing row throw StockRowsMissing.
using StockAnswers = std::optional<StockRowsToCreate>;

// What the window shows after the commit: a notice for each row created (in
// posting order), for each stored line whose stock row was deleted since
// (its reversal is passed over), and a warning for each row the document
// leaves below zero, judged on the row's final value.
struct StockPostingResult {
    QStringList notices;
};

// Posts the lines inside the caller's open transaction (DbError without
// one). Every row of the save is locked first, all in one global order
// (lowest row number first, whatever the document's size), so saves
// touching the same rows in any order wait instead of deadlocking; each row
// is then written once. A missing row is created at zero (with the
// line's price and unit) only when agreed, then posted like any other;
// otherwise the posting refuses.
StockPostingResult postStockLines(platform::Db& db, const std::vector<StockLine>& lines,
                                  const StockAnswers& create = StockRowsToCreate{});

// Takes back what postStockLines did with these lines (delete of a
// document): the exact inverse of each line's movement. A row deleted since
// (its store cleared), a store that no longer exists, or a stocktake count,
// which cannot be taken back, refuses.
// `known`: what the save has read of the store register already (its
// write scope check); only the store names it does not hold are read.
StockPostingResult reverseStockLines(platform::Db& db, const std::vector<StockLine>& lines,
                                     const KnownStores& known = {});

// Edit of a saved document: reverses the stored lines, then posts the new
// ones, with every row of both locked first.
StockPostingResult repostStockLines(platform::Db& db, const std::vector<StockLine>& oldLines,
                                    const std::vector<StockLine>& newLines,
                                    const StockAnswers& create = StockRowsToCreate{},
                                    const KnownStores& known = {});

// Shown after the notice of a missing row that the document may not create.
QString stockCreateFailedText();

// A material as the questions about a missing stock row name it: sub-class,
// 品名 and 规格 joined by ",", the sub-class left out (and its
// comma) when the line has none.
QString materialWithSubclass(const QString& subclass, const QString& name, const QString& spec);

// The missing rows as the save protocol's questions (id: the line index);
// "No" dooms the save, with the notice and stockCreateFailedText().
std::vector<Question> stockQuestions(const std::vector<MissingStockRow>& rows);

} // namespace common
