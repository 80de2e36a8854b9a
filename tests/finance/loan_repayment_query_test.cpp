#include "finance/loan_repayment_query.h"

#include "common/number_format.h"
#include "finance/loan_repayment_entry.h"

#include "common/report_tables.h"
#include "employees/employee_store.h"
#include "loan_fixtures.h"
#include "platform/xlsx.h"
#include "test_db.h"
#include "test_registry.h"

#include <QTemporaryDir>
#include <QTest>
#include <tuple>
#include <vector>

using finance::LoanRepaymentConditions;
using finance::LoanRepaymentQuery;
using platform::Db;
namespace lx = loan_fixtures;

namespace loan_repayment_query_helpers {

QStringList numbersOf(const platform::Rows& rows)
{
    return rows.texts(0);
}

// What each man owes now, as "number figure".
QStringList owedOf(const finance::LoanRepaymentResult& result)
{
    QStringList owed;
    for (const finance::OwedNow& man : result.owed)
        owed << man.employee + u' ' + common::plainNumber(man.owed);
    return owed;
}

// The employees of a workbook imported by the register: (编号, 姓名,
// 欠款金额) of the carpenters of the user's site.
common::SaveOutcome importEmployees(Db& db, const common::Session& session,
                                    const std::vector<std::tuple<const char*, const char*, double>>& people)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("员工.xlsx"));
    std::vector<QVariantList> rows{{"编号", "姓名", "身份证", "部门", "电话", "住址", "到岗日期", "工资类型", "基本工资",
                                    "欠款金额", "备注", "工地名称"}};
    for (const auto& [number, name, debt] : people)
        rows.push_back({QString::fromUtf8(number), QString::fromUtf8(name), QString(), lx::kTrade, QString(), QString(),
                        QVariant(), QStringLiteral("日工资"), 100.0, debt, QString(), lx::kSite});
    if (!platform::xlsx::writeWorkbook(path, employees::EmployeeStore::kSheetName, rows))
        return common::SaveOutcome::failed(QStringLiteral("workbook not written"));
    return employees::EmployeeStore(db, session).importWorkbook(path);
}

} // namespace loan_repayment_query_helpers

using namespace loan_repayment_query_helpers;

class LoanRepaymentQueryTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    // The two blocks under each condition: effective documents of the
    // user's sites only, oldest first, with their totals.
    void blocks_data()
    {
        QTest::addColumn<QString>("category");
        QTest::addColumn<QString>("number");
        QTest::addColumn<QString>("site");
        QTest::addColumn<QDate>("from");
        QTest::addColumn<QDate>("to");
        QTest::addColumn<QStringList>("loans");
        QTest::addColumn<double>("loanTotal");
        QTest::addColumn<QStringList>("repayments");
        QTest::addColumn<double>("repaymentTotal");
        const QStringList allLoans{"JK240301001", "JK240310001"};
        const QStringList allRepayments{"HK240302001", "HK240315001"};
        QTest::newRow("no condition") << "" << "" << "" << QDate() << QDate() << allLoans << 1500.0 << allRepayments
                                      << 400.0;
        QTest::newRow("blanks are no condition") << "  " << " " << "  " << QDate() << QDate() << allLoans << 1500.0
                                                 << allRepayments << 400.0;
        QTest::newRow("借出 finds no repayment") << "借出" << "" << "" << QDate() << QDate()
                                                << QStringList{"JK240301001"} << 1000.0 << QStringList() << 0.0;
        QTest::newRow("收入 finds no loan") << "收入" << "" << "" << QDate() << QDate() << QStringList() << 0.0
                                           << allRepayments << 400.0;
        QTest::newRow("number") << "" << " HK240315001 " << "" << QDate() << QDate() << QStringList() << 0.0
                                << QStringList{"HK240315001"} << 100.0;
        QTest::newRow("site in scope") << "" << "" << lx::kSite << QDate() << QDate() << allLoans << 1500.0
                                       << allRepayments << 400.0;
        QTest::newRow("site out of scope") << "" << "" << lx::kOtherSite << QDate() << QDate() << QStringList() << 0.0
                                           << QStringList() << 0.0;
        QTest::newRow("start only") << "" << "" << "" << QDate(2024, 3, 10) << QDate() << QStringList{"JK240310001"}
                                    << 500.0 << QStringList{"HK240315001"} << 100.0;
        QTest::newRow("end day counts whole") << "" << "" << "" << QDate() << QDate(2024, 3, 2)
                                              << QStringList{"JK240301001"} << 1000.0 << QStringList{"HK240302001"}
                                              << 300.0;
        QTest::newRow("closed range") << "" << "" << "" << QDate(2024, 3, 2) << QDate(2024, 3, 10)
                                      << QStringList{"JK240310001"} << 500.0 << QStringList{"HK240302001"} << 300.0;
    }
    void blocks()
    {
        QFETCH(QString, category);
        QFETCH(QString, number);
        QFETCH(QString, site);
        QFETCH(QDate, from);
        QFETCH(QDate, to);
        QFETCH(QStringList, loans);
        QFETCH(double, loanTotal);
        QFETCH(QStringList, repayments);
        QFETCH(double, repaymentTotal);
        TestDb t;
        lx::addDocuments(t.db());
        lx::addWageSlip(t.db(), "GZ240320001", "王五", 200);
        const auto result = LoanRepaymentQuery(t.db(), lx::maker()).run({category, number, QString(), site, from, to});
        QCOMPARE(numbersOf(result.loans.rows), loans);
        QCOMPARE(result.loans.total, loanTotal);
        QCOMPARE(numbersOf(result.repayments.rows), repayments);
        QCOMPARE(result.repayments.total, repaymentTotal);
        // Without a person no wage slip is read.
        QVERIFY(!result.hasWageSlips);
        QCOMPARE(result.deductions.rows.size(), 0);
        if (!loans.isEmpty())
            QCOMPARE(result.loans.rows.columns().size(), 11);
    }

    // A person's repayments and the deductions of his effective wage slips
    // of the user's sites: the deduction part appears once he has a slip.
    void personWithWageSlips_data()
    {
        QTest::addColumn<bool>("repaid");
        QTest::addColumn<QStringList>("slips");         // the deductions listed
        QTest::addColumn<double>("deductionTotal");
        QTest::addColumn<double>("grandTotal");
        QTest::addColumn<bool>("hasWageSlips");
        QTest::newRow("repayments and deductions") << true << QStringList{"GZ240320001"} << 200.0 << 600.0 << true;
        QTest::newRow("deductions alone") << false << QStringList{"GZ240320001"} << 200.0 << 200.0 << true;
    }
    void personWithWageSlips()
    {
        QFETCH(bool, repaid);
        QFETCH(QStringList, slips);
        QFETCH(double, deductionTotal);
        QFETCH(double, grandTotal);
        QFETCH(bool, hasWageSlips);
        TestDb t;
        if (repaid)
            lx::addDocuments(t.db());
        lx::addWageSlip(t.db(), "GZ240320001", "王五", 200);
        lx::addWageSlip(t.db(), "GZ240320002", "王五", 0);
        lx::addWageSlip(t.db(), "GZ240320003", "王五", QVariant(QMetaType(QMetaType::Double)));
        lx::addWageSlip(t.db(), "GZ240320004", "王五", 900, lx::kOtherSite);
        lx::addWageSlip(t.db(), "GZ240320005", "王五", 800, lx::kSite, false);
        lx::addWageSlip(t.db(), "GZ240320006", "赵六", 50);
        LoanRepaymentConditions c;
        c.person = QStringLiteral(" 王五 ");
        const auto result = LoanRepaymentQuery(t.db(), lx::maker()).run(c);
        QCOMPARE(result.repayments.total, repaid ? 400.0 : 0.0);
        QCOMPARE(result.hasWageSlips, hasWageSlips);
        QCOMPARE(numbersOf(result.deductions.rows), slips);
        QCOMPARE(result.deductions.total, deductionTotal);
        QCOMPARE(result.grandTotal(), grandTotal);
        QCOMPARE(result.deductions.rows.value(0, QStringLiteral("工地名称")).toString(), lx::kSite);
    }

    // Slips of other sites or still waiting do not make a deduction part.
    void personWithoutCountedSlips()
    {
        TestDb t;
        lx::addDocuments(t.db());
        lx::addWageSlip(t.db(), "GZ240320004", "王五", 900, lx::kOtherSite);
        lx::addWageSlip(t.db(), "GZ240320005", "王五", 800, lx::kSite, false);
        LoanRepaymentConditions c;
        c.person = QStringLiteral("王五");
        const auto result = LoanRepaymentQuery(t.db(), lx::maker()).run(c);
        QVERIFY(!result.hasWageSlips);
        QCOMPARE(result.deductions.rows.size(), 0);
        QCOMPARE(numbersOf(result.loans.rows), (QStringList{"JK240301001", "JK240310001"}));
    }

    // 借款对象 offers each 李四 by his number; chosen so, the query is his
    // alone: his loans and repayments, and what a sheet withheld of his
    // pay, not of his namesake's, each row with his team and number. The
    // name alone finds every 李四.
    void namesakesAreQueriedByNumber_data()
    {
        QTest::addColumn<QString>("person");
        QTest::addColumn<QStringList>("loans");
        QTest::addColumn<QStringList>("deductions");
        QTest::addColumn<double>("grandTotal");
        QTest::newRow("YG004") << "李四（YG004）" << QStringList{"JK240301002"} << QStringList{"GZ240320011"} << 520.0;
        QTest::newRow("YG002") << "李四（YG002）" << QStringList{"JK240301003"} << QStringList{"GZ240320010"} << 50.25;
        QTest::newRow("every 李四") << "李四" << QStringList{"JK240301002", "JK240301003", "JK240301004"}
                                  << QStringList{"GZ240320010", "GZ240320011"} << 570.25;
    }
    void namesakesAreQueriedByNumber()
    {
        QFETCH(QString, person);
        QFETCH(QStringList, loans);
        QFETCH(QStringList, deductions);
        QFETCH(double, grandTotal);
        TestDb t;
        lx::addNamesakes(t.db());
        const common::Session session = lx::maker();
        LoanRepaymentQuery query(t.db(), session);
        QCOMPARE(query.borrowers(), (QStringList{"李四（YG002）", "李四（YG004）", "李四（YG005）"}));
        LoanRepaymentConditions c;
        c.person = person;
        const auto result = query.run(c);
        QStringList listed = numbersOf(result.loans.rows);
        listed.sort();
        QCOMPARE(listed, loans);
        QStringList withheld = numbersOf(result.deductions.rows);
        withheld.sort();
        QCOMPARE(withheld, deductions);
        QCOMPARE(result.grandTotal(), grandTotal);
        QCOMPARE(result.loans.rows.value(0, QStringLiteral("员工编号")).toString(),
                 person.contains(QStringLiteral("YG")) ? person.mid(3, 5) : QStringLiteral("YG004"));
        QCOMPARE(result.loans.rows.value(0, QStringLiteral("部门")).toString(), QStringLiteral("木工"));
        QCOMPARE(result.deductions.rows.value(0, QStringLiteral("员工编号")).isNull(), false);

        // The detail report finds the same loans.
        common::ReportConditions report;
        report.equal = {{QStringLiteral("借款人"), person, common::BlankBox::SetsNothing, finance::personCondition(true)}};
        const common::ReportBuild build = common::ReportTables(t.db(), session).build(finance::loanDetailSource(), report);
        QCOMPARE(build.outcome, common::ReportOutcome::Built);
        QStringList reported = t->query(QStringLiteral("SELECT 编号 FROM %1").arg(build.table)).texts(0);
        reported.sort();
        QCOMPARE(reported, loans);
    }

    // 李四（YG001） borrowed 500, had it withheld from a slip and drew 1650
    // beyond his pay, which his settlement turned into debt: the query
    // lists that debt with his loans, and what he owes now is 员工登记's
    // figure, what the blocks add up to. His namesake owes nothing; the
    // name both share lists both, and what each owes apart.
    void settledDebtIsTheRegistersFigure()
    {
        TestDb t;
        const common::Session session = lx::maker();
        const QString settlement = lx::addOverpaidSettlement(t.db(), session);
        double registered = -1;
        const platform::Rows employees = employees::EmployeeStore(t.db(), session).list();
        for (int r = 0; r < employees.size(); ++r)
            if (employees.value(r, QStringLiteral("编号")).toString() == QStringLiteral("YG001"))
                registered = employees.value(r, QStringLiteral("欠款金额")).toDouble();
        QCOMPARE(registered, 1650.0);

        LoanRepaymentQuery query(t.db(), session);
        QCOMPARE(query.borrowers(), QStringList{"李四"});
        LoanRepaymentConditions c;
        c.person = QStringLiteral("李四（YG001）");
        const auto result = query.run(c);
        QCOMPARE(numbersOf(result.loans.rows), QStringList{"JK240301005"});
        QCOMPARE(numbersOf(result.settlementsToDebt.rows), QStringList{settlement});
        QCOMPARE(result.lentTotal(), 2150.0);
        QCOMPARE(result.grandTotal(), 500.0);
        QCOMPARE(owedOf(result), QStringList{"YG001 1650"});
        QCOMPARE(result.owed.front().owed, registered);
        QCOMPARE(result.lentTotal() - result.grandTotal(), registered);

        c.person = QStringLiteral("李四（YG002）");
        QCOMPARE(owedOf(query.run(c)), QStringList{"YG002 0"});
        QCOMPARE(query.run(c).settlementsToDebt.rows.size(), 0);
        c.person = QStringLiteral("李四");
        QCOMPARE(owedOf(query.run(c)), (QStringList{"YG001 1650", "YG002 0"}));
        c.person = QStringLiteral("周八");
        QCOMPARE(owedOf(query.run(c)), QStringList());
    }

    // 李四（YG001） borrowed 500 on 03-01, a slip of 03-20 withheld it and
    // his settlement of 03-31 turned 1650 into debt. Every block holds only
    // what the conditions choose: dated in the period by its own day, of
    // the category it counts as (withheld: 收入, turned into debt: 借出),
    // at the site chosen, under the number chosen; what he owes now stays.
    void blocksHoldOnlyWhatTheConditionsChoose_data()
    {
        QTest::addColumn<QString>("category");
        QTest::addColumn<QString>("number");   // "slip" and "settlement": theirs
        QTest::addColumn<QString>("site");
        QTest::addColumn<QDate>("from");
        QTest::addColumn<QDate>("to");
        QTest::addColumn<QStringList>("blocks");   // loans, slips (deductions), withheld and into debt
        const QString all = QStringLiteral("JK240301005/slip//settlement");
        QTest::newRow("no condition") << "" << "" << "" << QDate() << QDate() << QStringList{all};
        QTest::newRow("March") << "" << "" << "" << QDate(2024, 3, 1) << QDate(2024, 3, 31) << QStringList{all};
        QTest::newRow("April") << "" << "" << "" << QDate(2024, 4, 1) << QDate(2024, 4, 30) << QStringList{"///"};
        QTest::newRow("up to the slip's day") << "" << "" << "" << QDate() << QDate(2024, 3, 20)
                                             << QStringList{"JK240301005/slip//"};
        QTest::newRow("from the settlement's day") << "" << "" << "" << QDate(2024, 3, 31) << QDate()
                                                  << QStringList{"///settlement"};
        QTest::newRow("借出") << "借出" << "" << "" << QDate() << QDate() << QStringList{"JK240301005///settlement"};
        QTest::newRow("收入") << "收入" << "" << "" << QDate() << QDate() << QStringList{"/slip//"};
        QTest::newRow("借入") << "借入" << "" << "" << QDate() << QDate() << QStringList{"///"};
        QTest::newRow("another site of the user's") << "" << "" << lx::kOtherSite << QDate() << QDate()
                                                    << QStringList{"///"};
        QTest::newRow("the settlement's number") << "" << "settlement" << "" << QDate() << QDate()
                                                 << QStringList{"///settlement"};
        QTest::newRow("the slip's number") << "" << "slip" << "" << QDate() << QDate() << QStringList{"/slip//"};
    }
    void blocksHoldOnlyWhatTheConditionsChoose()
    {
        QFETCH(QString, category);
        QFETCH(QString, number);
        QFETCH(QString, site);
        QFETCH(QDate, from);
        QFETCH(QDate, to);
        QFETCH(QStringList, blocks);
        TestDb t;
        common::Session session = lx::maker();
        session.sites = {lx::kSite, lx::kOtherSite};
        const QString settlement = lx::addOverpaidSettlement(t.db(), session);
        const QString slip = t->scalar("SELECT 工资编号 FROM 工资表").toString();
        const auto named = [&](QString text) {
            return text.replace(QStringLiteral("settlement"), settlement).replace(QStringLiteral("slip"), slip);
        };
        LoanRepaymentConditions c{category, named(number), QStringLiteral("李四（YG001）"), site, from, to};
        const auto result = LoanRepaymentQuery(t.db(), session).run(c);
        const QStringList listed{numbersOf(result.loans.rows).join(u','), numbersOf(result.deductions.rows).join(u','),
                                 numbersOf(result.settlementsWithheld.rows).join(u','),
                                 numbersOf(result.settlementsToDebt.rows).join(u',')};
        QCOMPARE(listed.join(u'/'), named(blocks.first()));
        QCOMPARE(result.hasWageSlips, !result.deductions.rows.isEmpty());
        QCOMPARE(result.repayments.rows.size(), 0);
        QCOMPARE(result.lentTotal(), (listed[0].isEmpty() ? 0.0 : 500.0) + (listed[3].isEmpty() ? 0.0 : 1650.0));
        QCOMPARE(result.grandTotal(), listed[1].isEmpty() ? 0.0 : 500.0);
        QCOMPARE(owedOf(result), QStringList{"YG001 1650"});
        // A settlement's row names its man.
        if (!listed[3].isEmpty())
            QCOMPARE(result.settlementsToDebt.rows.value(0, QStringLiteral("姓名")).toString(), QStringLiteral("李四"));
    }

    // A 李四 of 外地工地, a site the user is not given, owes 300: no choice
    // shows his figure. Chosen by number, a man's is his alone; the name
    // alone gives each 李四 the user may see, apart.
    void owedIsOfTheMenTheUserMaySee_data()
    {
        QTest::addColumn<QString>("person");
        QTest::addColumn<QStringList>("owed");
        QTest::newRow("YG001") << "李四（YG001）" << QStringList{"YG001 1650"};
        QTest::newRow("the name") << "李四" << QStringList{"YG001 1650", "YG002 0", "YG007 100", "YG008 200"};
        QTest::newRow("the man at the unseen site") << "李四（YG009）" << QStringList();
        // Registered at no site, a man is every site's.
        QTest::newRow("a man of no site") << "李四（YG007）" << QStringList{"YG007 100"};
        QTest::newRow("a man of an empty site") << "李四（YG008）" << QStringList{"YG008 200"};
    }
    void owedIsOfTheMenTheUserMaySee()
    {
        QFETCH(QString, person);
        QFETCH(QStringList, owed);
        TestDb t;
        const common::Session session = lx::maker();
        lx::addOverpaidSettlement(t.db(), session);
        t->exec("INSERT INTO 员工表(编号, 姓名, 工种, 工地名称, 欠款金额) VALUES ('YG009', '李四', ?, '外地工地', 300), "
                "('YG007', '李四', ?, NULL, 100), ('YG008', '李四', ?, '', 200)",
                {lx::kTrade, lx::kTrade, lx::kTrade});
        LoanRepaymentConditions c;
        c.person = person;
        QCOMPARE(owedOf(LoanRepaymentQuery(t.db(), session).run(c)), owed);
    }

    // 孙七 (E3) is of no site, so every site's. Borrowing 200 at the user's
    // 一号工地, he had it withheld by a slip at 二号工地, a site the user is
    // not given: he owes 0. Chosen, his rows are listed whichever site made
    // them and add up to what he owes; his namesake E4, of a site the user
    // may not see, shows nothing of his own there, nor his figure.
    void aManTheUserMaySeeIsListedWhicheverSiteMadeHisRows_data()
    {
        QTest::addColumn<QString>("person");
        QTest::addColumn<QStringList>("owed");
        QTest::newRow("his entry") << "孙七（E3）" << QStringList{"E3 0"};
        QTest::newRow("the name both share") << "孙七" << QStringList{"E3 0"};
    }
    void aManTheUserMaySeeIsListedWhicheverSiteMadeHisRows()
    {
        QFETCH(QString, person);
        QFETCH(QStringList, owed);
        TestDb t;
        lx::addSitesAndPeople(t.db());
        t->exec("UPDATE 员工表 SET 工资类型 = '日工资', 基本工资 = 100 WHERE 编号 = 'E3'");
        t->exec("INSERT INTO 员工表(编号, 姓名, 工种, 工地名称, 欠款金额) VALUES ('E4', '孙七', ?, '外地工地', 500)",
                {lx::kTrade});
        const common::Session user = lx::maker();
        finance::MoneyDocument loan = lx::document(finance::loanKind(), QStringLiteral("200"));
        loan.person = QStringLiteral("孙七");
        loan.employee = QStringLiteral("E3");
        const QString loanNumber = lx::saveNew(t.db(), user, finance::loanKind(), loan);
        QVERIFY(!loanNumber.isEmpty());
        for (int day = 1; day <= 3; ++day)
            t->exec("INSERT INTO 员工考勤表(日期, 年, 月, 日, 工地名称, 部门, 姓名, 出勤, 加班, 员工编号) "
                    "VALUES (?, 2024, 3, ?, ?, ?, '孙七', 1, 0, 'E3')",
                    {QDate(2024, 3, day), day, lx::kOtherSite, lx::kTrade});
        common::Session other = lx::person(QStringLiteral("王会计"), QStringLiteral("9"));
        other.sites = {lx::kOtherSite};
        employees::WageSlip slip;
        slip.date = QStringLiteral("2024-03-20");
        slip.amount = QStringLiteral("100");
        slip.repayment = QStringLiteral("200");
        slip.baseWage = QStringLiteral("100");
        slip.days = QStringLiteral("3");
        slip.person = QStringLiteral("孙七");
        slip.employee = QStringLiteral("E3");
        slip.way = QStringLiteral("现金");
        slip.department = lx::kTrade;
        slip.site = lx::kOtherSite;
        slip.year = QStringLiteral("2024");
        slip.month = QStringLiteral("3");
        const common::SaveOutcome saved = employees::WageSlipStore(t.db(), other).save(slip);
        QVERIFY2(saved.saved(), qPrintable(saved.refusal.message));
        // E4's own loan and slip at his site.
        lx::addDocument(t.db(), true, "JK240301009", "2024-03-01", "借出", "孙七", 500, QStringLiteral("外地工地"));
        lx::addWageSlip(t.db(), "GZ240320009", "孙七", 70, QStringLiteral("外地工地"));
        t->exec("UPDATE 借款表 SET 员工编号 = 'E4' WHERE 编号 = 'JK240301009'");
        t->exec("UPDATE 工资表 SET 员工编号 = 'E4' WHERE 工资编号 = 'GZ240320009'");
        QCOMPARE(lx::debtOf(t.db(), QStringLiteral("孙七")) + 0, 0.0);

        LoanRepaymentConditions c;
        c.person = person;
        const auto result = LoanRepaymentQuery(t.db(), user).run(c);
        QCOMPARE(numbersOf(result.loans.rows), QStringList{loanNumber});
        QCOMPARE(numbersOf(result.deductions.rows), QStringList{saved.number});
        QCOMPARE(result.deductions.rows.value(0, QStringLiteral("工地名称")).toString(), lx::kOtherSite);
        QCOMPARE(owedOf(result), owed);
        QCOMPARE(result.lentTotal() - result.grandTotal(), result.owed.front().owed);
        // Without a person the lists stay those of the user's sites.
        QCOMPARE(LoanRepaymentQuery(t.db(), user).run({}).loans.rows.size(), 1);
    }

    // A fine of 100 taken from 李四（YG001）'s pay raised what he owes as a
    // loan does: it is listed with what he came to owe (借出), so the
    // blocks add up to his 现欠款; one of 50 paid in cash moved no debt and
    // is not.
    void finesFromPayAreListedWithWhatHeOwes()
    {
        TestDb t;
        const common::Session session = lx::maker();
        lx::addOverpaidSettlement(t.db(), session);
        const QString fine = lx::addFine(t.db(), session, QStringLiteral("100"), employees::kFromPay, QStringLiteral("2024-04-05"));
        lx::addFine(t.db(), session, QStringLiteral("50"), employees::kCashNow, QStringLiteral("2024-04-06"));
        LoanRepaymentQuery query(t.db(), session);
        LoanRepaymentConditions c;
        c.person = QStringLiteral("李四（YG001）");
        const auto result = query.run(c);
        QCOMPARE(numbersOf(result.finesToDebt.rows), QStringList{fine});
        QCOMPARE(result.finesToDebt.total, 100.0);
        QCOMPARE(owedOf(result), QStringList{"YG001 1750"});
        QCOMPARE(result.lentTotal() - result.grandTotal(), 1750.0);
        c.category = QStringLiteral("收入");
        QCOMPARE(query.run(c).finesToDebt.rows.size(), 0);
        c.category.clear();
        c.to = QDate(2024, 3, 31);
        QCOMPARE(query.run(c).finesToDebt.rows.size(), 0);
    }

    // 李四（YG001） borrowed nothing: his only debt is what his settlement
    // turned into debt. 借款对象 offers him, and so does the repayment
    // panel's person list, where he repays it.
    void aManWhoseOnlyDebtASettlementMadeIsOffered()
    {
        TestDb t;
        common::Session session = lx::maker();
        lx::addOverpaidSettlement(t.db(), session, false);
        QCOMPARE(t->scalar("SELECT 欠款金额 FROM 员工表 WHERE 编号 = 'YG001'").toDouble(), 1650.0);
        QCOMPARE(t->scalar("SELECT COUNT(*) FROM 借款表").toInt(), 0);
        QCOMPARE(LoanRepaymentQuery(t.db(), session).borrowers(), QStringList{"李四"});
        session.grantedPages = {21, 22, 23};
        const auto offered = finance::LoanRepaymentEntry(t.db(), session, finance::repaymentKind()).personChoices(QStringLiteral("收入"));
        QCOMPARE(int(offered.size()), 1);
        QCOMPARE(offered[0].name, QStringLiteral("李四"));
        QCOMPARE(offered[0].number, QStringLiteral("YG001"));
    }

    // 周九 came in by the register's import owing 300, and has no document
    // yet: 借款对象 offers him, and so does the repayment panel, where he
    // repays it. 郑十, imported owing nothing, is not offered; nor is a man
    // of a site the user may not see, whatever he owes.
    void aManWhoseDebtCameFromTheImportIsOffered()
    {
        TestDb t;
        lx::addSitesAndPeople(t.db());
        common::Session session = lx::maker();
        const common::SaveOutcome imported = importEmployees(t.db(), session, {{"YG201", "周九", 300}, {"YG202", "郑十", 0}});
        QVERIFY2(imported.saved(), qPrintable(imported.refusal.message));
        t->exec("INSERT INTO 员工表(编号, 姓名, 工种, 工地名称, 欠款金额) VALUES ('YG203', '冯十一', ?, '外地工地', 400)",
                {lx::kTrade});

        QCOMPARE(LoanRepaymentQuery(t.db(), session).borrowers(), QStringList{"周九"});
        session.grantedPages = {21, 22, 23};
        const auto offered =
            finance::LoanRepaymentEntry(t.db(), session, finance::repaymentKind()).personChoices(QStringLiteral("收入"));
        QCOMPARE(int(offered.size()), 1);
        QCOMPARE(offered[0].number, QStringLiteral("YG201"));
    }

    // 周九 came in by the import owing 300, then borrowed 200 and repaid
    // 100: he owes 400, and his rows add up to it, what he came with among
    // what he came to owe. No document made it: a number, a site or a
    // period's start leaves it out, as the category 收入 does; an end of
    // the period keeps it, owed before any day of his.
    void anImportedDebtIsListedWithWhatHeCameToOwe_data()
    {
        QTest::addColumn<QString>("category");
        QTest::addColumn<QString>("number");   // "loan": his loan's
        QTest::addColumn<QString>("site");
        QTest::addColumn<QDate>("from");
        QTest::addColumn<QDate>("to");
        QTest::addColumn<double>("opening");
        QTest::newRow("no condition") << "" << "" << "" << QDate() << QDate() << 300.0;
        QTest::newRow("借出") << "借出" << "" << "" << QDate() << QDate() << 300.0;
        QTest::newRow("up to March's end") << "" << "" << "" << QDate() << QDate(2024, 3, 31) << 300.0;
        QTest::newRow("收入") << "收入" << "" << "" << QDate() << QDate() << 0.0;
        QTest::newRow("the loan's number") << "" << "loan" << "" << QDate() << QDate() << 0.0;
        QTest::newRow("his site") << "" << "" << lx::kSite << QDate() << QDate() << 0.0;
        QTest::newRow("from March") << "" << "" << "" << QDate(2024, 3, 1) << QDate() << 0.0;
    }
    void anImportedDebtIsListedWithWhatHeCameToOwe()
    {
        QFETCH(QString, category);
        QFETCH(QString, number);
        QFETCH(QString, site);
        QFETCH(QDate, from);
        QFETCH(QDate, to);
        QFETCH(double, opening);
        TestDb t;
        lx::addSitesAndPeople(t.db());
        const common::Session session = lx::maker();
        const common::SaveOutcome imported = importEmployees(t.db(), session, {{"YG201", "周九", 300}});
        QVERIFY2(imported.saved(), qPrintable(imported.refusal.message));
        QString loanNumber;
        for (const finance::MoneyDocumentKind* kind : {&finance::loanKind(), &finance::repaymentKind()}) {
            const bool loan = kind == &finance::loanKind();
            finance::MoneyDocument d = lx::document(*kind, loan ? QStringLiteral("200") : QStringLiteral("100"));
            d.person = QStringLiteral("周九");
            d.employee = QStringLiteral("YG201");
            const QString saved = lx::saveNew(t.db(), session, *kind, d);
            QVERIFY(!saved.isEmpty());
            if (loan)
                loanNumber = saved;
        }
        QCOMPARE(lx::debtOf(t.db(), QStringLiteral("周九")), 400.0);

        LoanRepaymentConditions c{category, number == QStringLiteral("loan") ? loanNumber : number, QStringLiteral("周九"),
                                  site, from, to};
        const auto result = LoanRepaymentQuery(t.db(), session).run(c);
        QCOMPARE(result.openingDebts.total, opening);
        QCOMPARE(result.openingDebts.rows.size(), opening != 0 ? 1 : 0);
        if (opening != 0)
            QCOMPARE(result.openingDebts.rows.value(0, QStringLiteral("员工编号")).toString(), QStringLiteral("YG201"));
        QCOMPARE(owedOf(result), QStringList{"YG201 400"});
        if (category.isEmpty() && number.isEmpty() && site.isEmpty() && !from.isValid()) {
            QCOMPARE(result.lentTotal(), 500.0);
            QCOMPARE(result.lentTotal() - result.grandTotal(), result.owed.front().owed);
        }
    }

    // 王五, registered before what a man came with was kept, owes 250:
    // what he owed then is not known, so no row is listed for it, nor a
    // figure made of the others. 陈七, added by the register, came owing
    // nothing, known: no row either.
    void anOpeningDebtIsListedOnlyWhereItIsKnown()
    {
        TestDb t;
        lx::addSitesAndPeople(t.db());
        lx::owes(t.db(), 250);
        const common::Session session = lx::maker();
        employees::Employee e;
        e.number = QStringLiteral("YG301");
        e.name = QStringLiteral("陈七");
        e.department = lx::kTrade;
        e.site = lx::kSite;
        const common::SaveOutcome added = employees::EmployeeStore(t.db(), session).save(e);
        QVERIFY2(added.saved(), qPrintable(added.refusal.message));

        LoanRepaymentQuery query(t.db(), session);
        LoanRepaymentConditions c;
        c.person = QStringLiteral("王五");
        auto result = query.run(c);
        QCOMPARE(result.openingDebts.rows.size(), 0);
        QCOMPARE(owedOf(result), QStringList{"E1 250"});
        QVERIFY(!result.owed.front().opening);
        c.person = QStringLiteral("陈七");
        result = query.run(c);
        QCOMPARE(result.openingDebts.rows.size(), 0);
        QVERIFY(result.owed.front().opening && *result.owed.front().opening == 0);
    }

    // The detail report: effective rows only, by kind, site or scope,
    // person and one-sided periods; every column of the table.
    void detailReport_data()
    {
        QTest::addColumn<bool>("loans");
        QTest::addColumn<QString>("site");
        QTest::addColumn<QString>("person");
        QTest::addColumn<QString>("start");
        QTest::addColumn<QString>("end");
        QTest::addColumn<QStringList>("numbers");
        QTest::newRow("loans of the scope") << true << "" << "" << "" << "" << QStringList{"JK240301001", "JK240310001"};
        QTest::newRow("repayments of the scope") << false << "" << "" << "" << ""
                                                 << QStringList{"HK240302001", "HK240315001"};
        QTest::newRow("site out of scope") << true << lx::kOtherSite << "" << "" << "" << QStringList();
        QTest::newRow("person") << false << lx::kSite << " 王五 " << "" << "" << QStringList{"HK240302001", "HK240315001"};
        QTest::newRow("other person") << true << "" << "赵六" << "" << "" << QStringList();
        QTest::newRow("start only") << true << "" << "" << "2024-3-5" << "" << QStringList{"JK240310001"};
        QTest::newRow("end only, whole day") << false << "" << "" << "" << "2024-03-02" << QStringList{"HK240302001"};
    }
    void detailReport()
    {
        QFETCH(bool, loans);
        QFETCH(QString, site);
        QFETCH(QString, person);
        QFETCH(QString, start);
        QFETCH(QString, end);
        QFETCH(QStringList, numbers);
        TestDb t;
        lx::addDocuments(t.db());
        const common::Session session = lx::maker();
        common::ReportConditions c;
        c.equal = {{QStringLiteral("工地名称"), site},
                   {loans ? QStringLiteral("借款人") : QStringLiteral("还款人"), person, common::BlankBox::SetsNothing,
                    finance::personCondition(loans)}};
        c.start = start;
        c.end = end;
        common::ReportTables tables(t.db(), session);
        const common::ReportBuild build =
            tables.build(loans ? finance::loanDetailSource() : finance::repaymentDetailSource(), c);
        QCOMPARE(build.outcome, numbers.isEmpty() ? common::ReportOutcome::NothingFound : common::ReportOutcome::Built);
        if (numbers.isEmpty())
            return;
        const platform::Rows rows = t->query(QStringLiteral("SELECT 编号, 大写, 状态 FROM %1 ORDER BY 日期").arg(build.table));
        QCOMPARE(rows.texts(0), numbers);
    }
};

QUARROW_TEST(LoanRepaymentQueryTest)
#include "loan_repayment_query_test.moc"
