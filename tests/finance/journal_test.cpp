#include "finance/journal.h"

#include "finance_fixtures.h"
#include "test_db.h"
#include "test_registry.h"

#include <QTest>

using finance::Book;
using finance::BookKind;
using finance::Journal;
namespace fx = finance_fixtures;

namespace {

const Book kCash{BookKind::Cash, fx::kSite};
const Book kBank{BookKind::Bank, fx::kAccount};

} // namespace

class JournalTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    // A year with movement only in March and June: the opening is the base
    // plus every row before 1 January; the months are numbered as listed and
    // June runs on from March; June's days start from March's balance.
    void yearWithMarchAndJune()
    {
        TestDb t;
        platform::Db& db = t.db();
        fx::addOpening(db, fx::kSite, 1000);
        fx::post(db, QDate(2023, 12, 31), 200, 0);
        fx::post(db, QDate(2024, 3, 4), 500, 0);
        fx::post(db, QDate(2024, 3, 9), 0, 100);
        fx::post(db, QDate(2024, 6, 1), 0, 50);
        fx::post(db, QDate(2024, 6, 1), 0, 30.25);
        fx::post(db, QDate(2024, 6, 20), 10, 0);
        // Not this book: another site, and a bank row of the site.
        fx::post(db, QDate(2024, 4, 1), 999, 0, common::kCashWay, QStringLiteral("X"), fx::kOtherSite);
        fx::post(db, QDate(2024, 4, 1), 999, 0, QStringLiteral("支票"), QStringLiteral("Y"), fx::kSite, fx::kAccount);

        Journal journal(db);
        const finance::MonthTable year = journal.monthTable(kCash, 2024, std::nullopt);
        QCOMPARE(year.opening, 1200.0);
        QCOMPARE(year.months.size(), size_t(2));
        QCOMPARE(year.months[0].number, 1);
        QCOMPARE(year.months[0].month, 3);
        QCOMPARE(year.months[0].balance, 1600.0);
        QCOMPARE(year.months[1].number, 2);
        QCOMPARE(year.months[1].month, 6);
        QCOMPARE(year.months[1].moneyOut, 80.25);
        QCOMPARE(year.months[1].balance, 1529.75);

        // The day and movement chain: the first day from the month before,
        // every later day from the day before it.
        const finance::DayTable june = journal.dayTable(kCash, finance::journalPeriod(2024, 6), year.months[0].balance);
        QCOMPARE(june.days.size(), size_t(2));
        QCOMPARE(june.days[0].day, QDate(2024, 6, 1));
        QCOMPARE(june.days[0].balance, 1519.75);
        QCOMPARE(june.days[1].balance, 1529.75);
        QCOMPARE(june.totalOut, 80.25);
        const finance::MovementTable first = journal.movements(kCash, june.days[0].day, year.months[0].balance);
        QCOMPARE(first.movements.size(), size_t(2));
        QCOMPARE(first.movements[0].balance, 1550.0);
        QCOMPARE(first.movements[1].balance, 1519.75);
        const finance::MovementTable second = journal.movements(kCash, june.days[1].day, june.days[0].balance);
        QCOMPARE(second.movements[0].balance, june.days[1].balance);

        // A year without rows: the opening alone.
        const finance::MonthTable empty = journal.monthTable(kCash, 2025, std::nullopt);
        QCOMPARE(empty.opening, 1529.75);
        QVERIFY(empty.months.empty());
    }

    // December runs from 1 December up to, not including, 1 January; a
    // single month is listed even without movement.
    void decemberBounds()
    {
        TestDb t;
        platform::Db& db = t.db();
        fx::post(db, QDate(2024, 11, 30), 1, 0);
        fx::post(db, QDate(2024, 12, 1), 10, 0);
        fx::post(db, QDate(2024, 12, 31), 100, 0);
        fx::post(db, QDate(2025, 1, 1), 1000, 0);
        Journal journal(db);
        const finance::MonthTable december = journal.monthTable(kCash, 2024, 12);
        QCOMPARE(december.opening, 1.0);
        QCOMPARE(december.months.size(), size_t(1));
        QCOMPARE(december.months[0].moneyIn, 110.0);
        QCOMPARE(december.months[0].balance, 111.0);
        const finance::MonthTable july = journal.monthTable(kCash, 2024, 7);
        QCOMPARE(july.months.size(), size_t(1));
        QCOMPARE(july.months[0].moneyIn, 0.0);
        QCOMPARE(july.months[0].balance, 0.0);
        QCOMPARE(finance::monthPeriod(QDate(2024, 12, 5)).end, QDate(2025, 1, 1));
        const finance::DayTable none = journal.dayTable(kCash, finance::journalPeriod(2024, 7), 1);
        QVERIFY(none.days.empty());
        QVERIFY(none.hasTotals);
    }

    // Balances are rounded to cents at every step: 0.1 + 0.2 is 0.3, and a
    // long chain of thirds does not drift.
    void balancesRoundToCents()
    {
        TestDb t;
        platform::Db& db = t.db();
        fx::post(db, QDate(2024, 2, 1), 0.1, 0);
        fx::post(db, QDate(2024, 2, 1), 0.2, 0);
        for (int i = 0; i < 3; ++i)
            fx::post(db, QDate(2024, 2, 2), 0, 0.333);
        Journal journal(db);
        const finance::MovementTable day1 = journal.movements(kCash, QDate(2024, 2, 1), 0);
        QCOMPARE(day1.movements[1].balance, 0.3);
        const finance::MovementTable day2 = journal.movements(kCash, QDate(2024, 2, 2), 0.3);
        QCOMPARE(day2.movements[2].balance, -0.69);
        QCOMPARE(day2.totalOut, 0.99);
    }

    // The bank book: every row of the account not paid in cash, whatever its
    // site, from the account's 帐户余额; no totals row for a month without days.
    void bankBookOfAnAccount()
    {
        TestDb t;
        platform::Db& db = t.db();
        fx::addAccount(db, QStringLiteral("ZH001"), fx::kAccount, 5000);
        fx::post(db, QDate(2024, 3, 1), 0, 300, QStringLiteral("网银"), QStringLiteral("A"), fx::kSite, fx::kAccount);
        fx::post(db, QDate(2024, 3, 2), 100, 0, QStringLiteral("支票"), QStringLiteral("B"), fx::kOtherSite, fx::kAccount);
        fx::post(db, QDate(2024, 3, 2), 999, 0, common::kCashWay, QStringLiteral("C"), fx::kSite, fx::kAccount);
        fx::post(db, QDate(2024, 3, 2), 999, 0, QStringLiteral("支票"), QStringLiteral("D"), fx::kSite, QStringLiteral("其它"));
        Journal journal(db);
        QCOMPARE(journal.openingBase(kBank), 5000.0);
        const finance::MonthTable march = journal.monthTable(kBank, 2024, 3);
        QCOMPARE(march.opening, 5000.0);
        QCOMPARE(march.months[0].balance, 4800.0);
        QVERIFY(!journal.dayTable(kBank, finance::journalPeriod(2024, 4), 4800).hasTotals);
        QCOMPARE(journal.openingBase({BookKind::Bank, QStringLiteral("没有的帐号")}), 0.0);
    }
};

QUARROW_TEST(JournalTest)
#include "journal_test.moc"
