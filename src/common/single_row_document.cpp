/*
 * Guards changes to tables that keep one document per row, and leaves the insert, update or delete
 * itself to the caller. New rows pass the checks on right and scope and then draw numbers; stored
 * rows are locked, read, and compared with the version on the screen before their site and maker
 * are checked. A failed check leaves by throwing Refused, so a returned StoredRow has passed them
 * all. The work belongs inside the caller's transaction, since the locks have to last until its
 * commit.
 */
#include "common/single_row_document.h"

#include "common/outcome.h"
#include "common/session.h"
#include "platform/db/db.h"

#include <QSet>

namespace common {

using common::Refused;
using platform::Db;

// Columns A and B give "A = ? AND B = ?", so key values must come in the order of keyColumns. open
// binds a single value and therefore fits only tables keyed by one column.
QString SingleRowDocuments::keyCondition() const
{
    const QStringList columns = table_.keyColumns.isEmpty() ? QStringList{table_.numberColumn} : table_.keyColumns;
    QStringList terms;
    for (const QString& column : columns)
        terms << Db::checkedIdentifier(column) + QStringLiteral(" = ?");
    return terms.join(QStringLiteral(" AND "));
}

QString SingleRowDocuments::versionOf(const QString& number)
{
    return versionOf(QVariantList{platform::trimmedText(number)});
}

QString SingleRowDocuments::versionOf(const QVariantList& key)
{
    return common::recordVersion(db_, table_.table, keyCondition(), key);
}

StoredRow SingleRowDocuments::openStored(const QVariantList& key, const QString& shownVersion)
{
    // The parts are joined into one lock name: the key {"H1", "M2"} locks "H1/M2". The first part
    // also becomes stored.number, so the order of the key columns matters here too.
    QStringList lockKey;
    for (const QVariant& value : key)
        lockKey << platform::trimmedText(value.toString());
    StoredRow stored;
    stored.number = lockKey.value(0);
    guardStored(stored, key, lockKey.join(u'/'), shownVersion);
    return stored;
}

StoredRow SingleRowDocuments::open(const QString& numberText, const QString& shownVersion,
                                   const common::WriteScope& scope, const common::BeforeChange& beforeChange,
                                   Purpose purpose)
{
    common::ensureDeclaredRight(db_, session_, table_.rights, table_.table,
                                purpose == Purpose::Delete ? common::StoreAction::Delete
                                                           : common::StoreAction::Register);
    // For a delete the scope argument is not used; the site of the stored row is still checked in
    // ownStoredMaker.
    if (purpose != Purpose::Delete)
        common::ensureWriteScope(db_, session_, scope);
    StoredRow stored;
    stored.number = platform::trimmedText(numberText);
    // No number means a document that was never stored: there is nothing to delete, while a save
    // draws a number for it.
    if (stored.number.isEmpty()) {
        if (purpose == Purpose::Delete)
            throw Refused(common::kStaleDocument);
        if (common::nextNumber(db_, table_.series, db_.serverToday()).isEmpty())
            throw Refused(table_.numbersUsedUp);
        // The day is the server's, so a workstation's wrong clock cannot put the document into
        // another day's series.
        stored.number = common::drawNumbers(db_, table_.series, db_.serverToday(), 1, table_.numbersUsedUp).value(0);
        stored.maker = common::newDocumentMaker(session_);
        // The row stays empty, which is what makes isNew() true. beforeChange is not run, as there
        // is no stored document to change.
        return stored;
    }
    guardStored(stored, {stored.number}, stored.number, shownVersion);
    // Runs last, so the document's own rules see a row that is locked, current and open to this
    // user.
    if (beforeChange)
        beforeChange(db_, stored.number);
    return stored;
}

void SingleRowDocuments::guardStored(StoredRow& stored, const QVariantList& key, const QString& lockKey,
                                     const QString& shownVersion)
{
    // The lock first: what is read next stays as read until the commit.
    db_.lockDocument(table_.table, lockKey);
    stored.row = db_.query(
        QStringLiteral("SELECT * FROM %1 WHERE %2 ORDER BY 1").arg(Db::checkedIdentifier(table_.table), keyCondition()),
        key);
    // A deleted row and a changed one are refused alike. The version is taken from the row just
    // read under the lock; one computed earlier could be outdated by the time of the write.
    if (stored.row.isEmpty() || common::documentVersion(stored.row) != shownVersion)
        throw Refused(common::kStaleDocument);
    stored.maker = ownStoredMaker(stored.row);
}

// The stored row decides whose the document is, not the screen.
QString SingleRowDocuments::ownStoredMaker(const platform::Rows& row)
{
    common::WriteScope storedScope;
    storedScope.siteMayBeEmpty = true;
    storedScope.site = platform::trimmedText(platform::textOf(row.value(0, table_.siteColumn)));
    common::ensureWriteScope(db_, session_, storedScope);
    // A table without a maker (haulage lines): any user of the site may change its rows.
    const QString maker = table_.makerColumn.isEmpty()
                              ? session_.personName
                              : platform::trimmedText(platform::textOf(row.value(0, table_.makerColumn)));
    // Without a maker column, maker was set to the user's own name above, so this cannot refuse.
    // When the superuser edits another's document, the stored maker is returned and not his own
    // name.
    if (maker != session_.personName && !session_.isSuperuser())
        throw Refused(table_.notMaker);
    return maker;
}

namespace {

// A refusal about one row names its grid line.
template <class Step>
auto onLine(int line, Step step)
{
    // Only Refused is caught and thrown again with the line; other exceptions, such as driver
    // errors, pass through unchanged.
    try {
        return step();
    } catch (const Refused& e) {
        Refusal refusal = e.refusal();
        refusal.line = line;
        throw Refused(refusal);
    }
}

} // namespace

void SingleRowDocuments::ensureScopes(const std::vector<ShownRow>& rows)
{
    // The two lists run in parallel: lines[i] is the grid line of scopes[i], so both must be
    // filled in the same pass.
    std::vector<common::WriteScope> scopes;
    std::vector<int> lines;
    for (const ShownRow& row : rows) {
        scopes.push_back(row.scope);
        lines.push_back(row.line);
    }
    common::ensureWriteScopes(db_, session_, scopes, lines);
}

std::vector<StoredRow> SingleRowDocuments::openNew(const std::vector<ShownRow>& rows)
{
    std::vector<StoredRow> opened;
    // Nothing to save: no right is checked and no serial is used up.
    if (rows.empty())
        return opened;
    common::ensureDeclaredRight(db_, session_, table_.rights, table_.table, common::StoreAction::Register);
    ensureScopes(rows);
    // Numbers are taken in the order drawn, so the caller pairs opened[i] with rows[i] by
    // position.
    for (const QString& number :
         common::drawLineNumbers(db_, table_.series, int(rows.size()), table_.numbersUsedUp)) {
        StoredRow row;
        row.number = number;
        row.maker = common::newDocumentMaker(session_);
        opened.push_back(row);
    }
    return opened;
}

std::vector<StoredRow> SingleRowDocuments::openStored(const std::vector<ShownRow>& rows)
{
    std::vector<StoredRow> opened;
    if (rows.empty())
        return opened;
    common::ensureDeclaredRight(db_, session_, table_.rights, table_.table, common::StoreAction::Register);
    ensureScopes(rows);
    QStringList numbers;
    for (const ShownRow& row : rows)
        numbers << platform::trimmedText(row.number);
    // Sorted in a copy so that saves sharing rows lock them in the same order: grids listing 3, 1
    // and 1, 3 both begin with 1 and do not wait for each other in a circle. `numbers` keeps the
    // grid's order.
    QStringList ordered = numbers;
    ordered.sort();
    // The locks first: what is read next stays as read until the commit.
    db_.lockDocuments(table_.table, ordered);
    QVariantList params;
    for (const QString& number : numbers)
        params << number;
    const platform::Rows all = db_.query(QStringLiteral("SELECT * FROM %1 WHERE %2 IN (%3) ORDER BY 1")
                                             .arg(Db::checkedIdentifier(table_.table),
                                                  Db::checkedIdentifier(table_.numberColumn),
                                                  platform::placeholders(params.size())),
                                         params);
    // Keys are trimmed just as the screen's numbers are, so blanks around a stored number do not
    // hide its row.
    std::map<QString, int> byNumber;
    for (int r = 0; r < all.size(); ++r)
        byNumber.emplace(platform::trimmedText(platform::textOf(all.value(r, table_.numberColumn))), r);
    QSet<QString> seen;
    for (const ShownRow& shown : rows)
        onLine(shown.line, [&] {
            StoredRow stored;
            stored.number = platform::trimmedText(shown.number);
            const auto found = byNumber.find(stored.number);
            // Cut down to a Rows of one, because ownStoredMaker reads row 0.
            if (found != byNumber.end())
                stored.row = platform::Rows(all.columns(), {all.row(found->second)});
            // A row shown twice is changed by its first line before its second.
            if (stored.row.isEmpty() || common::documentVersion(stored.row) != shown.version || seen.contains(stored.number))
                throw Refused(common::kStaleDocument);
            seen.insert(stored.number);
            stored.maker = ownStoredMaker(stored.row);
            opened.push_back(stored);
            return 0;
        });
    return opened;
}

std::map<QString, QString> SingleRowDocuments::versionsOf(const QStringList& numbers)
{
    // Looks rows up by numberColumn alone and ignores keyColumns, unlike versionOf.
    return common::recordVersions(db_, table_.table, table_.numberColumn, numbers);
}

} // namespace common
