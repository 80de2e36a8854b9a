/*
 * Opens two register windows in turn and runs the same test on each: a number is shown, another
 * row takes it, and the save moves on to the next. What differs between the registers is held in a
 * table of Register entries, which the test picks by index. The order matters: the competing row
 * has to go in after the window has shown its number and before the save.
 */
#include "contracts/claim_item_window.h"
#include "contracts/party_window.h"

#include "common/save_protocol.h"
#include "contract_fixtures.h"
#include "scripted_prompter.h"
#include "test_db.h"
#include "test_registry.h"
#include "window_driving.h"

#include <QComboBox>
#include <QTest>
#include <QToolBar>
#include <memory>

using namespace contract_fixtures;
using namespace driving;

// The master registers of contracts show the next number on 添加; when
// another workstation stores a record under it before 保存, the save draws
// the next one and the user is told which, once.

namespace register_numbers {

// Describes one register by what the test needs to drive it; open creates the window, and the
// caller owns it.
struct Register {
    std::function<std::unique_ptr<QDialog>(platform::Db&, platform::Prompter&, const common::Session&)> open;
    const char* numberBox;
    std::vector<std::pair<const char*, QString>> entry;   // box, what the user types
    QString takeShown;                                    // the other workstation's row; ? is the shown number
    QString askNext;
};

// The table is built once, on the first call, and the returned reference stays valid for the whole
// run. The index is not checked: only 0 and 1 exist.
const Register& registerAt(int at)
{
    static const Register registers[] = {
        {[](platform::Db& db, platform::Prompter& p, const common::Session& s) {
             return std::make_unique<contracts::PartyWindow>(db, p, s);
         },
         "Txt10",
         {{"Txt11", QStringLiteral("宏达劳务")}, {"Txt12", QStringLiteral("Wang")}, {"Txt13", QStringLiteral("Boss")},
          {"Txt15", QStringLiteral("0571-88")}},
         QStringLiteral("INSERT INTO 分包商(编号, 分包商名称, 法人代表, 法人职务, 电话) VALUES (?, '城南劳务', 'Li', 'Boss', '0571-77')"),
         contracts::PartyWindow::kAskNext},
        {[](platform::Db& db, platform::Prompter& p, const common::Session& s) {
             return std::make_unique<contracts::ClaimItemWindow>(db, p, s);
         },
         "Txt20",
         {{"Txt21", QStringLiteral("误工费")}, {"Txt22", QStringLiteral("12.5")}, {"Cmb3", QStringLiteral("立方米")}},
         QStringLiteral("INSERT INTO 项目表(编号, 项目名称, 计量单位, 成本单价) VALUES (?, '窝工费', '天', 3)"),
         contracts::ClaimItemWindow::kAskNext},
    };
    return registers[at];
}

void clickRegisterTool(QWidget& window, const QString& caption)
{
    // The action is found by its object name, which equals the caption, and the click goes to the
    // button that the toolbar made for it.
    auto* bar = child<QToolBar>(window, "Tobar1");
    QTest::mouseClick(bar->widgetForAction(bar->findChild<QAction*>(caption)), Qt::LeftButton);
}

void enterText(QWidget& window, const char* name, const QString& text)
{
    // The kind of widget decides how text goes in: the unit Cmb3 is a combo box, the other boxes
    // are line edits that are cleared first.
    if (window.findChild<QComboBox*>(name)) {
        type(window, name, text);
        return;
    }
    auto* box = child<QLineEdit>(window, name);
    box->setFocus();
    box->clear();
    typeCommitted(box, text);
}

} // namespace register_numbers

using namespace register_numbers;

class RegisterNumbersTest : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void numberTakenMeanwhileIsToldOnSave_data();
    void numberTakenMeanwhileIsToldOnSave();
};

void RegisterNumbersTest::numberTakenMeanwhileIsToldOnSave_data()
{
    QTest::addColumn<int>("at");
    QTest::addColumn<QString>("shown");
    QTest::addColumn<QString>("stored");
    QTest::newRow("工程合同主体登记") << 0 << "FBS001" << "FBS002";
    QTest::newRow("工程合同索赔项目登记") << 1 << "XM001" << "XM002";
}

void RegisterNumbersTest::numberTakenMeanwhileIsToldOnSave()
{
    QFETCH(int, at);
    QFETCH(QString, shown);
    QFETCH(QString, stored);
    const Register& r = registerAt(at);
    TestDb t;
    ScriptedPrompter prompter;
    const common::Session session = user();
    const std::unique_ptr<QDialog> window = r.open(t.db(), prompter, session);
    showDialog(*window);
    clickRegisterTool(*window, QStringLiteral("添加"));
    QCOMPARE(child<QLineEdit>(*window, r.numberBox)->text(), shown);
    for (const auto& [box, text] : r.entry)
        enterText(*window, box, text);

    // Plays the other workstation: it stores a row under the number that the window is still
    // showing.
    t->exec(r.takeShown, {shown});
    // The new number goes in first and the shown one second, here FBS002 and FBS001 for the first
    // register. The message comes before the question about a next entry.
    prompter.expectInform(common::kSavedUnderAnotherNumber.arg(stored, shown));
    prompter.expectAsk(r.askNext, false);
    clickRegisterTool(*window, QStringLiteral("保存"));
    QVERIFY2(prompter.done(), qPrintable(prompter.pending()));
    const QString table = at == 0 ? QStringLiteral("分包商") : QStringLiteral("项目表");
    // One row from the other workstation and one from the window, so neither replaced the other.
    QCOMPARE(t->scalar(QStringLiteral("SELECT COUNT(*) FROM %1").arg(table)).toInt(), 2);

    // Saved under the number it showed, nothing more is said.
    clickRegisterTool(*window, QStringLiteral("添加"));
    const QString next = child<QLineEdit>(*window, r.numberBox)->text();
    // The added "2" keeps the second entry apart from the first: the name differs, and the price
    // 12.5 becomes 12.52, which is still a number.
    for (const auto& [box, text] : r.entry)
        enterText(*window, box, text + QStringLiteral("2"));
    // Only the question is scripted this time, since nobody took the number in between.
    prompter.expectAsk(r.askNext, false);
    clickRegisterTool(*window, QStringLiteral("保存"));
    QVERIFY2(prompter.done(), qPrintable(prompter.pending()));
    QCOMPARE(t->scalar(QStringLiteral("SELECT COUNT(*) FROM %1 WHERE 编号 = ?").arg(table), {next}).toInt(), 1);
}

QUARROW_TEST(RegisterNumbersTest)
#include "register_numbers_test.moc"
