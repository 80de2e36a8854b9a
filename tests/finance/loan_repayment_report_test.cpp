/*
 * Seeds one loan and four repayments, drives the report window with simulated clicks and keys, and
 * reads the resulting PDF back as text. Every row has its own amount, so the amounts found in that
 * text show which rows were selected. A second run in the same window reuses the choices already
 * made and changes just the start date.
 */
#include "common/names.h"
#include "finance/loan_windows.h"
#include "loan_fixtures.h"
#include "report_output.h"
#include "scripted_prompter.h"
#include "test_db.h"
#include "test_registry.h"
#include "ui/report_frame.h"
#include "ui/window_registry.h"
#include "user_input.h"

#include <QApplication>
#include <QComboBox>
#include <QFile>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTemporaryDir>
#include <QTest>

namespace lx = loan_fixtures;

namespace loan_repayment_report_helpers {

// The loan flag picks the table, its column names and the matching category, so one statement
// serves both tables. An effective value of 1 is stored with 级别 0, and 0 with 级别 1. The date is
// the same for each row, so date tests must vary the period instead.
void addRow(platform::Db& db, bool loan, const char* number, const char* person, double amount, int effective,
            const QString& site = lx::kSite)
{
    db.exec(QStringLiteral("INSERT INTO %1(编号, 日期, %2, %3, %4, %5, 经办人, 工地名称, 状态, 级别) "
                           "VALUES (?, '2024-03-05', ?, ?, ?, '现金', '张三', ?, ?, ?)")
                .arg(loan ? "借款表" : "还款表", loan ? "借款类别" : "还款类别", loan ? "借款人" : "还款人",
                     loan ? "借款金额" : "还款金额", loan ? "借款方式" : "还款方式"),
            {QString::fromUtf8(number), loan ? QStringLiteral("借出") : QStringLiteral("收入"), QString::fromUtf8(person),
             amount, site, effective, effective ? 0 : 1});
}

} // namespace loan_repayment_report_helpers

using namespace loan_repayment_report_helpers;

class LoanRepaymentReportTest : public QObject {
    Q_OBJECT
private Q_SLOTS:
    // From the menu's window by keys and clicks: 还款, a person, both dates,
    // 确定 → the PDF of this run's period and the user; then nothing found.
    void reportByKeys()
    {
        const ProgramShare share;
        TestDb t;
        // Only 222 fits the run: 111 is a loan, 333 is not effective, 444 belongs to another site
        // and 555 to another person.
        addRow(t.db(), true, "JK240305001", "王五", 111, 1);
        addRow(t.db(), false, "HK240305001", "王五", 222, 1);
        addRow(t.db(), false, "HK240305002", "王五", 333, 0);
        addRow(t.db(), false, "HK240305003", "王五", 444, 1, lx::kOtherSite);
        addRow(t.db(), false, "HK240305004", "赵六", 555, 1);
        common::Session session = lx::maker();
        ScriptedPrompter prompter;
        app::WindowRegistry registry;
        finance::registerLoanWindows(registry);
        app::WindowContext context{session, t.db(), prompter, nullptr};
        // Declared after the session, database and prompter, so the window is destroyed before
        // them.
        std::unique_ptr<QWidget> window(registry.create(names::window::kLoanRepaymentReport, context, {}));
        window->show();
        QVERIFY(QTest::qWaitForWindowExposed(window.get()));
        // Keyboard focus, which setFocus below asks for, takes effect only in the active window.
        QApplication::setActiveWindow(window.get());
        auto* frame = qobject_cast<common::ReportFrame*>(window.get());
        QVERIFY(frame);
        QTemporaryDir folder;
        const QString pdf = folder.filePath(QStringLiteral("r.pdf"));
        frame->setPrintOutput({common::ReportOutput::Kind::Pdf, pdf});
        // On the button's circle: a wide button takes clicks on its circle and caption only.
        auto* repayments = window->findChild<QRadioButton*>(QStringLiteral("Opt1"));
        QTest::mouseClick(repayments, Qt::LeftButton, {}, QPoint(6, repayments->height() / 2));
        QVERIFY(repayments->isChecked());
        auto* person = window->findChild<QComboBox*>(QStringLiteral("Cmb1"));
        typeCommitted(person->lineEdit(), QStringLiteral("王五"));
        // Ctrl+A selects the old text so that typing replaces it. The rows are dated 2024-03-05,
        // so finding 222 also proves that the end day is included.
        for (const auto& [box, day] : {std::pair{"Txt2", "2024-03-01"}, std::pair{"Txt3", "2024-03-05"}}) {
            auto* field = window->findChild<QLineEdit*>(QString::fromUtf8(box));
            field->setFocus();
            QTest::keyClick(field, Qt::Key_A, Qt::ControlModifier);
            QTest::keyClicks(field, QString::fromUtf8(day));
        }
        QTest::mouseClick(window->findChild<QPushButton*>(QStringLiteral("Command2")), Qt::LeftButton);
        QVERIFY2(prompter.done(), qPrintable(prompter.pending()));
        const QString text = pdfText(pdf);
        // The label matters here: 张三 is also the 经办人 of the rows, so the bare name would prove
        // less.
        QVERIFY2(text.contains(QStringLiteral("2024-03-01至2024-03-05")) && text.contains(QStringLiteral("制表人：张三"))
                     && text.contains(QStringLiteral("222")),
                 qPrintable(text));
        // This is a plain substring search, so new rows must not bring these digits in through a
        // number or a total; a second matching row of 111 would make the total 333.
        for (const char* absent : {"111", "333", "444", "555"})
            QVERIFY2(!text.contains(QString::fromUtf8(absent)), qPrintable(text));
        // Without this, the last check would find the first run's PDF.
        QFile::remove(pdf);

        // A later day finds nothing: the message, no preview.
        auto* start = window->findChild<QLineEdit*>(QStringLiteral("Txt2"));
        start->setFocus();
        QTest::keyClick(start, Qt::Key_A, Qt::ControlModifier);
        QTest::keyClicks(start, QStringLiteral("2024-03-06"));
        // Queued before the click, because the click is handled before mouseClick returns.
        prompter.expectInform(common::ReportFrame::kNoRecordMessage);
        QTest::mouseClick(window->findChild<QPushButton*>(QStringLiteral("Command2")), Qt::LeftButton);
        QVERIFY2(prompter.done(), qPrintable(prompter.pending()));
        QVERIFY(!QFile::exists(pdf));
    }
};

QUARROW_TEST(LoanRepaymentReportTest)
#include "loan_repayment_report_test.moc"
