#include "employees/wage_window.h"

#include "common/names.h"
#include "common/save_protocol.h"
#include "dialogs/check_list_dialog.h"
#include "employee_fixtures.h"
#include "employees/employee_accounts.h"
#include "employees/employee_windows.h"
#include "employees/wage_store.h"
#include "pg_proxy.h"
#include "report_output.h"
#include "scripted_prompter.h"
#include "test_db.h"
#include "test_registry.h"
#include "ui/window_registry.h"
#include "user_input.h"
#include "window_driving.h"

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTableWidget>
#include <QTemporaryDir>
#include <QTest>
#include <QToolBar>

namespace fx = employee_fixtures;

namespace {

// How the register's workstation reaches the database: straight, or through
// the proxy that loses a COMMIT's answer when told (on PostgreSQL).
enum class Link { Direct, ThroughProxy };

// The register as its menu row opens it: by name through the registry, over
// an employee paid by the day with a namesake at another site, his
// attendance of March 2024 and an effective loan.
struct OpenedRegister {
    explicit OpenedRegister(Link link = Link::Direct)
        : proxy(link == Link::ThroughProxy ? std::make_unique<PgProxy>(t.target().port) : nullptr)
        , through(proxy ? std::make_unique<platform::Db>(proxy->target(t.target())) : nullptr)
    {
        if (through && !through->open())
            qFatal("no connection through the proxy: %s", qPrintable(through->lastError()));
        fx::addSites(t.db());
        fx::addEmployee(t.db(), "YG001", "张三", fx::kSite);
        fx::addEmployee(t.db(), "YG002", "张三", fx::kOtherSite, 0, QStringLiteral("瓦工"));
        t->exec("UPDATE 员工表 SET 基本工资 = 150, 工资类型 = '日工资' WHERE 编号 = 'YG001'");
        t->exec("UPDATE 员工表 SET 基本工资 = 3000, 工资类型 = '月工资' WHERE 编号 = 'YG002'");
        for (int d = 1; d <= 22; ++d)
            t->exec("INSERT INTO 员工考勤表(日期, 年, 月, 日, 工地名称, 部门, 姓名, 出勤, 加班) VALUES (?, 2024, 3, ?, ?, ?, '张三', 1, ?)",
                    {QDate(2024, 3, d), d, fx::kSite, fx::kTrade, d <= 7 ? 0.5 : 0.0});
        t->exec("INSERT INTO 借款表(编号, 借款类别, 借款人, 借款金额, 工地名称, 状态, 级别) VALUES ('JK1', '借出', '张三', 500, ?, 1, 0)",
                {fx::kSite});
        t->exec("UPDATE 员工表 SET 欠款金额 = 500 WHERE 编号 = 'YG001'");
        employees::registerEmployeeWindows(registry);
        window.reset(registry.create(names::window::kWageSheets, context, {}));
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
    // Types into an empty text box, key by key.
    void keys(const QString& name, const QString& text)
    {
        auto* box = child<QLineEdit>(name);
        QTest::mouseClick(box, Qt::LeftButton);
        QTest::keyClicks(box, text);
    }
    // Chooses the first item of a drop-down by the keyboard, as a choice.
    void chooseFirst(const QString& name)
    {
        auto* combo = child<QComboBox>(name);
        combo->setFocus(Qt::TabFocusReason);
        QCoreApplication::processEvents();
        combo->setCurrentIndex(-1);
        QTest::keyClick(combo, Qt::Key_Down);
    }
    QString text(const QString& name) const
    {
        QWidget* box = child<QWidget>(name);
        if (auto* combo = qobject_cast<QComboBox*>(box))
            return combo->currentText();
        return static_cast<QLineEdit*>(box)->text();
    }
    void expectPaper(const char* option)
    {
        prompter.expectDialog(names::window::kPaperChoice, [option](QDialog& dialog) {
            QTest::mouseClick(dialog.findChild<QRadioButton*>(QString::fromUtf8(option)), Qt::LeftButton);
            return int(QDialog::Accepted);
        });
    }

    // 添加 at the first site of the picker.
    void addAtTheFirstSite()
    {
        prompter.expectDialog(names::window::kCheckList, [](QDialog& dialog) {
            auto& list = static_cast<dialogs::CheckListDialog&>(dialog);
            QAbstractItemModel* model = list.list()->model();
            model->setData(model->index(0, 0), Qt::Checked, Qt::CheckStateRole);
            list.handBackTickedRows();
            return int(QDialog::Accepted);
        });
        press("添加");
    }

    // 添加 at the site picked, for March 2024.
    void addForMarch()
    {
        addAtTheFirstSite();
        type("Cmb4", QStringLiteral("2024"));
        type("Cmb5", QStringLiteral("3"));
    }

    // 添加 at the site picked, 张三 chosen for March 2024, his days and pay
    // proposed, paid in cash.
    void fillNewSlip()
    {
        addAtTheFirstSite();
        chooseFirst("Cmb0");
        type("Cmb4", QStringLiteral("2024"));
        type("Cmb5", QStringLiteral("3"));
        enter("TxtDay");
        enter("Txt2");
        chooseFirst("Cmb1");
        enter("Txt3");
    }

    TestDb t;
    std::unique_ptr<PgProxy> proxy;
    std::unique_ptr<platform::Db> through;
    common::Session session = fx::user();
    ScriptedPrompter prompter;
    app::WindowRegistry registry;
    app::WindowContext context{session, through ? *through : t.db(), prompter, nullptr};
    std::unique_ptr<QWidget> window;
};

} // namespace

class WageSlipWindowTest : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void addProposeSaveFindPrint();
    void daysNeedTheirConditionsAndKeepTypedDays();
    void daysFollowTheChosenEmployee();
    void settledMonthIsToldAtItsDays();
    void namesakesAreListedAndPaidByNumber();
    void settledPayIsRefusedBeforeAnyQuestion_data();
    void settledPayIsRefusedBeforeAnyQuestion();
    void monthChosenAfterTheNameShowsItsDays();
    void aWageByTheMonthIsProposedTheDaysASettlementLeft_data();
    void aWageByTheMonthIsProposedTheDaysASettlementLeft();
    void monthPaidIsProposedNothingAndAskedByWhatPaidIt();
    void monthWithoutADayIsProposedNothingAndAsked_data();
    void monthWithoutADayIsProposedNothingAndAsked();
    void payBeyondTheDaysIsAskedAtSave();
    void questionNamesTheSettlementThatTookTheMonthsStart();
    void savedForReviewSaysSoFirst();
    void numberTakenMeanwhileIsToldOnSave();
    void moneyIsKeptInCents_data();
    void moneyIsKeptInCents();
    void payCorrectedWhileAwayChangesTheStoredSlip();
    void deleteWhoseAnswerWasLostIsFoundDone();
};

// A listed slip deleted, the answer lost and the server gone: 删除 again
// while it is away is told not known; once back it is found done, told by
// the slip's number, and the panel empties as after a delete.
void WageSlipWindowTest::deleteWhoseAnswerWasLostIsFoundDone()
{
    if (TestDb::backend() != platform::Backend::PostgreSQL)
        QSKIP("a commit on SQLite is a local call (WageSlipWindowTest_pg)");
    OpenedRegister o(Link::ThroughProxy);
    o.fillNewSlip();
    o.prompter.expectAsk(employees::WageSlipWindow::kPrintOffer, false);
    o.press("保存");
    const QString number = o.t->scalar("SELECT 工资编号 FROM 工资表").toString();
    o.prompter.expectDialog(names::window::kQueryConditions, driving::listEverything);
    o.press("查找");
    QVERIFY2(o.prompter.done(), qPrintable(o.prompter.pending() + o.prompter.transcript().join('\n')));
    driving::openListed(o.child<QTableWidget>("MSH"), 0);
    QCOMPARE(o.text("Txt0"), number);

    o.proxy->cutNextCommitAnswerAndGoDown();
    o.prompter.expectAsk(QStringLiteral("您确认要删除该条记录吗！"), true).expectInform(common::kWriteOutcomeUnknown);
    o.press("删除");
    o.prompter.expectInform(common::kNotAskedYet);
    o.press("删除");
    QVERIFY2(o.prompter.done(), qPrintable(o.prompter.pending() + o.prompter.transcript().join('\n')));
    QCOMPARE(o.text("Txt0"), number);

    o.proxy->comeUp();
    o.prompter.expectInform(common::kEarlierWriteDone.arg(number));
    o.press("删除");
    QVERIFY2(o.prompter.done(), qPrintable(o.prompter.pending() + o.prompter.transcript().join('\n')));
    QCOMPARE(o.t->scalar("SELECT COUNT(*) FROM 工资表").toInt(), 0);
    QCOMPARE(o.t->scalar("SELECT COUNT(*) FROM 资金流水表").toInt(), 0);
    QCOMPARE(o.text("Txt0"), QString());
    QVERIFY(!o.tool("删除")->isEnabled());
}

// The answer to a slip's save is lost and the server goes away; the clerk
// corrects the pay meanwhile. Back, 保存 finds the slip stored: the window
// shows it (its number, in change mode), asks, and puts the corrected pay
// back over it; the next 保存 changes that slip. One slip, one ledger row.
void WageSlipWindowTest::payCorrectedWhileAwayChangesTheStoredSlip()
{
    if (TestDb::backend() != platform::Backend::PostgreSQL)
        QSKIP("a commit on SQLite is a local call (WageSlipWindowTest_pg)");
    OpenedRegister o(Link::ThroughProxy);
    o.fillNewSlip();
    const QString number = o.text("Txt0");
    QCOMPARE(o.text("Txt2"), QStringLiteral("3325"));
    o.proxy->cutNextCommitAnswerAndGoDown();
    o.prompter.expectInform(common::kSaveNotKnown);
    o.press("保存");
    QVERIFY2(o.prompter.done(), qPrintable(o.prompter.pending() + o.prompter.transcript().join('\n')));

    o.enter("Txt2");
    QTest::keyClicks(o.child<QLineEdit>("Txt2"), QStringLiteral("3000"));
    QCOMPARE(o.text("Txt2"), QStringLiteral("3000"));
    o.proxy->comeUp();
    o.prompter.expectAsk(common::kEarlierSaveStoredKeepChange.arg(number), true);
    o.press("保存");
    QVERIFY2(o.prompter.done(), qPrintable(o.prompter.pending() + o.prompter.transcript().join('\n')));
    QCOMPARE(o.text("Txt0"), number);
    QCOMPARE(o.text("Txt2"), QStringLiteral("3000"));
    QVERIFY(o.tool("删除")->isEnabled() && o.tool("保存")->isEnabled());
    QCOMPARE(o.t->scalar("SELECT COUNT(*) FROM 工资表").toInt(), 1);

    o.prompter.expectAsk(employees::WageSlipWindow::kPrintOffer, false);
    o.press("保存");
    QVERIFY2(o.prompter.done(), qPrintable(o.prompter.pending() + o.prompter.transcript().join('\n')));
    QCOMPARE(o.t->scalar("SELECT COUNT(*) FROM 工资表").toInt(), 1);
    QCOMPARE(o.t->scalar("SELECT 支取金额 FROM 工资表 WHERE 工资编号 = ?", {number}).toDouble(), 3000.0);
    QCOMPARE(o.t->scalar("SELECT COUNT(*) FROM 资金流水表").toInt(), 1);
    QCOMPARE(o.t->scalar("SELECT 贷方金额 FROM 资金流水表 WHERE 单据编号 = ?", {number}).toDouble(), 3000.0);
}

// Money typed to a tenth of a fen is kept in cents: the figure typed, the
// pay proposed from it, the journal and the slip shown again from the list
// all say the same two decimals. 天数 and 基本工资 are no money.
void WageSlipWindowTest::moneyIsKeptInCents_data()
{
    QTest::addColumn<QString>("field");
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("column");
    QTest::addColumn<QString>("kept");
    QTest::addColumn<QString>("pay");   // 150 × 25.5 − 500 withheld, with what was typed
    QTest::newRow("付款金额") << "Txt2" << "300.456" << "支取金额" << "300.46" << "300.46";
    QTest::newRow("奖金") << "Txt10" << "100.456" << "奖金" << "100.46" << "3425.46";
    QTest::newRow("扣款 below a cent") << "Txt11" << "0.004" << "扣款" << "0" << "3325";
}

void WageSlipWindowTest::moneyIsKeptInCents()
{
    QFETCH(QString, field);
    QFETCH(QString, typed);
    QFETCH(QString, column);
    QFETCH(QString, kept);
    QFETCH(QString, pay);
    OpenedRegister o;
    o.prompter.expectDialog(names::window::kCheckList, [](QDialog& dialog) {
        auto& list = static_cast<dialogs::CheckListDialog&>(dialog);
        QAbstractItemModel* model = list.list()->model();
        model->setData(model->index(0, 0), Qt::Checked, Qt::CheckStateRole);
        list.handBackTickedRows();
        return int(QDialog::Accepted);
    });
    o.press("添加");
    o.chooseFirst("Cmb0");
    o.type("Cmb4", QStringLiteral("2024"));
    o.type("Cmb5", QStringLiteral("3"));
    o.enter("TxtDay");
    QCOMPARE(o.text("TxtDay"), QStringLiteral("25.5"));
    o.keys(field, typed);
    if (field != QStringLiteral("Txt2"))
        o.enter("Txt2");
    QCOMPARE(o.text("Txt2"), field == QStringLiteral("Txt2") ? typed : pay);
    o.chooseFirst("Cmb1");
    o.enter("Txt3");
    o.prompter.expectAsk(employees::WageSlipWindow::kPrintOffer, false);
    o.press("保存");
    QVERIFY2(o.prompter.done(), qPrintable(o.prompter.pending() + o.prompter.transcript().join('\n')));
    const QString number = o.t->scalar("SELECT 工资编号 FROM 工资表").toString();
    QCOMPARE(o.t->scalar("SELECT " + column + " FROM 工资表").toDouble(), kept.toDouble());
    QCOMPARE(o.t->scalar("SELECT 支取金额 FROM 工资表").toDouble(), pay.toDouble());
    QCOMPARE(o.t->scalar("SELECT 贷方金额 FROM 资金流水表 WHERE 单据编号 = ?", {number}).toDouble(), pay.toDouble());

    o.prompter.expectDialog(names::window::kQueryConditions, driving::listEverything);
    o.press("查找");
    QVERIFY2(o.prompter.done(), qPrintable(o.prompter.pending()));
    auto* list = o.child<QTableWidget>("MSH");
    QCOMPARE(list->rowCount(), 1);
    driving::openListed(list, 0);
    QCOMPARE(o.text("Txt0"), number);
    QCOMPARE(o.text(field), kept);
    QCOMPARE(o.text("Txt2"), pay);
}

// At a site whose wages pass a review, 保存 says the slip was saved before
// it says that it prints once passed, and the panel clears.
// 张三's March paid on a first slip (25.5 days, 3325 and 500 withheld). A
// second slip for March proposes no day and no pay: entering 天数 says the
// month is paid in full, with what its days earn and the slip that paid
// them, and 保存 asks in the same words; Yes stores it.
void WageSlipWindowTest::monthPaidIsProposedNothingAndAskedByWhatPaidIt()
{
    OpenedRegister o;
    o.fillNewSlip();
    QCOMPARE(o.text("Txt2"), QStringLiteral("3325"));
    o.prompter.expectAsk(employees::WageSlipWindow::kPrintOffer, false);
    o.press("保存");
    QVERIFY2(o.prompter.done(), qPrintable(o.prompter.pending() + o.prompter.transcript().join(u'\n')));

    const QString first = o.t->scalar("SELECT 工资编号 FROM 工资表").toString();
    o.addForMarch();
    o.chooseFirst("Cmb0");
    QCOMPARE(o.text("TxtDay"), QString());
    o.prompter.expectInform(
        employees::kMonthPaidNoDays.arg("张三", fx::kSite).arg(2024).arg(3).arg(employees::kMonthEarns.arg("25.5", "3825"), first, "3825"));
    o.enter("TxtDay");
    QCOMPARE(o.text("TxtDay"), QString());
    o.enter("Txt2");
    QCOMPARE(o.text("Txt2"), QString());
    o.keys("Txt2", QStringLiteral("100"));
    o.chooseFirst("Cmb1");
    o.enter("Txt3");
    o.prompter.expectAsk(
        employees::WageSlipStore::kPaidInFull.arg("张三", fx::kSite).arg(2024).arg(3).arg(employees::kMonthEarns.arg("25.5", "3825"), first, "3825"), true);
    o.prompter.expectAsk(employees::WageSlipWindow::kPrintOffer, false);
    o.press("保存");
    QVERIFY2(o.prompter.done(), qPrintable(o.prompter.pending() + o.prompter.transcript().join(u'\n')));
    QCOMPARE(o.t->scalar("SELECT SUM(支取金额) FROM 工资表").toDouble(), 3425.0);
}

// 张三's 25.5 March days earn 3825; 5000 typed over the 3325 proposed
// (500 withheld) pays 1675 beyond them: 保存 asks, naming what the days
// earn and that the rest becomes his debt at his next settlement. No
// keeps the slip unsaved as typed, Yes stores it.
void WageSlipWindowTest::payBeyondTheDaysIsAskedAtSave()
{
    OpenedRegister o;
    o.fillNewSlip();
    QCOMPARE(o.text("Txt2") + u'/' + o.text("Txt8"), QStringLiteral("3325/500"));
    o.keys("Txt2", QStringLiteral("5000"));
    const QString asked = employees::WageSlipStore::kPaidBeyond.arg("张三", fx::kSite)
                              .arg(2024)
                              .arg(3)
                              .arg(employees::kMonthEarns.arg("25.5", "3825"), QString(), "5500", "1675");
    o.prompter.expectAsk(asked, false);
    o.press("保存");
    QVERIFY2(o.prompter.done(), qPrintable(o.prompter.pending() + o.prompter.transcript().join(u'\n')));
    QCOMPARE(o.t->scalar("SELECT COUNT(*) FROM 工资表").toInt(), 0);
    QCOMPARE(o.text("Txt2"), QStringLiteral("5000"));
    o.prompter.expectAsk(asked, true);
    o.prompter.expectAsk(employees::WageSlipWindow::kPrintOffer, false);
    o.press("保存");
    QVERIFY2(o.prompter.done(), qPrintable(o.prompter.pending() + o.prompter.transcript().join(u'\n')));
    QCOMPARE(o.t->scalar("SELECT 支取金额 FROM 工资表").toDouble(), 5000.0);
}

// His March settled to the 10th (13.5 days) and 6 of the 12 days after it
// paid by a slip: a second slip proposes the 6 left, and 保存 asks naming
// the settlement that took the month's start, the month's 25.5 days, the
// 12 after it and what they earn, and what the first slip paid.
void WageSlipWindowTest::questionNamesTheSettlementThatTookTheMonthsStart()
{
    OpenedRegister o;
    o.t->exec("INSERT INTO 员工工资结算表(编号, 工地名称, 部门, 姓名, 员工编号, 结算日期, 出勤天数, 已付金额, 结算金额, 基本工资, "
              "按考勤天数, 经办人, 状态, 级别) VALUES ('GzJ240310001', ?, ?, '张三', 'YG001', '2024-03-10', 13.5, 0, 2025, 150, 1, "
              "'张三', 1, 0)",
              {fx::kSite, fx::kTrade});
    o.addAtTheFirstSite();
    o.chooseFirst("Cmb0");
    o.type("Cmb4", QStringLiteral("2024"));
    o.type("Cmb5", QStringLiteral("3"));
    QCOMPARE(o.text("TxtDay"), QStringLiteral("12"));
    o.keys("TxtDay", QStringLiteral("6"));
    o.enter("Txt2");
    QCOMPARE(o.text("Txt2") + u'/' + o.text("Txt8"), QStringLiteral("400/500"));
    o.chooseFirst("Cmb1");
    o.enter("Txt3");
    o.prompter.expectAsk(employees::WageSlipWindow::kPrintOffer, false);
    o.press("保存");
    QVERIFY2(o.prompter.done(), qPrintable(o.prompter.pending() + o.prompter.transcript().join(u'\n')));
    const QString first = o.t->scalar("SELECT 工资编号 FROM 工资表").toString();

    o.addForMarch();
    o.chooseFirst("Cmb0");
    QCOMPARE(o.text("TxtDay"), QStringLiteral("6"));
    o.enter("Txt2");
    QCOMPARE(o.text("Txt2"), QStringLiteral("900"));
    o.chooseFirst("Cmb1");
    o.enter("Txt3");
    const QString earns = employees::kMonthEarnsAfterSettlement.arg("25.5", "GzJ240310001", "2024-03-10", "12", "1800");
    o.prompter.expectAsk(employees::WageSlipStore::kPaidInPart.arg("张三", fx::kSite).arg(2024).arg(3).arg(earns, first, "900"),
                         true);
    o.prompter.expectAsk(employees::WageSlipWindow::kPrintOffer, false);
    o.press("保存");
    QVERIFY2(o.prompter.done(), qPrintable(o.prompter.pending() + o.prompter.transcript().join(u'\n')));
    QCOMPARE(o.t->scalar("SELECT SUM(支取金额) FROM 工资表").toDouble(), 1300.0);
}

// 张三 worked no day of April 2024. Paid by the year or by the day, his
// April slip proposes no pay; the 300 typed is asked about at 保存 in words
// that say no day is recorded: No keeps the slip unsaved as typed, Yes
// stores it.
void WageSlipWindowTest::monthWithoutADayIsProposedNothingAndAsked_data()
{
    QTest::addColumn<QString>("wageType");
    QTest::addColumn<double>("baseWage");
    QTest::newRow("by the year") << "年工资" << 72000.0;
    QTest::newRow("by the day") << "日工资" << 300.0;
}

void WageSlipWindowTest::monthWithoutADayIsProposedNothingAndAsked()
{
    QFETCH(QString, wageType);
    QFETCH(double, baseWage);
    OpenedRegister o;
    o.t->exec("UPDATE 员工表 SET 欠款金额 = 0, 工资类型 = ?, 基本工资 = ? WHERE 编号 = 'YG001'", {wageType, baseWage});
    o.addAtTheFirstSite();
    o.chooseFirst("Cmb0");
    o.type("Cmb4", QStringLiteral("2024"));
    o.type("Cmb5", QStringLiteral("4"));
    o.enter("Txt2");
    QCOMPARE(o.text("Txt2"), QString());
    o.keys("Txt2", QStringLiteral("300"));
    o.chooseFirst("Cmb1");
    o.enter("Txt3");
    const QString asked = employees::WageSlipStore::kNotAttended.arg("张三", fx::kSite).arg(2024).arg(4);
    o.prompter.expectAsk(asked, false);
    o.press("保存");
    QVERIFY2(o.prompter.done(), qPrintable(o.prompter.pending() + o.prompter.transcript().join(u'\n')));
    QCOMPARE(o.t->scalar("SELECT COUNT(*) FROM 工资表").toInt(), 0);
    QCOMPARE(o.text("Txt2"), QStringLiteral("300"));
    o.prompter.expectAsk(asked, true);
    o.prompter.expectAsk(employees::WageSlipWindow::kPrintOffer, false);
    o.press("保存");
    QVERIFY2(o.prompter.done(), qPrintable(o.prompter.pending() + o.prompter.transcript().join(u'\n')));
    QCOMPARE(o.t->scalar("SELECT 支取金额 FROM 工资表").toDouble(), 300.0);
}

void WageSlipWindowTest::savedForReviewSaysSoFirst()
{
    OpenedRegister o;
    o.t->exec("INSERT INTO 功能审核级别表(工地名称, 功能名称, 审核级别) VALUES (?, '员工工资', 1)", {fx::kSite});
    o.prompter.expectDialog(names::window::kCheckList, [](QDialog& dialog) {
        auto& list = static_cast<dialogs::CheckListDialog&>(dialog);
        QAbstractItemModel* model = list.list()->model();
        model->setData(model->index(0, 0), Qt::Checked, Qt::CheckStateRole);
        list.handBackTickedRows();
        return int(QDialog::Accepted);
    });
    o.press("添加");
    // The date box shows its whole date.
    auto* day = o.child<QLineEdit>("Txt1");
    QVERIFY(!day->text().isEmpty());
    QVERIFY2(day->width() >= day->fontMetrics().horizontalAdvance(day->text()) + 4,
             qPrintable(QString::number(day->width())));
    o.chooseFirst("Cmb0");
    o.type("Cmb4", QStringLiteral("2024"));
    o.type("Cmb5", QStringLiteral("3"));
    o.enter("TxtDay");
    o.enter("Txt2");
    o.chooseFirst("Cmb1");
    o.enter("Txt3");
    o.prompter.expectInform(common::kSavedAwaitingReview);
    o.press("保存");
    QVERIFY2(o.prompter.done(), qPrintable(o.prompter.pending() + o.prompter.transcript().join('\n')));
    QCOMPARE(o.t->scalar("SELECT 级别 FROM 工资表").toInt(), 1);
    QVERIFY(o.text("Txt0").isEmpty());
}

// The number 添加 shows is a preview: another workstation's slip saved
// under it before 保存 moves this one on, and the user is told, once.
void WageSlipWindowTest::numberTakenMeanwhileIsToldOnSave()
{
    OpenedRegister o;
    o.prompter.expectDialog(names::window::kCheckList, [](QDialog& dialog) {
        auto& list = static_cast<dialogs::CheckListDialog&>(dialog);
        QAbstractItemModel* model = list.list()->model();
        model->setData(model->index(0, 0), Qt::Checked, Qt::CheckStateRole);
        list.handBackTickedRows();
        return int(QDialog::Accepted);
    });
    o.press("添加");
    const QString day = o.t->serverToday().toString("yyMMdd");
    const QString shown = "GZ" + day + "001";
    QCOMPARE(o.text("Txt0"), shown);
    o.chooseFirst("Cmb0");
    o.type("Cmb4", QStringLiteral("2024"));
    o.type("Cmb5", QStringLiteral("3"));
    o.enter("TxtDay");
    o.enter("Txt2");
    o.chooseFirst("Cmb1");
    o.enter("Txt3");
    o.t->exec("INSERT INTO 工资表(工资编号, 姓名, 工地名称, 状态, 级别) VALUES (?, '李四', ?, 1, 0)", {shown, fx::kSite});
    o.prompter.expectInform(common::kSavedUnderAnotherNumber.arg("GZ" + day + "002", shown));
    o.prompter.expectAsk(employees::WageSlipWindow::kPrintOffer, false);
    o.press("保存");
    QVERIFY2(o.prompter.done(), qPrintable(o.prompter.pending() + o.prompter.transcript().join('\n')));
    QCOMPARE(o.t->scalar("SELECT COUNT(*) FROM 工资表 WHERE 工资编号 = ?", {"GZ" + day + "002"}).toInt(), 1);
}

// 添加 (the site picker), the name's presets, 天数 from the attendance,
// the proposed pay and its capitals, 保存 with the print offer; then 查找
// through 工资表查询, the listed slip shown and printed on each paper.
void WageSlipWindowTest::addProposeSaveFindPrint()
{
    const ProgramShare share;
    OpenedRegister o;
    auto* window = qobject_cast<employees::WageSlipWindow*>(o.window.get());
    QVERIFY(window);
    QTemporaryDir folder;
    const QString pdf = folder.filePath(QStringLiteral("fkdgz.pdf"));
    window->setPrintOutput({common::ReportOutput::Kind::Pdf, pdf});
    QVERIFY(o.tool("批量生成"));

    o.prompter.expectDialog(names::window::kCheckList, [](QDialog& dialog) {
        auto& list = static_cast<dialogs::CheckListDialog&>(dialog);
        QAbstractItemModel* model = list.list()->model();
        model->setData(model->index(0, 0), Qt::Checked, Qt::CheckStateRole);
        list.handBackTickedRows();
        return int(QDialog::Accepted);
    });
    o.press("添加");
    QVERIFY2(o.prompter.done(), qPrintable(o.prompter.pending()));
    QVERIFY(o.text("Txt0").startsWith("GZ"));
    QCOMPARE(o.text("Txt12"), QStringLiteral("张三"));
    QCOMPARE(o.text("Cmb3"), fx::kSite);
    QVERIFY(!o.child<QLineEdit>("TxtDay")->isEnabled());

    // The site's 张三, not his namesake: a daily wage, so 天数 opens.
    o.chooseFirst("Cmb0");
    QCOMPARE(o.text("Cmb0"), QStringLiteral("张三"));
    QCOMPARE(o.text("Cmb2"), fx::kTrade);
    QCOMPARE(o.text("Txt9"), QStringLiteral("150"));
    QCOMPARE(o.text("Txt8"), QStringLiteral("500"));
    QVERIFY(o.child<QLineEdit>("TxtDay")->isEnabled() && o.child<QLabel>("LabDay")->isEnabled());
    o.type("Cmb4", QStringLiteral("2024"));
    o.type("Cmb5", QStringLiteral("3"));
    o.enter("TxtDay");
    QCOMPARE(o.text("TxtDay"), QStringLiteral("25.5"));
    o.prompter.expectInform(employees::WageSlipWindow::kDigitsOnly);
    o.keys("Txt10", QStringLiteral("x100"));
    QVERIFY2(o.prompter.done(), qPrintable(o.prompter.pending()));
    o.keys("Txt11", QStringLiteral("50"));
    o.enter("Txt2");
    QCOMPARE(o.text("Txt2"), QStringLiteral("3375"));   // 150 × 25.5 + 100 − 500 − 50
    o.chooseFirst("Cmb1");
    QCOMPARE(o.text("Cmb1"), QStringLiteral("现金"));
    QVERIFY(!o.child<QLineEdit>("Txt4")->isEnabled() && !o.child<QPushButton>("CmdFind")->isEnabled());
    o.enter("Txt3");
    QCOMPARE(o.text("Txt3"), QStringLiteral("叁仟叁佰柒拾伍元整"));

    o.prompter.expectAsk(employees::WageSlipWindow::kPrintOffer, true);
    o.expectPaper("Opt0");
    o.press("保存");
    QVERIFY2(o.prompter.done(), qPrintable(o.prompter.pending()));
    const QString number = o.t->scalar("SELECT 工资编号 FROM 工资表").toString();
    QCOMPARE(o.t->scalar("SELECT 贷方金额 FROM 资金流水表 WHERE 单据编号 = ?", {number}).toDouble(), 3375.0);
    QString text = pdfText(pdf);
    QVERIFY2(text.contains(number) && text.contains(QStringLiteral("张三")) && text.contains(QStringLiteral("3,375.00"))
                 && text.contains(QStringLiteral("叁仟叁佰柒拾伍元整")),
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
    QCOMPARE(o.text("TxtDay"), QStringLiteral("25.5"));
    QVERIFY(o.tool("删除")->isEnabled() && o.tool("保存")->isEnabled() && o.tool("打印")->isEnabled());

    o.expectPaper("Opt1");
    o.press("打印");
    QVERIFY2(o.prompter.done(), qPrintable(o.prompter.pending()));
    text = pdfText(pdf);
    QVERIFY2(text.contains(number) && text.contains(QStringLiteral("3,375.00")), qPrintable(text));

    o.prompter.expectAsk(QStringLiteral("您确认要删除该条记录吗！"), true);
    o.press("删除");
    QVERIFY2(o.prompter.done(), qPrintable(o.prompter.pending()));
    QCOMPARE(o.t->scalar("SELECT COUNT(*) FROM 工资表").toInt(), 0);
    QCOMPARE(o.t->scalar("SELECT COUNT(*) FROM 资金流水表").toInt(), 0);
}

// A name asks for its site; 天数 asks for department, site, year and month
// first and the name last; without attendance it says so and keeps what
// was typed.
void WageSlipWindowTest::daysNeedTheirConditionsAndKeepTypedDays()
{
    OpenedRegister o;
    o.prompter.expectDialog(names::window::kCheckList, [](QDialog&) { return int(QDialog::Rejected); });
    o.press("添加");
    // A name needs its site first: the picker opens again.
    o.prompter.expectInform(employees::WageSlipWindow::kChooseSite);
    o.prompter.expectDialog(names::window::kCheckList, [](QDialog&) { return int(QDialog::Rejected); });
    o.enter("Cmb0");
    QVERIFY2(o.prompter.done(), qPrintable(o.prompter.pending()));
    o.type("Cmb3", fx::kSite);
    o.type("Cmb2", fx::kTrade);
    o.type("Cmb0", QStringLiteral("张三"));
    o.child<QLineEdit>("TxtDay")->setEnabled(true);
    o.prompter.expectInform(employees::WageSlipWindow::kFieldEmpty);
    o.enter("TxtDay");
    QVERIFY2(o.prompter.done(), qPrintable(o.prompter.pending()));
    QVERIFY(o.child<QComboBox>("Cmb4")->hasFocus());

    o.type("Cmb4", QStringLiteral("2024"));
    o.type("Cmb5", QStringLiteral("4"));
    o.child<QLineEdit>("TxtDay")->setText(QStringLiteral("20"));
    o.prompter.expectInform(employees::WageSlipWindow::kNoAttendance);
    o.enter("TxtDay");
    QVERIFY2(o.prompter.done(), qPrintable(o.prompter.pending()));
    QCOMPARE(o.text("TxtDay"), QStringLiteral("20"));
}

// With the month chosen, choosing an employee paid by the day shows his
// days; choosing another shows the other's, never the first one's.
void WageSlipWindowTest::daysFollowTheChosenEmployee()
{
    OpenedRegister o;
    fx::addEmployee(o.t.db(), "YG003", "李四", fx::kSite);
    o.t->exec("UPDATE 员工表 SET 基本工资 = 100, 工资类型 = '日工资' WHERE 编号 = 'YG003'");
    o.addForMarch();
    QVERIFY2(o.prompter.done(), qPrintable(o.prompter.pending()));
    o.chooseFirst("Cmb0");
    QCOMPARE(o.text("Cmb0"), QStringLiteral("张三"));
    QCOMPARE(o.text("TxtDay"), QStringLiteral("25.5"));
    QTest::keyClick(o.child<QComboBox>("Cmb0"), Qt::Key_Down);
    QCOMPARE(o.text("Cmb0"), QStringLiteral("李四"));
    QCOMPARE(o.text("Txt9"), QStringLiteral("100"));
    QCOMPARE(o.text("TxtDay"), QString());
}

// March settled to its last day by a settlement: choosing 张三 for March
// shows no days, and entering 天数 says the month is settled, naming the
// settlement as the save would. March settled only to the 20th leaves the
// days after it, and with no attendance after it that settlement is named.
void WageSlipWindowTest::settledMonthIsToldAtItsDays()
{
    OpenedRegister o;
    o.t->exec("INSERT INTO 员工工资结算表(编号, 工地名称, 部门, 姓名, 员工编号, 结算日期, 出勤天数, 结算金额, 经办人, 状态, 级别) "
              "VALUES ('GzJ240331001', ?, ?, '张三', 'YG001', '2024-03-31', 25.5, 3325, '张三', 1, 0)",
              {fx::kSite, fx::kTrade});
    o.addForMarch();
    QVERIFY2(o.prompter.done(), qPrintable(o.prompter.pending()));
    o.chooseFirst("Cmb0");
    QCOMPARE(o.text("Cmb0"), QStringLiteral("张三"));
    QCOMPARE(o.text("TxtDay"), QString());
    o.prompter.expectInform(employees::WageSlipWindow::kMonthSettled.arg("GzJ240331001", "2024-03-31").arg(2024).arg(3));
    o.enter("TxtDay");
    QVERIFY2(o.prompter.done(), qPrintable(o.prompter.pending()));
    QCOMPARE(o.text("TxtDay"), QString());

    o.t->exec("UPDATE 员工工资结算表 SET 结算日期 = '2024-03-20'");
    o.enter("Txt2");
    o.enter("TxtDay");
    QCOMPARE(o.text("TxtDay"), QStringLiteral("2"));
    o.t->exec("DELETE FROM 员工考勤表 WHERE 日期 > '2024-03-20'");
    o.enter("Txt2");
    o.prompter.expectInform(employees::kMonthPartNoDays.arg("GzJ240331001", "2024-03-20").arg(2024).arg(3).arg(0));
    o.enter("TxtDay");
    QVERIFY2(o.prompter.done(), qPrintable(o.prompter.pending()));
}

// Two carpenters 李四 of the site are listed each with his number: the
// keys walk from one to the other, each showing his own rate, days and
// debt, and the slip saved pays and withholds of the one chosen.
void WageSlipWindowTest::namesakesAreListedAndPaidByNumber()
{
    OpenedRegister o;
    fx::addEmployee(o.t.db(), "YG003", "李四", fx::kSite);
    fx::addEmployee(o.t.db(), "YG004", "李四", fx::kSite);
    o.t->exec("UPDATE 员工表 SET 基本工资 = 200, 工资类型 = '日工资' WHERE 编号 = 'YG003'");
    o.t->exec("UPDATE 员工表 SET 基本工资 = 300, 工资类型 = '日工资', 欠款金额 = 100 WHERE 编号 = 'YG004'");
    for (const auto& [day, number, present] : {std::tuple{1, "YG003", 2.5}, std::tuple{2, "YG004", 1.5}})
        o.t->exec("INSERT INTO 员工考勤表(日期, 年, 月, 日, 工地名称, 部门, 姓名, 出勤, 加班, 员工编号) "
                  "VALUES (?, 2024, 3, ?, ?, ?, '李四', ?, 0, ?)",
                  {QDate(2024, 3, day), day, fx::kSite, fx::kTrade, present, QString::fromUtf8(number)});
    o.addForMarch();
    QVERIFY2(o.prompter.done(), qPrintable(o.prompter.pending()));
    o.chooseFirst("Cmb0");
    auto* people = o.child<QComboBox>("Cmb0");
    QStringList listed;
    for (int i = 0; i < people->count(); ++i)
        listed << people->itemText(i);
    QCOMPARE(listed, (QStringList{"张三", "李四（YG003）", "李四（YG004）"}));
    QTest::keyClick(people, Qt::Key_Down);
    QCOMPARE(o.text("Cmb0"), QStringLiteral("李四（YG003）"));
    QCOMPARE(o.text("Txt9"), QStringLiteral("200"));
    QCOMPARE(o.text("TxtDay"), QStringLiteral("2.5"));
    QTest::keyClick(people, Qt::Key_Down);
    QCOMPARE(o.text("Cmb0"), QStringLiteral("李四（YG004）"));
    QCOMPARE(o.text("Txt9"), QStringLiteral("300"));
    QCOMPARE(o.text("Txt8"), QStringLiteral("100"));
    QCOMPARE(o.text("TxtDay"), QStringLiteral("1.5"));
    o.enter("Txt2");
    QCOMPARE(o.text("Txt2"), QStringLiteral("350"));   // 300 × 1.5 − 100
    o.chooseFirst("Cmb1");
    o.enter("Txt3");
    o.prompter.expectAsk(employees::WageSlipWindow::kPrintOffer, false);
    o.press("保存");
    QVERIFY2(o.prompter.done(), qPrintable(o.prompter.pending() + o.prompter.transcript().join(u'\n')));
    const platform::Rows saved = o.t->query("SELECT 姓名, 员工编号, 支取金额 FROM 工资表");
    QCOMPARE(saved.size(), 1);
    QCOMPARE(saved.at(0, 0).toString(), QStringLiteral("李四"));
    QCOMPARE(saved.at(0, 1).toString(), QStringLiteral("YG004"));
    QCOMPARE(saved.at(0, 2).toDouble(), 350.0);
    QCOMPARE(fx::debtOf(o.t.db(), "YG004"), 0.0);
    QCOMPARE(fx::debtOf(o.t.db(), "YG003"), 0.0);
}

// 张三's March counted by a settlement with a slip of 300 dated the 10th,
// his debt cleared. Settled to the month's end, a new slip of March dated
// today pays it again; settled on the 15th, it may pay the seven days
// after (1050), and 天数 typed over to 10 pays 1500. Either is refused at
// 保存 naming the settlement, before the question about the slip already
// there, which would lead only to the refusal; nothing is stored.
void WageSlipWindowTest::settledPayIsRefusedBeforeAnyQuestion_data()
{
    QTest::addColumn<QString>("settledTo");
    QTest::addColumn<QString>("days");   // the days proposed
    QTest::newRow("month settled whole") << "2024-03-31" << "";
    QTest::newRow("month settled in part") << "2024-03-15" << "7";
}

void WageSlipWindowTest::settledPayIsRefusedBeforeAnyQuestion()
{
    QFETCH(QString, settledTo);
    QFETCH(QString, days);
    OpenedRegister o;
    o.t->exec("UPDATE 员工表 SET 欠款金额 = 0 WHERE 编号 = 'YG001'");
    o.t->exec("INSERT INTO 工资表(工资编号, 日期, 姓名, 类别, 工地名称, 员工编号, 应付年份, 应付月份, 支取金额, 借款归还, 状态, 级别) "
              "VALUES ('GZ240310001', '2024-03-10', '张三', ?, ?, 'YG001', 2024, 3, 300, 0, 1, 0)",
              {fx::kTrade, fx::kSite});
    o.t->exec("INSERT INTO 员工工资结算表(编号, 工地名称, 部门, 姓名, 员工编号, 结算日期, 出勤天数, 已付金额, 结算金额, 经办人, 状态, 级别) "
              "VALUES ('GzJ240331001', ?, ?, '张三', 'YG001', ?, 15, 300, 2000, '张三', 1, 0)",
              {fx::kSite, fx::kTrade, settledTo});
    o.addForMarch();
    o.chooseFirst("Cmb0");
    QCOMPARE(o.text("TxtDay"), days);
    // Settled whole, entering 天数 already says so.
    if (days.isEmpty())
        o.prompter.expectInform(employees::kMonthSettledNoPay.arg("GzJ240331001", settledTo).arg(2024).arg(3));
    o.keys("TxtDay", QStringLiteral("10"));
    o.enter("Txt2");
    QCOMPARE(o.text("Txt2"), QStringLiteral("1500"));
    o.chooseFirst("Cmb1");
    const QString number = QStringLiteral("GZ") + o.t->serverToday().toString(QStringLiteral("yyMMdd")) + QStringLiteral("001");
    const QString refused =
        settledTo.endsWith(QStringLiteral("31"))
            ? employees::kMonthSettled.arg("GzJ240331001", settledTo).arg(2024).arg(3).arg(number)
            : employees::kMonthPartOverpaid.arg("GzJ240331001", settledTo).arg(2024).arg(3).arg("7", "1050", number, "1500");
    o.prompter.expectInform(refused);
    o.press("保存");
    QVERIFY2(o.prompter.done(), qPrintable(o.prompter.pending() + o.prompter.transcript().join(u'\n')));
    QCOMPARE(o.t->scalar("SELECT COUNT(*) FROM 工资表").toInt(), 1);
}

// 张三 chosen before the pay month: choosing March then shows his days of
// March, and choosing April his days of April (none), never March's; a pay
// he typed stays through a change of month. With
// 木工 typed, the name list holds the carpenters alone, not the
// steelworker 李四 of the site.
void WageSlipWindowTest::monthChosenAfterTheNameShowsItsDays()
{
    OpenedRegister o;
    fx::addEmployee(o.t.db(), "YG003", "李四", fx::kSite, 0, QStringLiteral("钢筋工"));
    o.addAtTheFirstSite();
    o.type("Cmb2", fx::kTrade);
    o.chooseFirst("Cmb0");
    auto* people = o.child<QComboBox>("Cmb0");
    QStringList listed;
    for (int i = 0; i < people->count(); ++i)
        listed << people->itemText(i);
    QCOMPARE(listed, QStringList{"张三"});
    QCOMPARE(o.text("TxtDay"), QString());
    o.type("Cmb4", QStringLiteral("2024"));
    o.type("Cmb5", QStringLiteral("3"));
    QCOMPARE(o.text("TxtDay"), QStringLiteral("25.5"));
    o.enter("Txt2");
    QCOMPARE(o.text("Txt2"), QStringLiteral("3325"));   // 150 × 25.5 − 500
    // Another month typed over the one shown.
    const auto monthTyped = [&](const QString& month) {
        o.child<QComboBox>("Cmb5")->setFocus();
        o.child<QComboBox>("Cmb5")->lineEdit()->selectAll();
        o.type("Cmb5", month);
        QCOMPARE(o.text("Cmb5"), month);
        QTest::keyClick(o.child<QComboBox>("Cmb5")->lineEdit(), Qt::Key_Tab);
    };
    monthTyped(QStringLiteral("4"));
    QCOMPARE(o.text("TxtDay"), QString());
    QCOMPARE(o.text("Txt2"), QString());
    // A pay typed by hand is the clerk's: another month leaves it.
    monthTyped(QStringLiteral("3"));
    QCOMPARE(o.text("TxtDay"), QStringLiteral("25.5"));
    o.keys("Txt2", QStringLiteral("888"));
    monthTyped(QStringLiteral("4"));
    QCOMPARE(o.text("TxtDay"), QString());
    QCOMPARE(o.text("Txt2"), QStringLiteral("888"));
    QVERIFY2(o.prompter.done(), qPrintable(o.prompter.pending()));
}

// 张三 paid by the month (3000) or the year (36500), nothing owed. With no
// settlement his March slip proposes his 25.5 days as a settlement pays
// them (3000 ÷ 30 × 25.5, 36500 ÷ 365 × 25.5), never the whole wage of a
// month or a year; a settlement dated
// the 15th took the days before, and the slip proposes the seven days
// after as a settlement pays them (3000 ÷ 30 × 7, 36500 ÷ 365 × 7), which
// 保存 stores without a word. Raised since to 150 a day, the seven days
// no document paid are proposed at his wage now, whatever the settlement
// priced the days before at.
void WageSlipWindowTest::aWageByTheMonthIsProposedTheDaysASettlementLeft_data()
{
    QTest::addColumn<QString>("wageType");
    QTest::addColumn<double>("baseWage");
    QTest::addColumn<QString>("settledTo");
    QTest::addColumn<QVariant>("settledRate");   // its 基本工资; null: kept none
    QTest::addColumn<double>("proposed");
    const QVariant none;
    QTest::newRow("by the month, no settlement") << "月工资" << 3000.0 << "" << none << 2550.0;
    QTest::newRow("by the year, no settlement") << "年工资" << 36500.0 << "" << none << 2550.0;
    QTest::newRow("by the month, settled on the 15th") << "月工资" << 3000.0 << "2024-03-15" << none << 700.0;
    QTest::newRow("by the year, settled on the 15th") << "年工资" << 36500.0 << "2024-03-15" << none << 700.0;
    QTest::newRow("by the day, raised since") << "日工资" << 150.0 << "2024-03-15" << QVariant(100.0) << 1050.0;
}

void WageSlipWindowTest::aWageByTheMonthIsProposedTheDaysASettlementLeft()
{
    QFETCH(QString, wageType);
    QFETCH(double, baseWage);
    QFETCH(QString, settledTo);
    QFETCH(QVariant, settledRate);
    QFETCH(double, proposed);
    OpenedRegister o;
    o.t->exec("UPDATE 员工表 SET 欠款金额 = 0, 工资类型 = ?, 基本工资 = ? WHERE 编号 = 'YG001'", {wageType, baseWage});
    if (!settledTo.isEmpty())
        o.t->exec("INSERT INTO 员工工资结算表(编号, 工地名称, 部门, 姓名, 员工编号, 结算日期, 出勤天数, 已付金额, 结算金额, 基本工资, "
                  "经办人, 状态, 级别) VALUES ('GzJ240315001', ?, ?, '张三', 'YG001', ?, 15, 0, 1500, ?, '张三', 1, 0)",
                  {fx::kSite, fx::kTrade, settledTo,
                   settledRate.isNull() ? QVariant(QMetaType(QMetaType::Double)) : settledRate});
    o.addForMarch();
    o.chooseFirst("Cmb0");
    o.enter("Txt2");
    QCOMPARE(o.text("Txt2"), QString::number(proposed));
    o.chooseFirst("Cmb1");
    o.enter("Txt3");
    o.prompter.expectAsk(employees::WageSlipWindow::kPrintOffer, false);
    o.press("保存");
    QVERIFY2(o.prompter.done(), qPrintable(o.prompter.pending() + o.prompter.transcript().join(u'\n')));
    QCOMPARE(o.t->scalar("SELECT 支取金额 FROM 工资表").toDouble(), proposed);
}

QUARROW_TEST(WageSlipWindowTest)
#include "wage_window_test.moc"
