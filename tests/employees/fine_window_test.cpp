/*
 * Drives the fine window and the fine detail report as a user does, with keys and mouse on widgets
 * found by their object names. Opened prepares the database, one employee and the window, and
 * supplies the gestures the tests are made of. Answers to dialogs are queued on the scripted
 * prompter before the gesture that raises them, and done() is checked afterwards. Results are then
 * read from the widgets, the tables, the employee's debt and, for printing, the text of a PDF.
 */
#include "employees/fine_window.h"

#include "common/messages.h"
#include "common/names.h"
#include "employee_fixtures.h"
#include "employees/employee_windows.h"
#include "report_output.h"
#include "check_list_answers.h"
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
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTableWidget>
#include <QTemporaryDir>
#include <QTest>
#include <QToolBar>
#include <tuple>

namespace fx = employee_fixtures;

namespace {

// A window as its menu row opens it: by name through the registry.
struct Opened {
    // Creates the window through the registry and returns once it is on the screen or the wait has
    // run out. The window is also made the active one, because key presses and focus depend on
    // that. Employees a test adds later are still offered, as the namesake tests show.
    explicit Opened(const QString& name)
    {
        fx::addSites(t.db());
        fx::addEmployee(t.db(), "YG001", "张三", fx::kSite);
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
        // The result is used without a check by the callers, so a wrong object name ends the run
        // here with the name in the message.
        if (!found)
            qFatal("no %s", qPrintable(name));
        return found;
    }
    void press(const char* caption)
    {
        auto* bar = child<QToolBar>(QStringLiteral("Toolbar1"));
        // An action has no place on the screen, so the click goes to the button the toolbar made
        // for it. The action is looked up by its object name, which equals the caption.
        QTest::mouseClick(bar->widgetForAction(bar->findChild<QAction*>(QString::fromUtf8(caption))), Qt::LeftButton);
        QCoreApplication::processEvents();
    }
    bool enabled(const char* caption) const
    {
        return child<QToolBar>(QStringLiteral("Toolbar1"))->findChild<QAction*>(QString::fromUtf8(caption))->isEnabled();
    }
    void type(const QString& name, const QString& text)
    {
        QWidget* box = child<QWidget>(name);
        // The keys have to reach the text field inside an editable combo box, not the box around
        // it.
        if (auto* combo = qobject_cast<QComboBox*>(box); combo && combo->lineEdit())
            box = combo->lineEdit();
        typeCommitted(box, text);
    }
    // The payment way by the keys, down its list.
    void chooseWay(const QString& way)
    {
        auto* box = child<QComboBox>(QStringLiteral("Cmb3"));
        box->setFocus();
        // Goes downwards only and stops at the last entry. A way that is not in the list therefore
        // ends the loop with the wrong entry chosen, and does not hang the test.
        while (box->currentText() != way && box->currentIndex() < box->count() - 1)
            QTest::keyClick(box, Qt::Key_Down);
    }
    void click(const QString& name)
    {
        QTest::mouseClick(child<QPushButton>(name), Qt::LeftButton);
        QCoreApplication::processEvents();
    }
    void expectPaper(const char* option)
    {
        // Only queues the answer, so it must be called before the press that opens the paper
        // choice. When the dialog comes up, the option is clicked and the dialog is accepted.
        prompter.expectDialog(names::window::kPaperChoice, [option](QDialog& dialog) {
            QTest::mouseClick(dialog.findChild<QRadioButton*>(QString::fromUtf8(option)), Qt::LeftButton);
            return int(QDialog::Accepted);
        });
    }

    // The order of these members matters. The context is built from the session, the database and
    // the prompter above it. The window comes last and is therefore destroyed first, while all it
    // was given is still alive.
    TestDb t;
    common::Session session = fx::user();
    ScriptedPrompter prompter;
    app::WindowRegistry registry;
    app::WindowContext context{session, t.db(), prompter, nullptr};
    std::unique_ptr<QWidget> window;
};

} // namespace

// The tests share no state: each makes its own Opened, with its own database, prompter and window.
class FineWindowTest : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void addSaveFindShowPrint();
    void detailReportPrintsItsPeriodAndUser();
    void detailReportTellsNamesakesApartByNumber();
    void theSiteArrowPicksAndAFineWaitingForReviewSaysSo();
    void aFineIsKeptInCents_data();
    void aFineIsKeptInCents();
    void namesakeFinedByNumber();
    void anEmptyFieldIsToldByItsName_data();
    void anEmptyFieldIsToldByItsName();
};

// The slip left with one field empty says which, by the caption beside it,
// puts the focus there and stores nothing.
void FineWindowTest::anEmptyFieldIsToldByItsName_data()
{
    QTest::addColumn<QString>("empty");
    QTest::addColumn<QString>("caption");
    // A paste can fill a box with characters that show nothing. The box is then not empty by
    // length, yet the user must get the same message as for an empty one.
    QTest::addColumn<QString>("pasted");   // what the field holds: nothing, or what shows nothing
    QTest::newRow("罚款事由") << "Txt1" << "罚款事由" << QString();
    QTest::newRow("罚款金额") << "Txt2" << "罚款金额" << QString();
    QTest::newRow("罚款事由 of a zero-width space") << "Txt1" << "罚款事由" << QStringLiteral("\u200B");
    QTest::newRow("被罚款人 of U+FEFF and U+3000") << "Cmb2" << "被罚款人" << QStringLiteral("\uFEFF\u3000");
}

void FineWindowTest::anEmptyFieldIsToldByItsName()
{
    QFETCH(QString, empty);
    QFETCH(QString, caption);
    QFETCH(QString, pasted);
    Opened o(names::window::kFines);
    o.press("添加");
    o.type("Cmb0", fx::kSite);
    o.type("Cmb1", fx::kTrade);
    // All fields but the one under test are filled, so the message can only be about that one.
    if (empty != QStringLiteral("Cmb2"))
        o.type("Cmb2", QStringLiteral("张三"));
    if (empty != QStringLiteral("Txt1"))
        o.type("Txt1", QStringLiteral("未戴安全帽"));
    if (empty != QStringLiteral("Txt2"))
        QTest::keyClicks(o.child<QLineEdit>("Txt2"), QStringLiteral("20"));
    if (!pasted.isEmpty())
        pasteInto(o.child<QWidget>(empty), pasted);
    o.chooseWay(employees::kFromPay);
    // This is the one prompt queued, and no offer to print is expected, because nothing was saved.
    o.prompter.expectInform(common::emptyFieldMessage(caption));
    o.press("保存");
    QVERIFY2(o.prompter.done(), qPrintable(o.prompter.pending() + o.prompter.transcript().join(u'\n')));
    // The focus must be back on the empty field although the payment way was the last one used.
    QCOMPARE(o.window->focusWidget(), o.child<QWidget>(empty));
    QCOMPARE(o.t->scalar("SELECT COUNT(*) FROM 罚款表").toInt(), 0);
}

// Two carpenters 李四 of the site are offered each with his number; the
// fine of the one chosen is his, and charges his debt alone.
void FineWindowTest::namesakeFinedByNumber()
{
    Opened o(names::window::kFines);
    fx::addEmployee(o.t.db(), "YG002", "李四", fx::kSite);
    fx::addEmployee(o.t.db(), "YG005", "李四", fx::kSite);
    o.press("添加");
    o.type("Cmb0", fx::kSite);
    o.type("Cmb1", fx::kTrade);
    // Leaves the trade box before the list of persons is read, so the list is checked for the site
    // and trade just entered.
    QTest::keyClick(o.child<QComboBox>("Cmb1"), Qt::Key_Tab);
    auto* person = o.child<QComboBox>("Cmb2");
    QStringList offered;
    for (int i = 0; i < person->count(); ++i)
        offered << person->itemText(i);
    // 张三 is alone with his name and stays plain; only the two who share a name carry a number.
    QCOMPARE(offered, (QStringList{"张三", "李四（YG002）", "李四（YG005）"}));
    driving::chooseEntry(person, QStringLiteral("李四（YG005）"));
    o.type("Txt1", QStringLiteral("未戴安全帽"));
    QTest::keyClicks(o.child<QLineEdit>("Txt2"), QStringLiteral("20"));
    o.chooseWay(employees::kFromPay);
    // The offer to print is declined, so this test needs no print output.
    o.prompter.expectAsk(employees::FineWindow::kPrintOffer, false);
    o.press("保存");
    QVERIFY2(o.prompter.done(), qPrintable(o.prompter.pending() + o.prompter.transcript().join(u'\n')));
    // The number in brackets belongs to the list entry only. The row keeps the plain name in 姓名
    // and the number in 员工编号.
    QCOMPARE(o.t->scalar("SELECT 姓名 || '/' || 员工编号 FROM 罚款表").toString(), QStringLiteral("李四/YG005"));
    QCOMPARE(fx::debtOf(o.t.db(), "YG005"), 20.0);
    QCOMPARE(fx::debtOf(o.t.db(), "YG002"), 0.0);
}

// A fine typed to a tenth of a fen is kept in cents: the fine, the debt it
// charges and the fine shown again from the list say 300.46; below a cent
// nothing is fined and the amount is refused.
void FineWindowTest::aFineIsKeptInCents_data()
{
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("kept");   // empty: refused
    // 300.456 rounds up to 300.46 and 88.004 down to 88, which is shown without decimals. 0.004
    // rounds to 0 and is then refused as not positive, although the typed figure is above zero.
    QTest::newRow("a tenth of a fen up") << "300.456" << "300.46";
    QTest::newRow("a tenth of a fen down") << "88.004" << "88";
    QTest::newRow("below a cent") << "0.004" << "";
}

void FineWindowTest::aFineIsKeptInCents()
{
    QFETCH(QString, typed);
    QFETCH(QString, kept);
    Opened o(names::window::kFines);
    o.press("添加");
    o.type("Cmb0", fx::kSite);
    o.type("Cmb1", fx::kTrade);
    o.type("Cmb2", QStringLiteral("张三"));
    o.type("Txt1", QStringLiteral("未戴安全帽"));
    QTest::keyClicks(o.child<QLineEdit>("Txt2"), typed);
    o.chooseWay(employees::kFromPay);
    // The two outcomes raise different prompts: a refusal informs, and a saved fine in effect
    // offers to print.
    if (kept.isEmpty())
        o.prompter.expectInform(employees::FineStore::kAmountNotPositive);
    else
        o.prompter.expectAsk(employees::FineWindow::kPrintOffer, false);
    o.press("保存");
    QVERIFY2(o.prompter.done(), qPrintable(o.prompter.pending() + o.prompter.transcript().join(u'\n')));
    if (kept.isEmpty()) {
        QCOMPARE(o.t->scalar("SELECT COUNT(*) FROM 罚款表").toInt(), 0);
        // A refused entry stays in the box as typed, so the user can correct it.
        QCOMPARE(o.child<QLineEdit>("Txt2")->text(), typed);
        QCOMPARE(fx::debtOf(o.t.db(), "YG001"), 0.0);
        return;
    }
    QCOMPARE(o.t->scalar("SELECT 金额 FROM 罚款表").toDouble(), kept.toDouble());
    QCOMPARE(fx::debtOf(o.t.db(), "YG001"), kept.toDouble());

    o.press("查找");
    o.click("Button1");
    auto* list = o.child<QTableWidget>("MSF");
    QCOMPARE(list->rowCount(), 1);
    QCOMPARE(list->item(0, 6)->text(), kept);
    // The rectangle is in the coordinates of the table's viewport, so the mouse events go to the
    // viewport and not to the table.
    const QPoint cell = list->visualItemRect(list->item(0, 1)).center();
    QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, cell);
    QTest::mouseDClick(list->viewport(), Qt::LeftButton, {}, cell);
    // The double-click loads the stored fine into the slip, so the box now shows the rounded
    // amount and no longer the typed one.
    QCOMPARE(o.child<QLineEdit>("Txt2")->text(), kept);
}

// The site box's arrow opens the site list as its "..." does; a fine of a
// reviewing site is saved with the notice that it prints once passed.
void FineWindowTest::theSiteArrowPicksAndAFineWaitingForReviewSaysSo()
{
    Opened o(names::window::kFines);
    fx::setFineLevel(o.t.db(), fx::kSite, 1);
    o.press("添加");
    auto* site = o.child<QComboBox>("Cmb0");
    // Queued before the arrow is clicked, because the click opens the site list at once.
    tickFirstRowWhenAsked(o.prompter);
    clickArrow(site);
    QVERIFY2(o.prompter.done(), qPrintable(o.prompter.pending()));
    // The arrow must open the site list in place of the combo box's own popup, so that popup has
    // to stay closed.
    QVERIFY(!site->view()->isVisible());
    QCOMPARE(site->currentText(), fx::kSite);
    o.type("Cmb1", fx::kTrade);
    o.type("Cmb2", QStringLiteral("张三"));
    o.type("Txt1", QStringLiteral("未戴安全帽"));
    QTest::keyClicks(o.child<QLineEdit>("Txt2"), QStringLiteral("20"));
    o.chooseWay(employees::kFromPay);
    // A waiting fine cannot be printed yet, so this notice comes instead of the offer to print.
    o.prompter.expectInform(QStringLiteral("请审核通过后，再进行打印！"));
    o.press("保存");
    QVERIFY2(o.prompter.done(), qPrintable(o.prompter.pending() + o.prompter.transcript().join(u'\n')));
    QCOMPARE(o.t->scalar("SELECT 状态 FROM 罚款表").toInt(), 0);
}

// 添加, the fields by keys, 保存 (the offer prints the dot-matrix voucher),
// 查找 and 查询, a double-click on the listed fine, 打印 on each paper.
void FineWindowTest::addSaveFindShowPrint()
{
    const ProgramShare share;
    Opened o(names::window::kFines);
    auto* window = qobject_cast<employees::FineWindow*>(o.window.get());
    QVERIFY(window);
    QTemporaryDir folder;
    const QString pdf = folder.filePath(QStringLiteral("fakd.pdf"));
    // Prints go to a file whose text can be searched.
    window->setPrintOutput({common::ReportOutput::Kind::Pdf, pdf});

    o.press("添加");
    QVERIFY(o.child<QLineEdit>("Txt0")->text().startsWith("FAK"));
    // Nothing has been typed yet, so this is the logged-in user and not the fined employee, who
    // has the same name.
    QCOMPARE(o.child<QComboBox>("Cmb4")->currentText(), QStringLiteral("张三"));
    o.type("Cmb0", fx::kSite);
    o.type("Cmb1", fx::kTrade);
    o.type("Cmb2", QStringLiteral("张三"));
    o.type("Txt1", QStringLiteral("未戴安全帽"));
    // A letter in the amount is refused; digits and the point pass.
    o.prompter.expectInform(employees::FineWindow::kDigitsOnly);
    QTest::keyClicks(o.child<QLineEdit>("Txt2"), QStringLiteral("x"));
    // The box ends up with 50.5 alone, which shows that the refused x left nothing behind.
    QTest::keyClicks(o.child<QLineEdit>("Txt2"), QStringLiteral("50.5"));
    QCOMPARE(o.child<QLineEdit>("Txt2")->text(), QStringLiteral("50.5"));
    QVERIFY(o.child<QLineEdit>("Txt3")->text().endsWith(QStringLiteral("元整")));
    o.chooseWay(employees::kFromPay);
    auto* way = o.child<QComboBox>("Cmb3");
    QCOMPARE(way->currentText(), employees::kFromPay);
    o.prompter.expectAsk(employees::FineWindow::kPrintOffer, true);
    o.press("保存");
    QVERIFY2(o.prompter.done(), qPrintable(o.prompter.pending()));
    const QString number = o.t->scalar("SELECT 编号 FROM 罚款表").toString();
    QCOMPARE(fx::debtOf(o.t.db(), "YG001"), 50.5);
    QString text = pdfText(pdf);
    // The box holds 50.5 while the paper shows two decimals, 50.50.
    QVERIFY2(text.contains(number) && text.contains(QStringLiteral("张三")) && text.contains(QStringLiteral("50.50")),
             qPrintable(text));
    // Removed so that the checks further down cannot pass on this print's file.
    QFile::remove(pdf);

    o.press("查找");
    o.click("Button1");
    auto* list = o.child<QTableWidget>("MSF");
    QCOMPARE(list->rowCount(), 1);
    const QPoint cell = list->visualItemRect(list->item(0, 1)).center();
    QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, cell);
    QTest::mouseDClick(list->viewport(), Qt::LeftButton, {}, cell);
    QCOMPARE(o.child<QLineEdit>("Txt0")->text(), number);
    // A saved fine keeps its number and its way of payment, so both boxes are locked once it is
    // shown again. This matches the store, which ignores a changed way.
    QVERIFY(!o.child<QLineEdit>("Txt0")->isEnabled());
    QVERIFY(!way->isEnabled());
    QVERIFY(o.enabled("删除") && o.enabled("保存") && o.enabled("打印"));

    // Each paper is printed in turn, and the file is removed after each, so both have to produce
    // their own output.
    for (const char* option : {"Opt0", "Opt1"}) {
        o.expectPaper(option);
        o.press("打印");
        QVERIFY2(o.prompter.done(), qPrintable(o.prompter.pending()));
        text = pdfText(pdf);
        QVERIFY2(text.contains(number) && text.contains(QStringLiteral("张三")) && text.contains(QStringLiteral("50.50")),
                 qPrintable(text));
        QFile::remove(pdf);
    }

    o.prompter.expectAsk(QStringLiteral("您确认要删除该条记录吗！"), true);
    o.press("删除");
    QVERIFY2(o.prompter.done(), qPrintable(o.prompter.pending()));
    // Deleting a fine in effect takes the 50.5 back from the debt.
    QCOMPARE(fx::debtOf(o.t.db(), "YG001"), 0.0);
}

void FineWindowTest::detailReportPrintsItsPeriodAndUser()
{
    const ProgramShare share;
    Opened o(names::window::kFineReport);
    // The rows are written straight into the table, so the report is tested without the store. Of
    // the three, only the 88 belongs in it: the 77 is not in effect, and the 66 is at a site
    // outside the user's.
    o.t->exec("INSERT INTO 罚款表(编号, 工地名称, 部门, 姓名, 金额, 付款方式, 日期, 经办人, 状态, 级别) "
              "VALUES ('FAK240301001', ?, ?, '张三', 88, '现金现付', '2024-03-01', '张三', 1, 0)",
              {fx::kSite, fx::kTrade});
    o.t->exec("INSERT INTO 罚款表(编号, 工地名称, 部门, 姓名, 金额, 付款方式, 日期, 经办人, 状态, 级别) "
              "VALUES ('FAK240301002', ?, ?, '张三', 77, '现金现付', '2024-03-01', '张三', 0, 1)",
              {fx::kSite, fx::kTrade});
    o.t->exec("INSERT INTO 罚款表(编号, 工地名称, 部门, 姓名, 金额, 付款方式, 日期, 经办人, 状态, 级别) "
              "VALUES ('FAK240301003', ?, ?, '王五', 66, '现金现付', '2024-03-01', '张三', 1, 0)",
              {fx::kForeignSite, fx::kTrade});
    auto* frame = qobject_cast<common::ReportFrame*>(o.window.get());
    QVERIFY(frame);
    QTemporaryDir folder;
    const QString pdf = folder.filePath(QStringLiteral("r.pdf"));
    frame->setPrintOutput({common::ReportOutput::Kind::Pdf, pdf});
    for (const auto& [box, day] : {std::pair{"Txt2", "2024-03-01"}, std::pair{"Txt3", "2024-03-31"}}) {
        auto* field = o.child<QLineEdit>(QString::fromUtf8(box));
        field->setFocus();
        // Ctrl+A selects what the box already holds, so the typed date replaces it and is not
        // added to it.
        QTest::keyClick(field, Qt::Key_A, Qt::ControlModifier);
        QTest::keyClicks(field, QString::fromUtf8(day));
    }
    o.click("Command2");
    QVERIFY2(o.prompter.done(), qPrintable(o.prompter.pending()));
    const QString text = pdfText(pdf);
    QVERIFY2(text.contains(QStringLiteral("2024-03-01至2024-03-31")) && text.contains(QStringLiteral("制表人：张三"))
                 && text.contains(QStringLiteral("88")),
             qPrintable(text));
    QVERIFY2(!text.contains(QStringLiteral("77")) && !text.contains(QStringLiteral("王五")), qPrintable(text));
}

// Two carpenters 张三: the person list offers each by his number, and the
// one chosen so has his fines alone reported, with his number.
void FineWindowTest::detailReportTellsNamesakesApartByNumber()
{
    const ProgramShare share;
    Opened o(names::window::kFineReport);
    fx::addEmployee(o.t.db(), "YG002", "张三", fx::kSite);
    // The two rows differ only in fine number, employee number and amount. The amounts 88 and 55
    // tell in the printed text whose fine was reported.
    for (const auto& [number, employee, amount] : {std::tuple{"FAK240301001", "YG001", 88}, std::tuple{"FAK240301002", "YG002", 55}})
        o.t->exec("INSERT INTO 罚款表(编号, 工地名称, 部门, 姓名, 员工编号, 金额, 付款方式, 日期, 经办人, 状态, 级别) "
                  "VALUES (?, ?, ?, '张三', ?, ?, '现金现付', '2024-03-01', '张三', 1, 0)",
                  {QString::fromUtf8(number), fx::kSite, fx::kTrade, QString::fromUtf8(employee), amount});
    auto* frame = qobject_cast<common::ReportFrame*>(o.window.get());
    QVERIFY(frame);
    QTemporaryDir folder;
    const QString pdf = folder.filePath(QStringLiteral("r.pdf"));
    frame->setPrintOutput({common::ReportOutput::Kind::Pdf, pdf});
    auto* person = o.child<QComboBox>(QStringLiteral("Cmb2"));
    // The list of persons is read only after a click into its box; the second 张三 was added when
    // the window was already open.
    QTest::mouseClick(person->lineEdit(), Qt::LeftButton);
    QStringList offered;
    for (int i = 0; i < person->count(); ++i)
        offered << person->itemText(i);
    QCOMPARE(offered, (QStringList{"张三（YG001）", "张三（YG002）"}));
    // Stops at the last entry if the wanted one is absent, so the loop ends in any case.
    while (person->currentText() != QStringLiteral("张三（YG002）") && person->currentIndex() < person->count() - 1)
        QTest::keyClick(person, Qt::Key_Down);
    for (const auto& [box, day] : {std::pair{"Txt2", "2024-03-01"}, std::pair{"Txt3", "2024-03-31"}}) {
        auto* field = o.child<QLineEdit>(QString::fromUtf8(box));
        field->setFocus();
        QTest::keyClick(field, Qt::Key_A, Qt::ControlModifier);
        QTest::keyClicks(field, QString::fromUtf8(day));
    }
    o.click("Command2");
    QVERIFY2(o.prompter.done(), qPrintable(o.prompter.pending()));
    const QString text = pdfText(pdf);
    QVERIFY2(text.contains(QStringLiteral("55")) && text.contains(QStringLiteral("YG002")), qPrintable(text));
    // A report that filtered by name alone would print both fines, so the other man's amount and
    // number must be absent.
    QVERIFY2(!text.contains(QStringLiteral("88")) && !text.contains(QStringLiteral("YG001")), qPrintable(text));
}

QUARROW_TEST(FineWindowTest)
#include "fine_window_test.moc"
