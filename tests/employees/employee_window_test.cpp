/*
 * Drives the employee window as a user would, with real clicks, typing and pasting, and checks its
 * boxes, its list and the database behind it. Register builds the database, a scripted prompter
 * and the window, and offers helpers to reach the controls by object name. Each message or
 * question the window will raise has to be announced to the prompter before the click or key that
 * causes it; done() then tells whether all of them came.
 */
#include "employees/employee_window.h"

#include "common/names.h"
#include "employee_fixtures.h"
#include "employees/employee_windows.h"
#include "report_output.h"
#include "scripted_prompter.h"
#include "test_db.h"
#include "test_registry.h"
#include "ui/window_registry.h"
#include "user_input.h"

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QLabel>
#include <QListWidget>
#include <QLineEdit>
#include <QTableWidget>
#include <QTest>
#include <QToolBar>

namespace fx = employee_fixtures;
using W = employees::EmployeeWindow;

namespace {

// The window is declared last so that it is destroyed first, while the database, session, prompter
// and context it was created with still exist. The employees are added before it is created, so
// its first listing already has them.
struct Register {
    Register()
    {
        fx::addEmployee(t.db(), "YG041", "甲", fx::kSite);
        // Belongs to a site outside the user's: the window must not list him, yet he counts in the
        // table. That is why the totals below are one higher than the list.
        fx::addEmployee(t.db(), "YG030", "乙", fx::kForeignSite);
        employees::registerEmployeeWindows(registry);
        window.reset(registry.create(names::window::kEmployees, context, {}));
        window->show();
        if (!QTest::qWaitForWindowExposed(window.get()))
            qWarning("window not shown");
        // Key and focus checks need an active window, and showing it does not ensure that by
        // itself.
        QApplication::setActiveWindow(window.get());
    }
    template <typename T>
    T* child(const QString& name) const
    {
        // A missing control ends the run at once with its name, so callers may use the pointer
        // without checking it.
        T* found = window->findChild<T*>(name);
        if (!found)
            qFatal("no %s", qPrintable(name));
        return found;
    }
    void press(const char* caption)
    {
        auto* bar = child<QToolBar>(QStringLiteral("TobarYG"));
        // Finds the action by object name, which here equals its caption, and clicks the button
        // the toolbar made for it instead of triggering the action directly.
        QTest::mouseClick(bar->widgetForAction(bar->findChild<QAction*>(QString::fromUtf8(caption))), Qt::LeftButton);
        QCoreApplication::processEvents();
    }
    void type(const QString& name, const QString& text)
    {
        QWidget* box = child<QWidget>(name);
        // An editable combo box takes its text in the line edit inside it, so the typing goes
        // there.
        if (auto* combo = qobject_cast<QComboBox*>(box))
            box = combo->lineEdit();
        typeCommitted(box, text);
    }
    QStringList listed() const
    {
        auto* list = child<QTableWidget>(QStringLiteral("MSF"));
        QStringList numbers;
        for (int r = 0; r < list->rowCount(); ++r)
            numbers << list->item(r, 0)->text();
        return numbers;
    }

    TestDb t;
    common::Session session = fx::user();
    ScriptedPrompter prompter;
    app::WindowRegistry registry;
    app::WindowContext context{session, t.db(), prompter, nullptr};
    std::unique_ptr<QWidget> window;
};

} // namespace

class EmployeeWindowTest : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void addSaveChooseDelete();
    void aFieldThatShowsNothingIsEmpty_data();
    void aFieldThatShowsNothingIsEmpty();
};

// 添加 proposes the next number, 保存 stores the employee and asks for the
// next one, a click on a listed employee shows him, 删除 asks first; 导入
// closed without a choice imports nothing.
void EmployeeWindowTest::addSaveChooseDelete()
{
    Register r;
    QCOMPARE(r.listed(), QStringList{"YG041"});
    r.press("添加");
    QCOMPARE(r.child<QLineEdit>("TxtYG0")->text(), QStringLiteral("YG042"));
    r.type("TxtYG1", QStringLiteral("张三"));
    // Letters are refused in the base wage.
    r.prompter.expectInform(W::kDigitsOnly);
    // The leading letter raises the announced message and is dropped, while the digits and the
    // point after it are accepted, leaving 1500.5.
    QTest::keyClicks(r.child<QLineEdit>("TxtYG6"), QStringLiteral("a1500.5"));
    QCOMPARE(r.child<QLineEdit>("TxtYG6")->text(), QStringLiteral("1500.5"));
    // The department is still empty, so the first save is refused; the entries stay in the boxes
    // and the second save needs only the department.
    r.prompter.expectInform(employees::EmployeeStore::kNoDepartment);
    r.press("保存");
    QVERIFY2(r.prompter.done(), qPrintable(r.prompter.pending()));
    r.type("Cmb0", fx::kTrade);
    // Answers no to going on with another employee, so the window does not start a new entry.
    r.prompter.expectAsk(W::kAskNext, false);
    r.press("保存");
    QVERIFY2(r.prompter.done(), qPrintable(r.prompter.pending()));
    QCOMPARE(r.listed(), QStringList({"YG041", "YG042"}));
    QCOMPARE(r.t->scalar("SELECT 基本工资 FROM 员工表 WHERE 编号 = 'YG042'").toDouble(), 1500.5);

    auto* list = r.child<QTableWidget>("MSF");
    // Row 1 is YG042, the employee just saved; the click lands in his name column.
    QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, list->visualItemRect(list->item(1, 1)).center());
    QCOMPARE(r.child<QLineEdit>("TxtYG1")->text(), QStringLiteral("张三"));
    r.prompter.expectAsk(W::kAskDelete, true);
    r.press("删除");
    QVERIFY2(r.prompter.done(), qPrintable(r.prompter.pending()));
    QCOMPARE(r.listed(), QStringList{"YG041"});

    // The chooser lists the shipped template and says which sheet and
    // columns the workbook must hold; closed, it imports nothing.
    const ProgramShare share;
    // Set inside the dialog's handler and checked after the press, so a failed condition shows in
    // the test itself.
    bool named = false;
    r.prompter.expectDialog(names::window::kFileChooser, [&named](QDialog& dialog) {
        const QString hint = dialog.findChild<QLabel*>(QStringLiteral("Label4"))->text();
        const auto* files = dialog.findChild<QListWidget*>(QStringLiteral("List1"));
        bool listed = false;
        for (int i = 0; i < files->count(); ++i)
            listed = listed || files->item(i)->text().endsWith(QStringLiteral("员工导入模板.xlsx"));
        named = listed && hint.contains(QStringLiteral("员工表")) && hint.contains(QStringLiteral("编号、姓名、身份证、工种"));
        return int(QDialog::Rejected);
    });
    r.press("导入");
    QVERIFY2(r.prompter.done(), qPrintable(r.prompter.pending()));
    QVERIFY(named);
    // YG041 and the unlisted YG030 remain: YG042 was deleted and the closed chooser added nobody.
    QCOMPARE(r.t->scalar("SELECT COUNT(*) FROM 员工表").toInt(), 2);
}

void EmployeeWindowTest::aFieldThatShowsNothingIsEmpty_data()
{
    QTest::addColumn<QString>("box");
    QTest::addColumn<QString>("pasted");
    QTest::addColumn<QString>("message");
    QTest::newRow("姓名") << "TxtYG1" << QStringLiteral("\u200B\uFEFF") << employees::EmployeeStore::kNoName;
    QTest::newRow("部门") << "Cmb0" << QStringLiteral("\uFEFF") << employees::EmployeeStore::kNoDepartment;
}

// A field pasted with nothing but characters that show nothing is empty,
// as it would be stored: refused by its name, the focus put there, no
// employee stored.
void EmployeeWindowTest::aFieldThatShowsNothingIsEmpty()
{
    QFETCH(QString, box);
    QFETCH(QString, pasted);
    QFETCH(QString, message);
    Register r;
    r.press("添加");
    r.type("TxtYG1", QStringLiteral("张三"));
    r.type("Cmb0", fx::kTrade);
    // Name and department were both valid before this, so the box pasted into is the only reason
    // for the refusal.
    pasteInto(r.child<QWidget>(box), pasted);
    r.prompter.expectInform(message);
    r.press("保存");
    QVERIFY2(r.prompter.done(), qPrintable(r.prompter.pending() + r.prompter.transcript().join(u'\n')));
    // The focus must have moved, since the click on 保存 came after it had been elsewhere or in the
    // same box; the user can correct the entry at once.
    QCOMPARE(r.window->focusWidget(), r.child<QWidget>(box));
    QCOMPARE(r.t->scalar("SELECT COUNT(*) FROM 员工表").toInt(), 2);
}

QUARROW_TEST(EmployeeWindowTest)
#include "employee_window_test.moc"
