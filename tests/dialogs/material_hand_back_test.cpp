/*
 * Checks that rows ticked in a material picker land in the window that opened it. Each test builds
 * a target window, wraps it in a WidgetCallerWindow, passes ticked rows to
 * dialogs::handBackMaterials and then reads the cells or controls back. The engine gets two
 * targets: a line grid, null where a code writes into controls, and the opener, which also answers
 * the condition that a write can carry. One test takes its data rows from the hand-back table
 * itself, the others spell them out.
 */
#include "ui/window_registry.h"
#include "ui/line_grid.h"
#include "dialogs/caller_window.h"
#include "dialogs/material_hand_back.h"
#include "masterdata/catalogue_windows.h"
#include "materials/bulk_receipt_window.h"
#include "materials/material_windows.h"
#include "suppliers/supplier_windows.h"
#include "purchasing/purchasing_windows.h"
#include "rentals/rental_windows.h"

#include "material_fixtures.h"
#include "scripted_prompter.h"
#include "test_db.h"
#include "test_registry.h"

#include <QComboBox>
#include <QTableWidget>
#include <QTest>
#include <QVBoxLayout>
#include <memory>

using dialogs::MaterialHandBackOutcome;
using dialogs::PickerKind;
using Kind = MaterialHandBackOutcome::Kind;
using R = materials::BulkReceiptRegister;

namespace {

// A ticked row as the tree picker lists it for a receipt: 编号, 类别2, 品名,
// 规格, 单位, 单位平均价格, 数量, 库房名称, 类别.
QStringList material(const QString& name, const QString& spec = QStringLiteral("Φ12"))
{
    // Writes pick their value by position in this list, so the order must stay. The last two cells
    // are empty, as in the rows a receipt's picker shows. The number is 1 in every call: rows are
    // told apart by their index, not by 编号.
    return {QStringLiteral("1"), QStringLiteral("钢材"), name, spec, QStringLiteral("吨"), QStringLiteral("2.5"),
            QStringLiteral("10"), QString(), QString()};
}

// Every position a different text, so that each write shows where it went.
const QStringList kMarked = {"90", "类别2值", "品名值", "规格值", "单位值", "5.5", "6.5", "库房值", "类别值"};

std::vector<QStringList> rowsOf(const QList<QStringList>& rows)
{
    return {rows.begin(), rows.end()};
}

} // namespace

// QtTest pairs each slot with the _data slot of the same name, so the two must be renamed
// together. The Q_OBJECT class lives in a .cpp, which is why the .moc file is included at the end.
class MaterialHandBackTest : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void receiptLinesTakeTheTickedRows_data();
    void receiptLinesTakeTheTickedRows();
    void everyBuiltOpenerTakesItsWrites_data();
    void everyBuiltOpenerTakesItsWrites();
    void conditionalWriteReadsTheOpener_data();
    void conditionalWriteReadsTheOpener();
    void fieldsAllOrNone_data();
    void fieldsAllOrNone();
};

void MaterialHandBackTest::receiptLinesTakeTheTickedRows_data()
{
    QTest::addColumn<int>("code");
    QTest::addColumn<QStringList>("filled");       // "line,column,text" before the confirm
    QTest::addColumn<int>("freeAtEnd");            // -1: as filled; else every line but the last n holds a name
    QTest::addColumn<QList<QStringList>>("ticked");
    QTest::addColumn<int>("kind");
    QTest::addColumn<QList<int>>("handedBack");
    QTest::addColumn<QStringList>("expected");     // "line,column,text" after it
    QTest::addColumn<QString>("leftTicked");       // part of the message; empty: none

    const int name = R::kColName;
    // The text goes in last, so a % in it is not taken for a place marker. It must not hold a
    // comma, since the test splits at commas and uses the third part. at(1, 0, "") gives "1,0,",
    // which still splits into three parts and checks for an empty cell.
    const auto at = [](int line, int column, const QString& text) {
        return QStringLiteral("%1,%2,%3").arg(line).arg(column).arg(text);
    };
    QTest::newRow("gaps fill first")
        << 2 << QStringList{at(0, name, "已有A"), at(2, name, "已有B")} << -1
        << QList<QStringList>{material("钢筋"), material("盘条", "Φ6")} << int(Kind::Written) << QList<int>{0, 1}
        << QStringList{at(1, name, "钢筋"), at(3, name, "盘条"), at(1, R::kColSpec, "Φ12"), at(1, R::kColUnit, "吨"),
                       at(1, R::kColPrice, "2.5"), at(1, R::kColSubclass, "钢材"), at(3, R::kColSpec, "Φ6")}
        << "";
    // A line is free only when its name and every cell the code writes are
    // empty: 车数 is not written, 单价 is.
    QTest::newRow("partly filled lines")
        << 2 << QStringList{at(0, R::kColLoads, "3"), at(1, R::kColPrice, "9")} << -1
        << QList<QStringList>{material("钢筋"), material("盘条")} << int(Kind::Written) << QList<int>{0, 1}
        << QStringList{at(0, name, "钢筋"), at(0, R::kColLoads, "3"), at(1, name, ""), at(1, R::kColPrice, "9"),
                       at(2, name, "盘条")}
        << "";
    // The grid grows: rows beyond its last free line are not left behind.
    QTest::newRow("surplus rows grow the grid")
        << 2 << QStringList{} << 1 << QList<QStringList>{material("钢筋"), material("盘条"), material("水泥")}
        << int(Kind::Written) << QList<int>{0, 1, 2}
        << QStringList{at(99, name, "钢筋"), at(100, name, "盘条"), at(101, name, "水泥")} << "";
    QTest::newRow("a row without a name stays ticked")
        << 2 << QStringList{} << -1 << QList<QStringList>{material(""), material("钢筋")} << int(Kind::Written)
        << QList<int>{1} << QStringList{at(0, name, "钢筋"), at(1, name, ""), at(1, R::kColSpec, "")}
        << "1项选中的材料没有品名";
    QTest::newRow("nothing ticked") << 2 << QStringList{} << -1 << QList<QStringList>{} << int(Kind::NothingTicked)
                                    << QList<int>{} << QStringList{at(0, name, "")} << "";
    QTest::newRow("unknown code") << 6 << QStringList{} << -1 << QList<QStringList>{material("钢筋")}
                                  << int(Kind::UnknownCode) << QList<int>{} << QStringList{at(0, name, "")} << "";
}

// The engine against the receipt register's own line grid.
void MaterialHandBackTest::receiptLinesTakeTheTickedRows()
{
    QFETCH(int, code);
    QFETCH(QStringList, filled);
    QFETCH(int, freeAtEnd);
    QFETCH(QList<QStringList>, ticked);
    QFETCH(QList<int>, handedBack);
    QFETCH(QStringList, expected);
    QFETCH(QString, leftTicked);
    TestDb t;
    ScriptedPrompter prompter;
    const common::Session session = fixtures::storekeeper();
    R window(t.db(), prompter, session);
    auto* table = window.findChild<QTableWidget*>("MSH");
    auto* sink = table->findChild<common::LineGrid*>();
    QVERIFY(sink);
    QCOMPARE(table->rowCount(), R::kLineRows);
    // A freeAtEnd of 1 gives every line but the last a name; -1 skips this step.
    if (freeAtEnd >= 0)
        for (int line = 0; line < table->rowCount() - freeAtEnd; ++line)
            table->item(line, R::kColName)->setText("已有");
    for (const QString& cell : filled) {
        const QStringList parts = cell.split(u',');
        table->item(parts[0].toInt(), parts[1].toInt())->setText(parts[2]);
    }

    dialogs::WidgetCallerWindow opener(window);
    const MaterialHandBackOutcome outcome =
        dialogs::handBackMaterials(code, PickerKind::Tree, rowsOf(ticked), {sink, &opener});
    QTEST(int(outcome.kind), "kind");
    QCOMPARE(QList<int>(outcome.handedBack.begin(), outcome.handedBack.end()), handedBack);
    for (const QString& cell : expected) {
        const QStringList parts = cell.split(u',');
        QCOMPARE(table->item(parts[0].toInt(), parts[1].toInt())->text(), parts[2]);
    }
    // The case without a message needs a check of its own, because contains() with an empty text
    // is true for any message.
    const QString message = dialogs::materialsLeftTicked(code, PickerKind::Tree, outcome);
    if (leftTicked.isEmpty())
        QVERIFY2(message.isEmpty(), qPrintable(message));
    else
        QVERIFY2(message.contains(leftTicked), qPrintable(message));
}

// A new table entry marked windowBuilt is tested without a change here. Code and picker together
// name an entry, as one code can have an entry for the tree picker and another for the plain one;
// 33 does.
void MaterialHandBackTest::everyBuiltOpenerTakesItsWrites_data()
{
    QTest::addColumn<int>("code");
    QTest::addColumn<int>("picker");
    for (const dialogs::MaterialHandBack& row : dialogs::materialHandBacks())
        if (row.windowBuilt)
            QTest::newRow(qPrintable(QStringLiteral("%1 %2").arg(row.code).arg(row.window)))
                << row.code << int(row.picker);
}

// Each window in the program, as the program builds it, has the grid
// columns and controls its code's row names, and each takes its value.
void MaterialHandBackTest::everyBuiltOpenerTakesItsWrites()
{
    QFETCH(int, code);
    QFETCH(int, picker);
    const dialogs::MaterialHandBack& row = *dialogs::materialHandBack(code, PickerKind(picker));
    TestDb t;
    ScriptedPrompter prompter;
    common::Session session = fixtures::storekeeper();
    app::WindowRegistry registry;
    masterdata::registerCatalogueWindows(registry);
    materials::registerMaterialWindows(registry);
    suppliers::registerSupplierWindows(registry);
    purchasing::registerPurchasingWindows(registry);
    rentals::registerRentalWindows(registry);
    app::WindowContext context{session, t.db(), prompter, nullptr};
    // Declared after the database, prompter and session it works with, so it is destroyed before
    // them.
    std::unique_ptr<QWidget> window(registry.create(row.window, context));
    QVERIFY(window);

    auto* lines = window->findChild<common::LineGrid*>();
    QVERIFY(!row.intoLines || lines);
    dialogs::WidgetCallerWindow opener(*window);
    // kMarked has text in all nine positions, so a write that does not happen cannot pass as an
    // empty value.
    const MaterialHandBackOutcome outcome = dialogs::handBackMaterials(code, PickerKind(picker), {kMarked},
                                                                       {row.intoLines ? lines : nullptr, &opener});
    QCOMPARE(int(outcome.kind), int(Kind::Written));
    QCOMPARE(outcome.handedBack.size(), size_t(1));
    for (const dialogs::MaterialWrite& write : row.writes) {
        if (!write.whenControl.isEmpty())
            continue;   // a write that depends on the opener: conditionalWriteReadsTheOpener
        if (row.intoLines) {
            const int column = lines->column(write.destination);
            QVERIFY2(column >= 0, qPrintable(write.destination));
            QCOMPARE(lines->text(0, column), kMarked.at(write.position));
        } else {
            QCOMPARE(opener.text(write.destination), kMarked.at(write.position));
        }
    }
}

// 6.5 is the quantity at position 6 of kMarked. Of the types here just the exact text 还 lets it
// through: with a blank in front it does not match, so the opener's text is compared untrimmed.
void MaterialHandBackTest::conditionalWriteReadsTheOpener_data()
{
    QTest::addColumn<QString>("businessType");
    QTest::addColumn<QString>("total");

    QTest::newRow("return") << "还" << "6.5";
    QTest::newRow("rent") << "租" << "";
    QTest::newRow("none") << "" << "";
    QTest::newRow("return with a blank") << " 还" << "";
}

// A rented-material return starts with the quantity held: the write of 总量
// asks the opener's business type at the moment of the confirm.
void MaterialHandBackTest::conditionalWriteReadsTheOpener()
{
    QFETCH(QString, businessType);
    QFETCH(QString, total);
    ScriptedPrompter prompter;
    QWidget window;
    auto* type = new QComboBox;
    type->setObjectName("Cmb2");
    // Must come before setEditText, which has no effect on a box that is not editable.
    type->setEditable(true);
    type->setEditText(businessType);
    common::LineGridSetup setup;
    setup.objectName = "MSH";
    // The writes find these columns by caption, the checks at the end by index: 品名 is 1 and 总量 is
    // 5, so a column added in front of them shifts the checks.
    for (const char* caption : {"二级类别", "品名", "规格", "单位", "数量", "总量", "日租金", "库房名称"})
        setup.columns.push_back({.caption = QString::fromUtf8(caption)});
    setup.columns[1].key = true;
    auto* grid = new common::LineGrid(prompter, setup);
    grid->reset(3);
    // Adding the widgets to this layout makes them children of window, which then deletes them and
    // under which they can be found by object name.
    auto* layout = new QVBoxLayout(&window);
    layout->addWidget(type);
    layout->addWidget(grid->table());

    dialogs::MaterialHandBack rental = *dialogs::materialHandBack(39, PickerKind::Tree);
    dialogs::WidgetCallerWindow opener(window);
    const MaterialHandBackOutcome outcome = dialogs::handBackMaterials(rental, {kMarked}, {grid, &opener});
    // The outcome is Written in all four cases: a condition that does not hold skips its own write
    // and is no failure, and 品名 is filled regardless.
    QCOMPARE(int(outcome.kind), int(Kind::Written));
    QCOMPARE(grid->text(0, 1), QString("品名值"));
    QCOMPARE(grid->text(0, 5), total);
}

// A field hand-back writes every field or none: a window that lacks one
// of the controls keeps what it showed in all of them.
void MaterialHandBackTest::fieldsAllOrNone_data()
{
    QTest::addColumn<QString>("missing");
    QTest::addColumn<QStringList>("shown");
    QTest::newRow("every control there") << "" << QStringList{"类别值", "类别2值", "品名值"};
    // The last control is the one left out because code that wrote while it checked would have
    // changed the first two boxes by then.
    QTest::newRow("the last control missing") << "Cmb3" << QStringList{"大材", "五金", ""};
}

void MaterialHandBackTest::fieldsAllOrNone()
{
    QFETCH(QString, missing);
    QFETCH(QStringList, shown);
    QWidget window;
    auto* layout = new QVBoxLayout(&window);
    const QStringList before = {"大材", "五金", ""};
    QList<QComboBox*> boxes;
    for (int i = 1; i <= 3; ++i) {
        auto* box = new QComboBox;
        box->setEditable(true);
        box->setObjectName(QStringLiteral("Cmb%1").arg(i));
        box->setEditText(before[i - 1]);
        // Renaming hides the box from a search by name but keeps it in the window, so its text can
        // still be compared.
        if (box->objectName() == missing)
            box->setObjectName("elsewhere");
        layout->addWidget(box);
        boxes << box;
    }
    const dialogs::MaterialHandBack& summary = *dialogs::materialHandBack(33, PickerKind::Tree);
    dialogs::WidgetCallerWindow opener(window);
    const MaterialHandBackOutcome outcome = dialogs::handBackMaterials(summary, {kMarked}, {nullptr, &opener});
    QCOMPARE(int(outcome.kind), int(missing.isEmpty() ? Kind::Written : Kind::ControlMissing));
    QStringList texts;
    for (QComboBox* box : boxes)
        texts << box->currentText();
    QCOMPARE(texts, shown);
}

QUARROW_TEST(MaterialHandBackTest)
#include "material_hand_back_test.moc"
