/*
 * Checks PartyStore directly against a test database, without a window: how numbers are drawn,
 * which entries are refused, and when a party may be changed or removed. A refusal is compared by
 * its message and, for a bad entry, by the field it names; the table is then read to see that
 * nothing was written. Changes and removals carry the version that list() gave, so a party has to
 * be listed before it is touched.
 */
#include "contracts/party_store.h"

#include "common/messages.h"
#include "contract_fixtures.h"
#include "test_db.h"
#include "test_registry.h"

#include <QTest>

using contracts::Party;
using contracts::PartyStore;
using namespace contract_fixtures;

namespace {

// A complete entry that passes the checks, with only the name left to the caller. The values are
// positional, and the empty first one is the number, which save() draws for a new party.
Party party(const QString& name)
{
    return {QString(), name, QStringLiteral("王法人"), QStringLiteral("经理"), QStringLiteral("310000"),
            QStringLiteral("0571-88"), QStringLiteral("杭州"), QString(), QString(), QString()};
}

} // namespace

class PartyStoreTest : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void numbersFollowTheHighest_data();
    void numbersFollowTheHighest();
    void entryIsChecked_data();
    void entryIsChecked();
    void partyNamedByAContractStays();
    void staleChangeIsRefused();
};

void PartyStoreTest::numbersFollowTheHighest_data()
{
    QTest::addColumn<QString>("highest");   // empty: no party yet
    QTest::addColumn<QString>("next");      // empty: used up
    QTest::newRow("first") << "" << "FBS001";
    QTest::newRow("after FBS012") << "FBS012" << "FBS013";
    QTest::newRow("used up") << "FBS999" << "";
}

void PartyStoreTest::numbersFollowTheHighest()
{
    QFETCH(QString, highest);
    QFETCH(QString, next);
    TestDb t;
    // The row stored here is the highest number the store finds; without it the numbering starts
    // at FBS001.
    if (!highest.isEmpty())
        addParty(t.db(), highest, QStringLiteral("旧主体"));
    const common::Session s = user();
    PartyStore store(t.db(), s);
    QCOMPARE(store.previewNumber(), next);
    const common::SaveOutcome outcome = store.save(party(QStringLiteral("新主体")));
    // After FBS999 the preview is empty, and save() refuses instead of going on to a longer
    // number.
    if (next.isEmpty()) {
        QCOMPARE(outcome.refusal.message, PartyStore::kNumbersUsedUp);
        return;
    }
    QVERIFY2(outcome.saved(), qPrintable(outcome.refusal.message));
    QCOMPARE(outcome.number, next);
    // A number once drawn is not given again, even when its party went.
    const std::vector<Party> listed = store.list();
    // Relies on the list ending with the party just saved, whose version the removal needs.
    QVERIFY(store.remove(next, listed.back().version).ok);
    // Comparing as text works because the digits are padded to a fixed width: with FBS001 drawn
    // and removed, the next has to sort after it, as FBS002 does.
    QVERIFY(store.save(party(QStringLiteral("再一个"))).number > next);
}

void PartyStoreTest::entryIsChecked_data()
{
    QTest::addColumn<QString>("change");
    QTest::addColumn<QString>("message");
    QTest::addColumn<QString>("field");
    // The value is a single blank, so a name made of spaces counts as missing.
    QTest::newRow("empty name") << "name: " << PartyStore::kNameRequired << "name";
    QTest::newRow("name taken") << "name:本公司" << PartyStore::kNameTaken << "name";
    QTest::newRow("no legal") << "legal:" << PartyStore::kLegalRequired << "legal";
    QTest::newRow("no title") << "title:" << PartyStore::kLegalTitleRequired << "legalTitle";
    QTest::newRow("no phone") << "phone:" << PartyStore::kPhoneRequired << "phone";
    // 21 digits are refused. The expected text is only a part of the message, which is why the
    // test looks for it with contains().
    QTest::newRow("account too long") << "account:123456789012345678901" << "帐号" << "account";
    QTest::newRow("apostrophe kept") << "name:O'Neil建设" << "" << "";
}

void PartyStoreTest::entryIsChecked()
{
    QFETCH(QString, change);
    QFETCH(QString, message);
    QFETCH(QString, field);
    TestDb t;
    addParties(t.db());
    Party p = party(QStringLiteral("新主体"));
    // Splits at the first colon, so "phone:" gives the field phone and an empty value.
    const QString what = change.section(u':', 0, 0);
    const QString value = change.section(u':', 1);
    if (what == "name")
        p.name = value;
    else if (what == "legal")
        p.legal = value;
    else if (what == "title")
        p.legalTitle = value;
    else if (what == "phone")
        p.phone = value;
    else if (what == "account")
        p.account = value;
    const common::Session s = user();
    PartyStore store(t.db(), s);
    const common::SaveOutcome outcome = store.save(p);
    if (message.isEmpty()) {
        QVERIFY2(outcome.saved(), qPrintable(outcome.refusal.message));
        QCOMPARE(t->scalar("SELECT 分包商名称 FROM 分包商 WHERE 编号 = ?", {outcome.number}).toString(), value);
        return;
    }
    QVERIFY2(outcome.refusal.message.contains(message), qPrintable(outcome.refusal.message));
    QCOMPARE(outcome.refusal.field, field);
    // Still the two parties of the fixture, so the refused entry left no row.
    QCOMPARE(t->scalar("SELECT COUNT(*) FROM 分包商").toInt(), 2);

    // A listed party may not take another's name either.
    if (what == "name" && value == kCompany) {
        // This party already has a number, so saving it is a change and not a new entry.
        Party builder = store.list().back();
        builder.name = kCompany;
        QCOMPARE(store.save(builder).refusal.message, PartyStore::kNameTaken);
    }
}

void PartyStoreTest::partyNamedByAContractStays()
{
    TestDb t;
    addParties(t.db());
    const common::Session s = user();
    contracts::ContractStore contracts(t.db(), s);
    const QString number = saved(contracts, contract());
    QVERIFY(!number.isEmpty());
    PartyStore store(t.db(), s);
    // The contract names both parties, so neither may go. Their current versions are passed, so
    // the refusal cannot come from a stale one.
    for (const Party& p : store.list())
        QCOMPARE(store.remove(p.number, p.version).refusal.message, PartyStore::kInUse);
    QCOMPARE(t->scalar("SELECT COUNT(*) FROM 分包商").toInt(), 2);

    // Without the function the register refuses every change.
    common::Session outsider = user(QStringLiteral("王五"));
    // Every position is '0', which leaves this user without any function.
    outsider.functionList = QString(200, u'0');
    PartyStore refused(t.db(), outsider);
    QCOMPARE(refused.save(party(QStringLiteral("某公司"))).refusal.message, common::kNotPermitted);
}

void PartyStoreTest::staleChangeIsRefused()
{
    TestDb t;
    addParties(t.db());
    const common::Session s = user();
    PartyStore store(t.db(), s);
    // Both later edits start from this copy. The first save makes its version outdated, so the
    // second save and the removal are refused.
    const Party shown = store.list().back();
    Party first = shown;
    first.phone = QStringLiteral("0571-99");
    QVERIFY(store.save(first).saved());
    Party second = shown;
    second.address = QStringLiteral("宁波");
    QCOMPARE(store.save(second).refusal.message, common::kStaleDocument);
    QCOMPARE(store.remove(shown.number, shown.version).refusal.message, common::kStaleDocument);
    // The phone was changed by the first save, but the address is still the old one: nothing of
    // the second got through.
    QCOMPARE(t->scalar("SELECT 地址 FROM 分包商 WHERE 编号 = 'FBS002'").toString(), QStringLiteral("杭州"));
}

QUARROW_TEST(PartyStoreTest)
#include "party_store_test.moc"
