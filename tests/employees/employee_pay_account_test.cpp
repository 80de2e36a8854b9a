#include "employees/employee_accounts.h"
#include "employees/attendance_store.h"
#include "employees/employee_store.h"
#include "employees/wage_settlement_store.h"
#include "employees/wage_sheet_store.h"
#include "employees/wage_rules.h"
#include "employees/wage_store.h"

#include "common/lookups.h"
#include "common/number_format.h"
#include "common/store_transaction.h"
#include "common/write_scope.h"
#include "platform/xlsx.h"
#include "employee_fixtures.h"
#include "held_commit.h"
#include "test_db.h"
#include "test_registry.h"
#include "workstations.h"

#include <QTemporaryDir>
#include <QTest>
#include <QThread>
#include <atomic>

using employees::WageSettlement;
using employees::WageSettlementStore;
using employees::WageSheetStore;
using employees::WageSlip;
using employees::WageSlipStore;
using platform::Db;
using review::ReviewDecision;
namespace fx = employee_fixtures;

namespace pay_account_test {

const QString kPerson = QStringLiteral("张三");

void setLevel(Db& db, const QString& function, int level)
{
    db.exec(QStringLiteral("DELETE FROM 功能审核级别表 WHERE 功能名称 = ?"), {function});
    db.exec(QStringLiteral("INSERT INTO 功能审核级别表(工地名称, 功能名称, 审核级别) VALUES (?, ?, ?)"),
            {fx::kSite, function, level});
}

// How the attendance rows name him: by his number, as every write stores
// them now, or by name alone, as rows stored before numbers were kept.
enum class Naming { Numbered, ByName };

// 张三 the carpenter at a daily wage of 100, at work the first `days` days
// of March.
void setUp(Db& db, int days, Naming naming = Naming::Numbered)
{
    fx::addSites(db);
    fx::addEmployee(db, "YG001", kPerson, fx::kSite);
    db.exec(QStringLiteral("UPDATE 员工表 SET 基本工资 = 100, 工资类型 = '日工资' WHERE 编号 = 'YG001'"));
    const QVariant number = naming == Naming::Numbered ? QVariant(QStringLiteral("YG001")) : QVariant(QMetaType(QMetaType::QString));
    for (int day = 1; day <= days; ++day)
        db.exec(QStringLiteral("INSERT INTO 员工考勤表(日期, 年, 月, 日, 工地名称, 部门, 姓名, 出勤, 加班, 员工编号) "
                               "VALUES (?, 2024, 3, ?, ?, ?, ?, 1, 0, ?)"),
                {QDate(2024, 3, day), day, fx::kSite, fx::kTrade, kPerson, number});
}

employees::AttendanceFilter monthOf(const QDate& day)
{
    employees::AttendanceFilter month;
    month.site = fx::kSite;
    month.year = day.year();
    month.month = day.month();
    return month;
}

// One person's day entered on a new sheet.
common::Refusal enterDay(employees::AttendanceStore& store, const QDate& day, const QString& person = kPerson)
{
    employees::AttendanceSheet sheet;
    sheet.site = fx::kSite;
    sheet.date = day.toString(Qt::ISODate);
    sheet.lines = {{fx::kTrade, person, QStringLiteral("1")}};
    return store.saveDay(sheet).refusal;
}

// The day's stored lines saved again, 事假 of the first set to `leave`:
// his days stay what they were.
common::Refusal correctLeave(employees::AttendanceStore& store, const QDate& day, const QString& leave)
{
    employees::AttendanceSheet sheet;
    sheet.mode = employees::AttendanceMode::Correction;
    sheet.site = fx::kSite;
    sheet.date = day.toString(Qt::ISODate);
    const employees::LoadedDay loaded = store.savedDay(fx::kSite, day, {}, {});
    sheet.version = loaded.version;
    sheet.lines = loaded.lines;
    if (!sheet.lines.empty())
        sheet.lines.front().personalLeave = leave;
    return store.saveDay(sheet).refusal;
}

double attendanceUpTo(Db& db, const QDate& day)
{
    return db.scalar(QStringLiteral("SELECT COALESCE(SUM(出勤 + 加班), 0) FROM 员工考勤表 WHERE 日期 <= ?"), {day}).toDouble();
}

// YG001 in the register as the register's window saves him, with what
// `change` makes of him.
common::SaveOutcome registerEmployee(Db& db, const common::Session& session, const QString& number,
                                     const std::function<void(employees::Employee&)>& change)
{
    employees::EmployeeStore store(db, session);
    employees::Employee e;
    const platform::Rows rows = store.list();
    for (int r = 0; r < rows.size(); ++r)
        if (platform::textOf(rows.at(r, 0)).trimmed() == number)
            e.version = rows.at(r, employees::EmployeeStore::kVersionColumn).toString();
    e.number = number;
    e.name = kPerson;
    e.department = fx::kTrade;
    e.site = fx::kSite;
    e.wageType = QStringLiteral("日工资");
    e.baseWage = QStringLiteral("100");
    change(e);
    common::Answers yes;
    yes.answered = true;
    yes.yes.insert(employees::EmployeeStore::kNamesakeQuestion);
    return store.save(e, yes);
}

WageSlip slip(const QString& date, const QString& amount)
{
    WageSlip s;
    s.date = date;
    s.amount = amount;
    s.person = kPerson;
    s.way = QStringLiteral("现金");
    s.department = fx::kTrade;
    s.site = fx::kSite;
    s.year = QString::number(QDate::fromString(date, Qt::ISODate).year());
    s.month = QString::number(QDate::fromString(date, Qt::ISODate).month());
    // At his wage, the days the amount pays.
    s.baseWage = QStringLiteral("100");
    s.days = common::plainNumber(amount.toDouble() / 100);
    return s;
}

common::SaveOutcome saveSlip(WageSlipStore& store, WageSlip& s)
{
    common::Answers yes;
    yes.answered = true;
    yes.yes.insert(WageSlipStore::kPaidBeforeQuestion);
    return store.save(s, yes);
}

WageSlip savedSlip(WageSlipStore& store, WageSlip s)
{
    const common::SaveOutcome outcome = saveSlip(store, s);
    if (!outcome.saved())
        qFatal("slip refused: %s", qPrintable(outcome.refusal.message));
    const std::optional<employees::ShownWageSlip> shown = store.shown(s.rowId);
    if (!shown)
        qFatal("slip not stored");
    return shown->slip;
}

WageSettlement settlement(const QString& date = QStringLiteral("2024-03-31"))
{
    WageSettlement s;
    s.site = fx::kSite;
    s.department = fx::kTrade;
    s.person = kPerson;
    s.date = date;
    s.way = QStringLiteral("现金");
    return s;
}

QString savedSettlement(WageSettlementStore& store, const WageSettlement& s = settlement())
{
    const common::SaveOutcome outcome = store.save(s);
    if (!outcome.saved())
        qFatal("settlement refused: %s", qPrintable(outcome.refusal.message));
    return outcome.number;
}

// What the pay account tells of a settlement whose counted pay no longer
// is its period's, and what the refused write was.
QString refusalOf(const QString& settlement, const char* counted, const char* now, bool deleted = false)
{
    const QString refused = employees::kPaidNoLongerCounted.arg(settlement, QString::fromUtf8(counted), QString::fromUtf8(now));
    return deleted ? QString(refused).replace(employees::kCannotSave, employees::kCannotDelete) : refused;
}

// What the attendance account tells of one settlement of his: its days,
// those of its period now, and what the refused write was.
QString daysRefused(const QString& settlement, const QString& counted, const QString& now, bool deleted = false,
                    const QString& employee = QStringLiteral("YG001"))
{
    const QString refused = employees::settledRefusal(
        {employees::kDaysNoLongerCounted.arg(settlement, common::kNamesakeEntry.arg(kPerson, employee), counted, now)},
        {settlement});
    return deleted ? QString(refused).replace(employees::kCannotSave, employees::kCannotDelete) : refused;
}

double paidOn(Db& db, const QString& settlement)
{
    return db.scalar(QStringLiteral("SELECT 已付金额 FROM 员工工资结算表 WHERE 编号 = ?"), {settlement}).toDouble();
}

int wageRows(Db& db)
{
    return db.scalar(QStringLiteral("SELECT COUNT(*) FROM 工资表")).toInt();
}

employees::WageSheet sheet(const QString& date, const QString& amount)
{
    employees::WageSheetLine line;
    line.department = fx::kTrade;
    line.person = kPerson;
    line.wageType = employees::kDailyWage;
    line.baseWage = QStringLiteral("100");
    line.days = common::plainNumber(amount.toDouble() / 100);
    line.amount = amount;
    employees::WageSheet s;
    s.site = fx::kSite;
    s.year = QString::number(QDate::fromString(date, Qt::ISODate).year());
    s.month = QString::number(QDate::fromString(date, Qt::ISODate).month());
    s.way = QStringLiteral("现金");
    s.date = date;
    s.lines = {line};
    return s;
}

class EmployeePayAccountTest : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void wageInsideASettledPeriodIsRefused_data();
    void wageInsideASettledPeriodIsRefused();
    void settledMonthIsClosedToLaterWages_data();
    void settledMonthIsClosedToLaterWages();
    void settlementInsideTheMonthLeavesItsRestOpen();
    void settlementOverAMonthPaidAfterItIsRefused();
    void monthSettledInPartPaysOnlyTheDaysAfter_data();
    void monthSettledInPartPaysOnlyTheDaysAfter();
    void settlementInsideAMonthPaidAfterItIsRefused();
    void daysAfterASettlementInsideArePaidAtTheWageNow();
    void wageCountedBySettlementStays_data();
    void wageCountedBySettlementStays();
    void settlementMovedUnderAnotherIsRefused();
    void settlementStoredWronglyHoldsUpOnlyItsPeriod();
    void rejectionWidensTheNextPeriod();
    void slipAndSettlementAtOnce_data();
    void slipAndSettlementAtOnce();
    void attendanceInsideASettledPeriodIsRefused_data();
    void attendanceInsideASettledPeriodIsRefused();
    void attendanceStaysHisThroughTheRegister_data();
    void attendanceStaysHisThroughTheRegister();
    void namesakeImportedLeavesTheDaysHis();
    void namesakesDayIsChosenByNumber_data();
    void namesakesDayIsChosenByNumber();
    void renamedEmployeesDaysFollowHisNumber();
    void twoNamesakesOfOneTeamAreTwoLines();
    void typedDaysLeaveTheAttendanceFree();
    void sheetRefusedForOneSettledPointsAtHisLine();
    void deletingTwoMensSettledMonthNamesEach();
    void settlementLeavingWidensTheNext_data();
    void settlementLeavingWidensTheNext();
    void dayEnteredWhileTheSettlementIsSaved_data();
    void dayEnteredWhileTheSettlementIsSaved();
};

// Ten days at 100 settled to the month's end, paying 1000: a slip or a
// sheet line of 500 dated inside the month, saved while the settlement
// waits or after its pass, would pay 1500 for 1000 of work. It is refused
// naming the settlement; the same pay dated after the period goes through.
void addSlipOrSheetRows()
{
    QTest::addColumn<bool>("passed");
    QTest::addColumn<bool>("asSheet");
    QTest::newRow("slip, settlement waiting") << false << false;
    QTest::newRow("slip, settlement passed") << true << false;
    QTest::newRow("sheet line, settlement waiting") << false << true;
    QTest::newRow("sheet line, settlement passed") << true << true;
}

// Ten March days at 100 settled to the month's end (1000), waiting at its
// one review level.
struct SettledMarch {
    TestDb t;
    common::Session session = fx::user();
    WageSettlementStore settlements{t.db(), session};
    QString number;

    SettledMarch()
    {
        setUp(t.db(), 10);
        setLevel(t.db(), QStringLiteral("员工工资结算"), 1);
        number = savedSettlement(settlements);
    }

    bool pass() { return settlements.review(number, 1, ReviewDecision::Pass, {}).ok; }

    // His pay of `amount` on a slip or a batch sheet line dated `date`, for
    // 应付 `month` where given (else the date's).
    common::SaveOutcome saveWage(bool asSheet, const QString& date, const QString& amount, int month = 0)
    {
        if (asSheet) {
            employees::WageSheet s = sheet(date, amount);
            if (month)
                s.month = QString::number(month);
            common::Answers yes;
            yes.answered = true;
            yes.yes.insert(WageSheetStore::kPaidBeforeQuestion);
            return WageSheetStore(t.db(), session).save(s, yes);
        }
        WageSlipStore slips(t.db(), session);
        WageSlip s = slip(date, amount);
        if (month)
            s.month = QString::number(month);
        return saveSlip(slips, s);
    }
};

void EmployeePayAccountTest::wageInsideASettledPeriodIsRefused_data()
{
    addSlipOrSheetRows();
}

void EmployeePayAccountTest::wageInsideASettledPeriodIsRefused()
{
    QFETCH(bool, passed);
    QFETCH(bool, asSheet);
    SettledMarch m;
    TestDb& t = m.t;
    const QString& number = m.number;
    QCOMPARE(t->scalar("SELECT 结算金额 FROM 员工工资结算表").toDouble(), 1000.0);
    if (passed)
        QVERIFY(m.pass());

    const auto save = [&](const QString& date) { return m.saveWage(asSheet, date, QStringLiteral("500")); };
    const common::SaveOutcome inside = save(QStringLiteral("2024-03-20"));
    QCOMPARE(inside.status, common::SaveOutcome::Status::Refused);
    // A sheet's refusal points at the line that pays him.
    const QString line = asSheet ? WageSheetStore::kLineRefused.arg(1) : QString();
    QCOMPARE(inside.refusal.message, line + refusalOf(number, "0", "500"));
    QCOMPARE(wageRows(t.db()), 0);
    QCOMPARE(paidOn(t.db(), number), 0.0);

    QVERIFY(save(QStringLiteral("2024-04-02")).saved());
    if (!passed)
        QVERIFY(m.pass());
    QCOMPARE(fx::ledgerRowCount(t.db(), number), 1);
}

// Ten March days at 100 settled to the month's end (1000, waiting or
// passed): a slip or a sheet for 应付 2024/3 dated in April would pay the
// month again, its date outside the settled period: refused naming the
// settlement, nothing stored; the sheet's fill no longer offers him. April
// stays open to both.
void EmployeePayAccountTest::settledMonthIsClosedToLaterWages_data()
{
    addSlipOrSheetRows();
}

void EmployeePayAccountTest::settledMonthIsClosedToLaterWages()
{
    QFETCH(bool, passed);
    QFETCH(bool, asSheet);
    SettledMarch m;
    TestDb& t = m.t;
    const QString& number = m.number;
    if (passed)
        QVERIFY(m.pass());

    QVERIFY(WageSheetStore(t.db(), m.session).fill(fx::kSite, 2024, 3).lines.empty());
    QVERIFY(!WageSlipStore(t.db(), m.session).attendanceDays(fx::kSite, fx::kTrade, kPerson, 2024, 3));
    const auto save = [&](int month) {
        return m.saveWage(asSheet, QStringLiteral("2024-04-02"), QStringLiteral("1000"), month);
    };
    const common::SaveOutcome march = save(3);
    QCOMPARE(march.status, common::SaveOutcome::Status::Refused);
    const QString line = asSheet ? WageSheetStore::kLineRefused.arg(1) : QString();
    QCOMPARE(march.refusal.message, line + employees::kMonthSettled.arg(number, QStringLiteral("2024-03-31"))
                                        .arg(2024)
                                        .arg(3)
                                        .arg(QStringLiteral("GZ") + t.db().serverToday().toString(QStringLiteral("yyMMdd"))
                                             + QStringLiteral("001")));
    if (asSheet)
        QCOMPARE(std::pair(march.refusal.field, march.refusal.line), std::pair(employees::sheet_field::kLines, 1));
    else
        QCOMPARE(employees::settledEmployeeOf(march.refusal), QStringLiteral("YG001"));
    QCOMPARE(wageRows(t.db()), 0);

    QVERIFY(save(4).saved());
    QCOMPARE(wageRows(t.db()), 1);
}

// March settled on the 5th (five of its ten days): the rest of the month
// is his to be paid. The fill and the slip offer the five days after the
// settlement, and a sheet for March dated in April saves.
void EmployeePayAccountTest::settlementInsideTheMonthLeavesItsRestOpen()
{
    TestDb t;
    setUp(t.db(), 10);
    const common::Session session = fx::user();
    WageSettlementStore settlements(t.db(), session);
    const QString number = savedSettlement(settlements, settlement(QStringLiteral("2024-03-05")));
    QCOMPARE(t->scalar("SELECT 结算金额 FROM 员工工资结算表").toDouble(), 500.0);

    WageSheetStore sheets(t.db(), session);
    const employees::SheetFill fill = sheets.fill(fx::kSite, 2024, 3);
    QCOMPARE(fill.lines.size(), size_t(1));
    QCOMPARE(fill.lines[0].days, QStringLiteral("5"));
    QCOMPARE(fill.lines[0].amount, QStringLiteral("500"));
    QCOMPARE(sheets.employeeLine(fx::kSite, 2024, 3, fx::kTrade, kPerson)->days, QStringLiteral("5"));
    WageSlipStore slips(t.db(), session);
    QCOMPARE(slips.attendanceDays(fx::kSite, fx::kTrade, kPerson, 2024, 3).value_or(0), 5.0);

    employees::WageSheet s = sheet(QStringLiteral("2024-04-02"), QStringLiteral("500"));
    s.month = QStringLiteral("3");
    s.lines = fill.lines;
    const common::SaveOutcome saved = sheets.save(s);
    QVERIFY2(saved.saved(), qPrintable(saved.refusal.message));
}

// His March paid by a slip dated 04-02 before any settlement: a settlement
// dated to the month's end would count March's days and none of the slip,
// and pay the month again. Refused naming it; one dated after the slip
// counts the slip as paid.
void EmployeePayAccountTest::settlementOverAMonthPaidAfterItIsRefused()
{
    TestDb t;
    setUp(t.db(), 10);
    const common::Session session = fx::user();
    WageSlipStore slips(t.db(), session);
    WageSlip paid = slip(QStringLiteral("2024-04-02"), QStringLiteral("1000"));
    paid.month = QStringLiteral("3");
    paid = savedSlip(slips, paid);
    WageSettlementStore settlements(t.db(), session);
    const QString drawn = settlements.previewNumber();
    const common::SaveOutcome refused = settlements.save(settlement());
    QCOMPARE(refused.status, common::SaveOutcome::Status::Refused);
    QCOMPARE(refused.refusal.message,
             employees::kMonthSettled.arg(drawn, QStringLiteral("2024-03-31")).arg(2024).arg(3).arg(paid.number));
    QCOMPARE(t->scalar("SELECT COUNT(*) FROM 员工工资结算表").toInt(), 0);

    const QString number = savedSettlement(settlements, settlement(QStringLiteral("2024-04-02")));
    QCOMPARE(paidOn(t.db(), number), 1000.0);
    QCOMPARE(t->scalar("SELECT 结算金额 FROM 员工工资结算表").toDouble(), 0.0);
}

namespace {

// The number of the day's `serial`th slip or sheet.
QString wageNumber(Db& db, int serial)
{
    return QStringLiteral("GZ") + db.serverToday().toString(QStringLiteral("yyMMdd"))
           + QStringLiteral("%1").arg(serial, 3, 10, QLatin1Char('0'));
}

// What the pay account tells of March settled on the 15th: the days after
// it, what they earn, the rows paying the month after it and their pay.
QString partRefusal(const QString& settlement, const char* days, const char* earns, const QString& wages, const char* paid)
{
    return employees::kMonthPartOverpaid.arg(settlement, QStringLiteral("2024-03-15"))
        .arg(2024)
        .arg(3)
        .arg(QString::fromUtf8(days), QString::fromUtf8(earns), wages, QString::fromUtf8(paid));
}

} // namespace

// Ten March days at 100 settled on the 15th (1000): a slip of 应付 2024/3
// dated the 20th with 天数 typed 10, or a batch sheet line typed so, would
// pay March 2000 for 1000 earned. Refused naming the settlement, nothing
// stored; once three days after it are worked, 300 of the month goes
// through, and what more the month's later rows pay together is refused.
void EmployeePayAccountTest::monthSettledInPartPaysOnlyTheDaysAfter_data()
{
    QTest::addColumn<bool>("asSheet");
    QTest::newRow("slip") << false;
    QTest::newRow("sheet line typed") << true;
}

void EmployeePayAccountTest::monthSettledInPartPaysOnlyTheDaysAfter()
{
    QFETCH(bool, asSheet);
    TestDb t;
    setUp(t.db(), 10);
    const common::Session session = fx::user();
    WageSettlementStore settlements(t.db(), session);
    const QString number = savedSettlement(settlements, settlement(QStringLiteral("2024-03-15")));
    QCOMPARE(t->scalar("SELECT 结算金额 FROM 员工工资结算表").toDouble(), 1000.0);

    const auto save = [&](const char* days, const char* amount) {
        if (asSheet) {
            employees::WageSheet s = sheet(QStringLiteral("2024-03-20"), QString::fromUtf8(amount));
            s.lines[0].baseWage = QStringLiteral("100");
            s.lines[0].days = QString::fromUtf8(days);
            common::Answers yes;
            yes.answered = true;
            yes.yes.insert(WageSheetStore::kPaidBeforeQuestion);
            return WageSheetStore(t.db(), session).save(s, yes);
        }
        WageSlipStore slips(t.db(), session);
        WageSlip s = slip(QStringLiteral("2024-03-20"), QString::fromUtf8(amount));
        s.baseWage = QStringLiteral("100");
        s.days = QString::fromUtf8(days);
        return saveSlip(slips, s);
    };
    const common::SaveOutcome twice = save("10", "1000");
    QCOMPARE(twice.status, common::SaveOutcome::Status::Refused);
    const QString refused = partRefusal(number, "0", "0", wageNumber(t.db(), 1), "1000");
    QCOMPARE(twice.refusal.message, asSheet ? WageSheetStore::kLineRefused.arg(1) + refused : refused);
    QCOMPARE(wageRows(t.db()), 0);

    for (int day = 16; day <= 18; ++day)
        t->exec("INSERT INTO 员工考勤表(日期, 年, 月, 日, 工地名称, 部门, 姓名, 出勤, 加班, 员工编号) "
                "VALUES (?, 2024, 3, ?, ?, ?, ?, 1, 0, 'YG001')",
                {QDate(2024, 3, day), day, fx::kSite, fx::kTrade, kPerson});
    const common::SaveOutcome rest = save("3", "300");
    QVERIFY2(rest.saved(), qPrintable(rest.refusal.message));
    const common::SaveOutcome more = save("1", "100");
    QCOMPARE(more.status, common::SaveOutcome::Status::Refused);
    const QString both = rest.number + QStringLiteral("、") + wageNumber(t.db(), 2);
    QCOMPARE(more.refusal.message, asSheet ? WageSheetStore::kLineRefused.arg(1) + partRefusal(number, "3", "300", both, "400")
                                           : partRefusal(number, "3", "300", both, "400"));
    QCOMPARE(wageRows(t.db()), 1);
}

// March settled on the 15th at 100 a day, three days worked after it; his
// wage raised to 150 since. The days nothing paid are paid at his wage
// now: the slip, the hand-added line and the month's fill propose 450 at
// 150, and a slip paying a day more than he worked after it is refused
// naming the settlement, the cap priced at that wage.
void EmployeePayAccountTest::daysAfterASettlementInsideArePaidAtTheWageNow()
{
    TestDb t;
    setUp(t.db(), 10);
    const common::Session session = fx::user();
    WageSettlementStore settlements(t.db(), session);
    const QString number = savedSettlement(settlements, settlement(QStringLiteral("2024-03-15")));
    for (int day = 16; day <= 18; ++day)
        t->exec("INSERT INTO 员工考勤表(日期, 年, 月, 日, 工地名称, 部门, 姓名, 出勤, 加班, 员工编号) "
                "VALUES (?, 2024, 3, ?, ?, ?, ?, 1, 0, 'YG001')",
                {QDate(2024, 3, day), day, fx::kSite, fx::kTrade, kPerson});
    QVERIFY(registerEmployee(t.db(), session, QStringLiteral("YG001"), [](employees::Employee& e) {
                e.baseWage = QStringLiteral("150");
            }).saved());

    WageSlipStore slips(t.db(), session);
    const std::optional<employees::MonthPay> month = slips.monthPay(fx::kSite, fx::kTrade, kPerson, 2024, 3);
    QVERIFY(month);
    QCOMPARE(month->rate, 150.0);
    QCOMPARE(month->daysLeft(), 3.0);
    WageSheetStore sheets(t.db(), session);
    const std::optional<employees::WageSheetLine> line = sheets.employeeLine(fx::kSite, 2024, 3, fx::kTrade, kPerson);
    QCOMPARE(line->baseWage, QStringLiteral("150"));
    QCOMPARE(line->amount, QStringLiteral("450"));
    const employees::SheetFill fill = sheets.fill(fx::kSite, 2024, 3);
    QCOMPARE(fill.lines.size(), size_t(1));
    QCOMPARE(fill.lines[0].baseWage, QStringLiteral("150"));
    QCOMPARE(fill.lines[0].amount, QStringLiteral("450"));

    WageSlip dayMore = slip(QStringLiteral("2024-03-20"), QStringLiteral("600"));
    dayMore.baseWage = QStringLiteral("150");
    dayMore.days = QStringLiteral("4");
    const common::SaveOutcome refused = saveSlip(slips, dayMore);
    QCOMPARE(refused.status, common::SaveOutcome::Status::Refused);
    QCOMPARE(refused.refusal.message, partRefusal(number, "3", "450", wageNumber(t.db(), 1), "600"));
    WageSlip atTheWageNow = slip(QStringLiteral("2024-03-20"), QStringLiteral("450"));
    atTheWageNow.baseWage = QStringLiteral("150");
    atTheWageNow.days = QStringLiteral("3");
    const common::SaveOutcome saved = saveSlip(slips, atTheWageNow);
    QVERIFY2(saved.saved(), qPrintable(saved.refusal.message));
}

// March paid whole (ten days, 1000) by a slip dated the 20th before any
// settlement: a settlement dated the 15th would count the ten days and
// none of the slip (dated after it), paying March twice. Refused naming
// it and the slip; one dated after the slip counts it as paid.
void EmployeePayAccountTest::settlementInsideAMonthPaidAfterItIsRefused()
{
    TestDb t;
    setUp(t.db(), 10);
    const common::Session session = fx::user();
    WageSlipStore slips(t.db(), session);
    WageSlip paid = slip(QStringLiteral("2024-03-20"), QStringLiteral("1000"));
    paid = savedSlip(slips, paid);
    WageSettlementStore settlements(t.db(), session);
    const QString drawn = settlements.previewNumber();
    const common::SaveOutcome refused = settlements.save(settlement(QStringLiteral("2024-03-15")));
    QCOMPARE(refused.status, common::SaveOutcome::Status::Refused);
    QCOMPARE(refused.refusal.message, partRefusal(drawn, "0", "0", paid.number, "1000"));
    QCOMPARE(t->scalar("SELECT COUNT(*) FROM 员工工资结算表").toInt(), 0);

    const QString number = savedSettlement(settlements, settlement(QStringLiteral("2024-03-20")));
    QCOMPARE(paidOn(t.db(), number), 1000.0);
}

// A slip of 1000 in March, counted as paid by the settlement of March (20
// days at 100: 1000 left to pay): deleting it, cutting it, moving it out of
// the period or rejecting it would leave the settlement paying only 1000
// for 2000 of work while the slips of the period pay nothing. Refused
// naming the settlement, a delete told as a delete, a batch sheet's as a
// slip's; once the settlement is gone it may.
void EmployeePayAccountTest::wageCountedBySettlementStays_data()
{
    QTest::addColumn<QString>("change");
    QTest::newRow("deleted") << "delete";
    QTest::newRow("a sheet deleted") << "delete sheet";
    QTest::newRow("cut") << "cut";
    QTest::newRow("moved to April") << "move";
    QTest::newRow("rejected") << "reject";
}

void EmployeePayAccountTest::wageCountedBySettlementStays()
{
    QFETCH(QString, change);
    TestDb t;
    setUp(t.db(), 20);
    setLevel(t.db(), QStringLiteral("员工工资"), change == "reject" ? 1 : 0);
    const common::Session session = fx::user();
    WageSlipStore slips(t.db(), session);
    WageSheetStore sheets(t.db(), session);
    const bool asSheet = change == "delete sheet";
    const WageSlip paid = asSheet ? WageSlip() : savedSlip(slips, slip(QStringLiteral("2024-03-15"), QStringLiteral("1000")));
    QString sheetNumber;
    if (asSheet) {
        employees::WageSheet march = sheet(QStringLiteral("2024-03-15"), QStringLiteral("1000"));
        const common::SaveOutcome saved = sheets.save(march);
        QVERIFY2(saved.saved(), qPrintable(saved.refusal.message));
        sheetNumber = saved.number;
    }
    WageSettlementStore settlements(t.db(), session);
    const QString number = savedSettlement(settlements);
    QCOMPARE(paidOn(t.db(), number), 1000.0);
    QCOMPARE(t->scalar("SELECT 结算金额 FROM 员工工资结算表").toDouble(), 1000.0);

    const auto apply = [&]() -> common::Refusal {
        if (change == "delete")
            return slips.remove(paid.rowId, paid.version).refusal;
        if (asSheet)
            return sheets.remove(sheetNumber, sheets.shown(sheetNumber)->sheet.version).refusal;
        if (change == "reject")
            return WageSheetStore(t.db(), fx::superuser()).review(paid.number, 1, ReviewDecision::Reject, {}).refusal;
        WageSlip s = paid;
        if (change == "cut")
            s.amount = s.baseWage = QStringLiteral("600");
        else
            s.date = QStringLiteral("2024-04-01");
        return saveSlip(slips, s).refusal;
    };
    const common::Refusal refused = apply();
    QCOMPARE(refused.message, refusalOf(number, "1000", change == "cut" ? "600" : "0", change.startsWith("delete")));
    QCOMPARE(t->scalar("SELECT 支取金额 FROM 工资表").toDouble(), 1000.0);
    QCOMPARE(t->scalar("SELECT COALESCE(审核状态, '') FROM 工资表").toString(),
             change == "reject" ? review::kNotReviewed : QString());

    const auto shown = settlements.shown(number);
    QVERIFY(settlements.remove(number, shown->settlement.version).ok);
    QCOMPARE(apply().message, QString());
}

// March and April settled one after the other, a slip of 300 in April
// counted by April's: dropping or moving March's settlement widens April's
// period, which would then count March's pay too — told for April's when
// that changes what it counted.
void EmployeePayAccountTest::settlementMovedUnderAnotherIsRefused()
{
    TestDb t;
    setUp(t.db(), 10);
    const common::Session session = fx::user();
    WageSlipStore slips(t.db(), session);
    savedSlip(slips, slip(QStringLiteral("2024-03-10"), QStringLiteral("200")));
    WageSettlementStore settlements(t.db(), session);
    const QString march = savedSettlement(settlements);
    savedSlip(slips, slip(QStringLiteral("2024-04-10"), QStringLiteral("300")));
    WageSettlement ofApril = settlement(QStringLiteral("2024-04-30"));
    ofApril.days = QStringLiteral("5");
    const QString april = savedSettlement(settlements, ofApril);
    QCOMPARE(paidOn(t.db(), march), 200.0);
    QCOMPARE(paidOn(t.db(), april), 300.0);

    WageSettlement moved = settlements.shown(march)->settlement;
    moved.date = QStringLiteral("2024-03-05");
    const common::SaveOutcome refused = settlements.save(moved);
    QCOMPARE(refused.refusal.message, refusalOf(april, "300", "500"));
    QCOMPARE(settlements.remove(march, moved.version).refusal.message, refusalOf(april, "300", "500", true));
    QCOMPARE(t->scalar("SELECT COUNT(*) FROM 员工工资结算表").toInt(), 2);

    // Shown again, the earlier settlement still counts its own period.
    QVERIFY(settlements.save(settlements.shown(march)->settlement).saved());
    QCOMPARE(paidOn(t.db(), march), 200.0);
}

// A settlement an older program passed counting nothing paid while a
// slip of 200 lay in its period: pay after its period goes through, pay
// inside it is refused, and the settlement can be taken back and saved
// again, counting the slip.
void EmployeePayAccountTest::settlementStoredWronglyHoldsUpOnlyItsPeriod()
{
    TestDb t;
    setUp(t.db(), 10);
    t->exec("INSERT INTO 员工工资结算表(编号, 工地名称, 部门, 姓名, 员工编号, 结算日期, 欠款金额, 出勤天数, 应付金额, 已付金额, "
            "结算金额, 付款方式, 经办人, 审核状态, 审核状态2, 状态, 级别) VALUES ('GzJ240331001', ?, ?, ?, 'YG001', "
            "'2024-03-31', 0, 10, 1000, 0, 1000, '现金', '张三', '通过', '未审核', 1, 1)",
            {fx::kSite, fx::kTrade, kPerson});
    t->exec("INSERT INTO 工资表(工资编号, 日期, 姓名, 类别, 工地名称, 员工编号, 支取金额, 借款归还, 状态, 级别) "
            "VALUES ('GZ240310001', '2024-03-10', ?, ?, ?, 'YG001', 200, 0, 1, 0)",
            {kPerson, fx::kTrade, fx::kSite});
    const common::Session session = fx::user();
    WageSlipStore slips(t.db(), session);
    savedSlip(slips, slip(QStringLiteral("2024-04-05"), QStringLiteral("300")));
    WageSlip inside = slip(QStringLiteral("2024-03-25"), QStringLiteral("100"));
    QCOMPARE(saveSlip(slips, inside).refusal.message, refusalOf(QStringLiteral("GzJ240331001"), "0", "300"));

    WageSettlementStore settlements(t.db(), session);
    QVERIFY(settlements.review(QStringLiteral("GzJ240331001"), 1, ReviewDecision::Undo, {}).ok);
    QVERIFY(settlements.save(settlements.shown(QStringLiteral("GzJ240331001"))->settlement).saved());
    QCOMPARE(paidOn(t.db(), QStringLiteral("GzJ240331001")), 200.0);
    QCOMPARE(t->scalar("SELECT 结算金额 FROM 员工工资结算表").toDouble(), 800.0);
}

// March and April waiting, each counting its month's slip. Rejecting
// March would give April's period March's pay too: refused naming April.
// April itself may be rejected; a slip in April is then in no settled
// period, and taking April's rejection back would have April pay for it
// again: refused.
void EmployeePayAccountTest::rejectionWidensTheNextPeriod()
{
    TestDb t;
    setUp(t.db(), 10);
    setLevel(t.db(), QStringLiteral("员工工资结算"), 1);
    const common::Session session = fx::user();
    WageSlipStore slips(t.db(), session);
    WageSettlementStore settlements(t.db(), session);
    savedSlip(slips, slip(QStringLiteral("2024-03-10"), QStringLiteral("200")));
    const QString march = savedSettlement(settlements);
    savedSlip(slips, slip(QStringLiteral("2024-04-10"), QStringLiteral("300")));
    WageSettlement ofApril = settlement(QStringLiteral("2024-04-30"));
    ofApril.days = QStringLiteral("5");
    const QString april = savedSettlement(settlements, ofApril);

    QCOMPARE(settlements.review(march, 1, ReviewDecision::Reject, {}).refusal.message, refusalOf(april, "300", "500"));
    QVERIFY(settlements.review(april, 1, ReviewDecision::Reject, {}).ok);
    savedSlip(slips, slip(QStringLiteral("2024-04-15"), QStringLiteral("100")));
    // Told as the undo it was: nothing was being saved.
    QCOMPARE(settlements.review(april, 1, ReviewDecision::Undo, {}).refusal.message,
             refusalOf(april, "300", "400").replace(employees::kCannotSave, employees::kCannotUndo));
    QCOMPARE(t->scalar("SELECT 审核状态 FROM 员工工资结算表 WHERE 编号 = ?", {april}).toString(), review::kRejected);
}

// A slip in March saved on one workstation while March's settlement is
// saved on another: each alone fits, together the slip would be paid
// twice. Each held at its COMMIT in turn, the other meeting it there: the
// pay account lets one through.
void EmployeePayAccountTest::slipAndSettlementAtOnce_data()
{
    QTest::addColumn<bool>("slipHeld");
    QTest::newRow("slip held at its commit") << true;
    QTest::newRow("settlement held at its commit") << false;
}

void EmployeePayAccountTest::slipAndSettlementAtOnce()
{
    if (TestDb::backend() != platform::Backend::PostgreSQL)
        QSKIP("several workstations share a PostgreSQL server");
    QFETCH(bool, slipHeld);
    TestDb t;
    setUp(t.db(), 10);
    const common::Session session = fx::user();
    CommitHold hold;
    std::vector<bool> saved(2);
    const QStringList failures = runWorkstations(t, 2, [&](Db& db, int index) {
        const bool slipSide = index == 0;
        const auto write = [&] {
            if (slipSide) {
                WageSlipStore slips(db, session);
                WageSlip s = slip(QStringLiteral("2024-03-20"), QStringLiteral("500"));
                return saveSlip(slips, s).saved();
            }
            return WageSettlementStore(db, session).save(settlement()).saved();
        };
        saved[size_t(index)] = slipSide == slipHeld ? hold.runHeld(db, write) : hold.runAgainstHeld(write);
    });
    QCOMPARE(failures, QStringList(2));
    const double settledPaid = t->scalar("SELECT COALESCE(SUM(已付金额), 0) FROM 员工工资结算表").toDouble();
    const double slipsPaid = t->scalar("SELECT COALESCE(SUM(支取金额), 0) FROM 工资表").toDouble();
    QVERIFY(!(saved[0] && saved[1]) || settledPaid == slipsPaid);
    QCOMPARE(int(saved[0]) + int(saved[1]), 1);
}

// Ten days of attendance settled to the month's end (10 days, 1000 to
// pay): a day's sheet adding or correcting his attendance inside March, or
// March's attendance deleted, would leave the settlement paying for days
// its period no longer holds, waiting or passed. Refused naming it, the
// attendance as it was; the same change after the period goes through.
void EmployeePayAccountTest::attendanceInsideASettledPeriodIsRefused_data()
{
    QTest::addColumn<bool>("passed");
    QTest::addColumn<QString>("change");
    QTest::addColumn<QString>("now");   // the days the period would hold
    for (const bool passed : {false, true}) {
        const char* state = passed ? "passed" : "waiting";
        QTest::addRow("day added, %s", state) << passed << "add" << "11";
        QTest::addRow("day imported, %s", state) << passed << "import" << "11";
        QTest::addRow("day corrected, %s", state) << passed << "correct" << "9.5";
        QTest::addRow("month deleted, %s", state) << passed << "delete" << "0";
    }
}

void EmployeePayAccountTest::attendanceInsideASettledPeriodIsRefused()
{
    QFETCH(bool, passed);
    QFETCH(QString, change);
    QFETCH(QString, now);
    TestDb t;
    setUp(t.db(), 10);
    setLevel(t.db(), QStringLiteral("员工工资结算"), 1);
    const common::Session session = fx::user();
    WageSettlementStore settlements(t.db(), session);
    const QString number = savedSettlement(settlements);
    QCOMPARE(t->scalar("SELECT 出勤天数 FROM 员工工资结算表").toDouble(), 10.0);
    if (passed)
        QVERIFY(settlements.review(number, 1, ReviewDecision::Pass, {}).ok);

    employees::AttendanceStore attendance(t.db(), session);
    const auto addDay = [&](const QDate& day, const QString& present) {
        employees::AttendanceSheet sheet;
        sheet.site = fx::kSite;
        sheet.date = day.toString(Qt::ISODate);
        sheet.lines = {{fx::kTrade, kPerson, present}};
        return attendance.saveDay(sheet).refusal;
    };
    QTemporaryDir dir;
    const auto importDay = [&](const QDate& day) {
        const QString path = dir.filePath(QStringLiteral("考勤.xlsx"));
        const std::vector<QVariantList> rows = {
            {"日期", "年", "月", "日", "工地名称", "部门", "姓名", "出勤", "事假", "病假", "加班"},
            {day, double(day.year()), double(day.month()), double(day.day()), fx::kSite, fx::kTrade, kPerson, 1.0, 0.0, 0.0,
             0.0}};
        if (!platform::xlsx::writeWorkbook(path, employees::AttendanceStore::kSheetName, rows))
            qFatal("workbook not written");
        common::Answers yes;
        yes.answered = true;
        yes.yes.insert(employees::AttendanceStore::kImportConfirmation);
        return attendance.importWorkbook(path, yes).refusal;
    };
    const auto write = [&](const QDate& day) -> common::Refusal {
        if (change == "add")
            return addDay(day, QStringLiteral("1"));
        if (change == "import")
            return importDay(day);
        if (change == "delete") {
            employees::AttendanceFilter month;
            month.site = fx::kSite;
            month.year = day.year();
            month.month = day.month();
            return attendance.deleteMonth(month).refusal;
        }
        employees::AttendanceSheet sheet;
        sheet.mode = employees::AttendanceMode::Correction;
        sheet.site = fx::kSite;
        sheet.date = day.toString(Qt::ISODate);
        sheet.version = attendance.savedDay(fx::kSite, day, {}, {}).version;
        sheet.lines = {{fx::kTrade, kPerson, QStringLiteral("0.5")}};
        return attendance.saveDay(sheet).refusal;
    };
    const auto marchDays = [&] {
        return t->scalar("SELECT SUM(出勤 + 加班) FROM 员工考勤表 WHERE 日期 <= '2024-03-31'").toDouble();
    };
    QCOMPARE(write(QDate(2024, 3, change == "add" || change == "import" ? 20 : 5)).message,
             daysRefused(number, QStringLiteral("10"), now, change == "delete"));
    QCOMPARE(marchDays(), 10.0);

    const QDate april(2024, 4, 2);
    if (change == "correct" || change == "delete")
        QCOMPARE(addDay(april, QStringLiteral("1")).message, QString());
    QCOMPARE(write(april).message, QString());
    QCOMPARE(marchDays(), 10.0);
    if (!passed)
        QVERIFY(settlements.review(number, 1, ReviewDecision::Pass, {}).ok);
}

// March settled on his ten days (10 days, 1000, effective). Whatever the
// register then does to who he is (a rename, a move to another site and
// back, a namesake of his trade without a site added), March's attendance
// is still his: deleting it is refused naming the settlement, as before
// the change. Rows stored before numbers were kept get his number when a
// namesake comes. The register's save goes through, and a March correction
// that leaves his days as they were is no refusal. A rename onto the name
// of a day kept by name alone (someone not in the register) would make it
// his, an 11th day in his settled March: refused naming the settlement.
void EmployeePayAccountTest::attendanceStaysHisThroughTheRegister_data()
{
    QTest::addColumn<QString>("change");
    QTest::addColumn<bool>("numbered");
    QTest::newRow("renamed") << "rename" << true;
    QTest::newRow("moved away and back") << "move" << true;
    QTest::newRow("namesake added") << "namesake" << true;
    QTest::newRow("namesake added, rows by name") << "namesake" << false;
    QTest::newRow("renamed, rows by name") << "rename" << false;
    QTest::newRow("renamed onto a day kept by name") << "rename onto" << true;
}

void EmployeePayAccountTest::attendanceStaysHisThroughTheRegister()
{
    QFETCH(QString, change);
    QFETCH(bool, numbered);
    TestDb t;
    setUp(t.db(), 10, numbered ? Naming::Numbered : Naming::ByName);
    const common::Session session = fx::user();
    WageSettlementStore settlements(t.db(), session);
    const QString number = savedSettlement(settlements);
    employees::AttendanceStore attendance(t.db(), session);
    const QString refused = daysRefused(number, QStringLiteral("10"), QStringLiteral("0"), true);
    QCOMPARE(attendance.deleteMonth(monthOf(QDate(2024, 3, 1))).refusal.message, refused);

    if (change == "rename onto") {
        t->exec("INSERT INTO 员工考勤表(日期, 年, 月, 日, 工地名称, 部门, 姓名, 出勤, 加班) "
                "VALUES ('2024-03-11', 2024, 3, 11, ?, ?, '张三丰', 1, 0)",
                {fx::kSite, fx::kTrade});
        const common::SaveOutcome renamed =
            registerEmployee(t.db(), session, "YG001", [](employees::Employee& e) { e.name = QStringLiteral("张三丰"); });
        QCOMPARE(renamed.refusal.message,
                 daysRefused(number, QStringLiteral("10"), QStringLiteral("11")).replace(kPerson + "（", "张三丰（"));
        QCOMPARE(t->scalar("SELECT 姓名 FROM 员工表 WHERE 编号 = 'YG001'").toString(), kPerson);
        QCOMPARE(attendanceUpTo(t.db(), QDate(2024, 3, 31)), 11.0);
        return;
    }
    if (change == "rename") {
        const common::SaveOutcome renamed =
            registerEmployee(t.db(), session, "YG001", [](employees::Employee& e) { e.name = QStringLiteral("张三丰"); });
        // A row that names him by name alone keeps him from being renamed.
        QCOMPARE(renamed.refusal.message, numbered ? QString() : employees::EmployeeStore::kRenameNamed);
    } else if (change == "move") {
        QVERIFY(registerEmployee(t.db(), session, "YG001", [](employees::Employee& e) { e.site = fx::kOtherSite; }).saved());
        QVERIFY(registerEmployee(t.db(), session, "YG001", [](employees::Employee&) {}).saved());
    } else {
        QVERIFY(registerEmployee(t.db(), session, "YG009", [](employees::Employee& e) { e.site.clear(); }).saved());
    }
    // The refusal names him as the register does now.
    QCOMPARE(attendance.deleteMonth(monthOf(QDate(2024, 3, 1))).refusal.message,
             change == "rename" && numbered ? QString(refused).replace(kPerson + "（", "张三丰（") : refused);
    QCOMPARE(attendanceUpTo(t.db(), QDate(2024, 3, 31)), 10.0);
    QCOMPARE(correctLeave(attendance, QDate(2024, 3, 5), QStringLiteral("0.5")).message, QString());
    QCOMPARE(t->scalar("SELECT COUNT(*) FROM 员工考勤表 WHERE 员工编号 = 'YG001'").toInt(), change == "rename" && !numbered ? 1 : 10);
}

// His ten March days kept by name alone (entered before he was in the
// register), then a second carpenter 张三 brought in by the employee
// import: the days stay his, as the register adding the namesake keeps
// them. His settlement counts the ten days, the newcomer's none; March's
// attendance can then not be deleted under his settled days.
void EmployeePayAccountTest::namesakeImportedLeavesTheDaysHis()
{
    TestDb t;
    setUp(t.db(), 10, Naming::ByName);
    const common::Session session = fx::user();
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("员工.xlsx"));
    const std::vector<QVariantList> rows = {
        {"编号", "姓名", "身份证", "部门", "电话", "住址", "到岗日期", "工资类型", "基本工资", "欠款金额", "备注", "工地名称"},
        {"YG900", kPerson, "", fx::kTrade, "", "", QVariant(), "日工资", 100.0, 0.0, "", fx::kSite}};
    QVERIFY(platform::xlsx::writeWorkbook(path, employees::EmployeeStore::kSheetName, rows));
    const common::SaveOutcome imported = employees::EmployeeStore(t.db(), session).importWorkbook(path);
    QVERIFY2(imported.saved(), qPrintable(imported.refusal.message));

    WageSettlementStore settlements(t.db(), session);
    WageSettlement his = settlement();
    his.employee = QStringLiteral("YG001");
    const QString number = savedSettlement(settlements, his);
    WageSettlement newcomers = settlement();
    newcomers.employee = QStringLiteral("YG900");
    const QString other = savedSettlement(settlements, newcomers);
    const auto settled = [&](const QString& settlementNumber) {
        return t->scalar("SELECT 出勤天数 FROM 员工工资结算表 WHERE 编号 = ?", {settlementNumber}).toDouble();
    };
    QCOMPARE(settled(number), 10.0);
    QCOMPARE(settled(other), 0.0);
    QCOMPARE(t->scalar("SELECT SUM(结算金额) FROM 员工工资结算表").toDouble(), 1000.0);

    employees::AttendanceStore attendance(t.db(), session);
    QCOMPARE(attendance.deleteMonth(monthOf(QDate(2024, 3, 1))).refusal.message,
             daysRefused(number, QStringLiteral("10"), QStringLiteral("0"), true));
    QCOMPARE(attendanceUpTo(t.db(), QDate(2024, 3, 31)), 10.0);
    QCOMPARE(t->scalar("SELECT COUNT(*) FROM 员工考勤表 WHERE 员工编号 = 'YG001'").toInt(), 10);
}

// March settled on his ten days; a second carpenter 张三 is registered
// without a site. A March day for 张三 entered without a number would be
// kept under none and count for both of them, an 11th day in the settled
// March: the day's sheet and the import refuse it, naming the way out.
// Chosen by number, the day is his (refused naming the settlement) or the
// namesake's (stored under his number, the settled March untouched).
void EmployeePayAccountTest::namesakesDayIsChosenByNumber_data()
{
    QTest::addColumn<bool>("imported");
    QTest::newRow("day sheet") << false;
    QTest::newRow("import") << true;
}

void EmployeePayAccountTest::namesakesDayIsChosenByNumber()
{
    QFETCH(bool, imported);
    TestDb t;
    setUp(t.db(), 10);
    const common::Session session = fx::user();
    WageSettlementStore settlements(t.db(), session);
    const QString number = savedSettlement(settlements);
    QVERIFY(registerEmployee(t.db(), session, "YG009", [](employees::Employee& e) { e.site.clear(); }).saved());

    employees::AttendanceStore attendance(t.db(), session);
    const QDate day(2024, 3, 20);
    const auto enterFor = [&](const QString& employee) {
        employees::AttendanceSheet sheet;
        sheet.site = fx::kSite;
        sheet.date = day.toString(Qt::ISODate);
        employees::AttendanceLine line{fx::kTrade, kPerson, QStringLiteral("1")};
        line.employee = employee;
        sheet.lines = {line};
        return attendance.saveDay(sheet).refusal;
    };
    if (imported) {
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("考勤.xlsx"));
        const std::vector<QVariantList> rows = {
            {"日期", "年", "月", "日", "工地名称", "部门", "姓名", "出勤", "事假", "病假", "加班"},
            {day, 2024.0, 3.0, 20.0, fx::kSite, fx::kTrade, kPerson, 1.0, 0.0, 0.0, 0.0}};
        QVERIFY(platform::xlsx::writeWorkbook(path, employees::AttendanceStore::kSheetName, rows));
        common::Answers yes;
        yes.answered = true;
        yes.yes.insert(employees::AttendanceStore::kImportConfirmation);
        QCOMPARE(attendance.importWorkbook(path, yes).refusal.message,
                 employees::AttendanceStore::kImportRow.arg(2).arg(
                     employees::AttendanceStore::kImportSeveralEmployees.arg(fx::kSite, fx::kTrade, kPerson)));
    } else {
        const common::Refusal refused = enterFor({});
        QCOMPARE(refused.message, employees::kSeveralAttended.arg(fx::kSite, fx::kTrade, kPerson));
        QCOMPARE(refused.field, employees::attendance_field::kLines);
        QCOMPARE(refused.line, 1);
    }
    QCOMPARE(attendanceUpTo(t.db(), QDate(2024, 3, 31)), 10.0);
    QCOMPARE(t->scalar("SELECT COUNT(*) FROM 员工考勤表 WHERE 员工编号 IS NULL").toInt(), 0);

    QCOMPARE(enterFor(QStringLiteral("YG001")).message,
             daysRefused(number, QStringLiteral("10"), QStringLiteral("11")));
    QCOMPARE(enterFor(QStringLiteral("YG009")).message, QString());
    QCOMPARE(t->scalar("SELECT 员工编号 FROM 员工考勤表 WHERE 日期 = '2024-03-20'").toString(), QStringLiteral("YG009"));
    QCOMPARE(t->scalar("SELECT COUNT(*) FROM 员工考勤表 WHERE 员工编号 = 'YG001'").toInt(), 10);
}

// 张三 renamed 张三丰 with nothing settled (the register lets him), then a
// day entered under his new name: every reader that finds his days finds
// the eleven by his number: his slip's 天数, the wage sheet's 出勤天数 and
// its proposed pay, the month's summary (one line, under his name now), a
// day's sheet stored before the rename, its correction, his settlement.
void EmployeePayAccountTest::renamedEmployeesDaysFollowHisNumber()
{
    TestDb t;
    setUp(t.db(), 10);
    const common::Session session = fx::user();
    const QString renamedTo = QStringLiteral("张三丰");
    QVERIFY(registerEmployee(t.db(), session, "YG001", [&](employees::Employee& e) { e.name = renamedTo; }).saved());
    employees::AttendanceStore attendance(t.db(), session);
    QCOMPARE(enterDay(attendance, QDate(2024, 3, 11), renamedTo).message, QString());

    WageSlipStore slips(t.db(), session);
    QCOMPARE(slips.attendanceDays(fx::kSite, fx::kTrade, renamedTo, 2024, 3), std::optional<double>(11.0));
    WageSheetStore sheets(t.db(), session);
    const employees::SheetFill fill = sheets.fill(fx::kSite, 2024, 3);
    QCOMPARE(int(fill.lines.size()), 1);
    QCOMPARE(fill.lines[0].person, renamedTo);
    QCOMPARE(fill.lines[0].days, QStringLiteral("11"));
    QCOMPARE(fill.lines[0].amount, QStringLiteral("1100"));
    QCOMPARE(sheets.employeeLine(fx::kSite, 2024, 3, fx::kTrade, renamedTo)->days, QStringLiteral("11"));

    const employees::AttendanceTableAnswer month = attendance.monthTable(fx::kSite, {}, 2024, 3);
    QCOMPARE(int(month.rows.size()), 1);
    QCOMPARE(month.rows[0].person, renamedTo);
    QCOMPARE(month.rows[0].total, 11.0);
    const employees::LoadedDay fifth = attendance.savedDay(fx::kSite, QDate(2024, 3, 5), {}, {});
    QCOMPARE(int(fifth.lines.size()), 1);
    QCOMPARE(fifth.lines[0].person, renamedTo);
    QCOMPARE(fifth.lines[0].employee, QStringLiteral("YG001"));
    QCOMPARE(correctLeave(attendance, QDate(2024, 3, 5), QStringLiteral("0.5")).message, QString());
    QCOMPARE(t->scalar("SELECT COUNT(*) FROM 员工考勤表 WHERE 员工编号 = 'YG001'").toInt(), 11);

    WageSettlementStore settlements(t.db(), session);
    WageSettlement s = settlement();
    s.person = renamedTo;
    QCOMPARE(settlements.figures(s).days, 11.0);
}

// Two carpenters 李四 at one site: the new day's sheet lists both, each by
// his number, and stores both; the month's summary shows two lines and the
// wage sheet offers each man his own days.
void EmployeePayAccountTest::twoNamesakesOfOneTeamAreTwoLines()
{
    TestDb t;
    fx::addSites(t.db());
    const QString name = QStringLiteral("李四");
    fx::addEmployee(t.db(), "YG001", name, fx::kSite);
    fx::addEmployee(t.db(), "YG002", name, fx::kSite);
    t->exec("UPDATE 员工表 SET 基本工资 = 100, 工资类型 = '日工资'");
    const common::Session session = fx::user();
    employees::AttendanceStore attendance(t.db(), session);
    const std::vector<employees::AttendanceLine> lines = attendance.newDayLines(fx::kSite, {});
    QCOMPARE(int(lines.size()), 2);
    QCOMPARE(lines[0].employee, QStringLiteral("YG001"));
    QCOMPARE(lines[1].employee, QStringLiteral("YG002"));
    employees::AttendanceSheet day;
    day.site = fx::kSite;
    day.date = QStringLiteral("2024-03-01");
    day.lines = lines;
    QCOMPARE(attendance.saveDay(day).refusal.message, QString());
    day.date = QStringLiteral("2024-03-02");
    day.lines = {lines[1]};
    QCOMPARE(attendance.saveDay(day).refusal.message, QString());
    QCOMPARE(t->scalar("SELECT COUNT(*) FROM 员工考勤表 WHERE 员工编号 = 'YG002'").toInt(), 2);

    const employees::AttendanceTableAnswer month = attendance.monthTable(fx::kSite, {}, 2024, 3);
    QCOMPARE(int(month.rows.size()), 2);
    QCOMPARE(month.rows[0].total + month.rows[1].total, 3.0);
    const employees::SheetFill fill = WageSheetStore(t.db(), session).fill(fx::kSite, 2024, 3);
    QCOMPARE(int(fill.lines.size()), 2);
    QCOMPARE(fill.lines[0].days, QStringLiteral("1"));
    QCOMPARE(fill.lines[1].days, QStringLiteral("2"));
}

// March settled on 20 days typed, his period holding no attendance then:
// the daily sheets entered since (new days, a correction, an import of a
// day) are no part of what it counted and go through; settled again, it
// would count them.
void EmployeePayAccountTest::typedDaysLeaveTheAttendanceFree()
{
    TestDb t;
    setUp(t.db(), 0);
    const common::Session session = fx::user();
    WageSettlementStore settlements(t.db(), session);
    WageSettlement typed = settlement();
    typed.days = QStringLiteral("20");
    const QString number = savedSettlement(settlements, typed);
    QCOMPARE(t->scalar("SELECT 出勤天数 FROM 员工工资结算表").toDouble(), 20.0);
    QCOMPARE(t->scalar("SELECT 应付金额 FROM 员工工资结算表").toDouble(), 2000.0);

    employees::AttendanceStore attendance(t.db(), session);
    for (int day = 1; day <= 3; ++day)
        QCOMPARE(enterDay(attendance, QDate(2024, 3, day)).message, QString());
    QCOMPARE(correctLeave(attendance, QDate(2024, 3, 2), QStringLiteral("1")).message, QString());
    QVERIFY(attendance.deleteMonth(monthOf(QDate(2024, 3, 1))).ok);
    QCOMPARE(enterDay(attendance, QDate(2024, 3, 4)).message, QString());
    QCOMPARE(attendanceUpTo(t.db(), QDate(2024, 3, 31)), 1.0);
    // Once saved again it counts its period's attendance, and holds it.
    QVERIFY(settlements.save(settlements.shown(number)->settlement).saved());
    QCOMPARE(t->scalar("SELECT 出勤天数 FROM 员工工资结算表").toDouble(), 1.0);
    QCOMPARE(enterDay(attendance, QDate(2024, 3, 5)).message,
             daysRefused(number, QStringLiteral("1"), QStringLiteral("2")));
}

// 张三 settled on ten March days, 李四 on four: deleting the team's March
// is refused as a delete, each settlement told with whom it settled and
// its own days, not their sum.
void EmployeePayAccountTest::deletingTwoMensSettledMonthNamesEach()
{
    TestDb t;
    setUp(t.db(), 10);
    fx::addEmployee(t.db(), "YG002", QStringLiteral("李四"), fx::kSite);
    t->exec("UPDATE 员工表 SET 基本工资 = 100, 工资类型 = '日工资' WHERE 编号 = 'YG002'");
    for (int day = 1; day <= 4; ++day)
        t->exec("INSERT INTO 员工考勤表(日期, 年, 月, 日, 工地名称, 部门, 姓名, 出勤, 加班, 员工编号) "
                "VALUES (?, 2024, 3, ?, ?, ?, '李四', 1, 0, 'YG002')",
                {QDate(2024, 3, day), day, fx::kSite, fx::kTrade});
    const common::Session session = fx::user();
    WageSettlementStore settlements(t.db(), session);
    const QString his = savedSettlement(settlements);
    WageSettlement li = settlement();
    li.person = QStringLiteral("李四");
    const QString lis = savedSettlement(settlements, li);
    employees::AttendanceStore attendance(t.db(), session);
    const common::WriteOutcome deleted = attendance.deleteMonth(monthOf(QDate(2024, 3, 1)));
    QVERIFY(!deleted.ok);
    QCOMPARE(deleted.refusal.message,
             employees::settledRefusal({employees::kDaysNoLongerCounted.arg(his, "张三（YG001）", "10", "0"),
                                        employees::kDaysNoLongerCounted.arg(lis, "李四（YG002）", "4", "0")},
                                       {his, lis})
                 .replace(employees::kCannotSave, employees::kCannotDelete));
    QVERIFY(deleted.refusal.message.endsWith(employees::kSettledWayOut.arg(his + "、" + lis)));
    QCOMPARE(attendanceUpTo(t.db(), QDate(2024, 3, 31)), 14.0);
}

// A day's correction of two people, 李四 (not settled) listed first and
// 张三 (March settled) second: the settled line refuses the whole sheet,
// nothing of it is written, and the refusal points at 张三's line. With
// his line put back as settled, 李四's correction goes in.
void EmployeePayAccountTest::sheetRefusedForOneSettledPointsAtHisLine()
{
    TestDb t;
    setUp(t.db(), 10);
    fx::addEmployee(t.db(), "YG002", QStringLiteral("李四"), fx::kSite);
    const common::Session session = fx::user();
    employees::AttendanceStore attendance(t.db(), session);
    QCOMPARE(enterDay(attendance, QDate(2024, 3, 5), QStringLiteral("李四")).message, QString());
    WageSettlementStore settlements(t.db(), session);
    const QString number = savedSettlement(settlements);

    employees::AttendanceSheet sheet;
    sheet.mode = employees::AttendanceMode::Correction;
    sheet.site = fx::kSite;
    sheet.date = QStringLiteral("2024-03-05");
    sheet.version = attendance.savedDay(fx::kSite, QDate(2024, 3, 5), {}, {}).version;
    sheet.lines = {{fx::kTrade, QStringLiteral("李四"), QStringLiteral("0.5")}, {}, {fx::kTrade, kPerson, QStringLiteral("0")}};
    const common::Refusal refused = attendance.saveDay(sheet).refusal;
    QCOMPARE(refused.message, daysRefused(number, QStringLiteral("10"), QStringLiteral("9")));
    QCOMPARE(refused.field, employees::attendance_field::kLines);
    QCOMPARE(refused.line, 3);
    QCOMPARE(t->scalar("SELECT 出勤 FROM 员工考勤表 WHERE 姓名 = '李四'").toDouble(), 1.0);

    sheet.lines[2].present = QStringLiteral("1");
    QCOMPARE(attendance.saveDay(sheet).refusal.message, QString());
    QCOMPARE(t->scalar("SELECT 出勤 FROM 员工考勤表 WHERE 姓名 = '李四'").toDouble(), 0.5);
    QCOMPARE(attendanceUpTo(t.db(), QDate(2024, 3, 31)) - 0.5, 10.0);
}

// March and April settled on ten days each, both waiting. March deleted,
// rejected or dated back into February would leave April's period holding
// March's ten days too, 20 against the 10 it counted: refused naming
// April, with the way out. With April gone first, March goes.
void EmployeePayAccountTest::settlementLeavingWidensTheNext_data()
{
    QTest::addColumn<QString>("change");
    QTest::newRow("deleted") << "delete";
    QTest::newRow("rejected") << "reject";
    QTest::newRow("dated back") << "redate";
}

void EmployeePayAccountTest::settlementLeavingWidensTheNext()
{
    QFETCH(QString, change);
    TestDb t;
    setUp(t.db(), 10);
    for (int day = 1; day <= 10; ++day)
        t->exec("INSERT INTO 员工考勤表(日期, 年, 月, 日, 工地名称, 部门, 姓名, 出勤, 加班, 员工编号) "
                "VALUES (?, 2024, 4, ?, ?, ?, ?, 1, 0, 'YG001')",
                {QDate(2024, 4, day), day, fx::kSite, fx::kTrade, kPerson});
    setLevel(t.db(), QStringLiteral("员工工资结算"), 1);
    const common::Session session = fx::user();
    WageSettlementStore settlements(t.db(), session);
    const QString march = savedSettlement(settlements);
    const QString april = savedSettlement(settlements, settlement(QStringLiteral("2024-04-30")));
    const auto leave = [&](const QString& number) -> common::Refusal {
        if (change == "delete")
            return settlements.remove(number, settlements.shown(number)->settlement.version).refusal;
        if (change == "reject")
            return settlements.review(number, 1, ReviewDecision::Reject, {}).refusal;
        WageSettlement back = settlements.shown(number)->settlement;
        back.date = QStringLiteral("2024-02-29");
        return settlements.save(back).refusal;
    };
    const common::Refusal refused = leave(march);
    QCOMPARE(refused.message, daysRefused(april, QStringLiteral("10"), QStringLiteral("20"), change == "delete"));
    QVERIFY(refused.message.contains(employees::kSettledWayOut.arg(april)));
    QCOMPARE(t->scalar("SELECT COUNT(*) FROM 员工工资结算表 WHERE 编号 = ? AND 结算日期 = '2024-03-31' AND "
                       "审核状态 = '未审核'",
                       {march})
                 .toInt(),
             1);

    QVERIFY(settlements.remove(april, settlements.shown(april)->settlement.version).ok);
    QCOMPARE(leave(march).message, QString());
}

// Day 11 of March entered on one workstation while March's settlement is
// saved on another: whichever commits first, the other reads it and the
// settlement never pays ten days against eleven. Each held at its COMMIT
// in turn, the other meeting it there.
void EmployeePayAccountTest::dayEnteredWhileTheSettlementIsSaved_data()
{
    QTest::addColumn<bool>("dayHeld");
    QTest::newRow("day held at its commit") << true;
    QTest::newRow("settlement held at its commit") << false;
}

void EmployeePayAccountTest::dayEnteredWhileTheSettlementIsSaved()
{
    if (TestDb::backend() != platform::Backend::PostgreSQL)
        QSKIP("several workstations share a PostgreSQL server");
    QFETCH(bool, dayHeld);
    TestDb t;
    setUp(t.db(), 10);
    const common::Session session = fx::user();
    CommitHold hold;
    std::vector<bool> saved(2);   // the day, the settlement
    const QStringList failures = runWorkstations(t, 2, [&](Db& db, int index) {
        const bool day = index == 0;
        const auto write = [&] {
            if (day) {
                employees::AttendanceStore attendance(db, session);
                return enterDay(attendance, QDate(2024, 3, 11)).isEmpty();
            }
            return WageSettlementStore(db, session).save(settlement()).saved();
        };
        saved[size_t(index)] = day == dayHeld ? hold.runHeld(db, write) : hold.runAgainstHeld(write);
    });
    QCOMPARE(failures, QStringList(2));
    QVERIFY(saved[0] || saved[1]);
    QVERIFY(!(saved[0] && saved[1])
            || t->scalar("SELECT 出勤天数 FROM 员工工资结算表").toDouble() == attendanceUpTo(t.db(), QDate(2024, 3, 31)));
    QCOMPARE(int(saved[0]) + int(saved[1]), 1);
}

QUARROW_TEST(EmployeePayAccountTest)

} // namespace pay_account_test

#include "employee_pay_account_test.moc"
