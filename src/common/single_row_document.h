#pragma once

// The save and delete steps of a money document kept as one row per number
// (a fine, a receipt, an other expense, a loan, a repayment): the same guard FlatDocuments gives a flat
// document, for a table without 行ID. Inside the caller's transaction:
// check the user's right to save or delete (the table's rights), check where the document writes, draw a new number, or lock the stored
// one by a key its own edit cannot remove, refuse a screen older than the
// stored row, a stored row of another user's site and a user who is
// neither its maker nor the superuser, then run the document's own rules
// (refusals, reversal of an effective document's effects).

#include "common/document_numbers.h"
#include "common/flat_document.h"
#include "common/write_scope.h"

#include <QString>
#include <QStringList>
#include <QVariantList>

namespace common { class Session; }
namespace platform { class Db; }

namespace common {

struct SingleRowTable {
    QString table;
    common::NumberSeries series;
    QString numbersUsedUp;     // refusal when the day's serials are gone
    QString notMaker;          // refusal for a user neither maker nor superuser
    QString numberColumn = QStringLiteral("编号");
    QString makerColumn = QStringLiteral("经办人");   // empty: a table without a maker
    QString siteColumn = QStringLiteral("工地名称");
    // Who may save and delete (common/store_rights.h), checked first.
    const StoreRights* rights = nullptr;
    // The columns that name one row when the number alone does not: a
    // document counted per contract is its 合同编号 and its 机器编号.
    // Empty: the number column.
    QStringList keyColumns = {};
};

struct StoredRow {
    QString number;            // drawn for a new document
    QString maker;             // the stored maker; the logged-in user for a new one
    platform::Rows row;        // every column of the stored row; empty when new
    bool isNew() const { return row.isEmpty(); }
};

class SingleRowDocuments {
public:
    enum class Purpose { Save, Delete };

    SingleRowDocuments(platform::Db& db, const common::Session& session, SingleRowTable table)
        : db_(db), session_(session), table_(std::move(table))
    {
    }

    // The version a window keeps with the document it shows: every column
    // of its row. "" when there is none.
    QString versionOf(const QString& number);
    // The steps above; the caller then updates, inserts or deletes the row.
    StoredRow open(const QString& number, const QString& shownVersion, const common::WriteScope& scope,
                   const common::BeforeChange& beforeChange, Purpose purpose = Purpose::Save);

    // The same for a stored row named by the table's key columns, one value
    // each: lock, a screen older than the row, the row's site, its maker.
    // A new row of such a table is the caller's (its serial is no series').
    QString versionOf(const QVariantList& key);
    StoredRow openStored(const QVariantList& key, const QString& shownVersion);

    // Rows saved together (a grid whose lines are documents of their own),
    // each guarded as open() guards one, in a fixed number of statements
    // whatever their count. A refusal names the grid line (1-based) of the
    // row it is about.
    struct ShownRow {
        QString number;        // empty: a new row
        QString version;       // as shown
        common::WriteScope scope;
        int line = 0;
    };
    // New rows: the right, every scope, then one consecutive serial each,
    // in their order.
    std::vector<StoredRow> openNew(const std::vector<ShownRow>& rows);
    // Stored rows: the right, every scope, then every row locked (in number
    // order) and read at once, a screen older than a row, a row of another
    // user's site, a user neither its maker nor the superuser refused. The
    // caller refuses what its own rules forbid from the rows read. In the
    // order given; numbered by the table's number column only.
    std::vector<StoredRow> openStored(const std::vector<ShownRow>& rows);
    // The versions of many rows in one read; a number not stored is left out.
    std::map<QString, QString> versionsOf(const QStringList& numbers);

private:
    QString keyCondition() const;
    void ensureScopes(const std::vector<ShownRow>& rows);
    QString ownStoredMaker(const platform::Rows& row);
    // Reads the row under its lock and refuses as `open` does.
    void guardStored(StoredRow& stored, const QVariantList& key, const QString& lockKey,
                     const QString& shownVersion);

    platform::Db& db_;
    const common::Session& session_;
    SingleRowTable table_;
};

} // namespace common
