#include "employees/employee_accounts.h"
#include "employees/employee_debt.h"
#include "employees/wage_rules.h"
#include "employees/wage_settlement_store.h"
#include "employees/wage_sheet_store.h"
#include "employees/wage_store.h"

#include "common/number_format.h"
#include "employee_fixtures.h"
#include "platform/db/schema.h"
#include "test_db.h"
#include "test_registry.h"

#include <QTest>

// A day's pay is fixed when a document pays it: a wage changed later
// prices only the days nothing paid, and what each proposer offers is what
// its own save accepts.
namespace days_paid_test {

using employees::WageSettlement;
using employees::WageSettlementStore;
using employees::WageSheetStore;
using employees::WageSlip;
using employees::WageSlipStore;
using platform::Db;
namespace fx = employee_fixtures;

const QString kPerson = QStringLiteral("李月工");

void setWage(Db& db, const QString& type, double base, const QString& number = QStringLiteral("YG001"))
{
    db.exec(QStringLiteral("UPDATE 员工表 SET 工资类型 = ?, 基本工资 = ? WHERE 编号 = ?"), {type, base, number});
}

// 李月工 the carpenter of the first site, paid `base` by `type`, owing `debt`.
void setUp(Db& db, const QString& type, double base, double debt = 0)
{
    fx::addSites(db);
    fx::addEmployee(db, "YG001", kPerson, fx::kSite, debt);
    setWage(db, type, base);
}

// A day each from `first` to `last`, kept under his number.
void attend(Db& db, const QDate& first, const QDate& last, const QString& number = QStringLiteral("YG001"),
            const QString& person = kPerson, const QString& site = fx::kSite)
{
    for (QDate day = first; day <= last; day = day.addDays(1))
        db.exec(QStringLiteral("INSERT INTO 员工考勤表(日期, 年, 月, 日, 工地名称, 部门, 姓名, 出勤, 加班, 员工编号) "
                               "VALUES (?, ?, ?, ?, ?, ?, ?, 1, 0, ?)"),
                {day, day.year(), day.month(), day.day(), site, fx::kTrade, person, number});
}

// A loan lent to him on `day` and passed.
void lend(Db& db, const QString& number, const QDate& day, double amount)
{
    db.exec(QStringLiteral("INSERT INTO 借款表(编号, 借款类别, 部门, 借款人, 员工编号, 借款金额, 工地名称, 日期, 状态, 级别) "
                           "VALUES (?, '借出', ?, ?, 'YG001', ?, ?, ?, 1, 0)"),
            {number, fx::kTrade, kPerson, amount, fx::kSite, day});
    platform::Transaction transaction(db);
    employees::changeEmployeeDebt(db, {fx::kSite, fx::kTrade, kPerson}, amount);
    transaction.commit();
}

// What his register proposes for a slip of the month, as its window
// does: his wage now, the days nothing paid where he is paid by the day,
// what he owes for 借款归还. Empty figures where it proposes none.
struct Proposed {
    QString days, pay, repayment;
};

Proposed slipProposal(WageSlipStore& store, int year, int month)
{
    const std::optional<employees::WagePresets> presets = store.presets(fx::kSite, kPerson);
    const std::optional<employees::MonthPay> pay = store.monthPay(fx::kSite, fx::kTrade, kPerson, year, month);
    const double days =
        employees::paidByTheDay(presets->wageType) ? store.attendanceDays(fx::kSite, fx::kTrade, kPerson, year, month).value_or(0) : 0;
    const std::optional<employees::SlipProposal> p =
        employees::proposedSlipPay({presets->wageType, days, presets->baseWage, 0, presets->openDebt, 0, pay});
    if (!p)
        return {};
    return {days == 0 ? QString() : common::plainNumber(days), common::plainNumber(p->pay), common::plainNumber(p->repayment)};
}

// A slip of his as the register's fields hold it after the proposal.
WageSlip slip(const QDate& date, int month, const Proposed& proposed, double base)
{
    WageSlip s;
    s.date = date.toString(Qt::ISODate);
    s.amount = proposed.pay;
    s.repayment = proposed.repayment;
    s.days = proposed.days;
    s.baseWage = common::plainNumber(base);
    s.person = kPerson;
    s.way = QStringLiteral("现金");
    s.department = fx::kTrade;
    s.site = fx::kSite;
    s.year = QString::number(date.year());
    s.month = QString::number(month);
    return s;
}

common::Answers yes()
{
    common::Answers answers;
    answers.answered = true;
    answers.yes.insert(WageSlipStore::kPaidBeforeQuestion);
    return answers;
}

// A slip saved as proposed, with no question asked.
QString savedAsProposed(WageSlipStore& store, const QDate& date, int month, double base)
{
    WageSlip s = slip(date, month, slipProposal(store, date.year(), month), base);
    const common::SaveOutcome outcome = store.save(s);
    if (!outcome.saved())
        qFatal("slip not saved: %s %s", qPrintable(outcome.refusal.message),
               qPrintable(outcome.questions.empty() ? QString() : outcome.questions.front().text));
    return outcome.number;
}

WageSettlement settlement(const QDate& date, const QString& typedDays = {})
{
    WageSettlement s;
    s.site = fx::kSite;
    s.department = fx::kTrade;
    s.person = kPerson;
    s.date = date.toString(Qt::ISODate);
    s.days = typedDays;
    s.way = QStringLiteral("现金");
    return s;
}

QString settled(WageSettlementStore& store, const WageSettlement& s)
{
    const common::SaveOutcome outcome = store.save(s);
    if (!outcome.saved())
        qFatal("settlement not saved: %s", qPrintable(outcome.refusal.message));
    return outcome.number;
}

double settledFigure(Db& db, const QString& number, const char* column)
{
    return db.scalar(QStringLiteral("SELECT %1 FROM 员工工资结算表 WHERE 编号 = ?").arg(QString::fromUtf8(column)), {number})
        .toDouble();
}

// What 应付, 已付 and 结算金额 of a settlement read, and what it turns into debt.
QString settlementFigures(const employees::SettlementFigures& f)
{
    return QStringList{common::plainNumber(f.days), common::plainNumber(f.payable), common::plainNumber(f.paid),
                       common::plainNumber(f.amount), common::plainNumber(f.overpaid)}
        .join(u'/');
}

// The line of his month, by hand and in the month's fill: days and pay.
QString lineOf(const std::optional<employees::WageSheetLine>& line)
{
    return line ? line->days + u'/' + line->amount : QString();
}

QString filledLine(WageSheetStore& sheets, int year, int month, const QString& person = kPerson)
{
    for (const employees::WageSheetLine& l : sheets.fill(fx::kSite, year, month).lines)
        if (l.person == person)
            return l.days + u'/' + l.amount;
    return {};
}

class WageDaysPaidTest : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void wageChangedAfterMonthsPaidInFull_data();
    void wageChangedAfterMonthsPaidInFull();
    void backDatedSettlementKeepsTheSlipsPrice();
    void wageChangedAfterAMidMonthSettlement_data();
    void wageChangedAfterAMidMonthSettlement();
    void payBeyondTheDaysIsAskedAndBecomesDebt_data();
    void payBeyondTheDaysIsAskedAndBecomesDebt();
    void slipWithholdsNoMoreThanItsPay();
    void manOfNoSiteIsTheSitesForHisDaysThere();
    void lateSettlementTakesNoDebtALaterDocumentTook_data();
    void lateSettlementTakesNoDebtALaterDocumentTook();
    void rowsStoredBeforeKeepWhatTheyPaid();
    void eachMonthRoundsOnItsOwn();
};

// 李月工, 6000 a month, worked 16 days of January and all 28 of February
// 2023, each month paid as proposed (3200, 5600). His wage is then
// changed: February proposes nothing more, by slip, line or fill, and the
// settlement of 03-31 finds the 44 days paid at what they were paid at:
// nothing to pay, and no debt when the wage went down.
void WageDaysPaidTest::wageChangedAfterMonthsPaidInFull_data()
{
    QTest::addColumn<QString>("type");
    QTest::addColumn<double>("base");
    QTest::newRow("raised to 6600") << "月工资" << 6600.0;
    QTest::newRow("lowered to 3000") << "月工资" << 3000.0;
    QTest::newRow("made 300 a day") << "日工资" << 300.0;
}

void WageDaysPaidTest::wageChangedAfterMonthsPaidInFull()
{
    QFETCH(QString, type);
    QFETCH(double, base);
    TestDb t;
    setUp(t.db(), employees::kMonthlyWage, 6000);
    attend(t.db(), QDate(2023, 1, 1), QDate(2023, 1, 16));
    attend(t.db(), QDate(2023, 2, 1), QDate(2023, 2, 28));
    const common::Session session = fx::user();
    WageSlipStore slips(t.db(), session);
    QCOMPARE(slipProposal(slips, 2023, 1).pay, QStringLiteral("3200"));
    savedAsProposed(slips, QDate(2023, 1, 31), 1, 6000);
    QCOMPARE(slipProposal(slips, 2023, 2).pay, QStringLiteral("5600"));
    const QString february = savedAsProposed(slips, QDate(2023, 2, 28), 2, 6000);

    setWage(t.db(), type, base);
    QCOMPARE(slipProposal(slips, 2023, 2).pay, QString());
    QCOMPARE(slips.noDayLeft(fx::kSite, fx::kTrade, kPerson, 2023, 2),
             std::optional<QString>(employees::kMonthPaidNoDays.arg(kPerson, fx::kSite)
                                        .arg(2023)
                                        .arg(2)
                                        .arg(employees::kMonthEarns.arg("28", "5600"), february, "5600")));
    WageSheetStore sheets(t.db(), session);
    QCOMPARE(lineOf(sheets.employeeLine(fx::kSite, 2023, 2, fx::kTrade, kPerson)), QStringLiteral("0/0"));
    QCOMPARE(filledLine(sheets, 2023, 2), QString());

    WageSettlementStore settlements(t.db(), session);
    QCOMPARE(settlementFigures(settlements.figures(settlement(QDate(2023, 3, 31)))), QStringLiteral("44/8800/8800/0/0"));
    const QString number = settled(settlements, settlement(QDate(2023, 3, 31)));
    QCOMPARE(settledFigure(t.db(), number, "结算金额"), 0.0);
    QCOMPARE(settledFigure(t.db(), number, "多付转欠款"), 0.0);
    QCOMPARE(fx::debtOf(t.db(), "YG001"), 0.0);
}

// 张日工's way: 300 a day, five January days paid 1500 by a slip of 01-31,
// then five February days; raised to 320. A settlement back-dated to 02-05
// prices the five days the slip paid at its 300 and the five nothing paid
// at 320: 3100, 1500 paid, 1600 to pay.
void WageDaysPaidTest::backDatedSettlementKeepsTheSlipsPrice()
{
    TestDb t;
    setUp(t.db(), employees::kDailyWage, 300);
    attend(t.db(), QDate(2023, 1, 27), QDate(2023, 1, 31));
    attend(t.db(), QDate(2023, 2, 1), QDate(2023, 2, 5));
    const common::Session session = fx::user();
    WageSlipStore slips(t.db(), session);
    QCOMPARE(slipProposal(slips, 2023, 1).pay, QStringLiteral("1500"));
    savedAsProposed(slips, QDate(2023, 1, 31), 1, 300);
    setWage(t.db(), employees::kDailyWage, 320);

    WageSettlementStore settlements(t.db(), session);
    QCOMPARE(settlementFigures(settlements.figures(settlement(QDate(2023, 2, 5)))), QStringLiteral("10/3100/1500/1600/0"));
    const QString number = settled(settlements, settlement(QDate(2023, 2, 5)));
    QCOMPARE(settledFigure(t.db(), number, "结算金额"), 1600.0);
}

// March 2023 worked from the 1st to the 30th at 200 a day (6000 a month or
// 200 a day), settled to the 15th (15 days, 3000); his wage then changed.
// The 15 days after are paid at his wage now, and alike by the slip, the
// hand-added line, the fill and the settlement of 03-31; the slip saved as
// proposed asks nothing, and the settlement after it pays nothing more and
// turns nothing into debt.
void WageDaysPaidTest::wageChangedAfterAMidMonthSettlement_data()
{
    QTest::addColumn<QString>("fromType");
    QTest::addColumn<double>("fromBase");
    QTest::addColumn<QString>("toType");
    QTest::addColumn<double>("toBase");
    QTest::addColumn<QString>("open");   // the days after the 15th and their pay
    QTest::newRow("a month's wage made a day's") << "月工资" << 6000.0 << "日工资" << 200.0 << "15/3000";
    QTest::newRow("a day's wage made a month's") << "日工资" << 200.0 << "月工资" << 6000.0 << "15/3000";
    QTest::newRow("a month's wage lowered") << "月工资" << 6000.0 << "月工资" << 4500.0 << "15/2250";
    QTest::newRow("a month's wage raised") << "月工资" << 6000.0 << "月工资" << 9000.0 << "15/4500";
}

void WageDaysPaidTest::wageChangedAfterAMidMonthSettlement()
{
    QFETCH(QString, fromType);
    QFETCH(double, fromBase);
    QFETCH(QString, toType);
    QFETCH(double, toBase);
    QFETCH(QString, open);
    TestDb t;
    setUp(t.db(), fromType, fromBase);
    attend(t.db(), QDate(2023, 3, 1), QDate(2023, 3, 30));
    const common::Session session = fx::user();
    WageSettlementStore settlements(t.db(), session);
    const QString first = settled(settlements, settlement(QDate(2023, 3, 15)));
    QCOMPARE(settledFigure(t.db(), first, "结算金额"), 3000.0);
    setWage(t.db(), toType, toBase);

    const QString pay = open.section(u'/', 1);
    WageSlipStore slips(t.db(), session);
    const Proposed proposed = slipProposal(slips, 2023, 3);
    QCOMPARE(proposed.pay, pay);
    QCOMPARE(slips.monthPay(fx::kSite, fx::kTrade, kPerson, 2023, 3)->daysLeft(), 15.0);
    WageSheetStore sheets(t.db(), session);
    QCOMPARE(lineOf(sheets.employeeLine(fx::kSite, 2023, 3, fx::kTrade, kPerson)), open);
    QCOMPARE(filledLine(sheets, 2023, 3), open);
    const employees::SettlementFigures later = settlements.figures(settlement(QDate(2023, 3, 31)));
    QCOMPARE(common::plainNumber(later.payable) + u'/' + common::plainNumber(later.amount), pay + u'/' + pay);

    WageSlip s = slip(QDate(2023, 3, 31), 3, proposed, toBase);
    const common::SaveOutcome saved = slips.save(s);
    QVERIFY2(saved.saved(), qPrintable(saved.refusal.message + (saved.questions.empty() ? QString() : saved.questions[0].text)));
    const QString last = settled(settlements, settlement(QDate(2023, 3, 31)));
    QCOMPARE(settledFigure(t.db(), last, "结算金额"), 0.0);
    QCOMPARE(settledFigure(t.db(), last, "多付转欠款"), 0.0);
}

// 李月工, 6000 a month, 8 days of February 2023 (1600), or none. A slip of
// 6000, a sheet line typed 26 days, a line of 20 days with no day worked:
// each save asks, naming what the days earn and what goes beyond them;
// nothing is stored until it is told yes, and the settlement after books
// what went beyond as his debt.
void WageDaysPaidTest::payBeyondTheDaysIsAskedAndBecomesDebt_data()
{
    QTest::addColumn<bool>("asSheet");
    QTest::addColumn<int>("attended");
    QTest::addColumn<QString>("days");     // typed on the line
    QTest::addColumn<QString>("amount");
    QTest::addColumn<QString>("earns");    // what his days earn
    QTest::addColumn<QString>("beyond");
    QTest::newRow("slip of 6000 for 8 days") << false << 8 << "" << "6000" << "1600" << "4400";
    QTest::newRow("line typed 26 days for 8") << true << 8 << "26" << "5200" << "1600" << "3600";
    QTest::newRow("line of 20 days, none worked") << true << 0 << "20" << "4000" << "0" << "4000";
}

void WageDaysPaidTest::payBeyondTheDaysIsAskedAndBecomesDebt()
{
    QFETCH(bool, asSheet);
    QFETCH(int, attended);
    QFETCH(QString, days);
    QFETCH(QString, amount);
    QFETCH(QString, earns);
    QFETCH(QString, beyond);
    TestDb t;
    setUp(t.db(), employees::kMonthlyWage, 6000);
    if (attended > 0)
        attend(t.db(), QDate(2023, 2, 1), QDate(2023, 2, attended));
    const common::Session session = fx::user();
    const QString asked = employees::kMonthPaidBeyond.arg(kPerson, fx::kSite)
                              .arg(2023)
                              .arg(2)
                              .arg(employees::kMonthEarns.arg(QString::number(attended), earns), QString(), amount, beyond);
    WageSlip s = slip(QDate(2023, 2, 28), 2, {days, amount, {}}, 6000);
    employees::WageSheet sheet;
    sheet.site = fx::kSite;
    sheet.year = QStringLiteral("2023");
    sheet.month = QStringLiteral("2");
    sheet.way = QStringLiteral("现金");
    sheet.date = QStringLiteral("2023-02-28");
    employees::WageSheetLine line;
    line.department = fx::kTrade;
    line.person = kPerson;
    line.wageType = employees::kMonthlyWage;
    line.baseWage = QStringLiteral("6000");
    line.days = days;
    WageSheetStore::recompute(line);
    if (asSheet)
        QCOMPARE(line.amount, amount);
    sheet.lines = {line};
    const auto save = [&](const common::Answers& answers) {
        return asSheet ? WageSheetStore(t.db(), session).save(sheet, answers) : WageSlipStore(t.db(), session).save(s, answers);
    };
    const common::SaveOutcome first = save({});
    QCOMPARE(first.status, common::SaveOutcome::Status::NeedsAnswers);
    QCOMPARE(first.questions.front().text, asSheet ? WageSheetStore::kPaidBeyond.arg(WageSheetStore::kLineRefused.arg(1) + asked)
                                                   : WageSlipStore::kPaidBeyond.arg(kPerson, fx::kSite)
                                                         .arg(2023)
                                                         .arg(2)
                                                         .arg(employees::kMonthEarns.arg(QString::number(attended), earns),
                                                              QString(), amount, beyond));
    QCOMPARE(t->scalar("SELECT COUNT(*) FROM 工资表").toInt(), 0);
    QVERIFY(save(yes()).saved());

    WageSettlementStore settlements(t.db(), session);
    const QString number = settled(settlements, settlement(QDate(2023, 2, 28), attended == 0 ? QStringLiteral("0") : QString()));
    QCOMPARE(common::plainNumber(settledFigure(t.db(), number, "多付转欠款")), beyond);
    QCOMPARE(common::plainNumber(fx::debtOf(t.db(), "YG001")), beyond);
}

// 6000 a month, three days of February 2023 (600), owing 1000: his slip
// proposes to withhold the 600 the pay covers and to pay 0, and saves as
// proposed; the 400 left stays his debt.
void WageDaysPaidTest::slipWithholdsNoMoreThanItsPay()
{
    TestDb t;
    setUp(t.db(), employees::kMonthlyWage, 6000, 1000);
    attend(t.db(), QDate(2023, 2, 1), QDate(2023, 2, 3));
    const common::Session session = fx::user();
    WageSlipStore slips(t.db(), session);
    const Proposed proposed = slipProposal(slips, 2023, 2);
    QCOMPARE(proposed.pay + u'/' + proposed.repayment, QStringLiteral("0/600"));
    savedAsProposed(slips, QDate(2023, 2, 28), 2, 6000);
    QCOMPARE(fx::debtOf(t.db(), "YG001"), 400.0);
}

// 王无 is of no site: five days at the first site in March 2023, three at
// the second. The first site's sheet fills him for his five days there
// and lists him by hand with its own men, his line paying those days; 赵无,
// of no site too but with no day there, is listed and not filled; a man of
// the second site is neither.
void WageDaysPaidTest::manOfNoSiteIsTheSitesForHisDaysThere()
{
    TestDb t;
    setUp(t.db(), employees::kDailyWage, 200);
    fx::addEmployee(t.db(), "YG009", QStringLiteral("王无"), QString());
    fx::addEmployee(t.db(), "YG010", QStringLiteral("赵无"), QString());
    fx::addEmployee(t.db(), "YG011", QStringLiteral("钱二"), fx::kOtherSite);
    for (const char* number : {"YG009", "YG010", "YG011"})
        setWage(t.db(), employees::kDailyWage, 200, QString::fromUtf8(number));
    attend(t.db(), QDate(2023, 3, 1), QDate(2023, 3, 2));
    attend(t.db(), QDate(2023, 3, 1), QDate(2023, 3, 5), QStringLiteral("YG009"), QStringLiteral("王无"));
    attend(t.db(), QDate(2023, 3, 6), QDate(2023, 3, 8), QStringLiteral("YG009"), QStringLiteral("王无"), fx::kOtherSite);
    attend(t.db(), QDate(2023, 3, 1), QDate(2023, 3, 4), QStringLiteral("YG010"), QStringLiteral("赵无"), fx::kOtherSite);
    attend(t.db(), QDate(2023, 3, 1), QDate(2023, 3, 4), QStringLiteral("YG011"), QStringLiteral("钱二"), fx::kOtherSite);
    const common::Session session = fx::user();
    WageSheetStore sheets(t.db(), session);
    employees::WageSheet sheet;
    sheet.site = fx::kSite;
    sheet.year = QStringLiteral("2023");
    sheet.month = QStringLiteral("3");
    sheet.way = QStringLiteral("现金");
    sheet.date = QStringLiteral("2023-03-31");
    sheet.lines = sheets.fill(fx::kSite, 2023, 3).lines;
    QStringList filled;
    for (const employees::WageSheetLine& l : sheet.lines)
        filled << l.person + u'/' + l.employee + u'/' + l.days + u'/' + l.amount;
    QCOMPARE(filled, (QStringList{"李月工/YG001/2/400", "王无/YG009/5/1000"}));
    QStringList listed;
    for (const employees::ChosenPerson& p : sheets.people(fx::kSite, fx::kTrade))
        listed << p.name;
    QCOMPARE(listed, (QStringList{"李月工", "王无", "赵无"}));
    QCOMPARE(lineOf(sheets.employeeLine(fx::kSite, 2023, 3, fx::kTrade, QStringLiteral("王无"))), QStringLiteral("5/1000"));

    const common::SaveOutcome saved = sheets.save(sheet);
    QVERIFY2(saved.saved(), qPrintable(saved.refusal.message));
    QCOMPARE(t->scalar("SELECT 天数 FROM 工资表 WHERE 员工编号 = 'YG009'").toDouble(), 5.0);
}

// A March settlement made late, dated 03-31, withholds of his debt only
// what no later document took: after April's settlement withheld the 300
// he owed and he borrowed 200 in May, or after an April slip of 04-05
// withheld the 200 he owed and he borrowed 200 on 04-20, what he owes now
// is a later loan's, and his debt as it stood on any later day stays at
// or above nothing. It withholds 0 and saves, the debt left as it was.
void WageDaysPaidTest::lateSettlementTakesNoDebtALaterDocumentTook_data()
{
    QTest::addColumn<bool>("bySettlement");
    QTest::newRow("withheld by April's settlement") << true;
    QTest::newRow("withheld by an April slip") << false;
}

void WageDaysPaidTest::lateSettlementTakesNoDebtALaterDocumentTook()
{
    QFETCH(bool, bySettlement);
    TestDb t;
    setUp(t.db(), employees::kDailyWage, 100);
    const common::Session session = fx::user();
    WageSettlementStore settlements(t.db(), session);
    if (bySettlement) {
        attend(t.db(), QDate(2024, 4, 1), QDate(2024, 4, 10));
        lend(t.db(), QStringLiteral("JK240301001"), QDate(2024, 3, 1), 300);
        const QString april = settled(settlements, settlement(QDate(2024, 4, 30)));
        QCOMPARE(settledFigure(t.db(), april, "欠款金额"), 300.0);
        lend(t.db(), QStringLiteral("JK240510001"), QDate(2024, 5, 10), 200);
    } else {
        attend(t.db(), QDate(2024, 3, 1), QDate(2024, 3, 10));
        attend(t.db(), QDate(2024, 4, 1), QDate(2024, 4, 4));
        lend(t.db(), QStringLiteral("JK240310001"), QDate(2024, 3, 10), 200);
        WageSlipStore slips(t.db(), session);
        savedAsProposed(slips, QDate(2024, 4, 5), 4, 100);
        QCOMPARE(t->scalar("SELECT 借款归还 FROM 工资表").toDouble(), 200.0);
        lend(t.db(), QStringLiteral("JK240420001"), QDate(2024, 4, 20), 200);
    }
    QCOMPARE(fx::debtOf(t.db(), "YG001"), 200.0);
    // Typed days where March holds no attendance of his.
    const WageSettlement march = settlement(QDate(2024, 3, 31), bySettlement ? QStringLiteral("10") : QString());
    QCOMPARE(settlements.figures(march).debt, 0.0);
    const common::SaveOutcome saved = settlements.save(march);
    QVERIFY2(saved.saved(), qPrintable(saved.refusal.message));
    QCOMPARE(settledFigure(t.db(), saved.number, "欠款金额"), 0.0);
    QCOMPARE(fx::debtOf(t.db(), "YG001"), 200.0);
}

// Rows an older build stored, without the days they paid, are given them
// from what they say: a slip of 5600 at a month's 6000 paid 28 days at
// 200; a daily line its 5 days at what it paid for them (1500, 100 of it
// withheld); a line paid by the piece its 3 days, at its pay over them; a
// settlement of 30 days at 6000 that found 5600 paid, the 2 days left at
// 200. A raise after leaves the month the slip paid in full as it was.
void WageDaysPaidTest::rowsStoredBeforeKeepWhatTheyPaid()
{
    TestDb t;
    setUp(t.db(), employees::kMonthlyWage, 6000);
    attend(t.db(), QDate(2023, 2, 1), QDate(2023, 2, 28));
    QString filling;
    for (const QString& file : platform::schemaFiles())
        if (file.startsWith(QStringLiteral("0391")))
            filling = file;
    t->exec("DELETE FROM SchemaMigrations WHERE 文件 = ?", {filling});
    const auto wageRow = [&](const char* number, const char* type, double base, double days, double drawn, double repaid) {
        t->exec("INSERT INTO 工资表(工资编号, 日期, 姓名, 类别, 工地名称, 员工编号, 应付年份, 应付月份, 支取金额, 借款归还, 基本工资, "
                "天数, 工资类型, 状态, 级别) VALUES (?, '2023-02-28', ?, ?, ?, 'YG001', 2023, 2, ?, ?, ?, ?, ?, 1, 0)",
                {QString::fromUtf8(number), kPerson, fx::kTrade, fx::kSite, drawn, repaid, base, days,
                 *type ? QVariant(QString::fromUtf8(type)) : QVariant(QMetaType(QMetaType::QString))});
    };
    wageRow("GZ230228001", "", 6000, 0, 5600, 0);
    wageRow("GZ230228002", "日工资", 300, 5, 1400, 100);
    wageRow("GZ230228003", "计件", 0, 3, 900, 0);
    t->exec("INSERT INTO 员工工资结算表(编号, 工地名称, 部门, 姓名, 员工编号, 结算日期, 基本工资, 出勤天数, 已付金额, 结算金额, "
            "经办人, 状态, 级别) VALUES ('GzJ230228001', ?, ?, ?, 'YG001', '2023-02-28', 6000, 30, 5600, 400, '张三', 1, 0)",
            {fx::kSite, fx::kTrade, kPerson});
    QCOMPARE(platform::migrateSchema(t.db()), QStringList{filling});
    const platform::Rows rows = t->query("SELECT 计薪天数, 计薪单价 FROM 工资表 ORDER BY 工资编号");
    QStringList filled;
    for (int r = 0; r < rows.size(); ++r)
        filled << common::plainNumber(rows.at(r, 0).toDouble()) + u'@' + common::plainNumber(rows.at(r, 1).toDouble());
    QCOMPARE(filled, (QStringList{"28@200", "5@300", "3@300"}));
    QCOMPARE(settledFigure(t.db(), "GzJ230228001", "计薪天数"), 2.0);
    QCOMPARE(settledFigure(t.db(), "GzJ230228001", "计薪单价"), 200.0);

    t->exec("DELETE FROM 工资表 WHERE 工资编号 <> 'GZ230228001'");
    t->exec("DELETE FROM 员工工资结算表");
    setWage(t.db(), employees::kMonthlyWage, 6600);
    const common::Session session = fx::user();
    WageSlipStore slips(t.db(), session);
    QCOMPARE(slipProposal(slips, 2023, 2).pay, QString());
    QVERIFY(slips.monthPay(fx::kSite, fx::kTrade, kPerson, 2023, 2)->paidInFull());
}

// ÷ 30 and ÷ 365 a day, each month rounded on its own: a month's 6000 pays
// 31 January days 6200 and 28 February days 5600; twelve monthly slips of a
// year's 40000 pay 39999 for its 365 days, and the year's settlement pays
// nothing more for days the slips paid.
void WageDaysPaidTest::eachMonthRoundsOnItsOwn()
{
    TestDb t;
    setUp(t.db(), employees::kMonthlyWage, 6000);
    attend(t.db(), QDate(2023, 1, 1), QDate(2023, 12, 31));
    const common::Session session = fx::user();
    WageSlipStore slips(t.db(), session);
    QCOMPARE(slipProposal(slips, 2023, 1).pay + u'/' + slipProposal(slips, 2023, 2).pay, QStringLiteral("6200/5600"));
    setWage(t.db(), employees::kYearlyWage, 40000);
    for (int month = 1; month <= 12; ++month)
        savedAsProposed(slips, QDate(2023, month, 1).addMonths(1).addDays(-1), month, 40000);
    QCOMPARE(t->scalar("SELECT SUM(支取金额) FROM 工资表").toDouble(), 39999.0);
    WageSettlementStore settlements(t.db(), session);
    QCOMPARE(settlementFigures(settlements.figures(settlement(QDate(2023, 12, 31)))),
             QStringLiteral("365/39999/39999/0/0"));
}

QUARROW_TEST(WageDaysPaidTest)

} // namespace days_paid_test

#include "wage_days_paid_test.moc"
