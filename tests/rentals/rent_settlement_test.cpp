/*
 * Checks how rent is settled over a period: a line counts quantity times daily rent times the days
 * from its date, or from the start if that is later, to the end, less the days inside a discount
 * window, and returns are subtracted from rent-ins. Some tests call the calculation directly with
 * dates; others run a store against a test database and read the session's work table back. The
 * stores report success as an empty result, hence the negated calls, and fill a second result
 * through a pointer. The balance tests sum quantities rented and returned instead of money.
 */
#include "rentals/rent_settlement.h"
#include "rentals/rental_balance.h"

#include "common/document_lines.h"
#include "common/work_table.h"
#include "rental_fixtures.h"
#include "test_db.h"
#include "test_registry.h"

#include <QTest>

using rentals::RentSettlementStore;
using rentals::Settlement;
using rentals::SettlementRequest;
namespace fx = rental_fixtures;

// Lets SettlementRequest be a QTest data column; the macro has to stand at global scope, ahead of
// the first addColumn or QFETCH that uses the type.
Q_DECLARE_METATYPE(rentals::SettlementRequest)

namespace {

QDate march(int day)
{
    return QDate(2024, 3, day);
}

SettlementRequest request(const QString& start, const QString& end, const QString& discountStart = {},
                          const QString& discountEnd = {})
{
    return {fx::kLessor, fx::kSite, start, end, discountStart, discountEnd};
}

// Rent-in 100 at 0.02 on 1 March, return 40 on `returnDay`.
void rentAndReturn(platform::Db& db, const QString& returnDay = QStringLiteral("2024-03-11"))
{
    fx::addLine(db, "2024-03-01", rentals::kRentIn, fx::kTube, 100, 0.02);
    fx::addLine(db, returnDay, rentals::kGiveBack, fx::kTube, 40, 0.02);
}

// 日期/业务类型/天数/总额 of every work-table row, in its order.
QStringList workRows(platform::Db& db, const common::Session& session, const QString& order)
{
    // order is a column name put into the SQL as text, since identifiers cannot be bound as
    // parameters. The table name comes from the session, so it has to be the session the store was
    // built with.
    const platform::Rows rows = db.query(QStringLiteral("SELECT 日期, 业务类型, 天数, 总额 FROM %1 ORDER BY %2")
                                             .arg(session.userTempTable(), order));
    QStringList result;
    for (int i = 0; i < rows.size(); ++i)
        result << QStringLiteral("%1/%2/%3/%4")
                      .arg(common::readDate(rows.at(i, 0)).toString(QStringLiteral("dd")), rows.at(i, 1).toString())
                      .arg(rows.at(i, 2).toDouble())
                      .arg(rows.at(i, 3).toDouble());
    return result;
}

} // namespace

class RentSettlementTest : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void settlementCases_data();
    void settlementCases();
    void discountWindow_data();
    void discountWindow();
    void datesAreCheckedNamingTheirField_data();
    void datesAreCheckedNamingTheirField();
    void itemTotalsBelongToOneRun();
    void summaryMergesEqualLines();
    void amountsAreKeptInCents_data();
    void amountsAreKeptInCents();
    void balanceList_data();
    void balanceList();
    void balanceEndDefaultsToToday();
};

void RentSettlementTest::settlementCases_data()
{
    QTest::addColumn<QString>("start");
    QTest::addColumn<QString>("discountStart");
    QTest::addColumn<QString>("discountEnd");
    QTest::addColumn<QString>("returnDay");
    QTest::addColumn<QStringList>("rows");
    QTest::addColumn<double>("amount");
    // Days are the end minus the line's date, so the rent-in on the 1st has 31 − 1 = 30: 100 ×
    // 0.02 × 30 = 60. The return on the 11th has 20: 40 × 0.02 × 20 = 16. The net is 44.
    QTest::newRow("no discount") << "" << "" << "" << "2024-03-11"
                                 << QStringList{"01/租/30/60", "11/还/20/16"} << 44.0;
    // The window from 5 to 14 March is 9 days. The rent-in loses all of them, 30 − 9 = 21; the
    // return on the 11th loses just the 3 up to the 14th, 20 − 3 = 17.
    QTest::newRow("discount 5 to 14 March") << "" << "2024-03-05" << "2024-03-14" << "2024-03-11"
                                            << QStringList{"01/租/21/42", "11/还/17/13.6"} << 28.4;
    // The line dated on the start is carried over, not counted again.
    QTest::newRow("from 10 March") << "2024-03-10" << "" << "" << "2024-03-20"
                                   << QStringList{"10/租/21/42", "20/还/11/8.8"} << 33.2;
    // The earlier rent-in is shown under the start date, so both rows carry the 11th and both run
    // 20 days: 40 − 16 = 24.
    QTest::newRow("start on a line's day") << "2024-03-11" << "" << "" << "2024-03-11"
                                           << QStringList{"11/租/20/40", "11/还/20/16"} << 24.0;
    QTest::newRow("line on the end date") << "" << "" << "" << "2024-03-31"
                                          << QStringList{"01/租/30/60", "31/还/0/0"} << 60.0;
}

void RentSettlementTest::settlementCases()
{
    QFETCH(QString, start);
    QFETCH(QString, discountStart);
    QFETCH(QString, discountEnd);
    QFETCH(QString, returnDay);
    QFETCH(QStringList, rows);
    QFETCH(double, amount);
    TestDb t;
    fx::addReferenceData(t.db());
    rentAndReturn(t.db(), returnDay);
    // Lines of another lessor, another site or after the end stay out.
    fx::addLine(t.db(), "2024-03-02", rentals::kRentIn, fx::kTube, 500, 1, fx::kOtherLessor);
    fx::addLine(t.db(), "2024-03-02", rentals::kRentIn, fx::kTube, 500, 1, fx::kLessor, fx::kOtherSite);
    fx::addLine(t.db(), "2024-04-01", rentals::kRentIn, fx::kTube, 500, 1);
    const common::Session session = fx::user();
    RentSettlementStore store(t.db(), session);
    Settlement s;
    QVERIFY(!store.settleIntoWorkTable(request(start, "2024-03-31", discountStart, discountEnd), &s));
    QCOMPARE(workRows(t.db(), session, QStringLiteral("ID")), rows);
    QCOMPARE(s.amount, amount);
    // Entry 0 holds the tube totals. They count quantities, so they stay 100, 40 and 60 in every
    // row, whatever the start or the discount.
    QCOMPARE(s.items[0].rentedIn, 100.0);
    QCOMPARE(s.items[0].returned, 40.0);
    QCOMPARE(s.items[0].difference, 60.0);
}

void RentSettlementTest::discountWindow_data()
{
    QTest::addColumn<QString>("start");
    QTest::addColumn<int>("discountFrom");
    QTest::addColumn<int>("discountTo");
    // A windowDays of −1 stands for no window at all, which differs from a window of 0 days; in
    // both cases nothing is deducted.
    QTest::addColumn<int>("windowDays");
    QTest::addColumn<double>("rentInDays");
    // The Part's rules, settlement end 31 March.
    QTest::newRow("inside, no start") << "" << 5 << 14 << 9 << 21.0;
    QTest::newRow("past the end, no start") << "" << 20 << 40 << 11 << 19.0;   // window 20..31
    QTest::newRow("after the end") << "" << 32 << 40 << -1 << 30.0;
    QTest::newRow("start after the discount") << "2024-03-20" << 5 << 14 << -1 << 11.0;
    QTest::newRow("start before, inside") << "2024-03-02" << 5 << 14 << 9 << 20.0;
    QTest::newRow("start, discount past the end") << "2024-03-02" << 20 << 40 << 11 << 18.0;
    // Where the rules say nothing: the discount period cut to the settlement period.
    QTest::newRow("discount end on the settlement end") << "" << 5 << 31 << 26 << 4.0;
    QTest::newRow("discount start on the settlement end") << "" << 31 << 40 << 0 << 30.0;
    // The window is cut at the settlement start: 10 to 14 March is 4 days, and of the 21 days from
    // the 10th 17 remain.
    QTest::newRow("discount from before the start") << "2024-03-10" << 5 << 14 << 4 << 17.0;
    QTest::newRow("one-day discount") << "" << 5 << 5 << 0 << 30.0;
}

void RentSettlementTest::discountWindow()
{
    QFETCH(QString, start);
    QFETCH(int, discountFrom);
    QFETCH(int, discountTo);
    QFETCH(int, windowDays);
    QFETCH(double, rentInDays);
    // Day numbers may pass 31: addDays turns 32 into 1 April and 40 into 9 April, where
    // QDate(2024, 3, 40) would be invalid.
    const QDate from = march(1).addDays(discountFrom - 1);
    const QDate to = march(1).addDays(discountTo - 1);
    // An empty text gives an invalid QDate, the form in which the calculation is told that there
    // is no start.
    const QDate settleStart = QDate::fromString(start, Qt::ISODate);
    const std::optional<rentals::DiscountWindow> window = rentals::discountWindow(settleStart, march(31), from, to);
    QCOMPARE(window ? window->days : -1, windowDays);
    const Settlement s = rentals::settle({{march(1), rentals::kRentIn, fx::kTube, 100, 0.02, 0, 0}}, settleStart, march(31),
                                         window);
    QCOMPARE(s.lines.front().days, rentInDays);
}

void RentSettlementTest::datesAreCheckedNamingTheirField_data()
{
    QTest::addColumn<SettlementRequest>("given");
    QTest::addColumn<QString>("field");
    // A discount needs both dates; the field named is the missing one, not the one given.
    QTest::newRow("discount end alone") << request("", "2024-03-31", "", "2024-03-05") << "discountStart";
    QTest::newRow("discount start alone") << request("", "2024-03-31", "2024-03-05", "") << "discountEnd";
    QTest::newRow("no end") << request("", " ") << "end";
    QTest::newRow("bad start") << request("2024-02-30", "2024-03-31") << "start";
    QTest::newRow("bad end") << request("", "31.3.") << "end";
    QTest::newRow("bad discount end") << request("", "2024-03-31", "2024-03-05", "x") << "discountEnd";
    QTest::newRow("start after end") << request("2024-04-01", "2024-03-31") << "start";
    QTest::newRow("discount reversed") << request("", "2024-03-31", "2024-03-09", "2024-03-05") << "discountStart";
    QTest::newRow("start on the end") << request("2024-03-31", "2024-03-31") << "";
}

void RentSettlementTest::datesAreCheckedNamingTheirField()
{
    QFETCH(SettlementRequest, given);
    QFETCH(QString, field);
    rentals::SettlementDates dates;
    const std::optional<common::Refusal> problem = rentals::settlementDatesProblem(given, &dates);
    QCOMPARE(problem ? problem->field : QString(), field);
    QVERIFY(!problem || !problem->message.isEmpty());
}

void RentSettlementTest::itemTotalsBelongToOneRun()
{
    TestDb t;
    fx::addReferenceData(t.db());
    const QString joint = QStringLiteral("对接扣件");
    const QString turning = QStringLiteral("转向扣件");
    fx::addLine(t.db(), "2024-03-01", rentals::kRentIn, joint, 30, 0.01);
    fx::addLine(t.db(), "2024-03-01", rentals::kRentIn, turning, 10, 0.01);
    fx::addLine(t.db(), "2024-03-02", rentals::kGiveBack, turning, 7.5, 0.01);
    // Belongs to the other lessor: the first run must leave it out, and the second run finds
    // nothing else.
    fx::addLine(t.db(), "2024-03-03", rentals::kGiveBack, fx::kTube, 3, 0.02, fx::kOtherLessor);
    const common::Session session = fx::user();
    RentSettlementStore store(t.db(), session);
    Settlement s;
    QVERIFY(!store.settleIntoWorkTable(request("", "2024-03-31"), &s));
    // The entries have fixed places: 0 is the tube, 2 is 对接扣件 and 3 is 转向扣件.
    QCOMPARE(s.items[2].rentedIn, 30.0);
    QCOMPARE(s.items[3].difference, 2.0);   // 2.5 to the even neighbour
    // Another lessor's run: nothing of the first stays; returns only go negative.
    SettlementRequest other = request("", "2024-03-31");
    other.lessor = fx::kOtherLessor;
    // s is passed in again still holding the first run's totals, so a run that merely added to it
    // would leave 30 in entry 2.
    QVERIFY(!store.settleIntoWorkTable(other, &s));
    QCOMPARE(s.items[2].rentedIn, 0.0);
    QCOMPARE(s.items[2].difference, 0.0);
    QCOMPARE(s.items[0].difference, -3.0);
    // From 3 to 31 March is 28 days; with no rent-in against it, the return makes the whole amount
    // negative, −1.68.
    QCOMPARE(s.amount, -(3 * 0.02 * 28));
    // Nothing to settle: the message, the work table as it was.
    other.lessor = QStringLiteral("无此租赁商");
    QCOMPARE(store.settleIntoWorkTable(other, &s)->message, RentSettlementStore::kNothingFound);
    // The single row is the other lessor's return from the run before, so the refused run neither
    // cleared nor filled the table.
    QCOMPARE(common::WorkTable(t.db(), session).rowCount(), 1);
}

void RentSettlementTest::summaryMergesEqualLines()
{
    TestDb t;
    fx::addReferenceData(t.db());
    fx::addLine(t.db(), "2024-03-01", rentals::kRentIn, fx::kTube, 60, 0.02);
    fx::addLine(t.db(), "2024-03-01", rentals::kRentIn, fx::kTube, 40, 0.02);
    fx::addLine(t.db(), "2024-03-01", rentals::kRentIn, fx::kClamp, 10, 0.01);
    fx::addLine(t.db(), "2024-03-01", rentals::kRentIn, fx::kClamp, 10, 0.03);
    fx::addLine(t.db(), "2024-03-11", rentals::kGiveBack, fx::kTube, 40, 0.02);
    const common::Session session = fx::user();
    RentSettlementStore store(t.db(), session);
    Settlement s;
    // The start plays no part in the summary.
    QVERIFY(!store.summaryIntoWorkTable(request("2024-03-20", "2024-03-31", "2024-03-05", "2024-03-14"), &s));
    // Sorted like this, rows 0 and 1 are the two clamp lines, kept apart by their daily rent, row
    // 2 is the merged tubes and row 3 the return.
    const platform::Rows rows = t->query(QStringLiteral("SELECT 品名, zl, 日租金, 天数, 总额 FROM %1 ORDER BY 日期, 品名, 日租金")
                                             .arg(session.userTempTable()));
    QCOMPARE(rows.size(), 4);
    QCOMPARE(rows.at(0, 1).toDouble(), 10.0);
    QCOMPARE(rows.at(2, 0).toString(), fx::kTube);
    QCOMPARE(rows.at(2, 1).toDouble(), 100.0);
    // Counted from 1 March, 30 − 9 = 21; the requested start of 20 March would have given 11.
    QCOMPARE(rows.at(2, 3).toDouble(), 21.0);
    QCOMPARE(rows.at(3, 3).toDouble(), 17.0);
    // 42 for the tubes less 13.6 for the return, plus 2.1 and 6.3 for the clamps, is 36.8.
    QCOMPARE(s.amount, 42 - 13.6 + 10 * 0.01 * 21 + 10 * 0.03 * 21);
}

void RentSettlementTest::amountsAreKeptInCents_data()
{
    QTest::addColumn<bool>("summary");
    QTest::newRow("detail") << false;
    QTest::newRow("summary") << true;
}

// 总额 is money: 1 × 0.0335 × 30 days is 1.005, held as 1.01 on its line,
// and the settlement adds the lines as held (2.02, not 2.01).
void RentSettlementTest::amountsAreKeptInCents()
{
    QFETCH(bool, summary);
    TestDb t;
    fx::addReferenceData(t.db());
    fx::addLine(t.db(), "2024-03-01", rentals::kRentIn, fx::kTube, 1, 0.0335);
    // A second item rather than a second tube: the summary would merge two equal tube lines into
    // one of 2 × 0.0335 × 30 = 2.01, and the sum of rounded lines could not be told apart.
    fx::addLine(t.db(), "2024-03-01", rentals::kRentIn, fx::kClamp, 1, 0.0335);
    const common::Session session = fx::user();
    RentSettlementStore store(t.db(), session);
    Settlement s;
    const SettlementRequest r = request("", "2024-03-31");
    QVERIFY(!(summary ? store.summaryIntoWorkTable(r, &s) : store.settleIntoWorkTable(r, &s)));
    QCOMPARE(workRows(t.db(), session, QStringLiteral("品名")), (QStringList{"01/租/30/1.01", "01/租/30/1.01"}));
    QCOMPARE(s.amount, 2.02);
}

void RentSettlementTest::balanceList_data()
{
    QTest::addColumn<QString>("lines");   // kind:total;...
    QTest::addColumn<QString>("expected");   // 归还/租赁/剩余
    QTest::newRow("rented and returned") << "租:10;还:4" << "4/10/6";
    QTest::newRow("rented only") << "租:10" << "0/10/10";
    QTest::newRow("returned only") << "还:3" << "3/0/-3";
    QTest::newRow("more returned") << "租:5;还:7" << "7/5/-2";
    // The two sums keep their decimals and the difference is rounded to three: 1.23456 − 0.1 =
    // 1.13456 becomes 1.135.
    QTest::newRow("three decimals") << "租:1.23456;还:0.1" << "0.1/1.23456/1.135";
}

void RentSettlementTest::balanceList()
{
    QFETCH(QString, lines);
    QFETCH(QString, expected);
    TestDb t;
    fx::addReferenceData(t.db());
    for (const QString& entry : lines.split(u';')) {
        const QStringList parts = entry.split(u':');
        fx::addLine(t.db(), "2024-03-05", parts[0], fx::kTube, parts[1].toDouble(), 0.02);
    }
    // Before the period, another spec, another lessor, a foreign site: rows or nothing of their own.
    fx::addLine(t.db(), "2024-02-01", rentals::kRentIn, fx::kTube, 99, 0.02);
    fx::addLine(t.db(), "2024-03-05", rentals::kRentIn, fx::kTube, 2, 0.02, fx::kLessor, fx::kSite, "3");
    fx::addLine(t.db(), "2024-03-05", rentals::kRentIn, fx::kTube, 2, 0.02, fx::kOtherLessor);
    fx::addLine(t.db(), "2024-03-05", rentals::kRentIn, fx::kTube, 2, 0.02, fx::kLessor, fx::kForeignSite);
    const common::Session session = fx::user();
    rentals::RentalBalanceStore store(t.db(), session);
    rentals::BalancePeriod period;
    QVERIFY(!store.buildWorkTable({{}, {}, "2024-03-01", "2024-03-31"}, &period));
    const platform::Rows rows =
        t->query(QStringLiteral("SELECT 姓名, 规格, 归还数量, 租赁数量, 剩余数量 FROM %1 ORDER BY 姓名, 规格")
                     .arg(session.userTempTable()));
    // The three rows are the lessor's spec 6, the lessor's spec 3 and the other lessor's line. The
    // foreign site adds none, and its 2 must not show in the spec 6 figures either.
    QCOMPARE(rows.size(), 3);
    QString found;
    for (int i = 0; i < rows.size(); ++i)
        if (rows.at(i, 0).toString() == fx::kLessor && rows.at(i, 1).toString() == QStringLiteral("6"))
            found = QStringLiteral("%1/%2/%3").arg(rows.at(i, 2).toDouble()).arg(rows.at(i, 3).toDouble()).arg(
                rows.at(i, 4).toDouble());
    QCOMPARE(found, expected);
}

void RentSettlementTest::balanceEndDefaultsToToday()
{
    TestDb t;
    fx::addReferenceData(t.db());
    // The test takes its dates from the server's day, as the store's default end does, so a
    // differing local clock cannot upset it.
    const QDate today = t->serverToday();
    fx::addLine(t.db(), today.toString(Qt::ISODate), rentals::kRentIn, fx::kTube, 5, 0.02);
    // Dated tomorrow: a remaining quantity of 12 instead of 5 would mean that the default end was
    // not applied.
    fx::addLine(t.db(), today.addDays(1).toString(Qt::ISODate), rentals::kRentIn, fx::kTube, 7, 0.02);
    const common::Session session = fx::user();
    rentals::RentalBalanceStore store(t.db(), session);
    rentals::BalancePeriod period;
    QVERIFY(!store.buildWorkTable({fx::kLessor, fx::kSite, "", ""}, &period));
    QCOMPARE(period.end, today);
    QVERIFY(!period.start.isValid());
    QCOMPARE(t->scalar(QStringLiteral("SELECT 剩余数量 FROM %1").arg(session.userTempTable())).toDouble(), 5.0);
    // Month 13 is refused under the field end, not replaced by today as an empty end is.
    QCOMPARE(store.buildWorkTable({{}, {}, "", "2024-13-01"}, &period)->field, QStringLiteral("end"));
}

QUARROW_TEST(RentSettlementTest)
#include "rent_settlement_test.moc"
