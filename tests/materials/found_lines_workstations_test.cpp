/*
 * Runs two stress tests in which several workstations edit one stored document at the same time,
 * one for material transfers and one for bulk returns. Each test saves a one-line document of
 * quantity 1, then lets the workstations repeatedly find it, add one to the quantity found and
 * save it with the version that came along. A shared tally counts the saves that went through and
 * keeps the messages of the others. Afterwards the stored quantity and the stock must equal what
 * the number of successful saves predicts, so an overwritten edit shows up as a shortfall.
 */
#include "common/names.h"
#include "common/session.h"
#include "dialogs/return_search_store.h"
#include "dialogs/return_search_table.h"
#include "materials/bulk_return_store.h"
#include "materials/transfer_store.h"

#include "material_store_fixture.h"
#include "test_db.h"
#include "test_registry.h"
#include "workstations.h"

#include <QMutex>
#include <QTest>
#include <atomic>

using platform::Db;

// Several workstations find the same lines and save them again, each adding
// one to the quantity it found. Every save that goes through must build on
// the one before it: a screen whose values are older than its version would
// undo another workstation's edit without a word.
namespace {

using material_store_fixture::kSite;
using material_store_fixture::stockOf;
using material_store_fixture::user;

// At most 4 × 15 = 60 saves can succeed, so the quantity ends at 61 or less and the 1000 in stock
// cannot run out.
constexpr int kWorkstations = 4;
constexpr int kRounds = 15;

// 钢筋 Φ12 in 一号库 (row 1) and 二号库 (row 2), plenty of each.
void addStock(Db& db)
{
    // Both rows hold 1000 at 10 each, the same price as the test lines, so the average stays 10
    // whatever quantity moves. The final stock checks rely on that.
    material_store_fixture::addStock(db,
                                     "(1, '大材', '', '钢筋', 'Φ12', '吨', 1, 1000, 10000, 10), "
                                     "(2, '大材', '', '钢筋', 'Φ12', '吨', 2, 1000, 10000, 10)");
}

materials::TransferLine transfer()
{
    materials::TransferLine l;
    l.date = QDate(2024, 3, 15);
    l.name = QStringLiteral("钢筋");
    l.spec = QStringLiteral("Φ12");
    l.unit = QStringLiteral("吨");
    l.category = QStringLiteral("大材");
    l.quantity = 1;
    l.price = 10;
    l.amount = 10;
    l.sourceStore = QStringLiteral("一号库");
    l.targetStore = QStringLiteral("二号库");
    l.sourceSite = kSite;
    l.transferrer = QStringLiteral("张三");
    l.collector = QStringLiteral("王五");
    return l;
}

// Serves both as the first document saved and as the template lineOfCells starts from.
materials::ReturnLine returned()
{
    materials::ReturnLine l;
    l.number = QStringLiteral("DT");
    l.date = QDate(2024, 3, 15);
    l.site = kSite;
    l.department = QStringLiteral("木工班");
    l.name = QStringLiteral("钢筋");
    l.spec = QStringLiteral("Φ12");
    l.quantity = 1;
    l.stage = QStringLiteral("基础");
    l.person = QStringLiteral("王五");
    l.unit = QStringLiteral("吨");
    l.storeName = QStringLiteral("一号库");
    l.price = 10;
    l.amount = 10;
    return l;
}

// A found return line as the register reads it back from the search's
// cells (the bulk caller's columns) and the version handed with them.
materials::ReturnLine lineOfCells(const QStringList& cells, const QString& version)
{
    // Fields not read from the cells, such as date, site and store, keep the values of the first
    // save, so an edit changes quantity and amount only.
    materials::ReturnLine l = returned();
    l.number = cells.value(1);
    l.quantity = cells.value(8).toDouble();
    l.amount = cells.value(16).toDouble();
    l.version = version;
    return l;
}

// Shared by all workstations during a run: the counter is atomic and the list is guarded by the
// mutex. The tests read both without locking, so only after runWorkstations has returned.
struct Tally {
    QMutex mutex;
    QStringList refusals;
    std::atomic<int> saved{0};

    void count(bool ok, const QString& refusal)
    {
        if (ok) {
            ++saved;
            return;
        }
        QMutexLocker lock(&mutex);
        refusals << refusal;
    }
};

} // namespace

class FoundLinesWorkstationsTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void transfersFoundAndSavedAgain()
    {
        TestDb t;
        addStock(t.db());
        const common::Session session = user();
        QString number;
        {
            materials::TransferStore store(t.db(), session);
            const materials::TransferSave first = store.save({transfer()}, {true, {}});
            QVERIFY2(first.outcome.saved(), qPrintable(first.outcome.refusal.message));
            number = first.lines.front().number;
        }
        Tally tally;
        // Each workstation builds its store on the Db it is handed, not on the test's own; only
        // the session, the number and the tally are shared.
        const QStringList failures = runWorkstations(t, kWorkstations, [&](Db& db, int) {
            materials::TransferStore store(db, session);
            materials::TransferConditions byNumber;
            byNumber.number = number;
            for (int round = 0; round < kRounds; ++round) {
                std::vector<materials::TransferLine> shown = store.find(byNumber);
                // A skipped round is not tallied, neither as a save nor as a refusal.
                if (shown.size() != 1)
                    continue;
                shown[0].quantity += 1;
                // The amount follows the quantity, so each successful save moves exactly 10 more
                // in value between the stores.
                shown[0].amount = shown[0].quantity * shown[0].price;
                const materials::TransferSave result = store.save(shown, {true, {}});
                tally.count(result.outcome.saved(), result.outcome.refusal.message);
            }
        });
        // The expected list holds one empty entry per workstation, so text reported by any of them
        // fails the test.
        QCOMPARE(failures, QStringList(kWorkstations));
        // Losing the race to another workstation is the only accepted reason for a refusal.
        for (const QString& refusal : tally.refusals)
            QCOMPARE(refusal, common::kStaleDocument);
        // With no successful save the sums below would still match the first document, and the
        // test would prove nothing.
        QVERIFY(tally.saved > 0);
        // Every save added one to what the one before it stored.
        const double quantity = 1 + tally.saved;
        QCOMPARE(t.db().scalar(QStringLiteral("SELECT 数量 FROM 材料调拨表 WHERE 编号 = ?"), {number}).toDouble(), quantity);
        // With 20 saves the quantity is 21: 一号库 holds 979/9790/10 and 二号库 1021/10210/10.
        QCOMPARE(stockOf(t.db(), 1), QStringLiteral("%1/%2/10").arg(1000 - quantity).arg(10000 - 10 * quantity));
        QCOMPARE(stockOf(t.db(), 2), QStringLiteral("%1/%2/10").arg(1000 + quantity).arg(10000 + 10 * quantity));
    }

    void returnsFoundAndSavedAgain()
    {
        TestDb t;
        addStock(t.db());
        const common::Session session = user();
        QString number;
        {
            materials::BulkReturnStore store(t.db(), session);
            const common::SaveOutcome first = store.save({returned()}, true, {});
            QVERIFY2(first.saved(), qPrintable(first.refusal.message));
            number = first.number;
        }
        // The caller determines the column layout of the found rows, which the fixed indexes in
        // lineOfCells depend on.
        const dialogs::ReturnSearchCaller& caller = *dialogs::returnSearchCaller(names::return_search::kBulkReturns);
        Tally tally;
        const QStringList failures = runWorkstations(t, kWorkstations, [&](Db& db, int) {
            materials::BulkReturnStore store(db, session);
            dialogs::ReturnSearchStore search(db, session, caller);
            for (int round = 0; round < kRounds; ++round) {
                const dialogs::ReturnSearchResult found = search.search({number, {}, {}, {}, {}, {}, {}});
                if (found.rows.size() != 1)
                    continue;
                // Rows and versions run in parallel: the version at an index belongs to the row at
                // that index.
                materials::ReturnLine line = lineOfCells(found.rows[0], found.versions[0]);
                // The dereference is sound because lineOfCells always sets a quantity, 0 if the
                // cell is not a number.
                line.quantity = *line.quantity + 1;
                line.amount = *line.quantity * 10;
                const common::SaveOutcome outcome = store.save({line}, false, {true, {}});
                tally.count(outcome.saved(), outcome.refusal.message);
            }
        });
        QCOMPARE(failures, QStringList(kWorkstations));
        for (const QString& refusal : tally.refusals)
            QCOMPARE(refusal, common::kStaleDocument);
        QVERIFY(tally.saved > 0);
        const double quantity = 1 + tally.saved;
        QCOMPARE(t.db().scalar(QStringLiteral("SELECT 总量 FROM 材料退库表 WHERE 编号 = ?"), {number}).toDouble(), quantity);
        // A return only adds to its store: 20 saves give a quantity of 21 and stock of
        // 1021/10210/10.
        QCOMPARE(stockOf(t.db(), 1), QStringLiteral("%1/%2/10").arg(1000 + quantity).arg(10000 + 10 * quantity));
    }
};

QUARROW_TEST(FoundLinesWorkstationsTest)
#include "found_lines_workstations_test.moc"
