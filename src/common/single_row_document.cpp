#include "common/single_row_document.h"

#include "common/outcome.h"
#include "common/session.h"
#include "platform/db/db.h"

namespace common {

using common::Refused;
using platform::Db;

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
    return versionOf(QVariantList{number.trimmed()});
}

QString SingleRowDocuments::versionOf(const QVariantList& key)
{
    return common::recordVersion(db_, table_.table, keyCondition(), key);
}

StoredRow SingleRowDocuments::openStored(const QVariantList& key, const QString& shownVersion)
{
    QStringList lockKey;
    for (const QVariant& value : key)
        lockKey << value.toString().trimmed();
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
    if (purpose != Purpose::Delete)
        common::ensureWriteScope(db_, session_, scope);
    StoredRow stored;
    stored.number = numberText.trimmed();
    if (stored.number.isEmpty()) {
        if (purpose == Purpose::Delete)
            throw Refused(common::kStaleDocument);
        if (common::nextNumber(db_, table_.series, db_.serverToday()).isEmpty())
            throw Refused(table_.numbersUsedUp);
        stored.number = common::drawNumbers(db_, table_.series, db_.serverToday(), 1, table_.numbersUsedUp).value(0);
        stored.maker = common::newDocumentMaker(session_);
        return stored;
    }
    guardStored(stored, {stored.number}, stored.number, shownVersion);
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
    if (stored.row.isEmpty() || common::documentVersion(stored.row) != shownVersion)
        throw Refused(common::kStaleDocument);
    // The stored row decides whose the document is, not the screen.
    common::WriteScope storedScope;
    storedScope.siteMayBeEmpty = true;
    storedScope.site = platform::textOf(stored.row.value(0, table_.siteColumn)).trimmed();
    common::ensureWriteScope(db_, session_, storedScope);
    // A table without a maker (haulage lines): any user of the site may change its rows.
    if (table_.makerColumn.isEmpty())
        stored.maker = session_.personName;
    else
        stored.maker = platform::textOf(stored.row.value(0, table_.makerColumn)).trimmed();
    if (stored.maker != session_.personName && !session_.isSuperuser())
        throw Refused(table_.notMaker);
}

} // namespace common
