/*
 * Posts fund flow rows into a test database, replaces the rows of one document and reads the table
 * back as text. row() builds the input and ledgerText() the comparable output. Both tests commit
 * their starting rows in one transaction and call replaceLedgerRows() inside a second one.
 */
#include "common/fund_ledger.h"

#include "platform/db/sql_dialect.h"
#include "test_db.h"
#include "test_registry.h"

#include <QTest>

using common::FundFlowRow;
using platform::Db;
using platform::Transaction;

namespace {

FundFlowRow row(const QString& document, const QString& memo, double moneyIn, double moneyOut = 0)
{
    FundFlowRow r;
    r.date = QDate(2026, 1, 5);
    r.memo = memo;
    r.moneyIn = moneyIn;
    r.moneyOut = moneyOut;
    r.way = QStringLiteral("现金");
    r.document = document;
    r.site = QStringLiteral("甲工地");
    return r;
}

// Gives one string per stored row in 行ID order, amounts without trailing zeros: row("RK1", "新二",
// 0, 4) reads back as RK1|新二|0|4.
QStringList ledgerText(Db& db)
{
    QStringList out;
    const platform::Rows rows =
        db.query(QStringLiteral("SELECT 单据编号, 摘要, 借方金额, 贷方金额 FROM 资金流水表 ORDER BY 行ID"));
    for (int i = 0; i < rows.size(); ++i)
        out << QStringLiteral("%1|%2|%3|%4")
                   .arg(rows.at(i, 0).toString(), rows.at(i, 1).toString())
                   .arg(rows.at(i, 2).toDouble())
                   .arg(rows.at(i, 3).toDouble());
    return out;
}

} // namespace

class FundLedgerTest : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void replacingTakesOnlyTheDocumentsRowsInFixedStatements();
    void aRowOfAnotherDocumentChangesNothing();
};

// The document's old rows go, another document's stay, the new rows come in
// their order; one statement where the backend allows, two where not,
// however many rows.
void FundLedgerTest::replacingTakesOnlyTheDocumentsRowsInFixedStatements()
{
    TestDb t;
    {
        Transaction tx(t.db());
        common::postLedgerRow(t.db(), row("RK1", "旧", 5));
        common::postLedgerRow(t.db(), row("RK2", "别的", 7));
        common::postLedgerRow(t.db(), row("RK1", "旧二", 0, 3));
        tx.commit();
    }
    Transaction tx(t.db());
    // The counter is read right before and right after the call, so neither the opening nor the
    // commit of tx can fall into the difference.
    const qint64 before = t->statementCount();
    common::replaceLedgerRows(t.db(), "RK1", {row("RK1", "新", 10), row("RK1", "新二", 0, 4), row("RK1", "新三", 1)});
    const qint64 sent = t->statementCount() - before;
    tx.commit();
    QCOMPARE(sent, t->dialect().writesInWith() ? 1 : 2);
    QCOMPARE(ledgerText(t.db()), (QStringList{"RK2|别的|7|0", "RK1|新|10|0", "RK1|新二|0|4", "RK1|新三|1|0"}));
}

void FundLedgerTest::aRowOfAnotherDocumentChangesNothing()
{
    TestDb t;
    {
        Transaction tx(t.db());
        common::postLedgerRow(t.db(), row("RK1", "旧", 5));
        tx.commit();
    }
    Transaction tx(t.db());
    // The first new row fits RK1 and only the second names RK9, so a check made row by row while
    // writing would already have changed the table. The ledger is read while tx is still open, so
    // its rollback cannot be what keeps the old row.
    QVERIFY_THROWS_EXCEPTION(platform::DbError,
                             common::replaceLedgerRows(t.db(), "RK1", {row("RK1", "新", 1), row("RK9", "错", 2)}));
    QCOMPARE(ledgerText(t.db()), QStringList{"RK1|旧|5|0"});
}

QUARROW_TEST(FundLedgerTest)
#include "fund_ledger_test.moc"
