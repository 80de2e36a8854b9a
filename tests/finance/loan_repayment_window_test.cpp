#include "finance/loan_repayment_window.h"

#include "common/fund_ledger.h"
#include "common/messages.h"
#include "common/names.h"
#include "finance/finance_windows.h"
#include "finance/loan_repayment_windows.h"
#include "loan_fixtures.h"
#include "report_output.h"
#include "scripted_prompter.h"
#include "common/permissions.h"
#include "test_db.h"
#include "test_registry.h"
#include "ui/report_frame.h"
#include "ui/window_registry.h"
#include "window_driving.h"

#include <QApplication>
#include <QFile>
#include <QLabel>
#include <QRadioButton>
#include <QTabBar>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QTest>
#include <QTreeWidget>
#include <QTreeWidgetItemIterator>
#include <memory>

using namespace driving;
namespace lx = loan_fixtures;

namespace loan_repayment_window_helpers {

// The combined window as the menu opens it (the query tab), or with the
// entry tabs granted for a test.
struct LoanRepaymentProgram {
    LoanRepaymentProgram()
    {
        session = lx::maker();
        session.grantedPages = app::grantedPageEntries(session.functionList);   // as the login keeps them
        lx::addSitesAndPeople(t.db());
        finance::registerFinanceWindows(registry);
    }
    QWidget* openAsTheMenuDoes()
    {
        app::WindowProfile profile;
        profile.visiblePages = {finance::QueryTab};
        profile.selectedPage = finance::QueryTab;
        window.reset(registry.create(names::window::kLoanRepaymentQuery, context, profile));
        return show();
    }
    QWidget* openWithEntryGrant(int tab)
    {
        session.grantedPages = {21, 22, 23};
        auto* w = new finance::LoanRepaymentWindow(
            t.db(), prompter, session, finance::loanRepaymentLinks(context, registry),
            {finance::LoanTab, finance::RepaymentTab, finance::QueryTab}, tab);
        w->setPrintOutput({common::ReportOutput::Kind::Pdf, pdf()});
        window.reset(w);
        return show();
    }
    QWidget* show()
    {
        window->show();
        if (!QTest::qWaitForWindowExposed(window.get()))
            qWarning("window not shown");
        QApplication::setActiveWindow(window.get());
        return window.get();
    }
    QString pdf() const { return folder.filePath(QStringLiteral("out.pdf")); }
    QTabWidget* tabs() const { return child<QTabWidget>(*window, "SSTab1"); }
    void clickTab(int index) const
    {
        QTabBar* bar = tabs()->tabBar();
        QTest::mouseClick(bar, Qt::LeftButton, {}, bar->tabRect(index).center());
    }
    void clickNode(const QString& key) const
    {
        auto* tree = child<QTreeWidget>(*window, "Tree");
        for (QTreeWidgetItemIterator it(tree); *it; ++it)
            if ((*it)->data(0, Qt::UserRole).toString() == key) {
                QTest::mouseClick(tree->viewport(), Qt::LeftButton, {}, tree->visualItemRect(*it).center());
                return;
            }
        qWarning("no node %s", qPrintable(key));
    }
    void press(const QString& bar, const char* caption) const
    {
        auto* toolbar = child<QToolBar>(*window, bar.toUtf8().constData());
        QAction* action = toolbar->findChild<QAction*>(QString::fromUtf8(caption));
        QVERIFY(action && action->isEnabled());
        QTest::mouseClick(toolbar->widgetForAction(action), Qt::LeftButton);
        QCoreApplication::processEvents();
    }
    QTableWidget* grid(const char* name) const { return child<QTableWidget>(*window, name); }
    QStringList column(const char* name, int c) const
    {
        QStringList cells;
        for (int r = 0; r < grid(name)->rowCount(); ++r)
            cells << cell(grid(name), r, c);
        return cells;
    }

    TestDb t;
    common::Session session;
    ScriptedPrompter prompter;
    app::WindowRegistry registry;
    app::WindowContext context{session, t.db(), prompter, nullptr};
    std::unique_ptr<QWidget> window;
    QTemporaryDir folder;
};

// Enters a document on the panel of `code` (JK / HK) by keys: category,
// person, amount, cash, site.
void enterDocument(LoanRepaymentProgram& p, const QString& code, const QString& category, const QString& amount)
{
    QWidget& w = *p.window;
    const auto name = [&code](int kind, int i) {
        return (QString::fromLatin1(kind ? "Txt" : "Cmb") + code + QString::number(i)).toUtf8();
    };
    p.press(QStringLiteral("Tobar") + code, "添加");
    chooseInList(w, name(0, 0).constData(), category);
    type(w, name(0, 1).constData(), QStringLiteral("王五"));
    typeText(w, name(1, 1).constData(), amount);
    chooseInList(w, name(0, 2).constData(), QStringLiteral("现金"));
    type(w, name(0, 4).constData(), lx::kSite);
}

} // namespace loan_repayment_window_helpers

using namespace loan_repayment_window_helpers;

class LoanRepaymentWindowTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    // As the menu and the tree open it: the query tab; the entry tabs, off
    // without their grants, are neither filled nor reachable.
    void opensOnTheQueryTab()
    {
        LoanRepaymentProgram p;
        lx::addDocuments(p.t.db());
        p.openAsTheMenuDoes();
        QCOMPARE(p.tabs()->currentIndex(), int(finance::QueryTab));
        p.clickTab(finance::LoanTab);
        p.clickTab(finance::RepaymentTab);
        p.clickNode(QStringLiteral("bh01"));
        p.clickNode(QStringLiteral("bh02"));
        p.clickNode(QStringLiteral("bh"));
        QCOMPARE(p.tabs()->currentIndex(), int(finance::QueryTab));
        QVERIFY(!p.tabs()->isTabEnabled(finance::LoanTab) && !p.tabs()->isTabEnabled(finance::RepaymentTab));
        QCOMPARE(p.grid("MSFJK")->rowCount(), 0);
        QCOMPARE(p.grid("MSFHK")->rowCount(), 0);
        // 退出 closes.
        clickTool(*p.window, "退出");
        QVERIFY(!p.window->isVisible());
        QVERIFY2(p.prompter.done(), qPrintable(p.prompter.pending()));
    }

    // The top 查询 brings the query tab and keeps the window open.
    void theTopQueryShowsTheQueryTab()
    {
        LoanRepaymentProgram p;
        p.openWithEntryGrant(finance::LoanTab);
        QCOMPARE(p.tabs()->currentIndex(), int(finance::LoanTab));
        clickTool(*p.window, "查询");
        QVERIFY(p.window->isVisible());
        QCOMPARE(p.tabs()->currentIndex(), int(finance::QueryTab));
        QVERIFY2(p.prompter.done(), qPrintable(p.prompter.pending()));
    }

    // Conditions → 统计 → both grids with their totals and a person's wage
    // deductions; then the detail report → PDF.
    void queryByKeysAndClicks()
    {
        const ProgramShare share;
        LoanRepaymentProgram p;
        lx::addDocuments(p.t.db());
        lx::addWageSlip(p.t.db(), "GZ240320001", "王五", 200);
        lx::addWageSlip(p.t.db(), "GZ240320002", "王五", 0);
        lx::addWageSlip(p.t.db(), "GZ240320004", "王五", 900, lx::kOtherSite);
        QWidget& w = *p.openAsTheMenuDoes();

        // No condition: every effective block of the user's sites.
        click(w, "CmdTj");
        QCOMPARE(p.column("MSFMX1", 1), (QStringList{"JK240301001", "JK240310001", ""}));
        QCOMPARE(p.column("MSFMX1", 0).last(), QStringLiteral("合计:"));
        QCOMPARE(p.column("MSFMX1", 5).last(), QStringLiteral("1500"));
        QCOMPARE(p.column("MSFMX2", 5), (QStringList{"300", "100", "400"}));

        // A person: repayments, their total, the deductions and the grand total.
        type(w, "CmbTj3", QStringLiteral("王五"));
        click(w, "CmdTj");
        QCOMPARE(p.column("MSFMX2", 0),
                 (QStringList{"1", "2", "合计:", "工资单扣除借款", "3", "合计:", "总合计:", "现欠款:"}));
        QCOMPARE(p.column("MSFMX2", 5), (QStringList{"300", "100", "400", "", "200", "200", "600", "0"}));
        QCOMPARE(p.column("MSFMX2", 1).at(4), QStringLiteral("GZ240320001"));

        // The category needs the kind first; 借出 leaves the repayments empty.
        click(w, "CmdClear");
        QCOMPARE(p.grid("MSFMX2")->rowCount(), 0);
        p.prompter.expectInform(finance::LoanRepaymentWindow::kChooseKindForCategory);
        QTest::mouseClick(child<QComboBox>(w, "CmbTj1")->lineEdit(), Qt::LeftButton);
        QVERIFY2(p.prompter.done(), qPrintable(p.prompter.pending()));
        QTest::mouseClick(child<QComboBox>(w, "CmbTj0")->lineEdit(), Qt::LeftButton);
        type(w, "CmbTj0", finance::LoanRepaymentWindow::kLoanKindText);
        QTest::mouseClick(child<QComboBox>(w, "CmbTj1")->lineEdit(), Qt::LeftButton);
        chooseInList(w, "CmbTj1", QStringLiteral("借出"));
        click(w, "CmdTj");
        QCOMPARE(p.column("MSFMX1", 1), (QStringList{"JK240301001", ""}));
        QCOMPARE(p.grid("MSFMX2")->rowCount(), 0);

        // A site outside the user's sites finds nothing.
        click(w, "CmdClear");
        type(w, "CmbTj4", lx::kOtherSite);
        click(w, "CmdTj");
        QCOMPARE(p.grid("MSFMX1")->rowCount() + p.grid("MSFMX2")->rowCount(), 0);
        QVERIFY2(p.prompter.done(), qPrintable(p.prompter.pending()));

        // The detail report of the loans: this run's user on the PDF.
        std::unique_ptr<QWidget> report(p.registry.create(names::window::kLoanRepaymentReport, p.context));
        report->show();
        QVERIFY(QTest::qWaitForWindowExposed(report.get()));
        QApplication::setActiveWindow(report.get());
        qobject_cast<common::ReportFrame*>(report.get())->setPrintOutput({common::ReportOutput::Kind::Pdf, p.pdf()});
        for (const auto& [box, day] : {std::pair{"Txt2", "2024-03-01"}, std::pair{"Txt3", "2024-03-31"}})
            typeText(*report, box, QString::fromUtf8(day));
        QTest::mouseClick(report->findChild<QPushButton*>(QStringLiteral("Command2")), Qt::LeftButton);
        QVERIFY2(p.prompter.done(), qPrintable(p.prompter.pending()));
        const QString text = pdfText(p.pdf());
        QVERIFY2(text.contains(QStringLiteral("2024-03-01至2024-03-31")) && text.contains(QStringLiteral("制表人：张三"))
                     && text.contains(QStringLiteral("JK240301001"))
                     && !text.contains(QStringLiteral("JK240306001")),
                 qPrintable(text));
    }

    // Three 李四: 借款对象 offers each by his number; chosen so, the grids
    // hold his loan, his repayment and what a sheet withheld of his pay
    // alone, each row with his team and number.
    void namesakesAreOfferedAndShownByNumber()
    {
        LoanRepaymentProgram p;
        lx::addNamesakes(p.t.db());
        QWidget& w = *p.openAsTheMenuDoes();
        QTest::mouseClick(child<QComboBox>(w, "CmbTj3")->lineEdit(), Qt::LeftButton);
        auto* person = child<QComboBox>(w, "CmbTj3");
        QStringList offered;
        for (int i = 0; i < person->count(); ++i)
            offered << person->itemText(i);
        QCOMPARE(offered, (QStringList{"李四（YG002）", "李四（YG004）", "李四（YG005）"}));
        chooseInList(w, "CmbTj3", QStringLiteral("李四（YG004）"));
        click(w, "CmdTj");
        QCOMPARE(p.column("MSFMX1", 1), (QStringList{"JK240301002", ""}));
        QCOMPARE(p.column("MSFMX1", 10).first(), QStringLiteral("木工"));
        QCOMPARE(p.column("MSFMX1", 11).first(), QStringLiteral("YG004"));
        QCOMPARE(p.column("MSFMX2", 5), (QStringList{"500", "500", "", "20", "20", "520", "0"}));
        QCOMPARE(p.column("MSFMX2", 11), (QStringList{"YG004", "", "", "YG004", "", "", "YG004"}));
        QCOMPARE(p.grid("MSFMX2")->horizontalHeaderItem(11)->text(), QStringLiteral("员工编号"));
        QVERIFY2(p.prompter.done(), qPrintable(p.prompter.pending()));
    }

    // 李四（YG001）'s settlement turned 1650 drawn beyond his pay into
    // debt: chosen by his number, the loans show it after his loan of 500,
    // the repayments what a slip withheld, and the last row what he owes
    // now, the figure 员工登记 shows.
    void settledDebtShowsAsTheRegisterHasIt()
    {
        LoanRepaymentProgram p;
        const QString settlement = lx::addOverpaidSettlement(p.t.db(), p.session);
        QWidget& w = *p.openAsTheMenuDoes();
        type(w, "CmbTj3", QStringLiteral("李四（YG001）"));
        click(w, "CmdTj");
        QCOMPARE(p.column("MSFMX1", 0), (QStringList{"1", "合计:", "工资结算多付转欠款", "2", "合计:", "总合计:"}));
        QCOMPARE(p.column("MSFMX1", 1), (QStringList{"JK240301005", "", "", settlement, "", ""}));
        QCOMPARE(p.column("MSFMX1", 5), (QStringList{"500", "500", "", "1650", "1650", "2150"}));
        QCOMPARE(p.column("MSFMX2", 0), (QStringList{"工资单扣除借款", "1", "合计:", "总合计:", "现欠款:"}));
        QCOMPARE(p.column("MSFMX2", 5), (QStringList{"", "500", "500", "500", "1650"}));
        QCOMPARE(p.column("MSFMX2", 5).last().toDouble(),
                 p.t->scalar("SELECT 欠款金额 FROM 员工表 WHERE 编号 = 'YG001'").toDouble());
        QVERIFY2(p.prompter.done(), qPrintable(p.prompter.pending()));
    }

    // A fine taken from his pay shows with what he came to owe, so the
    // grids add up to the 现欠款 they end with.
    void aFineFromPayShowsWithWhatHeOwes()
    {
        LoanRepaymentProgram p;
        lx::addOverpaidSettlement(p.t.db(), p.session);
        const QString fine = lx::addFine(p.t.db(), p.session, QStringLiteral("100"), employees::kFromPay, QStringLiteral("2024-04-05"));
        QWidget& w = *p.openAsTheMenuDoes();
        type(w, "CmbTj3", QStringLiteral("李四（YG001）"));
        click(w, "CmdTj");
        QCOMPARE(p.column("MSFMX1", 0), (QStringList{"1", "合计:", "工资结算多付转欠款", "2", "合计:",
                                                     finance::LoanRepaymentWindow::kFinesFromPay, "3", "合计:", "总合计:"}));
        QCOMPARE(p.column("MSFMX1", 1).at(6), fine);
        QCOMPARE(p.column("MSFMX1", 5).last(), QStringLiteral("2250"));
        QCOMPARE(p.column("MSFMX2", 5).last(), QStringLiteral("1750"));
        QVERIFY2(p.prompter.done(), qPrintable(p.prompter.pending()));
    }

    // 周九 came with 300 by the import, borrowed 200 and repaid 100: the
    // loans show what he came with after his loan, and the 总合计 of all
    // he came to owe, 500; less the 100 repaid, his 现欠款 400. 王五,
    // registered before what a man came with was kept, has no such row,
    // and his 现欠款 says why his rows may not reach it.
    void whatHeCameWithIsListedWithWhatHeCameToOwe()
    {
        LoanRepaymentProgram p;
        p.t->exec("INSERT INTO 员工表(编号, 姓名, 工种, 工地名称, 欠款金额, 期初欠款) VALUES ('YG201', '周九', ?, ?, 400, 300)",
                  {lx::kTrade, lx::kSite});
        lx::addDocument(p.t.db(), true, "JK240301001", "2024-03-01", "借出", "周九", 200);
        lx::addDocument(p.t.db(), false, "HK240302001", "2024-03-02", "收入", "周九", 100);
        p.t->exec("UPDATE 借款表 SET 员工编号 = 'YG201'");
        p.t->exec("UPDATE 还款表 SET 员工编号 = 'YG201'");
        QWidget& w = *p.openAsTheMenuDoes();
        type(w, "CmbTj3", QStringLiteral("周九"));
        click(w, "CmdTj");
        using W = finance::LoanRepaymentWindow;
        QCOMPARE(p.column("MSFMX1", 0), (QStringList{"1", "合计:", W::kOpeningDebt, "2", "合计:", "总合计:"}));
        QCOMPARE(p.column("MSFMX1", 3).at(3), W::kOpeningDebt);
        QCOMPARE(p.column("MSFMX1", 5), (QStringList{"200", "200", "", "300", "300", "500"}));
        QCOMPARE(p.column("MSFMX1", 11).at(3), QStringLiteral("YG201"));
        QCOMPARE(p.column("MSFMX2", 0), (QStringList{"1", "合计:", W::kOwedNow}));
        QCOMPARE(p.column("MSFMX2", 5), (QStringList{"100", "100", "400"}));
        QCOMPARE(p.column("MSFMX2", 9).last(), QString());

        click(w, "CmdClear");
        lx::owes(p.t.db(), 250);
        type(w, "CmbTj3", QStringLiteral("王五"));
        click(w, "CmdTj");
        QCOMPARE(p.grid("MSFMX1")->rowCount(), 0);
        QCOMPARE(p.column("MSFMX2", 0), QStringList{W::kOwedNow});
        QCOMPARE(p.column("MSFMX2", 5), QStringList{"250"});
        QCOMPARE(p.column("MSFMX2", 9), QStringList{W::kOpeningUnknown});
        QVERIFY2(p.prompter.done(), qPrintable(p.prompter.pending()));
    }

    // Asked for April, when 李四（YG001） has nothing, the grids hold none of
    // his March documents, only what he owes now, named by his number.
    // Without the period his settlement's row names him and its heading is
    // read whole. The name alone, shared with a 李四 of a site the user is
    // not given who owes 300, gives what each 李四 the user may see owes,
    // apart, and nothing of the other.
    void theQueryHoldsThePeriodAndTheMenTheUserMaySee()
    {
        LoanRepaymentProgram p;
        lx::addOverpaidSettlement(p.t.db(), p.session);
        p.t->exec("INSERT INTO 员工表(编号, 姓名, 工种, 工地名称, 欠款金额) VALUES ('YG009', '李四', ?, '外地工地', 300)",
                  {lx::kTrade});
        QWidget& w = *p.openAsTheMenuDoes();
        type(w, "CmbTj3", QStringLiteral("李四（YG001）"));
        typeText(w, "TxtTj0", QStringLiteral("2024-04-01"));
        typeText(w, "TxtTj1", QStringLiteral("2024-04-30"));
        click(w, "CmdTj");
        QCOMPARE(p.grid("MSFMX1")->rowCount(), 0);
        QCOMPARE(p.column("MSFMX2", 0), QStringList{finance::LoanRepaymentWindow::kOwedNow});
        QCOMPARE(p.column("MSFMX2", 5), QStringList{"1650"});
        QCOMPARE(p.column("MSFMX2", 11), QStringList{"YG001"});

        click(w, "CmdClear");
        type(w, "CmbTj3", QStringLiteral("李四（YG001）"));
        click(w, "CmdTj");
        QTableWidget* loans = p.grid("MSFMX1");
        QCOMPARE(p.column("MSFMX1", 0).at(2), QStringLiteral("工资结算多付转欠款"));
        QCOMPARE(p.column("MSFMX1", 4).at(3), QStringLiteral("李四"));
        const QAbstractItemView* view = loans;
        QVERIFY(loans->columnWidth(0) >= view->sizeHintForColumn(0));

        click(w, "CmdClear");
        type(w, "CmbTj3", QStringLiteral("李四"));
        click(w, "CmdTj");
        const QStringList captions = p.column("MSFMX2", 0);
        QCOMPARE(captions.mid(captions.size() - 2), (QStringList{finance::LoanRepaymentWindow::kOwedNow, finance::LoanRepaymentWindow::kOwedNow}));
        QCOMPARE(p.column("MSFMX2", 5).mid(captions.size() - 2), (QStringList{"1650", "0"}));
        QCOMPARE(p.column("MSFMX2", 11).mid(captions.size() - 2), (QStringList{"YG001", "YG002"}));
        QVERIFY2(p.prompter.done(), qPrintable(p.prompter.pending()));
    }

    // With a test grant: a document saved on its panel takes effect at
    // once; an edit 100 → 80 and the delete move exactly its effect.
    void entryTakesEffectAtOnce_data()
    {
        QTest::addColumn<int>("tab");
        QTest::addColumn<QString>("code");
        QTest::addColumn<QString>("category");
        QTest::addColumn<double>("sign");
        QTest::newRow("loan") << int(finance::LoanTab) << "JK" << "借出" << 1.0;
        QTest::newRow("repayment") << int(finance::RepaymentTab) << "HK" << "收入" << -1.0;
    }
    void entryTakesEffectAtOnce()
    {
        QFETCH(int, tab);
        QFETCH(QString, code);
        QFETCH(QString, category);
        QFETCH(double, sign);
        LoanRepaymentProgram p;
        lx::setLevel(p.t.db(), lx::kindOf(tab), 2);
        // A repayment finds him owing what it repays.
        const double owed = sign < 0 ? 100 : 0;
        lx::owes(p.t.db(), owed);
        QWidget& w = *p.openWithEntryGrant(tab);
        QCOMPARE(p.tabs()->currentIndex(), tab);
        const QByteArray list = ("MSF" + code).toUtf8();
        const QString table = lx::kindOf(tab).table;

        enterDocument(p, code, category, QStringLiteral("100"));
        p.prompter.expectAsk(finance::LoanRepaymentPanel::kPrintOffer, false);
        p.press(QStringLiteral("Tobar") + code, "保存");
        QVERIFY2(p.prompter.done(), qPrintable(p.prompter.pending()));
        QCOMPARE(p.t->scalar(QStringLiteral("SELECT COUNT(*) FROM %1 WHERE 状态 = 1 AND 级别 = 0").arg(table)).toInt(), 1);
        QCOMPARE(lx::debtOf(p.t.db()), owed + 100.0 * sign);
        const QString number = p.t->scalar(QStringLiteral("SELECT 编号 FROM %1").arg(table)).toString();
        QCOMPARE(int(common::ledgerRows(p.t.db(), number).size()), 1);
        QCOMPARE(p.column(list.constData(), 0), QStringList{number});

        // Edit: the row loaded, 100 → 80.
        clickCell(p.grid(list.constData()), 0, 1);
        QCOMPARE(text(w, ("Txt" + code + "1").toUtf8().constData()), QStringLiteral("100"));
        typeText(w, ("Txt" + code + "1").toUtf8().constData(), QStringLiteral("80"));
        p.prompter.expectAsk(finance::LoanRepaymentPanel::kPrintOffer, false);
        p.press(QStringLiteral("Tobar") + code, "保存");
        QCOMPARE(lx::debtOf(p.t.db()), owed + 80.0 * sign);
        const auto rows = common::ledgerRows(p.t.db(), number);
        QCOMPARE(int(rows.size()), 1);
        QCOMPARE(rows[0].moneyIn + rows[0].moneyOut, 80.0);

        // Delete asks, then takes the effect with it.
        clickCell(p.grid(list.constData()), 0, 1);
        p.prompter.expectAsk(common::kConfirmDeleteRecord, true);
        p.press(QStringLiteral("Tobar") + code, "删除");
        QVERIFY2(p.prompter.done(), qPrintable(p.prompter.pending()));
        QCOMPARE(lx::debtOf(p.t.db()), owed);
        QCOMPARE(int(common::ledgerRows(p.t.db(), number).size()), 0);
        QCOMPARE(p.grid(list.constData())->rowCount(), 0);
    }

    // A figure typed past the fen shows as it was stored, to the fen, and
    // its capitals with it, while the print is offered.
    void theAmountShowsAsStoredWhileThePrintIsOffered()
    {
        LoanRepaymentProgram p;
        lx::setLevel(p.t.db(), lx::kindOf(finance::LoanTab), 0);
        QWidget& w = *p.openWithEntryGrant(finance::LoanTab);
        enterDocument(p, QStringLiteral("JK"), QStringLiteral("借出"), QStringLiteral("300.456"));
        QString shown;
        p.prompter.expectAsk(finance::LoanRepaymentPanel::kPrintOffer, false,
                             [&] { shown = text(w, "TxtJK1") + u' ' + text(w, "TxtJK2"); });
        p.press(QStringLiteral("TobarJK"), "保存");
        QVERIFY2(p.prompter.done(), qPrintable(p.prompter.pending()));
        QCOMPARE(shown, QStringLiteral("300.46 叁佰点肆陆元整"));
        QCOMPARE(lx::debtOf(p.t.db()), 300.46);
    }

    // The panel's checks and the store's refusals keep everything as it was.
    void refusals()
    {
        LoanRepaymentProgram p;
        // A namesake without a site: the debt cannot be placed.
        p.t->exec(QStringLiteral("INSERT INTO 员工表(编号, 姓名, 工种, 欠款金额) VALUES ('E9', '王五', '瓦工', 0)"));
        QWidget& w = *p.openWithEntryGrant(finance::LoanTab);
        p.prompter.expectInform(finance::LoanRepaymentEntry::kNoNumber);
        p.press(QStringLiteral("TobarJK"), "刷新");
        p.press(QStringLiteral("TobarJK"), "保存");
        enterDocument(p, QStringLiteral("JK"), QStringLiteral("借出"), QStringLiteral("100"));
        p.prompter.expectInform(finance::LoanRepaymentPanel::kDigitsOnly);
        QTest::keyClick(child<QLineEdit>(w, "TxtJK1"), Qt::Key_A);
        QCOMPARE(text(w, "TxtJK1"), QStringLiteral("100"));
        p.prompter.expectInform(QStringLiteral("有多名员工叫“王五”"));
        p.press(QStringLiteral("TobarJK"), "保存");
        QVERIFY2(p.prompter.done(), qPrintable(p.prompter.pending()));
        QCOMPARE(p.t->scalar(QStringLiteral("SELECT COUNT(*) FROM 借款表")).toInt(), 0);
        QCOMPARE(p.t->scalar(QStringLiteral("SELECT COUNT(*) FROM 资金流水表")).toInt(), 0);
    }

    // A document changed elsewhere since its row was loaded is refused.
    void staleEditRefused()
    {
        LoanRepaymentProgram p;
        QWidget& w = *p.openWithEntryGrant(finance::LoanTab);
        enterDocument(p, QStringLiteral("JK"), QStringLiteral("借出"), QStringLiteral("100"));
        p.prompter.expectAsk(finance::LoanRepaymentPanel::kPrintOffer, false);
        p.press(QStringLiteral("TobarJK"), "保存");
        clickCell(p.grid("MSFJK"), 0, 1);
        // Another workstation changes it meanwhile.
        finance::MoneyDocument d = lx::document(finance::loanKind(), QStringLiteral("90"));
        d.number = cell(p.grid("MSFJK"), 0, 0);
        d.version = finance::moneyDocumentVersion(p.t.db(), finance::loanKind(), d.number);
        d.department.clear();
        QVERIFY(finance::LoanRepaymentEntry(p.t.db(), p.session, finance::loanKind()).save(d).saved());
        typeText(w, "TxtJK1", QStringLiteral("80"));
        p.prompter.expectInform(common::kStaleDocument);
        p.press(QStringLiteral("TobarJK"), "保存");
        QVERIFY2(p.prompter.done(), qPrintable(p.prompter.pending()));
        QCOMPARE(lx::debtOf(p.t.db()), 90.0);
    }

    // The voucher of a saved loan on the paper chosen.
    void voucherAfterSave()
    {
        const ProgramShare share;
        LoanRepaymentProgram p;
        p.openWithEntryGrant(finance::LoanTab);
        enterDocument(p, QStringLiteral("JK"), QStringLiteral("借出"), QStringLiteral("100"));
        p.prompter.expectAsk(finance::LoanRepaymentPanel::kPrintOffer, true);
        p.prompter.expectDialog(names::window::kPaperChoice, [](QDialog& dialog) {
            QTest::mouseClick(dialog.findChild<QRadioButton*>(QStringLiteral("Opt0")), Qt::LeftButton);
            return int(QDialog::Accepted);
        });
        p.press(QStringLiteral("TobarJK"), "保存");
        QVERIFY2(p.prompter.done(), qPrintable(p.prompter.pending()));
        const QString number = p.t->scalar(QStringLiteral("SELECT 编号 FROM 借款表")).toString();
        QVERIFY2(pdfText(p.pdf()).contains(number), qPrintable(pdfText(p.pdf())));
    }
};

QUARROW_TEST(LoanRepaymentWindowTest)
#include "loan_repayment_window_test.moc"
