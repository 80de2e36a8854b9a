/*
 * Drives CounterpartWindow with simulated keys and mouse clicks, and checks its grid, exported
 * workbook and printed PDF against rows put into a test database. The unit type in field 0 comes
 * first, because it decides whether the contract field or the print button shows; then field 1
 * takes the name and Cmd0 runs the query. Messages, questions and file choices are answered by a
 * ScriptedPrompter, so an expectation has to be scripted before the action that raises it. The
 * closing check on done() fails a test whose scripted prompts were not all used up.
 */
#include "counterpart_fixtures.h"
#include "app/main_window.h"
#include "contracts/contracts_windows.h"
#include "contracts/counterpart_window.h"
#include "common/save_protocol.h"
#include "platform/xlsx.h"
#include "report_output.h"
#include "scripted_prompter.h"
#include "test_db.h"
#include "test_registry.h"
#include "ui/window_registry.h"
#include "window_driving.h"

#include <QAbstractItemView>
#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QFileInfo>
#include <QLabel>
#include <QPushButton>
#include <QTableWidget>
#include <QTemporaryDir>
#include <QTest>

#include <stdexcept>

namespace cf = counterpart_fixtures;
using contracts::CounterpartWindow;

namespace {

const QString kLedgerContract = contract_payment_fixtures::kPaid;

// Finds a field by its object name, so index 1 gives CmbTj1. The tests use 0 for the unit type, 1
// for the name and 3 for the contract. A missing field gives null, and the helpers here use the
// result without a check.
QComboBox* counterpartField(QWidget& window, int i)
{
    return window.findChild<QComboBox*>(QStringLiteral("CmbTj%1").arg(i));
}

// As the user picks an item from the type list with the arrow keys.
void chooseUnitType(QWidget& window, const QString& type)
{
    // Keys go to the box directly, and each press moves one entry, so the window also sees the
    // types passed on the way.
    QComboBox* box = counterpartField(window, 0);
    box->setFocus(Qt::TabFocusReason);
    // From index 0 to a target of 2 this presses Down twice. A type not in the list gives -1; the
    // limit of four presses then ends the loop, and no failure is reported here.
    const int target = box->findText(type);
    for (int i = 0; i < 4 && box->currentIndex() != target; ++i)
        QTest::keyClick(box, box->currentIndex() < target ? Qt::Key_Down : Qt::Key_Up);
}

// Enters the field with a real click on its line edit, because the window's checks on entering a
// field are what several tests wait for. Processing events afterwards lets work queued by the
// click run before the caller goes on.
void enterCounterpartField(QWidget& window, int i)
{
    QTest::mouseClick(counterpartField(window, i)->lineEdit(), Qt::LeftButton);
    QCoreApplication::processEvents();
}

void typeIntoCounterpart(QWidget& window, int i, const QString& text)
{
    enterCounterpartField(window, i);
    // Selecting everything first makes the typed text replace what the field held instead of being
    // added to it.
    counterpartField(window, i)->lineEdit()->selectAll();
    typeCommitted(counterpartField(window, i)->lineEdit(), text);
}

// 查询 of the payables to the fixtures' supplier, as the user asks for it.
void askForSupplierPayables(QWidget& window)
{
    // The type has to be chosen before the name: entering the name field without a type raises a
    // message, as checksInTheirOrder shows.
    chooseUnitType(window, contracts::kUnitSupplier);
    typeIntoCounterpart(window, 1, cf::kSupplier);
    driving::click(window, "Cmd0");
}

// Collects one row from left to right as text, so that a test can compare a whole row with a
// single list.
QStringList ledgerGridRow(QTableWidget* grid, int row)
{
    QStringList cells;
    for (int c = 0; c < grid->columnCount(); ++c)
        cells << driving::cell(grid, row, c);
    return cells;
}

// Shows and activates itself on construction, because isVisible() is false for every child of a
// hidden window and keyboard focus needs an active one.
struct CounterpartTestWindow : CounterpartWindow {
    CounterpartTestWindow(platform::Db& db, platform::Prompter& prompter, const common::Session& session)
        : CounterpartWindow(db, prompter, session, {})
    {
        show();
        // A window not exposed in time gives only a warning. The test goes on, and a later check
        // on visibility or focus is then the one likely to fail.
        if (!QTest::qWaitForWindowExposed(this))
            qWarning("window not exposed");
        activateWindow();
    }
};

} // namespace

// Each slot builds its own database, prompter and window, so no slot depends on what another one
// left behind.
class CounterpartWindowTest : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void checksInTheirOrder();
    void typeDecidesTheEntries();
    void subcontractorLedgerFromTheMenu();
    void supplierPayablesExportAndPrint();
    void supplierPayablesReadFailureIsSaid();
    void payablesNotWrittenForTheReportAreNotPrinted();
    void anExportThatFailsOtherwiseSaysSo();
    void namesListByMouseAndTheWindowKeepsItsSize();
};

// Opens a drop-down with a click on its arrow and clicks the entry.
static void chooseWithTheMouse(QComboBox* combo, const QString& entry)
{
    // Six pixels from the right edge and at half height is the arrow. These boxes are editable, so
    // a click further left would land in the text and open no list.
    QTest::mouseClick(combo, Qt::LeftButton, {}, QPoint(combo->width() - 6, combo->height() / 2));
    QAbstractItemView* view = combo->view();
    // A failed check in this helper returns from the helper only; the calling test runs on to its
    // own checks.
    QTRY_VERIFY(view->isVisible());
    QVERIFY2(combo->findText(entry) >= 0, qPrintable(entry));
    // Qt disregards a mouse release in a list that has just opened, for the length of the
    // double-click interval. Waiting 50 ms beyond it makes the next click count as a choice.
    QTest::qWait(QApplication::doubleClickInterval() + 50);
    // visualRect() answers in viewport coordinates, which is why the click goes to the viewport
    // and not to the view itself.
    const QRect item = view->visualRect(view->model()->index(combo->findText(entry), 0));
    QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, item.center());
    QTRY_VERIFY(!view->isVisible());
}

// The type and then the name, both chosen with the mouse and no site: the
// name's list offers the parties at once, and showing the contract field
// moves nothing under the user's next click.
void CounterpartWindowTest::namesListByMouseAndTheWindowKeepsItsSize()
{
    TestDb t;
    contract_payment_fixtures::preparePaymentSites(t.db());
    // A party is offered where the user's sites hold a contract with it.
    contract_payment_fixtures::addPaidContract(t.db());
    ScriptedPrompter prompter;
    const common::Session session = contract_fixtures::user();
    CounterpartTestWindow window(t.db(), prompter, session);
    // Size and position are taken before a type is chosen, since choosing the subcontractor type
    // is what brings up the contract field.
    const QSize size = window.size();
    // The field's top left corner in window coordinates shows a shift inside the layout even when
    // the window keeps its size.
    const QPoint nameAt = counterpartField(window, 1)->mapTo(&window, QPoint());
    chooseWithTheMouse(counterpartField(window, 0), contracts::kUnitSubcontractor);
    QVERIFY(counterpartField(window, 3)->isVisible());
    QCOMPARE(window.size(), size);
    QCOMPARE(counterpartField(window, 1)->mapTo(&window, QPoint()), nameAt);
    // The name's arrow is clicked without entering the field beforehand, so the list has to hold
    // the parties by the time it opens.
    chooseWithTheMouse(counterpartField(window, 1), contract_fixtures::kBuilder);
    QCOMPARE(counterpartField(window, 1)->currentText(), contract_fixtures::kBuilder);
    QVERIFY2(prompter.done(), qPrintable(prompter.pending()));
}

// Walks through the refusals in the order a user meets them: no type, nothing to print, no name,
// no contract, no party. Each step supplies what the one before lacked, so that the next check is
// reached.
void CounterpartWindowTest::checksInTheirOrder()
{
    TestDb t;
    ScriptedPrompter prompter;
    const common::Session session = contract_fixtures::user();
    CounterpartTestWindow window(t.db(), prompter, session);
    QVERIFY(!window.findChild<QPushButton*>("Cmddd")->isVisible());
    QVERIFY(window.findChild<QLabel*>("Label2")->isVisible());
    prompter.expectInform(CounterpartWindow::kTypeRequiredOnName);
    enterCounterpartField(window, 1);
    // Focus is polled, as it may return to the type only after the click itself has been handled.
    QTRY_VERIFY(counterpartField(window, 0)->hasFocus());
    prompter.expectInform(CounterpartWindow::kChooseType);
    driving::click(window, "Cmd0");
    // Scripted ahead of the type change, which therefore has to pass without a message; the
    // refusal belongs to Cmd2, pressed before any query has run.
    prompter.expectInform(CounterpartWindow::kNothingToPrint);
    chooseUnitType(window, contracts::kUnitSupplier);
    driving::click(window, "Cmd2");
    chooseUnitType(window, contracts::kUnitEmployee);
    prompter.expectInform(CounterpartWindow::kChooseName);
    driving::click(window, "Cmd0");
    QTRY_VERIFY(counterpartField(window, 1)->hasFocus());
    chooseUnitType(window, contracts::kUnitSubcontractor);
    // The party is now given and the contract is not, so the query gets past the name check and
    // stops at the contract.
    typeIntoCounterpart(window, 1, contract_fixtures::kBuilder);
    prompter.expectInform(CounterpartWindow::kChooseContract);
    driving::click(window, "Cmd0");
    // The contract counterpartField asks for the party first.
    enterCounterpartField(window, 1);
    // Empties the name again, so that entering field 3 meets a subcontractor type without a party.
    counterpartField(window, 1)->setEditText(QString());
    prompter.expectInform(CounterpartWindow::kChooseParty);
    enterCounterpartField(window, 3);
    QTRY_VERIFY(counterpartField(window, 1)->hasFocus());
    QVERIFY2(prompter.done(), qPrintable(prompter.pending()));
}

// Subcontractor shows the contract field and hides print, supplier does the reverse, and employee
// shows neither.
void CounterpartWindowTest::typeDecidesTheEntries()
{
    TestDb t;
    ScriptedPrompter prompter;
    const common::Session session = contract_fixtures::user();
    CounterpartTestWindow window(t.db(), prompter, session);
    auto* print = window.findChild<QPushButton*>("Cmd2");
    auto* label = window.findChild<QLabel*>("Labht");
    QVERIFY(!counterpartField(window, 3)->isVisible() && !label->isVisible() && !print->isVisible());
    chooseUnitType(window, contracts::kUnitSubcontractor);
    QVERIFY(counterpartField(window, 3)->isVisible() && label->isVisible() && !print->isVisible());
    chooseUnitType(window, contracts::kUnitSupplier);
    QVERIFY(!counterpartField(window, 3)->isVisible() && print->isVisible());
    chooseUnitType(window, contracts::kUnitEmployee);
    QVERIFY(!counterpartField(window, 3)->isVisible() && !print->isVisible());
    // A typed type leaves the entries as they are.
    typeIntoCounterpart(window, 0, contracts::kUnitSubcontractor);
    // The employee type left this field hidden, so it would appear here if typing the type worked
    // like picking it.
    QVERIFY(!counterpartField(window, 3)->isVisible());
    typeIntoCounterpart(window, 1, cf::kWorker);
    driving::click(window, "Cmd1");
    // Both fields were filled just before, so finding them empty shows that Cmd1 clears the type
    // and the name together.
    QVERIFY(counterpartField(window, 0)->currentText().isEmpty() && counterpartField(window, 1)->currentText().isEmpty());
    QVERIFY2(prompter.done(), qPrintable(prompter.pending()));
}

// From the menu: the party's contracts offered, the ledger laid out with its
// grey column titles.
void CounterpartWindowTest::subcontractorLedgerFromTheMenu()
{
    TestDb t(TestDb::Content::Seeded);
    contract_fixtures::addParties(t.db());
    contract_payment_fixtures::addPaidContract(t.db());
    works_settlement_fixtures::addContractDocument(t.db(), "合同付款表", 1, 1000, 1);
    ScriptedPrompter prompter;
    app::WindowRegistry registry;
    contracts::registerContractWindows(registry);
    app::MainWindow main(t.db(), prompter, registry, {});
    main.logIn(contract_fixtures::user());
    prompter.expectDialog("frmDwWl", [&](QDialog& dialog) {
        // The checks leave a function by a plain return, which a lambda returning int does not
        // allow. They sit in an inner void lambda, and the outer one still returns Rejected after
        // a failed check.
        [&] {
            driving::showDialog(dialog);
            chooseUnitType(dialog, contracts::kUnitSubcontractor);
            enterCounterpartField(dialog, 1);
            QVERIFY(counterpartField(dialog, 1)->findText(contract_fixtures::kBuilder) >= 0);
            typeIntoCounterpart(dialog, 1, contract_fixtures::kBuilder);
            enterCounterpartField(dialog, 3);
            QCOMPARE(counterpartField(dialog, 3)->count(), 1);
            typeIntoCounterpart(dialog, 3, kLedgerContract);
            driving::click(dialog, "Cmd0");
            auto* grid = dialog.findChild<QTableWidget*>("MSF");
            QCOMPARE(grid->columnCount(), 14);
            QCOMPARE(grid->horizontalHeaderItem(7)->text(), QString("合同金额"));
            // One grid carries several sections below each other: the contract from row 0, its
            // payments from row 2, and the summary titles in row 5 with their figures in row 6.
            QCOMPARE(ledgerGridRow(grid, 0).at(0), QString("合同"));
            QCOMPARE(ledgerGridRow(grid, 2).at(0), QString("合同付款"));
            // Column 13 is the last of the 14, so the grey of a title row is checked out to the
            // right edge.
            QCOMPARE(grid->item(3, 13)->background().color(), QColor(0xC0, 0xC0, 0xC0));
            QCOMPARE(ledgerGridRow(grid, 5).mid(0, 2), QStringList({"合同汇总", "合同金额"}));
            QCOMPARE(ledgerGridRow(grid, 6).at(8), QString("94000"));
            driving::clickTool(dialog, "退出");
        }();
        return int(QDialog::Rejected);
    });
    main.findChild<QAction*>("mnu_dwwl")->trigger();
    QVERIFY2(prompter.done(), qPrintable(prompter.pending()));
}

void CounterpartWindowTest::supplierPayablesExportAndPrint()
{
    TestDb t;
    ProgramShare share;
    // A delivery of 1200.5 less a payment of 200 leaves 1000.5 payable, the last figure of the
    // grid row below.
    cf::addDelivery(t.db(), "材料入库表", cf::kSupplier, contract_fixtures::kSite, 1200.5);
    cf::addSupplierPayment(t.db(), cf::kSupplier, contract_fixtures::kSite, 200, "应付");
    ScriptedPrompter prompter;
    const common::Session session = contract_fixtures::user();
    CounterpartTestWindow window(t.db(), prompter, session);
    QTemporaryDir dir;
    window.setPrintOutput({common::ReportOutput::Kind::Pdf, dir.filePath("GysZhFind.pdf")});
    askForSupplierPayables(window);
    auto* grid = window.findChild<QTableWidget*>("MSF");
    // One row for the supplier and one for the total.
    QCOMPARE(grid->rowCount(), 2);
    QCOMPARE(ledgerGridRow(grid, 0), QStringList({"1", cf::kSupplier, contract_fixtures::kSite, "1200.5", "200", "1000.5"}));

    const QString path = dir.filePath("结果.xlsx");
    prompter.expectSaveFile(path);
    driving::clickTool(window, "导出");
    // Cmddd is where a failed export puts its text, so it stays hidden after one that worked.
    QVERIFY(!window.findChild<QPushButton*>("Cmddd")->isVisible());
    const std::optional<platform::xlsx::Sheet> sheet = platform::xlsx::readSheet(path, "结果");
    QVERIFY(sheet);
    // The workbook adds the column titles on top of the two grid rows, so grid row 0 is sheet row
    // 1 and the total is sheet row 2.
    QCOMPARE(sheet->rows.size(), size_t(3));
    QCOMPARE(sheet->rows.at(0).value(1).toString(), QString("单位名称"));
    // Amounts have to arrive as numbers and not as text, or the user could not calculate with them
    // in the workbook.
    QCOMPARE(sheet->rows.at(1).value(3).typeId(), QMetaType::Double);
    QCOMPARE(sheet->rows.at(1).value(5).toDouble(), 1000.5);
    QCOMPARE(sheet->rows.at(2).value(0).toString(), QString("合计："));
    // A name typed without its ending names the same workbook: asked first.
    prompter.expectSaveFile(dir.filePath("结果"));
    prompter.expectAsk("结果.xlsx 已存在", false);
    driving::clickTool(window, "导出");

    driving::click(window, "Cmd2");
    const QString text = pdfText(dir.filePath("GysZhFind.pdf"));
    // The report formats its amounts: 1000.5 in the grid is printed as 1,000.50.
    QVERIFY2(text.contains(cf::kSupplier) && text.contains("1,000.50"), qPrintable(text));
    QVERIFY2(prompter.done(), qPrintable(prompter.pending()));
}

// A read that fails says so: no 合计 of nothing stands in the grid, and
// nothing is printed from a work table the query did not fill.
void CounterpartWindowTest::supplierPayablesReadFailureIsSaid()
{
    TestDb t;
    cf::addDelivery(t.db(), "材料入库表", cf::kSupplier, contract_fixtures::kSite, 1200.5);
    // Renamed only after the delivery was stored, so the query fails on a missing table although
    // there is something to pay.
    t->exec("ALTER TABLE 材料入库表 RENAME TO 材料入库表旧");
    ScriptedPrompter prompter;
    const common::Session session = contract_fixtures::user();
    CounterpartTestWindow window(t.db(), prompter, session);
    chooseUnitType(window, contracts::kUnitSupplier);
    typeIntoCounterpart(window, 1, cf::kSupplier);
    prompter.expectInform(common::kReadFailed);
    driving::click(window, "Cmd0");
    QCOMPARE(window.findChild<QTableWidget*>("MSF")->rowCount(), 0);
    prompter.expectInform(contracts::CounterpartWindow::kNothingToPrint);
    driving::click(window, "Cmd2");
    QVERIFY2(prompter.done(), qPrintable(prompter.pending()));
}

// The grid shows the payables read, but the work table the report prints
// could not be written (a view of its name stands in its way on the
// connection): 打印 refuses rather than print an empty statement.
void CounterpartWindowTest::payablesNotWrittenForTheReportAreNotPrinted()
{
    TestDb t;
    ProgramShare share;
    cf::addDelivery(t.db(), "材料入库表", cf::kSupplier, contract_fixtures::kSite, 1200.5);
    ScriptedPrompter prompter;
    const common::Session session = contract_fixtures::user();
    // The view takes the name of the user's work table and has to exist before the query tries to
    // fill that table. It is temporary, so it is seen only on the connection that the window
    // shares with the test.
    t->exec(QStringLiteral("CREATE TEMP VIEW %1 AS SELECT 1 AS 单位名称").arg(session.userTempTable()));
    CounterpartTestWindow window(t.db(), prompter, session);
    QTemporaryDir dir;
    window.setPrintOutput({common::ReportOutput::Kind::Pdf, dir.filePath("GysZhFind.pdf")});
    askForSupplierPayables(window);
    // The grid is filled from the read itself, so its two rows stand even though the work table
    // could not be written.
    QCOMPARE(window.findChild<QTableWidget*>("MSF")->rowCount(), 2);
    prompter.expectInform(common::kPrintFailed);
    driving::click(window, "Cmd2");
    QVERIFY2(prompter.done(), qPrintable(prompter.pending()));
    // The output path was set as for a successful print, so a missing file shows that the report
    // was not produced.
    QVERIFY(!QFileInfo::exists(dir.filePath("GysZhFind.pdf")));
}

namespace {

// A cell whose text cannot be had: reading it fails with an exception
// that is not the workbook's own.
class UnreadableCell : public QTableWidgetItem {
public:
    QVariant data(int role) const override
    {
        // Only the displayed text throws; other roles answer as usual, so the table can go on
        // handling the item.
        if (role == Qt::DisplayRole)
            throw std::runtime_error("the cell cannot be read");
        return QTableWidgetItem::data(role);
    }
};

} // namespace

// Any failure of 导出 but the workbook's own is said on the status line
// as "未知原因导致操作失败!", and no workbook is left behind.
void CounterpartWindowTest::anExportThatFailsOtherwiseSaysSo()
{
    TestDb t;
    cf::addDelivery(t.db(), "材料入库表", cf::kSupplier, contract_fixtures::kSite, 1200.5);
    ScriptedPrompter prompter;
    const common::Session session = contract_fixtures::user();
    CounterpartTestWindow window(t.db(), prompter, session);
    askForSupplierPayables(window);
    auto* grid = window.findChild<QTableWidget*>("MSF");
    QCOMPARE(grid->rowCount(), 2);
    // Not painted: only the export reads it.
    grid->setUpdatesEnabled(false);
    // The table takes ownership of the new item and deletes the one it replaces.
    grid->setItem(0, 1, new UnreadableCell);
    QTemporaryDir dir;
    const QString path = dir.filePath("结果.xlsx");
    prompter.expectSaveFile(path);
    driving::clickTool(window, "导出");
    QCOMPARE(window.findChild<QPushButton*>("Cmddd")->text(), CounterpartWindow::kExportUnknownFailure);
    QVERIFY(!QFileInfo::exists(path));
    // takeItem() hands ownership back, hence the delete. The cell has to go before updates are
    // switched on again, as a repaint would read its text and throw while events are being
    // handled.
    delete grid->takeItem(0, 1);
    grid->setUpdatesEnabled(true);
    QVERIFY2(prompter.done(), qPrintable(prompter.pending()));
}

QUARROW_TEST(CounterpartWindowTest)
#include "counterpart_window_test.moc"
