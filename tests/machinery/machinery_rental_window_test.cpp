/*
 * Drives the machinery rental window with simulated clicks and keystrokes and checks what it shows
 * and what reaches the database. Most tests build a fresh TestDb with sites and suppliers, open
 * the window with scripted pickers from rentalLinks, fill a rental through startRental and
 * typeLine, and press the tool buttons. Rentals that must exist beforehand go straight through
 * MachineryRentalStore, and are opened by 查找 and openListed. Messages are announced to the
 * ScriptedPrompter before the click that causes them, and prompter.done() is checked afterwards.
 */
#include "machinery/machinery_rental_window.h"

#include "app/main_window.h"
#include "common/names.h"
#include "dialogs/document_finder_store.h"
#include "machinery/machinery_windows.h"
#include "machinery_fixtures.h"
#include "scripted_prompter.h"
#include "test_db.h"
#include "test_registry.h"
#include "ui/line_grid.h"
#include "ui/window_registry.h"
#include "window_driving.h"

#include <QApplication>
#include <QComboBox>
#include <QDateEdit>
#include <QLabel>
#include <QLineEdit>
#include <QTableWidget>
#include <QTest>

using machinery::MachineryRental;
using machinery::MachineryRentalStore;
using machinery::MachineryRentalWindow;
using W = MachineryRentalWindow;
using platform::Db;
namespace fx = machinery_fixtures;
using namespace driving;

namespace {

// The pickers as a user's choice would leave them; the finder searches as
// its dialog does with no condition (the user's sites).
machinery::MachineryRentalLinks rentalLinks(Db& db, const common::Session& session)
{
    machinery::MachineryRentalLinks l;
    // This picker writes the site into the window's Cmb0 itself, while the lessor picker below
    // returns its choice and leaves placing it to the window.
    l.pickSite = [](QWidget& window) {
        auto* combo = window.findChild<QComboBox*>(QStringLiteral("Cmb0"));
        combo->setEditText(fx::kSite);
    };
    l.pickLessor = [](QWidget&) { return std::optional<QString>(fx::kLessor); };
    // db and session are captured by reference, so both must outlive the window that holds these
    // links. The tests keep to this by declaring them before the window, which is then destroyed
    // first.
    l.findRentals = [&db, &session](QWidget&, const dialogs::FinderTarget& target) {
        dialogs::DocumentFinderStore store(db, session);
        const auto found = store.find(*dialogs::finderCode(target.code), {});
        // std::get throws when the search came back with its other alternative, so a failed search
        // ends the test instead of showing an empty list.
        target.show(std::get<std::vector<QStringList>>(found));
    };
    return l;
}

// MSH is the grid of the rental's own lines; the list of found rentals is a different table, MSF,
// used by openListed.
QTableWidget* lines(W& window)
{
    return child<QTableWidget>(window, "MSH");
}

// 添加 and a header a check passes: site and lessor picked, 未付, a handler.
void startRental(W& window)
{
    // The rental is left 未付, which saves without a payment way. A test that switches it to 已付 has
    // to choose one in CmbFkFs as well, or the save is refused.
    clickTool(window, "添加");
    click(window, "cmdgd0");
    click(window, "cmdgd1");
    chooseInList(window, "Cmb2", QStringLiteral("未付"));
    type(window, "Cmb3", QStringLiteral("李四"));
}

// Types no quantity or price, so the amount stands on its own and is not a product. An empty spec
// leaves its cell untouched.
void typeLine(W& window, int row, const QString& machine, const QString& spec, const QString& amount)
{
    typeIntoCell(lines(window), row, W::kColMachine, machine);
    if (!spec.isEmpty())
        typeIntoCell(lines(window), row, W::kColSpec, spec);
    typeIntoCell(lines(window), row, W::kColAmount, amount);
}

// Opens the rental in the given zero-based row of the found list, so 查找 must have filled the list
// first. The position is computed from the row's place in the viewport, so the row has to be
// scrolled into view. Events are processed at the end so that queued work is done before the
// caller reads the window.
void openListed(QWidget& window, int row)
{
    auto* list = child<QTableWidget>(window, "MSF");
    const QPoint at = list->visualRect(list->model()->index(row, 1)).center();
    QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, at);
    QTest::mouseDClick(list->viewport(), Qt::LeftButton, {}, at);
    QCoreApplication::processEvents();
}

// Saves a rental past the window, for tests that need one to find. The machines are named 设备1, 设备2
// and so on, because two lines with the same name and spec would be refused. At 100 a line the
// total is 100 × lineCount, so 60 lines make 6000.
QString saveOneRental(Db& db, const common::Session& maker, int lineCount = 3)
{
    MachineryRental r = fx::rental(machinery::kUnpaid);
    r.lines.clear();
    for (int i = 1; i <= lineCount; ++i)
        r.lines.push_back(fx::rentalLine(QStringLiteral("设备%1").arg(i), 100));
    return fx::saved(MachineryRentalStore(db, maker).save(r));
}

} // namespace

// QTest calls each slot by itself and runs a slot once per row of its _data namesake. The slots
// share no members: each one makes its own database and prompter, so they can run alone or in any
// order.
class MachineryRentalWindowTest : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void amountIsTheProductOfItsFactors();
    void checksOnSave_data();
    void checksOnSave();
    void longRentalGrowsTheGrid();
    void lockAndSettlementLabel_data();
    void lockAndSettlementLabel();
    void addSaveFindShowAndWalk();
    void amountsAreKeptInCents_data();
    void amountsAreKeptInCents();
    void reachedFromItsMenu();
    void anEmptyLineDateOpensOnTheRentalsDay_data();
    void anEmptyLineDateOpensOnTheRentalsDay();
};

// 2 × 1.5 × 3 = 9; an amount typed over stands until a factor changes; the
// total follows every amount and 删除行.
void MachineryRentalWindowTest::amountIsTheProductOfItsFactors()
{
    // The order of these declarations matters: the window refers to the database, the session and
    // the prompter, and being declared last it is destroyed before them.
    TestDb t;
    fx::addSitesAndSuppliers(t.db());
    const common::Session session = fx::user();
    ScriptedPrompter prompter;
    W window(t.db(), prompter, session, rentalLinks(t.db(), session));
    showDialog(window);
    startRental(window);
    auto* grid = lines(window);
    typeIntoCell(grid, 0, W::kColMachine, QStringLiteral("塔吊"));
    typeIntoCell(grid, 0, W::kColQuantity, QStringLiteral("2"));
    typeIntoCell(grid, 0, W::kColPrice, QStringLiteral("1.5"));
    typeIntoCell(grid, 0, W::kColPricedQuantity, QStringLiteral("3"));
    QCOMPARE(cell(grid, 0, W::kColAmount), QStringLiteral("9"));
    // The second line has an amount but no factors, and still counts: 9 + 300 = 309.
    typeLine(window, 1, QStringLiteral("吊车"), {}, QStringLiteral("300"));
    QCOMPARE(text(window, "Txt2"), QStringLiteral("309"));
    // The typed 10 replaces the product 9, so the total moves to 10 + 300 = 310.
    typeIntoCell(grid, 0, W::kColAmount, QStringLiteral("10"));
    QCOMPARE(text(window, "Txt2"), QStringLiteral("310"));
    // Changing a factor discards the typed 10 and multiplies again: 2 × 2 × 3 = 12.
    typeIntoCell(grid, 0, W::kColPrice, QStringLiteral("2"));
    QCOMPARE(cell(grid, 0, W::kColAmount), QStringLiteral("12"));
    // The click makes row 0 the current row, which is the one the delete button removes. The
    // second line then moves up into row 0 and the total falls to its 300.
    clickCell(grid, 0, W::kColSpec);
    click(window, "CmbDeleteRow");
    QCOMPARE(cell(grid, 0, W::kColMachine), QStringLiteral("吊车"));
    QCOMPARE(text(window, "Txt2"), QStringLiteral("300"));
    QVERIFY2(prompter.done(), qPrintable(prompter.pending()));
}

void MachineryRentalWindowTest::checksOnSave_data()
{
    // Lines as name/spec/amount triples; a header change; the message (empty: saved).
    QTest::addColumn<QStringList>("lineCells");
    QTest::addColumn<QString>("headerChange");
    QTest::addColumn<QString>("message");
    QTest::newRow("saved") << QStringList{"塔吊", "QTZ40", "300"} << "" << "";
    // A header change reads "field=value"; with nothing after the sign the field is emptied, here
    // the handler that startRental had typed.
    QTest::newRow("no handler") << QStringList{"塔吊", "", "300"} << "Cmb3=" << MachineryRentalStore::kNoHandler;
    QTest::newRow("bad date") << QStringList{"塔吊", "", "300"} << "Txt1=2009-13-45" << W::kBadDate;
    // Only the flag changes and CmbFkFs is left as it was, so the rental is paid with no payment
    // way.
    QTest::newRow("paid without a way") << QStringList{"塔吊", "", "300"} << "Cmb2=已付"
                                        << MachineryRentalStore::kNoPaymentWay;
    QTest::newRow("no line") << QStringList{} << "" << MachineryRentalStore::kLineGap;
    // The amounts differ, yet the lines count as repeated: name and spec alone decide. The message
    // joins the two without a separator.
    QTest::newRow("repeated machine") << QStringList{"塔吊", "QTZ40", "300", "塔吊", "QTZ40", "200"} << ""
                                      << QStringLiteral("材料‘塔吊QTZ40’重复,请检查!");
    // Both lines join to "ABC", but they are different machines and must be saved. A check that
    // compared the joined text would wrongly refuse them.
    QTest::newRow("AB+C and A+BC") << QStringList{"AB", "C", "300", "A", "BC", "200"} << "" << "";
    QTest::newRow("remark of 101") << QStringList{"塔吊", "", "300"} << QStringLiteral("Txt3=") + QString(101, u'x')
                                   << MachineryRentalStore::kRemarkTooLong;
}

void MachineryRentalWindowTest::checksOnSave()
{
    QFETCH(QStringList, lineCells);
    QFETCH(QString, headerChange);
    QFETCH(QString, message);
    TestDb t;
    fx::addSitesAndSuppliers(t.db());
    const common::Session session = fx::user();
    ScriptedPrompter prompter;
    W window(t.db(), prompter, session, rentalLinks(t.db(), session));
    showDialog(window);
    startRental(window);
    // Each three cells make one line: with six cells, i is 0 and then 3, filling rows 0 and 1. An
    // empty list types nothing, which is the "no line" case.
    for (int i = 0; i + 2 < lineCells.size(); i += 3)
        typeLine(window, i / 3, lineCells[i], lineCells[i + 1], lineCells[i + 2]);
    if (!headerChange.isEmpty()) {
        // Splits at the first equals sign only: "Txt1=2009-13-45" gives the field Txt1 and the
        // value 2009-13-45, and any later sign would stay in the value.
        const QByteArray name = headerChange.section(u'=', 0, 0).toUtf8();
        const QString value = headerChange.section(u'=', 1);
        // Cmb2 is chosen from its list. Other combo boxes are typed into, or cleared when the
        // value is empty, and a name that is no combo box must be a line edit, whose text is set
        // directly.
        if (name == "Cmb2")
            chooseInList(window, "Cmb2", value);
        else if (auto* box = window.findChild<QComboBox*>(QString::fromUtf8(name)); box && value.isEmpty())
            box->lineEdit()->clear();
        else if (box)
            type(window, name.constData(), value);
        else
            child<QLineEdit>(window, name.constData())->setText(value);
    }
    if (!message.isEmpty())
        prompter.expectInform(message);
    clickTool(window, "保存");
    QVERIFY2(prompter.done(), qPrintable(prompter.pending()));
    // A rental is stored as one row per line, all with the same 编号, so distinct numbers are
    // counted. The AB+C case stores two rows but still counts 1, and a refused save must leave 0.
    QCOMPARE(t->scalar(QStringLiteral("SELECT COUNT(DISTINCT 编号) FROM 设备租赁表")).toInt(), message.isEmpty() ? 1 : 0);
    if (message.isEmpty())
        QCOMPARE(text(window, "Txt0"), QString());   // a saved rental leaves the window empty
    // A refusal that names no field in its text still takes the user there,
    // shaded as a field with the focus.
    if (headerChange.startsWith(QStringLiteral("Cmb3="))) {
        auto* handler = child<QComboBox>(window, "Cmb3");
        // The focus may sit on the combo box or on the line edit inside it, so both are accepted.
        // The check is retried because the focus can change a little after the click returns.
        QTRY_VERIFY(handler->hasFocus() || handler->isAncestorOf(QApplication::focusWidget()));
        QCOMPARE(handler->palette().color(QPalette::Base), QColor(0xEF, 0xEF, 0xEF));
    }
}

void MachineryRentalWindowTest::longRentalGrowsTheGrid()
{
    TestDb t;
    fx::addSitesAndSuppliers(t.db());
    const common::Session session = fx::user();
    saveOneRental(t.db(), session, 60);
    ScriptedPrompter prompter;
    W window(t.db(), prompter, session, rentalLinks(t.db(), session));
    showDialog(window);
    // An empty window starts at its standard row count. Checking this first shows that the 60 rows
    // below come from opening the rental.
    QCOMPARE(lines(window)->rowCount(), W::kLineRows);
    clickTool(window, "查找");
    openListed(window, 0);
    QCOMPARE(lines(window)->rowCount(), 60);
    // Row 59 is the last of the 60, so nothing was cut off at the standard row count.
    QCOMPARE(cell(lines(window), 59, W::kColMachine), QStringLiteral("设备60"));
    QCOMPARE(text(window, "Txt2"), QStringLiteral("6000"));
    QVERIFY2(prompter.done(), qPrintable(prompter.pending()));
}

// The rows spell out two rules. A rental can be changed while it is unsettled, and then by its
// maker or the superuser; once settled, not even the superuser can. The label reads 已结算 when
// settled, 未结算 when unsettled and unpaid, and is hidden when unsettled but paid.
void MachineryRentalWindowTest::lockAndSettlementLabel_data()
{
    QTest::addColumn<QString>("viewer");
    QTest::addColumn<QString>("flag");
    QTest::addColumn<bool>("settled");
    QTest::addColumn<bool>("changeable");
    QTest::addColumn<QString>("label");   // empty: hidden
    QTest::newRow("maker, unpaid") << "张三" << "未付" << false << true << "未结算";
    QTest::newRow("maker, paid") << "张三" << "已付" << false << true << "";
    QTest::newRow("another user") << "王五" << "未付" << false << false << "未结算";
    QTest::newRow("superuser") << "Velkan" << "未付" << false << true << "未结算";
    QTest::newRow("settled, maker") << "张三" << "已付" << true << false << "已结算";
    QTest::newRow("settled, superuser") << "Velkan" << "已付" << true << false << "已结算";
}

void MachineryRentalWindowTest::lockAndSettlementLabel()
{
    QFETCH(QString, viewer);
    QFETCH(QString, flag);
    QFETCH(bool, settled);
    QFETCH(bool, changeable);
    QFETCH(QString, label);
    TestDb t;
    fx::addSitesAndSuppliers(t.db());
    const common::Session maker = fx::user();
    fx::saved(MachineryRentalStore(t.db(), maker).save(fx::rental(flag)));
    // Settled directly in the table after the save. The statement has no WHERE because the rental
    // saved above is the only one there.
    if (settled)
        t->exec(QStringLiteral("UPDATE 设备租赁表 SET 结算标志 = 1"));
    // The window runs under the viewer's session while the rental was saved under the maker's, so
    // the two can be different people.
    const common::Session session = fx::user(viewer);
    ScriptedPrompter prompter;
    W window(t.db(), prompter, session, rentalLinks(t.db(), session));
    showDialog(window);
    clickTool(window, "查找");
    openListed(window, 0);
    QCOMPARE(toolEnabled(window, "删除"), changeable);
    QCOMPARE(toolEnabled(window, "保存"), changeable);
    auto* state = child<QLabel>(window, "LabSh");
    // isVisible() is true only if the window itself is on screen too, so this relies on showDialog
    // above.
    QCOMPARE(state->isVisible(), !label.isEmpty());
    if (!label.isEmpty())
        QCOMPARE(state->text(), label);
    // The field names whoever made the rental, not whoever looks at it: when 王五 opens it, it still
    // shows the maker's name.
    QCOMPARE(text(window, "Txt4"), maker.personName);
    QVERIFY2(prompter.done(), qPrintable(prompter.pending()));
}

// 添加 → 保存 (no word on success) → 查找 → show → 上一条/下一条 at the ends.
void MachineryRentalWindowTest::addSaveFindShowAndWalk()
{
    TestDb t;
    fx::addSitesAndSuppliers(t.db());
    const common::Session session = fx::user();
    // This rental is saved first and so is listed in row 0; the one typed into the window below
    // comes in row 1.
    saveOneRental(t.db(), session, 1);
    ScriptedPrompter prompter;
    W window(t.db(), prompter, session, rentalLinks(t.db(), session));
    showDialog(window);
    startRental(window);
    typeLine(window, 0, QStringLiteral("挖掘机"), QStringLiteral("PC200"), QStringLiteral("800"));
    clickTool(window, "保存");
    QVERIFY2(prompter.done(), qPrintable(prompter.pending()));
    // After a save the window is back in its resting state: finding and adding are possible,
    // saving is not until a rental is added or opened.
    QVERIFY(toolEnabled(window, "查找"));
    QVERIFY(toolEnabled(window, "添加"));
    QVERIFY(!toolEnabled(window, "保存"));
    clickTool(window, "查找");
    QCOMPARE(child<QTableWidget>(window, "MSF")->rowCount(), 2);
    openListed(window, 1);
    QCOMPARE(cell(lines(window), 0, W::kColMachine), QStringLiteral("挖掘机"));
    QCOMPARE(cell(lines(window), 0, W::kColSpec), QStringLiteral("PC200"));
    QVERIFY(!child<QLineEdit>(window, "Txt0")->isEnabled() || child<QLineEdit>(window, "Txt0")->isReadOnly());
    // The rental shown is already the last, so the next button only gives a message and the
    // following step back reaches 设备1. Stepping back once more reports the first document and
    // leaves 设备1 in place.
    prompter.expectInform(W::kLastDocument);
    click(window, "Command22");
    click(window, "Command21");
    QCOMPARE(cell(lines(window), 0, W::kColMachine), QStringLiteral("设备1"));
    prompter.expectInform(W::kFirstDocument);
    click(window, "Command21");
    QCOMPARE(cell(lines(window), 0, W::kColMachine), QStringLiteral("设备1"));
    // A change saved as shown replaces the rental.
    typeIntoCell(lines(window), 0, W::kColAmount, QStringLiteral("150"));
    clickTool(window, "保存");
    QVERIFY2(prompter.done(), qPrintable(prompter.pending()));
    // 800 + 150 = 950. Had the changed rental been stored beside its old version, the old 100
    // would make it 1050.
    QCOMPARE(t->scalar(QStringLiteral("SELECT SUM(金额) FROM 设备租赁表")).toDouble(), 950.0);
}

// A rent is money: a product or a typed amount finer than a fen is held to
// the fen on the line, in the total, in the stored rows and in the ledger,
// each line rounded before they add up; shown again it reads the same.
void MachineryRentalWindowTest::amountsAreKeptInCents_data()
{
    // Line 1 is 3 × price × 1, typed over when `typed` is given.
    QTest::addColumn<QString>("price");
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("secondAmount");   // typed, without factors; empty: one line
    QTest::addColumn<QString>("shown");          // the lines' amounts
    QTest::addColumn<QString>("total");
    // The product 99.9999 rounds to 100, and the cell shows it without trailing zeros.
    QTest::newRow("3 × 33.3333") << "33.3333" << "" << "" << "100" << "100";
    QTest::newRow("typed 300.456") << "100" << "300.456" << "" << "300.46" << "300.46";
    QTest::newRow("typed 3884.544") << "1000" << "3884.544" << "" << "3884.54" << "3884.54";
    // Each half fen goes up before adding: 100.01 + 200.01 = 300.02. Adding first would give
    // 300.01. Neither typed amount has an exact binary form, so rounding has to respect the
    // decimal value.
    QTest::newRow("each line to the fen") << "1" << "100.005" << "200.005" << "100.01|200.01" << "300.02";
}

void MachineryRentalWindowTest::amountsAreKeptInCents()
{
    QFETCH(QString, price);
    QFETCH(QString, typed);
    QFETCH(QString, secondAmount);
    QFETCH(QString, shown);
    QFETCH(QString, total);
    TestDb t;
    fx::addSitesAndSuppliers(t.db());
    const common::Session session = fx::user();
    ScriptedPrompter prompter;
    W window(t.db(), prompter, session, rentalLinks(t.db(), session));
    showDialog(window);
    startRental(window);
    // startRental left the rental unpaid. Here it is made 已付 with a payment way, and the ledger
    // amount compared below is that of a paid rental.
    chooseInList(window, "Cmb2", machinery::kPaid);
    chooseInList(window, "CmbFkFs", QStringLiteral("现金"));
    auto* grid = lines(window);
    typeIntoCell(grid, 0, W::kColMachine, QStringLiteral("塔吊"));
    typeIntoCell(grid, 0, W::kColQuantity, QStringLiteral("3"));
    typeIntoCell(grid, 0, W::kColPrice, price);
    typeIntoCell(grid, 0, W::kColPricedQuantity, QStringLiteral("1"));
    // The amount is typed after the factors, because a later change of a factor would replace it
    // with the product again.
    if (!typed.isEmpty())
        typeIntoCell(grid, 0, W::kColAmount, typed);
    if (!secondAmount.isEmpty())
        typeLine(window, 1, QStringLiteral("吊车"), {}, secondAmount);
    // Joins the amounts in the form of the `shown` column, such as "100.01|200.01". The second row
    // counts only if it names a machine, so a single line gives no trailing bar.
    const auto amounts = [grid] {
        QStringList cells{cell(grid, 0, W::kColAmount)};
        if (!cell(grid, 1, W::kColMachine).isEmpty())
            cells << cell(grid, 1, W::kColAmount);
        return cells.join(u'|');
    };
    QCOMPARE(amounts(), shown);
    QCOMPARE(text(window, "Txt2"), total);
    clickTool(window, "保存");
    QVERIFY2(prompter.done(), qPrintable(prompter.pending()));
    // All lines of the one rental carry the same number, so MIN simply picks it out of one or two
    // rows.
    const QString number = t->scalar(QStringLiteral("SELECT MIN(编号) FROM 设备租赁表")).toString();
    QCOMPARE(t->scalar(QStringLiteral("SELECT 金额 FROM 设备租赁表 WHERE 设备名称 = ?"), {QStringLiteral("塔吊")})
                 .toDouble(),
             shown.section(u'|', 0, 0).toDouble());
    QCOMPARE(t->scalar(QStringLiteral("SELECT 单价 FROM 设备租赁表 WHERE 设备名称 = ?"), {QStringLiteral("塔吊")})
                 .toDouble(),
             price.toDouble());   // a price keeps its own precision
    QCOMPARE(fx::ledgerAmount(t.db(), number), total.toDouble());
    clickTool(window, "查找");
    openListed(window, 0);
    QCOMPARE(amounts(), shown);   // a line typed without factors keeps its amount
    QCOMPARE(text(window, "Txt2"), total);
}

// The menu row opens the window as registered, over the main window.
void MachineryRentalWindowTest::reachedFromItsMenu()
{
    TestDb t;
    fx::addSitesAndSuppliers(t.db());
    const common::Session session = fx::user();
    ScriptedPrompter prompter;
    app::WindowRegistry registry;
    machinery::registerMachineryWindows(registry);
    bool opened = false;
    // The callback is handed the dialog when the window is opened and answers in the user's place
    // by returning Accepted. It has to be registered before runCommand, which opens the dialog.
    prompter.expectDialog(W::kName, [&](QDialog& dialog) {
        opened = dialog.windowTitle() == W::kCaption && dialog.findChild<QTableWidget*>(QStringLiteral("MSH"));
        return int(QDialog::Accepted);
    });
    app::MainWindow main(t.db(), prompter, registry, {});
    main.logIn(session);
    main.runCommand(QStringLiteral("mnu_sbzl"));
    // Stays false if the dialog never came, had another title or lacked the lines grid.
    QVERIFY(opened);
    QVERIFY2(prompter.done(), qPrintable(prompter.pending()));
}

void MachineryRentalWindowTest::anEmptyLineDateOpensOnTheRentalsDay_data()
{
    QTest::addColumn<int>("daysAhead");   // the rental's date from today
    QTest::addColumn<int>("column");
    // Forty days is longer than any month, so the rental always falls in an earlier month than
    // today, whatever day the test runs.
    QTest::newRow("start, last month") << -40 << int(W::kColStart);
    QTest::newRow("end, last month") << -40 << int(W::kColEnd);
    QTest::newRow("start, dated ahead") << 3 << int(W::kColStart);
}

// A day typed into an empty start or end date falls in the rental's own
// month, never in today's; a rental dated ahead opens on today.
void MachineryRentalWindowTest::anEmptyLineDateOpensOnTheRentalsDay()
{
    QFETCH(int, daysAhead);
    QFETCH(int, column);
    TestDb t;
    fx::addSitesAndSuppliers(t.db());
    const common::Session session = fx::user();
    ScriptedPrompter prompter;
    W window(t.db(), prompter, session, rentalLinks(t.db(), session));
    showDialog(window);
    startRental(window);
    // Today is taken from the database server, so the expected dates don't depend on the clock of
    // the machine running the test.
    const QDate today = t->serverToday();
    const QDate rental = today.addDays(daysAhead);
    // The rental's date must be in place before the cell is clicked, since the picker takes its
    // opening day from it.
    typeText(window, "Txt1", rental.toString(Qt::ISODate));
    typeIntoCell(lines(window), 0, W::kColMachine, QStringLiteral("塔吊"));

    clickCell(lines(window), 0, column);
    // Clicking an empty date cell puts a date editor in focus. The cast gives null for any other
    // widget, and the next check then stops the test before the pointer is used.
    auto* picker = qobject_cast<QDateEdit*>(QApplication::focusWidget());
    QVERIFY(picker);
    const QDate opened = daysAhead > 0 ? today : rental;
    QCOMPARE(picker->date(), opened);
    // The day typed over the day the picker shows.
    QTest::keyClick(picker, Qt::Key_End);
    // With the cursor at the end, two backspaces remove the two digits of the day and leave year
    // and month as the picker opened them. Every month has a 25th, so the typed day is always
    // valid.
    QTest::keyClick(picker, Qt::Key_Backspace);
    QTest::keyClick(picker, Qt::Key_Backspace);
    QTest::keyClicks(picker, "25");
    QTest::keyClick(picker, Qt::Key_Return);
    // A rental of 2024-01-20, for example, must give 2024-01-25; a picker opened on today would
    // put the 25th in the wrong month.
    QCOMPARE(cell(lines(window), 0, column), QDate(opened.year(), opened.month(), 25).toString(Qt::ISODate));
    QVERIFY2(prompter.done(), qPrintable(prompter.pending()));
}

// The test class is declared in a .cpp file, so the moc output must be included here for its
// Q_OBJECT code to be compiled.
QUARROW_TEST(MachineryRentalWindowTest)
#include "machinery_rental_window_test.moc"
