/*
 * Gives one store the material rows it lacks from another and empties a store of its rows, both in
 * the table 材料规格表. Empty input is refused before the database is written to; the rest runs inside
 * common::writeInTransaction, where the user's right is ensured before a store name is looked up.
 * Names turn into store numbers through storeNumberByName, and storeInScope holds those to the
 * session's own stores. Results travel back as a WriteOutcome with the text to show, so nothing is
 * displayed from here.
 */
#include "masterdata/store_copy_store.h"

#include "admin/operation_password.h"
#include "common/store_rights.h"
#include "common/row_ids.h"
#include "common/session.h"
#include "common/store_transaction.h"
#include "masterdata/catalogue_store.h"
#include "platform/db/db.h"
#include "common/text_checks.h"

using common::Refusal;
using common::WriteOutcome;
using platform::Db;
using platform::Rows;

namespace masterdata {

namespace {

// NULL becomes an empty string that is not null. A null QString can reach a database as SQL NULL,
// and a test such as 规格 = ? is never true for NULL.
QString text(const QVariant& value)
{
    return value.isNull() ? QStringLiteral("") : value.toString();
}

} // namespace

QStringList StoreCopyStore::storeNames()
{
    // The fragment is appended straight after AND, so it has to bring its own leading blank or
    // bracket.
    const common::SqlFragment scope = session_.storeScope();
    const Rows rows =
        db_.query(QStringLiteral("SELECT 名称 FROM 库房信息表 WHERE 名称 IS NOT NULL AND") + scope.sql +
                      QStringLiteral(" ORDER BY 编号"),
                  scope.params);
    QStringList names;
    // Stores sharing a name are listed once, at the place of the lowest 编号: A, B, A gives A, B.
    for (int i = 0; i < rows.size(); ++i)
        if (!names.contains(rows.at(i, 0).toString()))
            names << rows.at(i, 0).toString();
    return names;
}

// The number of the user's store of that name; 0 when it names none of them.
int StoreCopyStore::scopedStore(const QString& name)
{
    // An unknown name and a store outside the session's scope both end as 0, so copy() answers
    // them alike.
    const std::optional<int> number = storeNumberByName(db_, name);
    return number && storeInScope(session_, *number) ? *number : 0;
}

StoreCopyStore::CopyOutcome StoreCopyStore::copy(const QString& sourceText, const QString& targetText)
{
    // Trimmed before the comparison, so "A " and "A" are refused as the same store.
    const QString source = platform::trimmedText(sourceText);
    const QString target = platform::trimmedText(targetText);
    if (source.isEmpty())
        return {WriteOutcome::refused(kSourceMissing), 0};
    if (target.isEmpty())
        return {WriteOutcome::refused(kTargetMissing), 0};
    if (source == target)
        return {WriteOutcome::refused(kSameStore), 0};

    int copied = 0;
    const WriteOutcome written = common::writeInTransaction(db_, [&] {
        common::ensureRight(db_, session_, common::rights::kStoreCopy, common::StoreAction::Register);
        // Set again inside the body, so that a second run of it would not add to the count of the
        // first.
        copied = 0;
        const int sourceStore = scopedStore(source);
        if (sourceStore == 0)
            return WriteOutcome::refused(kSourceUnknown);
        const int targetStore = scopedStore(target);
        if (targetStore == 0)
            return WriteOutcome::refused(kTargetUnknown);

        const Rows lines = db_.query(QStringLiteral("SELECT 品名, 规格, 单位, 类别, 类别2 FROM 材料规格表 WHERE 库房编号 = ? "
                                                    "ORDER BY 编号"),
                                     {sourceStore});
        // If the source holds the same name and spec twice and the target has neither, the first
        // is inserted and the second then found present: copied is 1.
        for (int i = 0; i < lines.size(); ++i) {
            const QString name = text(lines.at(i, 0));
            const QString spec = text(lines.at(i, 1));
            // Lines added earlier in this copy count as present too.
            if (db_.scalar(QStringLiteral("SELECT 1 FROM 材料规格表 WHERE 库房编号 = ? AND 品名 = ? AND 规格 = ? LIMIT 1"),
                           {targetStore, name, spec})
                    .isValid())
                continue;
            // Asked for anew on each pass, since the row inserted before has used up its number.
            const int number = common::nextIntegerId(db_, QStringLiteral("材料规格表"), QStringLiteral("编号"));
            // The values follow the insert's column order, not the query's: 类别 is column 3 of the
            // source row, 单位 column 2 and 类别2 column 4.
            db_.exec(QStringLiteral("INSERT INTO 材料规格表(编号, 类别, 品名, 规格, 数量, 单位, 库房编号, 单位平均价格, 金额, 类别2) "
                                    "VALUES (?, ?, ?, ?, 0, ?, ?, 0, 0, ?)"),
                     {number, text(lines.at(i, 3)), name, spec, text(lines.at(i, 2)), targetStore, text(lines.at(i, 4))});
            ++copied;
        }
        return WriteOutcome::done({copied > 0 ? kCopied : kNothingToCopy});
    });
    // The body may have counted rows before the write failed, so the count is passed on only with
    // a successful outcome.
    return {written, written.ok ? copied : 0};
}

WriteOutcome StoreCopyStore::clear(const QString& store, const QString& password)
{
    // Checked before the transaction: hashing is slow on purpose, and no
    // write lock should wait on it.
    if (auto stopped = admin::operationPasswordStops(db_, admin::guarded::kClearStore, password))
        return *stopped;
    if (common::isBlank(store))
        return WriteOutcome::refused(kClearStoreMissing);
    return common::writeInTransaction(db_, [&] {
        common::ensureRight(db_, session_, common::rights::kStoreCopy, common::StoreAction::Delete);
        // Unlike copy(), this keeps the two cases apart: a name without a store carries
        // kNoSuchRecord as well as kStoreNotRegistered, a store out of scope just the latter.
        const std::optional<int> number = storeNumberByName(db_, store);
        if (!number)
            return WriteOutcome::refused(Refusal(kNoSuchRecord, {}, 0, true, kStoreNotRegistered));
        if (!storeInScope(session_, *number))
            return WriteOutcome::refused(kStoreNotRegistered);
        // Rows go whatever quantity they still hold. The store's own entry in 库房信息表 stays, and a
        // store without rows ends in kCleared too.
        db_.exec(QStringLiteral("DELETE FROM 材料规格表 WHERE 库房编号 = ?"), {*number});
        return WriteOutcome::done({kCleared});
    });
}

} // namespace masterdata
