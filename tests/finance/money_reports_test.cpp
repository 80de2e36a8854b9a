/*
 * Checks the money reports by filling a known set of expenses, setting a ReportFrame's condition
 * boxes and letting BuildReportTable() write its result. That result is read back from a work
 * table named after the session's user, not from the screen. The summary is also printed to a PDF,
 * and the list of handlers is checked in a shown window. The frame has to be built before its
 * table is read, and the expected dates and sums follow from the rows in setUp.
 */
#include "finance/money_reports_window.h"

#include "common/document_lines.h"
#include "money_document_fixtures.h"
#include "report_output.h"
#include "scripted_prompter.h"
#include "test_db.h"
#include "test_registry.h"

#include <QComboBox>
#include <QLineEdit>
#include <QTemporaryDir>
#include <QTest>

using common::ReportFrame;
using platform::Db;
namespace mx = money_fixtures;

namespace money_report_helpers {

// Writes the row straight into the table, so a test can choose number, date and state freely,
// including a subject that no longer exists. No journal entry is made. The values are bound in the
// order of the columns, with the date ahead of the amount, unlike the parameters. An effective row
// gets level 0, another one level 1.
void addExpense(Db& db, const char* number, const QString& site, const char* subject, double amount, const char* day,
                const char* handler, int effective)
{
    db.exec(QStringLiteral("INSERT INTO 其它支出表(编号, 日期, 费用, 事由, 工地名称, 项目, 付款方式, 经办人, 制单人, 状态, 级别) "
                           "VALUES (?, ?, ?, '', ?, ?, '现金', ?, '张三', ?, ?)"),
            {QString::fromUtf8(number), QString::fromUtf8(day), amount, site, QString::fromUtf8(subject),
             QString::fromUtf8(handler), effective, effective ? 0 : 1});
}

// 办公费 files under 管理费 and 税金 under 规费; 办公费 is also a receipt
// subject of another group, which the expenses must not see. 已删科目 is no
// subject any more.
void setUp(Db& db)
{
    // These updates rely on the seeded subjects: without a row named 办公费 or 税金 nothing would
    // change and the group conditions would find nothing.
    db.exec(QStringLiteral("UPDATE 综合项目表 SET 二级科目 = '管理费' WHERE 名称 = '办公费'"));
    db.exec(QStringLiteral("UPDATE 综合项目表 SET 二级科目 = '规费' WHERE 名称 = '税金'"));
    // A join on the name alone would match 办公费 twice and double its sum, 280 instead of 140.
    db.exec(QStringLiteral("INSERT INTO 综合项目表(编号, 类别, 二级科目, 名称) VALUES (20, '入帐', '其它', '办公费')"));
    addExpense(db, "QT240305001", mx::kSite, "办公费", 100, "2024-03-05", "王五", 1);
    addExpense(db, "QT240331001", mx::kSite, "税金", 50, "2024-03-31", "赵六", 1);
    // Must stay out of the reports as it is not effective; the next row must stay out because it
    // belongs to another site. In March that leaves 100 + 50 + 20 + 40 = 210 for the user's site.
    addExpense(db, "QT240310001", mx::kSite, "办公费", 30, "2024-03-10", "王五", 0);
    addExpense(db, "QT240312001", mx::kOtherSite, "办公费", 70, "2024-03-12", "王五", 1);
    addExpense(db, "QT240315001", mx::kSite, "已删科目", 20, "2024-03-15", "王五", 1);
    addExpense(db, "QT240320001", mx::kSite, "办公费", 40, "2024-03-20", "赵六", 1);
}

// Puts the text in as if typed, without choosing from the list, so a value the list doesn't offer
// can be set too. The box must exist in the report at hand, because the result of findChild is
// used directly.
void setBox(ReportFrame& frame, const char* name, const QString& text)
{
    frame.findChild<QComboBox*>(QString::fromUtf8(name))->setEditText(text);
}

// The dates go in as text in the form yyyy-MM-dd, like the ones stored by setUp.
void setPeriod(ReportFrame& frame, const QString& start, const QString& end)
{
    frame.findChild<QLineEdit*>(ReportFrame::kStartName)->setText(start);
    frame.findChild<QLineEdit*>(ReportFrame::kEndName)->setText(end);
}

} // namespace money_report_helpers

using namespace money_report_helpers;

// The tests share no state: each makes its own database, prompter and frame, so a case can be
// added without minding the others.
class MoneyReportsTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void detailConditions_data()
    {
        QTest::addColumn<QString>("group");
        QTest::addColumn<QString>("subject");
        QTest::addColumn<QString>("handler");
        QTest::addColumn<QString>("start");
        QTest::addColumn<QString>("end");
        QTest::addColumn<QStringList>("dates");   // of the lines, in order
        // The 10th is missing because that expense is not effective, the 12th because it belongs
        // to the other site.
        QTest::newRow("the month, in scope, effective") << "" << "" << "" << "2024-03-01" << "2024-03-31"
                                                      << QStringList{"2024-03-05", "2024-03-15", "2024-03-20", "2024-03-31"};
        QTest::newRow("subject") << "" << "办公费" << "" << "2024-03-01" << "2024-03-31"
                                 << QStringList{"2024-03-05", "2024-03-20"};
        QTest::newRow("group") << "规费" << "" << "" << "2024-03-01" << "2024-03-31" << QStringList{"2024-03-31"};
        // 办公费 files under 管理费, not 规费. If both conditions applied, nothing would be found; the
        // subject wins, and the result is the same as for the subject alone.
        QTest::newRow("subject over group") << "规费" << "办公费" << "" << "2024-03-01" << "2024-03-31"
                                            << QStringList{"2024-03-05", "2024-03-20"};
        // Two spaces must not be searched for as a name, so the same four lines come as without a
        // handler.
        QTest::newRow("blank handler is no condition") << "" << "" << "  " << "2024-03-01" << "2024-03-31"
                                                       << QStringList{"2024-03-05", "2024-03-15", "2024-03-20", "2024-03-31"};
        QTest::newRow("handler") << "" << "" << "赵六" << "" << "" << QStringList{"2024-03-20", "2024-03-31"};
        // The start lies between two expenses: the one of the 15th drops out, those of the 20th
        // and 31st stay.
        QTest::newRow("start only") << "" << "" << "" << "2024-03-16" << "" << QStringList{"2024-03-20", "2024-03-31"};
        // The end is the very day of the first expense, so a comparison that left out the last day
        // would return nothing.
        QTest::newRow("end only, inclusive") << "" << "" << "" << "" << "2024-03-05" << QStringList{"2024-03-05"};
    }
    void detailConditions()
    {
        QFETCH(QString, group);
        QFETCH(QString, subject);
        QFETCH(QString, handler);
        QFETCH(QString, start);
        QFETCH(QString, end);
        QFETCH(QStringList, dates);
        TestDb t(TestDb::Content::Seeded);
        setUp(t.db());
        const common::Session session = mx::maker();
        ScriptedPrompter prompter;
        ReportFrame frame(finance::moneyDetailReport(finance::otherExpenseKind()), t.db(), prompter, session);
        setBox(frame, "Cmb3", group);
        setBox(frame, "Cmb1", subject);
        setBox(frame, "Cmb2", handler);
        setPeriod(frame, start, end);
        QVERIFY(frame.BuildReportTable());
        // The query has no ORDER BY, so the dates are compared in the order in which the report's
        // rows come back. setUp adds the 31st before the 15th and the 20th, so plain insertion
        // order would not match.
        const platform::Rows rows =
            t->query(QStringLiteral("SELECT 日期, 二级科目, 费用 FROM %1").arg(session.userTempTable()));
        QStringList listed;
        for (int r = 0; r < rows.size(); ++r)
            listed << common::readDate(rows.at(r, 0)).toString(Qt::ISODate);
        // Comparing whole lists catches a missing line, an extra one and a wrong order at once.
        QCOMPARE(listed, dates);
        QVERIFY(prompter.done());
    }

    // One row per site, group and subject; a missing subject keeps its
    // expense without a group; a doubled name across the kinds counts once.
    void summarySumsPerSiteGroupAndSubject()
    {
        ProgramShare share;
        TestDb t(TestDb::Content::Seeded);
        setUp(t.db());
        const common::Session session = mx::maker();
        ScriptedPrompter prompter;
        ReportFrame frame(finance::otherExpenseSummaryReport(), t.db(), prompter, session);
        setPeriod(frame, QStringLiteral("2024-03-01"), QStringLiteral("2024-03-31"));
        QVERIFY(frame.BuildReportTable());
        // The summary is read from the user's table name with 01 added, the detail report from the
        // plain name. ORDER BY 3 sorts by subject and fixes which row is which below.
        const platform::Rows rows = t->query(QStringLiteral("SELECT 工地名称, COALESCE(二级科目, ''), 项目, Fy FROM ")
                                             + session.userTempTable() + QStringLiteral("01 ORDER BY 3"));
        QCOMPARE(rows.size(), 3);
        // 100 of 5 March and 40 of 20 March. The 30 that is not effective and the 70 of the other
        // site are not in it.
        QCOMPARE(rows.row(0), (QVariantList{mx::kSite, QStringLiteral("管理费"), QStringLiteral("办公费"), 140.0}));
        QCOMPARE(rows.row(1), (QVariantList{mx::kSite, QString(), QStringLiteral("已删科目"), 20.0}));
        QCOMPARE(rows.row(2), (QVariantList{mx::kSite, QStringLiteral("规费"), QStringLiteral("税金"), 50.0}));

        QTemporaryDir dir;
        const QString pdf = dir.filePath(QStringLiteral("qtzcTJ.pdf"));
        // Has to be set before ShowReport(), which then writes the file that is read back below.
        frame.setPrintOutput({common::ReportOutput::Kind::Pdf, pdf});
        frame.ShowReport();
        const QString text = pdfText(pdf);
        QVERIFY2(text.contains(QStringLiteral("统计日期：2024-03-01至2024-03-31")), qPrintable(text));
        QVERIFY2(text.contains(QStringLiteral("张三")), qPrintable(text));
        // The grand total, 140 + 20 + 50. None of the three rows has this amount itself, so
        // finding it shows that the total was printed.
        QVERIFY2(text.contains(QStringLiteral("210.00")), qPrintable(text));
    }

    // 经办人 offers the people of the user's sites and of none, as the rows
    // keep to his sites: not those of another site.
    void handlerListKeepsToTheUsersSites_data()
    {
        // Both kinds go through the same check, since the detail report for either one has its
        // handler list in Cmb2.
        QTest::addColumn<bool>("receipts");
        QTest::newRow("other expenses") << false;
        QTest::newRow("receipts") << true;
    }

    void handlerListKeepsToTheUsersSites()
    {
        QFETCH(bool, receipts);
        TestDb t(TestDb::Content::Seeded);
        // Four people give two names: 孙外地 belongs to the other site and 王五 appears twice. 赵六 has
        // NULL as site, which no SQL comparison with a site name matches, so people without a site
        // need a condition of their own.
        t->exec(QStringLiteral("INSERT INTO 员工表(编号, 姓名, 工种, 工地名称) VALUES ('YG1', '王五', '木工', ?), "
                               "('YG2', '孙外地', '木工', ?), ('YG3', '赵六', '电工', NULL), ('YG4', '王五', '电工', '')"),
                {mx::kSite, mx::kOtherSite});
        const common::Session session = mx::maker();
        ScriptedPrompter prompter;
        ReportFrame frame(finance::moneyDetailReport(receipts ? finance::receiptKind() : finance::otherExpenseKind()),
                          t.db(), prompter, session);
        // The frame is shown here, unlike in the other tests, because the list is read after a
        // real mouse click into the box.
        frame.show();
        QVERIFY(QTest::qWaitForWindowExposed(&frame));
        auto* handler = frame.findChild<QComboBox*>(QStringLiteral("Cmb2"));
        QTest::mouseClick(handler->lineEdit(), Qt::LeftButton);
        QCoreApplication::processEvents();
        QStringList offered;
        for (int i = 0; i < handler->count(); ++i)
            offered << handler->itemText(i);
        // The comparison covers order and repeats too, so a second 王五 would fail it.
        QCOMPARE(offered, (QStringList{"王五", "赵六"}));
        QVERIFY(prompter.done());
    }

    void receiptDetailByWayAndNothingFound()
    {
        TestDb t(TestDb::Content::Seeded);
        const common::Session session = mx::maker();
        const finance::MoneyDocumentKind& k = finance::receiptKind();
        // A payment by cheque, so bank and account are filled in before it is saved.
        finance::MoneyDocument d = mx::document(k, QStringLiteral("300"), QStringLiteral("支票"));
        d.bank = QStringLiteral("工商银行");
        d.account = QStringLiteral("6222001");
        // No period is set in this test, so the receipt carries the server's date of today to fall
        // within the dates the frame opens with.
        d.date = t->serverToday();
        QVERIFY(!mx::saveNew(t.db(), session, k, d).isEmpty());
        ScriptedPrompter prompter;
        ReportFrame frame(finance::moneyDetailReport(k), t.db(), prompter, session);
        setBox(frame, "Cmb4", QStringLiteral("支票"));
        QVERIFY(frame.BuildReportTable());
        QCOMPARE(t->scalar(QStringLiteral("SELECT 金额 FROM %1").arg(session.userTempTable())).toDouble(), 300.0);
        // The same frame is built a second time: the receipt found under 支票 must not show up again
        // from the first run.
        setBox(frame, "Cmb4", QStringLiteral("现金"));
        // With nothing found, the user is told and BuildReportTable() returns false, so a caller
        // can tell an empty result from a filled table.
        prompter.expectInform(ReportFrame::kNoRecordMessage);
        QVERIFY(!frame.BuildReportTable());
        QVERIFY(prompter.done());
    }
};

// Makes the class known to the test program; a test class without this line would compile but not
// be registered here.
QUARROW_TEST(MoneyReportsTest)
#include "money_reports_test.moc"
