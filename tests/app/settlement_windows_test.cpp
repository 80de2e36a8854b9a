#include "app/application.h"
#include "app/main_window_commands.h"
#include "common/names.h"
#include "platform/report/report.h"
#include "report_output.h"
#include "review/review_service.h"
#include "check_list_answers.h"
#include "scripted_prompter.h"
#include "suppliers/settlement_fields.h"
#include "suppliers/settlement_window.h"
#include "suppliers/supplier_settlement_store.h"
#include "test_db.h"
#include "test_registry.h"
#include "ui/widgets.h"
#include "ui/window_registry.h"
#include "user_input.h"
#include "common/document_lines.h"

#include <QAbstractItemView>
#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QDateEdit>
#include <QGroupBox>
#include <QHeaderView>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRegularExpression>
#include <QTableWidget>
#include <QTemporaryDir>
#include <QTest>
#include <QToolBar>

// The settlement windows as the user reaches them: FrmGysJS from its menu
// row, 结算查询 from its 查询, the two reviews from their review entries and
// the detail report from its menu row.

namespace {

const QString kWho = QStringLiteral("宏达");
const QString kSite = QStringLiteral("一号工地");

common::Session user(const QString& name = QStringLiteral("张三"))
{
    common::Session s;
    s.personId = QStringLiteral("7");
    s.personName = name;
    s.sites = {kSite};
    s.functionList = QString(200, u'1');
    return s;
}

void setUp(platform::Db& db, int level)
{
    db.exec(QStringLiteral("INSERT INTO 原材料供应商(编号, 类别, 供应商名称, 姓名, 付款限额, 核算标志) VALUES (1, '10000', ?, ?, 100, 1)"),
            {kWho, kWho});
    db.exec(QStringLiteral("INSERT INTO 材料入库表(编号, 日期, 姓名, 品名, 金额, 付款标志, 工地名称, 状态) "
                           "VALUES ('X', ?, ?, '钢筋', 1000, '未付', ?, 1)"),
            {db.serverToday().addDays(-10), kWho, kSite});
    db.exec(QStringLiteral("INSERT INTO 功能审核级别表(工地名称, 功能名称, 审核级别) VALUES (?, '供应商结算', ?)"), {kSite, level});
}

struct Opened {
    ScriptedPrompter prompter;
    common::Session session;
    app::WindowRegistry registry;
    std::unique_ptr<QWidget> window;

    Opened(platform::Db& db, const QString& windowName, const app::WindowProfile& profile, common::Session who = user())
        : session(std::move(who))
    {
        app::registerAllWindows(registry, prompter);
        app::WindowContext context{session, db, prompter};
        window.reset(registry.create(windowName, context, profile));
        QVERIFY(window);
        window->show();
        QVERIFY(QTest::qWaitForWindowExposed(window.get()));
    }
    static Opened fromMenu(platform::Db& db, const char* command, common::Session who = user())
    {
        const app::MainCommand* c = app::findCommand(QString::fromUtf8(command));
        return Opened(db, c->window, c->profile, std::move(who));
    }
    template <typename T>
    T* find(const QString& name) const
    {
        return window->findChild<T*>(name);
    }
    QString text(const QString& name) const
    {
        if (auto* box = find<QLineEdit>(name))
            return box->text();
        return find<QComboBox>(name)->currentText();
    }
};

void press(QWidget* window, const char* bar, const char* caption)
{
    auto* toolbar = window->findChild<QToolBar*>(QString::fromUtf8(bar));
    QAction* action = nullptr;
    for (QAction* a : toolbar->actions())
        if (a->text() == QString::fromUtf8(caption))
            action = a;
    QTest::mouseClick(toolbar->widgetForAction(action), Qt::LeftButton);
}

bool enabled(QWidget* window, const char* bar, const char* caption)
{
    for (QAction* a : window->findChild<QToolBar*>(QString::fromUtf8(bar))->actions())
        if (a->text() == QString::fromUtf8(caption))
            return a->isEnabled();
    return false;
}

void clickRow(QTableWidget* list, int row, int column = 1)
{
    QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, list->visualItemRect(list->item(row, column)).center());
}

// The supplier's year at the site entered, its figures read (the goods
// 1000, settled at `amount`), left unpaid.
void enterTheYear(Opened& o, const QString& amount = QStringLiteral("1000"))
{
    typeCommitted(o.find<QComboBox>(QStringLiteral("CmbJS1"))->lineEdit(), kWho);
    typeCommitted(o.find<QComboBox>(QStringLiteral("CmbJS3"))->lineEdit(), kSite);
    auto* start = o.find<QDateEdit>(QStringLiteral("DTPSJ0"));
    auto* end = o.find<QDateEdit>(QStringLiteral("DTPSJ1"));
    // Tabbed into, on its year: a click opens the calendar drop-down.
    const auto clickYear = [](QDateEdit* edit) {
        edit->setFocus(Qt::TabFocusReason);
        edit->setCurrentSection(QDateTimeEdit::YearSection);
    };
    clickYear(start);
    QTest::keyClick(start, Qt::Key_Down);   // a year back
    clickYear(end);
    QTest::keyClick(end, Qt::Key_Down);     // a year back and forth: today
    QTest::keyClick(end, Qt::Key_Up);
    QTest::mouseClick(o.find<QLineEdit>(QStringLiteral("TxtJS4")), Qt::LeftButton);
    QCOMPARE(o.text(QStringLiteral("TxtJS0")), QStringLiteral("1000"));
    QCOMPARE(o.text(QStringLiteral("TxtJS3")), amount);
    typeCommitted(o.find<QComboBox>(QStringLiteral("CmbJS4"))->lineEdit(), QStringLiteral("未付"));
}

// The same settled, to wait for review.
void settleTheYear(Opened& o)
{
    enterTheYear(o);
    o.prompter.expectAsk(suppliers::SupplierSettlementWindow::kConfirmSettle, true)
        .expectInform(suppliers::SupplierSettlementStore::kAwaitReview);
    press(o.window.get(), "TobarJS", "结算");
}

// The paper's preview, saved as `pdf` from its 保存为PDF.
void expectThePaperSavedAs(Opened& o, const QString& pdf)
{
    o.prompter.expectDialog(platform::report::kPreviewName, [&o, pdf](QDialog& preview) {
        o.prompter.expectSaveFile(pdf).expectInform(platform::report::kPdfSaved.arg(pdf));
        preview.findChild<QAction*>(platform::report::kSavePdf)->trigger();
        return 0;
    });
}

// What is entered settled where it needs no review, its paper saved as `pdf`.
void settleSavingThePaper(Opened& o, const QString& pdf)
{
    o.prompter.expectAsk(suppliers::SupplierSettlementWindow::kConfirmSettle, true);
    expectThePaperSavedAs(o, pdf);
    press(o.window.get(), "TobarJS", "结算");
}

// The query lists everything and the first row is picked by a double-click.
int pickFirstSettlement(QDialog& query)
{
    query.show();
    if (!QTest::qWaitForWindowExposed(&query))
        return QDialog::Rejected;
    press(&query, "Toolbar1", "查询");
    QCoreApplication::processEvents();
    auto* list = query.findChild<QTableWidget*>(QStringLiteral("MSF"));
    const QPoint row = list->visualItemRect(list->item(0, 1)).center();
    QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, row);   // a double click starts with a click
    if (query.result() != 0)
        return int(QDialog::Rejected);                             // a click alone picks nothing
    QTest::mouseDClick(list->viewport(), Qt::LeftButton, {}, row);
    return query.result();
}

// 宏达 rents the site 10 pipes at 1 a day, taken 30 days ago.
void lessorSetUp(platform::Db& db)
{
    db.exec(QStringLiteral("UPDATE 原材料供应商 SET 类别 = '10010' WHERE 供应商名称 = ?"), {kWho});
    db.exec(QStringLiteral("INSERT INTO 租赁明细表(日期, 姓名, 工地名称, 业务类型, 品名, 总量, 日租金) VALUES (?, ?, ?, '租', '钢管', 10, 1)"),
            {db.serverToday().addDays(-30), kWho, kSite});
}

// Everything 宏达 is owed at the site settled on `day` through the store:
// the settlement's number.
QString settleBefore(platform::Db& db, const QDate& day)
{
    const common::Session session = user();
    suppliers::SupplierSettlement s;
    s.supplier = kWho;
    s.site = kSite;
    s.period = {day.addDays(-30), day};
    s.paidFlag = QStringLiteral("未付");
    s.settledOn = day;
    return suppliers::SupplierSettlementStore(db, session).settle(s).number;
}

// Typed into its year, as a user who clicked there types it.
void typeYear(QDateEdit* picker, int year)
{
    picker->setFocus(Qt::TabFocusReason);
    picker->setSelectedSection(QDateTimeEdit::YearSection);
    QTest::keyClicks(picker, QString::number(year));
}

// A day typed into a picker, year, month and day, each where a user who
// clicked on it types it.
void typeDay(QDateEdit* picker, const QDate& day)
{
    picker->setFocus(Qt::TabFocusReason);
    const std::pair<QDateTimeEdit::Section, QString> parts[] = {
        {QDateTimeEdit::YearSection, day.toString(QStringLiteral("yyyy"))},
        {QDateTimeEdit::MonthSection, day.toString(QStringLiteral("MM"))},
        {QDateTimeEdit::DaySection, day.toString(QStringLiteral("dd"))}};
    for (const auto& [section, digits] : parts) {
        picker->setSelectedSection(section);
        QTest::keyClicks(picker, digits);
    }
}

// 宏达's unpaid receipt of `amount` dated `date`, effective.
void addReceipt(platform::Db& db, const QString& number, const QDate& date, double amount)
{
    db.exec(QStringLiteral("INSERT INTO 材料入库表(编号, 日期, 姓名, 品名, 金额, 付款标志, 工地名称, 状态) "
                           "VALUES (?, ?, ?, '钢筋', ?, '未付', ?, 1)"),
            {number, date, kWho, amount, kSite});
}

// 宏达's effective 应付 of `amount` on `date`.
void addPayable(platform::Db& db, const QString& number, const QDate& date, double amount)
{
    db.exec(QStringLiteral("INSERT INTO 供应商帐目明细(工资编号, 日期, 姓名, 支取金额, 付款类别, 工地名称, 状态, 级别) "
                           "VALUES (?, ?, ?, ?, '应付', ?, 1, 0)"),
            {number, date, kWho, amount, kSite});
}

suppliers::Period monthOf(int month)
{
    const QDate first(2024, month, 1);
    return {first, first.addMonths(1).addDays(-1)};
}

// 宏达 settled at the site over the month through the store, paid at once
// or left unpaid: the settlement's number.
QString settleMonth(platform::Db& db, int month, bool paid = true)
{
    const common::Session session = user();
    suppliers::SupplierSettlement s;
    s.supplier = kWho;
    s.site = kSite;
    s.period = monthOf(month);
    s.paidFlag = paid ? QStringLiteral("已付") : QStringLiteral("未付");
    s.way = paid ? QStringLiteral("现金") : QString();
    s.settledOn = s.period.end.addDays(1);
    return suppliers::SupplierSettlementStore(db, session).settle(s).number;
}

// The clerk's settlement of 宏达 at the site over the month, left unpaid:
// its figures read for the period typed.
void enterMonth(Opened& o, int month)
{
    typeCommitted(o.find<QComboBox>(QStringLiteral("CmbJS1"))->lineEdit(), kWho);
    typeCommitted(o.find<QComboBox>(QStringLiteral("CmbJS3"))->lineEdit(), kSite);
    const suppliers::Period period = monthOf(month);
    typeDay(o.find<QDateEdit>(QStringLiteral("DTPSJ0")), period.start);
    typeDay(o.find<QDateEdit>(QStringLiteral("DTPSJ1")), period.end);
    QTest::mouseClick(o.find<QLineEdit>(QStringLiteral("TxtJS4")), Qt::LeftButton);
    QCOMPARE(o.text(QStringLiteral("TxtRq0")), period.start.toString(Qt::ISODate));
    QCOMPARE(o.text(QStringLiteral("TxtRq1")), period.end.toString(Qt::ISODate));
    typeCommitted(o.find<QComboBox>(QStringLiteral("CmbJS4"))->lineEdit(), QStringLiteral("未付"));
}

// 宏达's March settled at a site that needs no review, for a receipt of
// 600, then a receipt of 03-20 entered late inside what March closed: the
// next settlement holds the days from 03-20.
bool lateReceiptAfterMarch(platform::Db& db)
{
    setUp(db, 0);
    db.exec(QStringLiteral("DELETE FROM 材料入库表"));
    addReceipt(db, QStringLiteral("RK0"), QDate(2024, 3, 8), 600);
    const bool settled = !settleMonth(db, 3).isEmpty();
    addReceipt(db, QStringLiteral("RK1"), QDate(2024, 3, 20), 200);
    return settled;
}

// April's paper after lateReceiptAfterMarch: the days the clerk chose.
bool saysTheDaysChosenForApril(const QString& text)
{
    return text.contains(QStringLiteral("2024-04-01")) && text.contains(QStringLiteral("2024-04-30"))
           && !text.contains(QStringLiteral("2024-03-20"));
}

// The review's decision typed over what the box proposes.
void decide(Opened& o, const QString& decision)
{
    QLineEdit* box = o.find<QComboBox>(QStringLiteral("CmbSh"))->lineEdit();
    box->setFocus();
    QTest::keyClick(box, Qt::Key_A, Qt::ControlModifier);
    QTest::keyClick(box, Qt::Key_Delete);
    typeCommitted(box, decision);
}

} // namespace

class SettlementWindowsTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    // Settled at a two-level site: it waits for review; the query loads it
    // back with its review state, and its maker deletes it, told so.
    void settleQueryAndDeleteFromTheWindow()
    {
        TestDb t;
        setUp(t.db(), 2);
        Opened o = Opened::fromMenu(t.db(), "GYSJS");
        QCOMPARE(o.window->objectName(), names::window::kSupplierSettlements);
        settleTheYear(o);
        QVERIFY2(o.prompter.done(), qPrintable(o.prompter.pending()));
        QCOMPARE(t->scalar(QStringLiteral("SELECT 级别 FROM 供应商结算表")).toInt(), 2);
        const QString number = t->scalar(QStringLiteral("SELECT 编号 FROM 供应商结算表")).toString();
        QCOMPARE(o.text(QStringLiteral("CmbJS1")), QString());

        o.prompter.expectDialog(names::window::kSettlementQuery, pickFirstSettlement);
        press(o.window.get(), "TobarJS", "查询");
        QVERIFY2(o.prompter.done(), qPrintable(o.prompter.pending()));
        QCOMPARE(o.text(QStringLiteral("TxtBh")), number);
        QCOMPARE(o.text(QStringLiteral("TxtSh0")), QStringLiteral("二级审核未审核"));
        QVERIFY(o.find<QGroupBox>(QStringLiteral("FrmSh"))->isVisible());
        QVERIFY(enabled(o.window.get(), "TobarJS", "删除结算"));
        QVERIFY(!enabled(o.window.get(), "TobarJS", "结算"));
        QVERIFY(!enabled(o.window.get(), "TobarJS", "打印"));
        // It was recorded under its supplier's kind.
        QCOMPARE(t->scalar(QStringLiteral("SELECT 类别 FROM 供应商结算表")).toString(), QStringLiteral("大材"));
        QCOMPARE(o.text(QStringLiteral("CmbJS0")), QStringLiteral("大材"));

        o.prompter.expectAsk(suppliers::SupplierSettlementWindow::kConfirmDelete, true)
            .expectInform(suppliers::SupplierSettlementWindow::kDeleted);
        press(o.window.get(), "TobarJS", "删除结算");
        QVERIFY2(o.prompter.done(), qPrintable(o.prompter.pending()));
        QCOMPARE(t->scalar(QStringLiteral("SELECT COUNT(*) FROM 供应商结算表")).toInt(), 0);
        QCOMPARE(t->scalar(QStringLiteral("SELECT 付款标志 FROM 材料入库表")).toString(), QStringLiteral("未付"));
        // The page is a new settlement again: it may be settled anew.
        QVERIFY(enabled(o.window.get(), "TobarJS", "结算"));
        QVERIFY(!enabled(o.window.get(), "TobarJS", "删除结算"));
        QCOMPARE(o.text(QStringLiteral("TxtBh")), QString());

        // Nothing is typed on the page the delete left: 退出 asks nothing.
        press(o.window.get(), "TobarJS", "退出");
        QVERIFY2(o.prompter.done(), qPrintable(o.prompter.pending()));
        QVERIFY(!o.window->isVisible());
    }

    // What is typed for a settlement is asked about before Esc drops it;
    // once settled, nothing is left to lose and Esc closes at once.
    void escAsksAboutAnEntryUntilItIsSettled()
    {
        TestDb t;
        setUp(t.db(), 2);
        Opened o = Opened::fromMenu(t.db(), "GYSJS");
        auto* supplier = o.find<QComboBox>(QStringLiteral("CmbJS1"));
        typeCommitted(supplier->lineEdit(), kWho);
        o.prompter.expectAsk(common::kAskDiscardEntry, false);
        QTest::keyClick(supplier->lineEdit(), Qt::Key_Escape);
        QVERIFY2(o.prompter.done(), qPrintable(o.prompter.pending()));
        QVERIFY(o.window->isVisible());
        QCOMPARE(o.text(QStringLiteral("CmbJS1")), kWho);
        supplier->lineEdit()->selectAll();
        QTest::keyClick(supplier->lineEdit(), Qt::Key_Backspace);

        settleTheYear(o);
        QVERIFY2(o.prompter.done(), qPrintable(o.prompter.pending()));
        QTest::keyClick(o.window.get(), Qt::Key_Escape);
        QVERIFY2(o.prompter.done(), qPrintable(o.prompter.pending()));
        QVERIFY(!o.window->isVisible());
    }

    // After a settle 退出 leaves at once: the window coming back to the
    // front with the focus in a period picker asks for no site or supplier.
    void exitAfterASettleAsksNothing()
    {
        TestDb t;
        setUp(t.db(), 2);
        Opened o = Opened::fromMenu(t.db(), "GYSJS");
        settleTheYear(o);
        QVERIFY2(o.prompter.done(), qPrintable(o.prompter.pending()));
        QWidget preview;   // what the settle put in front
        preview.show();
        QApplication::setActiveWindow(&preview);
        o.find<QDateEdit>(QStringLiteral("DTPSJ1"))->setFocus();
        QApplication::setActiveWindow(o.window.get());   // clicked on its 退出
        press(o.window.get(), "TobarJS", "退出");
        QVERIFY2(o.prompter.done(), qPrintable(o.prompter.pending()));
        QVERIFY(!o.window->isVisible());
    }

    // A stored settlement left unpaid, loaded through 查询 into a window
    // just opened: it takes no payment way or bank, and shows the kind it
    // was recorded under.
    void aLoadedUnpaidSettlementTakesNoPaymentWay()
    {
        TestDb t;
        setUp(t.db(), 0);
        t->exec(QStringLiteral("INSERT INTO 供应商结算表(编号, 类别, 姓名, 工地名称, 开始日期, 结束日期, 入库未付款金额, 结算金额, "
                               "结算日期, 付款标志, 经办人, 状态, 级别) VALUES ('GJS240401001', '租赁材料', ?, ?, '2024-03-01', "
                               "'2024-03-31', 700, 700, '2024-04-01', '未付', '张三', 1, 0)"),
                {kWho, kSite});
        Opened o = Opened::fromMenu(t.db(), "GYSJS");
        QVERIFY(o.find<QComboBox>(QStringLiteral("CmbJS2"))->isEnabled());
        o.prompter.expectDialog(names::window::kSettlementQuery, pickFirstSettlement);
        press(o.window.get(), "TobarJS", "查询");
        QVERIFY2(o.prompter.done(), qPrintable(o.prompter.pending()));
        QCOMPARE(o.text(QStringLiteral("TxtBh")), QStringLiteral("GJS240401001"));
        QCOMPARE(o.text(QStringLiteral("CmbJS4")), QStringLiteral("未付"));
        QVERIFY(!o.find<QComboBox>(QStringLiteral("CmbJS2"))->isEnabled());
        QVERIFY(!o.find<QLineEdit>(QStringLiteral("TxtBank"))->isEnabled());
        QVERIFY(!o.find<QPushButton>(QStringLiteral("Command1"))->isEnabled());
        QCOMPARE(o.text(QStringLiteral("CmbJS0")), QStringLiteral("租赁材料"));
    }

    // 结算 with no supplier named says so by the field's name and puts the
    // focus there; nothing is stored.
    void settlingWithoutASupplierNamesTheField()
    {
        TestDb t;
        setUp(t.db(), 0);
        Opened o = Opened::fromMenu(t.db(), "GYSJS");
        typeCommitted(o.find<QComboBox>(QStringLiteral("CmbJS3"))->lineEdit(), kSite);
        o.prompter.expectInform(QStringLiteral("填写项目不能为空：供应商名称！"));
        press(o.window.get(), "TobarJS", "结算");
        QVERIFY2(o.prompter.done(), qPrintable(o.prompter.pending()));
        QWidget* supplier = o.find<QComboBox>(QStringLiteral("CmbJS1"));
        QVERIFY(o.window->focusWidget() == supplier || supplier->isAncestorOf(o.window->focusWidget()));
        QCOMPARE(t->scalar(QStringLiteral("SELECT COUNT(*) FROM 供应商结算表")).toInt(), 0);
    }

    // A stored settlement deleted with the focus in 经办制单人: the window
    // coming back to the front after "删除成功！" holds nothing typed, and
    // 退出 leaves at once.
    void exitAfterADeleteAsksNothing()
    {
        TestDb t;
        setUp(t.db(), 0);
        t->exec(QStringLiteral("INSERT INTO 供应商结算表(编号, 类别, 姓名, 工地名称, 开始日期, 结束日期, 入库未付款金额, 结算金额, "
                               "结算日期, 付款标志, 经办人, 状态, 级别) VALUES ('GJS240401001', '租赁材料', ?, ?, '2024-03-01', "
                               "'2024-03-31', 700, 700, '2024-04-01', '未付', '张三', 1, 0)"),
                {kWho, kSite});
        Opened o = Opened::fromMenu(t.db(), "GYSJS");
        o.prompter.expectDialog(names::window::kSettlementQuery, pickFirstSettlement);
        press(o.window.get(), "TobarJS", "查询");
        QVERIFY2(o.prompter.done(), qPrintable(o.prompter.pending()));
        QTest::mouseClick(o.find<QLineEdit>(QStringLiteral("TxtJS5")), Qt::LeftButton);
        o.prompter.expectAsk(suppliers::SupplierSettlementWindow::kConfirmDelete, true)
            .expectInform(suppliers::SupplierSettlementWindow::kDeleted);
        press(o.window.get(), "TobarJS", "删除结算");
        QVERIFY2(o.prompter.done(), qPrintable(o.prompter.pending()));
        QCOMPARE(t->scalar(QStringLiteral("SELECT COUNT(*) FROM 供应商结算表")).toInt(), 0);
        QTest::qWait(50);
        {
            QWidget box;   // the message box, gone after the window settled
            box.show();
            QApplication::setActiveWindow(&box);
        }
        QApplication::setActiveWindow(o.window.get());
        press(o.window.get(), "TobarJS", "退出");
        QVERIFY2(o.prompter.done(), qPrintable(o.prompter.pending()));
        QVERIFY(!o.window->isVisible());
    }

    // 经办制单人 is who settles: it shows the user's name, takes no typing,
    // and the settlement stores and prints that name.
    void theMakerIsTheUserWhoSettles()
    {
        TestDb t;
        setUp(t.db(), 0);
        const ProgramShare share;
        QTemporaryDir folder;
        const QString pdf = folder.filePath(QStringLiteral("Gysjs.pdf"));
        Opened o = Opened::fromMenu(t.db(), "GYSJS", user(QStringLiteral("李会计")));
        auto* maker = o.find<QLineEdit>(QStringLiteral("TxtJS5"));
        QCOMPARE(maker->text(), QStringLiteral("李会计"));
        QTest::mouseClick(maker, Qt::LeftButton);
        QTest::keyClick(maker, Qt::Key_A, Qt::ControlModifier);
        QTest::keyClicks(maker, QStringLiteral("wang"));
        QVERIFY(!maker->testAttribute(Qt::WA_InputMethodEnabled));   // no input method commits there
        enterTheYear(o);
        QCOMPARE(maker->text(), QStringLiteral("李会计"));
        settleSavingThePaper(o, pdf);
        QVERIFY2(o.prompter.done(), qPrintable(o.prompter.pending()));
        QCOMPARE(t->scalar(QStringLiteral("SELECT 经办人 FROM 供应商结算表")).toString(), QStringLiteral("李会计"));
        const QString text = pdfText(pdf);
        // The 经办人 column, after the settlement's date.
        QVERIFY2(text.contains(QRegularExpression(QStringLiteral("\\d{4}-\\d{2}-\\d{2}李会计"))), qPrintable(text));
        QCOMPARE(maker->text(), QStringLiteral("李会计"));
    }

    // Settled where it needs no review, its voucher prints at once and says
    // who printed it.
    void theVoucherNamesWhoPrintsIt()
    {
        TestDb t;
        setUp(t.db(), 0);
        const ProgramShare share;
        QTemporaryDir folder;
        const QString pdf = folder.filePath(QStringLiteral("Gysjs.pdf"));
        Opened o = Opened::fromMenu(t.db(), "GYSJS");
        enterTheYear(o);
        settleSavingThePaper(o, pdf);
        QVERIFY2(o.prompter.done(), qPrintable(o.prompter.pending()));
        const QString text = pdfText(pdf);
        QVERIFY2(text.contains(QStringLiteral("供应商结算单")) && text.contains(QStringLiteral("打印人：张三")), qPrintable(text));
    }

    // 付款标志 typed in ("未付"), and the window deleted while the box still
    // holds the focus, as the registry deletes it once its dialog returns
    // from 退出 or Esc before the desktop has told of the focus leaving: the
    // box hears it lost the focus as the window goes, and its reaction must
    // not reach the window.
    void goneWithTheFocusInATypedBox()
    {
        TestDb t;
        setUp(t.db(), 2);
        Opened o = Opened::fromMenu(t.db(), "GYSJS");
        auto* flag = o.find<QComboBox>(QStringLiteral("CmbJS4"));
        QTest::mouseClick(flag->lineEdit(), Qt::LeftButton);
        typeCommitted(flag->lineEdit(), QStringLiteral("未付"));
        QCOMPARE(QApplication::focusWidget(), flag);
        o.window.reset();
        QVERIFY2(o.prompter.done(), qPrintable(o.prompter.pending()));
    }

    // Figures read for one supplier do not stay for a name that is not
    // registered: they are cleared and the user is told why.
    void anUnknownSupplierClearsTheFigures()
    {
        TestDb t;
        setUp(t.db(), 0);
        Opened o = Opened::fromMenu(t.db(), "GYSJS");
        typeCommitted(o.find<QComboBox>(QStringLiteral("CmbJS1"))->lineEdit(), kWho);
        typeCommitted(o.find<QComboBox>(QStringLiteral("CmbJS3"))->lineEdit(), kSite);
        auto* start = o.find<QDateEdit>(QStringLiteral("DTPSJ0"));
        auto* end = o.find<QDateEdit>(QStringLiteral("DTPSJ1"));
        const auto stepYear = [](QDateEdit* edit, Qt::Key key) {
            edit->setFocus(Qt::TabFocusReason);
            edit->setCurrentSection(QDateTimeEdit::YearSection);
            QTest::keyClick(edit, key);
        };
        stepYear(start, Qt::Key_Down);
        stepYear(end, Qt::Key_Down);
        stepYear(end, Qt::Key_Up);
        QTest::mouseClick(o.find<QLineEdit>(QStringLiteral("TxtJS4")), Qt::LeftButton);
        QCOMPARE(o.text(QStringLiteral("TxtJS3")), QStringLiteral("1000"));

        typeCommitted(o.find<QComboBox>(QStringLiteral("CmbJS1"))->lineEdit(), QStringLiteral("无此供应商"));
        o.prompter.expectInform(suppliers::SupplierSettlementStore::kUnknownSupplier);
        stepYear(end, Qt::Key_Down);
        QTest::mouseClick(o.find<QLineEdit>(QStringLiteral("TxtJS4")), Qt::LeftButton);
        QVERIFY2(o.prompter.done(), qPrintable(o.prompter.pending()));
        for (const char* box : {"TxtJS0", "TxtJS1", "TxtJS2", "TxtJS3"})
            QCOMPARE(o.text(QString::fromLatin1(box)), QString());
    }

    // The figures need no date touched: the site's pick reads them for the
    // period the pickers show, and moving one bound reads them again.
    void theFiguresFollowThePeriodShown()
    {
        TestDb t;
        setUp(t.db(), 0);
        t->exec(QStringLiteral("INSERT INTO 工地名称(工地编号, 工地名称) VALUES (1, ?)"), {kSite});
        Opened o = Opened::fromMenu(t.db(), "GYSJS");
        typeCommitted(o.find<QComboBox>(QStringLiteral("CmbJS1"))->lineEdit(), kWho);
        tickFirstRowWhenAsked(o.prompter);
        QTest::mouseClick(o.find<QPushButton>(QStringLiteral("cmdgd1")), Qt::LeftButton);
        QVERIFY2(o.prompter.done(), qPrintable(o.prompter.pending()));
        QCOMPARE(o.text(QStringLiteral("CmbJS3")), kSite);
        // Today only: the receipt of ten days ago is not in it.
        QCOMPARE(o.text(QStringLiteral("TxtJS0")), QStringLiteral("0"));
        QApplication::setActiveWindow(o.window.get());   // back from the site list
        auto* start = o.find<QDateEdit>(QStringLiteral("DTPSJ0"));
        start->setFocus(Qt::TabFocusReason);
        start->setCurrentSection(QDateTimeEdit::YearSection);
        QTest::keyClick(start, Qt::Key_Down);
        QTest::mouseClick(o.find<QLineEdit>(QStringLiteral("TxtJS4")), Qt::LeftButton);
        QCOMPARE(o.text(QStringLiteral("TxtJS0")), QStringLiteral("1000"));
        QCOMPARE(o.text(QStringLiteral("TxtJS3")), QStringLiteral("1000"));
        QVERIFY2(o.prompter.done(), qPrintable(o.prompter.pending()));
    }

    // The period the save and the query read lies behind its picker: only
    // the pickers show, in the settlement window and in its query.
    void periodBoxesStayBehindTheirPickers()
    {
        TestDb t;
        setUp(t.db(), 1);
        Opened o = Opened::fromMenu(t.db(), "GYSJS");
        const auto shown = [](QWidget& window) {
            QStringList visible;
            for (const char* name : {"TxtRq0", "TxtRq1", "DTPSJ0", "DTPSJ1", "DTP0", "DTP1"})
                if (auto* w = window.findChild<QWidget*>(QString::fromLatin1(name)); w && w->isVisible())
                    visible << QString::fromLatin1(name);
            return visible;
        };
        QCOMPARE(shown(*o.window), QStringList({"DTPSJ0", "DTPSJ1"}));
        QStringList inQuery;
        o.prompter.expectDialog(names::window::kSettlementQuery, [&](QDialog& query) {
            query.show();
            if (QTest::qWaitForWindowExposed(&query))
                inQuery = shown(query);
            return int(QDialog::Rejected);
        });
        press(o.window.get(), "TobarJS", "查询");
        QVERIFY2(o.prompter.done(), qPrintable(o.prompter.pending()));
        QCOMPARE(inQuery, QStringList({"DTP0", "DTP1"}));
    }

    // After 刷新 the pickers still show their days, and a date typed into
    // one reads the figures, rent to today among them, once the typing
    // pauses, the picker not left; a settle at once after typing settles
    // the period typed. Chosen unpaid, then paid again, the settlement gets
    // its payment way and bank back; left unpaid, it stores the way it
    // greyed out neither on itself nor on what it took. Shown again
    // through 查询 it shows the day its rent was counted to.
    void typedDatesAfterRefreshReadTheFigures()
    {
        TestDb t;
        setUp(t.db(), 2);
        t->exec(QStringLiteral("INSERT INTO 租赁明细表(日期, 姓名, 工地名称, 业务类型, 品名, 总量, 日租金) VALUES (?, ?, ?, '租', '钢管', 10, 1)"),
                {t->serverToday().addDays(-10), kWho, kSite});
        Opened o = Opened::fromMenu(t.db(), "GYSJS");
        press(o.window.get(), "TobarJS", "刷新");
        const QDate today = t->serverToday();
        auto* start = o.find<QDateEdit>(QStringLiteral("DTPSJ0"));
        auto* end = o.find<QDateEdit>(QStringLiteral("DTPSJ1"));
        QCOMPARE(start->date(), today);
        QCOMPARE(o.text(QStringLiteral("TxtRq1")), today.toString(Qt::ISODate));
        typeCommitted(o.find<QComboBox>(QStringLiteral("CmbJS1"))->lineEdit(), kWho);
        typeCommitted(o.find<QComboBox>(QStringLiteral("CmbJS3"))->lineEdit(), kSite);
        const auto typeYear = [](QDateEdit* picker, int year) {
            picker->setFocus(Qt::TabFocusReason);
            picker->setSelectedSection(QDateTimeEdit::YearSection);
            QTest::keyClicks(picker, QString::number(year));
        };
        typeYear(start, today.year() - 1);
        QTRY_COMPARE(o.text(QStringLiteral("TxtJS0")), QStringLiteral("1100"));
        QCOMPARE(o.text(QStringLiteral("TxtRentTo")), today.toString(Qt::ISODate));
        QCOMPARE(o.text(QStringLiteral("TxtRq0")), today.addYears(-1).toString(Qt::ISODate));

        auto* way = o.find<QComboBox>(QStringLiteral("CmbJS2"));
        auto* bank = o.find<QLineEdit>(QStringLiteral("TxtBank"));
        // The list dropped down, walked up or down to the item, Enter.
        const auto choose = [&o](const char* name, const QString& item) {
            auto* combo = o.find<QComboBox>(QString::fromLatin1(name));
            QTest::keyClick(combo, Qt::Key_Down, Qt::AltModifier);
            const int from = std::max(combo->view()->currentIndex().row(), 0);
            for (int row = from; row != combo->findText(item); row += row < combo->findText(item) ? 1 : -1)
                QTest::keyClick(combo->view(), row < combo->findText(item) ? Qt::Key_Down : Qt::Key_Up);
            QTest::keyClick(combo->view(), Qt::Key_Return);
            QCOMPARE(combo->currentText(), item);
        };
        choose("CmbJS4", QStringLiteral("未付"));
        QVERIFY(!way->isEnabled() && !bank->isEnabled());
        choose("CmbJS4", QStringLiteral("已付"));
        QVERIFY(way->isEnabled() && bank->isEnabled());
        choose("CmbJS2", QStringLiteral("现金"));
        QVERIFY(way->isEnabled() && !bank->isEnabled());
        choose("CmbJS2", QStringLiteral("网银"));
        QVERIFY(bank->isEnabled());
        choose("CmbJS4", QStringLiteral("未付"));

        typeYear(end, today.year() + 1);
        o.prompter.expectAsk(suppliers::SupplierSettlementWindow::kConfirmSettle, true)
            .expectInform(suppliers::SupplierSettlementStore::kAwaitReview);
        press(o.window.get(), "TobarJS", "结算");
        QVERIFY2(o.prompter.done(), qPrintable(o.prompter.pending()));
        const platform::Rows stored = t->query(QStringLiteral("SELECT 开始日期, 结束日期, 入库未付款金额 FROM 供应商结算表"));
        QCOMPARE(stored.size(), 1);
        QCOMPARE(common::readDate(stored.at(0, 0)), today.addYears(-1));
        QCOMPARE(common::readDate(stored.at(0, 1)), today.addYears(1));
        QCOMPARE(stored.at(0, 2).toDouble(), 1100.0);
        QCOMPARE(t->scalar(QStringLiteral("SELECT COALESCE(付款方式, '') || '/' || COALESCE(银行, '') FROM 供应商结算表")).toString(),
                 QStringLiteral("/"));
        QCOMPARE(t->scalar(QStringLiteral("SELECT COALESCE(付款方式, '') FROM 材料入库表")).toString(), QString());

        o.prompter.expectDialog(names::window::kSettlementQuery, pickFirstSettlement);
        press(o.window.get(), "TobarJS", "查询");
        QVERIFY2(o.prompter.done(), qPrintable(o.prompter.pending()));
        QCOMPARE(o.text(QStringLiteral("TxtJS0")), QStringLiteral("1100"));
        QCOMPARE(o.text(QStringLiteral("TxtRentTo")), today.toString(Qt::ISODate));
    }

    // A settlement that would count the lessor's rent to a day before his
    // last settlement did, or take nothing, is refused as 结算 is pressed,
    // naming why, before the clerk is asked to confirm: nothing is stored
    // and the field at fault takes the focus.
    void aSettlementThatWouldTakeNothingIsRefusedBeforeTheQuestion_data()
    {
        QTest::addColumn<bool>("lessor");
        QTest::newRow("dated before his latest rent day") << true;
        QTest::newRow("nothing left to take") << false;
    }
    void aSettlementThatWouldTakeNothingIsRefusedBeforeTheQuestion()
    {
        QFETCH(bool, lessor);
        TestDb t;
        setUp(t.db(), 1);
        const QDate today = t->serverToday();
        if (lessor)
            lessorSetUp(t.db());
        const QString earlier = settleBefore(t.db(), today.addDays(-10));
        Opened o = Opened::fromMenu(t.db(), "GYSJS");
        typeCommitted(o.find<QComboBox>(QStringLiteral("CmbJS1"))->lineEdit(), kWho);
        typeCommitted(o.find<QComboBox>(QStringLiteral("CmbJS3"))->lineEdit(), kSite);
        typeCommitted(o.find<QComboBox>(QStringLiteral("CmbJS4"))->lineEdit(), QStringLiteral("未付"));
        auto* settledOn = o.find<QDateEdit>(QStringLiteral("DTPJS"));
        if (lessor)
            typeYear(settledOn, today.year() - 1);
        o.prompter.expectInform(lessor ? suppliers::SupplierSettlementStore::kRentSettledBeyond.arg(
                                             earlier, today.addDays(-10).toString(Qt::ISODate))
                                       : suppliers::SupplierSettlementStore::kNothingToSettle);
        press(o.window.get(), "TobarJS", "结算");
        QVERIFY2(o.prompter.done(), qPrintable(o.prompter.pending()));
        QCOMPARE(t->scalar(QStringLiteral("SELECT COUNT(*) FROM 供应商结算表")).toInt(), 1);
        if (lessor)
            QCOMPARE(QApplication::focusWidget(), settledOn);
    }

    // A prepayment of 1500 against goods of 1000: the figures show -500,
    // and 结算 is refused as it is pressed, naming the payment beyond the
    // goods, before the clerk is asked to confirm; nothing is stored and
    // the period takes the focus.
    void aSettlementBelowNothingIsRefusedNamingThePayment()
    {
        TestDb t;
        setUp(t.db(), 1);
        t->exec(QStringLiteral("INSERT INTO 供应商帐目明细(工资编号, 日期, 姓名, 支取金额, 付款类别, 工地名称, 状态, 级别) "
                               "VALUES ('FK1', ?, ?, 1500, '预付', ?, 1, 0)"),
                {t->serverToday().addDays(-5), kWho, kSite});
        Opened o = Opened::fromMenu(t.db(), "GYSJS");
        enterTheYear(o, QStringLiteral("-500"));
        o.prompter.expectInform(
            suppliers::SupplierSettlementStore::kPaidBeyondGoods.arg(QStringLiteral("-500"), QStringLiteral("FK1（1500）")));
        press(o.window.get(), "TobarJS", "结算");
        QVERIFY2(o.prompter.done(), qPrintable(o.prompter.pending()));
        QCOMPARE(t->scalar(QStringLiteral("SELECT COUNT(*) FROM 供应商结算表")).toInt(), 0);
        QCOMPARE(t->scalar(QStringLiteral("SELECT COALESCE(结算标志, 0) FROM 供应商帐目明细")).toInt(), 0);
        QCOMPARE(QApplication::focusWidget(), o.find<QDateEdit>(QStringLiteral("DTPSJ0")));
    }

    // March and April settled and paid at once; late receipts of 500
    // (03-20) and 300 (05-10), paid by an 应付 of 800; May settled at 0
    // and deleted; June's receipt of 1000 paid by an 应付 of 1000. The
    // clerk settling June sees -300 and, as he presses 结算, is told that
    // the 800 paid beyond June's goods (May's 300), not June's own 1000.
    void aSettlementBelowNothingNamesThePaymentThatPaidOutsideIt()
    {
        TestDb t;
        setUp(t.db(), 1);
        t->exec(QStringLiteral("DELETE FROM 材料入库表"));
        addReceipt(t.db(), QStringLiteral("RK240310001"), QDate(2024, 3, 10), 1000);
        QVERIFY(!settleMonth(t.db(), 3).isEmpty());
        addReceipt(t.db(), QStringLiteral("RK240410001"), QDate(2024, 4, 10), 400);
        QVERIFY(!settleMonth(t.db(), 4).isEmpty());
        addReceipt(t.db(), QStringLiteral("RK240320001"), QDate(2024, 3, 20), 500);
        addReceipt(t.db(), QStringLiteral("RK240510001"), QDate(2024, 5, 10), 300);
        addPayable(t.db(), QStringLiteral("FK240515001"), QDate(2024, 5, 15), 800);
        const QString may = settleMonth(t.db(), 5, false);
        {
            const common::Session session = user();
            suppliers::SupplierSettlementStore store(t.db(), session);
            QVERIFY(store.remove(may, store.versionOf(may), suppliers::DeleteGuard{}).ok);
        }
        addReceipt(t.db(), QStringLiteral("RK240610001"), QDate(2024, 6, 10), 1000);
        addPayable(t.db(), QStringLiteral("FK240612001"), QDate(2024, 6, 12), 1000);

        Opened o = Opened::fromMenu(t.db(), "GYSJS");
        enterMonth(o, 6);
        QCOMPARE(o.text(QStringLiteral("TxtJS3")), QStringLiteral("-300"));
        o.prompter.expectInform(suppliers::SupplierSettlementStore::kPaidBeyondGoods.arg(
            QStringLiteral("-300"), QStringLiteral("FK240515001（800）")));
        press(o.window.get(), "TobarJS", "结算");
        QVERIFY2(o.prompter.done(), qPrintable(o.prompter.pending()));
        QCOMPARE(t->scalar(QStringLiteral("SELECT COUNT(*) FROM 供应商结算表")).toInt(), 2);
    }

    // The days a settlement stores are those of what it took, and the
    // clerk loading it through 查询 sees them: from a late receipt dated
    // before its period, or, settled after a later month, to one dated
    // inside what that month closed.
    void aLoadedSettlementShowsTheDaysOfWhatItTook_data()
    {
        QTest::addColumn<int>("earlier");   // the month settled before
        QTest::addColumn<QList<QDate>>("late");
        QTest::addColumn<int>("settled");   // the month the clerk settles
        QTest::addColumn<QString>("owed");
        QTest::addColumn<QDate>("from");
        QTest::addColumn<QDate>("to");
        QTest::newRow("a late receipt before its period")
            << 3 << QList<QDate>{QDate(2024, 3, 20)} << 4 << QStringLiteral("200") << QDate(2024, 3, 20)
            << QDate(2024, 4, 30);
        QTest::newRow("settled after a later month")
            << 4 << QList<QDate>{QDate(2024, 4, 20), QDate(2024, 3, 10)} << 3 << QStringLiteral("400")
            << QDate(2024, 3, 1) << QDate(2024, 4, 20);
    }
    void aLoadedSettlementShowsTheDaysOfWhatItTook()
    {
        QFETCH(int, earlier);
        QFETCH(QList<QDate>, late);
        QFETCH(int, settled);
        QFETCH(QString, owed);
        QFETCH(QDate, from);
        QFETCH(QDate, to);
        TestDb t;
        setUp(t.db(), 1);
        t->exec(QStringLiteral("DELETE FROM 材料入库表"));
        addReceipt(t.db(), QStringLiteral("RK0"), QDate(2024, earlier, 8), 600);
        QVERIFY(!settleMonth(t.db(), earlier).isEmpty());
        for (int i = 0; i < late.size(); ++i)
            addReceipt(t.db(), QStringLiteral("RK%1").arg(i + 1), late.at(i), 200);

        Opened o = Opened::fromMenu(t.db(), "GYSJS");
        enterMonth(o, settled);
        QCOMPARE(o.text(QStringLiteral("TxtJS0")), owed);
        o.prompter.expectAsk(suppliers::SupplierSettlementWindow::kConfirmSettle, true)
            .expectInform(suppliers::SupplierSettlementStore::kAwaitReview);
        press(o.window.get(), "TobarJS", "结算");
        QVERIFY2(o.prompter.done(), qPrintable(o.prompter.pending()));

        o.prompter.expectDialog(names::window::kSettlementQuery, [](QDialog& query) {
            query.show();
            if (!QTest::qWaitForWindowExposed(&query))
                return int(QDialog::Rejected);
            press(&query, "Toolbar1", "查询");
            auto* list = query.findChild<QTableWidget*>(QStringLiteral("MSF"));
            if (list->rowCount() != 2)
                return int(QDialog::Rejected);
            const QPoint made = list->visualItemRect(list->item(1, 1)).center();   // the later one
            QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, made);   // a double click starts with a click
            QTest::mouseDClick(list->viewport(), Qt::LeftButton, {}, made);
            return query.result();
        });
        press(o.window.get(), "TobarJS", "查询");
        QVERIFY2(o.prompter.done(), qPrintable(o.prompter.pending()));
        QCOMPARE(o.text(QStringLiteral("TxtJS0")), owed);
        QCOMPARE(o.text(QStringLiteral("TxtRq0")), from.toString(Qt::ISODate));
        QCOMPARE(o.text(QStringLiteral("TxtRq1")), to.toString(Qt::ISODate));
    }

    // Settled, the receipt and the payment a settlement took are open no
    // longer; loaded through 查询, its 打印明细 still print them, what it
    // counted: the goods of 1234.5 beside 入库未付货款总金额, the payment of
    // 300 beside 已付款金额, and no receipt it left to another.
    void aLoadedSettlementPrintsTheRowsItSettled_data()
    {
        QTest::addColumn<QString>("button");
        QTest::addColumn<QStringList>("shows");
        QTest::newRow("入库未付款明细") << "CmdJS1" << QStringList{"RK0301", "1,234.50"};
        QTest::newRow("已付款明细") << "CmdJS0" << QStringList{"FK0305", "300.00"};
    }
    void aLoadedSettlementPrintsTheRowsItSettled()
    {
        QFETCH(QString, button);
        QFETCH(QStringList, shows);
        TestDb t;
        setUp(t.db(), 0);
        t->exec(QStringLiteral("DELETE FROM 材料入库表"));
        const QDate today = t->serverToday();
        addReceipt(t.db(), QStringLiteral("RK0301"), today.addDays(-10), 1234.5);
        addPayable(t.db(), QStringLiteral("FK0305"), today.addDays(-5), 300);
        QVERIFY(!settleBefore(t.db(), today.addDays(-1)).isEmpty());
        addReceipt(t.db(), QStringLiteral("RK0399"), today, 77);   // after it: the next one's
        const ProgramShare share;
        QTemporaryDir folder;
        const QString pdf = folder.filePath(QStringLiteral("detail.pdf"));
        Opened o = Opened::fromMenu(t.db(), "GYSJS");
        o.prompter.expectDialog(names::window::kSettlementQuery, pickFirstSettlement);
        press(o.window.get(), "TobarJS", "查询");
        QVERIFY2(o.prompter.done(), qPrintable(o.prompter.pending()));
        expectThePaperSavedAs(o, pdf);
        QTest::mouseClick(o.find<QPushButton>(button), Qt::LeftButton);
        QVERIFY2(o.prompter.done(), qPrintable(o.prompter.pending()));
        const QString text = pdfText(pdf);
        for (const QString& shown : shows)
            QVERIFY2(text.contains(shown), qPrintable(text));
        QVERIFY2(!text.contains(QStringLiteral("RK0399")), qPrintable(text));
    }

    // April settled where it needs no review, after a receipt of 03-20 was
    // entered late inside what March closed: the settlement holds the days
    // from 03-20, and its paper says the days the clerk chose, 04-01 to 04-30.
    void thePaperSaysTheDaysChosen()
    {
        TestDb t;
        QVERIFY(lateReceiptAfterMarch(t.db()));
        const ProgramShare share;
        QTemporaryDir folder;
        const QString pdf = folder.filePath(QStringLiteral("Gysjs.pdf"));
        Opened o = Opened::fromMenu(t.db(), "GYSJS");
        enterMonth(o, 4);
        QCOMPARE(o.text(QStringLiteral("TxtJS0")), QStringLiteral("200"));
        settleSavingThePaper(o, pdf);
        QVERIFY2(o.prompter.done(), qPrintable(o.prompter.pending()));
        QCOMPARE(t->scalar(QStringLiteral("SELECT MAX(开始日期) FROM 供应商结算表")).toDate(), QDate(2024, 3, 20));
        const QString text = pdfText(pdf);
        QVERIFY2(saysTheDaysChosenForApril(text), qPrintable(text));
    }

    // The same April settled where it waits for review: passed, its review
    // sheet is the voucher, with the days the clerk chose.
    void theReviewSheetSaysTheDaysChosen()
    {
        TestDb t;
        QVERIFY(lateReceiptAfterMarch(t.db()));
        t->exec(QStringLiteral("UPDATE 功能审核级别表 SET 审核级别 = 1 WHERE 功能名称 = '供应商结算'"));
        QVERIFY(!settleMonth(t.db(), 4, false).isEmpty());
        QCOMPARE(t->scalar(QStringLiteral("SELECT MAX(开始日期) FROM 供应商结算表")).toDate(), QDate(2024, 3, 20));
        const ProgramShare share;
        QTemporaryDir folder;
        const QString pdf = folder.filePath(QStringLiteral("Gysjs.pdf"));
        Opened o(t.db(), names::window::kSupplierSettlementReview1, {}, user(QStringLiteral("王审")));
        clickRow(o.find<QTableWidget>(QStringLiteral("MSF0")), 0);
        decide(o, QStringLiteral("通过"));
        o.prompter.expectInform(review::kReviewed);
        press(o.window.get(), "Toolbar1", "审核");
        QVERIFY2(o.prompter.done(), qPrintable(o.prompter.pending()));
        clickRow(o.find<QTableWidget>(QStringLiteral("MSF1")), 0);
        expectThePaperSavedAs(o, pdf);
        press(o.window.get(), "Toolbar1", "打印");
        QVERIFY2(o.prompter.done(), qPrintable(o.prompter.pending()));
        const QString text = pdfText(pdf);
        QVERIFY2(saysTheDaysChosenForApril(text), qPrintable(text));
    }

    // A settlement date typed a year ahead: the question before the
    // settle says so, and that the rent runs to today; the settlement
    // stored counts it to today.
    void aSettlementDatedAheadIsToldSo()
    {
        TestDb t;
        setUp(t.db(), 1);
        lessorSetUp(t.db());
        const QDate today = t->serverToday();
        Opened o = Opened::fromMenu(t.db(), "GYSJS");
        typeCommitted(o.find<QComboBox>(QStringLiteral("CmbJS1"))->lineEdit(), kWho);
        typeCommitted(o.find<QComboBox>(QStringLiteral("CmbJS3"))->lineEdit(), kSite);
        typeCommitted(o.find<QComboBox>(QStringLiteral("CmbJS4"))->lineEdit(), QStringLiteral("未付"));
        auto* settledOn = o.find<QDateEdit>(QStringLiteral("DTPJS"));
        typeYear(settledOn, today.year() + 1);
        const QDate ahead = settledOn->date();
        QVERIFY(ahead > today);
        o.prompter.expectAsk(suppliers::kSettleAheadRentQuestion.arg(ahead.toString(Qt::ISODate), today.toString(Qt::ISODate)), true)
            .expectInform(suppliers::SupplierSettlementStore::kAwaitReview);
        press(o.window.get(), "TobarJS", "结算");
        QVERIFY2(o.prompter.done(), qPrintable(o.prompter.pending()));
        const platform::Rows stored = t->query(QStringLiteral("SELECT 结算日期, 租金截止日期 FROM 供应商结算表"));
        QCOMPARE(stored.size(), 1);
        QCOMPARE(common::readDate(stored.at(0, 0)), ahead);
        QCOMPARE(common::readDate(stored.at(0, 1)), today);
    }

    // A payment waiting for review keeps the site from being chosen.
    void aPendingPaymentBlocksTheSite()
    {
        TestDb t;
        setUp(t.db(), 0);
        t->exec(QStringLiteral("INSERT INTO 供应商帐目明细(工资编号, 日期, 姓名, 支取金额, 工地名称, 状态) VALUES ('FK1', ?, ?, 1, ?, 0)"),
                {QDate(2020, 1, 1), kWho, kSite});
        Opened o = Opened::fromMenu(t.db(), "GYSJS");
        typeCommitted(o.find<QComboBox>(QStringLiteral("CmbJS1"))->lineEdit(), kWho);
        typeCommitted(o.find<QComboBox>(QStringLiteral("CmbJS3"))->lineEdit(), kSite);
        o.prompter.expectDialog(names::window::kCheckList, [](QDialog&) { return int(QDialog::Rejected); })
            .expectInform(QStringLiteral("该供应商在付款记录中有未审核的付款单,不能进行结算！"));
        QTest::mouseClick(o.find<QPushButton>(QStringLiteral("cmdgd1")), Qt::LeftButton);
        QVERIFY2(o.prompter.done(), qPrintable(o.prompter.pending()));
        QCOMPARE(o.text(QStringLiteral("CmbJS3")), QString());
        QCOMPARE(o.text(QStringLiteral("CmbJS4")), QStringLiteral("未付"));
    }

    // First level passes, second rejects: both levels read 未通过.
    void twoReviewWindows()
    {
        TestDb t;
        setUp(t.db(), 2);
        {
            const common::Session maker = user();
            suppliers::SupplierSettlementStore store(t.db(), maker);
            suppliers::SupplierSettlement s;
            s.supplier = kWho;
            s.site = kSite;
            s.period = {QDate(2000, 1, 1), t->serverToday()};
            s.paidFlag = QStringLiteral("未付");
            s.unpaid = QStringLiteral("1000");
            QVERIFY(store.settle(s).saved());
        }
        for (int step : {1, 2}) {
            const QString name = step == 1 ? names::window::kSupplierSettlementReview1 : names::window::kSupplierSettlementReview2;
            Opened o(t.db(), name, {}, user(step == 1 ? QStringLiteral("王审") : QStringLiteral("赵审")));
            auto* pending = o.find<QTableWidget>(QStringLiteral("MSF0"));
            QCOMPARE(pending->rowCount(), 1);
            clickRow(pending, 0);
            QCOMPARE(o.text(QStringLiteral("TxtJS0")), kWho);
            decide(o, step == 1 ? QStringLiteral("通过") : QStringLiteral("未通过"));
            o.prompter.expectInform(review::kReviewed);
            press(o.window.get(), "Toolbar1", "审核");
            QVERIFY2(o.prompter.done(), qPrintable(o.prompter.pending()));
            QCOMPARE(pending->rowCount(), 0);
        }
        QCOMPARE(t->scalar(QStringLiteral("SELECT 审核状态 || '/' || 审核状态2 || '/' || 审核人 FROM 供应商结算表")).toString(),
                 QStringLiteral("未通过/未通过/赵审"));
    }

    // The query picks a settlement by a double-click or Enter only: the
    // arrow keys move through the list. After a header sort the row picked
    // is the settlement its cells show, with its own version: its maker
    // deletes it from the settlement window.
    void theQueryPicksByDoubleClickOrEnterAfterASort()
    {
        TestDb t;
        setUp(t.db(), 0);
        QStringList numbers;
        {
            const common::Session maker = user();
            suppliers::SupplierSettlementStore store(t.db(), maker);
            for (const char* remark : {"甲", "乙"}) {
                // Each takes a receipt of its own.
                if (!numbers.isEmpty())
                    t->exec(QStringLiteral("INSERT INTO 材料入库表(编号, 日期, 姓名, 品名, 金额, 付款标志, 工地名称, 状态) "
                                           "VALUES ('Y', ?, ?, '钢筋', 500, '未付', ?, 1)"),
                            {t->serverToday(), kWho, kSite});
                suppliers::SupplierSettlement s;
                s.supplier = kWho;
                s.site = kSite;
                s.period = {QDate(2000, 1, 1), t->serverToday()};
                s.paidFlag = QStringLiteral("未付");
                s.remark = QString::fromUtf8(remark);
                numbers << store.settle(s).number;
            }
        }
        Opened o = Opened::fromMenu(t.db(), "GYSJS");
        QString picked;
        o.prompter.expectDialog(names::window::kSettlementQuery, [&](QDialog& query) {
            query.show();
            if (!QTest::qWaitForWindowExposed(&query))
                return int(QDialog::Rejected);
            press(&query, "Toolbar1", "查询");
            auto* list = query.findChild<QTableWidget*>(QStringLiteral("MSF"));
            const int numberColumn = 1;
            QHeaderView* header = list->horizontalHeader();
            for (int click = 0; click < 2 && list->item(0, numberColumn)->text() != numbers.last(); ++click)
                QTest::mouseClick(header->viewport(), Qt::LeftButton, {},
                                  QPoint(header->sectionViewportPosition(numberColumn) + 5, header->height() / 2));
            if (list->item(0, numberColumn)->text() != numbers.last())
                return int(QDialog::Rejected);
            list->setFocus();
            list->setCurrentCell(1, numberColumn);
            QTest::keyClick(list, Qt::Key_Up);
            QTest::keyClick(list, Qt::Key_Down);
            QTest::keyClick(list, Qt::Key_Up);
            if (!query.isVisible() || query.result() != 0)
                return int(QDialog::Rejected);
            picked = list->item(list->currentRow(), numberColumn)->text();
            QTest::keyClick(list, Qt::Key_Return);
            return query.result();
        });
        press(o.window.get(), "TobarJS", "查询");
        QVERIFY2(o.prompter.done(), qPrintable(o.prompter.pending()));
        QCOMPARE(picked, numbers.last());
        QCOMPARE(o.text(QStringLiteral("TxtBh")), numbers.last());
        o.prompter.expectAsk(suppliers::SupplierSettlementWindow::kConfirmDelete, true)
            .expectInform(suppliers::SupplierSettlementWindow::kDeleted);
        press(o.window.get(), "TobarJS", "删除结算");
        QVERIFY2(o.prompter.done(), qPrintable(o.prompter.pending()));
        QCOMPARE(t->query(QStringLiteral("SELECT 编号 FROM 供应商结算表 ORDER BY 编号")).texts(0), QStringList{numbers.first()});
    }

    // The review lists of supplier payments and settlements show the columns
    // of their windows, each row's cells from the document (the review set
    // of the window's own level); the payments' lists filter by supplier or
    // number as the reviewer types.
    void reviewListsShowTheirColumns_data()
    {
        QTest::addColumn<QString>("window");
        QTest::addColumn<QString>("headers");
        QTest::addColumn<QString>("cells");   // the pending row from column 1 on
        const QString payments = "序号|编号|供应商名称|工地名称|付款类别|结算编号|付款方式|付款金额|大写|银行名称|银行账号|票据号码|"
                                 "备注|经办制单人|付款日期|审核状态|审核人|审核日期|审核意见|级别";
        const QString settlements = "序号|编号|姓名|工地名称|开始日期|结束日期|入库未付款金额|已付款金额|结算金额|付款方式|银行|银行帐号|"
                                    "备注|结算日期|付款标志|经办人|审核状态|审核人|审核日期|审核意见|级别";
        const QString payment = "FK240301001|宏达|一号工地|应付||现金|100|壹佰元整|工行|6222|P1|无|张三|2024-03-01|";
        const QString settlement = "GJS240401001|宏达|一号工地|2024-03-01|2024-03-31|1000|300|700|现金|工行|6222|无|2024-04-01|未付|张三|";
        QTest::newRow("FrmGysFkSh1") << names::window::kSupplierPaymentReview1 << payments << payment + "未审核||||2";
        QTest::newRow("FrmGysFkSh2") << names::window::kSupplierPaymentReview2 << payments << payment + "未审核|||待定|2";
        QTest::newRow("FrmGysJsSh1") << names::window::kSupplierSettlementReview1 << settlements << settlement + "未审核||||2";
        QTest::newRow("FrmGysJsSh2") << names::window::kSupplierSettlementReview2 << settlements << settlement + "未审核|||待定|2";
    }
    void reviewListsShowTheirColumns()
    {
        QFETCH(QString, window);
        QFETCH(QString, headers);
        QFETCH(QString, cells);
        TestDb t;
        setUp(t.db(), 2);
        // Waiting at the first level, or passed there and waiting at the second.
        const bool second = window.endsWith(u'2');
        const QVariantList review = second ? QVariantList{QStringLiteral("通过"), QStringLiteral("王审"), QStringLiteral("同意"), QStringLiteral("待定")}
                                           : QVariantList{QStringLiteral("未审核"), QString(), QString(), QString()};
        t->exec(QStringLiteral("INSERT INTO 供应商帐目明细(工资编号, 姓名, 工地名称, 付款类别, 类别, 支取金额, 大写, 银行, 银行帐号, 票据号码, "
                               "备注, 经办人, 日期, 审核状态, 审核人, 审核意见, 审核状态2, 审核意见2, 状态, 级别) "
                               "VALUES ('FK240301001', ?, ?, '应付', '现金', 100, '壹佰元整', '工行', '6222', 'P1', '无', '张三', "
                               "'2024-03-01', ?, ?, ?, '未审核', ?, 0, 2)"),
                QVariantList{kWho, kSite} + review);
        t->exec(QStringLiteral("INSERT INTO 供应商结算表(编号, 姓名, 工地名称, 开始日期, 结束日期, 入库未付款金额, 已付款金额, 结算金额, "
                               "付款方式, 银行, 银行帐号, 备注, 结算日期, 付款标志, 经办人, 审核状态, 审核人, 审核意见, 审核状态2, "
                               "审核意见2, 状态, 级别) VALUES ('GJS240401001', ?, ?, '2024-03-01', '2024-03-31', 1000, 300, 700, "
                               "'现金', '工行', '6222', '无', '2024-04-01', '未付', '张三', ?, ?, ?, '未审核', ?, 0, 2)"),
                QVariantList{kWho, kSite} + review);
        Opened o(t.db(), window, {}, user(QStringLiteral("赵审")));
        auto* pending = o.find<QTableWidget>(QStringLiteral("MSF0"));
        QStringList shownHeaders;
        for (int c = 0; c < pending->columnCount(); ++c)
            shownHeaders << pending->horizontalHeaderItem(c)->text();
        QCOMPARE(shownHeaders.join(u'|'), headers);
        QCOMPARE(pending->rowCount(), 1);
        QStringList row;
        for (int c = 1; c < pending->columnCount(); ++c)
            row << (pending->item(0, c) ? pending->item(0, c)->text() : QString());
        QCOMPARE(row.join(u'|'), cells);

        // A click shows the listed site in its box.
        clickRow(pending, 0);
        const bool payments = window.contains(QStringLiteral("Fk"));
        QCOMPARE(o.text(payments ? QStringLiteral("CmbFK2") : QStringLiteral("TxtJS1")), kSite);

        // A decision of its own is refused; the document stays as it was.
        QLineEdit* decision = o.find<QComboBox>(QStringLiteral("CmbSh"))->lineEdit();
        decision->selectAll();
        typeCommitted(decision, QStringLiteral("待定"));
        o.prompter.expectInform(review::kUnknownDecision);
        press(o.window.get(), "Toolbar1", "审核");
        QVERIFY2(o.prompter.done(), qPrintable(o.prompter.pending()));
        QCOMPARE(pending->rowCount(), 1);
        const QString stateColumn = second ? QStringLiteral("审核状态2") : QStringLiteral("审核状态");
        QCOMPARE(t->scalar(QStringLiteral("SELECT %1 FROM %2").arg(stateColumn, payments ? QStringLiteral("供应商帐目明细")
                                                                                          : QStringLiteral("供应商结算表")))
                     .toString(),
                 QStringLiteral("未审核"));
        auto* filter = o.find<QLineEdit>(QStringLiteral("TxtMh0"));
        QCOMPARE(filter != nullptr, payments);
        if (!payments)
            return;
        typeCommitted(filter, QStringLiteral("远"));
        QTRY_COMPARE(pending->rowCount(), 0);
        filter->clear();
        typeCommitted(filter, QStringLiteral("0301"));
        QTRY_COMPARE(pending->rowCount(), 1);
    }

    // Effective settlements only; nothing found is said.
    void detailReportFromItsMenuRow()
    {
        ProgramShare share;
        TestDb t;
        setUp(t.db(), 0);
        Opened o = Opened::fromMenu(t.db(), "mnu_gysjsmx");
        o.prompter.expectInform(QStringLiteral("没有符合条件的数据！！"));
        QTest::mouseClick(o.find<QPushButton>(QStringLiteral("Command2")), Qt::LeftButton);
        QVERIFY2(o.prompter.done(), qPrintable(o.prompter.pending()));
        t->exec(QStringLiteral("INSERT INTO 供应商结算表(编号, 姓名, 工地名称, 结算日期, 状态) VALUES ('GJS1', ?, ?, ?, 1)"),
                {kWho, kSite, t->serverToday()});
        o.prompter.expectDialog(platform::report::kPreviewName, [](QDialog&) { return 0; });
        QTest::mouseClick(o.find<QPushButton>(QStringLiteral("Command2")), Qt::LeftButton);
        QVERIFY2(o.prompter.done(), qPrintable(o.prompter.pending()));
    }
};

QUARROW_TEST(SettlementWindowsTest)
#include "settlement_windows_test.moc"
