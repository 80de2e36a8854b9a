/*
 * Drives the haulage window by clicks and keystrokes against a test database, and checks the
 * fields, the grid, the stored lines and the ledger. 添加 shows a number, the fields are typed, Cmd3
 * confirms them into the grid MSH, and only 保存 writes the grid to the database. Questions and
 * messages are queued in the scripted prompter before the click that raises them, and done() then
 * shows that they all came. Most tests replace the pickers and the query dialog with simple links;
 * those that go through the registry use the program's own.
 */
#include "machinery/haulage_window.h"

#include "app/main_window.h"
#include "common/document_numbers.h"
#include "common/names.h"
#include "machinery/machinery_windows.h"
#include "masterdata/sites_store.h"
#include "machinery_fixtures.h"
#include "report_output.h"
#include "scripted_prompter.h"
#include "test_db.h"
#include "test_registry.h"
#include "ui/window_registry.h"
#include "user_input.h"
#include "window_driving.h"

#include <QApplication>
#include <QComboBox>
#include <QLineEdit>
#include <QTableWidget>
#include <QTemporaryDir>
#include <QTest>

using machinery::HaulageWindow;
using H = HaulageWindow;
using platform::Db;
namespace fx = machinery_fixtures;
using namespace driving;

namespace {

// The site picker writes the first site; the query dialog hands back every
// stored line, by date, as code 5 lists them.
machinery::HaulageLinks haulageLinks(Db& db)
{
    // The links hold the database by reference, so it must outlive the window they are given to.
    // In the tests it is declared first.
    machinery::HaulageLinks l;
    l.pickSite = [](QWidget& window) { window.findChild<QComboBox*>(QStringLiteral("Cmb2"))->setEditText(fx::kSite); };
    l.pickHaulier = [](QWidget&) { return std::optional<QString>(fx::kHaulier); };
    l.query = [&db](QWidget&, dialogs::CallerWindow& caller, const QStringList&, const QStringList&) {
        // Emptied first, or a second 查找 would add its rows below the earlier ones.
        caller.clearGrid(QStringLiteral("MSH"));
        // Lines of the same day are ordered by number, which keeps the row positions used in the
        // tests fixed.
        const platform::Rows rows = db.query(QStringLiteral("SELECT 编号, 日期 FROM 运力明细表 ORDER BY 日期, 编号"));
        for (int i = 0; i < rows.size(); ++i)
            caller.appendGridRow(QStringLiteral("MSH"),
                                 {QString::number(i + 1), rows.at(i, 0).toString(), rows.at(i, 1).toString()});
    };
    return l;
}

// Into a text box, as the input method commits a Chinese text.
void typeChinese(H& window, const char* name, const QString& text)
{
    activate(window);
    auto* box = child<QLineEdit>(window, name);
    box->setFocus();
    // Selected so that the text replaces what the box holds.
    box->selectAll();
    typeCommitted(box, text);
}

// One line typed into the fields: origin, quantity, unit price and the paid flag.
void typeFields(H& window, const QString& origin, const QString& quantity, const QString& price, const QString& paid)
{
    // Haulier and site are not typed: this button and the one clicked last fill them through the
    // links.
    click(window, "CmdGys");
    typeChinese(window, "Txt2", origin);
    type(window, "Cmb1", QStringLiteral("自卸车"));
    typeChinese(window, "Txt3", QStringLiteral("工地"));
    typeText(window, "Txt4", quantity);
    // The price box is an editable list, so the keys go to its inner line edit. Its text is
    // selected first, so a price already there is replaced and not added to.
    auto* price3 = child<QComboBox>(window, "Cmb3");
    price3->setFocus();
    price3->lineEdit()->selectAll();
    QTest::keyClicks(price3->lineEdit(), price);
    chooseInList(window, "Cmb4", paid);
    click(window, "cmdgd");
}

// Counts the cash rows of the whole ledger, which starts empty in each test.
int ledgerRows(Db& db)
{
    return db.scalar(QStringLiteral("SELECT COUNT(*) FROM 资金流水表")).toInt();
}

} // namespace

class HaulageWindowTest : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void confirmSaveFindChangeSave();
    void aNumberNotReadAtAddIsToldBySave();
    void emptyFieldsAndLettersAreRefused();
    void aFigureOutOfRangeNamesItsField_data();
    void aFigureOutOfRangeNamesItsField();
    void voucherShowsThePrintingUser();
    void reachedFromItsMenu();
    void proposedAmountIsTypedOverAfterAClick();
    void aSiteTakenIntoCareIsSearched();
};

// 添加 while the numbers cannot be read: told, the box left empty; the
// line typed, confirmed and saved once they can, the save tells the number
// it took.
void HaulageWindowTest::aNumberNotReadAtAddIsToldBySave()
{
    TestDb t;
    fx::addSitesAndSuppliers(t.db());
    const common::Session session = fx::user();
    ScriptedPrompter prompter;
    H window(t.db(), prompter, session, haulageLinks(t.db()));
    showDialog(window);
    // With the counter table renamed away, reading a number fails while the rest of the database
    // keeps working. It gets its name back before the save, which has to draw a number.
    t->exec(QStringLiteral("ALTER TABLE 编号计数表 RENAME TO 编号计数表_暂离"));
    prompter.expectInform(common::kNumberNotRead);
    clickTool(window, "添加");
    QVERIFY2(prompter.done(), qPrintable(prompter.pending()));
    // The box stays empty and shows no made-up number.
    QCOMPARE(text(window, "Txt0"), QString());
    t->exec(QStringLiteral("ALTER TABLE 编号计数表_暂离 RENAME TO 编号计数表"));
    typeFields(window, QStringLiteral("砂场"), QStringLiteral("2"), QStringLiteral("150.5"), QStringLiteral("已付"));
    // Answering no ends the entry after this line, so no further number is asked for.
    prompter.expectAsk(H::kAskContinue, false);
    click(window, "Cmd3");
    // Nothing has been stored yet today, so the save must take serial 001.
    const QString number = QStringLiteral("YL") + t->serverToday().toString(QStringLiteral("yyMMdd")) + QStringLiteral("001");
    // The message with the number comes before the question about printing, and the prompter
    // expects them in this order. It appears because the user has not seen a number so far; the
    // tests where 添加 did show one expect only the question.
    prompter.expectInform(common::kSavedAsNumber.arg(number)).expectAsk(H::kAskPrint, false);
    clickTool(window, "保存");
    QVERIFY2(prompter.done(), qPrintable(prompter.pending() + prompter.transcript().join(u'/')));
    QCOMPARE(t->scalar(QStringLiteral("SELECT 编号 FROM 运力明细表")).toString(), number);
}

void HaulageWindowTest::confirmSaveFindChangeSave()
{
    TestDb t;
    fx::addSitesAndSuppliers(t.db());
    const common::Session session = fx::user();
    ScriptedPrompter prompter;
    H window(t.db(), prompter, session, haulageLinks(t.db()));
    showDialog(window);
    clickTool(window, "添加");
    // Only proposed at this point. The stored numbers are compared with it after the save.
    const QString first = text(window, "Txt0");
    QVERIFY(first.startsWith(QStringLiteral("YL")));
    typeFields(window, QStringLiteral("砂场"), QStringLiteral("2"), QStringLiteral("150.5"), QStringLiteral("已付"));
    // 2 × 150.5 = 301, shown without trailing zeros.
    QCOMPARE(text(window, "Txt6"), QStringLiteral("301"));
    // Yes starts another line: the fields are free again and the number box moves on by one.
    prompter.expectAsk(H::kAskContinue, true);
    click(window, "Cmd3");
    QCOMPARE(text(window, "Txt0"), common::NextSequenceNumber(first));
    typeFields(window, QStringLiteral("石场"), QStringLiteral("3"), QStringLiteral("100"), QStringLiteral("未付"));
    QCOMPARE(text(window, "Txt6"), QStringLiteral("300"));
    prompter.expectAsk(H::kAskContinue, false);
    click(window, "Cmd3");
    auto* grid = child<QTableWidget>(window, "MSH");
    QCOMPARE(grid->rowCount(), 2);
    // The remark was not typed, and the confirmed row shows 无 for it.
    QCOMPARE(cell(grid, 0, H::kColRemark), QStringLiteral("无"));
    prompter.expectAsk(H::kAskPrint, false);
    clickTool(window, "保存");
    QVERIFY2(prompter.done(), qPrintable(prompter.pending()));
    QCOMPARE(t->scalar(QStringLiteral("SELECT COUNT(*) FROM 运力明细表")).toInt(), 2);
    // Of the two lines only the first is paid, so one cash row of 301 is booked, in the column for
    // money going out.
    QCOMPARE(ledgerRows(t.db()), 1);
    QCOMPARE(t->scalar(QStringLiteral("SELECT 贷方金额 FROM 资金流水表")).toDouble(), 301.0);
    // The frame empties the window after a save; 查找 brings the lines back.
    QCOMPARE(grid->rowCount(), 0);
    // Looked up by its origin, because the emptied window no longer shows the number.
    const QString second = t->scalar(QStringLiteral("SELECT 编号 FROM 运力明细表 WHERE 始发地 = '石场'")).toString();
    QCOMPARE(second, common::NextSequenceNumber(first));

    clickTool(window, "查找");
    QCOMPARE(grid->rowCount(), 2);
    QCOMPARE(cell(grid, 1, H::kColNumber), second);
    QCOMPARE(cell(grid, 1, H::kColPaid), QStringLiteral("未付"));
    // Clicking a row brings it back into the fields for changing.
    clickCell(grid, 1, H::kColOrigin);
    QCOMPARE(text(window, "Txt2"), QStringLiteral("石场"));
    // 已付 stands above 未付 in the list.
    auto* paid = child<QComboBox>(window, "Cmb4");
    paid->setFocus();
    QTest::keyClick(paid, Qt::Key_Up);
    QCOMPARE(paid->currentText(), QStringLiteral("已付"));
    // With a row chosen, confirming writes the fields back to that row. No question is queued
    // here, because a change does not ask whether to go on to another line.
    click(window, "Cmd3");
    QCOMPARE(cell(grid, 1, H::kColPaid), QStringLiteral("已付"));
    prompter.expectAsk(H::kAskPrint, false);
    clickTool(window, "保存");
    QVERIFY2(prompter.done(), qPrintable(prompter.pending()));
    // The second line gains its cash row of 300. The first was saved again unchanged and is not
    // booked twice.
    QCOMPARE(ledgerRows(t.db()), 2);
    QCOMPARE(t->scalar(QStringLiteral("SELECT 贷方金额 FROM 资金流水表 WHERE 单据编号 = ?"), {second}).toDouble(), 300.0);
    // Still two lines: what 查找 brought back is updated, not stored again as new.
    QCOMPARE(t->scalar(QStringLiteral("SELECT COUNT(*) FROM 运力明细表")).toInt(), 2);
}

void HaulageWindowTest::emptyFieldsAndLettersAreRefused()
{
    TestDb t;
    fx::addSitesAndSuppliers(t.db());
    const common::Session session = fx::user();
    ScriptedPrompter prompter;
    H window(t.db(), prompter, session, haulageLinks(t.db()));
    showDialog(window);
    clickTool(window, "添加");
    // The date box shows its whole date.
    auto* day = child<QLineEdit>(window, "Txt1");
    QVERIFY(!day->text().isEmpty());
    // The box must be at least as wide as its text in its own font, plus 4 pixels for the edges,
    // or part of the date would be cut off.
    QVERIFY2(day->width() >= day->fontMetrics().horizontalAdvance(day->text()) + 4, qPrintable(QString::number(day->width())));
    // The digit is accepted and the letter refused with a message, so 2 stays in the box.
    prompter.expectInform(H::kDigitsOnly);
    typeText(window, "Txt4", QStringLiteral("2a"));
    QCOMPARE(text(window, "Txt4"), QStringLiteral("2"));
    prompter.expectInform(H::kFieldRequired.arg(QStringLiteral("始发地")));
    click(window, "Cmd3");
    // A refused confirmation adds no row, which leaves the grid empty for the next check: 保存
    // without lines.
    QCOMPARE(child<QTableWidget>(window, "MSH")->rowCount(), 0);
    prompter.expectInform(machinery::HaulageStore::kNoLines);
    clickTool(window, "保存");
    QVERIFY2(prompter.done(), qPrintable(prompter.pending()));

    // All but the vehicle: the message names it, the focus goes to it and
    // shades it.
    typeFields(window, QStringLiteral("砂场"), QStringLiteral("2"), QStringLiteral("150.5"), QStringLiteral("已付"));
    // Cleared after everything was filled in, so the vehicle is the only field missing.
    child<QComboBox>(window, "Cmb1")->lineEdit()->clear();
    prompter.expectInform(H::kFieldRequired.arg(QStringLiteral("运输工具")));
    click(window, "Cmd3");
    QVERIFY2(prompter.done(), qPrintable(prompter.pending()));
    auto* vehicle = child<QComboBox>(window, "Cmb1");
    QWidget* focused = window.focusWidget();
    // The focus may lie on the list itself or on the line edit inside it, so both are accepted.
    QVERIFY(focused == vehicle || vehicle->isAncestorOf(focused));
    QCOMPARE(vehicle->palette().color(QPalette::Base), QColor(0xEF, 0xEF, 0xEF));
    // One pasted as nothing but what shows nothing is none either.
    pasteInto(vehicle, QStringLiteral("\uFEFF\u200B"));
    prompter.expectInform(H::kFieldRequired.arg(QStringLiteral("运输工具")));
    click(window, "Cmd3");
    QVERIFY2(prompter.done(), qPrintable(prompter.pending() + prompter.transcript().join(u'\n')));
    QCOMPARE(child<QTableWidget>(window, "MSH")->rowCount(), 0);
}

void HaulageWindowTest::aFigureOutOfRangeNamesItsField_data()
{
    QTest::addColumn<QString>("quantity");
    QTest::addColumn<QString>("price");
    QTest::addColumn<QString>("message");
    QTest::addColumn<QString>("field");
    // The amount is out of range too, as 2000000000000 × 1 gives the same figure, yet the message
    // must name the quantity: the figures typed are judged before their product. The next row
    // shows the same for the price.
    QTest::newRow("数量") << "2000000000000" << "1" << "数量超出允许的范围，请检查！" << "Txt4";
    QTest::newRow("单价") << "1" << "2000000000000" << "单价超出允许的范围，请检查！" << "Cmb3";
    // Each figure is acceptable alone, but 2000000 × 1000000 = 2000000000000 is too large, so here
    // the amount is named.
    QTest::newRow("金额") << "2000000" << "1000000" << "金额超出允许的范围，请检查！" << "Txt6";
}

// 确认 of a figure the save would refuse says which one and takes the user
// there; the number box is the program's, not the user's.
void HaulageWindowTest::aFigureOutOfRangeNamesItsField()
{
    QFETCH(QString, quantity);
    QFETCH(QString, price);
    QFETCH(QString, message);
    QFETCH(QString, field);
    TestDb t;
    fx::addSitesAndSuppliers(t.db());
    const common::Session session = fx::user();
    ScriptedPrompter prompter;
    H window(t.db(), prompter, session, haulageLinks(t.db()));
    showDialog(window);
    clickTool(window, "添加");
    auto* number = child<QLineEdit>(window, "Txt0");
    const QString shown = number->text();
    QVERIFY(number->isReadOnly());
    // Sets the focus by hand and types a digit, to show that the box ignores keys even then.
    number->setFocus();
    QTest::keyClicks(number, QStringLiteral("9"));
    QCOMPARE(number->text(), shown);
    typeFields(window, QStringLiteral("砂场"), quantity, price, QStringLiteral("未付"));
    prompter.expectInform(message);
    click(window, "Cmd3");
    QVERIFY2(prompter.done(), qPrintable(prompter.pending()));
    QCOMPARE(child<QTableWidget>(window, "MSH")->rowCount(), 0);
    QWidget* named = child<QWidget>(window, qPrintable(field));
    QWidget* focused = window.focusWidget();
    // The name of the widget that has the focus is printed if the check fails, or none if there is
    // no such widget.
    QVERIFY2(focused == named || named->isAncestorOf(focused), qPrintable(focused ? focused->objectName() : QString("none")));
}

void HaulageWindowTest::voucherShowsThePrintingUser()
{
    ProgramShare share;
    QTemporaryDir folder;
    TestDb t;
    fx::addSitesAndSuppliers(t.db());
    const common::Session session = fx::user();
    std::vector<machinery::HaulageLine> lines = {fx::haulageLine(true, 300)};
    // Saved through the store and not typed, as this test is about printing. 查找 then brings the
    // line into the window.
    QVERIFY(machinery::HaulageStore(t.db(), session).save(lines).saved());
    ScriptedPrompter prompter;
    H window(t.db(), prompter, session, haulageLinks(t.db()));
    const QString pdf = folder.filePath(QStringLiteral("YLDj.pdf"));
    // Sends the voucher to a PDF in the temporary folder, so no printer is needed and its text can
    // be read back.
    window.setPrintOutput({common::ReportOutput::Kind::Pdf, pdf});
    showDialog(window);
    clickTool(window, "查找");
    // Printing first asks for the paper; the dialog is accepted as it stands.
    prompter.expectDialog(names::window::kPaperChoice, [](QDialog&) { return int(QDialog::Accepted); });
    clickTool(window, "打印");
    QVERIFY2(prompter.done(), qPrintable(prompter.pending()));
    const QString shown = pdfText(pdf);
    QVERIFY2(shown.contains(QStringLiteral("打印人：张三")), qPrintable(shown));
    QVERIFY2(shown.contains(lines[0].number), qPrintable(shown));
    // The paid line says 已付 under its caption 已付.
    QVERIFY2(shown.count(QStringLiteral("已付")) >= 2, qPrintable(shown));
}

// A user who ticked no site at login makes a site and takes it into his
// care: a haulage saved there is found by 查找 through the query dialog, and
// a search that finds nothing says so.
void HaulageWindowTest::aSiteTakenIntoCareIsSearched()
{
    TestDb t;
    fx::addSitesAndSuppliers(t.db());
    common::Session session = fx::user();
    session.sites.clear();
    // The user's row must exist with an empty GdList, since the next step adds the site to it.
    t->exec(QStringLiteral("INSERT INTO 用户表(PersonID, PersonName, GdList) VALUES (?, ?, '')"),
            {session.personId, session.personName});
    QVERIFY(masterdata::SitesStore(t.db(), session).addSiteToUser(fx::kOtherSite).ok);
    machinery::HaulageLine line = fx::haulageLine(true, 300, fx::kOtherSite);
    line.date = t->serverToday();
    std::vector<machinery::HaulageLine> lines = {line};
    QVERIFY(machinery::HaulageStore(t.db(), session).save(lines).saved());

    ScriptedPrompter prompter;
    app::WindowRegistry registry;
    machinery::registerMachineryWindows(registry);
    app::WindowContext context{session, t.db(), prompter, nullptr};
    // Created through the registry and not with haulageLinks, so 查找 opens the real query dialog.
    // The window is held by a unique_ptr declared last, and so goes before the objects it uses.
    std::unique_ptr<QWidget> created(registry.create(names::window::kHaulage, context));
    auto* window = qobject_cast<H*>(created.get());
    QVERIFY(window);
    showDialog(*window);
    const auto search = [](const QString& haulier) {
        // The haulier is captured by value, because this inner function runs only when the dialog
        // opens, after search has returned. A reference would dangle by then.
        return [haulier](QDialog& query) {
            showDialog(query);
            // An empty haulier leaves the field alone, so the search is not narrowed by it.
            if (!haulier.isEmpty())
                type(query, "Cmb0", haulier);
            click(query, "cmd10");
            return int(QDialog::Accepted);
        };
    };
    prompter.expectDialog(names::window::kQueryConditions, search({}));
    clickTool(*window, "查找");
    QVERIFY2(prompter.done(), qPrintable(prompter.pending() + prompter.transcript().join(u'\n')));
    QCOMPARE(child<QTableWidget>(*window, "MSH")->rowCount(), 1);
    QCOMPARE(cell(child<QTableWidget>(*window, "MSH"), 0, H::kColNumber), lines[0].number);

    // No line has this haulier. The dialog closes first and the message follows, so they are
    // queued in that order.
    prompter.expectDialog(names::window::kQueryConditions, search(QStringLiteral("无此运输商")))
        .expectInform(QStringLiteral("对不起，没有您要查询的结果！"));
    clickTool(*window, "查找");
    QVERIFY2(prompter.done(), qPrintable(prompter.pending()));
}

void HaulageWindowTest::reachedFromItsMenu()
{
    TestDb t;
    const common::Session session = fx::user();
    ScriptedPrompter prompter;
    app::WindowRegistry registry;
    machinery::registerMachineryWindows(registry);
    bool opened = false;
    // The prompter hands over the dialog without showing it to a user. The flag is set in here, so
    // it stays false if the command opens nothing or a window with another caption.
    prompter.expectDialog(H::kName, [&](QDialog& dialog) {
        opened = dialog.windowTitle() == H::kCaption;
        return int(QDialog::Accepted);
    });
    app::MainWindow main(t.db(), prompter, registry, {});
    // The user is logged in before the command runs, as the window opened by it works with his
    // session.
    main.logIn(session);
    main.runCommand(QStringLiteral("fileYL"));
    QVERIFY(opened);
    QVERIFY2(prompter.done(), qPrintable(prompter.pending()));
}

// 金额 follows quantity × unit price; clicked into, what it proposes is
// selected and the figure typed replaces it, while a figure typed there
// stays as the user typed it.
void HaulageWindowTest::proposedAmountIsTypedOverAfterAClick()
{
    TestDb t;
    fx::addSitesAndSuppliers(t.db());
    const common::Session session = fx::user();
    ScriptedPrompter prompter;
    H window(t.db(), prompter, session, haulageLinks(t.db()));
    showDialog(window);
    clickTool(window, "添加");
    // The amount proposed is 2500 × 10 = 25000.
    typeFields(window, QStringLiteral("砂场"), QStringLiteral("2500"), QStringLiteral("10"), QStringLiteral("已付"));
    auto* amount = child<QLineEdit>(window, "Txt6");
    QCOMPARE(amount->text(), QStringLiteral("25000"));
    // The window must be active for the clicks to move the focus as they do for a user.
    QApplication::setActiveWindow(&window);
    // The click selects the whole proposal, so the 9 replaces 25000 and is not put in among its
    // digits.
    QTest::mouseClick(amount, Qt::LeftButton, {}, amount->rect().center());
    QTest::keyClicks(amount, QStringLiteral("9"));
    QCOMPARE(amount->text(), QStringLiteral("9"));
    // Leaves the box and comes back. The 9 is now the user's own figure, so the click must not
    // select it: the 0 is added behind it and gives 90. Had it been selected, only 0 would be
    // left.
    QTest::mouseClick(child<QLineEdit>(window, "Txt4"), Qt::LeftButton);
    QTest::mouseClick(amount, Qt::LeftButton, {}, amount->rect().center());
    QTest::keyClicks(amount, QStringLiteral("0"));
    QCOMPARE(amount->text(), QStringLiteral("90"));
    QVERIFY2(prompter.done(), qPrintable(prompter.pending()));
}

QUARROW_TEST(HaulageWindowTest)
#include "haulage_window_test.moc"
