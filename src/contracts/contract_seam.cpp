/*
 * Holds the shared reads and writes on a contract that the documents written on it depend on. Such
 * a document first calls lockContract inside its transaction, then tests the row's state, draws
 * its serial with nextContractSerial and writes, all under that lock. A settlement also uses
 * setContractSettled and the line actuals, and deleting it takes both back. The guard lists tell
 * firstNaming where a contract or party may still be named before it is deleted.
 */
#include "contracts/contract_seam.h"

#include "common/document_numbers.h"
#include "common/lookups.h"
#include "common/session.h"
#include "platform/db/db.h"

namespace contracts {

using platform::Db;

namespace {

// readRow reads these by position, 0 to 10, so a change of order here must be made there too.
const QString kContractColumns =
    QStringLiteral("编号, 合同名称, 工程名称, 甲方编号, 乙方编号, 制单人, 级别, 状态, 合同金额, 付款限额, 质保金");

// The locking text is appended after the WHERE clause: lockContract passes the database's own
// clause, readContract an empty string. NULL numbers come out as 0, so a NULL 状态 reads as not
// effective.
std::optional<ContractRow> readRow(Db& db, const QString& number, const QString& locking)
{
    const platform::Rows rows =
        db.query(QStringLiteral("SELECT %1 FROM 合同表 WHERE 编号 = ?%2").arg(kContractColumns, locking),
                 {platform::trimmedText(number)});
    if (rows.isEmpty())
        return std::nullopt;
    const auto text = [&](int column) { return platform::trimmedText(platform::textOf(rows.at(0, column))); };
    ContractRow row;
    row.number = text(0);
    row.kind = text(1);
    row.site = text(2);
    row.partyA = text(3);
    row.partyB = text(4);
    row.maker = text(5);
    row.level = rows.at(0, 6).toInt();
    row.effective = rows.at(0, 7).toInt() != 0;
    row.amount = rows.at(0, 8).toDouble();
    row.paymentLimit = rows.at(0, 9).toInt();
    row.retention = rows.at(0, 10).toDouble();
    row.open = common::contractOpen(db, row.number);
    return row;
}

} // namespace

std::optional<ContractRow> lockContract(Db& db, const QString& number)
{
    // The contract's own save, delete and reviews take this key first: a
    // document on the contract waits for them, and they for it.
    db.lockDocument(QStringLiteral("合同表"), platform::trimmedText(number));
    // Reading after the lock matters: values read earlier could be changed by a save that finished
    // while this one waited.
    return readRow(db, number, db.lockingClause());
}

// Both tables are joined strictly, so a missing contract or party gives no row and thus an empty
// name.
QString partyBName(Db& db, const QString& contractNumber)
{
    return platform::trimmedText(
        platform::textOf(db.scalar(QStringLiteral("SELECT p.分包商名称 FROM 合同表 h JOIN 分包商 p ON p.编号 = h.乙方编号 "
                                                  "WHERE h.编号 = ?"),
                                   {platform::trimmedText(contractNumber)})));
}

int nextContractSerial(Db& db, const QString& table, const QString& contractNumber)
{
    // Counts from the highest serial, so gaps stay: 1, 2 and 4 give 5, and a contract without
    // documents gives 1. Two savers would read the same maximum without the contract's lock.
    const int serial = db.scalar(QStringLiteral("SELECT COALESCE(MAX(机器编号), 0) + 1 FROM %1 WHERE 合同编号 = ?")
                                     .arg(Db::checkedIdentifier(table)),
                                 {platform::trimmedText(contractNumber)})
                           .toInt();
    common::NumbersDrawn::noteDrawn(QString::number(serial));
    return serial;
}

QString serialToldAs(const QString& contractNumber, int serial)
{
    return QStringLiteral("%1 序号 %2").arg(platform::trimmedText(contractNumber)).arg(serial);
}

QStringList contractsOfSite(Db& db, const common::Session& session, const QString& site, bool effectiveOnly)
{
    const common::SqlFragment scope = session.projectScope();
    // The site's parameter must come before those of the scope, as the placeholders are filled by
    // position.
    return db.query(QStringLiteral("SELECT 编号 FROM 合同表 WHERE 工程名称 = ? AND %1 %2 ORDER BY 编号")
                        .arg(effectiveOnly ? QStringLiteral("状态 = 1 AND") : QString(), scope.sql),
                    QVariantList{platform::trimmedText(site)} + scope.params)
        .texts();
}

std::optional<ContractRow> readContract(Db& db, const QString& number)
{
    return readRow(db, number, QString());
}

ContractDocumentKey documentToShow(const QString& number, const std::optional<QString>& listedSerial,
                                   const QString& savedContract)
{
    // Both ways lead to the same key: a listed row gives "C1" with serial "3", a recovered save
    // gives the number "3" with the contract "C1". Text that is no number yields serial 0.
    if (listedSerial)
        return {platform::trimmedText(number), platform::trimmedText(*listedSerial).toInt()};
    return {platform::trimmedText(savedContract), platform::trimmedText(number).toInt()};
}

bool contractOpen(Db& db, const QString& number)
{
    return common::contractOpen(db, number);
}

bool openFlag(const QVariant& flag)
{
    return !flag.isNull() && flag.toInt() != 0;
}

void setContractSettled(Db& db, const QString& number, bool settled)
{
    // The inverted flag: 0 settled, 1 a settlement was deleted.
    db.exec(QStringLiteral("UPDATE 合同表 SET 结算标志 = ? WHERE 编号 = ?"), {settled ? 0 : 1, platform::trimmedText(number)});
}

bool writeLineActuals(Db& db, const QString& number, const LineActuals& a)
{
    // Naming the contract beside the line's key keeps a settlement from writing on another
    // contract's line. A contract re-save deletes and reinserts its lines, so an old key may match
    // nothing; then no row is affected and the result is false.
    return db.exec(QStringLiteral("UPDATE 合同明细表 SET 实际工作量 = ?, 实际单价 = ?, 实际金额 = ? WHERE 行ID = ? AND 合同编号 = ?"),
                   {a.quantity, a.price, a.amount, a.rowId, platform::trimmedText(number)})
               .numRowsAffected()
        == 1;
}

void clearLineActuals(Db& db, const QString& number)
{
    // NULL, not 0, marks a line without actual figures, so a settled zero stays distinguishable.
    db.exec(QStringLiteral("UPDATE 合同明细表 SET 实际工作量 = NULL, 实际单价 = NULL, 实际金额 = NULL WHERE 合同编号 = ?"),
            {platform::trimmedText(number)});
}

const std::vector<GuardedTable>& contractGuards()
{
    // The order matters when several tables name the contract: firstNaming stops at the first, and
    // its caption reaches the user.
    static const std::vector<GuardedTable> guards = {
        {QStringLiteral("合同结算表"), QStringLiteral("合同编号"), QStringLiteral("合同结算")},
        {QStringLiteral("合同索赔表"), QStringLiteral("合同编号"), QStringLiteral("合同索赔")},
        {QStringLiteral("合同奖励表"), QStringLiteral("合同编号"), QStringLiteral("合同奖励")},
        {QStringLiteral("合同变更表"), QStringLiteral("合同编号"), QStringLiteral("合同变更")},
        {QStringLiteral("合同付款表"), QStringLiteral("合同编号"), QStringLiteral("合同付款")},
    };
    return guards;
}

const std::vector<GuardedTable>& partyGuards()
{
    // One table stands here twice because a party can be on either side of a contract.
    static const std::vector<GuardedTable> guards = {
        {QStringLiteral("合同表"), QStringLiteral("甲方编号"), QStringLiteral("合同")},
        {QStringLiteral("合同表"), QStringLiteral("乙方编号"), QStringLiteral("合同")},
    };
    return guards;
}

QString firstNaming(Db& db, const std::vector<GuardedTable>& guards, const QString& value)
{
    for (const GuardedTable& guard : guards) {
        // Table and column names cannot be bound as parameters, so they pass the identifier check;
        // the value is bound.
        const QString sql = QStringLiteral("SELECT COUNT(*) FROM %1 WHERE %2 = ?")
                                .arg(Db::checkedIdentifier(guard.table), Db::checkedIdentifier(guard.column));
        if (db.scalar(sql, {platform::trimmedText(value)}).toInt() > 0)
            return guard.caption;
    }
    return {};
}

} // namespace contracts
