#pragma once

// The save and delete of a flat document: its lines are the rows of one
// table sharing one number, the header repeated on each. Every such store
// repeats the same steps; they live here, and a store adds only its own rows
// and effects:
//
//   SaveOutcome MyStore::save(const MyDocument& d, const common::Answers& a)
//   {
//       if (auto problem = checkEntry(d)) return SaveOutcome::refused(*problem);
//       return common::saveInTransaction(db_, [&] {
//           const common::StoredDocument stored = documents_.open(d.number, d.version, scopeOf(d), hooks);
//           ... post stock: reverse linesOf(stored.rows), post d's lines (one call) ...
//           ... insert d's rows under stored.number, maker stored.maker ...
//           ... apply the effects of an effective document (review service) ...
//           return SaveOutcome::done(stored.number, level, notices);
//       });
//   }
//   WriteOutcome MyStore::remove(number, version)
//   {
//       return common::writeInTransaction(db_, [&] {
//           const common::StoredDocument stored = documents_.open(number, version, {}, hooks, Purpose::Delete);
//           ... reverse the stored lines' stock and effects ...
//           return notices;
//       });
//   }
//
// open() does, inside the caller's transaction: check the user's right to
// save or delete (the table's StoreRights), check where the document
// writes (its WriteScope, common/write_scope.h); for a new document (empty
// number) draw the number; otherwise lock the document by a key its own
// edit cannot remove (Db::lockDocument), read its stored rows, refuse a
// stale screen (changed or deleted since it was shown: its version differs),
// refuse a stored document of a site or store outside the user's,
// refuse a user who is neither its stored maker nor the superuser, run the
// document's own refusals and reversals (the review service: passed or
// settled documents stay; an effective one's effects go), and delete the
// stored rows. The caller reverses the stored lines' stock from
// StoredDocument::rows.

#include "common/document_numbers.h"
#include "common/outcome.h"
#include "common/store_rights.h"
#include "common/store_transaction.h"
#include "common/write_scope.h"
#include "platform/db/db.h"

#include <QSet>
#include <QString>
#include <QStringList>
#include <algorithm>
#include <functional>
#include <map>
#include <optional>
#include <set>
#include <utility>
#include <vector>

namespace common {

class Session;

// One flat document table and how its documents are numbered and guarded.
struct FlatDocumentTable {
    QString table;                 // e.g. 材料入库表
    NumberSeries series;           // where a new document's number comes from
    QString numbersUsedUp;         // refusal when the day's serials are gone
    QString notMaker;              // refusal for a user neither maker nor superuser
    QString numberColumn = QStringLiteral("编号");
    // Empty for a table without a maker (returns): any user of the site may
    // change its documents.
    QString makerColumn = QStringLiteral("制单人");
    // Where a stored document writes: a user changes or deletes only the
    // documents of his sites and stores. Empty site column: a table
    // without a site.
    QString siteColumn = QStringLiteral("工地名称");
    QStringList storeColumns{};
    // Who may save and delete (common/store_rights.h); open() refuses the
    // rest before anything is read, and a table without it is a mistake.
    const StoreRights* rights = nullptr;
};

// What the document's own rules do under its lock, before its rows go:
// refuse a document that may no longer change and take back the effects of
// an effective one (ledger rows, debt, ...). Throws Refused to refuse.
using BeforeChange = std::function<void(platform::Db& db, const QString& number)>;

// A document as stored, read under its lock.
struct StoredDocument {
    QString number;          // drawn for a new document
    QString maker;           // the stored maker; the logged-in user for a new one
    platform::Rows rows;     // every column of every stored row, 行ID order; empty when new
    KnownStores stores;      // what the scope checks read of the new and stored stores
    bool isNew() const { return rows.isEmpty(); }
};

// The maker a new document stores: the logged-in user, never a name typed
// on the screen (the maker decides who may change the document and whose
// lists and rejected queue it joins).
QString newDocumentMaker(const Session& session);

// A fingerprint of stored rows: every column of every row in 行ID order.
// Any save, delete, review decision or settlement changes it; no rows give "".
QString documentVersion(const platform::Rows& rows);

// The same for one record of a register (a supplier, a tool, a price):
// every column of the rows `condition` selects (SQL from code, values bound).
QString recordVersion(platform::Db& db, const QString& table, const QString& condition, const QVariantList& params);
// The versions of many records of a table keyed by one column, in one read;
// a key not stored is left out.
std::map<QString, QString> recordVersions(platform::Db& db, const QString& table, const QString& keyColumn,
                                          const QStringList& keys);
// Inside the write's transaction, after the record is locked: refuses a
// record changed or deleted since it was shown.
void refuseStaleRecord(platform::Db& db, const QString& table, const QString& condition, const QVariantList& params,
                       const QString& shownVersion);

// A window that saves several stored documents at once (found lines, each
// a document of its own) opens them in this one order, by number, whatever
// the grid's order: two saves of the same documents then wait for each
// other instead of deadlocking. The indices of the lines `isStored` picks.
template <class Line, class IsStored>
std::vector<size_t> lockOrder(const std::vector<Line>& lines, IsStored isStored)
{
    std::vector<size_t> order;
    for (size_t i = 0; i < lines.size(); ++i)
        if (isStored(lines[i]))
            order.push_back(i);
    std::sort(order.begin(), order.end(), [&](size_t a, size_t b) { return lines[a].number < lines[b].number; });
    return order;
}

// A stored line found twice in such a grid would be taken back once and
// written twice: refused, naming its second line ("第2行：借用记录…重复，
// 请检查！"). `what` names a line; lines `isStored` passes over are new.
template <class Line, class IsStored>
std::optional<Refusal> repeatedLineProblem(const std::vector<Line>& lines, const QString& what, IsStored isStored)
{
    QSet<QString> seen;
    for (size_t i = 0; i < lines.size(); ++i) {
        if (!isStored(lines[i]))
            continue;
        if (seen.contains(lines[i].number))
            return Refusal{QStringLiteral("第%1行：%2%3重复，请检查！").arg(int(i) + 1).arg(what, lines[i].number),
                           QStringLiteral("lines"), int(i) + 1, true};
        seen.insert(lines[i].number);
    }
    return std::nullopt;
}

// Two lines of one material are one line typed twice: refused at the
// second ("材料‘…’重复,请检查!"). Name and 规格 are compared as a pair,
// each on its own ("AB" with "C" is not "A" with "BC"); `pairOf` gives a
// line's trimmed pair, nothing for a line that does not count.
template <class Line, class PairOf>
std::optional<Refusal> repeatedMaterialProblem(const std::vector<Line>& lines, PairOf pairOf)
{
    std::set<std::pair<QString, QString>> seen;
    for (size_t i = 0; i < lines.size(); ++i) {
        const std::optional<std::pair<QString, QString>> key = pairOf(lines[i]);
        if (key && !seen.insert(*key).second)
            return Refusal{QStringLiteral("材料‘%1’重复,请检查!").arg(key->first + key->second), QStringLiteral("lines"),
                           int(i) + 1};
    }
    return std::nullopt;
}

// The new lines of such a save, each a document of its own, numbered
// together: `count` consecutive serials of the server's today, refused as
// `usedUp` when the day's serials cannot cover them all. Inside the save's
// transaction.
QStringList drawLineNumbers(platform::Db& db, const NumberSeries& series, int count, const QString& usedUp);

// Writes a document's rows into `table`, several rows to a statement (as
// many as keep the statement under the backends' limits on bound values):
// a statement per row made a long document's save spend its time running
// statements rather than writing rows. Every row holds one value per column.
// The `returning` columns of the rows as stored come back, in the order the
// statements returned them (none when it is empty).
platform::Rows insertRows(platform::Db& db, const QString& table, const QStringList& columns,
                          const std::vector<QVariantList>& rows, const QStringList& returning = {});

// The SQL type of an updated column (the server must know it in a VALUES list).
struct UpdatedColumn {
    QString name;
    QString type;   // TEXT, DATE, DOUBLE PRECISION, INTEGER, ...
};
// Sets `columns` of the rows whose `key` column holds each row's first value
// (the rest: one value per column) in one statement for many rows, as the
// insert above: a save of found lines sends as much for ten as for one.
void updateRows(platform::Db& db, const QString& table, const UpdatedColumn& key,
                const std::vector<UpdatedColumn>& columns, const std::vector<QVariantList>& rows);

class FlatDocuments {
public:
    // Update: the stored rows stay for the caller to update in place, so
    // their 行ID (which a settlement's marks point at) does not change.
    enum class Purpose { Save, Delete, Update };

    FlatDocuments(platform::Db& db, const Session& session, FlatDocumentTable table);

    // Every column of the stored rows, 行ID order (unlocked: for display).
    platform::Rows storedRows(const QString& number);
    // The version a window keeps with the document it shows.
    QString versionOf(const QString& number) { return documentVersion(storedRows(number)); }
    // The versions of many documents in one read (a window that shows the
    // lines of several documents at once); a number not stored is left out.
    std::map<QString, QString> versionsOf(const QStringList& numbers);

    // The steps before the caller writes (see the top of this file). Inside
    // the caller's open transaction. A delete needs a number.
    // The scope is where the document is about to write (for a delete: the
    // stored document's own, which open() checks anyway); it is checked
    // first, then, for a stored document, the sites and stores its rows hold.
    StoredDocument open(const QString& number, const QString& shownVersion, const WriteScope& scope,
                        const BeforeChange& beforeChange, Purpose purpose = Purpose::Save);
    // The same for new documents saved together (a grid whose new lines are
    // documents of their own): every scope checked, then one consecutive
    // serial each, in their order; the maker is the logged-in user.
    std::vector<StoredDocument> openNew(const std::vector<WriteScope>& scopes);
    // The new lines of a found-lines save, each a document of its own: the
    // user's right to save first, then `count` consecutive numbers
    // (drawLineNumbers with the table's series). The caller checks where
    // each line writes.
    QStringList openNewLines(int count);

    // Found lines saved together, each a stored document of its own,
    // guarded as open() guards one in a fixed number of statements whatever
    // their count: the right, every scope, the documents locked (in number
    // order) and read at once; a stale one, one of another user's site or
    // store, one of another maker refused naming its line; `refuse` run on
    // each one's stored rows (it reads nothing more); then, to save, their
    // rows deleted at once. In the order given.
    struct FoundDocument {
        QString number;
        QString version;   // as shown
        WriteScope scope;
        int line = 0;      // 1-based grid line
    };
    using StoredRefusal = std::function<void(const StoredDocument& stored, int line)>;
    std::vector<StoredDocument> openFound(const std::vector<FoundDocument>& found, const StoredRefusal& refuse = {},
                                          Purpose purpose = Purpose::Save);

private:
    StoredDocument openChecked(const QString& number, const QString& shownVersion, const BeforeChange& beforeChange,
                               Purpose purpose);
    KnownStores ensureStoredInScope(const platform::Rows& rows);
    WriteScope storedScope(const platform::Rows& rows) const;
    QString ownStoredMaker(const platform::Rows& rows) const;

    platform::Db& db_;
    const Session& session_;
    FlatDocumentTable table_;
};

} // namespace common
