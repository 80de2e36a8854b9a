/*
 * Checks the stocktake, which records counted quantities in 盘点表 and puts them in place of the book
 * quantities in 材料规格表. Store tests hand a StocktakeDraft to StocktakeStore and compare both tables
 * afterwards, so that a refusal is also shown to write nothing. A save may take two rounds: the
 * first returns questions, the second brings the answers. Window tests fill StocktakeWindow by
 * object name, with MSH holding the lines being counted and MSF the documents found, and script
 * its prompts in the order they will come. Document numbers follow the server's date, so the tests
 * work out the expected one from serverToday().
 */
#include "common/session.h"
#include "common/stock_posting.h"
#include "masterdata/stocktake_store.h"
#include "masterdata/stocktake_window.h"
#include "dialogs/document_finder_dialog.h"
#include "ui/window_registry.h"
#include "pg_proxy.h"
#include "program_share.h"
#include "scripted_prompter.h"
#include "register_grants.h"
#include "window_driving.h"
#include "test_db.h"
#include "test_registry.h"

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTableWidget>
#include <QTemporaryDir>
#include <QTest>
#include <QToolBar>

using masterdata::StocktakeDraft;
using masterdata::StocktakeLine;
using masterdata::StocktakeStore;
using masterdata::StocktakeWindow;

namespace {

// Store 1 (the user's) holds 钢筋 Φ12 at 2.5 and 钢筋 Φ16 without an
// average price, both 大材, and 钉子 2寸 (零星材料); store 2 is another
// keeper's.
void addStock(platform::Db& db)
{
    // Row 4 has the name and spec of row 1 but lies in store 2, so a count that found its row by
    // material alone would change it too. Row 2 has neither price nor amount, to show that a count
    // does not invent them.
    db.exec("INSERT INTO 库房信息表(编号, 名称) VALUES (1, '一号库'), (2, '外库')");
    db.exec("INSERT INTO 材料规格表(编号, 类别, 类别2, 品名, 规格, 单位, 库房编号, 数量, 单位平均价格, 金额) VALUES "
            "(1, '大材', '', '钢筋', 'Φ12', '吨', 1, 10, 2.5, 25), "
            "(2, '大材', '', '钢筋', 'Φ16', '吨', 1, 5, NULL, NULL), "
            "(3, '零星材料', '五金', '钉子', '2寸', '斤', 1, 3, 1, 3), "
            "(4, '大材', '', '钢筋', 'Φ12', '吨', 2, 7, 2, 14)");
}

// personName is stored as the maker of a stocktake and decides whether 保存 is offered when one is
// shown. registerGrants() supplies the function list for the window tests.
common::Session keeper()
{
    common::Session session;
    session.personId = "000001";
    session.personName = "李四";
    session.stores = {1};
    session.functionList = registerGrants();
    return session;
}

// Puts the given lines under a valid header, so that what a test sees comes from its lines. The
// order is class, counter, store, remark, date, lines.
StocktakeDraft draft(std::vector<StocktakeLine> lines)
{
    return {"大材", "王五", "一号库", "月底盘点", "2024-05-31", std::move(lines)};
}

// Runs a query and gives one text per row, the cells joined by '|'. A null becomes the word
// "null", which keeps a missing amount apart from 0 and from an empty text.
QStringList table(platform::Db& db, const QString& sql)
{
    const platform::Rows rows = db.query(sql);
    QStringList lines;
    for (int r = 0; r < rows.size(); ++r) {
        QStringList cells;
        for (int c = 0; c < rows.columnCount(); ++c) {
            const QVariant v = rows.at(r, c);
            cells << (v.isNull() ? "null" : v.typeId() == QMetaType::QDate ? v.toDate().toString(Qt::ISODate) : v.toString());
        }
        lines << cells.join('|');
    }
    return lines;
}

// Ordered by 编号, so first() is 钢筋 Φ12 of store 1 and mid(0, 2) are the two materials of class 大材
// in that store.
QStringList stock(platform::Db& db)
{
    return table(db, "SELECT 编号, 数量, 单位平均价格, 金额 FROM 材料规格表 ORDER BY 编号");
}

// Stops the whole test program with the name that was not found, instead of letting a null pointer
// crash somewhere later.
template <typename T>
T* child(QWidget& window, const QString& name)
{
    T* widget = window.findChild<T*>(name);
    if (!widget)
        qFatal("no child %s", qPrintable(name));
    return widget;
}

// Returns the action and not its widget, so a test can ask isEnabled() as well as trigger it.
// Triggering a disabled action does nothing.
QAction* button(QWidget& window, const char* caption)
{
    return child<QToolBar>(window, "Toolbar1")->findChild<QAction*>(QString::fromUtf8(caption));
}

// Writes into the item without opening an editor. The grid still signals the change, so the window
// can react to it, as when a spec fills in the unit and book quantity.
void setCell(QTableWidget* grid, int row, int column, const QString& text)
{
    grid->item(row, column)->setText(text);
}

// The cells are the running number, name, spec, unit, book quantity and count, so the count is
// column 5.
QStringList line(QTableWidget* grid, int row)
{
    QStringList cells;
    for (int c = 0; c < grid->columnCount(); ++c)
        cells << grid->item(row, c)->text();
    return cells;
}

} // namespace

// The slots ending in _data feed the slot of the same name, which runs once per row with a
// database of its own.
class StocktakeTest : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void countsReplaceBookQuantities();
    void countIsValuedToTheFen();
    void checksRefuseAndWriteNothing_data();
    void checksRefuseAndWriteNothing();
    void bookQuantityIsReadWhole();
    void missingRowIsCreatedOnlyWhenAgreed();
    void subclassesSharingANameAreCountedApart();
    void materialIsAPairNotAString();
    void windowSavesOncePrintsAndNeverPostsAgain();
    void lineEditorsReadTheStore();
    void shownStocktakesPageAndNeedTheirStore();
    void savedStocktakeIsFoundInTheUsersStores();
    void storedStocktakeTakesItsCorrectionOnlyAsShown();
    void correctionWhileAwayIsTheStoredStocktakesOwn_data();
    void correctionWhileAwayIsTheStoredStocktakesOwn();
};

void StocktakeTest::countsReplaceBookQuantities()
{
    TestDb t;
    addStock(t.db());
    const common::Session session = keeper();
    StocktakeStore store(t.db(), session);
    // The blanks around the first name are dropped, and the empty line at the end is ignored
    // because no filled line follows it.
    const common::SaveOutcome saved = store.save(draft({{" 钢筋 ", "Φ12", "吨", "10", "8.5", {}},
                                                               {"钢筋", "Φ16", "吨", "5", "5", {}},
                                                               {"", "", "", "", "", {}}}));
    // "PD", the server's date as six digits and a running number of three. The date of the draft,
    // 2024-05-31, plays no part in it.
    const QString number = "PD" + t->serverToday().toString("yyMMdd") + "001";
    QCOMPARE(saved.number, number);
    QVERIFY(saved.notices.isEmpty());
    QCOMPARE(table(t.db(), "SELECT 编号, 日期, 类别, 品名, 规格, 单位, 原数量, 现数量, 盘点人, 制单人, 备注, 库房名称 "
                           "FROM 盘点表 ORDER BY 行ID"),
             QStringList({number + "|2024-05-31|大材|钢筋|Φ12|吨|10|8.5|王五|李四|月底盘点|一号库",
                          number + "|2024-05-31|大材|钢筋|Φ16|吨|5|5|王五|李四|月底盘点|一号库"}));
    // 数量 is the count, 金额 the count at the average price; the average
    // stays, and a row without one keeps no amount. Other stores are untouched.
    QCOMPARE(stock(t.db()), QStringList({"1|8.5|2.5|21.25", "2|5|null|null", "3|3|1|3", "4|7|2|14"}));

    // A draft made from scratch is a new stocktake even for the same material, so it takes the
    // next number. The count of 9 then gives 9 × 2.5 = 22.5.
    QCOMPARE(store.save(draft({{"钢筋", "Φ12", "吨", "8.5", "9", {}}})).number,
             "PD" + t->serverToday().toString("yyMMdd") + "002");
    QCOMPARE(stock(t.db()).first(), QString("1|9|2.5|22.5"));
}

// 1.111 t counted of a row of 3.333 t worth 9797.92 at 2939.67: the row is
// worth 3265.97, as an issue of the same would store, not 3265.97337.
void StocktakeTest::countIsValuedToTheFen()
{
    TestDb t;
    addStock(t.db());
    // The row agrees with itself before the count: 3.333 × 2939.67 is 9797.92011, which is 9797.92
    // to the fen.
    t->exec("UPDATE 材料规格表 SET 数量 = 3.333, 金额 = 9797.92, 单位平均价格 = 2939.67 WHERE 编号 = 1");
    const common::Session session = keeper();
    StocktakeStore store(t.db(), session);
    QVERIFY(store.save(draft({{"钢筋", "Φ12", "吨", "3.333", "1.111", {}}})).saved());
    QCOMPARE(stock(t.db()).first(), QString("1|1.111|2939.67|3265.97"));
}

// Each row spoils one thing in a draft that is otherwise valid, so the message shows which check
// refused it. gapAt and duplicateAt are indexes from 0, while the messages number the lines from
// 1.
void StocktakeTest::checksRefuseAndWriteNothing_data()
{
    QTest::addColumn<QStringList>("header");   // class, counter, store, date
    QTest::addColumn<int>("gapAt");            // a line left empty, -1 for none
    QTest::addColumn<int>("duplicateAt");      // a line repeating line 1, -1 for none
    QTest::addColumn<QString>("count2");       // the count of line 2
    QTest::addColumn<QString>("message");

    // The header for the rows whose mistake is in the lines.
    const QStringList ok{"大材", "王五", "一号库", "2024-05-31"};
    // A class of blanks is treated as missing, just as an empty text would be.
    QTest::newRow("class") << QStringList{" ", "王五", "一号库", "2024-05-31"} << -1 << -1 << "1"
                           << StocktakeStore::kCategoryMissing;
    QTest::newRow("counter") << QStringList{"大材", "", "一号库", "2024-05-31"} << -1 << -1 << "1"
                             << StocktakeStore::kCounterMissing;
    QTest::newRow("date") << QStringList{"大材", "王五", "一号库", ""} << -1 << -1 << "1" << StocktakeStore::kDateMissing;
    // There is no month 13. A date that cannot be read has a message other than the one for no
    // date.
    QTest::newRow("bad date") << QStringList{"大材", "王五", "一号库", "2024-13-01"} << -1 << -1 << "1"
                              << StocktakeStore::kDateInvalid;
    QTest::newRow("first line empty") << ok << 0 << -1 << "1" << StocktakeStore::kLinesInOrder;
    QTest::newRow("a gap would drop the lines after it") << ok << 1 << -1 << "1" << StocktakeStore::kLinesInOrder;
    // Index 29 is the last of the thirty lines, so the search for repeats has to cover the whole
    // list.
    QTest::newRow("repeated line far down") << ok << -1 << 29 << "1" << "材料‘钢筋Φ12’重复,请检查!";
    // A blank must be refused rather than read as 0, which would empty the stock of a material
    // nobody counted.
    QTest::newRow("empty count is no zero") << ok << -1 << -1 << " " << "第2行的盘点数量不能为空！";
    QTest::newRow("count of letters") << ok << -1 << -1 << "abc" << "第2行的盘点数量必须是不小于0的数字！";
    // No store has this name. 外库 in the next row does exist, but is not in the session's stores,
    // and the two cases have different messages.
    QTest::newRow("unknown store") << QStringList{"大材", "王五", "二号库", "2024-05-31"} << -1 << -1 << "1"
                                   << StocktakeStore::kStoreUnknown;
    QTest::newRow("another keeper's store") << QStringList{"大材", "王五", "外库", "2024-05-31"} << -1 << -1 << "1"
                                            << StocktakeStore::kStoreOutOfScope;
}

void StocktakeTest::checksRefuseAndWriteNothing()
{
    QFETCH(QStringList, header);
    QFETCH(int, gapAt);
    QFETCH(int, duplicateAt);
    QFETCH(QString, count2);
    QFETCH(QString, message);
    TestDb t;
    addStock(t.db());
    const common::Session session = keeper();
    StocktakeDraft d{header[0], header[1], header[2], "", header[3], {}};
    // Thirty lines give index 29 a place. Those not filled below stay empty, which is allowed as
    // long as no filled line comes after them.
    d.lines.resize(30);
    d.lines[0] = {"钢筋", "Φ12", "吨", "10", "1", {}};
    d.lines[1] = {"钢筋", "Φ16", "吨", "5", count2, {}};
    d.lines[2] = {"钉子", "2寸", "斤", "3", "1", {}};
    // Index 2 stays filled, so an empty line at 0 or 1 always has a filled one behind it.
    if (gapAt >= 0)
        d.lines[size_t(gapAt)] = {};
    if (duplicateAt >= 0) {
        // Fills indexes 3 to 28, because a repeat at 29 behind empty lines would also be a gap.
        // The names 砂3 to 砂28 differ, which leaves one repeated material.
        for (int i = 3; i < duplicateAt; ++i)
            d.lines[size_t(i)] = {QStringLiteral("砂%1").arg(i), "", "方", "0", "1", {}};
        // The count differs from that of the first line: name and spec are enough to make it a
        // repeat.
        d.lines[size_t(duplicateAt)] = {"钢筋", "Φ12", "吨", "10", "2", {}};
    }
    StocktakeStore store(t.db(), session);
    // Asks check() first and then save(), which has to refuse with the same message on its own,
    // without relying on the caller to have checked.
    const auto problem = store.check(d);
    QVERIFY(problem);
    QCOMPARE(problem->message, message);
    const common::SaveOutcome refused = store.save(d);
    QCOMPARE(int(refused.status), int(common::SaveOutcome::Status::Refused));
    QCOMPARE(refused.refusal.message, message);
    // Neither the record nor the stock may have changed: the first row still has 10 at 2.5, worth
    // 25.
    QCOMPARE(t->scalar("SELECT COUNT(*) FROM 盘点表").toInt(), 0);
    QCOMPARE(stock(t.db()).first(), QString("1|10|2.5|25"));
}

// The book quantity is stored beside the count: "5吨" is refused naming it,
// never stored as 5.
void StocktakeTest::bookQuantityIsReadWhole()
{
    TestDb t;
    addStock(t.db());
    const common::Session session = keeper();
    StocktakeStore store(t.db(), session);
    // The first line is good, so the empty 盘点表 below also shows that a refusal keeps back the
    // lines before the bad one.
    const common::SaveOutcome refused = store.save(draft({{"钢筋", "Φ12", "吨", "10", "8.5", {}},
                                                          {"钢筋", "Φ16", "吨", "5吨", "5", {}}}));
    QCOMPARE(int(refused.status), int(common::SaveOutcome::Status::Refused));
    QCOMPARE(refused.refusal.message, QStringLiteral("第2行原数量不是有效的数字，请检查！"));
    // The line of a refusal counts from 1, unlike the line of missingStockRows(), which is an
    // index from 0.
    QCOMPARE(refused.refusal.line, 2);
    QCOMPARE(t->scalar("SELECT COUNT(*) FROM 盘点表").toInt(), 0);
}

void StocktakeTest::missingRowIsCreatedOnlyWhenAgreed()
{
    TestDb t;
    addStock(t.db());
    const common::Session session = keeper();
    StocktakeStore store(t.db(), session);
    // 角钢 L50 has no stock row in the store, so its count has nothing to replace until a row is
    // created.
    const StocktakeDraft d = draft({{"钢筋", "Φ12", "吨", "10", "10", {}}, {"角钢", "L50", "根", "0", "4", {}}});
    const auto missing = store.missingStockRows(d);
    QCOMPARE(missing.size(), size_t(1));
    // An index from 0: the second line is meant.
    QCOMPARE(missing[0].line, 1);
    QVERIFY(missing[0].question.contains("角钢,L50"));

    // The first save hands the same back as its questions; a "No" dooms it.
    const common::SaveOutcome asked = store.save(d);
    QCOMPARE(int(asked.status), int(common::SaveOutcome::Status::NeedsAnswers));
    QCOMPARE(asked.questions.size(), size_t(1));
    // The id of a question is the index of its line. The answer further down refers to it by this
    // number.
    QCOMPARE(asked.questions[0].id, 1);
    QCOMPARE(asked.questions[0].text, missing[0].question);
    QVERIFY(asked.questions[0].noRefusesSave);
    QVERIFY(asked.questions[0].declinedNotice.contains(common::stockCreateFailedText()));
    QCOMPARE(t->scalar("SELECT COUNT(*) FROM 盘点表").toInt(), 0);

    // Declined: the save does not go on with a count it cannot post.
    common::Answers no;
    // With answered set and no id in yes, the questions count as answered with No. Without the
    // flag the save would ask again.
    no.answered = true;
    QCOMPARE(int(store.save(d, no).status), int(common::SaveOutcome::Status::Refused));
    QCOMPARE(t->scalar("SELECT COUNT(*) FROM 盘点表").toInt(), 0);

    common::Answers yes = no;
    yes.yes.insert(1);
    const common::SaveOutcome saved = store.save(d, yes);
    QCOMPARE(saved.notices, QStringList({"在物资库中新建该种物资成功！"}));
    // The new row takes its class from the header and its name, spec, unit and quantity from the
    // line. Price and amount start at 0, not null.
    QCOMPARE(table(t.db(), "SELECT 类别, 品名, 规格, 单位, 数量, 单位平均价格, 金额 FROM 材料规格表 WHERE 品名 = '角钢'"),
             QStringList({"大材|角钢|L50|根|4|0|0"}));
    // Both lines are recorded, the one that had its stock row and the one whose row was just
    // created.
    QCOMPARE(t->scalar("SELECT COUNT(*) FROM 盘点表").toInt(), 2);
}

// Two sub-classes of 钢筋 Φ20 in one store: each line read from the stock
// rows counts its own row; a line typed without one cannot tell them apart.
void StocktakeTest::subclassesSharingANameAreCountedApart()
{
    TestDb t;
    addStock(t.db());
    // Rows 5 and 6 differ in 类别2, quantity and price, but not in store, class, name or spec.
    t->exec("INSERT INTO 材料规格表(编号, 类别, 类别2, 品名, 规格, 单位, 库房编号, 数量, 单位平均价格, 金额) VALUES "
            "(5, '大材', '一级', '钢筋', 'Φ20', '吨', 1, 3, 2, 6), (6, '大材', '二级', '钢筋', 'Φ20', '吨', 1, 4, 3, 12)");
    const common::Session session = keeper();
    StocktakeStore store(t.db(), session);
    std::vector<StocktakeLine> lines;
    // The empty sub-class narrows nothing, so both rows come back. The lines are passed on whole
    // with just the count set, because the sub-class they carry tells the rows apart and keeps
    // them from being refused as repeats.
    for (StocktakeLine line : store.allLines("一号库", "大材", ""))
        if (line.spec == "Φ20") {
            line.count = line.subclass == QString("一级") ? "1" : "2";
            lines.push_back(line);
        }
    QCOMPARE(lines.size(), size_t(2));
    const common::SaveOutcome saved = store.save(draft(lines));
    QCOMPARE(int(saved.status), int(common::SaveOutcome::Status::Saved));
    // Each count is valued at the price of its own row: 1 × 2 = 2 and 2 × 3 = 6.
    QCOMPARE(table(t.db(), "SELECT 编号, 数量, 金额 FROM 材料规格表 WHERE 编号 IN (5, 6) ORDER BY 编号"),
             QStringList({"5|1|2", "6|2|6"}));

    // The last field, the sub-class, is left unset, as for a line typed by hand. Two rows fit, so
    // the save is refused rather than posted to one of them, and the quantities stay 1 and 2.
    const common::SaveOutcome typed = store.save(draft({{"钢筋", "Φ20", "吨", "3", "9", {}}}));
    QCOMPARE(int(typed.status), int(common::SaveOutcome::Status::Refused));
    QVERIFY(typed.refusal.message.contains("2条库存记录"));
    QCOMPARE(table(t.db(), "SELECT 数量 FROM 材料规格表 WHERE 编号 IN (5, 6) ORDER BY 编号"), QStringList({"1", "2"}));
}

// "钉子" with "50mm" and "钉子5" with "0mm" run together alike, yet are two
// materials: both are counted.
void StocktakeTest::materialIsAPairNotAString()
{
    TestDb t;
    addStock(t.db());
    const common::Session session = keeper();
    StocktakeStore store(t.db(), session);
    const StocktakeDraft d = draft({{"钉子", "50mm", "斤", "3", "1", {}}, {"钉子5", "0mm", "斤", "3", "1", {}}});
    const auto problem = store.check(d);
    // Neither material is in stock, and check() does not object to that; missing rows are reported
    // by missingStockRows() and asked about by save().
    QVERIFY2(!problem, qPrintable(problem ? problem->message : QString()));
}

void StocktakeTest::windowSavesOncePrintsAndNeverPostsAgain()
{
    ProgramShare share;
    TestDb t;
    addStock(t.db());
    const common::Session session = keeper();
    QTemporaryDir folder;
    const QString number = "PD" + t->serverToday().toString("yyMMdd") + "001";
    // The answers belong to four presses of 保存: with a count missing, with the lines complete
    // (which asks about printing), refilled without 添加, and on the stored stocktake shown
    // unchanged.
    ScriptedPrompter prompter;
    prompter.expectInform("第2行的盘点数量不能为空！")
        .expectAsk(StocktakeWindow::kAskPrint, true)
        .expectInform(StocktakeWindow::kStartNew)
        .expectInform(StocktakeStore::kAlreadySaved);
    StocktakeWindow window(t.db(), prompter, session, {}, nullptr, [] { return false; });
    window.setPrintOutput({common::ReportOutput::Kind::Pdf, folder.filePath("pd.pdf")});
    auto* lines = child<QTableWidget>(window, "MSH");
    QCOMPARE(lines->rowCount(), StocktakeWindow::kInitialLines);
    // Until 添加 is pressed there is no document to fill in, so the entry area and 保存 are disabled.
    QVERIFY(!child<QWidget>(window, "Picture10")->isEnabled());
    QVERIFY(!button(window, "保存")->isEnabled());

    // 添加 proposes the number, the maker from the session and the server's date.
    button(window, "添加")->trigger();
    QCOMPARE(child<QLineEdit>(window, "Txt0")->text(), number);
    QCOMPARE(child<QLineEdit>(window, "Txt2")->text(), QString("李四"));
    QCOMPARE(child<QLineEdit>(window, "TxtRq")->text(), t->serverToday().toString("yyyy-MM-dd"));
    // Store and class have to be set before Opt1 is clicked, since they decide which materials it
    // lists.
    child<QComboBox>(window, "CmbPD2")->setEditText("一号库");
    child<QComboBox>(window, "CmbPD0")->setEditText("大材");
    child<QComboBox>(window, "CmbPD1")->setEditText("王五");
    child<QRadioButton>(window, "Opt1")->click();   // every material of the class
    // The grid shrinks from its initial lines to the two materials of 大材 in 一号库. 钉子 belongs to
    // another class and 外库 is not the store chosen.
    QCOMPARE(lines->rowCount(), 2);
    QCOMPARE(line(lines, 1), QStringList({"2", "钢筋", "Φ16", "吨", "5", ""}));
    setCell(lines, 0, 5, "8.5");
    button(window, "保存")->trigger();   // line 2 has no count
    QCOMPARE(t->scalar("SELECT COUNT(*) FROM 盘点表").toInt(), 0);

    setCell(lines, 1, 5, "4");
    button(window, "保存")->trigger();
    // The first row is worth 8.5 × 2.5 = 21.25. The second has no average price and so keeps a
    // null amount after its count of 4.
    QCOMPARE(stock(t.db()).mid(0, 2), QStringList({"1|8.5|2.5|21.25", "2|4|null|null"}));
    QVERIFY(QFileInfo(folder.filePath("pd.pdf")).size() > 0);
    // Column 0 is left out of the comparison because the running number stays in an emptied line.
    QVERIFY(line(lines, 0).mid(1).join("").isEmpty());   // the document is emptied

    // Filled again without 添加: nothing is posted.
    child<QComboBox>(window, "CmbPD2")->setEditText("一号库");
    child<QComboBox>(window, "CmbPD0")->setEditText("大材");
    setCell(lines, 0, 1, "钢筋");
    button(window, "保存")->trigger();

    // Found and shown: 保存 is offered to its maker but posts nothing.
    auto* found = child<QTableWidget>(window, "MSF");
    // Fills the list by hand in place of a search. The columns are running number, document
    // number, class, date, counter, remark, maker and store.
    found->setRowCount(1);
    const QStringList header{"1", number, "大材", "2024-06-01", "王五", "", "李四", "一号库"};
    for (int c = 0; c < header.size(); ++c)
        found->setItem(0, c, new QTableWidgetItem(header[c]));
    // The argument is a row index from 0. The header comes from this list, the lines from the
    // stored stocktake.
    window.openListLine(0);
    // The book quantity is the 10 recorded at the time of the count, not the 8.5 that the stock
    // holds now.
    QCOMPARE(line(lines, 0), QStringList({"1", "钢筋", "Φ12", "吨", "10", "8.5"}));
    QVERIFY(!child<QLineEdit>(window, "Txt0")->isEnabled());
    QVERIFY(button(window, "保存")->isEnabled());
    button(window, "保存")->trigger();
    // Still the two rows of the first save, so neither of the later presses recorded anything.
    QCOMPARE(t->scalar("SELECT COUNT(*) FROM 盘点表").toInt(), 2);
    QCOMPARE(stock(t.db()).mid(0, 2), QStringList({"1|8.5|2.5|21.25", "2|4|null|null"}));
    QVERIFY2(prompter.done(), qPrintable(prompter.pending()));
}

void StocktakeTest::lineEditorsReadTheStore()
{
    TestDb t;
    addStock(t.db());
    const common::Session session = keeper();
    ScriptedPrompter prompter;
    prompter.expectInform(StocktakeWindow::kChooseName);
    StocktakeWindow window(t.db(), prompter, session);
    // The window is shown because this test opens editors in the grid and types into one.
    window.show();
    button(window, "添加")->trigger();
    child<QComboBox>(window, "CmbPD2")->setEditText("一号库");
    child<QComboBox>(window, "CmbPD0")->setEditText("大材");
    auto* lines = child<QTableWidget>(window, "MSH");

    lines->editItem(lines->item(0, 2));   // no name on the line yet
    // The store has two rows of 钢筋 in this class, but the name is offered once.
    QCOMPARE(window.namesForLines(), QStringList({"钢筋"}));
    setCell(lines, 0, 1, "钢筋");
    QCOMPARE(window.specsForLine(0), QStringList({"Φ12", "Φ16"}));
    // Choosing the spec completes the line with the unit and the book quantity from the stock. The
    // count stays empty for the keeper to enter.
    setCell(lines, 0, 2, "Φ16");
    QCOMPARE(line(lines, 0), QStringList({"1", "钢筋", "Φ16", "吨", "5", ""}));

    // The count takes decimals; Enter on a line whose next has no name stays.
    lines->setCurrentCell(0, 5);
    lines->editItem(lines->item(0, 5));
    auto* count = lines->findChild<QLineEdit*>("TxtIn");
    QVERIFY(count);
    // The editor does not take the letter, so "12.75x" arrives as 12.75.
    QTest::keyClicks(count, "12.75x");
    QTest::keyClick(count, Qt::Key_Return);
    QCOMPARE(lines->item(0, 5)->text(), QString("12.75"));

    // Emptying the name empties the line.
    setCell(lines, 0, 1, "");
    // Spec, unit, book quantity and count go together with the name; otherwise figures would be
    // left without a material.
    QCOMPARE(line(lines, 0), QStringList({"1", "", "", "", "", ""}));

    window.addLine();
    // The grid had 25 lines, so the added one has index 25 and number 26.
    QCOMPARE(lines->item(25, 0)->text(), QString("26"));
    lines->setCurrentCell(2, 0);
    window.deleteLine();
    // The third line is gone and the next has moved up with its number 4: deleting does not number
    // the lines again.
    QCOMPARE(lines->item(2, 0)->text(), QString("4"));
    QVERIFY2(prompter.done(), qPrintable(prompter.pending()));
}

void StocktakeTest::shownStocktakesPageAndNeedTheirStore()
{
    TestDb t;
    addStock(t.db());
    const common::Session session = keeper();
    StocktakeStore(t.db(), session).save(draft({{"钢筋", "Φ12", "吨", "10", "9", {}}}));
    // Renaming the store after the save leaves the new name known and the old one, still in the
    // stocktake's rows, unknown.
    t->exec("UPDATE 库房信息表 SET 名称 = '东库' WHERE 编号 = 1");
    ScriptedPrompter prompter;
    // The first message comes from Command22 on the last row, the second from Command21 going back
    // to the row with the old store name.
    prompter.expectInform(StocktakeWindow::kLastLine).expectInform(StocktakeStore::kStoreUnknown);
    StocktakeWindow window(t.db(), prompter, session);
    auto* found = child<QTableWidget>(window, "MSF");
    const QString number = "PD" + t->serverToday().toString("yyMMdd") + "001";
    found->setRowCount(2);
    // Both rows point at the same stocktake and differ in the store name. The maker is not the
    // user of the session, which is why 保存 will be disabled.
    const QStringList rows[] = {{"1", number, "大材", "2024-05-31", "王五", "", "张三", "一号库"},
                                {"2", number, "大材", "2024-05-31", "王五", "", "张三", "东库"}};
    for (int r = 0; r < 2; ++r)
        for (int c = 0; c < rows[r].size(); ++c)
            found->setItem(r, c, new QTableWidgetItem(rows[r][c]));
    window.openListLine(1);
    // isVisibleTo is used because the window itself is never shown here, and isVisible() would be
    // false for any of its widgets.
    QVERIFY(child<QPushButton>(window, "Command22")->isVisibleTo(&window));
    QVERIFY(!button(window, "保存")->isEnabled());   // another maker's
    QVERIFY(button(window, "打印")->isEnabled());
    QCOMPARE(child<QTableWidget>(window, "MSH")->item(0, 5)->text(), QString("9"));
    child<QPushButton>(window, "Command22")->click();

    // The first one names the store by its old name: its header shows, no line.
    child<QPushButton>(window, "Command21")->click();
    QCOMPARE(child<QComboBox>(window, "CmbPD2")->currentText(), QString("一号库"));
    QVERIFY(child<QTableWidget>(window, "MSH")->item(0, 1)->text().isEmpty());
    QVERIFY2(prompter.done(), qPrintable(prompter.pending()));
}

// 查找 opens the finder over the window; what it finds, within the user's
// stores, is listed in the window and opens on a double-click.
void StocktakeTest::savedStocktakeIsFoundInTheUsersStores()
{
    TestDb t;
    addStock(t.db());
    common::Session session = keeper();
    StocktakeStore(t.db(), session).save(draft({{"钢筋", "Φ12", "吨", "10", "9", {}}}));
    // Inserted directly, because save() refuses a store outside the user's.
    t->exec("INSERT INTO 盘点表 (编号, 日期, 类别, 品名, 盘点人, 制单人, 库房名称) "
            "VALUES ('PD240101001', '2024-01-01', '大材', '钢筋', '王五', '赵六', '外库')");
    const QString number = t->scalar("SELECT MIN(编号) FROM 盘点表 WHERE 库房名称 = '一号库'").toString();
    ScriptedPrompter prompter;
    masterdata::StocktakeLinks links;
    // The window calls this link when 查找 is pressed. The lambda holds references to the session,
    // database and prompter, which are declared before the window and so outlive it.
    links.findStocktakes = [&](QWidget& window, const dialogs::FinderTarget& target) {
        app::WindowContext context{session, t.db(), prompter, &window};
        dialogs::DocumentFinderDialog::find(context, target, nullptr);
    };
    StocktakeWindow window(t.db(), prompter, session, links);
    window.show();
    // Plays the user's part inside the finder and hands back its result. It must be set before 查找
    // is triggered, because the dialog is opened and closed within that call.
    prompter.expectDialog(names::window::kDocumentFinder, [](QDialog& finder) {
        finder.show();
        QTest::keyClicks(finder.findChild<QLineEdit*>("Txt1"), "2024-1-1");
        QTest::mouseClick(finder.findChild<QPushButton*>("Cmd0"), Qt::LeftButton);
        return finder.result();
    });
    button(window, "查找")->trigger();
    QVERIFY2(prompter.done(), qPrintable(prompter.pending()));
    auto* found = child<QTableWidget>(window, "MSF");
    QVERIFY(found->isVisible());
    // Two stocktakes are stored, but the one of 外库 is left out.
    QCOMPARE(found->rowCount(), 1);
    QCOMPARE(found->item(0, 1)->text(), number);
    QCOMPARE(found->item(0, 4)->text(), QString("王五"));
    QCOMPARE(found->item(0, 7)->text(), QString("一号库"));

    QCoreApplication::processEvents();   // the list just shown takes its size
    // visualItemRect gives viewport coordinates, so the clicks have to go to the viewport and not
    // to the table, where headings would shift them.
    const QPoint row = found->visualItemRect(found->item(0, 1)).center();
    QTest::mouseClick(found->viewport(), Qt::LeftButton, {}, row);   // a double click starts with a click
    QTest::mouseDClick(found->viewport(), Qt::LeftButton, {}, row);
    QCOMPARE(child<QLineEdit>(window, "Txt0")->text(), number);
    QCOMPARE(child<QTableWidget>(window, "MSH")->item(0, 5)->text(), QString("9"));
    QVERIFY2(prompter.done(), qPrintable(prompter.pending()));
}

// The correction of a stored stocktake goes over its rows under its number
// and sets its counts again, by its maker; a version not the stored one
// (another save since) is refused, and nothing changes.
void StocktakeTest::storedStocktakeTakesItsCorrectionOnlyAsShown()
{
    TestDb t;
    addStock(t.db());
    const common::Session session = keeper();
    StocktakeStore store(t.db(), session);
    // The number is kept, because the correction must come back under the same one.
    const QString number = store.save(draft({{"钢筋", "Φ12", "吨", "10", "8.5", {}}})).number;
    std::optional<masterdata::StoredStocktake> stored = store.stored(number);
    QVERIFY(stored);
    QCOMPARE(stored->maker, QString("李四"));
    QCOMPARE(stored->draft.storeName, QString("一号库"));
    QCOMPARE(stored->draft.dateText, QString("2024-05-31"));

    // Copied from the stored draft so that its version comes along; this is what lets save() treat
    // it as a correction rather than a new stocktake.
    StocktakeDraft corrected = stored->draft;
    corrected.lines[0].count = "7";
    StocktakeDraft stale = corrected;
    // Any version other than the stored one stands for a document that somebody saved in between.
    // This is tried before the good correction, while the stock still shows the first count: 8.5 ×
    // 2.5 = 21.25.
    stale.version = "another";
    QCOMPARE(store.save(stale).refusal.message, common::kStaleDocument);
    QCOMPARE(stock(t.db()).first(), QString("1|8.5|2.5|21.25"));

    QCOMPARE(store.save(corrected).number, number);
    // One row, not two: the correction replaced the first. 原数量 is still the 10 from before the
    // stocktake, not the 8.5 that the first save put in stock.
    QCOMPARE(table(t.db(), "SELECT 编号, 原数量, 现数量, 制单人 FROM 盘点表 ORDER BY 行ID"),
             QStringList({number + "|10|7|李四"}));
    // 7 × 2.5 = 17.5.
    QCOMPARE(stock(t.db()).first(), QString("1|7|2.5|17.5"));
}

// The correction typed is 7 in both cases. Kept, it ends up in the stock; declined, the 8.5 that
// had been saved remains.
void StocktakeTest::correctionWhileAwayIsTheStoredStocktakesOwn_data()
{
    QTest::addColumn<bool>("keep");
    QTest::addColumn<QString>("count");   // of 钢筋 Φ12, shown and stored at the end
    QTest::newRow("kept") << true << "7";
    QTest::newRow("declined") << false << "8.5";
}

// The answer to a new stocktake's COMMIT is lost with the server, and a
// count is corrected meanwhile. Back, 保存 finds the stocktake stored and
// shows it, its store read from it; the correction, put back when the
// keeper agrees, is that stocktake's own: the next 保存 sets its count
// again, and no second stocktake is stored. Declined, the stocktake is
// shown as a save leaves it: 保存 says to begin a new one with 添加.
void StocktakeTest::correctionWhileAwayIsTheStoredStocktakesOwn()
{
    if (TestDb::backend() != platform::Backend::PostgreSQL)
        QSKIP("a commit on SQLite is a local call (StocktakeTest_pg)");
    QFETCH(bool, keep);
    QFETCH(QString, count);
    TestDb t;
    addStock(t.db());
    const common::Session session = keeper();
    // The window works through the proxy on a connection of its own, while t reaches the server
    // directly. The test can therefore cut off the window and still read the tables.
    PgProxy proxy(t.target().port);
    platform::Db through(proxy.target(t.target()));
    QVERIFY(through.open());
    const QString number = "PD" + t->serverToday().toString("yyMMdd") + "001";
    ScriptedPrompter prompter;
    StocktakeWindow window(through, prompter, session, {}, nullptr, [] { return false; });
    window.show();
    // The cells are filled by simulated typing and clicks, so the window has to be exposed and
    // active.
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    QApplication::setActiveWindow(&window);
    auto* lines = child<QTableWidget>(window, "MSH");
    driving::clickTool(window, "添加");
    child<QComboBox>(window, "CmbPD2")->setEditText("一号库");
    child<QComboBox>(window, "CmbPD0")->setEditText("大材");
    QTest::mouseClick(child<QRadioButton>(window, "Opt1"), Qt::LeftButton);
    driving::typeIntoCell(lines, 0, 5, "8.5");
    driving::typeIntoCell(lines, 1, 5, "4");
    // Enter on the last count went on to 盘点人.
    child<QComboBox>(window, "CmbPD1")->setEditText("王五");

    // Set right before 保存, so that the commit it hits is the one of this stocktake. The data is
    // stored, but the window never hears of it.
    proxy.cutNextCommitAnswerAndGoDown();
    // With no answer to the COMMIT the window can claim neither success nor failure, and says so.
    prompter.expectInform(common::kSaveNotKnown);
    driving::clickTool(window, "保存");
    QVERIFY2(prompter.done(), qPrintable(prompter.pending()));
    // Typed while the server is away, so the grid now differs from what was stored.
    driving::typeIntoCell(lines, 0, 5, "7");

    proxy.comeUp();
    // The question names the stored stocktake by its number; keep is the answer given.
    prompter.expectAsk(common::kEarlierSaveStoredKeepChange.arg(number), keep);
    driving::clickTool(window, "保存");
    QVERIFY2(prompter.done(), qPrintable(prompter.pending()));
    QCOMPARE(child<QLineEdit>(window, "Txt0")->text(), number);
    QCOMPARE(child<QComboBox>(window, "CmbPD2")->currentText(), QString("一号库"));
    // The count is 7 when the change was kept and 8.5 when it was declined, while the book
    // quantity is 10 in both cases.
    QCOMPARE(line(lines, 0), QStringList({"1", "钢筋", "Φ12", "吨", "10", count}));

    // A kept change is saved as a correction, which leads to the question about printing, here
    // answered No. After declining there is nothing to save, so the message for a new stocktake
    // comes instead.
    if (keep)
        prompter.expectAsk(StocktakeWindow::kAskPrint, false);
    else
        prompter.expectInform(StocktakeWindow::kStartNew);
    driving::clickTool(window, "保存");
    QVERIFY2(prompter.done(), qPrintable(prompter.pending()));
    // Two rows with one number. Had the retry stored a second stocktake, there would be four.
    QCOMPARE(table(t.db(), "SELECT 编号, 现数量, 制单人 FROM 盘点表 ORDER BY 行ID"),
             QStringList({number + "|" + count + "|李四", number + "|4|李四"}));
    // The amount follows the final count: 7 × 2.5 = 17.5 when kept, 8.5 × 2.5 = 21.25 when
    // declined.
    QCOMPARE(stock(t.db()).first(), "1|" + count + "|2.5|" + QString::number(count.toDouble() * 2.5));
}

QUARROW_TEST(StocktakeTest)
#include "stocktake_test.moc"
