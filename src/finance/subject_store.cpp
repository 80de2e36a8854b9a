/*
 * Reads and maintains the subjects of one document kind in a table that several kinds share, so
 * the queries on names and categories filter by 类别. A write checks its input first, then opens a
 * transaction, checks the right, takes the table's lock and only then looks for duplicates or use
 * and writes. Inside the transaction a refusal is thrown, which leaves the block before the steps
 * that follow. Renaming reaches further than this table, into the kind's documents and their
 * ledger rows.
 */
#include "finance/subject_store.h"

#include "common/store_rights.h"
#include "common/store_transaction.h"
#include "common/text_checks.h"
#include "platform/db/db.h"

namespace finance {

using common::Refused;
using common::WriteOutcome;
using platform::Db;

namespace {

const QString kSubjectTable = QStringLiteral("综合项目表");

} // namespace

std::vector<Subject> SubjectStore::subjects()
{
    const platform::Rows rows = db_.query(
        QStringLiteral("SELECT 编号, 二级科目, 名称 FROM 综合项目表 WHERE 类别 = ? ORDER BY 编号"), {kind_.subjectKind});
    std::vector<Subject> result;
    for (int i = 0; i < rows.size(); ++i)
        result.push_back({rows.at(i, 0).toInt(), platform::trimmedText(platform::textOf(rows.at(i, 1))),
                          platform::trimmedText(platform::textOf(rows.at(i, 2)))});
    return result;
}

QStringList SubjectStore::categories()
{
    QStringList list;
    // Only other expenses start with fixed categories; for receipts the list holds just what is
    // stored.
    if (kind_.subjectKind == otherExpenseKind().subjectKind)
        list = {QStringLiteral("规费"), QStringLiteral("税金"), QStringLiteral("管理费"), QStringLiteral("措施费")};
    const QStringList stored = db_.query(QStringLiteral("SELECT DISTINCT 二级科目 FROM 综合项目表 WHERE 类别 = ? "
                                                        "AND 二级科目 IS NOT NULL AND 二级科目 <> '' ORDER BY 二级科目"),
                                         {kind_.subjectKind})
                                   .texts(0);
    // Compares trimmed text with the list as it grows, so a stored 税金 is not offered beside the
    // fixed one, and two stored values differing only in outer blanks appear once.
    for (const QString& category : stored)
        if (!list.contains(platform::trimmedText(category)))
            list << platform::trimmedText(category);
    return list;
}

int SubjectStore::nextNumber()
{
    // The maximum runs over the whole table, without the 类别 filter, so all kinds share one number
    // series: after 17 comes 18, and an empty table gives 1. As a preview the result reserves
    // nothing; add() asks again under the lock.
    return db_.scalar(QStringLiteral("SELECT COALESCE(MAX(编号), 0) + 1 FROM 综合项目表")).toInt();
}

std::optional<common::Refusal> SubjectStore::nameProblem(const QString& name) const
{
    if (common::isBlank(name))
        return common::Refusal(kNoName, QStringLiteral("name"));
    // A subject must fit the 项目 column of its kind's documents.
    return common::textProblem(name, QStringLiteral("科目名称"), kind_.subjectWidth, QStringLiteral("name"));
}

bool SubjectStore::exists(const QString& name)
{
    // Looks within the kind only, so an expense subject and a receipt subject may bear the same
    // name.
    return db_.scalar(QStringLiteral("SELECT COUNT(*) FROM 综合项目表 WHERE 类别 = ? AND 名称 = ?"),
                      {kind_.subjectKind, platform::trimmedText(name)})
               .toInt()
           > 0;
}

WriteOutcome SubjectStore::add(const QString& name, const QString& category)
{
    // Checked ahead of the transaction, so that bad input is refused without taking the lock.
    if (auto problem = nameProblem(name))
        return WriteOutcome::refused(*problem);
    if (auto problem = common::textProblem(category, QStringLiteral("所属类别"), 50, QStringLiteral("category")))
        return WriteOutcome::refused(*problem);
    return common::writeInTransaction(db_, [&] {
        common::ensureRight(db_, session_, *kind_.subjectRights, common::StoreAction::Register);
        // One writer of new numbers at a time.
        db_.lockDocument(kSubjectTable, QString());
        // Both this check and nextNumber() below must run after the lock is taken; otherwise two
        // workstations could find the same name free or read the same highest number.
        if (exists(name))
            throw Refused(kDuplicate, QStringLiteral("name"));
        db_.exec(QStringLiteral("INSERT INTO 综合项目表(编号, 类别, 二级科目, 名称) VALUES (?, ?, ?, ?)"),
                 {nextNumber(), kind_.subjectKind, platform::trimmedText(category), platform::trimmedText(name)});
        return QStringList();
    });
}

WriteOutcome SubjectStore::rename(const QString& oldName, const QString& name, const QString& category)
{
    if (auto problem = nameProblem(name))
        return WriteOutcome::refused(*problem);
    if (auto problem = common::textProblem(category, QStringLiteral("所属类别"), 50, QStringLiteral("category")))
        return WriteOutcome::refused(*problem);
    return common::writeInTransaction(db_, [&] {
        common::ensureRight(db_, session_, *kind_.subjectRights, common::StoreAction::Register);
        // The same lock as in add() and remove(), so the name found free below cannot be taken by
        // either an add or another rename before the update.
        db_.lockDocument(kSubjectTable, QString());
        // An unchanged name would find its own row and be refused as a duplicate. Skipping the
        // check lets a user keep 税金 and change only its category.
        if (platform::trimmedText(name) != platform::trimmedText(oldName) && exists(name))
            throw Refused(kDuplicate, QStringLiteral("name"));
        const int changed =
            db_.exec(QStringLiteral("UPDATE 综合项目表 SET 名称 = ?, 二级科目 = ? WHERE 类别 = ? AND 名称 = ?"),
                     {platform::trimmedText(name), platform::trimmedText(category), kind_.subjectKind,
                      platform::trimmedText(oldName)})
                .numRowsAffected();
        // No row bears the old name any more, so stop here, before any document is given the new
        // name.
        if (changed == 0)
            throw Refused(kGone);
        // Documents name their subject: they follow it, or the reports would
        // lose them.
        db_.exec(QStringLiteral("UPDATE %1 SET 项目 = ? WHERE 项目 = ?").arg(Db::checkedIdentifier(kind_.table)),
                 {platform::trimmedText(name), platform::trimmedText(oldName)});
        // Their ledger memos name the subject too: both change, or neither.
        if (platform::trimmedText(name) != platform::trimmedText(oldName))
            rewriteLedgerRowsOfSubject(db_, kind_, name);
        return QStringList();
    });
}

WriteOutcome SubjectStore::remove(const QString& name)
{
    if (common::isBlank(name))
        return WriteOutcome::refused(common::Refusal(kNothingChosen));
    // Applies whatever the kind, and is decided on the name alone, before the database is asked.
    if (platform::trimmedText(name) == kProjectPayment)
        return WriteOutcome::refused(common::Refusal(kProtected));
    return common::writeInTransaction(db_, [&] {
        common::ensureRight(db_, session_, *kind_.subjectRights, common::StoreAction::Delete);
        db_.lockDocument(kSubjectTable, QString());
        // Documents hold the subject by name, so the name is what is counted. The table name
        // cannot be bound as a parameter, hence checkedIdentifier before it is put into the SQL.
        const int used = db_.scalar(QStringLiteral("SELECT COUNT(*) FROM %1 WHERE 项目 = ?").arg(Db::checkedIdentifier(kind_.table)),
                                    {platform::trimmedText(name)})
                             .toInt();
        if (used > 0)
            throw Refused(kInUse);
        const int removed = db_.exec(QStringLiteral("DELETE FROM 综合项目表 WHERE 类别 = ? AND 名称 = ?"),
                                     {kind_.subjectKind, platform::trimmedText(name)})
                                .numRowsAffected();
        // Another user deleted or renamed the subject after this list was read.
        if (removed == 0)
            throw Refused(kGone);
        return QStringList();
    });
}

} // namespace finance
