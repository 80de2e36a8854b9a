/*
 * Guards the saves and deletes of documents kept as rows that share a number, and supplies the
 * batched reads and writes around them. A version is a hash of stored rows: a window hands back
 * the one it was shown, and the write goes ahead only if the rows, read again under the lock, hash
 * the same. FlatDocuments::open handles one document and openFound many, both in the order right,
 * target scope, lock, read, version, stored scope, maker, the caller's own check, delete. Both
 * belong inside the caller's transaction, since the lock has to last until the caller's own writes
 * are committed.
 */
#include "common/flat_document.h"

#include "common/document_versions.h"
#include "common/session.h"
#include "platform/db/sql_dialect.h"
#include "common/text_checks.h"
#include "platform/db/db.h"

#include <QCryptographicHash>
#include <QDate>
#include <QDateTime>

#include <algorithm>

namespace common {

using platform::Db;
using platform::Rows;

namespace {

// Values as text that does not depend on the locale; a NULL differs from ''.
void addValue(QCryptographicHash& hash, const QVariant& value)
{
    // The tag keeps NULL apart from an empty text: NULL hashes as the tag N alone, an empty text
    // as the tag V with nothing after it.
    if (value.isNull()) {
        hash.addData(QByteArrayView("\x01N", 2));
        return;
    }
    QString text;
    switch (value.typeId()) {
    case QMetaType::Double:
        // Seventeen significant digits tell any two different doubles apart, so even a change in
        // the last bit of an amount changes the version.
        text = QString::number(value.toDouble(), 'g', 17);
        break;
    case QMetaType::QDate:
        text = value.toDate().toString(Qt::ISODate);
        break;
    case QMetaType::QDateTime:
        // Milliseconds are kept, so two timestamps within the same second still give different
        // versions.
        text = value.toDateTime().toString(Qt::ISODateWithMs);
        break;
    default:
        text = value.toString();
    }
    hash.addData(QByteArrayView("\x01V", 2));
    hash.addData(text.toUtf8());
}

} // namespace

QString documentVersion(const Rows& rows)
{
    // No rows give an empty string, which the checks below take to mean that nothing is stored.
    if (rows.isEmpty())
        return {};
    QCryptographicHash hash(QCryptographicHash::Sha256);
    for (int r = 0; r < rows.size(); ++r) {
        // The marker in front of each row makes row boundaries count: two rows of one value hash
        // differently from one row of two values.
        hash.addData(QByteArrayView("\x02", 1));
        for (const QVariant& value : rows.row(r))
            addValue(hash, value);
    }
    // 32 hex digits are the first 128 bits of the hash. A change here or in the tags above makes
    // every version held by an open window count as stale.
    return QString::fromLatin1(hash.result().toHex().left(32));
}

QString recordVersion(Db& db, const QString& table, const QString& condition, const QVariantList& params)
{
    // Sorting by the table's first column keeps the hash from depending on the order in which the
    // database finds the rows, as long as that column tells them apart. The condition enters the
    // SQL as it is, so values belong in `params`.
    return documentVersion(
        db.query(QStringLiteral("SELECT * FROM %1 WHERE %2 ORDER BY 1").arg(Db::checkedIdentifier(table), condition), params));
}

std::map<QString, QString> recordVersions(Db& db, const QString& table, const QString& keyColumn, const QStringList& keys)
{
    std::map<QString, QString> versions;
    QVariantList params;
    // A key given twice is bound twice but still yields one entry, since IN matches a stored row
    // once.
    for (const QString& key : keys)
        if (!common::isBlank(key))
            params << platform::trimmedText(key);
    if (params.isEmpty())
        return versions;
    const QString column = Db::checkedIdentifier(keyColumn);
    const Rows rows = db.query(QStringLiteral("SELECT * FROM %1 WHERE %2 IN (%3) ORDER BY 1")
                                   .arg(Db::checkedIdentifier(table), column, platform::placeholders(params.size())),
                               params);
    std::map<QString, std::vector<QVariantList>> byKey;
    for (int r = 0; r < rows.size(); ++r)
        byKey[platform::trimmedText(platform::textOf(rows.value(r, keyColumn)))].push_back(rows.row(r));
    // The result is keyed by the trimmed stored text, so a caller must look its keys up trimmed as
    // well.
    for (const auto& [key, keyed] : byKey)
        versions.emplace(key, documentVersion(Rows(rows.columns(), keyed)));
    return versions;
}

void refuseStaleRecord(Db& db, const QString& table, const QString& condition, const QVariantList& params,
                       const QString& shownVersion)
{
    const QString stored = recordVersion(db, table, condition, params);
    // A deleted record has an empty version, which would equal an empty `shownVersion`; the first
    // test refuses it all the same.
    if (stored.isEmpty() || stored != shownVersion)
        throw Refused(kStaleDocument);
}

namespace {

// A document of a hundred lines goes in one statement. Not many more: the
// SQLite driver looks each bound value up among all of its statement's, so
// a statement's cost grows with the square of its values (both backends
// would take far more: 32766 and 65535).
constexpr int kValuesPerStatement = 4000;

// Inside a transaction a failed statement dooms the whole of it (see
// SqlDialect::insertOfManyRows); outside one, a statement that fails must
// undo its own rows.
QString insertHead(const Db& db)
{
    return db.inTransaction() ? db.dialect().insertOfManyRows() : QStringLiteral("INSERT INTO");
}

// The value groups stand row after row, so the caller binds one flat list in that order: for
// columns a and b and two rows it is a1, b1, a2, b2.
QString insertStatement(const QString& head, const QString& table, const QStringList& columns, int rowCount,
                        const QStringList& returning)
{
    const QString row = u'(' + platform::placeholders(columns.size()) + u')';
    QString sql = QStringLiteral("%1 %2(%3) VALUES %4")
                      .arg(head, Db::checkedIdentifier(table), columns.join(QStringLiteral(", ")),
                           QStringList(rowCount, row).join(u','));
    if (returning.isEmpty())
        return sql;
    QStringList named;
    for (const QString& column : returning)
        named << Db::checkedIdentifier(column);
    return sql + QStringLiteral(" RETURNING ") + named.join(QStringLiteral(", "));
}

} // namespace

Rows insertRows(Db& db, const QString& table, const QStringList& columns, const std::vector<QVariantList>& rows,
                const QStringList& returning)
{
    QStringList returnedColumns;
    std::vector<QVariantList> returned;
    // With 12 columns 4000 / 12 gives 333 rows a statement, so 700 rows go as 333, 333 and 34. The
    // inner max avoids a division by zero when there are no columns; the outer one keeps the step
    // at 1 or more, as a step of 0 would never end the loop.
    const size_t perStatement = std::max<size_t>(1, kValuesPerStatement / std::max<qsizetype>(1, columns.size()));
    for (size_t first = 0; first < rows.size(); first += perStatement) {
        const size_t last = std::min(rows.size(), first + perStatement);
        QVariantList values;
        values.reserve(qsizetype((last - first) * size_t(columns.size())));
        for (size_t i = first; i < last; ++i) {
            // The assertion vanishes from release builds, so callers must keep to one value per
            // column: a short row would shift every value bound after it.
            Q_ASSERT(rows[i].size() == columns.size());
            values += rows[i];
        }
        const QString sql = insertStatement(insertHead(db), table, columns, int(last - first), returning);
        if (returning.isEmpty()) {
            db.exec(sql, values);
            continue;
        }
        const Rows written = db.query(sql, values);
        // The column names come from the statement's result, so with no rows to insert the
        // returned Rows has no columns either.
        returnedColumns = written.columns();
        for (int r = 0; r < written.size(); ++r)
            returned.push_back(written.row(r));
    }
    return Rows(returnedColumns, std::move(returned));
}

// Joins the table to a list of new values. For a key and two columns the statement reads WITH
// v(k,c0,c1) AS (VALUES ...) UPDATE t SET a = v.c0, b = v.c1 FROM v WHERE t.key = v.k. At least
// one column is needed for a valid SET. A key should occur once in `rows`, since the database
// chooses which of two matches applies, and a key with no stored row changes nothing and raises no
// error.
void updateRows(Db& db, const QString& table, const UpdatedColumn& key, const std::vector<UpdatedColumn>& columns,
                const std::vector<QVariantList>& rows)
{
    const QString t = Db::checkedIdentifier(table);
    QStringList names{QStringLiteral("k")};
    QStringList row{db.dialect().typedParameter(key.type)};
    QStringList sets;
    for (size_t c = 0; c < columns.size(); ++c) {
        names << QStringLiteral("c%1").arg(c);
        row << db.dialect().typedParameter(columns[c].type);
        sets << QStringLiteral("%1 = v.c%2").arg(Db::checkedIdentifier(columns[c].name)).arg(c);
    }
    // The key counts as a value too: two updated columns make three names, hence 1333 rows a
    // statement.
    const size_t perStatement = std::max<size_t>(1, kValuesPerStatement / size_t(names.size()));
    for (size_t first = 0; first < rows.size(); first += perStatement) {
        const size_t last = std::min(rows.size(), first + perStatement);
        QStringList values;
        QVariantList params;
        for (size_t i = first; i < last; ++i) {
            Q_ASSERT(rows[i].size() == names.size());
            values << u'(' + row.join(u',') + u')';
            params += rows[i];
        }
        db.exec(QStringLiteral("WITH v(%1) AS (VALUES %2) UPDATE %3 SET %4 FROM v WHERE %3.%5 = v.k")
                    .arg(names.join(u','), values.join(u','), t, sets.join(QStringLiteral(", ")),
                         Db::checkedIdentifier(key.name)),
                params);
    }
}

FlatDocuments::FlatDocuments(Db& db, const Session& session, FlatDocumentTable table)
    : db_(db), session_(session), table_(std::move(table))
{
}

Rows FlatDocuments::storedRows(const QString& number)
{
    return db_.query(QStringLiteral("SELECT * FROM %1 WHERE %2 = ? ORDER BY 行ID")
                         .arg(Db::checkedIdentifier(table_.table), Db::checkedIdentifier(table_.numberColumn)),
                     {platform::trimmedText(number)});
}

std::map<QString, QString> FlatDocuments::versionsOf(const QStringList& numbers)
{
    std::map<QString, QString> versions;
    QStringList distinct;
    // Numbers are trimmed before they are compared, so "A1" and " A1" are bound once.
    for (const QString& number : numbers)
        if (!common::isBlank(number) && !distinct.contains(platform::trimmedText(number)))
            distinct << platform::trimmedText(number);
    if (distinct.isEmpty())
        return versions;
    QVariantList params;
    for (const QString& number : distinct)
        params << number;
    const Rows rows = db_.query(QStringLiteral("SELECT * FROM %1 WHERE %2 IN (%3) ORDER BY 行ID")
                                    .arg(Db::checkedIdentifier(table_.table), Db::checkedIdentifier(table_.numberColumn),
                                         platform::placeholders(distinct.size())),
                                params);
    // Each document's rows in 行ID order, as storedRows() reads them.
    return documentVersions(rows, table_.numberColumn);
}

QString newDocumentMaker(const Session& session)
{
    return platform::trimmedText(session.personName);
}

StoredDocument FlatDocuments::open(const QString& number, const QString& shownVersion, const WriteScope& scope,
                                   const BeforeChange& beforeChange, Purpose purpose)
{
    // The right comes before any lock or read of the document. Save and Update ask for the same
    // right, Register.
    ensureDeclaredRight(db_, session_, table_.rights, table_.table,
                        purpose == Purpose::Delete ? StoreAction::Delete : StoreAction::Register);
    KnownStores stores;
    // A delete writes nowhere new, so the passed scope is ignored and only the stored rows' own
    // scope counts, checked in openChecked().
    if (purpose != Purpose::Delete)
        stores = ensureWriteScope(db_, session_, scope);
    StoredDocument stored = openChecked(number, shownVersion, beforeChange, purpose);
    stored.stores.merge(stores);
    return stored;
}

std::vector<StoredDocument> FlatDocuments::openNew(const std::vector<WriteScope>& scopes)
{
    std::vector<StoredDocument> opened;
    // An empty list returns before the right is checked, and no number is drawn.
    if (scopes.empty())
        return opened;
    ensureDeclaredRight(db_, session_, table_.rights, table_.table, StoreAction::Register);
    ensureWriteScopes(db_, session_, scopes);
    // Both checks stand before the draw, so a refused save takes no serials. The numbers are taken
    // in order, so opened[i] belongs to scopes[i].
    for (const QString& number : drawLineNumbers(db_, table_.series, int(scopes.size()), table_.numbersUsedUp)) {
        StoredDocument document;
        document.number = number;
        document.maker = newDocumentMaker(session_);
        opened.push_back(document);
    }
    return opened;
}

// A stored document of another user's site or store stays his: the rows as
// stored decide, not the screen.
WriteScope FlatDocuments::storedScope(const Rows& rows) const
{
    WriteScope stored;
    stored.siteMayBeEmpty = true;
    // The header repeats on each row, so the first row gives the site, while stores can differ by
    // line and are gathered from all rows with their 1-based position. Row 0 is read without a
    // test: callers must have refused an empty document first, as openChecked() and openFound()
    // do.
    if (const int site = table_.siteColumn.isEmpty() ? -1 : rows.columnIndex(table_.siteColumn); site >= 0)
        stored.site = platform::trimmedText(platform::textOf(rows.at(0, site)));
    for (const QString& column : table_.storeColumns)
        for (int r = 0; r < rows.size(); ++r)
            stored.stores.push_back({platform::textOf(rows.value(r, column)), r + 1});
    return stored;
}

KnownStores FlatDocuments::ensureStoredInScope(const Rows& rows)
{
    return ensureWriteScope(db_, session_, storedScope(rows));
}

// The stored maker decides, not the one on screen.
QString FlatDocuments::ownStoredMaker(const Rows& rows) const
{
    // Without a maker column there is nobody to compare with, and the caller gets an empty maker.
    if (table_.makerColumn.isEmpty())
        return QString();
    const QString maker = platform::trimmedText(platform::textOf(rows.value(0, table_.makerColumn)));
    if (maker != session_.personName && !session_.isSuperuser())
        throw Refused(table_.notMaker);
    // The stored name goes back, not the user's, so a superuser's save can write the original
    // maker again.
    return maker;
}

StoredDocument FlatDocuments::openChecked(const QString& numberText, const QString& shownVersion,
                                          const BeforeChange& beforeChange, Purpose purpose)
{
    StoredDocument stored;
    stored.number = platform::trimmedText(numberText);
    if (stored.number.isEmpty()) {
        // A blank number means the document was never stored, so there is nothing to delete.
        if (purpose == Purpose::Delete)
            throw Refused(kStaleDocument);
        // The day's last serial is a refusal in the table's own words, not a
        // database failure.
        stored.number = drawNumbers(db_, table_.series, db_.serverToday(), 1, table_.numbersUsedUp).value(0);
        stored.maker = newDocumentMaker(session_);
        // Returned without rows, so isNew() holds. The version, stored scope, maker and
        // `beforeChange` steps below apply to stored documents only.
        return stored;
    }
    // The lock comes first: what is read next stays as read until the commit.
    db_.lockDocument(table_.table, stored.number);
    stored.rows = storedRows(stored.number);
    // Deleted, or changed by another save or a review since it was shown.
    if (stored.rows.isEmpty() || documentVersion(stored.rows) != shownVersion)
        throw Refused(kStaleDocument);
    stored.stores = ensureStoredInScope(stored.rows);
    stored.maker = ownStoredMaker(stored.rows);
    // Runs once the refusals above have passed and before the DELETE, so the hook still finds the
    // document's rows in the table.
    if (beforeChange)
        beforeChange(db_, stored.number);
    if (purpose == Purpose::Update)
        return stored;
    db_.exec(QStringLiteral("DELETE FROM %1 WHERE %2 = ?")
                 .arg(Db::checkedIdentifier(table_.table), Db::checkedIdentifier(table_.numberColumn)),
             {stored.number});
    return stored;
}

namespace {

// A refusal about one found line names it.
template <class Step>
void onLine(int line, Step step)
{
    // The checks inside know nothing of the grid, so their refusal is copied, given the line and
    // thrown anew. Exceptions of other types pass through unchanged.
    try {
        step();
    } catch (const Refused& e) {
        Refusal refusal = e.refusal();
        refusal.line = line;
        throw Refused(refusal);
    }
}

} // namespace

std::vector<StoredDocument> FlatDocuments::openFound(const std::vector<FoundDocument>& found,
                                                     const StoredRefusal& refuse, Purpose purpose)
{
    std::vector<StoredDocument> opened;
    if (found.empty())
        return opened;
    ensureDeclaredRight(db_, session_, table_.rights, table_.table,
                        purpose == Purpose::Delete ? StoreAction::Delete : StoreAction::Register);
    std::vector<WriteScope> scopes;
    std::vector<int> lines;
    QStringList numbers;
    for (const FoundDocument& f : found) {
        scopes.push_back(f.scope);
        lines.push_back(f.line);
        numbers << platform::trimmedText(f.number);
    }
    if (purpose != Purpose::Delete)
        ensureWriteScopes(db_, session_, scopes, lines);
    // The sorted copy serves the locks alone: saves listing A, B and B, A both hand over A, B, so
    // neither holds what the other waits for. `numbers` keeps the grid's order.
    QStringList ordered = numbers;
    ordered.sort();
    // The locks first: what is read next stays as read until the commit.
    db_.lockDocuments(table_.table, ordered);
    QVariantList params;
    for (const QString& number : numbers)
        params << number;
    const QString t = Db::checkedIdentifier(table_.table);
    const QString n = Db::checkedIdentifier(table_.numberColumn);
    const QString in = platform::placeholders(params.size());
    const Rows all = db_.query(QStringLiteral("SELECT * FROM %1 WHERE %2 IN (%3) ORDER BY 行ID").arg(t, n, in), params);
    // One read covers all the documents. Splitting it keeps each one's rows in 行ID order, as
    // storedRows() returns them; in another order the hash would not match the version shown.
    std::map<QString, std::vector<QVariantList>> byNumber;
    for (int r = 0; r < all.size(); ++r)
        byNumber[platform::trimmedText(platform::textOf(all.value(r, table_.numberColumn)))].push_back(all.row(r));
    std::vector<WriteScope> storedScopes;
    QSet<QString> seen;
    for (const FoundDocument& f : found) {
        StoredDocument stored;
        stored.number = platform::trimmedText(f.number);
        // A number without stored rows leaves `stored.rows` empty, which the check below refuses
        // as stale.
        if (auto rows = byNumber.find(stored.number); rows != byNumber.end())
            stored.rows = Rows(all.columns(), rows->second);
        onLine(f.line, [&] {
            // Deleted, or changed by another save or a review since it was
            // shown; a document found twice is gone by its second line, as
            // if the first had been saved already.
            if (stored.rows.isEmpty() || documentVersion(stored.rows) != f.version || seen.contains(stored.number))
                throw Refused(kStaleDocument);
        });
        seen.insert(stored.number);
        storedScopes.push_back(storedScope(stored.rows));
        opened.push_back(stored);
    }
    // `storedScopes`, `opened` and `lines` run in parallel, one entry per found document, because
    // a refused line has already thrown. Skipping a line above instead would attach refusals to
    // the wrong lines.
    ensureWriteScopes(db_, session_, storedScopes, lines);
    // A second pass, so makers and `refuse` are asked only when every line is current and in
    // scope, and still before any row is deleted.
    for (size_t i = 0; i < opened.size(); ++i)
        onLine(lines[i], [&] {
            opened[i].maker = ownStoredMaker(opened[i].rows);
            if (refuse)
                refuse(opened[i], lines[i]);
        });
    // Save and Delete both remove the rows, with the same placeholders and values as the SELECT,
    // so the documents deleted are the ones checked. The caller still has their contents in
    // `opened`.
    if (purpose != Purpose::Update)
        db_.exec(QStringLiteral("DELETE FROM %1 WHERE %2 IN (%3)").arg(t, n, in), params);
    return opened;
}

QStringList FlatDocuments::openNewLines(int count)
{
    ensureDeclaredRight(db_, session_, table_.rights, table_.table, StoreAction::Register);
    return drawLineNumbers(db_, table_.series, count, table_.numbersUsedUp);
}

QStringList drawLineNumbers(Db& db, const NumberSeries& series, int count, const QString& usedUp)
{
    // The day is the database server's, so a workstation with a wrong clock draws from the same
    // day's serials as the others.
    return drawNumbers(db, series, db.serverToday(), count, usedUp);
}

} // namespace common
