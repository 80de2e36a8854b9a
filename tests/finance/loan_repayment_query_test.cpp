#include "finance/loan_repayment_query.h"

#include "common/report_tables.h"
#include "loan_fixtures.h"
#include "test_db.h"
#include "test_registry.h"

#include <QTest>

using finance::LoanRepaymentConditions;
using finance::LoanRepaymentQuery;
using platform::Db;
namespace lx = loan_fixtures;

namespace loan_repayment_query_helpers {

// A document row as any writer may have left it: effective (状态 1 at
// level 0), pending (未审核 at level 1) or rejected (未通过 at level 1).
enum class State { Effective, Pending, Rejected };

void addDocument(Db& db, bool loan, const char* number, const char* date, const char* category, const char* person,
                 double amount, const QString& site = lx::kSite, State state = State::Effective)
{
    const bool effective = state == State::Effective;
    const QVariant review = effective ? QVariant(QMetaType(QMetaType::QString))
                                      : QVariant(state == State::Pending ? QStringLiteral("未审核") : QStringLiteral("未通过"));
    db.exec(QStringLiteral("INSERT INTO %1(编号, 日期, %2, %3, %4, %5, 经办人, 工地名称, 备注, 审核状态, 审核状态2, 状态, 级别) "
                           "VALUES (?, ?, ?, ?, ?, '现金', '张三', ?, '', ?, ?, ?, ?)")
                .arg(loan ? "借款表" : "还款表", loan ? "借款类别" : "还款类别", loan ? "借款人" : "还款人",
                     loan ? "借款金额" : "还款金额", loan ? "借款方式" : "还款方式"),
            {QString::fromUtf8(number), QDate::fromString(QString::fromLatin1(date), Qt::ISODate),
             QString::fromUtf8(category), QString::fromUtf8(person), amount, site, review, review, effective ? 1 : 0,
             effective ? 0 : 1});
}

void addWageSlip(Db& db, const char* number, const char* person, const QVariant& deduction, const QString& site = lx::kSite,
                 bool effective = true)
{
    db.exec(QStringLiteral("INSERT INTO 工资表(工资编号, 日期, 姓名, 借款归还, 工地名称, 审核状态, 状态, 级别) "
                           "VALUES (?, ?, ?, ?, ?, ?, ?, ?)"),
            {QString::fromUtf8(number), QDate(2024, 3, 20), QString::fromUtf8(person), deduction, site,
             effective ? QVariant(QMetaType(QMetaType::QString)) : QVariant(QStringLiteral("未审核")), effective ? 1 : 0,
             effective ? 0 : 1});
}

// 王五 borrowed 1000 and 500 and repaid 300 and 100 at the user's site; one
// loan and one repayment of another site, a pending and a rejected loan.
void addDocuments(Db& db)
{
    addDocument(db, true, "JK240301001", "2024-03-01", "借出", "王五", 1000);
    addDocument(db, true, "JK240310001", "2024-03-10", "借入", "王五", 500);
    addDocument(db, true, "JK240305001", "2024-03-05", "借出", "赵六", 700, lx::kOtherSite);
    addDocument(db, true, "JK240306001", "2024-03-06", "借出", "王五", 50, lx::kSite, State::Pending);
    addDocument(db, true, "JK240307001", "2024-03-07", "借出", "王五", 60, lx::kSite, State::Rejected);
    addDocument(db, false, "HK240302001", "2024-03-02", "收入", "王五", 300);
    addDocument(db, false, "HK240315001", "2024-03-15", "收入", "王五", 100);
    addDocument(db, false, "HK240316001", "2024-03-16", "付款", "赵六", 40, lx::kOtherSite);
    addDocument(db, false, "HK240317001", "2024-03-17", "收入", "王五", 70, lx::kSite, State::Pending);
}

QStringList numbersOf(const platform::Rows& rows)
{
    return rows.texts(0);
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
        addDocuments(t.db());
        addWageSlip(t.db(), "GZ240320001", "王五", 200);
        const auto result = LoanRepaymentQuery(t.db(), lx::maker()).run({category, number, QString(), site, from, to});
        QCOMPARE(numbersOf(result.loans.rows), loans);
        QCOMPARE(result.loans.total, loanTotal);
        QCOMPARE(numbersOf(result.repayments.rows), repayments);
        QCOMPARE(result.repayments.total, repaymentTotal);
        // Without a person no wage slip is read.
        QVERIFY(!result.hasWageSlips);
        QCOMPARE(result.deductions.rows.size(), 0);
        if (!loans.isEmpty())
            QCOMPARE(result.loans.rows.columns().size(), 9);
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
            addDocuments(t.db());
        addWageSlip(t.db(), "GZ240320001", "王五", 200);
        addWageSlip(t.db(), "GZ240320002", "王五", 0);
        addWageSlip(t.db(), "GZ240320003", "王五", QVariant(QMetaType(QMetaType::Double)));
        addWageSlip(t.db(), "GZ240320004", "王五", 900, lx::kOtherSite);
        addWageSlip(t.db(), "GZ240320005", "王五", 800, lx::kSite, false);
        addWageSlip(t.db(), "GZ240320006", "赵六", 50);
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
        addDocuments(t.db());
        addWageSlip(t.db(), "GZ240320004", "王五", 900, lx::kOtherSite);
        addWageSlip(t.db(), "GZ240320005", "王五", 800, lx::kSite, false);
        LoanRepaymentConditions c;
        c.person = QStringLiteral("王五");
        const auto result = LoanRepaymentQuery(t.db(), lx::maker()).run(c);
        QVERIFY(!result.hasWageSlips);
        QCOMPARE(result.deductions.rows.size(), 0);
        QCOMPARE(numbersOf(result.loans.rows), (QStringList{"JK240301001", "JK240310001"}));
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
        addDocuments(t.db());
        const common::Session session = lx::maker();
        common::ReportConditions c;
        c.equal = {{QStringLiteral("工地名称"), site}, {loans ? QStringLiteral("借款人") : QStringLiteral("还款人"), person}};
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
