/*
 * Feeds verifyCounts with a Case whose callbacks prepare a database and then save, load, re-save,
 * pass, undo and remove a contract through ContractStore and ContractReviewStore. The callbacks
 * find the contract by its number, and the delete also takes a version, so a step works on what an
 * earlier one stored. The text in the data row is also the key under which the test finds the
 * Case.
 */
#include "contracts/contract_review_store.h"
#include "contracts/contract_store.h"

#include "contract_fixtures.h"
#include "document_statements.h"
#include "test_registry.h"

using namespace document_statements;
namespace fx = contract_fixtures;

// A works contract's save, load, re-save, decisions and delete send as many
// statements for ten work items as for one.
namespace contract_statements {

// The fixture's own lines are dropped, so the contract holds exactly n. Every line is named, since
// items end at the first line without a name; 10 × 25 = 250 keeps quantity, price and amount in
// step.
contracts::Contract contract(int n)
{
    contracts::Contract c = fx::contract();
    c.lines.clear();
    for (int i = 0; i < n; ++i)
        c.lines.push_back({QString(), QStringLiteral("项目%1").arg(i), QStringLiteral("10"), QStringLiteral("25"),
                           QStringLiteral("平方米"), QStringLiteral("250"), QString()});
    return c;
}

Case contractCase()
{
    using contracts::ContractReviewStore;
    using contracts::ContractStore;
    Case c;
    // The level is stored before the first save, because a save takes the site's level into the
    // contract; pass and undo below work with the same 1.
    c.prepare = [](Db& db) {
        fx::addParties(db);
        fx::setLevel(db, 1);
    };
    c.save = [](Db& db, const Session& s, int n) { return numberOf(ContractStore(db, s).save(contract(n))); };
    c.load = [](Db& db, const Session& s, const QString& number) -> std::optional<QString> {
        const auto loaded = ContractStore(db, s).load(number);
        return loaded ? std::optional<QString>(loaded->version) : std::nullopt;
    };
    c.resave = [](Db& db, const Session& s, const QString& number, const QString&) {
        contracts::Contract loaded = *ContractStore(db, s).load(number);
        // 12 × 25 = 300 differs from the stored 250, so the re-save has a change to write in each
        // line.
        for (auto& l : loaded.lines)
            l.quantity = QStringLiteral("12"), l.amount = QStringLiteral("300");
        return !numberOf(ContractStore(db, s).save(loaded)).isEmpty();
    };
    c.pass = [](Db& db, const Session& s, const QString& number) {
        return done(ContractReviewStore(db, s, 1).pass(number, QStringLiteral("同意")));
    };
    c.undo = [](Db& db, const Session& s, const QString& number) {
        return done(ContractReviewStore(db, s, 1).undo(number));
    };
    c.remove = [](Db& db, const Session& s, const QString& number, const QString& version) {
        return done(ContractStore(db, s).remove(number, version));
    };
    return c;
}

} // namespace contract_statements

using namespace contract_statements;

class ContractStatementsTest : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void documentSendsAFixedNumber_data();
    void documentSendsAFixedNumber();
};

void ContractStatementsTest::documentSendsAFixedNumber_data()
{
    QTest::addColumn<QString>("kind");
    QTest::addColumn<Expected>("expected");
    // save, savePg, load, resave, resavePg, pass, passPg, undo, undoPg, remove, removePg; on
    // PostgreSQL a write that marks the contract's account takes its lock.
    QTest::newRow("总(分)包合同") << "总(分)包合同" << Expected{11, 14, 5, 20, 25, 11, 13, 14, 17, 13, 15};
}

void ContractStatementsTest::documentSendsAFixedNumber()
{
    QFETCH(QString, kind);
    QFETCH(Expected, expected);
    // at() below throws for a kind without an entry, so a new data row needs one here too.
    static const std::map<QString, std::function<Case()>> cases = {
        {QStringLiteral("总(分)包合同"), contractCase},
    };
    verifyCounts(cases.at(kind)(), fx::user(), expected);
}

QUARROW_TEST(ContractStatementsTest)
#include "contract_statements_test.moc"
