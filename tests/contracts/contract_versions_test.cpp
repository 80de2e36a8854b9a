// The contract documents' lists hand back each row's version from the very
// statement that reads its values: the statements of a list do not grow
// with its rows, and the version a list gave is the one a delete checks.

#include "adjustment_fixtures.h"
#include "contract_payment_fixtures.h"
#include "contracts/adjustment_store.h"
#include "contracts/contract_payment_store.h"
#include "contracts/works_settlement_store.h"
#include "sqlite_statement_count.h"
#include "test_db.h"
#include "test_registry.h"
#include "works_settlement_fixtures.h"

#include <QTest>

using namespace contract_fixtures;

namespace {

// Stores `count` documents of `kind` and lists them; the statements the
// list sent (-1 off SQLite), and each listed row's delete with the listed
// version, the first after a change landed behind the list.
struct Listed {
    int statements = -1;
    int rows = 0;
    QStringList deletes;
};

// Turns a delete's result into text, so that the results of a whole list can be compared in one
// check.
QString outcomeOf(const common::WriteOutcome& outcome)
{
    return outcome.ok ? QStringLiteral("ok") : outcome.refusal.message;
}

Listed claims(platform::Db& db, int count)
{
    adjustment_fixtures::prepare(db);
    const common::Session s = user();
    contracts::AdjustmentStore store(db, s, contracts::adjustmentConfig(contracts::AdjustmentKind::Claim));
    // qFatal ends the program if a document can't be stored. QVERIFY is no choice here, as it
    // leaves with a bare return and this function returns a value.
    for (int i = 0; i < count; ++i)
        if (!store.save(adjustment_fixtures::claim()).saved())
            qFatal("claim not saved");
    Listed listed;
    // Counting starts after the documents are stored and is read right after the list, so neither
    // the saves before nor the UPDATE and deletes after it are included.
    SqliteStatementCount statements(db);
    const std::vector<contracts::Adjustment> docs = store.list({});
    listed.statements = statements.take();
    listed.rows = int(docs.size());
    // The change goes past the store, after the list has handed out its versions. The first
    // document's listed version is thereby out of date, while the others still match.
    db.exec(QStringLiteral("UPDATE 合同索赔表 SET 备注 = '改' WHERE 机器编号 = 1"));
    // The deletes use the version from the list without loading the document again; a load here
    // would fetch the new version and hide what is tested.
    for (const contracts::Adjustment& doc : docs)
        listed.deletes << outcomeOf(store.remove(doc.contract, doc.serial, doc.version));
    return listed;
}

Listed payments(platform::Db& db, int count)
{
    contract_payment_fixtures::preparePaymentSites(db);
    contract_payment_fixtures::addPaidContract(db);
    const common::Session s = user();
    contracts::ContractPaymentStore store(db, s);
    // savePayment gives 0 when nothing was stored. The payments all go to the one contract added
    // above, so contract and serial together tell them apart in the delete.
    for (int i = 0; i < count; ++i)
        if (contract_payment_fixtures::savePayment(db, s, contract_payment_fixtures::payment()) == 0)
            qFatal("payment not saved");
    Listed listed;
    SqliteStatementCount statements(db);
    const std::vector<contracts::StoredContractPayment> rows = store.query({});
    listed.statements = statements.take();
    listed.rows = int(rows.size());
    db.exec(QStringLiteral("UPDATE 合同付款表 SET 备注 = '改' WHERE 机器编号 = 1"));
    for (const contracts::StoredContractPayment& row : rows)
        listed.deletes << outcomeOf(store.remove(row.payment.contract, row.payment.serial, row.payment.version));
    return listed;
}

Listed settlements(platform::Db& db, int count)
{
    contract_payment_fixtures::preparePaymentSites(db);
    const common::Session s = user();
    contracts::WorksSettlementStore store(db, s);
    QStringList numbers;
    for (int i = 0; i < count; ++i) {
        // Each settlement gets a contract of its own, as the delete finds it by the contract
        // number alone. With four, the numbers run from FBHT090315010 to FBHT090315013; starting
        // at 10 keeps them of equal length.
        const QString number = QStringLiteral("FBHT0903150%1").arg(10 + i);
        works_settlement_fixtures::addSettlementContract(db, number);
        if (!store.save(works_settlement_fixtures::chosenPanel(db, s, number)).saved())
            qFatal("settlement not saved");
        numbers << number;
    }
    Listed listed;
    SqliteStatementCount statements(db);
    const std::vector<contracts::StoredWorksSettlement> rows = store.query({});
    listed.statements = statements.take();
    listed.rows = int(rows.size());
    // The row is found by its contract number here, so count has to be at least 1. The test also
    // expects this first contract to head the list.
    db.exec(QStringLiteral("UPDATE 合同结算表 SET 备注 = '改' WHERE 合同编号 = ?"), {numbers.first()});
    for (const contracts::StoredWorksSettlement& row : rows)
        listed.deletes << outcomeOf(store.remove(row.settlement.contract, row.version));
    return listed;
}

} // namespace

class ContractVersionsTest : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void listsReadVersionsWithValues_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::newRow("claims") << "claims";
        QTest::newRow("payments") << "payments";
        QTest::newRow("settlements") << "settlements";
    }

    void listsReadVersionsWithValues()
    {
        QFETCH(QString, kind);
        // Every run gets a new database. The documents of the run with one would otherwise be
        // listed, and deleted, in the run with four.
        const auto run = [&](int count) {
            TestDb t;
            return kind == QStringLiteral("claims") ? claims(t.db(), count)
                 : kind == QStringLiteral("payments") ? payments(t.db(), count)
                                                      : settlements(t.db(), count);
        };
        const Listed one = run(1);
        const Listed four = run(4);
        QCOMPARE(four.rows, 4);
        // Off SQLite the count is -1 and there is nothing to compare; the rows and the deletes are
        // still checked.
        if (one.statements >= 0)
            QCOMPARE(four.statements, one.statements);
        // The changed row is refused, the others go with the listed version.
        QCOMPARE(four.deletes, QStringList({common::kStaleDocument, "ok", "ok", "ok"}));
    }
};

QUARROW_TEST(ContractVersionsTest)
#include "contract_versions_test.moc"
