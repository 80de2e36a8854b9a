#include "common/number_format.h"
#include "platform/widget_prompter.h"
#include "ui/line_grid.h"
#include "ui/widgets.h"
#include "modal_prompter.h"
#include "test_registry.h"
#include "user_input.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QClipboard>
#include <QComboBox>
#include <QDialog>
#include <QGuiApplication>
#include <QLineEdit>
#include <QPushButton>
#include <QTableWidget>
#include <QTest>
#include <QMessageBox>
#include <QTimer>
#include <QVBoxLayout>

using common::CellEditor;
using common::CellProduct;
using common::EnterMove;
using common::LastLine;
using common::LineGrid;

namespace {

enum Column { kName, kQuantity, kPrice, kAmount, kRemark };

const QString kDigitsOnly = QStringLiteral("必须为数字!");

// The lines of a small document, declared as a window declares them: 品名
// from a list is the key, 金额 = 数量 × 单价, Enter walks 数量 → 单价 → the
// next empty cell, and from 金额 to the next line's 数量. Shown with a field
// after the grid and a 删除行 button, driven by mouse and keys.
struct Lines {
    Lines(platform::Prompter& prompter, int count, LastLine lastLine = LastLine::WrapToFirst,
          const QString& nameRequired = {})
    {
        after = new QLineEdit;
        after->setObjectName("after");
        using When = CellProduct::When;
        common::LineGridSetup setup;
        setup.objectName = "lines";
        setup.keyRefusal = kDigitsOnly;
        setup.lastLine = lastLine;
        setup.leaveTo = after;
        setup.columns = {
            {.caption = "品名", .width = 1500, .editor = CellEditor::List, .key = true,
             .list = [](int) { return QStringList{"钢筋", "水泥"}; },
             .clearsWhenEmptied = {kQuantity, kPrice, kAmount, kRemark}, .refuseEmpty = nameRequired},
            {.caption = "数量", .width = 1200, .editor = CellEditor::Number, .enter = EnterMove::NextCell,
             .recomputes = {{kAmount, kQuantity, kPrice, When::RightFilled}}},
            {.caption = "单价", .width = 1200, .editor = CellEditor::Number, .signAllowed = true,
             .enter = EnterMove::NextEmpty, .recomputes = {{kAmount, kQuantity, kPrice, When::BothNonZero}}},
            {.caption = "金额", .width = 1200, .editor = CellEditor::Number, .enter = EnterMove::NextLine,
             .enterColumn = kQuantity},
            {.caption = "备注", .width = 1500, .editor = CellEditor::Text},
        };
        grid = new LineGrid(prompter, setup);
        table = grid->table();
        remove = new QPushButton("删除行");
        QObject::connect(remove, &QPushButton::clicked, grid, &LineGrid::deleteCurrentLine);
        auto* layout = new QVBoxLayout(&window);
        layout->addWidget(table);
        layout->addWidget(remove);
        layout->addWidget(after);
        grid->reset(count);
        window.resize(700, 400);
        window.show();
        QVERIFY(QTest::qWaitForWindowActive(&window));
    }

    void click(int row, int column)
    {
        QTest::mouseClick(table->viewport(), Qt::LeftButton, {}, table->visualRect(table->model()->index(row, column)).center());
    }

    QStringList column(int column) const
    {
        QStringList cells;
        for (int r = 0; r < grid->lineCount(); ++r)
            cells << grid->text(r, column);
        return cells;
    }

    QWidget window;
    LineGrid* grid = nullptr;
    QTableWidget* table = nullptr;
    QPushButton* remove = nullptr;
    QLineEdit* after = nullptr;
};

// Clicks an entry of a list editor's open drop-down.
void pickFromOpenList(QComboBox* list, const QString& entry)
{
    QAbstractItemView* view = list->view();
    QTest::qWait(QApplication::doubleClickInterval() + 50);
    QCoreApplication::processEvents();
    const QRect item = view->visualRect(view->model()->index(list->findText(entry), 0));
    QTest::mousePress(view->viewport(), Qt::LeftButton, {}, item.center());
    QTest::mouseRelease(view->viewport(), Qt::LeftButton, {}, item.center());
    QTRY_VERIFY(!view->isVisible());
}

// A cell whose display is a two-decimal mask of its value, as a masked
// proposal shows it.
class TwoDecimalCell : public QTableWidgetItem {
public:
    QVariant data(int role) const override
    {
        if (role == Qt::DisplayRole)
            return QString::number(QTableWidgetItem::data(Qt::EditRole).toDouble(), 'f', 2);
        return QTableWidgetItem::data(role);
    }
};

} // namespace

class LineGridTest : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void enterWalk_data();
    void enterWalk();
    void freeLines_data();
    void freeLines();
    void deleteLine_data();
    void deleteLine();
    void keyFilter_data();
    void keyFilter();
    void keysTypedOnBehindARefusalStayAsTyped();
    void recomputedCell_data();
    void recomputedCell();
    void walkingThroughALineChangesNoFigure();
    void emptiedKeyClearsTheLine();
    void aCellHoldsItsTextAsItIsStored();
    void mouseOpensAnEmptyList();
    void unsavedIsTheValueNotTheMask();
    void tabMovesToTheNextCell_data();
    void tabMovesToTheNextCell();
};

void LineGridTest::enterWalk_data()
{
    QTest::addColumn<bool>("leaveAtLastLine");
    QTest::addColumn<int>("keyedLines");   // of 3
    QTest::addColumn<QPoint>("start");     // (column, row)
    QTest::addColumn<bool>("amountFilled");
    QTest::addColumn<QPoint>("next");      // (-1, -1): no editor

    const QPoint none(-1, -1);
    QTest::newRow("next cell") << false << 1 << QPoint(kQuantity, 0) << false << QPoint(kPrice, 0);
    QTest::newRow("next empty cell") << false << 1 << QPoint(kPrice, 0) << false << QPoint(kAmount, 0);
    QTest::newRow("filled cell skipped") << false << 1 << QPoint(kPrice, 0) << true << QPoint(kRemark, 0);
    QTest::newRow("next line") << false << 2 << QPoint(kAmount, 0) << false << QPoint(kQuantity, 1);
    QTest::newRow("next line without its key ends") << false << 1 << QPoint(kAmount, 0) << false << none;
    QTest::newRow("last line goes on at the first") << false << 3 << QPoint(kAmount, 2) << false << QPoint(kQuantity, 0);
    QTest::newRow("last line leaves the grid") << true << 3 << QPoint(kAmount, 2) << false << none;
    QTest::newRow("end") << false << 1 << QPoint(kRemark, 0) << false << none;
}

void LineGridTest::enterWalk()
{
    QFETCH(bool, leaveAtLastLine);
    QFETCH(int, keyedLines);
    QFETCH(QPoint, start);
    QFETCH(bool, amountFilled);
    QFETCH(QPoint, next);
    ScriptedPrompter prompter;
    Lines lines(prompter, 3, leaveAtLastLine ? LastLine::Leave : LastLine::WrapToFirst);
    for (int r = 0; r < keyedLines; ++r)
        lines.grid->setText(r, kName, "钢筋");
    if (amountFilled)
        lines.grid->setText(start.y(), kAmount, "9");

    lines.click(start.y(), start.x());
    QVERIFY(lines.grid->editor());
    QTest::keyClick(lines.grid->editor(), Qt::Key_Return);
    const QPoint reached = lines.grid->editor() ? QPoint(lines.grid->editorColumn(), lines.grid->editorRow()) : QPoint(-1, -1);
    QCOMPARE(reached, next);
    if (reached.x() >= 0)
        QVERIFY(lines.grid->editor()->hasFocus());
    QCOMPARE(lines.after->hasFocus(), leaveAtLastLine);
    QVERIFY2(prompter.done(), qPrintable(prompter.pending()));
}

void LineGridTest::freeLines_data()
{
    QTest::addColumn<QStringList>("names");   // what each hand-back line fills
    QTest::addColumn<int>("handBacks");
    QTest::addColumn<QStringList>("keys");    // 品名 of every line afterwards
    QTest::addColumn<int>("written");
    QTest::addColumn<int>("filled");          // lines up to the first gap

    QTest::newRow("partly filled line is not free")
        << QStringList{"品名", "单价"} << 1 << QStringList{"钢筋", "", "新"} << 1 << 1;
    QTest::newRow("free for the cells it does not fill")
        << QStringList{"品名", "数量"} << 1 << QStringList{"钢筋", "新", ""} << 1 << 2;
    QTest::newRow("no free line left: the grid grows one")
        << QStringList{"品名", "单价"} << 2 << QStringList{"钢筋", "", "新", "新"} << 2 << 1;
    QTest::newRow("many more than the grid holds")
        << QStringList{"品名", "数量"} << 5 << QStringList{"钢筋", "新", "新", "新", "新", "新"} << 5 << 6;
}

// Line 1 is keyed, line 2 has only a price, line 3 is empty.
void LineGridTest::freeLines()
{
    QFETCH(QStringList, names);
    QFETCH(int, handBacks);
    QFETCH(QStringList, keys);
    QFETCH(int, written);
    QFETCH(int, filled);
    ScriptedPrompter prompter;
    Lines lines(prompter, 3);
    lines.grid->setText(0, kName, "钢筋");
    lines.grid->setText(1, kPrice, "5");

    std::vector<common::LineValues> values;
    for (int i = 0; i < handBacks; ++i) {
        common::LineValues line;
        for (const QString& name : names)
            line.emplace_back(name, name == "品名" ? "新" : "7");
        values.push_back(line);
    }
    common::LineSink& sink = *lines.grid;
    QCOMPARE(sink.writeLines(values), written);
    QCOMPARE(lines.column(kName), keys);
    QCOMPARE(lines.column(kPrice)[1], QString("5"));   // the partly filled line is as it was
    QCOMPARE(lines.grid->filledLines(), filled);
}

void LineGridTest::deleteLine_data()
{
    QTest::addColumn<int>("count");
    QTest::addColumn<int>("row");
    QTest::addColumn<QStringList>("keys");

    QTest::newRow("the only line is emptied, one line stays") << 1 << 0 << QStringList{""};
    QTest::newRow("a line among others goes") << 3 << 1 << QStringList{"甲", "丙"};
    QTest::newRow("the last line goes") << 3 << 2 << QStringList{"甲", "乙"};
}

// 删除行 clicked while an editor is open over the line.
void LineGridTest::deleteLine()
{
    QFETCH(int, count);
    QFETCH(int, row);
    QFETCH(QStringList, keys);
    ScriptedPrompter prompter;
    Lines lines(prompter, count);
    const QStringList names{"甲", "乙", "丙"};
    for (int r = 0; r < count; ++r) {
        lines.grid->setText(r, kName, names[r]);
        lines.grid->setText(r, kQuantity, "1");
    }
    lines.click(row, kQuantity);
    QVERIFY(lines.grid->editor());
    QTest::mouseClick(lines.remove, Qt::LeftButton);
    QVERIFY(!lines.grid->editor());
    QCOMPARE(lines.column(kName), keys);
    if (count == 1)
        QCOMPARE(lines.column(kQuantity), QStringList{""});
    // The grid still takes typing.
    lines.click(0, kRemark);
    QTest::keyClicks(lines.grid->editor(), "ok");
    QCOMPARE(lines.grid->text(0, kRemark), QString("ok"));
}

void LineGridTest::keyFilter_data()
{
    QTest::addColumn<int>("column");
    QTest::addColumn<QString>("keys");
    QTest::addColumn<QString>("pasted");
    QTest::addColumn<QString>("cell");
    QTest::addColumn<int>("refusals");

    const QString longest(308, u'9');   // one more digit is past the largest double
    QTest::newRow("digits and one point") << int(kQuantity) << "12.5" << "" << "12.5" << 0;
    QTest::newRow("letters refused") << int(kQuantity) << "1x2" << "" << "12" << 1;
    QTest::newRow("a second point refused") << int(kQuantity) << "1.2.3" << "" << "1.23" << 1;
    QTest::newRow("no sign where none is allowed") << int(kQuantity) << "-5" << "" << "5" << 1;
    QTest::newRow("a sign where allowed") << int(kPrice) << "-5" << "" << "-5" << 0;
    QTest::newRow("a sign only in front") << int(kPrice) << "5-" << "" << "5" << 1;
    QTest::newRow("blank refused") << int(kQuantity) << "1 2" << "" << "12" << 1;
    QTest::newRow("past the largest double") << int(kQuantity) << longest + "99" << "" << longest << 2;
    QTest::newRow("pasted nan") << int(kQuantity) << "" << "nan" << "" << 0;
    QTest::newRow("pasted inf") << int(kPrice) << "" << "-inf" << "" << 0;
    QTest::newRow("pasted exponent") << int(kQuantity) << "" << "1e999" << "" << 0;
    QTest::newRow("pasted number") << int(kQuantity) << "" << "3.5" << "3.5" << 0;
    QTest::newRow("text cell takes anything") << int(kRemark) << "1x-" << "" << "1x-" << 0;
}

void LineGridTest::keyFilter()
{
    QFETCH(int, column);
    QFETCH(QString, keys);
    QFETCH(QString, pasted);
    QFETCH(QString, cell);
    QFETCH(int, refusals);
    ScriptedPrompter prompter;
    for (int i = 0; i < refusals; ++i)
        prompter.expectInform(kDigitsOnly);
    Lines lines(prompter, 2);
    lines.grid->setText(0, kName, "钢筋");

    lines.click(0, column);
    QWidget* editor = lines.grid->editor();
    QVERIFY(editor);
    QTest::keyClicks(editor, keys);
    if (!pasted.isEmpty()) {
        QGuiApplication::clipboard()->setText(pasted);
        QTest::keyClick(editor, Qt::Key_V, Qt::ControlModifier);
    }
    QCOMPARE(lines.grid->text(0, column), cell);
    QVERIFY2(prompter.done(), qPrintable(prompter.pending()));
}

// "1e5x" typed fast into 数量 with the real message box up at the "e": the
// cell holds the keys as typed (as far as its editor takes them), never the
// other number 15, so that the save refuses it by name.
void LineGridTest::keysTypedOnBehindARefusalStayAsTyped()
{
    platform::WidgetPrompter prompter;
    Lines lines(prompter, 2);
    lines.grid->setText(0, kName, "钢筋");
    lines.click(0, kQuantity);
    auto* editor = qobject_cast<QLineEdit*>(lines.grid->editor());
    QVERIFY(editor);
    int told = 0;
    QTimer answer;
    QObject::connect(&answer, &QTimer::timeout, [&] {
        auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
        if (!box)
            return;
        QWidget* keys = box->focusWidget() ? box->focusWidget() : box;
        if (++told == 1)
            QTest::keyClicks(keys, QStringLiteral("5x"));
        QTest::keyClick(keys, Qt::Key_Return);
    });
    answer.start(20);
    QTest::keyClicks(editor, QStringLiteral("1e"));
    answer.stop();
    QCOMPARE(told, 1);
    QVERIFY2(editor->text().startsWith(QStringLiteral("1e5")), qPrintable(editor->text()));
    QVERIFY(!common::typedNumber(editor->text()));
}

void LineGridTest::recomputedCell_data()
{
    QTest::addColumn<QStringList>("before");   // 数量, 单价, 金额
    QTest::addColumn<int>("column");
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("amount");

    QTest::newRow("quantity times the price") << QStringList{"", "2.5", ""} << int(kQuantity) << "4" << "10";
    QTest::newRow("quantity without a price leaves the amount")
        << QStringList{"", "", "7"} << int(kQuantity) << "4" << "7";
    QTest::newRow("price times the quantity") << QStringList{"4", "", ""} << int(kPrice) << "3" << "12";
    QTest::newRow("price without a quantity leaves the amount")
        << QStringList{"", "", "7"} << int(kPrice) << "3" << "7";
    QTest::newRow("emptied quantity zeroes the amount") << QStringList{"4", "3", "12"} << int(kQuantity) << "" << "0";
}

void LineGridTest::recomputedCell()
{
    QFETCH(QStringList, before);
    QFETCH(int, column);
    QFETCH(QString, typed);
    QFETCH(QString, amount);
    ScriptedPrompter prompter;
    Lines lines(prompter, 2);
    lines.grid->setText(0, kName, "钢筋");
    for (int c = 0; c < 3; ++c)
        lines.grid->setText(0, kQuantity + c, before[c]);
    int edits = 0;
    QObject::connect(lines.grid, &LineGrid::edited, [&edits] { ++edits; });

    lines.click(0, column);
    QTest::keyClick(lines.grid->editor(), Qt::Key_Backspace);   // the cell's text is selected
    QTest::keyClicks(lines.grid->editor(), typed);
    QCOMPARE(lines.grid->text(0, kAmount), amount);
    QVERIFY(edits > 0);   // what follows the lines (a total) hears of it
}

// A line whose amount was not typed as quantity × price (a contract's
// amount, an old document's): clicking its cells and Enter through them
// changes nothing, and the lines are not told of a change; only what the
// user types there recomputes the amount.
void LineGridTest::walkingThroughALineChangesNoFigure()
{
    ScriptedPrompter prompter;
    Lines lines(prompter, 2);
    lines.grid->setText(0, kName, "钢筋");
    lines.grid->setText(0, kQuantity, "4");
    lines.grid->setText(0, kPrice, "3");
    lines.grid->setText(0, kAmount, "100");
    lines.grid->setText(0, kRemark, "合同");
    int edits = 0;
    QObject::connect(lines.grid, &LineGrid::edited, [&edits] { ++edits; });

    lines.click(0, kQuantity);
    QTest::keyClick(lines.grid->editor(), Qt::Key_Return);
    QCOMPARE(lines.grid->editorColumn(), int(kPrice));
    QTest::keyClick(lines.grid->editor(), Qt::Key_Return);
    lines.click(0, kPrice);
    QTest::keyClick(lines.grid->editor(), Qt::Key_Tab);
    QCOMPARE(lines.column(kAmount), QStringList({"100", ""}));
    QCOMPARE(edits, 0);

    // Typed over with what it held is no change either; another figure is.
    lines.click(0, kQuantity);
    QTest::keyClicks(lines.grid->editor(), "4");
    QCOMPARE(lines.grid->text(0, kAmount), QString("100"));
    QTest::keyClick(lines.grid->editor(), Qt::Key_Backspace);
    QTest::keyClicks(lines.grid->editor(), "5");
    QCOMPARE(lines.grid->text(0, kAmount), QString("15"));
    QVERIFY(edits > 0);
    QVERIFY2(prompter.done(), qPrintable(prompter.pending()));
}

void LineGridTest::emptiedKeyClearsTheLine()
{
    ScriptedPrompter prompter;
    Lines lines(prompter, 2);
    lines.click(0, kName);
    auto* list = qobject_cast<QComboBox*>(lines.grid->editor());
    QVERIFY(list);
    QCOMPARE(list->count(), 2);
    list->setCurrentIndex(1);
    Q_EMIT list->textActivated(list->currentText());
    QCOMPARE(lines.grid->text(0, kName), QString("水泥"));
    QVERIFY(!lines.grid->editor());   // a choice closes the list

    lines.grid->setText(0, kQuantity, "2");
    lines.grid->setText(0, kRemark, "急");
    lines.click(0, kName);
    list = qobject_cast<QComboBox*>(lines.grid->editor());
    QVERIFY(list);
    QTest::keyClick(list->lineEdit(), Qt::Key_A, Qt::ControlModifier);
    QTest::keyClick(list->lineEdit(), Qt::Key_Delete);
    lines.click(1, kRemark);   // leaving the emptied list commits it
    QCOMPARE(QStringList({lines.grid->text(0, kName), lines.grid->text(0, kQuantity), lines.grid->text(0, kRemark)}),
             QStringList({"", "", ""}));
    QVERIFY2(prompter.done(), qPrintable(prompter.pending()));
}

// What shows nothing (a paste's U+FEFF, a zero-width space) is no text: a
// key pasted as nothing else empties the line as a key deleted does, and a
// typed text or a hand-back is held without it at its ends.
void LineGridTest::aCellHoldsItsTextAsItIsStored()
{
    ScriptedPrompter prompter;
    Lines lines(prompter, 2);
    lines.grid->setText(0, kName, "钢筋");
    lines.grid->setText(0, kQuantity, "2");
    lines.click(0, kName);
    QVERIFY(qobject_cast<QComboBox*>(lines.grid->editor()));
    pasteInto(lines.grid->editor(), QStringLiteral("\u200B\uFEFF"));
    lines.click(0, kRemark);   // leaving the list commits it
    QCOMPARE(QStringList({lines.grid->text(0, kName), lines.grid->text(0, kQuantity)}), QStringList({"", ""}));
    QCOMPARE(lines.grid->filledLines(), 0);

    QVERIFY(qobject_cast<QLineEdit*>(lines.grid->editor()));
    pasteInto(lines.grid->editor(), QStringLiteral("\u3000急\u200B"));
    lines.click(1, kRemark);
    QCOMPARE(lines.grid->text(0, kRemark), QStringLiteral("急"));

    common::LineSink& sink = *lines.grid;
    QCOMPARE(sink.writeLines({{{"品名", QStringLiteral("\uFEFF水泥\u200B")}}}), 1);
    QCOMPARE(lines.column(kName), QStringList({"水泥", ""}));
    QVERIFY2(prompter.done(), qPrintable(prompter.pending()));
}

// A user works the grid with the mouse: a click on the arrow side of an
// empty list cell opens the list at once, and a click on the arrow of the
// open editor too, neither asking for the value not chosen yet. A list
// left empty for another cell is refused once; the next click on a cell
// opens it.
void LineGridTest::mouseOpensAnEmptyList()
{
    ModalPrompter prompter;
    Lines lines(prompter, 2, LastLine::WrapToFirst, QStringLiteral("品名不能为空！"));
    const QRect cell = lines.table->visualRect(lines.table->model()->index(1, kName));
    QTest::mouseClick(lines.table->viewport(), Qt::LeftButton, {}, QPoint(cell.right() - 4, cell.center().y()));
    auto* list = qobject_cast<QComboBox*>(lines.grid->editor());
    QVERIFY(list);
    QTRY_VERIFY(list->view()->isVisible());
    pickFromOpenList(list, "水泥");
    QCOMPARE(lines.grid->text(1, kName), QString("水泥"));

    lines.click(0, kName);
    list = qobject_cast<QComboBox*>(lines.grid->editor());
    QVERIFY(list && !list->view()->isVisible());
    QTest::mouseClick(list, Qt::LeftButton, {}, QPoint(list->width() - 6, list->height() / 2));
    QTRY_VERIFY(list->view()->isVisible());
    QCOMPARE(lines.grid->editor(), list);
    QVERIFY2(prompter.done(), qPrintable(prompter.transcript().join('\n')));
    QTest::keyClick(list->view(), Qt::Key_Escape);
    QTRY_VERIFY(!list->view()->isVisible());
    QCOMPARE(lines.grid->editor(), list);

    prompter.expectInform(QStringLiteral("品名不能为空！"));
    lines.click(1, kRemark);
    QVERIFY2(prompter.done(), qPrintable(prompter.pending()));
    lines.click(1, kRemark);
    QCOMPARE(lines.grid->editorColumn(), int(kRemark));
    QTest::keyClicks(lines.grid->editor(), "ab");
    QCOMPARE(lines.grid->text(1, kRemark), QString("ab"));
}

// Tab in a cell editor leaves the cell with what was typed and opens the
// next editable cell (Shift+Tab the one before), so the keys typed next
// never land in the cell just left.
void LineGridTest::tabMovesToTheNextCell_data()
{
    QTest::addColumn<QPoint>("start");   // (column, row)
    QTest::addColumn<bool>("backwards");
    QTest::addColumn<QPoint>("next");

    QTest::newRow("next cell") << QPoint(kQuantity, 0) << false << QPoint(kPrice, 0);
    QTest::newRow("last cell goes to the next line") << QPoint(kRemark, 0) << false << QPoint(kName, 1);
    QTest::newRow("back a cell") << QPoint(kPrice, 0) << true << QPoint(kQuantity, 0);
    QTest::newRow("back from the first cell to the line before") << QPoint(kName, 1) << true << QPoint(kRemark, 0);
}

void LineGridTest::tabMovesToTheNextCell()
{
    QFETCH(QPoint, start);
    QFETCH(bool, backwards);
    QFETCH(QPoint, next);
    ScriptedPrompter prompter;
    Lines lines(prompter, 2);
    lines.grid->setText(0, kName, "钢筋");
    lines.grid->setText(1, kName, "水泥");

    lines.click(start.y(), start.x());
    QVERIFY(lines.grid->editor());
    const bool typing = qobject_cast<QLineEdit*>(lines.grid->editor()) != nullptr;
    if (typing)
        QTest::keyClicks(lines.grid->editor(), "2");
    QTest::keyClick(lines.grid->editor(), Qt::Key_Tab, backwards ? Qt::ShiftModifier : Qt::NoModifier);
    QVERIFY(lines.grid->editor());
    QCOMPARE(QPoint(lines.grid->editorColumn(), lines.grid->editorRow()), next);
    QVERIFY(lines.grid->editor()->hasFocus());
    if (typing)
        QCOMPARE(lines.grid->text(start.y(), start.x()), QString("2"));
    if (qobject_cast<QLineEdit*>(lines.grid->editor())) {
        QTest::keyClicks(lines.grid->editor(), "35");
        QCOMPARE(lines.grid->text(next.y(), next.x()), QString("35"));
    }
    QVERIFY2(prompter.done(), qPrintable(prompter.pending()));
}

// Two prices that one mask shows alike are still two entries: the guard
// compares what a cell holds, not what it shows.
void LineGridTest::unsavedIsTheValueNotTheMask()
{
    ModalPrompter prompter;
    QDialog window;
    auto* table = new QTableWidget(1, 1, &window);
    auto* save = new QPushButton(QStringLiteral("保存"), &window);
    Q_UNUSED(save);
    auto* price = new TwoDecimalCell;
    price->setData(Qt::EditRole, QStringLiteral("3.456"));
    table->setItem(0, 0, price);
    common::EntryGuard guard(window, prompter);
    guard.markUnchanged();
    QVERIFY(!guard.isUnsaved());
    price->setData(Qt::EditRole, QStringLiteral("3.4558"));
    QCOMPARE(price->text(), QStringLiteral("3.46"));
    QVERIFY(guard.isUnsaved());
}

QUARROW_TEST(LineGridTest)
#include "line_grid_test.moc"
