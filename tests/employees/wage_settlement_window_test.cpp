#include "employees/wage_settlement_window.h"

#include "check_list_answers.h"
#include "common/names.h"
#include "dialogs/check_list_dialog.h"
#include "employee_fixtures.h"
#include "employees/employee_windows.h"
#include "report_output.h"
#include "scripted_prompter.h"
#include "test_db.h"
#include "test_registry.h"
#include "ui/report_frame.h"
#include "ui/window_registry.h"
#include "user_input.h"
#include "window_driving.h"

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTableWidget>
#include <QTemporaryDir>
#include <QTest>
#include <QToolBar>

namespace fx = employee_fixtures;

namespace {

// A window as its menu row opens it, over 张三 paid by the day at the first
// site (a namesake of another wage at the second), ten days of his
// attendance, a wage drawn and an effective loan.
struct Opened {
    explicit Opened(const QString& name)
    {
        fx::addSites(t.db());
        fx::addEmployee(t.db(), "YG001", "张三", fx::kSite);
        fx::addEmployee(t.db(), "YG002", "张三", fx::kOtherSite);
        t->exec("UPDATE 员工表 SET 基本工资 = 150, 工资类型 = '日工资' WHERE 编号 = 'YG001'");
        t->exec("UPDATE 员工表 SET 基本工资 = 3000, 工资类型 = '月工资' WHERE 编号 = 'YG002'");
        const QDate today = t->serverToday();
        for (int d = 1; d <= 10; ++d) {
            const QDate day = today.addDays(-d);
            t->exec("INSERT INTO 员工考勤表(日期, 年, 月, 日, 工地名称, 部门, 姓名, 出勤, 加班) VALUES (?, ?, ?, ?, ?, ?, '张三', 1, ?)",
                    {day, day.year(), day.month(), day.day(), fx::kSite, fx::kTrade, d <= 2 ? 0.5 : 0.0});
        }
        t->exec("INSERT INTO 工资表(工资编号, 日期, 姓名, 类别, 工地名称, 支取金额, 借款归还, 状态, 级别) "
                "VALUES ('GZ1', ?, '张三', ?, ?, 200, 0, 1, 0)",
                {today.addDays(-5), fx::kTrade, fx::kSite});
        t->exec("INSERT INTO 借款表(编号, 借款类别, 借款人, 借款金额, 工地名称, 状态, 级别) VALUES ('JK1', '借出', '张三', 100, ?, 1, 0)",
                {fx::kSite});
        t->exec("UPDATE 员工表 SET 欠款金额 = 100 WHERE 编号 = 'YG001'");
        employees::registerEmployeeWindows(registry);
        window.reset(registry.create(name, context, {}));
        window->show();
        if (!QTest::qWaitForWindowExposed(window.get()))
            qWarning("window not shown");
        QApplication::setActiveWindow(window.get());
    }
    template <typename T>
    T* child(const QString& name) const
    {
        T* found = window->findChild<T*>(name);
        if (!found)
            qFatal("no %s", qPrintable(name));
        return found;
    }
    QAction* tool(const char* caption) const
    {
        return child<QToolBar>(QStringLiteral("Toolbar1"))->findChild<QAction*>(QString::fromUtf8(caption));
    }
    void press(const char* caption)
    {
        QTest::mouseClick(child<QToolBar>(QStringLiteral("Toolbar1"))->widgetForAction(tool(caption)), Qt::LeftButton);
        QCoreApplication::processEvents();
    }
    void click(const QString& name)
    {
        QTest::mouseClick(child<QPushButton>(name), Qt::LeftButton);
        QCoreApplication::processEvents();
    }
    void enter(const QString& name)
    {
        QTest::mouseClick(child<QWidget>(name), Qt::LeftButton);
        QCoreApplication::processEvents();
    }
    void type(const QString& name, const QString& text)
    {
        QWidget* box = child<QWidget>(name);
        if (auto* combo = qobject_cast<QComboBox*>(box); combo && combo->lineEdit())
            box = combo->lineEdit();
        typeCommitted(box, text);
    }
    // Types into a text box, key by key.
    void keys(const QString& name, const QString& text)
    {
        auto* box = child<QLineEdit>(name);
        QTest::mouseClick(box, Qt::LeftButton);
        box->selectAll();
        QTest::keyClicks(box, text);
    }
    // Chooses the first item of a drop-down (or the one of that text) by
    // the keyboard, as a choice.
    void chooseFirst(const QString& name, const QString& item = {})
    {
        auto* combo = child<QComboBox>(name);
        combo->setFocus(Qt::TabFocusReason);
        QCoreApplication::processEvents();
        const int index = item.isEmpty() ? 0 : combo->findText(item);
        if (index < 0)
            qFatal("no %s in %s", qPrintable(item), qPrintable(name));
        combo->setCurrentIndex(index - 1);
        QTest::keyClick(combo, Qt::Key_Down);
    }
    QString text(const QString& name) const
    {
        QWidget* box = child<QWidget>(name);
        if (auto* combo = qobject_cast<QComboBox*>(box))
            return combo->currentText();
        return static_cast<QLineEdit*>(box)->text();
    }

    TestDb t;
    common::Session session = fx::user();
    ScriptedPrompter prompter;
    app::WindowRegistry registry;
    app::WindowContext context{session, t.db(), prompter, nullptr};
    std::unique_ptr<QWidget> window;
};

void tickFirstSite(ScriptedPrompter& prompter)
{
    prompter.expectDialog(names::window::kCheckList, [](QDialog& dialog) {
        auto& list = static_cast<dialogs::CheckListDialog&>(dialog);
        QAbstractItemModel* model = list.list()->model();
        model->setData(model->index(0, 0), Qt::Checked, Qt::CheckStateRole);
        list.handBackTickedRows();
        return int(QDialog::Accepted);
    });
}

} // namespace

class WageSettlementWindowTest : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void addComputeSaveFindPrint();
    void figuresShowBeforeTheSave();
    void debtAbovePayWithholdsWhatPayCovers();
    void namesakeChosenByNumber();
    void nextChoiceShowsNoDaysOfTheLast();
    void aNameNobodyHasShowsNoFigureOfTheLast();
    void escAsksOnceTheSiteIsPicked();
    void reportKeepsEffectiveSettlementsInScope();
    void reportTellsNamesakesApartByNumber();
    void queryFindsANamesakeByNumber();
    void settlementOfNothingShowsWhatBecameDebt();
    void moneyIsKeptInCents_data();
    void moneyIsKeptInCents();
};

// Money typed to a tenth of a fen, or computed from a day rate that has
// one, is kept in cents: the figure, 结算金额 computed from it, the journal
// and the settlement shown again from the list say the same two decimals.
void WageSettlementWindowTest::moneyIsKeptInCents_data()
{
    QTest::addColumn<double>("baseWage");
    QTest::addColumn<QString>("field");   // empty: nothing typed
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("shown");   // the field afterwards
    QTest::addColumn<QString>("column");
    QTest::addColumn<QString>("kept");
    QTest::addColumn<QString>("amount");   // 11 days − 100 owed − 200 drawn, with what was typed
    QTest::newRow("结算扣款") << 150.0 << "Txt6" << "50.456" << "50.46" << "结算扣款" << "50.46" << "1299.54";
    QTest::newRow("结算奖励金额") << 150.0 << "Txt7" << "300.454" << "300.45" << "结算奖励" << "300.45" << "1650.45";
    QTest::newRow("应付金额 of a day rate") << 150.333 << "" << "" << "1553.66" << "应付金额" << "1553.66" << "1353.66";
}

void WageSettlementWindowTest::moneyIsKeptInCents()
{
    QFETCH(double, baseWage);
    QFETCH(QString, field);
    QFETCH(QString, typed);
    QFETCH(QString, shown);
    QFETCH(QString, column);
    QFETCH(QString, kept);
    QFETCH(QString, amount);
    Opened o(names::window::kWageSettlements);
    o.t->exec("UPDATE 员工表 SET 基本工资 = ? WHERE 编号 = 'YG001'", {baseWage});
    tickFirstSite(o.prompter);
    o.press("添加");
    QVERIFY2(o.prompter.done(), qPrintable(o.prompter.pending()));
    o.type("Cmb1", fx::kTrade);
    o.chooseFirst("Cmb2");
    const QString shownField = field.isEmpty() ? QStringLiteral("Txt4") : field;
    if (!field.isEmpty())
        o.keys(field, typed);
    o.enter("Txt8");
    QCOMPARE(o.text("Txt8"), amount);
    o.chooseFirst("Cmb3");
    o.prompter.expectAsk(employees::WageSettlementWindow::kPrintOffer, false);
    o.press("保存");
    QVERIFY2(o.prompter.done(), qPrintable(o.prompter.pending() + o.prompter.transcript().join(u'\n')));
    const QString number = o.t->scalar("SELECT 编号 FROM 员工工资结算表").toString();
    QCOMPARE(o.t->scalar("SELECT " + column + " FROM 员工工资结算表").toDouble(), kept.toDouble());
    QCOMPARE(o.t->scalar("SELECT 结算金额 FROM 员工工资结算表").toDouble(), amount.toDouble());
    QCOMPARE(o.t->scalar("SELECT 贷方金额 FROM 资金流水表 WHERE 单据编号 = ?", {number}).toDouble(), amount.toDouble());

    o.prompter.expectDialog(names::window::kQueryConditions, driving::listEverything);
    o.press("查找");
    QVERIFY2(o.prompter.done(), qPrintable(o.prompter.pending()));
    auto* list = o.child<QTableWidget>("MSH");
    QCOMPARE(list->rowCount(), 1);
    driving::openListed(list, 0);
    QCOMPARE(o.text("Txt0"), number);
    QCOMPARE(o.text(shownField), shown);
    QCOMPARE(o.text("Txt8"), amount);
}

// 添加 and the site picker, department and employee, the amounts shown as
// the fields are entered, 扣款 typed, 保存 with the voucher; then 查找
// through 工资表查询 and the listed settlement opened by a double-click.
void WageSettlementWindowTest::addComputeSaveFindPrint()
{
    const ProgramShare share;
    Opened o(names::window::kWageSettlements);
    auto* window = qobject_cast<employees::WageSettlementWindow*>(o.window.get());
    QVERIFY(window);
    QTemporaryDir folder;
    const QString pdf = folder.filePath(QStringLiteral("ygjs.pdf"));
    window->setPrintOutput({common::ReportOutput::Kind::Pdf, pdf});
    QVERIFY(o.tool("打印")->isEnabled() && !o.tool("保存")->isEnabled());

    tickFirstSite(o.prompter);
    o.press("添加");
    QVERIFY2(o.prompter.done(), qPrintable(o.prompter.pending()));
    QVERIFY(o.text("Txt0").startsWith("GzJ"));
    QCOMPARE(o.text("Txt14"), QStringLiteral("张三"));
    QCOMPARE(o.text("Cmb0"), fx::kSite);
    QCOMPARE(o.text("Txt13"), o.t->serverToday().toString(Qt::ISODate));

    // The days ask for the department first.
    o.prompter.expectInform(employees::WageSettlementWindow::kRequired);
    o.enter("Txt3");
    QVERIFY2(o.prompter.done(), qPrintable(o.prompter.pending()));
    o.type("Cmb1", fx::kTrade);
    // The site's 张三, not his namesake.
    o.chooseFirst("Cmb2");
    QCOMPARE(o.text("Cmb2"), QStringLiteral("张三"));
    QCOMPARE(o.text("Txt1"), QStringLiteral("150"));
    QCOMPARE(o.text("Txt2"), QStringLiteral("100"));
    o.enter("Txt3");
    QCOMPARE(o.text("Txt3"), QStringLiteral("11"));
    o.enter("Txt4");
    QCOMPARE(o.text("Txt4"), QStringLiteral("1550"));   // 150 × 11 − 100
    o.enter("Txt5");
    QCOMPARE(o.text("Txt5"), QStringLiteral("200"));
    o.prompter.expectInform(employees::WageSettlementWindow::kDigitsOnly);
    o.keys("Txt6", QStringLiteral("-50"));
    QVERIFY2(o.prompter.done(), qPrintable(o.prompter.pending()));
    QCOMPARE(o.text("Txt6"), QStringLiteral("50"));
    o.enter("Txt8");
    QCOMPARE(o.text("Txt8"), QStringLiteral("1300"));
    o.enter("Txt9");
    QCOMPARE(o.text("Txt9"), QStringLiteral("壹仟叁佰元整"));
    o.chooseFirst("Cmb3");
    QCOMPARE(o.text("Cmb3"), QStringLiteral("现金"));
    QVERIFY(!o.child<QLineEdit>("Txt10")->isEnabled() && !o.child<QPushButton>("CmdFind")->isEnabled());

    o.prompter.expectAsk(employees::WageSettlementWindow::kPrintOffer, true);
    o.press("保存");
    QVERIFY2(o.prompter.done(), qPrintable(o.prompter.pending()));
    const QString number = o.t->scalar("SELECT 编号 FROM 员工工资结算表").toString();
    QCOMPARE(o.t->scalar("SELECT 贷方金额 FROM 资金流水表 WHERE 单据编号 = ?", {number}).toDouble(), 1300.0);
    QCOMPARE(fx::debtOf(o.t.db(), "YG001"), 0.0);
    QString text = pdfText(pdf);
    QVERIFY2(text.contains(number) && text.contains(QStringLiteral("张三"))
                 && text.contains(QStringLiteral("壹仟叁佰元整")),
             qPrintable(text));
    QFile::remove(pdf);
    QVERIFY(o.text("Txt0").isEmpty());
    QVERIFY(!o.tool("打印")->isEnabled() && !o.tool("保存")->isEnabled());

    o.prompter.expectDialog(names::window::kQueryConditions, driving::listEverything);
    o.press("查找");
    QVERIFY2(o.prompter.done(), qPrintable(o.prompter.pending()));
    auto* list = o.child<QTableWidget>("MSH");
    QCOMPARE(list->rowCount(), 1);
    QCOMPARE(list->item(0, 1)->text(), number);
    driving::openListed(list, 0);
    QCOMPARE(o.text("Txt0"), number);
    QCOMPARE(o.text("Txt8"), QStringLiteral("1300"));
    QCOMPARE(o.text("Txt6"), QStringLiteral("50"));
    QVERIFY(!o.child<QGroupBox>("FrmSh")->isVisible());
    QVERIFY(o.tool("删除")->isEnabled() && o.tool("保存")->isEnabled() && o.tool("打印")->isEnabled());

    o.press("打印");
    QVERIFY2(o.prompter.done(), qPrintable(o.prompter.pending()));
    text = pdfText(pdf);
    QVERIFY2(text.contains(number) && text.contains(QStringLiteral("壹仟叁佰元整")), qPrintable(text));

    // The delete is told, and the emptied form has nothing to print.
    o.prompter.expectAsk(QStringLiteral("您确认要删除该条记录吗！"), true);
    o.prompter.expectInform(employees::WageSettlementStore::kDeleted);
    o.press("删除");
    QVERIFY2(o.prompter.done(), qPrintable(o.prompter.pending()));
    QVERIFY(o.text("Txt0").isEmpty());
    QVERIFY(!o.tool("打印")->isEnabled() && o.tool("查找")->isEnabled() && o.tool("添加")->isEnabled());
    QCOMPARE(o.t->scalar("SELECT COUNT(*) FROM 员工工资结算表").toInt(), 0);
    QCOMPARE(o.t->scalar("SELECT COUNT(*) FROM 资金流水表").toInt(), 0);
    QCOMPARE(fx::debtOf(o.t.db(), "YG001"), 100.0);
}

// Choosing the employee shows every figure at once, computed as the save
// will: his wage was paid in full with a 200 bonus on it, so 已付 is the
// wage (1650 for 11 days), not what was drawn; nothing of the pay is left
// to withhold the 100 he owes from, so 结算金额 comes out at 0 and the debt
// stays his. The computed fields take no typing; a deduction typed that
// makes the settlement negative is refused naming it.
void WageSettlementWindowTest::figuresShowBeforeTheSave()
{
    Opened o(names::window::kWageSettlements);
    o.t->exec("UPDATE 工资表 SET 支取金额 = 1850, 奖金 = 200");
    tickFirstSite(o.prompter);
    o.press("添加");
    QVERIFY2(o.prompter.done(), qPrintable(o.prompter.pending()));
    o.type("Cmb1", fx::kTrade);
    o.chooseFirst("Cmb2");
    // 欠款金额 is his debt; none of it is withheld, all of it stays owed.
    QCOMPARE(o.text("Txt2"), QStringLiteral("100"));
    QCOMPARE(o.child<QLabel>("LabDebt")->text(), employees::WageSettlementWindow::kDebtWithheld.arg("0", "100"));
    QCOMPARE(o.text("Txt3"), QStringLiteral("11"));
    QCOMPARE(o.text("Txt4"), QStringLiteral("1650"));
    QCOMPARE(o.text("Txt5"), QStringLiteral("1650"));
    QCOMPARE(o.text("Txt8"), QStringLiteral("0"));
    o.keys("Txt8", QStringLiteral("5"));
    o.keys("Txt5", QStringLiteral("9"));
    QCOMPARE(o.text("Txt8"), QStringLiteral("0"));
    QCOMPARE(o.text("Txt5"), QStringLiteral("1650"));
    // A bonus typed shows the settlement it gives, less the debt it covers.
    o.keys("Txt7", QStringLiteral("300"));
    QCOMPARE(o.text("Txt8"), QStringLiteral("200"));
    QCOMPARE(o.text("Txt2"), QStringLiteral("100"));
    QCOMPARE(o.child<QLabel>("LabDebt")->text(), employees::WageSettlementWindow::kDebtWithheld.arg("100", "0"));
    o.keys("Txt7", QStringLiteral("0"));
    o.keys("Txt6", QStringLiteral("100"));
    QCOMPARE(o.text("Txt8"), QStringLiteral("-100"));
    o.chooseFirst("Cmb3");

    o.prompter.expectInform(QStringLiteral("结算金额不能为负数，请检查！"));
    o.press("保存");
    QVERIFY2(o.prompter.done(), qPrintable(o.prompter.pending()));
    QCOMPARE(o.t->scalar("SELECT COUNT(*) FROM 员工工资结算表").toInt(), 0);
    QCOMPARE(o.t->scalar("SELECT COUNT(*) FROM 资金流水表").toInt(), 0);
    QCOMPARE(fx::debtOf(o.t.db(), "YG001"), 100.0);
}

// He owes 2000, more than his 11 days earn (1650, 200 of it drawn): the
// settlement withholds the 1450 left of his pay, pays nothing more, and
// the 550 left stays his debt.
void WageSettlementWindowTest::debtAbovePayWithholdsWhatPayCovers()
{
    Opened o(names::window::kWageSettlements);
    o.t->exec("UPDATE 员工表 SET 欠款金额 = 2000 WHERE 编号 = 'YG001'");
    tickFirstSite(o.prompter);
    o.press("添加");
    QVERIFY2(o.prompter.done(), qPrintable(o.prompter.pending()));
    o.type("Cmb1", fx::kTrade);
    o.chooseFirst("Cmb2");
    QCOMPARE(o.text("Txt2"), QStringLiteral("2000"));
    QCOMPARE(o.child<QLabel>("LabDebt")->text(), employees::WageSettlementWindow::kDebtWithheld.arg("1450", "550"));
    QCOMPARE(o.text("Txt4"), QStringLiteral("200"));
    QCOMPARE(o.text("Txt8"), QStringLiteral("0"));
    o.chooseFirst("Cmb3");

    o.prompter.expectAsk(employees::WageSettlementWindow::kPrintOffer, false);
    o.press("保存");
    QVERIFY2(o.prompter.done(), qPrintable(o.prompter.pending()));
    QCOMPARE(o.t->scalar("SELECT 欠款金额 FROM 员工工资结算表").toDouble(), 1450.0);
    QCOMPARE(fx::debtOf(o.t.db(), "YG001"), 550.0);
}

// A second 张三 of his trade without a site: the list offers both by
// number, and the one chosen is settled and his debt withheld.
void WageSettlementWindowTest::namesakeChosenByNumber()
{
    Opened o(names::window::kWageSettlements);
    fx::addEmployee(o.t.db(), "YG009", QStringLiteral("张三"), {}, 40);
    tickFirstSite(o.prompter);
    o.press("添加");
    QVERIFY2(o.prompter.done(), qPrintable(o.prompter.pending()));
    o.type("Cmb1", fx::kTrade);
    o.chooseFirst("Cmb2");
    QCOMPARE(o.text("Cmb2"), employees::WageSettlementWindow::kNamesakeEntry.arg("张三", "YG001"));
    QCOMPARE(o.text("Txt1"), QStringLiteral("150"));
    QCOMPARE(o.text("Txt2"), QStringLiteral("100"));
    o.chooseFirst("Cmb3");
    o.prompter.expectAsk(employees::WageSettlementWindow::kPrintOffer, false);
    o.press("保存");
    QVERIFY2(o.prompter.done(), qPrintable(o.prompter.pending() + o.prompter.transcript().join(u'\n')));
    QCOMPARE(o.t->scalar("SELECT 姓名 || '|' || 员工编号 FROM 员工工资结算表").toString(), QStringLiteral("张三|YG001"));
    QCOMPARE(fx::debtOf(o.t.db(), "YG001"), 0.0);
    QCOMPARE(fx::debtOf(o.t.db(), "YG009"), 40.0);
}

// 张三's eleven days are shown, then 钱七 is chosen, who has no
// attendance in his period: 出勤天数 and 应付金额 are his, empty and open
// to typing, not 张三's; the settlement saved pays his typed days.
void WageSettlementWindowTest::nextChoiceShowsNoDaysOfTheLast()
{
    Opened o(names::window::kWageSettlements);
    fx::addEmployee(o.t.db(), "YG003", QStringLiteral("钱七"), fx::kSite);
    o.t->exec("UPDATE 员工表 SET 基本工资 = 260, 工资类型 = '日工资' WHERE 编号 = 'YG003'");
    tickFirstSite(o.prompter);
    o.press("添加");
    QVERIFY2(o.prompter.done(), qPrintable(o.prompter.pending()));
    o.type("Cmb1", fx::kTrade);
    o.chooseFirst("Cmb2", QStringLiteral("张三"));
    QCOMPARE(o.text("Txt3"), QStringLiteral("11"));
    QVERIFY(o.child<QLineEdit>("Txt3")->isReadOnly());
    o.chooseFirst("Cmb2", QStringLiteral("钱七"));
    QCOMPARE(o.text("Cmb2"), QStringLiteral("钱七"));
    QCOMPARE(o.text("Txt1"), QStringLiteral("260"));
    QCOMPARE(o.text("Txt3"), QString());
    QVERIFY(!o.child<QLineEdit>("Txt3")->isReadOnly());
    QCOMPARE(o.text("Txt4"), QStringLiteral("0"));
    QCOMPARE(o.text("Txt8"), QStringLiteral("0"));
    o.prompter.expectInform(employees::WageSettlementStore::kNoAttendance);
    o.keys("Txt3", QStringLiteral("2"));
    QVERIFY2(o.prompter.done(), qPrintable(o.prompter.pending()));
    QCOMPARE(o.text("Txt3"), QStringLiteral("2"));
    QCOMPARE(o.text("Txt4"), QStringLiteral("520"));
    o.chooseFirst("Cmb3");
    o.prompter.expectAsk(employees::WageSettlementWindow::kPrintOffer, false);
    o.press("保存");
    QVERIFY2(o.prompter.done(), qPrintable(o.prompter.pending() + o.prompter.transcript().join(u'\n')));
    const platform::Rows saved = o.t->query("SELECT 姓名, 出勤天数, 结算金额, 按考勤天数 FROM 员工工资结算表");
    QCOMPARE(saved.size(), 1);
    QCOMPARE(saved.at(0, 0).toString(), QStringLiteral("钱七"));
    QCOMPARE(saved.at(0, 1).toDouble(), 2.0);
    QCOMPARE(saved.at(0, 2).toDouble(), 520.0);
    QCOMPARE(saved.at(0, 3).toInt(), 0);
}

// 张三 chosen shows his base wage, debt and what is withheld of it; a name
// nobody has typed over his, with Tab, leaves none of them beside it.
void WageSettlementWindowTest::aNameNobodyHasShowsNoFigureOfTheLast()
{
    Opened o(names::window::kWageSettlements);
    tickFirstSite(o.prompter);
    o.press("添加");
    QVERIFY2(o.prompter.done(), qPrintable(o.prompter.pending()));
    o.type("Cmb1", fx::kTrade);
    o.chooseFirst("Cmb2");
    QCOMPARE(o.text("Txt1"), QStringLiteral("150"));
    QCOMPARE(o.text("Txt2"), QStringLiteral("100"));
    QVERIFY(!o.child<QLabel>("LabDebt")->text().isEmpty());
    QLineEdit* name = o.child<QComboBox>("Cmb2")->lineEdit();
    name->selectAll();
    typeCommitted(name, QStringLiteral("周八"));
    QTest::keyClick(name, Qt::Key_Tab);
    QCOMPARE(o.text("Cmb2"), QStringLiteral("周八"));
    for (const char* field : {"Txt1", "Txt2", "Txt3", "Txt4", "Txt5", "Txt8", "Txt9"})
        QVERIFY2(o.text(QString::fromUtf8(field)).isEmpty(), field);
    QCOMPARE(o.child<QLabel>("LabDebt")->text(), QString());
    QVERIFY2(o.prompter.done(), qPrintable(o.prompter.pending()));
}

// 添加 opens the site picker: the site the clerk ticks there is his entry,
// not the empty form, and so is everything his employee then shows. Esc
// asks before either goes, and 否 keeps them; the picker closed without a
// site leaves the empty form, which Esc leaves without a word.
void WageSettlementWindowTest::escAsksOnceTheSiteIsPicked()
{
    Opened o(names::window::kWageSettlements);
    const auto escape = [&] {
        QWidget* focused = QApplication::focusWidget();
        QTest::keyClick(focused ? focused : o.window.get(), Qt::Key_Escape);
        QCoreApplication::processEvents();
    };
    tickFirstRowWhenAsked(o.prompter);
    o.press("添加");
    // (The picker gives the window back its activation, as the desktop does.)
    QApplication::setActiveWindow(o.window.get());
    QCOMPARE(o.text("Cmb0"), fx::kSite);
    o.prompter.expectAsk(common::DocumentWindow::kAskDiscard, false);
    escape();
    QVERIFY2(o.prompter.done(), qPrintable(o.prompter.pending() + o.prompter.transcript().join(u'\n')));
    QVERIFY(o.window->isVisible());
    QCOMPARE(o.text("Cmb0"), fx::kSite);

    // On to his trade and name, chosen from their lists, and his figures.
    o.t->exec("INSERT INTO 工种(编号, 名称) VALUES (1, ?)", {fx::kTrade});
    o.chooseFirst("Cmb1", fx::kTrade);
    o.chooseFirst("Cmb2", QStringLiteral("张三"));
    o.enter("Txt3");
    QCOMPARE(o.text("Txt3"), QStringLiteral("11"));
    o.enter("Txt8");
    QCOMPARE(o.text("Txt8"), QStringLiteral("1350"));
    o.prompter.expectAsk(common::DocumentWindow::kAskDiscard, false);
    escape();
    QVERIFY2(o.prompter.done(), qPrintable(o.prompter.pending() + o.prompter.transcript().join(u'\n')));
    QVERIFY(o.window->isVisible());
    QCOMPARE(o.text("Cmb2") + u'/' + o.text("Txt8"), QStringLiteral("张三/1350"));

    o.prompter.expectAsk(common::DocumentWindow::kAskReset, true);
    o.prompter.expectDialog(names::window::kCheckList, [](QDialog&) { return int(QDialog::Rejected); });
    o.press("重置");
    o.press("添加");
    QVERIFY2(o.prompter.done(), qPrintable(o.prompter.pending() + o.prompter.transcript().join(u'\n')));
    QCOMPARE(o.text("Cmb0"), QString());
    escape();
    QVERIFY2(o.prompter.done(), qPrintable(o.prompter.pending() + o.prompter.transcript().join(u'\n')));
    QVERIFY(!o.window->isVisible());
}

// Effective settlements of the user's sites only; empty date boxes leave
// that end open, and the period heading and the user are this run's.
void WageSettlementWindowTest::reportKeepsEffectiveSettlementsInScope()
{
    const ProgramShare share;
    Opened o(names::window::kWageSettlementReport);
    const QDate today = o.t->serverToday();
    const auto add = [&](const char* number, const QString& site, const QDate& day, double amount, int effective) {
        o.t->exec("INSERT INTO 员工工资结算表(编号, 工地名称, 部门, 姓名, 结算日期, 结算金额, 经办人, 状态, 级别) "
                  "VALUES (?, ?, ?, '张三', ?, ?, '张三', ?, ?)",
                  {QString::fromUtf8(number), site, fx::kTrade, day, amount, effective, effective ? 0 : 1});
    };
    add("GzJ1", fx::kSite, today, 8811, 1);
    add("GzJ2", fx::kSite, today, 7722, 0);                 // waiting
    add("GzJ3", fx::kForeignSite, today, 6633, 1);          // outside the user's sites
    add("GzJ4", fx::kSite, QDate(2020, 1, 2), 5544, 1);     // before today
    auto* frame = qobject_cast<common::ReportFrame*>(o.window.get());
    QVERIFY(frame);
    QTemporaryDir folder;
    const QString pdf = folder.filePath(QStringLiteral("r.pdf"));
    frame->setPrintOutput({common::ReportOutput::Kind::Pdf, pdf});

    // Today at opening: today's effective settlements of his sites.
    o.click("Command2");
    QVERIFY2(o.prompter.done(), qPrintable(o.prompter.pending()));
    QString text = pdfText(pdf);
    const QString period = today.toString(Qt::ISODate) + QStringLiteral("至") + today.toString(Qt::ISODate);
    QVERIFY2(text.contains(period) && text.contains(QStringLiteral("制表人：张三")) && text.contains("8,811.00"),
             qPrintable(text));
    QVERIFY2(!text.contains("7,722") && !text.contains("6,633") && !text.contains("5,544"), qPrintable(text));
    QFile::remove(pdf);

    // Without a start the earlier one comes too.
    auto* start = o.child<QLineEdit>(common::ReportFrame::kStartName);
    start->setFocus();
    start->clear();
    o.click("Command2");
    text = pdfText(pdf);
    QVERIFY2(text.contains("8,811.00") && text.contains("5,544.00") && !text.contains("6,633"), qPrintable(text));
    QFile::remove(pdf);

    // A site outside his own finds nothing; blanks in a box are no condition.
    o.type("Cmb0", fx::kForeignSite);
    o.prompter.expectInform(common::ReportFrame::kNoRecordMessage);
    o.click("Command2");
    QVERIFY2(o.prompter.done(), qPrintable(o.prompter.pending()));
    QLineEdit* site = o.child<QComboBox>("Cmb0")->lineEdit();
    QTest::keyClick(site, Qt::Key_A, Qt::ControlModifier);
    QTest::keyClick(site, Qt::Key_Delete);
    o.type("Cmb0", QStringLiteral("  "));
    o.click("Command2");
    QVERIFY2(pdfText(pdf).contains("8,811.00"), "blank site box");
}

namespace {

// An effective settlement of one of the two 张三 at his site.
void addSettlementOf(TestDb& t, const char* number, const char* employee, const QString& site, double amount,
                     double overpaid)
{
    t->exec("INSERT INTO 员工工资结算表(编号, 工地名称, 部门, 姓名, 员工编号, 结算日期, 结算金额, 多付转欠款, 经办人, 状态, 级别) "
            "VALUES (?, ?, ?, '张三', ?, ?, ?, ?, '张三', 1, 0)",
            {QString::fromUtf8(number), site, fx::kTrade, QString::fromUtf8(employee), t->serverToday(), amount, overpaid});
}

} // namespace

// The two 张三 are offered each by his number; the one chosen so has his
// settlements alone reported, with his number and what his settlement
// turned into debt.
void WageSettlementWindowTest::reportTellsNamesakesApartByNumber()
{
    const ProgramShare share;
    Opened o(names::window::kWageSettlementReport);
    addSettlementOf(o.t, "GzJ1", "YG001", fx::kSite, 8811, 0);
    addSettlementOf(o.t, "GzJ2", "YG002", fx::kOtherSite, 0, 3020);
    auto* frame = qobject_cast<common::ReportFrame*>(o.window.get());
    QVERIFY(frame);
    QTemporaryDir folder;
    const QString pdf = folder.filePath(QStringLiteral("r.pdf"));
    frame->setPrintOutput({common::ReportOutput::Kind::Pdf, pdf});
    auto* person = o.child<QComboBox>("Cmb2");
    QTest::mouseClick(person->lineEdit(), Qt::LeftButton);
    QStringList offered;
    for (int i = 0; i < person->count(); ++i)
        offered << person->itemText(i);
    QCOMPARE(offered, (QStringList{"张三（YG001）", "张三（YG002）"}));
    QTest::keyClick(person, Qt::Key_Down);
    QTest::keyClick(person, Qt::Key_Down);
    QCOMPARE(person->currentText(), QStringLiteral("张三（YG002）"));
    o.click("Command2");
    QVERIFY2(o.prompter.done(), qPrintable(o.prompter.pending()));
    const QString text = pdfText(pdf);
    QVERIFY2(text.contains(QStringLiteral("GzJ2")) && text.contains(QStringLiteral("YG002")) && text.contains("3,020.00"),
             qPrintable(text));
    QVERIFY2(!text.contains(QStringLiteral("GzJ1")) && !text.contains(QStringLiteral("YG001")) && !text.contains("8,811"),
             qPrintable(text));
}

// 查找 offers the two 张三 each by his number; the one chosen finds his
// settlement alone.
void WageSettlementWindowTest::queryFindsANamesakeByNumber()
{
    Opened o(names::window::kWageSettlements);
    addSettlementOf(o.t, "GzJ1", "YG001", fx::kSite, 8811, 0);
    addSettlementOf(o.t, "GzJ2", "YG002", fx::kOtherSite, 0, 3020);
    QStringList offered;
    o.prompter.expectDialog(names::window::kQueryConditions, [&offered](QDialog& dialog) {
        auto* person = dialog.findChild<QComboBox*>(QStringLiteral("Cmb0"));
        for (int i = 0; i < person->count(); ++i)
            offered << person->itemText(i);
        person->setFocus(Qt::TabFocusReason);
        person->setCurrentIndex(person->findText(QStringLiteral("张三（YG002）")) - 1);
        QTest::keyClick(person, Qt::Key_Down);
        QTest::mouseClick(dialog.findChild<QPushButton*>(QStringLiteral("cmd10")), Qt::LeftButton);
        return dialog.result();
    });
    o.press("查找");
    QVERIFY2(o.prompter.done(), qPrintable(o.prompter.pending()));
    QVERIFY2(offered.contains(QStringLiteral("张三（YG001）")) && offered.contains(QStringLiteral("张三（YG002）"))
                 && !offered.contains(QStringLiteral("张三")),
             qPrintable(offered.join(u',')));
    auto* list = o.child<QTableWidget>("MSH");
    QCOMPARE(list->rowCount(), 1);
    QCOMPARE(list->item(0, 1)->text(), QStringLiteral("GzJ2"));
    // Listed and opened, he is told from his namesake by his number.
    QCOMPARE(list->item(0, 4)->text(), QStringLiteral("张三（YG002）"));
    driving::openListed(list, 0);
    QCOMPARE(o.text("Cmb2"), QStringLiteral("张三（YG002）"));
}

// 3000 drawn against eleven days earning 1650: the settlement pays
// nothing, so it is saved with no payment way chosen, and its voucher says
// why: 1350 drawn beyond the pay became his debt.
void WageSettlementWindowTest::settlementOfNothingShowsWhatBecameDebt()
{
    const ProgramShare share;
    Opened o(names::window::kWageSettlements);
    o.t->exec("UPDATE 工资表 SET 支取金额 = 3000");
    auto* window = qobject_cast<employees::WageSettlementWindow*>(o.window.get());
    QVERIFY(window);
    QTemporaryDir folder;
    const QString pdf = folder.filePath(QStringLiteral("ygjs.pdf"));
    window->setPrintOutput({common::ReportOutput::Kind::Pdf, pdf});
    tickFirstSite(o.prompter);
    o.press("添加");
    QVERIFY2(o.prompter.done(), qPrintable(o.prompter.pending()));
    o.type("Cmb1", fx::kTrade);
    o.chooseFirst("Cmb2");
    QCOMPARE(o.text("Txt8"), QStringLiteral("0"));
    QCOMPARE(o.child<QLabel>("LabDebt")->text(), employees::WageSettlementWindow::kOverpaidToDebt.arg("1350", "1450"));
    QCOMPARE(o.text("Cmb3"), QString());
    o.prompter.expectAsk(employees::WageSettlementWindow::kPrintOffer, true);
    o.press("保存");
    QVERIFY2(o.prompter.done(), qPrintable(o.prompter.pending() + o.prompter.transcript().join(u'\n')));
    QCOMPARE(o.t->scalar("SELECT 多付转欠款 FROM 员工工资结算表").toDouble(), 1350.0);
    QCOMPARE(fx::debtOf(o.t.db(), "YG001"), 1450.0);
    const QString text = pdfText(pdf);
    QVERIFY2(text.contains(QStringLiteral("多付转欠款")) && text.contains("1,350.00") && text.contains(QStringLiteral("零元整")),
             qPrintable(text));
}

QUARROW_TEST(WageSettlementWindowTest)
#include "wage_settlement_window_test.moc"
