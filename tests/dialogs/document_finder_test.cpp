/*
 * Tests the document search, from the conditions a user fills in to the rows handed to the calling
 * window. The store tests pass a finder code and a set of fields to find(), which returns either
 * rows or a refusal naming the field at fault. The dialog tests click the real buttons and count
 * how often the target's callback runs, while a scripted prompter expects the messages; each
 * message must be scripted before the action that raises it. Nearly alike records inside and
 * outside the user's sites and stores show that a condition does not widen the scope.
 */
#include "dialogs/document_finder_dialog.h"
#include "dialogs/document_finder_store.h"
#include "ui/window_registry.h"

#include "dialog_fixtures.h"
#include "common/read_or.h"
#include "pg_proxy.h"
#include "scripted_prompter.h"
#include "test_db.h"
#include "test_registry.h"

#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>

using dialogs::DocumentFinderDialog;
using dialogs::DocumentFinderStore;
using dialogs::FinderFields;
using fixtures::kOtherSite;
using fixtures::kSiteOne;
using fixtures::kSiteTwo;
using fixtures::nullText;
namespace F = names::finder;

namespace {

// Receipts at the user's two sites and one elsewhere (DR001 has two lines
// whose remarks differ), stocktakes in one of his stores and one elsewhere,
// an approved and an unapproved plan, a settled and an open contract.
void addDocuments(platform::Db& db)
{
    // The documents below refer to these sites and stores by name, so both sets have to use the
    // same constants and texts.
    fixtures::addSitesAndStores(db);
    const QString receipt = QStringLiteral(
        "INSERT INTO 材料入库表 (编号, 日期, 姓名, 品名, 备注, 付款标志, 工地名称, 采购人, 制单人, 计划编号, 合同编号, "
        "库房名称, 结算标志) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)");
    db.exec(receipt, {"DR001", QDate(2024, 3, 5), "甲建材", "钢筋", "首批", "未付", kSiteOne, "李四", "张三", "JH001",
                      "HT001", "一号库房", 0});
    // Same header as the line above, with another item and remark: a search that tells lines apart
    // by remark would list DR001 twice.
    db.exec(receipt, {"DR001", QDate(2024, 3, 5), "甲建材", "水泥", "补货", "未付", kSiteOne, "李四", "张三", "JH001",
                      "HT001", "一号库房", 0});
    // Differs from DR001 in supplier, buyer, maker, paid flag and settlement, so a condition on
    // one of them picks out one receipt. The NULLs check that missing values come back as empty
    // cells.
    db.exec(receipt, {"DR002", QDate(2024, 3, 10), "乙建材", "钢筋", nullText(), "已付", kSiteTwo, "王五", "王五",
                      nullText(), nullText(), "二号库房", 1});
    // Shares supplier, buyer, maker, plan and contract with DR001. When a condition on one of
    // these returns DR001 alone, the site scope is still being applied beside it.
    db.exec(receipt, {"DR003", QDate(2024, 3, 1), "甲建材", "钢筋", "", "未付", kOtherSite, "李四", "张三", "JH001",
                      "HT001", "外地库房", 0});
    const QString stocktake =
        QStringLiteral("INSERT INTO 盘点表 (编号, 日期, 类别, 品名, 盘点人, 制单人, 库房名称) VALUES (?, ?, ?, ?, ?, ?, ?)");
    db.exec(stocktake, {"PD001", QDate(2024, 4, 1), "大材", "钢筋", "赵六", "张三", "一号库房"});
    db.exec(stocktake, {"PD001", QDate(2024, 4, 1), "大材", "水泥", "赵六", "张三", "一号库房"});
    // Counted by the same person as PD001 but in a store the user does not have, so a search by
    // counter must leave it out.
    db.exec(stocktake, {"PD002", QDate(2024, 4, 2), "零星材料", "钉子", "赵六", "张三", "外地库房"});
    const QString plan =
        QStringLiteral("INSERT INTO 采购计划表 (编号, 日期, 工地名称, 计划名称, 物资类别, 品名, 计划人) VALUES (?, ?, ?, ?, ?, ?, ?)");
    db.exec(plan, {"JH001", QDate(2024, 2, 1), kSiteOne, "主楼计划", "大材", "钢筋", "张三"});
    db.exec(plan, {"JH002", QDate(2024, 2, 2), kSiteOne, "附楼计划", "大材", "钢筋", "张三"});
    // Approval sits in a table of its own: 1 marks JH001 as approved, 0 leaves JH002 unapproved.
    // Some finders list both plans, others the approved one alone.
    db.exec("INSERT INTO 采购计划审核表 (计划编号, 状态) VALUES ('JH001', 1), ('JH002', 0)");
    const QString contract =
        QStringLiteral("INSERT INTO 供销合同表 (编号, 日期, 工地名称, 乙方, 结算标志, 审核状态, 状态, 级别) VALUES (?, ?, ?, ?, ?, ?, ?, ?)");
    db.exec(contract, {"HT001", QDate(2024, 1, 1), kSiteOne, "甲建材", 1, "通过", 1, 2});
    // Status and level are NULL here, which the contract list has to show as "0".
    db.exec(contract, {"HT002", QDate(2024, 1, 2), kSiteTwo, "乙建材", 0, "未审核", nullText(), nullText()});
    // Unsettled and unapproved like HT002, so the searches for those states would return it too if
    // the site were not checked.
    db.exec(contract, {"HT003", QDate(2024, 1, 3), kOtherSite, "丙建材", 0, "未审核", nullText(), nullText()});
    const QString issue = QStringLiteral("INSERT INTO 材料出库表 (编号, 日期, 工地名称, 承包商名称, 进度标志, 品名) "
                                         "VALUES (?, ?, ?, '木工班', ?, '钢筋')");
    db.exec(issue, {"DC001", QDate(2024, 3, 5), kSiteOne, "基础"});
    db.exec(issue, {"DC002", QDate(2024, 3, 6), kSiteOne, "主体"});
    const QString delivery = QStringLiteral("INSERT INTO 大材直进直出表 (编号, 日期, 姓名, 付款标志, 工地名称, 品名) "
                                            "VALUES (?, ?, '甲建材', ?, ?, '钢筋')");
    db.exec(delivery, {"DZ001", QDate(2024, 3, 5), "已付", kSiteOne});
    db.exec(delivery, {"DZ002", QDate(2024, 3, 6), "未付", kSiteOne});
}

// Lets a data row name a condition as text. The names match those a refusal reports, so one column
// serves both as input and as the expected field.
void setField(FinderFields& f, const QString& field, const QString& value)
{
    QString* member = field == "number" ? &f.number : field == "second" ? &f.second : field == "site" ? &f.site
                    : field == "third" ? &f.third : field == "fourth" ? &f.fourth : field == "maker" ? &f.maker
                    : field == "start" ? &f.start : field == "end" ? &f.end : field == "plan" ? &f.plan
                    : field == "contract" ? &f.contract : nullptr;
    // An unknown name leaves the pointer null; QVERIFY2 then records the failure and returns
    // before the pointer is used.
    QVERIFY2(member, qPrintable(field));
    *member = value;
}

// A row too short for the column gives an empty string, because QStringList::value() does not fail
// on an index out of range.
QStringList column(const std::vector<QStringList>& rows, int column)
{
    QStringList out;
    for (const QStringList& row : rows)
        out << row.value(column);
    return out;
}

} // namespace

// Each test slot fills a new TestDb, so a test may rename a table or add records without touching
// the others.
class DocumentFinderTest : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void conditionsFindTheirDocuments_data();
    void conditionsFindTheirDocuments();
    void conditionsAreRefusedNamingTheField_data();
    void conditionsAreRefusedNamingTheField();
    void aDocumentIsListedOnceInDateOrder();
    void listsKeepToTheUsersSites();
    void failedOrRefusedSearchLeavesTheCallersList();
    void callerCodeShapesTheDialog();
    void issueFieldsAskForSiteAndDepartment();
    void listsAreReadOncePerDialog();
    void searchWhileTheServerIsAwaySaysSo();
};

void DocumentFinderTest::conditionsFindTheirDocuments_data()
{
    QTest::addColumn<int>("code");
    QTest::addColumn<QString>("field");
    QTest::addColumn<QString>("value");
    QTest::addColumn<QString>("numbers");   // as listed, in date order

    // An empty field name means setField is not called and the search runs on default fields,
    // which limits it by nothing but the user's scope.
    QTest::newRow("no field: the user's sites") << F::kBulkReceipts << "" << "" << "DR001,DR002";
    // This site is not in the session, yet its receipt is found: a site given as a condition takes
    // the place of the user's list instead of being combined with it.
    QTest::newRow("a site replaces the scope") << F::kBulkReceipts << "site" << kOtherSite << "DR003";
    // The blanks around the number are ignored.
    QTest::newRow("number") << F::kBulkReceipts << "number" << " DR002 " << "DR002";
    QTest::newRow("supplier") << F::kBulkReceipts << "second" << "甲建材" << "DR001";
    QTest::newRow("paid flag") << F::kBulkReceipts << "third" << "已付" << "DR002";
    QTest::newRow("buyer") << F::kBulkReceipts << "fourth" << "李四" << "DR001";
    QTest::newRow("maker") << F::kBulkReceipts << "maker" << "王五" << "DR002";
    // Blanks count as a condition that was given, unlike an untouched field. They are compared as
    // empty text, and no receipt in scope has an empty maker, so nothing is found.
    QTest::newRow("blanks compare with the empty text") << F::kBulkReceipts << "maker" << "  " << "";
    // One-digit months and days are accepted. DR001 is dated the 5th and falls out, DR002 of the
    // 10th stays.
    QTest::newRow("short start date") << F::kBulkReceipts << "start" << "2024-3-6" << "DR002";
    QTest::newRow("end date is inclusive") << F::kBulkReceipts << "end" << "2024-03-05" << "DR001";
    QTest::newRow("plan number") << F::kBulkReceipts << "plan" << "JH001" << "DR001";
    QTest::newRow("contract number") << F::kBulkReceipts << "contract" << "HT001" << "DR001";
    // For stocktakes the site field carries the person who counted, matching the label the dialog
    // shows for this code.
    QTest::newRow("stocktake counter, the user's stores only") << F::kStocktakes << "site" << "赵六" << "PD001";
    // A condition that matches nothing in scope gives an empty list, not a refusal; a refusal
    // needs a missing condition, as in the next data function.
    QTest::newRow("stocktake of another store") << F::kStocktakes << "number" << "PD002" << "";
    QTest::newRow("stocktake class") << F::kStocktakes << "second" << "大材" << "PD001";
    QTest::newRow("plans: approved and not") << F::kPurchasePlans << "" << "" << "JH001,JH002";
    // JH002 has the approval state 0 and drops out, although the purchase plan finder above lists
    // it without any condition.
    QTest::newRow("plan execution: approved only") << F::kPlanExecutionQuery << "" << "" << "JH001";
    QTest::newRow("plan query: approved only") << F::kPlanQuery << "maker" << "张三" << "JH001";
    QTest::newRow("plan name") << F::kPurchasePlans << "second" << "附楼计划" << "JH002";
    // The text is translated into the stored flag: 已结算 looks for 1, 未结算 for 0. Other words set no
    // condition, as the row with 全部 shows.
    QTest::newRow("contracts settled") << F::kPurchaseContracts << "third" << "已结算" << "HT001";
    QTest::newRow("contracts open") << F::kPurchaseContracts << "third" << "未结算" << "HT002";
    QTest::newRow("other settlement text adds nothing") << F::kPurchaseContracts << "third" << "全部" << "HT001,HT002";
    QTest::newRow("contract approval") << F::kPurchaseContracts << "fourth" << "未审核" << "HT002";
    QTest::newRow("issue stage") << F::kBulkIssues << "third" << "主体" << "DC002";
    QTest::newRow("direct delivery paid flag") << F::kBulkDirectDeliveries << "third" << "已付" << "DZ001";
}

void DocumentFinderTest::conditionsFindTheirDocuments()
{
    QFETCH(int, code);
    QFETCH(QString, field);
    QFETCH(QString, value);
    QFETCH(QString, numbers);
    TestDb t;
    addDocuments(t.db());
    const common::Session session = fixtures::userOfTwoSites();
    DocumentFinderStore store(t.db(), session);
    FinderFields fields;
    if (!field.isEmpty())
        setField(fields, field, value);
    // The result of finderCode is dereferenced without a check, so a data row may only use codes
    // it knows.
    const auto found = store.find(*dialogs::finderCode(code), fields);
    // Has to come before std::get, which would throw on a refusal instead of reporting a plain
    // test failure.
    QVERIFY(std::holds_alternative<std::vector<QStringList>>(found));
    // Column 0 is the running number, column 1 the document number. Joining them checks membership
    // and order in one comparison.
    QCOMPARE(column(std::get<std::vector<QStringList>>(found), 1).join(','), numbers);
}

void DocumentFinderTest::conditionsAreRefusedNamingTheField_data()
{
    QTest::addColumn<int>("code");
    QTest::addColumn<QString>("field");
    QTest::addColumn<QString>("value");
    QTest::addColumn<QString>("message");

    // The form is right but there is no month 13, so the date must be checked as a calendar date
    // and not just by its pattern.
    QTest::newRow("start date") << F::kBulkReceipts << "start" << "2024-13-01" << "开始日期格式输入不正确";
    QTest::newRow("end date") << F::kPurchaseContracts << "end" << "昨天" << "结束日期格式输入不正确";
    // Stocktakes are refused without any condition, where receipts, plans and contracts simply
    // list what is in scope.
    QTest::newRow("stocktake without a condition") << F::kStocktakes << "" << "" << DocumentFinderStore::kChooseCondition;
}

void DocumentFinderTest::conditionsAreRefusedNamingTheField()
{
    QFETCH(int, code);
    QFETCH(QString, field);
    QFETCH(QString, value);
    QFETCH(QString, message);
    TestDb t;
    addDocuments(t.db());
    const common::Session session = fixtures::userOfTwoSites();
    FinderFields fields;
    if (!field.isEmpty())
        setField(fields, field, value);
    const auto found = DocumentFinderStore(t.db(), session).find(*dialogs::finderCode(code), fields);
    QVERIFY(std::holds_alternative<common::Refusal>(found));
    const common::Refusal& refusal = std::get<common::Refusal>(found);
    // Compares the beginning alone, so the message may go on after the expected words.
    QVERIFY2(refusal.message.startsWith(message), qPrintable(refusal.message));
    // With no condition filled in there is no field at fault, and the refusal points to the number
    // field.
    QCOMPARE(refusal.field, field.isEmpty() ? QString("number") : field);
}

// The contract numbers and the sites offered are those of the user's sites.
void DocumentFinderTest::listsKeepToTheUsersSites()
{
    TestDb t;
    addDocuments(t.db());
    const common::Session session = fixtures::userOfTwoSites();
    DocumentFinderStore store(t.db(), session);
    // HT003 belongs to the third site and must not be offered, though it is in the same table.
    QCOMPARE(store.numbers(*dialogs::finderCode(F::kPurchaseContracts)), QStringList({"HT001", "HT002"}));
    QCOMPARE(store.sites(), QStringList({kSiteOne, kSiteTwo}));
}

// A flat document repeats its header on each line; lines that differ in a
// listed column (the remark here) must not list it twice.
void DocumentFinderTest::aDocumentIsListedOnceInDateOrder()
{
    TestDb t;
    addDocuments(t.db());
    // DR004 is inserted last and has a higher number than DR002, but its date lies between the
    // other two. The expected order DR001, DR004, DR002 therefore can come from neither insertion
    // nor number.
    t->exec("INSERT INTO 材料入库表 (编号, 日期, 品名, 工地名称) VALUES ('DR004', '2024-03-07', '砂', '一号工地'), "
            "('DR004', '2024-03-07', '石', '一号工地')");
    const common::Session session = fixtures::userOfTwoSites();
    DocumentFinderStore store(t.db(), session);
    const auto rows = std::get<std::vector<QStringList>>(store.find(*dialogs::finderCode(F::kBulkReceipts), {}));
    // Five receipt lines are in scope, two each for DR001 and DR004 and one for DR002, but the
    // running number counts three documents.
    QCOMPARE(column(rows, 0).join(','), QString("1,2,3"));
    QCOMPARE(column(rows, 1).join(','), QString("DR001,DR004,DR002"));
    // The complete row fixes the column positions for callers that read cells by index: 8 is the
    // remark, 14 the settlement flag. Of the two remarks of DR001 the one entered first, 首批, is
    // shown.
    QCOMPARE(rows[0], (QStringList{"1", "DR001", "甲建材", "2024-03-05", "未付", kSiteOne, "李四", "张三", "首批",
                                   "JH001", "", "", "", "HT001", "0", ""}));
    QCOMPARE(rows[2].value(8), QString());    // NULL remark: an empty cell
    QCOMPARE(rows[2].value(14), QString("1"));   // settled

    const auto contracts = std::get<std::vector<QStringList>>(store.find(*dialogs::finderCode(F::kPurchaseContracts), {}));
    QCOMPARE(contracts.size(), size_t(2));
    // mid(29) returns everything from column 29 on, so exactly two cells must follow. This is
    // HT002, whose status and level are NULL in the table and "0" in the list.
    QCOMPARE(contracts[1].mid(29), (QStringList{"0", "0"}));   // 状态, 级别 as numbers
}

void DocumentFinderTest::failedOrRefusedSearchLeavesTheCallersList()
{
    TestDb t;
    addDocuments(t.db());
    common::Session session = fixtures::userOfTwoSites();
    ScriptedPrompter prompter;
    app::WindowContext context{session, t.db(), prompter, nullptr};
    // Counts how often a dialog delivers rows. The callback ignores them, because these tests ask
    // whether the caller's list is replaced, not by what.
    int shown = 0;
    const auto target = [&](int code) {
        return dialogs::FinderTarget{code, [&](const std::vector<QStringList>&) { ++shown; }};
    };

    // A table the search cannot read: the search fails.
    t->exec("ALTER TABLE 零星材料出库表 RENAME TO 零星材料出库表_gone");   // views still lean on it
    // Built after the table was renamed, so the dialog has to open even though its search will
    // fail.
    DocumentFinderDialog issues(context, target(F::kSundryIssues), nullptr);
    issues.show();
    prompter.expectInform(DocumentFinderDialog::kReadFailed);
    QTest::mouseClick(issues.findChild<QPushButton*>("Cmd0"), Qt::LeftButton);
    // The callback was not run, not even with an empty list, so the caller keeps the rows it had.
    QCOMPARE(shown, 0);
    QVERIFY(issues.isVisible());
    // Closes the first dialog before the second one needs to become the active window.
    issues.reject();

    DocumentFinderDialog receipts(context, target(F::kBulkReceipts), nullptr);
    receipts.show();
    // Keyboard focus is only reported inside the active window, and the focus check further down
    // relies on it.
    QVERIFY(QTest::qWaitForWindowActive(&receipts));
    auto* end = receipts.findChild<QLineEdit*>("Txt2");
    // February has no 30th, so this text passes as a pattern and fails as a date.
    QTest::keyClicks(end, "2024-02-30");
    prompter.expectInform("结束日期格式输入不正确");
    QTest::mouseClick(receipts.findChild<QPushButton*>("Cmd0"), Qt::LeftButton);
    QCOMPARE(shown, 0);
    QVERIFY(receipts.isVisible());
    QCOMPARE(end->text(), QString("2024-02-30"));   // the conditions stay for a correction
    // Polls, as the focus may reach the field only after the click has returned.
    QTRY_VERIFY(end->hasFocus());

    end->clear();
    // The same dialog is corrected and searched again: a refusal must leave it usable. The end
    // date includes DR001, and this time the callback runs once and the dialog closes as accepted.
    QTest::keyClicks(end, "2024-3-5");
    QTest::mouseClick(receipts.findChild<QPushButton*>("Cmd0"), Qt::LeftButton);
    QCOMPARE(shown, 1);
    QCOMPARE(receipts.result(), int(QDialog::Accepted));
    QVERIFY2(prompter.done(), qPrintable(prompter.pending()));
}

void DocumentFinderTest::callerCodeShapesTheDialog()
{
    TestDb t;
    addDocuments(t.db());
    common::Session session = fixtures::userOfTwoSites();
    ScriptedPrompter prompter;
    app::WindowContext context{session, t.db(), prompter, nullptr};

    // The target has no callback, which is enough here because no search is started in this test.
    DocumentFinderDialog receipts(context, {F::kBulkReceipts, {}}, nullptr);
    receipts.show();
    // A child widget counts as visible only once its window is shown, hence the show() before the
    // visibility checks.
    QVERIFY(receipts.findChild<QComboBox*>("Cmb6")->isVisible());
    QVERIFY(!receipts.findChild<QComboBox*>("Cmb2")->isEnabled());   // from its picker only
    auto* numbers = receipts.findChild<QComboBox*>("Cmb0");
    QStringList offered;
    for (int i = 0; i < numbers->count(); ++i)
        offered << numbers->itemText(i);
    // DR001 appears once despite its two lines, and DR003 of the other site is not offered.
    QCOMPARE(offered, (QStringList{"DR001", "DR002"}));

    DocumentFinderDialog stocktakes(context, {F::kStocktakes, {}}, nullptr);
    stocktakes.show();
    QCOMPARE(stocktakes.findChild<QLabel*>("Lab7")->text(), QString("盘点人"));
    // The box that is locked for receipts is open here, as it holds the counter and not a site;
    // the button cmdgd is hidden to match.
    QVERIFY(stocktakes.findChild<QComboBox*>("Cmb2")->isEnabled());
    QVERIFY(!stocktakes.findChild<QPushButton*>("cmdgd")->isVisible());
    QVERIFY(!stocktakes.findChild<QComboBox*>("Cmb3")->isEnabled());
    QVERIFY(!stocktakes.findChild<QComboBox*>("Cmb6")->isVisible());

    DocumentFinderDialog contracts(context, {F::kPurchaseContracts, {}}, nullptr);
    // This dialog is never shown: title and settlement choices must be in place once it is
    // constructed.
    QCOMPARE(contracts.windowTitle(), QString("供销合同查询"));
    QCOMPARE(contracts.findChild<QComboBox*>("Cmb3")->itemText(0), QString("已结算"));
}

void DocumentFinderTest::issueFieldsAskForSiteAndDepartment()
{
    TestDb t;
    addDocuments(t.db());
    t->exec("INSERT INTO 承包商 (工地编号, 承包商编号, 承包商名称) VALUES (1, 1, '木工班')");
    // Linked by site and contractor number together, so the person can be looked up only after
    // both have been chosen.
    t->exec("INSERT INTO 提货人 (工地编号, 承包商编号, 提货人编号, 提货人姓名) VALUES (1, 1, 1, '孙七')");
    common::Session session = fixtures::userOfTwoSites();
    ScriptedPrompter prompter;
    app::WindowContext context{session, t.db(), prompter, nullptr};
    DocumentFinderDialog dialog(context, {F::kBulkIssues, {}}, nullptr);
    dialog.show();
    QVERIFY(QTest::qWaitForWindowActive(&dialog));
    auto* department = dialog.findChild<QComboBox*>("Cmb1");
    auto* picker = dialog.findChild<QComboBox*>("Cmb4");

    // Entering Cmb4 is what raises the message, so it is scripted before the focus moves.
    prompter.expectInform(DocumentFinderDialog::kChooseSite);
    picker->setFocus(Qt::TabFocusReason);
    QTRY_VERIFY2(prompter.done(), qPrintable(prompter.pending()));

    dialog.findChild<QComboBox*>("Cmb2")->setEditText(kSiteOne);
    // Takes the focus off the picker first. Setting focus on a widget that already has it sends no
    // focus event, and the next step would then test nothing.
    dialog.findChild<QComboBox*>("Cmb0")->setFocus(Qt::TabFocusReason);
    prompter.expectInform(DocumentFinderDialog::kChooseDepartment);
    picker->setFocus(Qt::TabFocusReason);
    QTRY_VERIFY2(prompter.done(), qPrintable(prompter.pending()));
    // After the message the user is led to the missing field, whose list now offers the
    // contractors of the site typed above.
    QTRY_VERIFY(department->hasFocus());
    QTRY_COMPARE(department->itemText(0), QString("木工班"));

    department->setCurrentIndex(0);
    picker->setFocus(Qt::TabFocusReason);
    // With site and department both set, entering the picker raises no message and fills it with
    // the people of that pair.
    QTRY_COMPARE(picker->itemText(0), QString("孙七"));
    QVERIFY2(prompter.done(), qPrintable(prompter.pending()));
}

// The stocktake finder offers the employees in two boxes (counter and
// maker's list aside): one read fills both, whatever the boxes.
void DocumentFinderTest::listsAreReadOncePerDialog()
{
    TestDb t;
    addDocuments(t.db());
    common::Session session = fixtures::userOfTwoSites();
    ScriptedPrompter prompter;
    app::WindowContext context{session, t.db(), prompter, nullptr};
    // Taken before the constructor, and compared after the window is exposed, so reads made while
    // building and while showing are both counted.
    const qint64 before = t->statementCount();
    DocumentFinderDialog stocktakes(context, {F::kStocktakes, {}}, nullptr);
    stocktakes.show();
    QVERIFY(QTest::qWaitForWindowExposed(&stocktakes));
    // An exact count: reading the employees again for the second box would push it past three. A
    // finder that gains a list needs this number adjusted.
    QCOMPARE(t->statementCount() - before, qint64(3));
}

// 大材入库's 查找 with the server away says why, beside its own words; the
// same search goes through once the server is back.
void DocumentFinderTest::searchWhileTheServerIsAwaySaysSo()
{
    // The scenario needs a server connection that can be cut, so the test is skipped on any other
    // backend.
    if (TestDb::backend() != platform::Backend::PostgreSQL)
        QSKIP("a server that goes away (DocumentFinderTest_pg)");
    TestDb t;
    addDocuments(t.db());
    PgProxy proxy(t.target().port);
    // The records were written over the direct connection. The dialog reads through this second
    // one, which the proxy can cut without disturbing the first.
    platform::Db through(proxy.target(t.target()));
    QVERIFY2(through.open(), qPrintable(through.lastError()));
    common::Session session = fixtures::userOfTwoSites();
    ScriptedPrompter prompter;
    app::WindowContext context{session, through, prompter, nullptr};
    int shown = 0;
    DocumentFinderDialog receipts(context, {F::kBulkReceipts, [&](const std::vector<QStringList>&) { ++shown; }}, nullptr);
    receipts.show();
    // Cut only after the dialog is open, so the failure hits the search and not the reads that
    // fill its boxes.
    proxy.goDown();
    prompter.expectInform(DocumentFinderDialog::kReadFailed + common::kServerLinkBroken);
    QTest::mouseClick(receipts.findChild<QPushButton*>("Cmd0"), Qt::LeftButton);
    QVERIFY2(prompter.done(), qPrintable(prompter.pending() + prompter.transcript().join(u'\n')));
    QCOMPARE(shown, 0);
    proxy.comeUp();
    // No message is scripted for this click. The same open dialog must reach the server again by
    // itself and deliver its rows once.
    QTest::mouseClick(receipts.findChild<QPushButton*>("Cmd0"), Qt::LeftButton);
    QVERIFY2(prompter.done(), qPrintable(prompter.pending() + prompter.transcript().join(u'\n')));
    QCOMPARE(shown, 1);
}

QUARROW_TEST(DocumentFinderTest)
#include "document_finder_test.moc"
