/*
 * Tests how rental notes are checked, stored, changed and deleted, and how each step moves the
 * stock rows and is held back by payments and by what is out on rent. The database tests each open
 * their own TestDb, add the reference data and build a store on a session, then compare stock
 * figures and stored lines before and after a step. Tests that edit or delete load the note again
 * first, because save and remove compare its version with the stored one. The last tests run
 * several workstations against one database at the same time.
 */
#include "rentals/rental_note_store.h"
#include "rentals/rent_settlement.h"

#include "common/document_lines.h"
#include "common/number_format.h"
#include "materials/owed_amounts.h"
#include "rental_fixtures.h"
#include "supplier_payments.h"
#include "test_db.h"
#include "test_registry.h"
#include "workstations.h"

#include <QTest>

using common::SaveOutcome;
using platform::Db;
using rentals::RentalLine;
using rentals::RentalNote;
using rentals::RentalNoteStore;
namespace fx = rental_fixtures;
using Status = common::SaveOutcome::Status;

// Lets QtTest carry a RentalNote in a data column, which entryChecks needs. The macro has to stand
// at global scope, outside the namespace below.
Q_DECLARE_METATYPE(rentals::RentalNote)

namespace {

const QString kRent = rentals::kRentIn;
const QString kBack = rentals::kGiveBack;

QString kRentalPrefixToday(Db& db)
{
    // The day comes from the database server, so the expected prefix doesn't depend on the clock
    // of the machine running the test.
    return rentals::kRentalPrefix + db.serverToday().toString(QStringLiteral("yyMMdd"));
}

// Taken in, this note moves the tubes from 100 to 130 and the clamps from 50 to 62; given back, it
// moves them the other way.
RentalNote twoLines(const QString& kind = rentals::kRentIn)
{
    return fx::note(kind, {fx::line(fx::kTube, "6", 30), fx::line(fx::kClamp, "GB", 12)});
}

// A stored note as the window shows it again.
RentalNote shown(RentalNoteStore& store, const QString& number)
{
    // The loaded note carries the version that save and remove ask for, which a note built by the
    // fixtures doesn't have yet.
    const std::optional<RentalNote> n = store.load(number);
    if (!n)
        qFatal("note not stored");
    return *n;
}

// With the reference data alone this is 100 + 50 = 150, the figure expected wherever a step must
// leave no trace in the stock.
double bothRows(Db& db)
{
    return fx::stock(db, fx::kTube, "6") + fx::stock(db, fx::kClamp, "GB");
}

// Every stored line as "编号 业务类型 品名 总量 日期", in 行ID order.
QString storedLines(Db& db)
{
    // The whole table becomes one string, so a single comparison shows whether a refused step
    // added, dropped, reordered or altered a line.
    const platform::Rows rows = db.query(QStringLiteral("SELECT 编号, 业务类型, 品名, 总量, 日期 FROM 租赁明细表 ORDER BY 行ID"));
    QStringList lines;
    for (int i = 0; i < rows.size(); ++i)
        lines << QStringLiteral("%1 %2 %3 %4 %5")
                     .arg(rows.at(i, 0).toString(), rows.at(i, 1).toString(), rows.at(i, 2).toString(),
                          common::plainNumber(rows.at(i, 3).toDouble()), common::readDate(rows.at(i, 4)).toString(Qt::ISODate));
    return lines.join(u';');
}

// Inserting the line of this material fails as a broken database would.
void failInsertOf(Db& db, const QString& name)
{
    // The name goes into the SQL text with arg() because a trigger definition can't take bound
    // parameters. The trigger looks at 品名 only, so the other lines of the same note are still
    // accepted.
    if (db.backend() == platform::Backend::SQLite) {
        db.exec(QStringLiteral("CREATE TRIGGER fail_line BEFORE INSERT ON 租赁明细表 WHEN NEW.品名 = '%1' "
                               "BEGIN SELECT RAISE(ABORT, 'blocked by the test'); END")
                    .arg(name));
        return;
    }
    // PostgreSQL keeps a trigger's body in a function of its own, so this backend needs two
    // statements. The function returns nothing because it leaves by the exception.
    db.exec(QStringLiteral("CREATE OR REPLACE FUNCTION fail_line() RETURNS trigger AS $$ BEGIN "
                           "RAISE EXCEPTION 'blocked by the test'; END $$ LANGUAGE plpgsql"));
    db.exec(QStringLiteral("CREATE TRIGGER fail_line BEFORE INSERT ON 租赁明细表 FOR EACH ROW "
                           "WHEN (NEW.品名 = '%1') EXECUTE FUNCTION fail_line()")
                .arg(name));
}

} // namespace

// QtTest runs the private slots one by one. A slot ending in _data supplies the rows for the slot
// of the same name, which then runs from its start once for each row, so the database tests get a
// new TestDb for every row.
class RentalNoteStoreTest : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void newNoteStoresLinesAndPostsTotals();
    void editsTakeTheStoredLinesBackExactly();
    void deleteTakesTheStockBack();
    void paymentsOnTheRentStay_data();
    void paymentsOnTheRentStay();
    void missingStockRowIsAskedWithNoTransactionOpen();
    void failureOnALineStoresNothingAndUsesNoNumber();
    void guardedNotesAreRefused_data();
    void guardedNotesAreRefused();
    void lostStockRowOrStoreRefusesTheReversal_data();
    void lostStockRowOrStoreRefusesTheReversal();
    void entryChecks_data();
    void entryChecks();
    void storesOutsideTheUsersAreRefused();
    void rentAndTotalProposals();
    void givenBackIsCreditedAtTheRentTakenIn();
    void nothingIsGivenBackBeyondWhatIsOut_data();
    void nothingIsGivenBackBeyondWhatIsOut();
    void aReturnAndTheDeleteOfItsRentInAtOnce();
    void workstationsDrawDistinctNumbersAndLoseNoUpdate();
};

void RentalNoteStoreTest::newNoteStoresLinesAndPostsTotals()
{
    TestDb t;
    fx::addReferenceData(t.db());
    const common::Session session = fx::user();
    RentalNoteStore store(t.db(), session);
    RentalNote n = twoLines();
    n.lines[0].count = 5;   // pieces: the stock moves by 总量 only
    // Empty lines at the end are dropped, which is why two rows are expected below. An empty line
    // ahead of a filled one is refused instead, as entryChecks shows.
    n.lines.push_back(RentalLine{});
    n.lines.push_back(RentalLine{});
    const QString number = fx::saved(store.save(n));
    QCOMPARE(number, kRentalPrefixToday(t.db()) + QStringLiteral("001"));
    // 150 to begin with, plus 30 tubes and 12 clamps. The 数量 of 5 set above plays no part in it.
    QCOMPARE(bothRows(t.db()), 150.0 + 42.0);
    QCOMPARE(fx::stock(t.db(), fx::kTube, "6"), 130.0);
    // 金额 and the average price stay: rented materials move quantity only.
    QCOMPARE(t->scalar(QStringLiteral("SELECT 金额 FROM 材料规格表 WHERE 编号 = 1")).toDouble(), 200.0);
    // COALESCE lets the flag of an unsettled line be either NULL or 0.
    const platform::Rows rows = t->query(QStringLiteral(
        "SELECT 工地名称, 姓名, 业务类型, 日期, 制单人, 经办人, COALESCE(结算标志, 0), 结算日期, 天数, 总额, 数量, 库房名称 "
        "FROM 租赁明细表 WHERE 编号 = ? ORDER BY 行ID"), {number});
    QCOMPARE(rows.size(), 2);
    for (int i = 0; i < 2; ++i) {
        QCOMPARE(rows.at(i, 0).toString(), fx::kSite);
        QCOMPARE(rows.at(i, 2).toString(), kRent);
        QCOMPARE(common::readDate(rows.at(i, 3)), QDate(2024, 3, 1));
        QCOMPARE(rows.at(i, 4).toString(), QStringLiteral("张三"));
        QCOMPARE(rows.at(i, 6).toInt(), 0);
        // The settlement date, the days and the amount stay NULL on a new note, not zero.
        QVERIFY(rows.at(i, 7).isNull() && rows.at(i, 8).isNull() && rows.at(i, 9).isNull());
    }
    // 数量 is stored as typed, apart from the 总量 of 30 that moved the stock.
    QCOMPARE(rows.at(0, 10).toDouble(), 5.0);
    QCOMPARE(rows.at(1, 11).toString(), fx::kStore);
    // The second note of the day follows the first.
    QCOMPARE(fx::saved(store.save(fx::note(kRent, {fx::line(fx::kTube, "6", 1)}))).right(3), QStringLiteral("002"));
}

void RentalNoteStoreTest::editsTakeTheStoredLinesBackExactly()
{
    TestDb t;
    fx::addReferenceData(t.db());
    const common::Session session = fx::user();
    RentalNoteStore store(t.db(), session);
    // Without this first note, the change to 还 would give back 30 tubes with none out, and the
    // save would be refused.
    fx::saved(store.save(twoLines()));   // what the note turned into 还 below gives back
    const QString number = fx::saved(store.save(twoLines()));
    // Unchanged, the save takes each line back and posts it again.
    QCOMPARE(fx::saved(store.save(shown(store, number))), number);
    // 100 + 30 + 30 for the two notes. Saving the second one again took its 30 off and put them
    // back.
    QCOMPARE(fx::stock(t.db(), fx::kTube, "6"), 160.0);
    QCOMPARE(fx::stock(t.db(), fx::kClamp, "GB"), 74.0);
    // 租 turned into 还: each row loses twice the line's 总量.
    RentalNote back = shown(store, number);
    // Loading the note and changing only its kind makes the save undo +30 and then post -30: 160 -
    // 60 = 100 tubes, and 74 - 24 = 50 clamps.
    back.kind = kBack;
    fx::saved(store.save(back));
    QCOMPARE(fx::stock(t.db(), fx::kTube, "6"), 100.0);
    QCOMPARE(fx::stock(t.db(), fx::kClamp, "GB"), 50.0);
    QCOMPARE(fx::rowsOf(t.db(), number), 2);
    // A line moved to another total: only the difference shows.
    RentalNote fewer = shown(store, number);
    // The stored give-back of 30 is undone and 10 is posted: 100 + 30 - 10 = 120. The clamp line
    // dropped below gets its 12 back, 50 + 12 = 62.
    fewer.lines[0].total = 10;
    fewer.lines.pop_back();
    fx::saved(store.save(fewer));
    QCOMPARE(fx::stock(t.db(), fx::kTube, "6"), 120.0);
    QCOMPARE(fx::stock(t.db(), fx::kClamp, "GB"), 62.0);
    // The row of the dropped line is gone from the table, not left behind under the same number.
    QCOMPARE(fx::rowsOf(t.db(), number), 1);
}

void RentalNoteStoreTest::deleteTakesTheStockBack()
{
    TestDb t;
    fx::addReferenceData(t.db());
    const common::Session session = fx::user();
    RentalNoteStore store(t.db(), session);
    const QString rentIn = fx::saved(store.save(twoLines()));
    const QString back = fx::saved(store.save(fx::note(kBack, {fx::line(fx::kTube, "6", 8)})));
    QCOMPARE(fx::stock(t.db(), fx::kTube, "6"), 122.0);
    // The give-back goes first, because deleting the rent-in under it would leave 8 tubes given
    // back that were not out. The stock runs 122, 130, 100.
    QVERIFY(store.remove(back, shown(store, back).version).ok);
    QVERIFY(store.remove(rentIn, shown(store, rentIn).version).ok);
    QCOMPARE(fx::stock(t.db(), fx::kTube, "6"), 100.0);
    QCOMPARE(fx::stock(t.db(), fx::kClamp, "GB"), 50.0);
    QCOMPARE(t->scalar(QStringLiteral("SELECT COUNT(*) FROM 租赁明细表")).toInt(), 0);
}

// The lessor is owed the rent of 10 tubes at 1 a day since the note's day,
// 10 × D by today, and was paid 6 × D on it. A change that takes rent out
// of what is owed is refused while the payment would pass what is left,
// naming it, and so is a give-back entered later and dated back, which
// takes the days since its date off; a give-back taken away only adds
// rent, one dated today takes nothing off.
void RentalNoteStoreTest::paymentsOnTheRentStay_data()
{
    // delete, back, site, today, cut:<the new 总量>, or new back:<总量> (a
    // new give-back note of 2024-03-01) / new back today:<总量>
    QTest::addColumn<QString>("step");
    QTest::addColumn<bool>("refused");
    QTest::newRow("delete") << "delete" << true;
    // These two rows sit on either side of the limit: 5 tubes leave 5 × D owed against 6 × D paid,
    // while 6 tubes leave exactly what was paid, which is allowed.
    QTest::newRow("cut below the payment") << "cut:5" << true;
    QTest::newRow("cut to the payment") << "cut:6" << false;
    // A rent-in dated today has run for no days, so nothing would be owed against the payment.
    QTest::newRow("dated today") << "today" << true;
    // The payment is booked on the first site, so moving the note takes the whole rent away from
    // under it.
    QTest::newRow("moved to another site") << "site" << true;
    QTest::newRow("a give-back deleted") << "back" << false;
    // Dated back to 1 March, a return of 5 leaves 5 × D and is refused; the next row returns 4 and
    // leaves exactly 6 × D.
    QTest::newRow("a give-back entered later") << "new back:5" << true;
    QTest::newRow("a give-back entered later, the payment covered") << "new back:4" << false;
    // Returning all 10 today keeps the rent of the days already run, 10 × D, so the payment stays
    // covered.
    QTest::newRow("a give-back of everything dated today") << "new back today:10" << false;
}

void RentalNoteStoreTest::paymentsOnTheRentStay()
{
    QFETCH(QString, step);
    QFETCH(bool, refused);
    TestDb t;
    fx::addReferenceData(t.db());
    const common::Session session = fx::user();
    RentalNoteStore store(t.db(), session);
    // With a rent of 1 a day, the amount owed is simply tubes times days.
    QString number = fx::saved(store.save(fx::note(kRent, {fx::line(fx::kTube, "6", 10, fx::kStore, 1)})));
    // From here on number is the give-back's, so the delete below removes that note and not the
    // rent-in. Until then 8 × D is owed, which still covers the payment.
    if (step == QStringLiteral("back"))
        number = fx::saved(store.save(fx::note(kBack, {fx::line(fx::kTube, "6", 2, fx::kStore, 1)})));
    // The payment is worked out from the days up to the server's today, so the limits in the data
    // rows hold on whatever later day the test runs.
    const double days = QDate(2024, 3, 1).daysTo(t->serverToday());
    supplier_payments::addEffective(t.db(), QStringLiteral("FK240316001"), fx::kLessor, fx::kSite, 6 * days);
    RentalNote changed = shown(store, number);
    const double stockBefore = fx::stock(t.db(), fx::kTube, "6");

    common::Refusal refusal;
    // This is a further note, so the rent-in loaded above isn't edited and serves only for the
    // check at the end that it is unchanged.
    if (step.startsWith(QStringLiteral("new back"))) {
        RentalNote back = fx::note(kBack, {fx::line(fx::kTube, "6", step.section(u':', 1).toDouble(), fx::kStore, 1)});
        if (step.contains(QStringLiteral("today")))
            back.dateText = t->serverToday().toString(Qt::ISODate);
        refusal = store.save(back).refusal;
        // A refused give-back must not leave its line behind. This step stored no other 还 note, so
        // the count is zero.
        if (refused)
            QCOMPARE(t->scalar(QStringLiteral("SELECT COUNT(*) FROM 租赁明细表 WHERE 业务类型 = ?"), {kBack}).toInt(), 0);
    } else if (step == QStringLiteral("delete") || step == QStringLiteral("back")) {
        refusal = store.remove(number, changed.version).refusal;
    } else {
        if (step == QStringLiteral("site"))
            changed.site = fx::kOtherSite;
        else if (step == QStringLiteral("today"))
            changed.dateText = t->serverToday().toString(Qt::ISODate);
        else
            changed.lines[0].total = step.mid(4).toDouble();
        refusal = store.save(changed).refusal;
    }
    // An accepted step has an empty message; a refused one names the payment that stands in the
    // way.
    QCOMPARE(refusal.message, refused ? materials::kPaymentsOverOwed.arg(QStringLiteral("FK240316001")) : QString());
    if (refused) {
        // The same version and the same stock figure show that the refused step neither rewrote
        // the note nor posted anything.
        QCOMPARE(shown(store, number).version, changed.version);
        QCOMPARE(fx::stock(t.db(), fx::kTube, "6"), stockBefore);
    }
}

void RentalNoteStoreTest::missingStockRowIsAskedWithNoTransactionOpen()
{
    TestDb t;
    fx::addReferenceData(t.db());
    const common::Session session = fx::user();
    RentalNoteStore store(t.db(), session);
    const RentalNote n = fx::note(kRent, {fx::line(fx::kTube, "6", 3), fx::line(fx::kTube, "6", 7, fx::kOtherStore)});
    RentalNote distinct = n;
    // The same name and 规格 twice is refused as a duplicate even in different stores, so the second
    // line gets another 规格. That pair has no stock row, which is what brings up the question.
    distinct.lines[1].spec = QStringLiteral("3");
    const SaveOutcome asked = store.save(distinct);
    QCOMPARE(int(asked.status), int(Status::NeedsAnswers));
    QCOMPARE(asked.questions.size(), size_t(1));
    // The id is what the caller sends back to say yes, as the last save of this test does.
    QCOMPARE(asked.questions[0].id, 1);
    QVERIFY(asked.questions[0].noRefusesSave);
    // The user may take any time to answer, and a transaction left open meanwhile could hold locks
    // that stop other workstations.
    QVERIFY(!t->inTransaction());
    QCOMPARE(t->scalar(QStringLiteral("SELECT COUNT(*) FROM 租赁明细表")).toInt(), 0);
    QCOMPARE(fx::stock(t.db(), fx::kTube, "6"), 100.0);
    // No: nothing is stored.
    QCOMPARE(int(store.save(distinct, {true, {}}).status), int(Status::Refused));
    QCOMPARE(t->scalar(QStringLiteral("SELECT COUNT(*) FROM 租赁明细表")).toInt(), 0);
    // Yes: the row is made at zero and posted like any other.
    fx::saved(store.save(distinct, {true, {1}}));
    // The new row starts at 0 and receives 7 in store 2. The first line posts as usual, 100 + 3 =
    // 103.
    QCOMPARE(fx::stock(t.db(), fx::kTube, "3", 2), 7.0);
    QCOMPARE(fx::stock(t.db(), fx::kTube, "6"), 103.0);
}

void RentalNoteStoreTest::failureOnALineStoresNothingAndUsesNoNumber()
{
    TestDb t;
    fx::addReferenceData(t.db());
    const common::Session session = fx::user();
    RentalNoteStore store(t.db(), session);
    // The third material has a stock row at 0, so the save asks nothing and gets as far as
    // inserting the line.
    t->exec(QStringLiteral("INSERT INTO 材料规格表(编号, 类别, 品名, 规格, 单位, 数量, 库房编号) "
                           "VALUES (3, '租赁材料', '底座', 'T', '个', 0, 1)"));
    failInsertOf(t.db(), QStringLiteral("底座"));
    RentalNote n = twoLines();
    // The failing line comes last, behind two that the trigger lets through, so the test shows
    // that work on the good lines is undone too.
    n.lines.push_back(fx::line(QStringLiteral("底座"), "T", 4));
    const SaveOutcome failed = store.save(n);
    QCOMPARE(int(failed.status), int(Status::Failed));
    // The database's own error text must not reach the user's message.
    QVERIFY(!failed.refusal.message.contains(QStringLiteral("blocked")));
    QCOMPARE(t->scalar(QStringLiteral("SELECT COUNT(*) FROM 租赁明细表")).toInt(), 0);
    QCOMPARE(bothRows(t.db()), 150.0);
    // PostgreSQL wants the table named when a trigger is dropped; SQLite takes the trigger's name
    // alone.
    t->exec(QStringLiteral("DROP TRIGGER fail_line") +
            (t->backend() == platform::Backend::SQLite ? QString() : QStringLiteral(" ON 租赁明细表")));
    // The same note now saves as 001, so the failed attempt left no hole in the day's numbers.
    QCOMPARE(fx::saved(store.save(n)).right(3), QStringLiteral("001"));
}

void RentalNoteStoreTest::guardedNotesAreRefused_data()
{
    QTest::addColumn<QString>("who");
    QTest::addColumn<QString>("change");
    QTest::addColumn<QString>("expected");
    QTest::newRow("other maker") << "王五" << "" << RentalNoteStore::kNotMaker;
    // An empty expected message marks the row in which both the save and the delete go through.
    QTest::newRow("superuser") << common::Session::kSuperuserName << "" << QString();
    QTest::newRow("settled") << "张三" << "settle" << RentalNoteStore::kSettled;
    // A settled note is closed to the superuser too, although that user may change notes made by
    // others.
    QTest::newRow("settled, superuser") << common::Session::kSuperuserName << "settle" << RentalNoteStore::kSettled;
    QTest::newRow("changed since shown") << "张三" << "resave" << common::kStaleDocument;
    QTest::newRow("deleted since shown") << "张三" << "delete" << common::kStaleDocument;
}

void RentalNoteStoreTest::guardedNotesAreRefused()
{
    QFETCH(QString, who);
    QFETCH(QString, change);
    QFETCH(QString, expected);
    TestDb t;
    fx::addReferenceData(t.db());
    const common::Session maker = fx::user();
    RentalNoteStore makers(t.db(), maker);
    const QString number = fx::saved(makers.save(twoLines()));
    // Taken before the change below, so in the resave and delete rows this is an outdated screen.
    const RentalNote onScreen = shown(makers, number);
    // Only the clamp line is flagged. One settled line is enough to close the whole note.
    if (change == QStringLiteral("settle"))
        t->exec(QStringLiteral("UPDATE 租赁明细表 SET 结算标志 = 1 WHERE 品名 = ?"), {fx::kClamp});
    // Another save of the same note gives it a new version, though only the remark differs.
    if (change == QStringLiteral("resave")) {
        RentalNote other = onScreen;
        other.remark = QStringLiteral("另一台电脑");
        fx::saved(makers.save(other));
    }
    if (change == QStringLiteral("delete"))
        QVERIFY(makers.remove(number, onScreen.version).ok);
    const double before = bothRows(t.db());
    // The stale screen of a settled note is refused in any case.
    const QString version = change == QStringLiteral("settle") ? shown(makers, number).version : onScreen.version;
    RentalNote edited = onScreen;
    edited.version = version;
    // If this were posted, the tubes would fall from 130 to 101, so an unchanged sum shows that
    // the save did nothing.
    edited.lines[0].total = 1;
    const common::Session user = fx::user(who);
    RentalNoteStore store(t.db(), user);
    const SaveOutcome saved = store.save(edited);
    // Where the save goes through, the version held here is used up, so the delete isn't tried
    // yet. It follows below with a version loaded again.
    const common::WriteOutcome removed = expected.isEmpty() ? common::WriteOutcome::done()
                                                            : store.remove(number, version);
    if (expected.isEmpty()) {
        QVERIFY(saved.saved());
        // The note was saved by the superuser, yet 制单人 still names the user who made it.
        QCOMPARE(t->scalar(QStringLiteral("SELECT MIN(制单人) FROM 租赁明细表")).toString(), QStringLiteral("张三"));
        QVERIFY(store.remove(number, shown(store, number).version).ok);
        return;
    }
    QCOMPARE(saved.refusal.message, expected);
    QCOMPARE(removed.refusal.message, expected);
    QCOMPARE(bothRows(t.db()), before);
    // The store built here runs on the maker's session, so even the maker is told that a settled
    // note can't be changed.
    if (change == QStringLiteral("settle")) {
        RentalNoteStore superusers(t.db(), maker);
        QVERIFY(!superusers.rightsFor(shown(superusers, number)).canChange);
    }
}

void RentalNoteStoreTest::lostStockRowOrStoreRefusesTheReversal_data()
{
    QTest::addColumn<QString>("gone");
    // Row 2 is the clamp stock, so one of the note's two lines loses its row. The other case
    // removes the store that both lines name.
    QTest::newRow("stock row") << "DELETE FROM 材料规格表 WHERE 编号 = 2";
    QTest::newRow("store") << "DELETE FROM 库房信息表 WHERE 编号 = 1";
}

void RentalNoteStoreTest::lostStockRowOrStoreRefusesTheReversal()
{
    QFETCH(QString, gone);
    TestDb t;
    fx::addReferenceData(t.db());
    const common::Session session = fx::superuser();
    RentalNoteStore store(t.db(), session);
    const QString number = fx::saved(store.save(twoLines()));
    // The loss comes after the note was posted, so taking the stored lines back no longer has a
    // place to go.
    t->exec(gone);
    const RentalNote onScreen = shown(store, number);
    QCOMPARE(int(store.save(onScreen).status), int(Status::Refused));
    const common::WriteOutcome removed = store.remove(number, onScreen.version);
    QVERIFY(!removed.ok);
    // Not ok and not failed means refused by a rule: the missing row is noticed and reported, and
    // doesn't come up as a database error.
    QVERIFY(!removed.failed);
    QCOMPARE(fx::rowsOf(t.db(), number), 2);
}

void RentalNoteStoreTest::entryChecks_data()
{
    QTest::addColumn<RentalNote>("note");
    QTest::addColumn<QString>("message");
    QTest::addColumn<QString>("field");
    // Lines are counted from 1, as the user sees them; 0 means that the problem isn't tied to a
    // line.
    QTest::addColumn<int>("line");
    // Each row starts from a fresh valid note and changes one thing, so the refusal can only come
    // from that change.
    auto with = [](auto change) {
        RentalNote n = twoLines();
        change(n);
        return n;
    };
    // Two spaces count as empty, so the site is trimmed before it is checked.
    QTest::newRow("no site") << with([](RentalNote& n) { n.site = "  "; }) << "工地名称不能为空！" << "site" << 0;
    QTest::newRow("no lessor") << with([](RentalNote& n) { n.lessor.clear(); }) << "租赁商不能为空！" << "lessor" << 0;
    QTest::newRow("no kind") << with([](RentalNote& n) { n.kind.clear(); }) << "业务类型不能为空！" << "kind" << 0;
    QTest::newRow("other kind") << with([](RentalNote& n) { n.kind = "借"; }) << RentalNoteStore::kBadKind << "kind" << 0;
    QTest::newRow("no date") << with([](RentalNote& n) { n.dateText.clear(); }) << "日期不能为空！" << "date" << 0;
    // The text has the right pattern but names no real day, so matching the pattern alone would
    // let it through.
    QTest::newRow("bad date") << with([](RentalNote& n) { n.dateText = "2009-13-45"; })
                              << "日期格式输入不正确，正确格式\r\n应为( ####-##-##)。" << "date" << 0;
    QTest::newRow("no maker") << with([](RentalNote& n) { n.maker.clear(); }) << "经办或制单人不能为空！" << "maker" << 0;
    QTest::newRow("first line free") << with([](RentalNote& n) { n.lines.insert(n.lines.begin(), RentalLine{}); })
                                     << RentalNoteStore::kGap << "lines" << 1;
    // The remark isn't trimmed: 101 spaces are 101 characters and pass the limit of 100.
    QTest::newRow("remark of 101") << with([](RentalNote& n) { n.remark = QString(101, u' '); })
                                   << "备注字数超限制，字符不能大于100,中间的每个空格都算一个字符)" << "remark" << 0;
    QTest::newRow("gap") << with([](RentalNote& n) { n.lines.insert(n.lines.begin() + 1, RentalLine{}); })
                         << RentalNoteStore::kGap << "lines" << 2;
    QTest::newRow("no store") << with([](RentalNote& n) { n.lines[1].storeName = " "; })
                              << RentalNoteStore::kNoStore.arg(2) << "lines" << 2;
    QTest::newRow("total 0") << with([](RentalNote& n) { n.lines[1].total = 0; })
                             << RentalNoteStore::kNoTotal.arg(2) << "lines" << 2;
    QTest::newRow("negative total") << with([](RentalNote& n) { n.lines[0].total = -3; })
                                    << "第1行总量不能为负数，请检查！" << "lines" << 1;
    QTest::newRow("same pair, other store")
        << with([](RentalNote& n) { n.lines.push_back(fx::line(fx::kTube, " 6", 3, fx::kOtherStore)); })
        << "材料‘钢管6’重复,请检查!" << "lines" << 3;
    // AB with C and A with BC both join to ABC. They are different materials, so the duplicate
    // check has to keep name and 规格 apart.
    QTest::newRow("pairs that run together alike") << with([](RentalNote& n) {
        n.lines = {fx::line("AB", "C", 1), fx::line("A", "BC", 1)};
    }) << "" << "" << 0;
    // A remark of exactly 100 characters is still allowed, and the date may have slashes and a
    // month without a leading zero.
    QTest::newRow("remark of 100, date with slashes") << with([](RentalNote& n) {
        n.remark = QString(100, u'x');
        n.dateText = "2009/6/22";
    }) << "" << "" << 0;
}

void RentalNoteStoreTest::entryChecks()
{
    QFETCH(RentalNote, note);
    QFETCH(QString, message);
    QFETCH(QString, field);
    QFETCH(int, line);
    // checkEntry is called without a store or a database, so these rules depend on the note's
    // contents alone.
    const std::optional<common::Refusal> problem = RentalNoteStore::checkEntry(note);
    QCOMPARE(problem ? problem->message : QString(), message);
    QCOMPARE(problem ? problem->field : QString(), field);
    QCOMPARE(problem ? problem->line : 0, line);
}

void RentalNoteStoreTest::storesOutsideTheUsersAreRefused()
{
    TestDb t;
    fx::addReferenceData(t.db());
    const common::Session session = fx::user();
    RentalNoteStore store(t.db(), session);
    RentalNote n = twoLines();
    // This store is in the database but not among the session's stores, so the refusal is about
    // the user's scope and not about an unknown name.
    n.lines[1].storeName = fx::kForeignStore;
    SaveOutcome refused = store.save(n);
    QCOMPARE(refused.refusal.message, common::kStoreOutOfScope);
    QCOMPARE(refused.refusal.line, 2);
    // Starts again from a valid note, so that the site is the only thing wrong with it.
    n = twoLines();
    n.site = fx::kForeignSite;
    QCOMPARE(store.save(n).refusal.message, common::kSiteOutOfScope);
    QCOMPARE(t->scalar(QStringLiteral("SELECT COUNT(*) FROM 租赁明细表")).toInt(), 0);
    QCOMPARE(store.userStores(), QStringList({fx::kStore, fx::kOtherStore}));
}

void RentalNoteStoreTest::rentAndTotalProposals()
{
    TestDb t;
    fx::addReferenceData(t.db());
    // The first lessor has two tube prices, 0.05 and 0.07, and none for clamps. The second has a
    // clamp price of 0.
    t->exec(QStringLiteral("INSERT INTO 材料价格表(编号, 供应商编号, 品名, 规格, 单位平均价格) "
                           "VALUES (1, 1, ?, '6', 0.05), (2, 1, ?, '3', 0.07), (1, 2, ?, 'GB', 0)"),
            {fx::kTube, fx::kTube, fx::kClamp});
    const common::Session session = fx::user();
    RentalNoteStore store(t.db(), session);
    // The first price of the name, whatever the 规格.
    QCOMPARE(store.dailyRent(fx::kLessor, fx::kTube), std::optional<double>(0.05));
    QCOMPARE(store.dailyRent(fx::kLessor, fx::kClamp), std::nullopt);
    // A stored price of 0 is taken as no price, so nothing is proposed, just as when there is no
    // row.
    QCOMPARE(store.dailyRent(fx::kOtherLessor, fx::kClamp), std::nullopt);
    // An empty category lists the names of both; 架管 narrows the list to the tubes.
    QCOMPARE(store.names(QString()), QStringList({fx::kClamp, fx::kTube}));
    QCOMPARE(store.names(QStringLiteral("架管")), QStringList({fx::kTube}));
    // 规格 3 has a price but no stock row and isn't offered, so the list follows the stock.
    QCOMPARE(store.specs(fx::kTube), QStringList({"6"}));

    // The total is the length in the 规格 times the count, 6 × 25 = 150. The next line shows that
    // spaces and capitals in the unit and a 米 after the length don't matter: 6 × 2.5 = 15.
    QCOMPARE(rentals::proposedTotal("根", "6", "25"), std::optional<double>(150));
    QCOMPARE(rentals::proposedTotal(" M ", "6米", "2.5"), std::optional<double>(15));
    // No proposal comes when the 规格 isn't a plain length, when the unit isn't one counted by
    // length, or when the count is empty.
    QCOMPARE(rentals::proposedTotal("米", "Φ48×3.5", "10"), std::nullopt);
    QCOMPARE(rentals::proposedTotal("套", "6", "10"), std::nullopt);
    QCOMPARE(rentals::proposedTotal("m", "6", ""), std::nullopt);
}

// 1000 m taken in on 1 March at 0.1, given back on 11 March with no rent
// typed: the 还 line carries 0.1, so the settlement to 19 March charges 18
// days and credits 8 (1800 - 800), not the whole 1800.
void RentalNoteStoreTest::givenBackIsCreditedAtTheRentTakenIn()
{
    TestDb t;
    fx::addReferenceData(t.db());
    const common::Session session = fx::user();
    RentalNoteStore store(t.db(), session);
    fx::saved(store.save(fx::note(kRent, {fx::line(fx::kTube, "6", 1000, fx::kStore, 0.1),
                                          fx::line(fx::kClamp, "GB", 10, fx::kStore, 0.5)})));
    // Another lessor's and another site's rents are not this one's.
    RentalNote other = fx::note(kRent, {fx::line(fx::kTube, "6", 5, fx::kStore, 9)});
    other.lessor = fx::kOtherLessor;
    fx::saved(store.save(other));

    // A rent of 0 stands for none typed, and the save fills it in from the rent-in. The second
    // line has 0.3 typed, which differs from the 0.5 it was taken in at.
    RentalNote back = fx::note(kBack, {fx::line(fx::kTube, "6", 1000, fx::kStore, 0),
                                       fx::line(fx::kClamp, "GB", 4, fx::kStore, 0.3)});
    back.dateText = QStringLiteral("2024-03-11");
    QCOMPARE(store.rentedAt(fx::kSite, fx::kLessor, fx::kTube, "6", QDate(2024, 3, 11)), std::optional<double>(0.1));
    // On this day the tubes had not been taken in yet, so there is no rent to find.
    QCOMPARE(store.rentedAt(fx::kSite, fx::kLessor, fx::kTube, "6", QDate(2024, 2, 28)), std::nullopt);
    QCOMPARE(store.rentedAt(fx::kOtherSite, fx::kLessor, fx::kTube, "6", QDate(2024, 3, 11)), std::nullopt);
    const QString number = fx::saved(store.save(back));
    const platform::Rows rents =
        t->query(QStringLiteral("SELECT 日租金 FROM 租赁明细表 WHERE 编号 = ? ORDER BY 行ID"), {number});
    QCOMPARE(rents.at(0, 0).toDouble(), 0.1);
    QCOMPARE(rents.at(1, 0).toDouble(), 0.3);   // a typed rent stays

    rentals::RentSettlementStore settlement(t.db(), session);
    rentals::Settlement result;
    rentals::SettlementRequest request;
    request.lessor = fx::kLessor;
    request.site = fx::kSite;
    request.end = QStringLiteral("2024-03-19");
    // No refusal means that the settlement was worked out into result.
    QVERIFY(!settlement.settleIntoWorkTable(request, &result));
    // 1 to 19 March is 18 days and 11 to 19 March is 8. The tubes give 1800 - 800 and the clamps
    // 10 × 0.5 × 18 = 90 less 4 × 0.3 × 8 = 9.6, together 1080.4.
    QCOMPARE(result.amount, 1800.0 - 800.0 + 10 * 0.5 * 18 - 4 * 0.3 * 8);
}

// 10 tubes taken in on 1 March and 4 of them given back on the 5th; each
// step either leaves what is out at nothing or more on every day, or is
// refused naming the material, the day and what was out, and changes
// nothing: rent would otherwise fall below nothing a day at a time.
void RentalNoteStoreTest::nothingIsGivenBackBeyondWhatIsOut_data()
{
    QTest::addColumn<QString>("step");
    QTest::addColumn<QString>("refusal");   // empty: saved
    // The message is filled with the material, the day on which the balance would break, the
    // quantity given back and what was out before it.
    const auto beyond = [](const char* day, double back, double out) {
        return RentalNoteStore::kMoreThanOut.arg(fx::kTube, QStringLiteral("6"), QString::fromLatin1(day),
                                                 common::plainNumber(back), common::plainNumber(out));
    };
    QTest::newRow("the rest given back") << "back:6" << QString();
    QTest::newRow("more than the rest") << "back:7" << beyond("2024-03-06", 7, 6);
    QTest::newRow("given back before it was taken in") << "back before:1" << beyond("2024-02-28", 1, 0);
    // 50 clamps lie in stock, but none were taken in on rent from this lessor, so 0 are out. The
    // stock figure doesn't count here.
    QTest::newRow("another material is not this one's")
        << "other back:1" << RentalNoteStore::kMoreThanOut.arg(fx::kClamp, QStringLiteral("GB"), QStringLiteral("2024-03-06"), QStringLiteral("1"), QStringLiteral("0"));
    // The day named is that of the return on the 5th, where the shortage would arise, and not the
    // day of the note being deleted.
    QTest::newRow("the rent-in deleted under its return") << "delete" << beyond("2024-03-05", 4, 0);
    QTest::newRow("the rent-in cut below its return") << "cut:3" << beyond("2024-03-05", 4, 3);
    QTest::newRow("the rent-in cut to its return") << "cut:4" << QString();
    // What was out is 10 and not 6: the return's own stored 4 is set aside while its new quantity
    // is checked.
    QTest::newRow("the return enlarged beyond it") << "more back:11" << beyond("2024-03-05", 11, 10);
}

void RentalNoteStoreTest::nothingIsGivenBackBeyondWhatIsOut()
{
    QFETCH(QString, step);
    QFETCH(QString, refusal);
    TestDb t;
    fx::addReferenceData(t.db());
    const common::Session session = fx::user();
    RentalNoteStore store(t.db(), session);
    const QString rentIn = fx::saved(store.save(fx::note(kRent, {fx::line(fx::kTube, "6", 10)})));
    RentalNote firstBack = fx::note(kBack, {fx::line(fx::kTube, "6", 4)});
    firstBack.dateText = QStringLiteral("2024-03-05");
    const QString back = fx::saved(store.save(firstBack));
    const double stock = bothRows(t.db());
    const QString lines = storedLines(t.db());

    // The step "delete" has no colon, so this becomes 0 and isn't used.
    const double quantity = step.section(u':', 1).toDouble();
    common::Refusal refused;
    if (step == QStringLiteral("delete")) {
        refused = store.remove(rentIn, shown(store, rentIn).version).refusal;
    } else if (step.startsWith(QStringLiteral("cut"))) {
        RentalNote cut = shown(store, rentIn);
        cut.lines[0].total = quantity;
        refused = store.save(cut).refusal;
    } else if (step.startsWith(QStringLiteral("more back"))) {
        // Here the return itself is edited and keeps its date of the 5th, while the last branch
        // enters a further return.
        RentalNote more = shown(store, back);
        more.lines[0].total = quantity;
        refused = store.save(more).refusal;
    } else {
        RentalNote next = fx::note(kBack, {fx::line(step.startsWith(QStringLiteral("other")) ? fx::kClamp : fx::kTube,
                                                    step.startsWith(QStringLiteral("other")) ? "GB" : "6", quantity)});
        // The day before the rent-in tests the order of dates; the 6th comes after the first
        // return, when 6 tubes are out.
        next.dateText = step.contains(QStringLiteral("before")) ? QStringLiteral("2024-02-28") : QStringLiteral("2024-03-06");
        refused = store.save(next).refusal;
    }
    QCOMPARE(refused.message, refusal);
    if (refusal.isEmpty())
        return;
    // The refusal points to the lines, and the stored lines and the stock must then match what was
    // read before the step.
    QCOMPARE(refused.field, QStringLiteral("lines"));
    QCOMPARE(storedLines(t.db()), lines);
    QCOMPARE(bothRows(t.db()), stock);
}

// A return of all that is out and the delete of its rent-in, at once on
// two workstations: each alone goes through, together the second to come
// is refused, and nothing stays given back that was never out.
void RentalNoteStoreTest::aReturnAndTheDeleteOfItsRentInAtOnce()
{
    TestDb t;
    fx::addReferenceData(t.db());
    const common::Session session = fx::user();
    RentalNoteStore first(t.db(), session);
    const QString rentIn = fx::saved(first.save(fx::note(kRent, {fx::line(fx::kTube, "6", 10)})));
    // Read before the workstations start, so the delete works from a screen that was current at
    // that moment.
    const QString version = shown(first, rentIn).version;
    QString refusals[2];
    const QStringList failures = runWorkstations(t, 2, [&](Db& db, int index) {
        // Each workstation has its own connection and store, so they meet only in the database.
        RentalNoteStore store(db, session);
        refusals[index] = index == 0 ? store.save(fx::note(kBack, {fx::line(fx::kTube, "6", 10)})).refusal.message
                                     : store.remove(rentIn, version).refusal.message;
    });
    // Two empty strings: neither workstation reported an error. A refusal is a normal outcome and
    // is kept in refusals.
    QCOMPARE(failures, QStringList(2));
    // Exactly one goes through. If the return is first, the delete would leave 10 given back with
    // 0 out; if the delete is first, the return finds nothing out.
    QCOMPARE(int(refusals[0].isEmpty()) + int(refusals[1].isEmpty()), 1);
    // Both notes, or neither when the delete came first.
    QCOMPARE(t->scalar(QStringLiteral("SELECT COUNT(DISTINCT 编号) FROM 租赁明细表")).toInt(), refusals[1].isEmpty() ? 0 : 2);
}

void RentalNoteStoreTest::workstationsDrawDistinctNumbersAndLoseNoUpdate()
{
    TestDb t;
    fx::addReferenceData(t.db());
    const common::Session session = fx::user();
    QString numbers[4];
    const QStringList failures = runWorkstations(t, 4, [&](Db& db, int index) {
        RentalNoteStore store(db, session);
        // The totals differ, 10 to 13, so a lost posting would show in the sum and tell which one
        // was missing.
        numbers[index] = fx::saved(store.save(fx::note(kRent, {fx::line(fx::kTube, "6", 10 + index)})));
    });
    QCOMPARE(failures, QStringList(4));
    // A set drops repeats, so a size of 4 means that no two workstations were given the same
    // number.
    QCOMPARE(QSet<QString>({numbers[0], numbers[1], numbers[2], numbers[3]}).size(), 4);
    // 100 + 46 = 146. If two saves had read the same old stock and each written its own result,
    // one addition would be missing.
    QCOMPARE(fx::stock(t.db(), fx::kTube, "6"), 100.0 + 10 + 11 + 12 + 13);
}

// The class with Q_OBJECT is declared in this .cpp file, so the moc file is included at the end,
// after the full class.
QUARROW_TEST(RentalNoteStoreTest)
#include "rental_note_store_test.moc"
