/*
 * Drives the contract and party windows as a user would, with keys, clicks on tools, list arrows
 * and menus, and checks the fields on screen as well as the rows and files left behind. Questions,
 * notices and dialogs go to a ScriptedPrompter: a test states what it expects, with the answer,
 * before the action that triggers it, and then asks whether everything expected has come. The pick
 * lists are replaced by callbacks that fill in fixed names. Documents go to temporary folders, and
 * the transfer test talks to a local FTP server.
 */
#include "app/main_window.h"
#include "contracts/contract_window.h"
#include "contracts/contracts_windows.h"
#include "contracts/party_window.h"
#include "dialogs/caller_window.h"
#include "dialogs/query_conditions_dialog.h"
#include "ui/line_grid.h"
#include "ui/window_registry.h"

#include "contract_fixtures.h"
#include "local_ftp_server.h"
#include "report_output.h"
#include "scripted_prompter.h"
#include "test_db.h"
#include "test_registry.h"
#include "window_driving.h"

#include <QClipboard>
#include <QComboBox>
#include <QLabel>
#include <QTemporaryDir>
#include <QTest>
#include <QMenu>
#include <QStyleOptionToolButton>
#include <QTimer>
#include <QToolButton>

using contracts::ContractRegister;
using namespace contract_fixtures;
using namespace driving;

namespace {

// The pick lists as the dialogs would answer: the site, and each party's
// block with its number.
contracts::ContractLinks pickers()
{
    // The callbacks write into the window's fields by their object names, as the dialogs do. The
    // party ones also return the party's number, which the window stores with the contract, so a
    // test that saves needs FBS001 and FBS002 in the database first.
    contracts::ContractLinks l;
    l.pickSite = [](QWidget& window) { window.findChild<QComboBox*>("Cmb1")->setEditText(kSite); };
    l.pickPartyA = [](QWidget& window) {
        window.findChild<QComboBox*>("Cmb2")->setEditText(kCompany);
        window.findChild<QLineEdit*>("Txt11")->setText("李法人");
        return std::optional<QString>("FBS001");
    };
    l.pickPartyB = [](QWidget& window) {
        window.findChild<QComboBox*>("Cmb3")->setEditText(kBuilder);
        return std::optional<QString>("FBS002");
    };
    return l;
}

QTableWidget* grid(QWidget& window)
{
    return child<QTableWidget>(window, "MSH");
}

// The tool is checked first, since a click on a disabled one does nothing and the test would fail
// later at a less telling place. A failed check leaves this helper and not the test that called
// it.
void pressTool(QWidget& window, const char* caption)
{
    QVERIFY2(toolEnabled(window, caption), caption);
    clickTool(window, caption);
}

// 扫描件's entry chosen as a user chooses it: a click on the button's
// arrow drops its menu down, a click on the entry.
void chooseText(QWidget& window, const QString& entry)
{
    auto* button = child<QToolButton>(window, "扫描件");
    // The timer has to be set before the click. The open menu runs its own event loop inside the
    // click, so code after the click would not run until the menu was closed; the timer fires
    // within that loop and finds the menu as the active popup.
    QTimer::singleShot(0, [entry] {
        auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
        if (!menu) {
            qWarning("扫描件 shows no menu");
            return;
        }
        for (QAction* action : menu->actions())
            if (action->text() == entry)
                QTest::mouseClick(menu, Qt::LeftButton, {}, menu->actionGeometry(action).center());
    });
    // The button's own way to fill this option is not public, so it is built by hand. The style
    // needs the popup features to set the arrow apart from the rest of the button; a click on the
    // wrong part would not drop the menu.
    QStyleOptionToolButton option;
    option.initFrom(button);
    option.subControls = QStyle::SC_ToolButton | QStyle::SC_ToolButtonMenu;
    option.features = QStyleOptionToolButton::MenuButtonPopup | QStyleOptionToolButton::HasMenu;
    const QRect arrow = button->style()->subControlRect(QStyle::CC_ToolButton, &option, QStyle::SC_ToolButtonMenu, button);
    QTest::mouseClick(button, Qt::LeftButton, {}, arrow.center());
    QCoreApplication::processEvents();
}

} // namespace

class ContractWindowTest : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void menuRowsOpenTheWindows();
    void workItemsByKeys();
    void addedContractIsSavedFoundAndShown();
    void partiesAreAddedAndPrinted();
    void partyFoundByTheQueryIsChanged();
    void partyFieldsTakeTypingOnlyWithAPartyOpen();
    void textMenuAndItsTransferStrip();
    void closedFieldLooksClosedAndTakesNoPaste();
};

// The commands are run in the main window after a login, with the registry that
// registerContractWindows filled, so the test covers the way from a menu row to its window.
void ContractWindowTest::menuRowsOpenTheWindows()
{
    TestDb t(TestDb::Content::Seeded);
    ScriptedPrompter prompter;
    app::WindowRegistry registry;
    contracts::registerContractWindows(registry);
    const common::Session session = user();
    app::MainWindow main(t.db(), prompter, registry, {});
    main.logIn(session);
    for (const auto& [command, name] : {std::pair{"mnu_GcHt", ContractRegister::kName},
                                        std::pair{"mnu_HtZt", contracts::PartyWindow::kName}}) {
        // Set anew for each command, so a failure names the command whose window did not open. The
        // window is rejected at once, as showing up is what matters here.
        bool seen = false;
        prompter.expectDialog(name, [&](QDialog& window) {
            seen = true;
            return int(QDialog::Rejected);
        });
        main.runCommand(QString::fromUtf8(command));
        QVERIFY2(seen, command);
    }
    QVERIFY2(prompter.done(), qPrintable(prompter.pending()));
}

// Enter walks along the line, quantity and price take digits only, the
// line amount and the contract amount follow, 增加行 and 删除行 change the
// lines and the amount.
void ContractWindowTest::workItemsByKeys()
{
    TestDb t;
    ScriptedPrompter prompter;
    const common::Session session = user();
    ContractRegister window(t.db(), prompter, session, pickers());
    showDialog(window);
    // The empty lines are there as soon as the window opens, before 添加 is pressed.
    QCOMPARE(window.lineGrid().lineCount(), ContractRegister::kLineRows);
    pressTool(window, "添加");
    QTableWidget* lines = grid(window);
    // The entry ends in the name, and the editor must then stand in the next column without a
    // click. The same holds from quantity to price.
    typeIntoCell(lines, 0, 1, "瓦工");
    QCOMPARE(window.lineGrid().editorColumn(), int(ContractRegister::kColQuantity));
    typeIntoCell(lines, 0, 2, "10");
    QCOMPARE(window.lineGrid().editorColumn(), int(ContractRegister::kColPrice));
    // The notice is expected before the key is sent, because it comes up while the key is handled.
    // The letter must not stay in the editor: "25" typed next has to give 10 × 25 = 250, for the
    // line and for the contract.
    prompter.expectInform(ContractRegister::kDigitsOnly);
    QTest::keyClicks(window.lineGrid().editor(), "a");
    QVERIFY2(prompter.done(), qPrintable(prompter.pending()));
    QTest::keyClicks(window.lineGrid().editor(), "25");
    QTest::keyClick(window.lineGrid().editor(), Qt::Key_Return);
    QCOMPARE(cell(lines, 0, ContractRegister::kColAmount), QStringLiteral("250"));
    QCOMPARE(text(window, "Txt19"), QStringLiteral("250"));

    // An amount may be typed without quantity and price, and counts as typed: 250 + 50 = 300.
    typeIntoCell(lines, 1, 1, "木工");
    typeIntoCell(lines, 1, 5, "50");
    // A line below the first without a name does not count.
    typeIntoCell(lines, 3, 1, "油漆工");
    // This is the fourth line, and the third has no name, so its 1000 stays out and the contract
    // amount is still 300, as in the store's rule for a save.
    typeIntoCell(lines, 3, 5, "1000");
    QCOMPARE(text(window, "Txt19"), QStringLiteral("300"));

    // The added line goes to the end and gets the next number in column 0.
    click(window, "CmdADDRow");
    QCOMPARE(window.lineGrid().lineCount(), ContractRegister::kLineRows + 1);
    QCOMPARE(cell(lines, ContractRegister::kLineRows, 0), QString::number(ContractRegister::kLineRows + 1));
    clickCell(lines, 0, 0);
    click(window, "CmbDeleteRow");
    QCOMPARE(window.lineGrid().lineCount(), ContractRegister::kLineRows);
    QCOMPARE(cell(lines, 0, 1), QStringLiteral("木工"));
    QCOMPARE(cell(lines, 0, 0), QStringLiteral("1"));
    QCOMPARE(text(window, "Txt19"), QStringLiteral("50"));
}

// 添加 → site and parties → items → 保存 (the sub-contract's text made
// and opened) → 查询 → the contract shown with its review state.
void ContractWindowTest::addedContractIsSavedFoundAndShown()
{
    TestDb t;
    addParties(t.db());
    // With level 1 the save announces that the contract waits for its review; with level 0 another
    // notice would come, as the transfer test shows.
    setLevel(t.db(), 1);
    // The window writes the contract's text below this folder, so the file can be checked there
    // and is removed with it.
    QTemporaryDir root;
    ScriptedPrompter prompter;
    const common::Session session = user();
    ContractRegister window(t.db(), prompter, session, pickers(), nullptr, root.path(), checkoutFolder());
    showDialog(window);
    pressTool(window, "添加");
    // The number is on screen as soon as a contract is begun. The checks after the save look the
    // row and the file up by it, so the contract must be stored under the number shown.
    const QString number = text(window, "Txt0");
    QVERIFY(number.startsWith("FBHT"));
    QCOMPARE(text(window, "Txt20"), kMaker);
    chooseInList(window, "Cmb0", contracts::kSubcontract);
    click(window, "cmdgd");
    // The arrows of 甲方 and 乙方 open their pickers, as the "..." beside them do.
    clickArrow(child<QComboBox>(window, "Cmb2"));
    clickArrow(child<QComboBox>(window, "Cmb3"));
    // The combo box must not drop its own list as well, or it would cover the name the picker has
    // just filled in.
    QVERIFY(!child<QComboBox>(window, "Cmb3")->view()->isVisible());
    QCOMPARE(text(window, "Cmb3"), kBuilder);
    QCOMPARE(text(window, "Txt11"), QStringLiteral("李法人"));
    typeText(window, "Txt18", "80");
    typeText(window, "Txt7", "500");
    QTableWidget* lines = grid(window);
    typeIntoCell(lines, 0, 1, "瓦工");
    typeIntoCell(lines, 0, 2, "10");
    typeIntoCell(lines, 0, 3, "25");
    // The cell editor is closed before the save, so that no cell is still in entry when 保存 is
    // pressed.
    window.lineGrid().closeEditor();

    // Saved, waiting for its review; its text opens when the user asks.
    prompter.expectInform(ContractRegister::kSavedForReview)
        .expectAsk(ContractRegister::kAskOpenText, true)
        .expectOpenUrl("Contract/" + number + ".docx");
    // The save, the making of the text and the question about opening it run within this one
    // press, which is why their answers had to be scripted first.
    pressTool(window, "保存");
    QVERIFY2(prompter.done(), qPrintable(prompter.pending()));
    // 10 × 25 = 250 was worked out by the grid, and FBS002 is what the picker returned; neither
    // was typed.
    QCOMPARE(column(t.db(), number, "合同金额").toDouble(), 250.0);
    QCOMPARE(column(t.db(), number, "乙方编号").toString(), QStringLiteral("FBS002"));
    QVERIFY(QFileInfo::exists(root.path() + "/Contract/" + number + ".docx"));

    // The query runs with the conditions the dialog opens with, and these must already find the
    // contract just saved. The dialog's own result is handed back, so the window goes on as after
    // a real query.
    prompter.expectDialog(contracts::ContractQueryDialog::kName, [](QDialog& dialog) {
        click(dialog, "Button1");
        return dialog.result();
    });
    pressTool(window, "查询");
    QTableWidget* list = child<QTableWidget>(window, "MSF");
    QCOMPARE(list->rowCount(), 1);
    QCOMPARE(cell(list, 0, 1), number);
    // The point is in the coordinates of the list's viewport, so the clicks go there and not to
    // the table itself. Events still waiting are run before the fields are read.
    const QPoint at = list->visualRect(list->model()->index(0, 1)).center();
    QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, at);
    QTest::mouseDClick(list->viewport(), Qt::LeftButton, {}, at);
    QCoreApplication::processEvents();
    QCOMPARE(text(window, "Txt0"), number);
    QCOMPARE(text(window, "Cmb3"), kBuilder);
    QCOMPARE(text(window, "TxtSh0"), QStringLiteral("未审核"));
    QCOMPARE(cell(lines, 0, 1), QStringLiteral("瓦工"));
    // Nobody has passed the contract and the user is its maker, so it may still be changed.
    QVERIFY(toolEnabled(window, "保存"));
    QVERIFY2(prompter.done(), qPrintable(prompter.pending()));
    window.reject();
}

void ContractWindowTest::partiesAreAddedAndPrinted()
{
    TestDb t;
    ProgramShare share;
    ScriptedPrompter prompter;
    const common::Session session = user();
    contracts::PartyWindow window(t.db(), prompter, session, {}, nullptr, [] { return true; });
    QTemporaryDir out;
    // Printing goes to a PDF file whose text can be read back below.
    window.setPrintOutput({common::ReportOutput::Kind::Pdf, out.path() + "/FBSmx.pdf"});
    showDialog(window);
    window.command("添加");
    QCOMPARE(text(window, "Txt10"), QStringLiteral("FBS001"));
    typeCommitted(child<QLineEdit>(window, "Txt11"), "宏达劳务");
    typeText(window, "Txt12", "Wang");
    typeText(window, "Txt13", "Boss");
    typeText(window, "Txt15", "0571-88");
    // Answering no ends the entry after this party, so no further one is begun and the list shows
    // the one row.
    prompter.expectAsk(contracts::PartyWindow::kAskNext, false);
    window.command("保存");
    QVERIFY2(prompter.done(), qPrintable(prompter.pending()));
    QTableWidget* list = child<QTableWidget>(window, "MSFZT");
    QCOMPARE(list->rowCount(), 1);
    QCOMPARE(cell(list, 0, 1), QStringLiteral("宏达劳务"));

    // A required field left empty is named and nothing is stored.
    clickCell(list, 0, 1);
    typeText(window, "Txt15", "");
    prompter.expectInform(contracts::PartyStore::kPhoneRequired);
    window.command("保存");
    QCOMPARE(t->scalar("SELECT 电话 FROM 分包商").toString(), QStringLiteral("0571-88"));

    // The corrected row shows as saved, also when the next party is begun.
    typeText(window, "Txt15", "0571-99");
    auto* name = child<QLineEdit>(window, "Txt11");
    // Emptied first, so the new name replaces the old one and is not added to it.
    name->clear();
    typeCommitted(name, "宏达劳务公司");
    // Answering yes begins the next party at once. Its number FBS002 stands in the field though it
    // has not been saved, and the list must still hold one row, with the corrected name and phone.
    prompter.expectAsk(contracts::PartyWindow::kAskNext, true);
    window.command("保存");
    QVERIFY2(prompter.done(), qPrintable(prompter.pending()));
    QCOMPARE(list->rowCount(), 1);
    QCOMPARE(cell(list, 0, 1), QStringLiteral("宏达劳务公司"));
    QCOMPARE(cell(list, 0, 2), QStringLiteral("0571-99"));
    QCOMPARE(text(window, "Txt10"), QStringLiteral("FBS002"));

    window.command("打印");
    QVERIFY2(prompter.done(), qPrintable(prompter.pending()));
    // The printed list has to carry the corrected name, so it is made from the party as last
    // saved.
    const QString printed = pdfText(out.path() + "/FBSmx.pdf");
    QVERIFY2(printed.contains(QStringLiteral("合同主体明细表")) && printed.contains(QStringLiteral("FBS001"))
                 && printed.contains(QStringLiteral("宏达劳务公司")),
             qPrintable(printed));
    window.reject();
}

// Typed with no party added or shown, a field's text would go nowhere:
// the fields take none as the window opens, after a save answered 否 to
// the next, after 刷新 and after a delete.
void ContractWindowTest::partyFieldsTakeTypingOnlyWithAPartyOpen()
{
    TestDb t;
    ScriptedPrompter prompter;
    const common::Session session = user();
    contracts::PartyWindow window(t.db(), prompter, session, {}, nullptr, [] { return true; });
    showDialog(window);
    auto* name = child<QLineEdit>(window, "Txt11");
    auto* bar = child<QToolBar>(window, "Tobar1");
    // Clicks the tool on the bar itself rather than running the command directly, so the fields
    // open and close as they do for a user.
    const auto press = [&](const char* caption) {
        QTest::mouseClick(bar->widgetForAction(bar->findChild<QAction*>(QString::fromUtf8(caption))), Qt::LeftButton);
    };
    // Sends keys to the name field and reports whether its text changed. The former text is put
    // back, so trying the field leaves the party's name as it was for the steps that follow.
    const auto takesTyping = [&] {
        const QString before = name->text();
        name->setFocus(Qt::MouseFocusReason);
        QTest::keyClicks(name, QStringLiteral("12"));
        const bool took = name->text() != before;
        name->setText(before);
        return took;
    };
    QVERIFY(!takesTyping());
    press("添加");
    QVERIFY(takesTyping());
    typeCommitted(name, "宏达劳务");
    typeText(window, "Txt12", "Wang");
    typeText(window, "Txt13", "Boss");
    typeText(window, "Txt15", "0571-88");
    prompter.expectAsk(contracts::PartyWindow::kAskNext, false);
    press("保存");
    QVERIFY2(prompter.done(), qPrintable(prompter.pending()));
    // The answer no leaves no party open, although the one just saved is in the list.
    QVERIFY(!takesTyping());

    QTableWidget* list = child<QTableWidget>(window, "MSFZT");
    clickCell(list, 0, 1);
    QVERIFY(takesTyping());
    // 刷新 closes the party again, so the row has to be clicked once more before there is one to
    // delete.
    press("刷新");
    QVERIFY(!takesTyping());
    clickCell(list, 0, 1);
    prompter.expectAsk(contracts::PartyWindow::kAskDelete, true);
    press("删除");
    QVERIFY2(prompter.done(), qPrintable(prompter.pending()));
    // The party is gone from the table as well, and with none open the fields must be closed
    // again.
    QCOMPARE(t->scalar("SELECT COUNT(*) FROM 分包商").toInt(), 0);
    QVERIFY(!takesTyping());
}

// 查询 with caller code 6 writes the party found into the fields; 保存 then
// changes that party.
void ContractWindowTest::partyFoundByTheQueryIsChanged()
{
    TestDb t;
    addParties(t.db());
    ScriptedPrompter prompter;
    common::Session session = user();
    app::WindowRegistry registry;
    contracts::PartyWindowLinks links;
    // The link captures the database, session, registry and prompter by reference. They are
    // declared before the window, so they outlive it.
    links.query = [&](QWidget& window) {
        app::WindowContext context{session, t.db(), prompter, &window};
        dialogs::WidgetCallerWindow caller(window);
        dialogs::QueryConditionsDialog::query(context, names::query_conditions::kContractParties, caller, registry);
    };
    contracts::PartyWindow window(t.db(), prompter, session, links);
    showDialog(window);
    // The other conditions are cleared so that the name alone decides, and one party can match.
    // The cast relies on the expected name, which belongs to this dialog class. A failed query is
    // answered as a cancelled dialog, and the fields would then stay empty.
    prompter.expectDialog(dialogs::QueryConditionsDialog::kName, [](QDialog& dialog) {
        child<QLineEdit>(dialog, "Txt5")->clear();
        child<QComboBox>(dialog, "Cmb2")->setEditText(QString());
        child<QComboBox>(dialog, "Cmb3")->setEditText(kBuilder);
        return static_cast<dialogs::QueryConditionsDialog&>(dialog).runQuery() ? int(QDialog::Accepted)
                                                                               : int(QDialog::Rejected);
    });
    window.command("查询");
    QCOMPARE(text(window, "Txt10"), QStringLiteral("FBS002"));
    QCOMPARE(text(window, "Txt11"), kBuilder);
    typeText(window, "Txt15", "0574-66");
    prompter.expectAsk(contracts::PartyWindow::kAskNext, false);
    window.command("保存");
    QVERIFY2(prompter.done(), qPrintable(prompter.pending()));
    QCOMPARE(t->scalar("SELECT 电话 FROM 分包商 WHERE 编号 = 'FBS002'").toString(), QStringLiteral("0574-66"));
    // Still two parties: the save has changed the one found and not added a third.
    QCOMPARE(t->scalar("SELECT COUNT(*) FROM 分包商").toInt(), 2);
}

// 扫描件 on an empty window asks for a contract (an upload for its maker)
// first, the strip Cd unseen; a saved sub-contract found again goes up to the FTP host by its
// 上传合同文本 and comes back by 下载合同文本, the strip put away after each
// with its last stage; a text the host does not hold is said so.
void ContractWindowTest::textMenuAndItsTransferStrip()
{
    TestDb t;
    addParties(t.db());
    // At level 0 no review is awaited, so the save further down gives the plain notice instead of
    // the one about waiting.
    setLevel(t.db(), 0);
    LocalFtpServer server(false);
    // Any host already stored is removed, so the transfers can go to the local server and nowhere
    // else. The port is known only once that server runs, and is therefore passed in.
    t->exec("DELETE FROM Ftp");
    t->exec("INSERT INTO Ftp(FtpHost, FtpUrl, FtpName, FtpPassword, FtpPort, FtpAllowPlain) "
            "VALUES ('127.0.0.1', '', 'contract', 'pass 1', ?, 1)",
            {QString::number(server.port())});
    QTemporaryDir root;
    ScriptedPrompter prompter;
    const common::Session session = user();
    ContractRegister window(t.db(), prompter, session, pickers(), nullptr, root.path(), checkoutFolder());
    showDialog(window);
    auto* strip = child<QPushButton>(window, "Cd");
    // (An upload asks for the contract's maker first: the empty window has none.)
    const std::pair<QString, QString> refusals[] = {{admin::kOpenText, admin::ContractTextFiles::kNoContract},
                                                    {admin::kDownloadText, admin::ContractTextFiles::kNoContract},
                                                    {admin::kUploadText, admin::ContractTextFiles::kNotMaker}};
    // Each refusal has to come before any transfer begins, so the strip must still be hidden after
    // it.
    for (const auto& [entry, refusal] : refusals) {
        prompter.expectInform(refusal);
        chooseText(window, entry);
        QVERIFY2(prompter.done(), qPrintable(entry + prompter.pending()));
        QVERIFY(!strip->isVisible());
    }

    pressTool(window, "添加");
    const QString number = text(window, "Txt0");
    chooseInList(window, "Cmb0", contracts::kSubcontract);
    click(window, "cmdgd");
    clickArrow(child<QComboBox>(window, "Cmb2"));
    clickArrow(child<QComboBox>(window, "Cmb3"));
    typeText(window, "Txt18", "80");
    typeIntoCell(grid(window), 0, 1, "瓦工");
    window.lineGrid().closeEditor();
    prompter.expectInform(ContractRegister::kSaved)
        .expectAsk(ContractRegister::kAskOpenText, true)
        .expectOpenUrl("Contract/" + number + ".docx");
    pressTool(window, "保存");
    QVERIFY2(prompter.done(), qPrintable(prompter.pending()));
    prompter.expectDialog(contracts::ContractQueryDialog::kName, [](QDialog& dialog) {
        click(dialog, "Button1");
        return dialog.result();
    });
    // The save has to be followed by a query, because the menu entries work on the contract shown
    // in the window; the double click on its row shows it.
    pressTool(window, "查询");
    QTableWidget* list = child<QTableWidget>(window, "MSF");
    const QPoint at = list->visualRect(list->model()->index(0, 1)).center();
    QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, at);
    QTest::mouseDClick(list->viewport(), Qt::LeftButton, {}, at);
    QCoreApplication::processEvents();
    QCOMPARE(text(window, "Txt0"), number);

    // The upload asks nothing, so its result is read from the file at the server and from the
    // strip, which is hidden again but keeps its last text.
    chooseText(window, admin::kUploadText);
    QVERIFY2(prompter.done(), qPrintable(prompter.pending()));
    QVERIFY(QFileInfo::exists(server.home() + "/Contract/" + number + ".docx"));
    QVERIFY(!strip->isVisible());
    QCOMPARE(strip->text(), admin::kUploaded);

    // The download lands in ContractDown, while the save wrote its text to Contract. A file found
    // there can't be the one left by the save.
    prompter.expectOpenUrl("ContractDown/" + number + ".docx");
    chooseText(window, admin::kDownloadText);
    QVERIFY2(prompter.done(), qPrintable(prompter.pending()));
    QVERIFY(QFileInfo::exists(root.path() + "/ContractDown/" + number + ".docx"));
    QVERIFY(!strip->isVisible());

    // The text is removed at the server after it has been fetched once, so the next download meets
    // a host that works but lacks the file. No opening is expected this time, just the notice.
    QFile::remove(server.home() + "/Contract/" + number + ".docx");
    prompter.expectInform(admin::ContractTextFiles::kRemoteMissing);
    chooseText(window, admin::kDownloadText);
    QVERIFY2(prompter.done(), qPrintable(prompter.pending()));
    window.reject();
}

// The number the register gives takes no typing: it shows grey as its
// caption does, and a paste after a click on it lands nowhere, not in the
// field the user was in.
void ContractWindowTest::closedFieldLooksClosedAndTakesNoPaste()
{
    TestDb t;
    ScriptedPrompter prompter;
    const common::Session session = user();
    contracts::PartyWindow window(t.db(), prompter, session, {}, nullptr, [] { return true; });
    common::guardEntry(window, prompter);
    showDialog(window);
    window.command("添加");
    auto* number = child<QLineEdit>(window, "Txt10");
    auto* name = child<QLineEdit>(window, "Txt11");
    // The colour is taken from the picture of the field, 4 pixels from its right edge at half
    // height. The texts used here are short and start at the left, so the point shows the
    // background and not a letter.
    const auto background = [](QLineEdit* field) {
        return field->grab().toImage().pixelColor(field->width() - 4, field->height() / 2);
    };
    // The user is in the name field first, so a paste that went astray would have somewhere to
    // land.
    QTest::mouseClick(name, Qt::LeftButton);
    QTest::keyClicks(name, "Hongda");
    QCOMPARE(background(name), QColor(0xEF, 0xEF, 0xEF));
    QVERIFY2(background(number) != QColor(Qt::white), qPrintable(background(number).name()));
    // The closed field must take the window's own background from the palette, so it still fits if
    // the palette changes.
    QCOMPARE(background(number), window.palette().color(QPalette::Window));

    QApplication::clipboard()->setText(QStringLiteral("55建华水泥厂"));
    QTest::mouseClick(number, Qt::LeftButton);
    // The keys go to whatever holds the focus after the click, or to the window if nothing does.
    // Sent straight to the closed field, they would not show whether the name field had kept the
    // focus.
    QTest::keyClick(QApplication::focusWidget() ? QApplication::focusWidget() : static_cast<QWidget*>(&window),
                    Qt::Key_V, Qt::ControlModifier);
    // Both texts have to be unchanged: the name would have taken the paste had it kept the focus,
    // and the number had it accepted entry.
    QCOMPARE(name->text(), QStringLiteral("Hongda"));
    QCOMPARE(number->text(), QStringLiteral("FBS001"));
    window.reject();
}

QUARROW_TEST(ContractWindowTest)
#include "contract_window_test.moc"
