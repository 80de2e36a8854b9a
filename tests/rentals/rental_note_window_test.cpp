/*
 * Drives a real RentalNoteWindow over a test database with simulated clicks and keys, then checks
 * cell text, tool state, focus and the rows and stock left in the tables. Every case but the last
 * builds a Program, which seeds the data and shows the window; startNote and setLine then fill in
 * a note, and clickCell or clickTool sets off the behaviour under test. The scripted prompter
 * stands in for message boxes and dialogs, so each expected one is queued before the action that
 * raises it. The closing prompter.done() check fails a case whose expected message never came. The
 * last case opens its window through the registry instead and works through the material picker.
 */
#include "rentals/rental_note_window.h"

#include "../materials/finder_answers.h"
#include "common/names.h"
#include "dialogs/material_picker_dialog.h"
#include "rentals/rental_windows.h"
#include "ui/window_registry.h"
#include "rental_fixtures.h"
#include "scripted_prompter.h"
#include "test_db.h"
#include "test_registry.h"
#include "window_driving.h"

#include <QAbstractItemView>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QTableWidget>
#include <QTest>
#include <QTreeWidget>

using rentals::RentalNoteStore;
using rentals::RentalNoteWindow;
using W = rentals::RentalNoteWindow;
namespace fx = rental_fixtures;
using namespace driving;

namespace {

// The window over a test database with the rented-material catalogue, the
// lessor's price list and the real finder.
struct Program {
    // The user passed in is the one working at the window. Data goes in before the window is
    // built, so the window finds materials, prices and staff from its first query on.
    explicit Program(const common::Session& user = fx::user())
        : session(user)
    {
        fx::addReferenceData(t.db());
        // This row is the source of the 0.05 that dailyRent and enterWalksThroughTheLine expect
        // for the tube with spec 6. No price is added for the clamp, which the "no price" row
        // relies on.
        t->exec(QStringLiteral("INSERT INTO 材料价格表(编号, 供应商编号, 品名, 规格, 单位平均价格) VALUES (1, 1, ?, '6', 0.05)"),
                {fx::kTube});
        t->exec(QStringLiteral("INSERT INTO 员工表(编号, 姓名) VALUES ('0001', '李四')"));
        rentals::RentalNoteLinks links;
        // The finder shares the window's database, session and prompter, so a dialog it opens is
        // answered by the script queued on this same prompter.
        links.findNotes = finderOver(t.db(), session, prompter);
        window = std::make_unique<RentalNoteWindow>(t.db(), prompter, session, links);
        window->show();
        // openEditor accepts only widgets that report isVisible, and a child widget reports that
        // only while its window is shown. The window therefore has to be up before a case touches
        // the grid.
        QVERIFY(QTest::qWaitForWindowExposed(window.get()));
        grid = child<QTableWidget>(*window, "MSH");
    }

    // Text for a failing QVERIFY2: what the prompter still waits for, then everything in its
    // transcript, one entry to a line.
    QString pending() { return prompter.pending() + prompter.transcript().join(u'\n'); }

    // 添加 with the header a user picks and types.
    void startNote(const QString& kind = rentals::kRentIn, const QString& lessor = fx::kLessor)
    {
        clickTool(*window, "添加");
        // setEditText writes the text of an editable combo without choosing an entry. That lets a
        // case leave the lessor empty or enter a kind that the save refuses.
        child<QComboBox>(*window, "Cmb0")->setEditText(fx::kSite);   // as the site pick writes it
        child<QComboBox>(*window, "Cmb1")->setEditText(lessor);      // as the lessor pick writes it
        child<QComboBox>(*window, "Cmb2")->setEditText(kind);
    }

    // Writes straight into the cell items, with no editor and no key events, so the row must
    // already have its items. Rules that run on a click or on Enter have not run yet when this
    // returns.
    void setLine(int row, const QString& name, const QString& spec, const QString& unit, const QString& count = {},
                 const QString& total = {}, const QString& store = {})
    {
        // The position in this list is the grid column: name in 1, spec in 2, unit in 3, count in
        // 4, total in 5, store in 7. Empty entries are skipped, so columns 0 and 6 are never
        // touched and a cell cannot be cleared this way; cases that need an empty cell call
        // setText themselves.
        const QStringList cells{{}, name, spec, unit, count, total, {}, store};
        for (int c = 0; c < cells.size(); ++c)
            if (!cells[c].isEmpty())
                grid->item(row, c)->setText(cells[c]);
    }

    // Members are destroyed in reverse order, so the window goes first, while the database,
    // session and prompter it was given still exist. Keep the window declared after them.
    TestDb t;
    common::Session session;
    ScriptedPrompter prompter;
    std::unique_ptr<RentalNoteWindow> window;
    // Owned by the window; valid from the end of the constructor for as long as the window lives.
    QTableWidget* grid = nullptr;
};

// The editor a click laid over a cell.
QWidget* openEditor(QTableWidget* grid)
{
    // Only direct children count: an editable combo has a line edit of its own inside it, and a
    // deeper search could return that instead of the combo. The visibility test passes over
    // editors that exist but are hidden.
    for (QWidget* shown : grid->viewport()->findChildren<QWidget*>(QString(), Qt::FindDirectChildrenOnly))
        if (shown->isVisible() && (qobject_cast<QComboBox*>(shown) || qobject_cast<QLineEdit*>(shown)))
            return shown;
    return nullptr;
}

// A closed editor gives a marker instead of an empty string, so a case expecting "" proves that an
// editor is open and empty. The "no price" row of dailyRent depends on that difference.
QString editorText(QTableWidget* grid)
{
    QWidget* editor = openEditor(grid);
    if (auto* list = qobject_cast<QComboBox*>(editor))
        return list->currentText();
    if (auto* box = qobject_cast<QLineEdit*>(editor))
        return box->text();
    return QStringLiteral("<closed>");
}

// Chooses an entry of the list a click opened over a cell, by the keyboard.
void chooseInCell(QTableWidget* grid, int row, int column, const QString& text)
{
    // The click has to come first, since the list exists as an open editor only once its cell is
    // clicked.
    clickCell(grid, row, column);
    auto* list = qobject_cast<QComboBox*>(openEditor(grid));
    QVERIFY(list);
    const int target = list->findText(text);
    QVERIFY2(target >= 0, qPrintable(text));
    QTest::keyClick(list, Qt::Key_Down, Qt::AltModifier);
    // Sends one Down per entry between the current one and the target. With nothing chosen (index
    // -1) counting starts at 0, so target 2 takes two Downs; from index 1 it takes one. It never
    // moves up, so the target must not lie above the current entry.
    for (int r = std::max(list->currentIndex(), 0); r < target; ++r)
        QTest::keyClick(list->view(), Qt::Key_Down);
    QTest::keyClick(list->view(), Qt::Key_Return);
    // Lets events queued by the choice run, so that callers can read the cells at once.
    QCoreApplication::processEvents();
}

// Stores a note through RentalNoteStore without the window. The session given here decides who
// saved it, which lets guardFollowsMakerAndSettlement view a note under another user than its
// maker. The result is the note's number.
QString saveNote(common::Session session, const rentals::RentalNote& note, TestDb& t)
{
    return fx::saved(RentalNoteStore(t.db(), session).save(note));
}

} // namespace

// Qt Test runs the private slots as test functions in the order declared. A slot ending in _data
// is run for its namesake first and supplies its rows, so the two names have to stay paired.
class RentalNoteWindowTest : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void totalProposals_data();
    void totalProposals();
    void dailyRent_data();
    void dailyRent();
    void enterWalksThroughTheLine();
    void aRefusedKeyNamesItsFieldAndLeavesNoStaleFigure();
    void storeIsCopiedDownANewNoteOnly_data();
    void storeIsCopiedDownANewNoteOnly();
    void saveRefusesAndFocuses_data();
    void saveRefusesAndFocuses();
    void newNoteIsSavedAndEmptied();
    void findShowAndStep();
    void guardFollowsMakerAndSettlement_data();
    void guardFollowsMakerAndSettlement();
    void gridGrowsPastFiftyLines();
    void batchPickTakesEachTickedMaterialOnceWithItsStore();
};

void RentalNoteWindowTest::totalProposals_data()
{
    // Column names and types must match the QFETCH calls in the test, which look them up by name
    // at run time.
    QTest::addColumn<QString>("unit");
    QTest::addColumn<QString>("spec");
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("expected");
    // The count is 25 in every row. Unit 根 with spec 6 proposes 25 × 6 = 150 in an empty cell.
    QTest::newRow("根 6 × 25") << "根" << "6" << "" << "150";
    // The number is taken from the front of "6米", and the proposal replaces the 7 already in the
    // cell.
    QTest::newRow("m 6米 × 25") << "m" << "6米" << "7" << "150";
    QTest::newRow("米 Φ48×3.5 keeps the typed") << "米" << "Φ48×3.5" << "7" << "7";
    // The unit decides here: spec 6 would give 150 as above, yet for 套 the typed 4 stays.
    QTest::newRow("套 typed") << "套" << "6" << "4" << "4";
}

void RentalNoteWindowTest::totalProposals()
{
    QFETCH(QString, unit);
    QFETCH(QString, spec);
    QFETCH(QString, typed);
    QFETCH(QString, expected);
    Program p;
    p.startNote();
    p.setLine(0, fx::kTube, spec, unit, "25", typed);
    clickCell(p.grid, 0, W::kColTotal);
    // The cell holds the product at once, before the editor is left.
    QCOMPARE(editorText(p.grid), expected);
    QCOMPARE(cell(p.grid, 0, W::kColTotal), expected);
    // Clicking another cell closes the editor on the total; the figure must survive that as well
    // as the opening.
    clickCell(p.grid, 0, W::kColStore);
    QCOMPARE(cell(p.grid, 0, W::kColTotal), expected);
    QVERIFY2(p.prompter.done(), qPrintable(p.pending()));
}

void RentalNoteWindowTest::dailyRent_data()
{
    QTest::addColumn<QString>("lessor");
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("before");
    QTest::addColumn<QString>("expected");
    QTest::addColumn<bool>("asked");
    QTest::newRow("listed at 0.05") << fx::kLessor << fx::kTube << "" << "0.05" << false;
    QTest::newRow("no price") << fx::kLessor << fx::kClamp << "" << "" << false;
    QTest::newRow("typed rent stays") << fx::kLessor << fx::kTube << "0.08" << "0.08" << false;
    // Without a lessor there is no price list to look in: the click raises one message, and the
    // editor still opens, empty.
    QTest::newRow("no lessor") << "" << fx::kTube << "" << "" << true;
}

void RentalNoteWindowTest::dailyRent()
{
    QFETCH(QString, lessor);
    QFETCH(QString, name);
    QFETCH(QString, before);
    QFETCH(QString, expected);
    QFETCH(bool, asked);
    Program p;
    p.startNote(rentals::kRentIn, lessor);
    p.setLine(0, name, "6", "根", "2", "12");
    // setLine leaves the rent column alone, so a rent entered earlier is put in here. It must win
    // over the listed price, 0.08 against 0.05.
    if (!before.isEmpty())
        p.grid->item(0, W::kColRent)->setText(before);
    if (asked)
        p.prompter.expectInform(RentalNoteStore::kNoLessor);
    clickCell(p.grid, 0, W::kColRent);
    QCOMPARE(editorText(p.grid), expected);
    clickCell(p.grid, 0, W::kColStore);
    QCOMPARE(cell(p.grid, 0, W::kColRent), expected);
    QVERIFY2(p.prompter.done(), qPrintable(p.pending()));
}

void RentalNoteWindowTest::enterWalksThroughTheLine()
{
    Program p;
    p.startNote();
    // Unit 套 gets no proposed total, so the 9 typed below is the whole figure. The second line
    // uses 根 to let the proposal and the price show up during the walk.
    p.setLine(0, fx::kClamp, "GB", "套");
    p.setLine(1, fx::kTube, "6", "根");
    typeIntoCell(p.grid, 0, W::kColCount, QStringLiteral("3"));
    QCOMPARE(p.grid->currentColumn(), int(W::kColTotal));
    QVERIFY(openEditor(p.grid));
    p.prompter.expectInform(W::kNotANumber);
    // The editor is looked up anew for each key, because Enter closes one and opens the next on
    // another cell.
    QTest::keyClicks(openEditor(p.grid), QStringLiteral("x"));   // no number: dropped with its message
    QTest::keyClicks(openEditor(p.grid), QStringLiteral("9"));
    QTest::keyClick(openEditor(p.grid), Qt::Key_Return);
    QCOMPARE(p.grid->currentColumn(), int(W::kColRent));
    QTest::keyClick(openEditor(p.grid), Qt::Key_Return);
    // Enter on the rent goes on to the count of the next line, as that line has a material. The
    // steps are count, total, rent, then the next count.
    QCOMPARE(p.grid->currentRow(), 1);
    QCOMPARE(p.grid->currentColumn(), int(W::kColCount));
    QTest::keyClicks(openEditor(p.grid), QStringLiteral("25"));
    QTest::keyClick(openEditor(p.grid), Qt::Key_Return);
    QCOMPARE(editorText(p.grid), QStringLiteral("150"));   // the 总量 rule on the way
    QTest::keyClick(openEditor(p.grid), Qt::Key_Return);
    QCOMPARE(editorText(p.grid), QStringLiteral("0.05"));   // the lessor's rent on the way
    QTest::keyClick(openEditor(p.grid), Qt::Key_Return);    // no material below: the editor closes
    QVERIFY(!openEditor(p.grid));
    QCOMPARE(QStringList({cell(p.grid, 0, W::kColCount), cell(p.grid, 0, W::kColTotal), cell(p.grid, 1, W::kColRent)}),
             QStringList({"3", "9", "0.05"}));
    QVERIFY2(p.prompter.done(), qPrintable(p.pending()));
}

// A letter typed into 总量 is told by the field's name. The keys typed on
// behind the message come into the editor as the program's message box
// hands them back, the refused letter at its place: the cell holds what the
// editor shows, and the save stops at it, so no figure but the one on
// screen (here not even one) is stored.
void RentalNoteWindowTest::aRefusedKeyNamesItsFieldAndLeavesNoStaleFigure()
{
    Program p;
    p.startNote();
    // Unit 米 with this spec proposes nothing, so the click leaves 15 in the cell and later figures
    // come from the keys alone.
    p.setLine(0, fx::kTube, "Φ48×3.5", "米", "5", "15", fx::kStore);
    clickCell(p.grid, 0, W::kColTotal);
    auto* editor = qobject_cast<QLineEdit*>(openEditor(p.grid));
    QVERIFY(editor);
    QTest::keyClick(editor, Qt::Key_1);
    // The callback runs while the message is up, when the text is just "1". It adds the 5, and the
    // refused letter then returns to its place after the 1, giving "1e5". That text is a telling
    // one, since a plain conversion to double would read it as 100000.
    p.prompter.expectInform(QStringLiteral("总量必须为数字"), [editor] { editor->insert(QStringLiteral("5")); });
    QTest::keyClick(editor, Qt::Key_E);
    QVERIFY2(p.prompter.done(), qPrintable(p.pending()));
    QCOMPARE(editorText(p.grid), QStringLiteral("1e5"));
    QCOMPARE(cell(p.grid, 0, W::kColTotal), QStringLiteral("1e5"));

    p.prompter.expectInform(QStringLiteral("总量必须为数字"));
    clickTool(*p.window, "保存");
    QVERIFY2(p.prompter.done(), qPrintable(p.pending()));
    // The same editor object must still be open after the refused save, not a new one laid over
    // the cell, so the user can go on correcting the text.
    QCOMPARE(openEditor(p.grid), static_cast<QWidget*>(editor));
    QCOMPARE(p.t->scalar(QStringLiteral("SELECT COUNT(*) FROM 租赁明细表")).toInt(), 0);
}

void RentalNoteWindowTest::storeIsCopiedDownANewNoteOnly_data()
{
    QTest::addColumn<bool>("shown");
    QTest::addColumn<QStringList>("stores");
    // The store is picked on row 1. On a new note rows 2 and 4 take it over; row 0 lies above, row
    // 3 has no material and row 5 has its own store, so these keep what they had. On a shown note
    // only row 1 changes.
    QTest::newRow("new note") << false << QStringList{"", fx::kStore, fx::kStore, "", fx::kStore, fx::kOtherStore};
    QTest::newRow("shown note") << true << QStringList{"", fx::kStore, "", "", "", fx::kOtherStore};
}

void RentalNoteWindowTest::storeIsCopiedDownANewNoteOnly()
{
    QFETCH(bool, shown);
    QFETCH(QStringList, stores);
    Program p;
    if (shown) {
        rentals::RentalNote stored = fx::note(rentals::kRentIn, {fx::line(fx::kTube, "6", 1)});
        const QString number = saveNote(p.session, stored, p.t);
        auto* list = child<QTableWidget>(*p.window, "MSF");
        // Feeds the result list directly instead of running a search. The note's number is the
        // second entry, and openListed(0) opens the note from this first row.
        p.window->showFound({{"1", number, fx::kSite, fx::kLessor, "租", "2024-03-01", "李四", "张三", "", "0"}});
        Q_UNUSED(list);
        p.window->openListed(0);
        // The stored line has values of its own. Clearing the whole row lets both variants start
        // from the same cells, which setLine could not do because it skips empty values.
        for (int c = 0; c < W::kColumns; ++c)
            p.grid->item(0, c)->setText(QString());
    } else {
        p.startNote();
    }
    // Row 3 is left out on purpose, to show that the copying passes over an empty line and goes on
    // to row 4.
    for (int row : {0, 1, 2, 4, 5})
        p.setLine(row, QStringLiteral("料%1").arg(row), "6", "根", "1", "1");
    p.grid->item(5, W::kColStore)->setText(fx::kOtherStore);   // a store of its own stays
    chooseInCell(p.grid, 1, W::kColStore, fx::kStore);
    QStringList found;
    for (int row = 0; row < 6; ++row)
        found << cell(p.grid, row, W::kColStore);
    QCOMPARE(found, stores);
}

void RentalNoteWindowTest::saveRefusesAndFocuses_data()
{
    QTest::addColumn<QString>("change");
    QTest::addColumn<QString>("message");
    QTest::addColumn<QString>("focused");   // object name, or "MSH row,column"
    QTest::newRow("no site") << "site" << "工地名称不能为空！" << "cmdgd0";
    QTest::newRow("other kind") << "kind" << RentalNoteStore::kBadKind << "Cmb2";
    QTest::newRow("gap") << "gap" << RentalNoteStore::kGap << "MSH 1,1";
    QTest::newRow("no store") << "store" << RentalNoteStore::kNoStore.arg(2) << "MSH 1,7";
    // The repeated line names another store, so name and spec alone make a pair count as repeated.
    QTest::newRow("repeated pair") << "repeat" << "材料‘钢管6’重复,请检查!" << "MSH 2,1";
}

void RentalNoteWindowTest::saveRefusesAndFocuses()
{
    QFETCH(QString, change);
    QFETCH(QString, message);
    QFETCH(QString, focused);
    Program p;
    p.startNote();
    // These two lines form a note that would be saved. Each change below breaks one thing, so the
    // message can only come from that.
    p.setLine(0, fx::kTube, "6", "根", "5", "30", fx::kStore);
    p.setLine(1, fx::kClamp, "GB", "套", "12", "12", fx::kStore);
    if (change == "site")
        child<QComboBox>(*p.window, "Cmb0")->setEditText(QString());
    if (change == "kind")
        child<QComboBox>(*p.window, "Cmb2")->setEditText(QStringLiteral("借"));
    if (change == "gap") {
        p.grid->item(1, W::kColName)->setText(QString());
        // A line below the emptied one makes it a gap; an empty row after the last material is
        // just the end of the note.
        p.setLine(2, fx::kClamp, "GB", "套", "12", "12", fx::kStore);
    }
    if (change == "store")
        p.grid->item(1, W::kColStore)->setText(QString());
    if (change == "repeat")
        p.setLine(2, fx::kTube, "6", "根", "1", "1", fx::kOtherStore);
    p.prompter.expectInform(message);
    clickTool(*p.window, "保存");
    QVERIFY2(p.prompter.done(), qPrintable(p.pending()));
    QCOMPARE(p.t->scalar(QStringLiteral("SELECT COUNT(*) FROM 租赁明细表")).toInt(), 0);
    QWidget* focus = QApplication::focusWidget();
    if (focused.startsWith("MSH")) {
        // Skips the four characters of "MSH " and compares row and column as text.
        const QStringList at = focused.mid(4).split(u',');
        QCOMPARE(QStringList({QString::number(p.grid->currentRow()), QString::number(p.grid->currentColumn())}), at);
    } else {
        QVERIFY(focus);
        QWidget* expected = child<QWidget>(*p.window, focused.toUtf8().constData());
        // Focus may sit on an inner part of the named widget, such as the line edit of a combo, so
        // a descendant passes too.
        QVERIFY2(focus == expected || expected->isAncestorOf(focus), qPrintable(focus->objectName()));
    }
}

void RentalNoteWindowTest::newNoteIsSavedAndEmptied()
{
    Program p;
    p.startNote();
    // Read before saving, because the entry is emptied afterwards. The rows are then looked up
    // under this number, which proves that the number shown is the number stored.
    const QString preview = child<QLineEdit>(*p.window, "Txt0")->text();
    QCOMPARE(child<QLineEdit>(*p.window, "Txt3")->text(), QStringLiteral("张三"));
    QCOMPARE(child<QLineEdit>(*p.window, "Txt1")->text(), p.t->serverToday().toString(Qt::ISODate));
    p.setLine(0, fx::kTube, "6", "根", "5", "30", fx::kStore);
    p.setLine(1, fx::kClamp, "GB", "套", "12", "12", fx::kStore);
    // The entry empties: only the word says the note was stored.
    p.prompter.expectInform(common::kSaved);
    clickTool(*p.window, "保存");
    QVERIFY2(p.prompter.done(), qPrintable(p.pending()));
    QCOMPARE(fx::rowsOf(p.t.db(), preview), 2);
    // The stock moves by the total, not the count: 100 to begin with plus 30 makes 130, though the
    // count is 5.
    QCOMPARE(fx::stock(p.t.db(), fx::kTube, "6"), 130.0);
    QVERIFY(cell(p.grid, 0, W::kColName).isEmpty());
    QVERIFY(!toolEnabled(*p.window, "保存"));
    QVERIFY(toolEnabled(*p.window, "添加"));
}

void RentalNoteWindowTest::findShowAndStep()
{
    Program p;
    const QString first = saveNote(p.session, fx::note(rentals::kRentIn, {fx::line(fx::kTube, "6", 30)}), p.t);
    rentals::RentalNote back = fx::note(rentals::kGiveBack, {fx::line(fx::kTube, "6", 4)});
    back.remark = QStringLiteral("归还");
    const QString second = saveNote(p.session, back, p.t);
    p.prompter.expectDialog(names::window::kDocumentFinder, searchBetween("2024-03-01", "2024-03-01"));
    clickTool(*p.window, "查找");
    QVERIFY2(p.prompter.done(), qPrintable(p.pending()));
    auto* list = child<QTableWidget>(*p.window, "MSF");
    QCOMPARE(list->rowCount(), 2);
    p.window->openListed(0);
    QCOMPARE(child<QLineEdit>(*p.window, "Txt0")->text(), list->item(0, 1)->text());
    QCOMPARE(child<QLabel>(*p.window, "LabSh")->text(), QStringLiteral("未结算"));
    const QString shownFirst = child<QLineEdit>(*p.window, "Txt0")->text();
    click(*p.window, "Command22");
    const QString shownSecond = child<QLineEdit>(*p.window, "Txt0")->text();
    // The order of the list is left open: the two numbers are compared as a set, and the checks
    // after it depend on which note came second.
    QCOMPARE(QSet<QString>({shownFirst, shownSecond}), QSet<QString>({first, second}));
    QCOMPARE(text(*p.window, "Cmb2"), shownSecond == second ? rentals::kGiveBack : rentals::kRentIn);
    QCOMPARE(cell(p.grid, 0, W::kColTotal), shownSecond == second ? QStringLiteral("4") : QStringLiteral("30"));
    // Stepping past the last note brings only this message and keeps the note on screen; the step
    // back then reaches the first one.
    p.prompter.expectInform(common::DocumentWindow::kLastDocument);
    click(*p.window, "Command22");
    click(*p.window, "Command21");
    QCOMPARE(child<QLineEdit>(*p.window, "Txt0")->text(), shownFirst);
    QVERIFY2(p.prompter.done(), qPrintable(p.pending()));
}

void RentalNoteWindowTest::guardFollowsMakerAndSettlement_data()
{
    QTest::addColumn<QString>("viewer");
    QTest::addColumn<bool>("settled");
    QTest::addColumn<bool>("changeable");
    const QString super = common::Session::kSuperuserName;
    QTest::newRow("maker") << "张三" << false << true;
    QTest::newRow("other") << "王五" << false << false;
    QTest::newRow("superuser") << super << false << true;
    QTest::newRow("maker, settled") << "张三" << true << false;
    QTest::newRow("other, settled") << "王五" << true << false;
    // Settlement outranks the user: even the superuser, who may change any maker's open note, is
    // refused here.
    QTest::newRow("superuser, settled") << super << true << false;
}

void RentalNoteWindowTest::guardFollowsMakerAndSettlement()
{
    QFETCH(QString, viewer);
    QFETCH(bool, settled);
    QFETCH(bool, changeable);
    Program p(fx::user(viewer));
    // Saved under the default user, 张三, whoever is viewing, so the maker stays the same in every
    // row.
    const QString number = saveNote(fx::user(), fx::note(rentals::kRentIn, {fx::line(fx::kTube, "6", 30)}), p.t);
    if (settled)
        p.t->exec(QStringLiteral("UPDATE 租赁明细表 SET 结算标志 = 1"));
    p.window->showFound({{"1", number, fx::kSite, fx::kLessor, "租", "2024-03-01", "李四", "张三", "",
                          settled ? "1" : "0"}});
    p.window->openListed(0);
    QCOMPARE(toolEnabled(*p.window, "删除"), changeable);
    QCOMPARE(toolEnabled(*p.window, "保存"), changeable);
    QCOMPARE(child<QLabel>(*p.window, "LabSh")->text(), settled ? QStringLiteral("已结算") : QStringLiteral("未结算"));
    QVERIFY(child<QLabel>(*p.window, "LabSh")->isVisible());
    if (changeable) {
        p.prompter.expectAsk(QStringLiteral("您确认要删除该条记录吗！"), true);
        clickTool(*p.window, "删除");
        QCOMPARE(fx::rowsOf(p.t.db(), number), 0);
        // Deleting takes the 30 back out of stock: 130 returns to 100.
        QCOMPARE(fx::stock(p.t.db(), fx::kTube, "6"), 100.0);
    }
    QVERIFY2(p.prompter.done(), qPrintable(p.pending()));
}

void RentalNoteWindowTest::gridGrowsPastFiftyLines()
{
    Program p;
    std::vector<rentals::RentalLine> lines;
    for (int i = 0; i < 52; ++i) {
        // Each line needs a material of its own, because a repeated name and spec is refused on
        // saving.
        p.t->exec(QStringLiteral("INSERT INTO 材料规格表(编号, 类别, 品名, 规格, 单位, 数量, 库房编号) "
                                 "VALUES (?, '租赁材料', ?, '6', '根', 0, 1)"),
                  {100 + i, QStringLiteral("料%1").arg(i)});
        lines.push_back(fx::line(QStringLiteral("料%1").arg(i), "6", 1));
    }
    const QString number = saveNote(p.session, fx::note(rentals::kRentIn, lines), p.t);
    p.window->showFound({{"1", number, fx::kSite, fx::kLessor, "租", "2024-03-01", "李四", "张三", "", "0"}});
    p.window->openListed(0);
    QCOMPARE(p.grid->rowCount(), 52);
    QCOMPARE(cell(p.grid, 51, W::kColName), QStringLiteral("料51"));
    clickTool(*p.window, "重置");
    // The reset has to drop the added rows too, not just empty them.
    QCOMPARE(p.grid->rowCount(), W::kLines);
    QVERIFY2(p.prompter.done(), qPrintable(p.pending()));
}

QUARROW_TEST(RentalNoteWindowTest)
// 批量选取 as the menu's window opens it: the ticked material goes into the
// first line with its store, loses its tick, and a second 确定 adds nothing.
void RentalNoteWindowTest::batchPickTakesEachTickedMaterialOnceWithItsStore()
{
    TestDb t;
    fx::addReferenceData(t.db());
    common::Session session = fx::user();
    ScriptedPrompter prompter;
    app::WindowRegistry registry;
    rentals::registerRentalWindows(registry);
    app::WindowContext context{session, t.db(), prompter, nullptr};
    // Created through the registry, so the window comes with the links that registerRentalWindows
    // gives it. Declared after the database, session and prompter, it is destroyed before them.
    std::unique_ptr<QWidget> window(registry.create(names::window::kRentedMaterials, context));
    QVERIFY(window);
    window->show();
    QVERIFY(QTest::qWaitForWindowExposed(window.get()));
    clickTool(*window, "添加");
    // Results are gathered in the callback and compared after it: QCOMPARE leaves by a bare
    // return, which a lambda returning int cannot contain.
    QList<bool> ticksAfterOk;
    QString statusAfterOk;
    QString expectedStatus;
    prompter.expectDialog(dialogs::MaterialPickerDialog::kTreeName, [&](QDialog& picker) {
        showDialog(picker);
        auto* tree = child<QTreeWidget>(picker, "Tree");
        const QList<QTreeWidgetItem*> store = tree->findItems(fx::kStore, Qt::MatchExactly | Qt::MatchRecursive);
        if (!store.isEmpty())
            QTest::mouseClick(tree->viewport(), Qt::LeftButton, {}, tree->visualItemRect(store.first()).center());
        auto* list = child<QTableView>(picker, "List");
        clickTick(list, 0);
        // Name and spec are read before 确定 is clicked, to build the status text expected
        // afterwards.
        const QString ticked = list->model()->index(0, 2).data().toString() + u' '
                               + list->model()->index(0, 3).data().toString();
        click(picker, "Cmd0");
        for (int r = 0; r < list->model()->rowCount(); ++r)
            ticksAfterOk << (list->model()->index(r, 0).data(Qt::CheckStateRole).toInt() == Qt::Checked);
        // The picker stays open: its status line says what went in.
        statusAfterOk = child<QLabel>(picker, "LabStatus")->text();
        expectedStatus = QStringLiteral("已添加1项：") + ticked;
        // With the tick gone, this second 确定 has nothing to add. The empty name in row 1, checked
        // at the end, confirms it.
        click(picker, "Cmd0");
        click(picker, "Cmd1");
        // The dialog ends as rejected, yet the material stays in the grid: it went in on 确定, not
        // on closing.
        return int(QDialog::Rejected);
    });
    click(*window, "CmdPl");
    QVERIFY2(prompter.done(), qPrintable(prompter.pending()));
    QCOMPARE(ticksAfterOk, (QList<bool>{false, false}));
    QCOMPARE(statusAfterOk, expectedStatus);
    QVERIFY(expectedStatus.contains(fx::kTube));
    auto* grid = child<QTableWidget>(*window, "MSH");
    QCOMPARE(cell(grid, 0, 1), fx::kTube);
    QCOMPARE(cell(grid, 0, 7), fx::kStore);
    QCOMPARE(cell(grid, 1, 1), QString());
}

#include "rental_note_window_test.moc"
