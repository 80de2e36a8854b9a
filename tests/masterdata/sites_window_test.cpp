/*
 * Drives SitesWindow through its own widgets, looked up by object name, and checks both what the
 * window then shows and what the tables of a fresh TestDb hold. A test queues the answers for a
 * ScriptedPrompter before the click that raises the questions, because the click runs its handler
 * to the end before returning, and afterwards asserts done(). Tests of data flow set texts and
 * emit signals directly on a window that need not be visible. Tests of focus, drop-downs,
 * calendars or layout show the window first and send real mouse and key events. The two styles are
 * not interchangeable: setText() also fills a disabled box, which typing cannot do.
 */
#include "admin/operation_password.h"
#include "ui/window_registry.h"
#include "window_driving.h"
#include "ui/widgets.h"
#include "common/session.h"
#include "masterdata/site_completion_window.h"
#include "masterdata/site_windows.h"
#include "masterdata/sites_window.h"
#include "scripted_prompter.h"
#include "test_db.h"
#include "test_registry.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QCalendarWidget>
#include <QComboBox>
#include <QDateEdit>
#include <QInputMethodEvent>
#include <QTableView>
#include <QStyle>
#include <QLineEdit>
#include <QPushButton>
#include <QTabBar>
#include <QTabWidget>
#include <QTableWidget>
#include <QTest>
#include <QTreeWidget>

using masterdata::SitesWindow;

namespace {

// The name holds both a single and a double quote, so a statement built by pasting it between
// quotes would break. The seeding statements here bind it as a parameter for the same reason.
const QString kSite = QStringLiteral("张三's \"工地\"");
const QString kProject = QStringLiteral("一期");

// findChild matches on type and name together, so a widget that changes its class is reported as
// missing just like a renamed one. qFatal ends the whole run, which is why callers use the result
// without a null check.
template <typename T>
T* child(QWidget& window, const QString& name)
{
    T* widget = window.findChild<T*>(name);
    if (!widget)
        qFatal("no child %s", qPrintable(name));
    return widget;
}

// QPushButton::click() needs no visible window, but does nothing on a disabled button. A prompt
// that stays pending after this call can therefore mean that the button was disabled.
void click(QWidget& window, const QString& button)
{
    child<QPushButton>(window, button)->click();
}

// The default grants all 166 functions, one character for each; a test that needs a refusal passes
// its own string with '0' in the place concerned.
common::Session clerk(const QString& functions = QString(166, u'1'))
{
    common::Session session;
    session.personId = "010001";
    session.personName = "张三";
    session.functionList = functions;
    return session;
}

// Stores the row with the same PersonID as clerk(), with an empty site list. Tests that save a new
// site add it, since saving can append the site to this user's GdList.
void addClerk(platform::Db& db)
{
    db.exec("INSERT INTO 用户表(PersonID, PersonName, GdList) VALUES ('010001', '张三', '')");
}

// The tree's nodes as "parent/child" paths below the root.
QStringList treePaths(QWidget& window)
{
    QStringList paths;
    const QTreeWidgetItem* root = child<QTreeWidget>(window, "Tree")->topLevelItem(0);
    // Goes two levels deep, a project before its sites. 一期 with one site S gives {"一期", "一期/S"},
    // and a project without sites gives just its own name.
    for (int p = 0; p < root->childCount(); ++p) {
        paths << root->child(p)->text(0);
        for (int s = 0; s < root->child(p)->childCount(); ++s)
            paths << root->child(p)->text(0) + u'/' + root->child(p)->child(s)->text(0);
    }
    return paths;
}

// Walks down from the root by node text and emits itemClicked itself, so the node may be collapsed
// or scrolled away. The signal alone does not move the tree's current item.
void clickNode(QWidget& window, const QStringList& path)
{
    auto* tree = child<QTreeWidget>(window, "Tree");
    QTreeWidgetItem* item = tree->topLevelItem(0);
    for (const QString& step : path) {
        QTreeWidgetItem* next = nullptr;
        // Stops at the first child with this text, so siblings of the same name cannot be told
        // apart here.
        for (int i = 0; i < item->childCount() && !next; ++i)
            if (item->child(i)->text(0) == step)
                next = item->child(i);
        // A failed check returns from this helper alone, before the null item is used; the calling
        // test carries on with the failure recorded.
        QVERIFY2(next, qPrintable(step));
        item = next;
    }
    Q_EMIT tree->itemClicked(item, 0);
}

// The name is in column 1, because column 0 carries the check box. A missing row gives nullptr,
// which callers test before they read the check state.
QTreeWidgetItem* listRow(QWidget& window, const QString& list, const QString& name)
{
    auto* widget = child<QTreeWidget>(window, list);
    for (int i = 0; i < widget->topLevelItemCount(); ++i)
        if (widget->topLevelItem(i)->text(1) == name)
            return widget->topLevelItem(i);
    return nullptr;
}

// Opens an editable drop-down by its arrow and clicks one of its items, as
// the user does.
void pickFromDropDown(QComboBox* combo, const QString& item)
{
    // Six pixels from the right edge lies on the arrow. In an editable box a click further left
    // would just place the text cursor.
    QTest::mouseClick(combo, Qt::LeftButton, {}, QPoint(combo->width() - 6, combo->height() / 2));
    QAbstractItemView* list = combo->view();
    QTRY_VERIFY(list->isVisible());
    // The drop-down ignores a release that comes as quick as a double click,
    // until its timer has run. A loaded machine can wake from the wait past
    // that time without having run it: the last round of events does.
    QTest::qWait(QApplication::doubleClickInterval() + 50);
    QCoreApplication::processEvents();
    // findText gives -1 for an unknown item, and the check stops here before an invalid index is
    // turned into a click position.
    const int row = combo->findText(item);
    QVERIFY2(row >= 0, qPrintable(item));
    // visualRect is in viewport coordinates, so the mouse events go to the viewport and not to the
    // list itself.
    const QRect cell = list->visualRect(list->model()->index(row, 0));
    QTest::mousePress(list->viewport(), Qt::LeftButton, {}, cell.center());
    QTest::mouseRelease(list->viewport(), Qt::LeftButton, {}, cell.center());
    // The list closing is the sign that the release was taken as a choice; callers may read the
    // combo box from here on.
    QTRY_VERIFY(!list->isVisible());
}

// True when the box shows the text whole, nothing scrolled out of view.
bool showsWhole(const QLineEdit* box, const QString& text)
{
    // The frame counts twice, for left and right. With a width of 100, a frame of 2 and no text
    // margins the room is 100 - 4 - 4 = 92 pixels, so a text 92 wide still passes and one of 93
    // fails.
    const int frame = box->style()->pixelMetric(QStyle::PM_DefaultFrameWidth, nullptr, box);
    const QMargins margins = box->textMargins();
    const int room = box->width() - 2 * frame - margins.left() - margins.right() - 4;
    return box->fontMetrics().horizontalAdvance(text) <= room;
}

// Builds the handler that a test hands to expectDialog(). The password is captured by value
// because the handler runs later, when the temporary string passed in is already gone.
std::function<int(QDialog&)> typePassword(const QString& password)
{
    return [password](QDialog& dialog) {
        dialog.findChild<QLineEdit*>("TxtPassword")->setText(password);
        dialog.findChild<QPushButton*>("Command1")->click();
        // Read after the click, since the click is what settles the dialog's result.
        return dialog.result();
    };
}

} // namespace

// Qt Test runs the private slots one after another in the order declared. The class has no data
// members and each slot builds its own TestDb, session and prompter, so no test depends on what an
// earlier one stored.
class SitesWindowTest : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void quotedSiteIsCreatedListedPickedCompletedAndDeleted();
    void saveWithNothingPendingSaysSo();
    void aNewProjectIsSavedWithOneMessage();
    void numberBoxesRefuseOtherKeys();
    void reviewLevelsNeedTheirFunction();
    void unitAndPickerPanelsWork();
    void windowsNeedTheSiteSettingsFunction();
    void projectPickedFromTheDropDownIsSaved();
    void treeAndDatesAreNotClipped();
    void datePickersShowTheSitesDates();
    void leavingAsksOnlyAboutWhatIsUnsaved();
    void fieldsTakeInputOnlyWhileAnEntryIsOpen();
    void siteSavedWithNoNextClosesItsFields();
};

// Follows one site through its whole life, so the steps build on each other: the deletion at the
// end needs the site that was created at the start and put back into the tree after the completion
// check.
void SitesWindowTest::quotedSiteIsCreatedListedPickedCompletedAndDeleted()
{
    TestDb t;
    addClerk(t.db());
    t->exec("INSERT INTO 工程项目表(工程项目编号, 工程项目名称, 完结标志) VALUES ('XM01', ?, 1)", {kProject});
    // The deletion asks for this password, so it has to be stored before Command19 is clicked
    // below.
    admin::setOperationPassword(t.db(), admin::guarded::kDeleteSite, "del");
    common::Session session = clerk();
    ScriptedPrompter prompter;
    SitesWindow window(t.db(), prompter, session, {});
    QCOMPARE(treePaths(window), QStringList{kProject});

    // Created: the user takes it into his care, then adds nothing more.
    click(window, "Command10");
    // With no site stored yet, the number proposed is 1, and the queries below look the site up
    // under it.
    QCOMPARE(child<QLineEdit>(window, "Text10")->text(), QStringLiteral("1"));
    child<QLineEdit>(window, "Text11")->setText(kSite);
    child<QLineEdit>(window, "TxtRq1")->setText("2025-12-31");
    child<QComboBox>(window, "CmbRkLc")->setCurrentIndex(0);
    child<QComboBox>(window, "CmbSsXm")->setEditText(kProject);
    // The project typed into the combo box is mirrored in the text box beside it.
    QCOMPARE(child<QLineEdit>(window, "TxtssXM")->text(), kProject);
    // The two questions are queued in the order the save asks them: yes to taking charge of the
    // site, then no to adding another.
    prompter.expectAsk("是否让当前用户管理该工地？", true).expectAsk("保存成功，是否继续添加下一条记录?", false);
    click(window, "Command11");
    QVERIFY2(prompter.done(), qPrintable(prompter.pending()));
    QCOMPARE(t->scalar("SELECT 工地名称 FROM 工地名称 WHERE 工地编号 = 1").toString(), kSite);
    // Each name in GdList is followed by a comma, the last one too, so a single site reads as the
    // name plus ",".
    QCOMPARE(t->scalar("SELECT GdList FROM 用户表").toString(), kSite + ",");

    // Listed at once, since it joined the running scope; picked in the tree.
    QCOMPARE(treePaths(window), (QStringList{kProject, kProject + "/" + kSite}));
    clickNode(window, {kProject, kSite});
    QCOMPARE(child<QTabWidget>(window, "STab")->currentIndex(), 1);
    QCOMPARE(child<QLineEdit>(window, "Text10")->text(), QStringLiteral("1"));
    QCOMPARE(child<QLineEdit>(window, "Text11")->text(), kSite);
    // An existing site opens for editing with its name locked, while its other data can change.
    QVERIFY(!child<QLineEdit>(window, "Text11")->isEnabled());
    QCOMPARE(child<QLineEdit>(window, "TxtssXM")->text(), kProject);
    QCOMPARE(window.editMode(), masterdata::EditMode::Edit);

    // Completed: unticked in the completion window, it leaves the tree.
    {
        masterdata::SiteCompletionWindow completion(t.db(), prompter, session);
        QTreeWidgetItem* project = listRow(completion, "ListXm", kProject);
        // Ticked stands for 完结标志 = 1, the value both rows have at this point. The null test comes
        // first because listRow may find nothing.
        QVERIFY(project && project->checkState(0) == Qt::Checked);
        // The site list is filled from the project clicked, so this has to come before the site's
        // row is looked up.
        Q_EMIT child<QTreeWidget>(completion, "ListXm")->itemClicked(project, 1);
        QTreeWidgetItem* site = listRow(completion, "List", kSite);
        QVERIFY(site && site->checkState(0) == Qt::Checked);
        site->setCheckState(0, Qt::Unchecked);
        click(completion, "Cmd0");
        QCOMPARE(t->scalar("SELECT 完结标志 FROM 工地名称 WHERE 工地编号 = 1").toInt(), 0);
        // Unticking the site leaves the flag of its project alone.
        QCOMPARE(t->scalar("SELECT 完结标志 FROM 工程项目表").toInt(), 1);
        // The completion window writes to the database, and this button makes the sites window
        // read the tree again.
        click(window, "Command114");
        QCOMPARE(treePaths(window), QStringList{kProject});
        // The same row pointer is used after a save, so Cmd0 must keep its rows; a list rebuilt on
        // saving would leave the pointer dangling. Ticking the site again brings it back into the
        // tree for the deletion below.
        site->setCheckState(0, Qt::Checked);
        click(completion, "Cmd0");
        click(window, "Command114");
    }

    // Deleted behind the operation password and the confirmation.
    clickNode(window, {kProject, kSite});
    // The order is part of the check: password dialog, then the question, then the report of
    // success.
    prompter.expectDialog("FrmCzmm", typePassword("del"))
        .expectAsk("您将删除该工地在本软件上的所有信息", true)
        .expectInform("您已经成功删除" + kSite + "工地所有信息！", "Velkan提示");
    click(window, "Command19");
    QVERIFY2(prompter.done(), qPrintable(prompter.pending()));
    QCOMPARE(t->scalar("SELECT COUNT(*) FROM 工地名称").toInt(), 0);
    // The comma goes with the name, which leaves the list as empty as addClerk made it.
    QCOMPARE(t->scalar("SELECT GdList FROM 用户表").toString(), QString());
    QCOMPARE(treePaths(window), QStringList{kProject});
    QCOMPARE(child<QLineEdit>(window, "Text11")->text(), QString());
}

// Covers both save buttons, 15 for projects and 11 for sites, when no entry was started.
void SitesWindowTest::saveWithNothingPendingSaysSo()
{
    TestDb t;
    t->exec("INSERT INTO 工程项目表(工程项目编号, 工程项目名称, 完结标志) VALUES ('XM01', ?, 1)", {kProject});
    common::Session session = clerk();
    ScriptedPrompter prompter;
    SitesWindow window(t.db(), prompter, session, {});
    // setText puts text into the boxes without 添加 having been clicked. The text alone must not
    // count as an entry to save.
    child<QLineEdit>(window, "Txtxm0")->setText("XM02");
    child<QLineEdit>(window, "Txtxm1")->setText("二期");
    // One notice for each of the two save clicks below.
    prompter.expectInform(masterdata::kNothingToSave).expectInform(masterdata::kNothingToSave);
    click(window, "Command15");
    click(window, "Command11");
    QVERIFY2(prompter.done(), qPrintable(prompter.pending()));
    // Still the one seeded project: XM02 was not stored.
    QCOMPARE(t->scalar("SELECT COUNT(*) FROM 工程项目表").toInt(), 1);

    // A project chosen and saved is an update, reported as saved.
    clickNode(window, {kProject});
    child<QLineEdit>(window, "Txtxm8")->setText("三建");
    prompter.expectInform("项目保存成功！");
    click(window, "Command15");
    QVERIFY2(prompter.done(), qPrintable(prompter.pending()));
    QCOMPARE(t->scalar("SELECT 承建单位 FROM 工程项目表").toString(), QStringLiteral("三建"));
}

// A new project is saved with the one question whether to add another; no
// second box repeats that it was saved.
void SitesWindowTest::aNewProjectIsSavedWithOneMessage()
{
    TestDb t;
    common::Session session = clerk();
    ScriptedPrompter prompter;
    SitesWindow window(t.db(), prompter, session, {});
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    QTest::mouseClick(child<QPushButton>(window, "Command12"), Qt::LeftButton);
    QTest::keyClicks(child<QLineEdit>(window, "Txtxm0"), "XM01");
    auto* name = child<QLineEdit>(window, "Txtxm1");
    name->setFocus();
    // keyClicks cannot produce Chinese characters, so the name arrives as committed text from an
    // input method, the way a user enters it.
    QInputMethodEvent typed;
    typed.setCommitString(kProject);
    QApplication::sendEvent(name, &typed);
    prompter.expectAsk("保存成功，是否继续添加下一条记录?", false);
    QTest::mouseClick(child<QPushButton>(window, "Command15"), Qt::LeftButton);
    QVERIFY2(prompter.done(), qPrintable(prompter.pending()));
    // done() covers the question that was expected; the size of the transcript shows that the
    // whole save raised a single message.
    QCOMPARE(prompter.transcript().size(), 1);
    QCOMPARE(t->scalar("SELECT 工程项目名称 FROM 工程项目表").toString(), kProject);
    QCOMPARE(treePaths(window), QStringList{kProject});
    // The entry has ended: 添加 starts the next one, as 保存's message says.
    QVERIFY(child<QPushButton>(window, "Command12")->isEnabled());
    QVERIFY(!child<QPushButton>(window, "Command18")->isEnabled());
    // Clicking again proves that the button works and is not merely enabled: the window goes back
    // to the mode for a new entry.
    QTest::mouseClick(child<QPushButton>(window, "Command12"), Qt::LeftButton);
    QCOMPARE(window.editMode(), masterdata::EditMode::New);
}

void SitesWindowTest::numberBoxesRefuseOtherKeys()
{
    TestDb t;
    common::Session session = clerk();
    ScriptedPrompter prompter;
    SitesWindow window(t.db(), prompter, session, {});
    // Both entries are opened, one for the site page and one for the project page, since fields
    // refuse typing while no entry is open.
    click(window, "Command10");
    click(window, "Command12");
    // One notice for each refused key: the "a" in the first box and the "x" in the second.
    prompter.expectInform("必须为数字").expectInform("必须为数字");
    QTest::keyClicks(child<QLineEdit>(window, "Text18"), "1a.5");
    QTest::keyClicks(child<QLineEdit>(window, "Txtxm9"), "2x");
    QVERIFY2(prompter.done(), qPrintable(prompter.pending()));
    // The refused key is dropped and the ones around it stay: 1, a, ., 5 leaves "1.5", so the
    // decimal point is accepted.
    QCOMPARE(child<QLineEdit>(window, "Text18")->text(), QStringLiteral("1.5"));
    QCOMPARE(child<QLineEdit>(window, "Txtxm9")->text(), QStringLiteral("2"));
    // Names take any key.
    QTest::keyClicks(child<QLineEdit>(window, "Text11"), "A-1");
    QCOMPARE(child<QLineEdit>(window, "Text11")->text(), QStringLiteral("A-1"));
}

void SitesWindowTest::reviewLevelsNeedTheirFunction()
{
    TestDb t;
    QString functions(166, u'1');
    // Takes away the fourth function, index 3 counted from zero, and leaves the other 165, so the
    // refusal can come from this one alone.
    functions[3] = u'0';
    common::Session without = clerk(functions);
    ScriptedPrompter prompter;
    QStringList opened;
    // The callback records the name of the window asked for in place of opening it. It holds the
    // list by reference, so the list is declared before the windows and outlives them.
    SitesWindow refused(t.db(), prompter, without, [&](const QString& name) { opened << name; });
    prompter.expectInform("您没有该功能设置权限！如果疑问请咨询软件负责人！");
    click(refused, "CmdSh");
    QVERIFY2(prompter.done(), qPrintable(prompter.pending()));
    QVERIFY(opened.isEmpty());

    common::Session with = clerk();
    SitesWindow granted(t.db(), prompter, with, [&](const QString& name) { opened << name; });
    click(granted, "CmdSh");
    // Both windows write to the same list, so a single entry also confirms that the refused one
    // added nothing.
    QCOMPARE(opened, QStringList{"FrmShJb"});
}

// Works through the two lower panels of a site: units, and the pickers that belong to a unit. A
// picker can be added once a unit is chosen, hence the order of the steps.
void SitesWindowTest::unitAndPickerPanelsWork()
{
    TestDb t;
    t->exec("INSERT INTO 工程项目表(工程项目编号, 工程项目名称, 完结标志) VALUES ('XM01', ?, 1)", {kProject});
    t->exec("INSERT INTO 工地名称(工地编号, 工地名称, 工程项目编号, 开始日期, 竣工日期, 材料入库流程) "
            "VALUES (4, ?, 'XM01', ?, ?, '根据采购计划入库')",
            {kSite, QDate(2024, 1, 1), QDate(2024, 12, 31)});
    common::Session session = clerk();
    // The site is put into the session's scope before the window is built, so that the tree lists
    // it and it can be clicked.
    session.sites = {kSite};
    ScriptedPrompter prompter;
    SitesWindow window(t.db(), prompter, session, {});
    clickNode(window, {kProject, kSite});

    // 添加 picker before a unit is chosen.
    prompter.expectInform("请选择对应的领料单位或部门！");
    click(window, "Command16");

    click(window, "Command13");
    // Units are numbered within the test's empty table from 1; the query at the end relies on this
    // number.
    QCOMPARE(child<QLineEdit>(window, "Text12")->text(), QStringLiteral("1"));
    // The blanks around the name are trimmed on saving, as the table row shows below.
    child<QLineEdit>(window, "Text13")->setText(" 木工班 ");
    prompter.expectAsk("保存成功，是否继续添加下一条记录?", false);
    click(window, "Command14");
    auto* units = child<QTableWidget>(window, "Fgd11");
    QCOMPARE(units->rowCount(), 1);
    QCOMPARE(units->item(0, 1)->text(), QStringLiteral("木工班"));
    QVERIFY(!child<QPushButton>(window, "Command110")->isEnabled());

    // Emitting cellClicked does not move the current cell, so it is set first, as a real click
    // would do.
    units->setCurrentCell(0, 0);
    Q_EMIT units->cellClicked(0, 0);
    QCOMPARE(child<QLineEdit>(window, "Text13")->text(), QStringLiteral("木工班"));
    click(window, "Command16");
    QCOMPARE(child<QLineEdit>(window, "Text16")->text(), QStringLiteral("1"));
    child<QLineEdit>(window, "Text14")->setText("李四");
    prompter.expectAsk("保存成功，是否继续添加下一条记录?", false);
    click(window, "Command17");
    // The picker is stored under the unit clicked just before, number 1.
    QCOMPARE(child<QTableWidget>(window, "Fgd12")->rowCount(), 1);

    // A second unit; the pickers stay with the first.
    click(window, "Command13");
    prompter.expectAsk("保存成功，是否继续添加下一条记录?", false);
    child<QLineEdit>(window, "Text13")->setText("瓦工班");
    click(window, "Command14");
    QCOMPARE(units->rowCount(), 2);
    QVERIFY2(prompter.done(), qPrintable(prompter.pending()));
    // Adding the second unit must neither move nor copy the picker: site 4, unit 1 still has
    // exactly one.
    QCOMPARE(t->scalar("SELECT COUNT(*) FROM 提货人 WHERE 工地编号 = 4 AND 承包商编号 = 1").toInt(), 1);
}

void SitesWindowTest::windowsNeedTheSiteSettingsFunction()
{
    TestDb t;
    app::WindowRegistry registry;
    masterdata::registerSiteWindows(registry);
    // All functions are off, so neither window may open.
    common::Session session = clerk(QString(166, u'0'));
    ScriptedPrompter prompter;
    app::WindowContext context{session, t.db(), prompter, nullptr};
    // Each attempt must tell the user as well as return NotPermitted, so two notices are queued
    // for two calls.
    prompter.expectInform(app::WindowRegistry::kNotPermitted).expectInform(app::WindowRegistry::kNotPermitted);
    QCOMPARE(registry.open("gdcs", context), app::WindowRegistry::OpenResult::NotPermitted);
    QCOMPARE(registry.open("FrmShowGd", context), app::WindowRegistry::OpenResult::NotPermitted);
    QVERIFY2(prompter.done(), qPrintable(prompter.pending()));
}

// Makes the choice with real mouse clicks on the drop-downs, where other tests set the text or
// index in code and so would not notice a list that cannot be used by hand.
void SitesWindowTest::projectPickedFromTheDropDownIsSaved()
{
    TestDb t;
    addClerk(t.db());
    // Two projects are stored and the second is picked, so a save that simply took the first entry
    // would be caught.
    t->exec("INSERT INTO 工程项目表(工程项目编号, 工程项目名称, 完结标志) VALUES ('XM01', '一期', 1), ('XM02', '二期', 1)");
    common::Session session = clerk();
    ScriptedPrompter prompter;
    SitesWindow window(t.db(), prompter, session, {});
    window.show();
    QVERIFY(QTest::qWaitForWindowActive(&window));

    auto* pages = child<QTabWidget>(window, "STab")->findChild<QTabBar*>();
    // The site fields are on the second tab, which must be in front before real clicks can reach
    // them.
    QTest::mouseClick(pages, Qt::LeftButton, {}, pages->tabRect(1).center());
    QTest::mouseClick(child<QPushButton>(window, "Command10"), Qt::LeftButton);
    QTest::keyClicks(child<QLineEdit>(window, "Text11"), "Site 3");
    QTest::keyClicks(child<QLineEdit>(window, "TxtRq1"), "2025-12-31");
    pickFromDropDown(child<QComboBox>(window, "CmbRkLc"), "根据采购计划入库");
    pickFromDropDown(child<QComboBox>(window, "CmbSsXm"), "二期");
    QCOMPARE(child<QLineEdit>(window, "TxtssXM")->text(), QStringLiteral("二期"));

    prompter.expectAsk("是否让当前用户管理该工地？", false).expectAsk("保存成功，是否继续添加下一条记录?", false);
    QTest::mouseClick(child<QPushButton>(window, "Command11"), Qt::LeftButton);
    QVERIFY2(prompter.done(), qPrintable(prompter.pending()));
    // The combo box shows the project's name, but the site row stores its number: 二期 becomes XM02.
    QCOMPARE(t->scalar("SELECT 工程项目编号 FROM 工地名称 WHERE 工地名称 = 'Site 3'").toString(), QStringLiteral("XM02"));
}

void SitesWindowTest::treeAndDatesAreNotClipped()
{
    // A site name of nine characters, longer than the others used here, to test the width of the
    // tree.
    const QString site = QStringLiteral("城东新区十号楼工地");
    TestDb t;
    t->exec("INSERT INTO 工程项目表(工程项目编号, 工程项目名称, 完结标志) VALUES ('XM01', ?, 1)", {kProject});
    t->exec("INSERT INTO 工地名称(工地编号, 工地名称, 工程项目编号, 开始日期, 竣工日期, 材料入库流程, 完结标志) "
            "VALUES (1, ?, 'XM01', ?, ?, '根据采购计划入库', 1)",
            {site, QDate(2026, 12, 16), QDate(2027, 12, 31)});
    common::Session session = clerk();
    session.sites = {site};
    ScriptedPrompter prompter;
    SitesWindow window(t.db(), prompter, session, {});
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    // It opens on a 1440 × 900 screen, frame and task bar included.
    QVERIFY2(window.width() <= 1400 && window.height() <= 820,
             qPrintable(QString("%1 × %2").arg(window.width()).arg(window.height())));

    auto* tree = child<QTreeWidget>(window, "Tree");
    // A leaf under a collapsed node has no rectangle to measure, so the tree is opened out first.
    tree->expandAll();
    const QTreeWidgetItem* leaf = tree->topLevelItem(0)->child(0)->child(0);
    QCOMPARE(leaf->text(0), site);
    const QRect row = tree->visualItemRect(leaf);
    // The row's left edge already contains the indentation. With a left edge of 40 and a text 126
    // wide, the viewport must be at least 40 + 126 + 8 = 174 pixels wide.
    QVERIFY2(row.left() + tree->fontMetrics().horizontalAdvance(site) + 8 <= tree->viewport()->width(),
             qPrintable(QString("tree %1 px wide").arg(tree->width())));

    clickNode(window, {kProject, site});
    QCOMPARE(child<QLineEdit>(window, "TxtRq0")->text(), QStringLiteral("2026-12-16"));
    // text() returns the full date even when part of it is cut off on screen, so the visible width
    // is checked separately.
    QVERIFY(showsWhole(child<QLineEdit>(window, "TxtRq0"), "2026-12-16"));
    QVERIFY(showsWhole(child<QLineEdit>(window, "TxtRq1"), "2027-12-31"));
}

// The calendars beside 开始日期 and 计划竣工日期 show what the boxes hold:
// the clicked site's dates, then the next site's; a new site's empty end
// date shows none, and a day picked in its calendar is the date saved.
void SitesWindowTest::datePickersShowTheSitesDates()
{
    TestDb t;
    addClerk(t.db());
    t->exec("INSERT INTO 工程项目表(工程项目编号, 工程项目名称, 完结标志) VALUES ('XM01', ?, 1)", {kProject});
    // Number, name and both dates are parameters, so one statement stores two sites whose dates
    // all differ.
    const QString insertSite = "INSERT INTO 工地名称(工地编号, 工地名称, 工程项目编号, 开始日期, 竣工日期, 材料入库流程, 完结标志) "
                               "VALUES (?, ?, 'XM01', ?, ?, '根据采购计划入库', 1)";
    t->exec(insertSite, {1, "城南一期工地", QDate(2026, 3, 1), QDate(2027, 6, 30)});
    t->exec(insertSite, {2, "城北二期工地", QDate(2025, 5, 2), QDate(2026, 11, 20)});
    common::Session session = clerk();
    session.sites = {"城南一期工地", "城北二期工地"};
    ScriptedPrompter prompter;
    SitesWindow window(t.db(), prompter, session, {});
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    auto* start = child<QDateEdit>(window, "DTP0");
    auto* end = child<QDateEdit>(window, "DTP1");
    // Trimmed, so a display made up of blanks counts as showing no date.
    QCOMPARE(end->text().trimmed(), QString());

    clickNode(window, {kProject, "城南一期工地"});
    QCOMPARE(start->text(), QStringLiteral("2026-03-01"));
    QCOMPARE(end->text(), QStringLiteral("2027-06-30"));
    // Clicking straight from one site to the next shows that the dates are replaced and not kept
    // from the first.
    clickNode(window, {kProject, "城北二期工地"});
    QCOMPARE(start->text(), QStringLiteral("2025-05-02"));
    QCOMPARE(end->text(), QStringLiteral("2026-11-20"));

    // A new site: no end date shown while none is in its box.
    click(window, "Command10");
    QCOMPARE(child<QLineEdit>(window, "TxtRq1")->text(), QString());
    QCOMPARE(end->text().trimmed(), QString());
    child<QLineEdit>(window, "Text11")->setText("城西三期工地");
    child<QComboBox>(window, "CmbRkLc")->setCurrentIndex(0);
    child<QComboBox>(window, "CmbSsXm")->setEditText(kProject);
    // The click lands near the right edge, on the arrow that opens the calendar; a click on the
    // text would just select a part of the date.
    QTest::mouseClick(end, Qt::LeftButton, {}, QPoint(end->width() - 6, end->height() / 2));
    QTRY_VERIFY(end->calendarWidget()->isVisible());
    // Return accepts the day the calendar has marked. With no end date in the box that is today,
    // as the comparison below requires.
    QTest::keyClick(end->calendarWidget()->findChild<QTableView*>(), Qt::Key_Return);
    QTRY_VERIFY(!end->calendarWidget()->isVisible());
    const QString today = QDate::currentDate().toString(Qt::ISODate);
    QCOMPARE(child<QLineEdit>(window, "TxtRq1")->text(), today);
    prompter.expectAsk("是否让当前用户管理该工地？", false).expectAsk("保存成功，是否继续添加下一条记录?", false);
    click(window, "Command11");
    QVERIFY2(prompter.done(), qPrintable(prompter.pending()));
    // The first ten characters are the date, so 2025-12-31T00:00 would compare as 2025-12-31.
    QCOMPARE(t->scalar("SELECT 竣工日期 FROM 工地名称 WHERE 工地名称 = '城西三期工地'").toString().left(10), today);
}

// A site shown from the tree, a site saved, a unit saved: nothing is
// unsaved and leaving asks nothing. A unit typed and not saved is asked
// about, and No keeps it.
void SitesWindowTest::leavingAsksOnlyAboutWhatIsUnsaved()
{
    TestDb t;
    addClerk(t.db());
    t->exec("INSERT INTO 工程项目表(工程项目编号, 工程项目名称, 完结标志) VALUES ('XM01', ?, 1)", {kProject});
    t->exec("INSERT INTO 工地名称(工地编号, 工地名称, 工程项目编号, 开始日期, 竣工日期, 材料入库流程) "
            "VALUES (4, ?, 'XM01', ?, ?, '根据采购计划入库')",
            {kSite, QDate(2024, 1, 1), QDate(2024, 12, 31)});
    common::Session session = clerk();
    session.sites = {kSite};
    ScriptedPrompter prompter;
    SitesWindow window(t.db(), prompter, session, {});
    common::guardEntry(window, prompter);   // as the registry opens it
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    // Nothing has been touched yet, so leaving must raise no question. The prompter has no answer
    // queued for one.
    QVERIFY(driving::leavesAtOnce(window));

    clickNode(window, {kProject, kSite});
    QCOMPARE(child<QLineEdit>(window, "Text11")->text(), kSite);
    QVERIFY(driving::leavesAtOnce(window));
    QVERIFY2(prompter.done(), qPrintable(prompter.pending()));

    click(window, "Command10");
    child<QLineEdit>(window, "Text11")->setText(QStringLiteral("二号工地"));
    child<QLineEdit>(window, "TxtRq1")->setText("2025-12-31");
    child<QComboBox>(window, "CmbRkLc")->setCurrentIndex(0);
    child<QComboBox>(window, "CmbSsXm")->setEditText(kProject);
    prompter.expectAsk("是否让当前用户管理该工地？", false).expectAsk("保存成功，是否继续添加下一条记录?", false);
    click(window, "Command11");
    QVERIFY2(prompter.done(), qPrintable(prompter.pending()));
    // The seeded site and the new one.
    QCOMPARE(t->scalar("SELECT COUNT(*) FROM 工地名称").toInt(), 2);
    QVERIFY(driving::leavesAtOnce(window));
    QVERIFY2(prompter.done(), qPrintable(prompter.pending()));

    clickNode(window, {kProject, kSite});
    click(window, "Command13");
    child<QLineEdit>(window, "Text13")->setText("木工班");
    // No to discarding must keep both the window open and the typed unit in its box; the two
    // checks after Escape cover one each.
    prompter.expectAsk(common::kAskDiscardEntry, false);
    QTest::keyClick(&window, Qt::Key_Escape);
    QVERIFY(window.isVisible());
    QCOMPARE(child<QLineEdit>(window, "Text13")->text(), QStringLiteral("木工班"));
    prompter.expectAsk("保存成功，是否继续添加下一条记录?", false);
    click(window, "Command14");
    QCOMPARE(child<QTableWidget>(window, "Fgd11")->rowCount(), 1);
    // Saving the unit ends its entry, so the same window that asked a moment ago now closes
    // silently.
    QVERIFY(driving::leavesAtOnce(window));
    QVERIFY2(prompter.done(), qPrintable(prompter.pending()));
}

// Freshly opened, no entry is open: a click into a field of either page
// and typing leave it empty (a save would store nothing, and 添加 would
// empty it without a word). 添加 opens the page with the cursor in its
// first field, and what is typed then is the entry; a new project saved
// and no next one wanted closes the fields again.
void SitesWindowTest::fieldsTakeInputOnlyWhileAnEntryIsOpen()
{
    TestDb t;
    common::Session session = clerk();
    ScriptedPrompter prompter;
    SitesWindow window(t.db(), prompter, session, {});
    common::guardEntry(window, prompter);   // as the registry opens it
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    // Keys are sent to the focus widget below, and Qt reports one just for the active window.
    QApplication::setActiveWindow(&window);
    auto* tabs = child<QTabWidget>(window, "STab");
    // Clicks the box, types wherever the focus then is, and returns what the box holds. A closed
    // box does not take the focus, so the keys go elsewhere and its text stays as it was.
    const auto typeInto = [&](const char* name, const QString& text) {
        auto* box = child<QLineEdit>(window, name);
        QTest::mouseClick(box, Qt::LeftButton);
        // The keys go where the focus is, as the user's do.
        QWidget* focus = QApplication::focusWidget();
        QTest::keyClicks(focus ? focus : &window, text);
        return box->text();
    };
    // Brings a page to the front so that its boxes can be clicked. A failed comparison leaves the
    // lambda, not the test.
    const auto showPage = [&](int page) {
        QTest::mouseClick(tabs->tabBar(), Qt::LeftButton, {}, tabs->tabBar()->tabRect(page).center());
        QCOMPARE(tabs->currentIndex(), page);
    };

    showPage(1);
    QCOMPARE(typeInto("Text11", QStringLiteral("ab")), QString());
    showPage(0);
    QCOMPARE(typeInto("Txtxm1", QStringLiteral("ab")), QString());
    QVERIFY(driving::leavesAtOnce(window));

    QTest::mouseClick(child<QPushButton>(window, "Command12"), Qt::LeftButton);
    QVERIFY(child<QLineEdit>(window, "Txtxm0")->hasFocus());
    // No click comes between 添加 and the typing, so the text arrives only if the button itself
    // placed the cursor.
    QTest::keyClicks(QApplication::focusWidget(), "XM01");
    QCOMPARE(child<QLineEdit>(window, "Txtxm0")->text(), QStringLiteral("XM01"));
    QCOMPARE(typeInto("Txtxm1", QStringLiteral("ab")), QStringLiteral("ab"));
    prompter.expectAsk("保存成功，是否继续添加下一条记录?", false);
    QTest::mouseClick(child<QPushButton>(window, "Command15"), Qt::LeftButton);
    QVERIFY2(prompter.done(), qPrintable(prompter.pending()));
    QCOMPARE(t->scalar("SELECT COUNT(*) FROM 工程项目表").toInt(), 1);
    // Two things at once: the saved "ab" has been cleared, and the new "cd" was not accepted.
    QCOMPARE(typeInto("Txtxm1", QStringLiteral("cd")), QString());

    // A project's node opens its own page, not the site page beside it.
    auto* tree = child<QTreeWidget>(window, "Tree");
    // Projects sit below the root, so the search must be recursive. value(0) gives a null pointer
    // when nothing is found, which the next line catches.
    QTreeWidgetItem* project = tree->findItems(QStringLiteral("ab"), Qt::MatchExactly | Qt::MatchRecursive).value(0);
    QVERIFY(project);
    // The rectangle of a row scrolled out of view lies outside the viewport, and the click would
    // miss it.
    tree->scrollToItem(project);
    QTest::mouseClick(tree->viewport(), Qt::LeftButton, {}, tree->visualItemRect(project).center());
    QCOMPARE(tabs->currentIndex(), 0);
    QCOMPARE(child<QLineEdit>(window, "Txtxm1")->text(), QStringLiteral("ab"));
    QVERIFY(child<QLineEdit>(window, "Txtxm2")->isEnabled());
    showPage(1);
    // An open project opens the fields of its own page; the site page stays closed until a site
    // entry starts.
    QCOMPARE(typeInto("Text17", QStringLiteral("gh")), QString());

    QTest::mouseClick(child<QPushButton>(window, "Command10"), Qt::LeftButton);
    QVERIFY(child<QLineEdit>(window, "Text11")->hasFocus());
    QTest::keyClicks(QApplication::focusWidget(), "ab");
    QCOMPARE(child<QLineEdit>(window, "Text11")->text(), QStringLiteral("ab"));
    // Typing into a new site makes it unsaved, so Escape asks; No keeps the window open.
    prompter.expectAsk(common::kAskDiscardEntry, false);
    QTest::keyClick(&window, Qt::Key_Escape);
    QVERIFY2(prompter.done(), qPrintable(prompter.pending()));
    QVERIFY(window.isVisible());
}

// A new site saved and 否 to "continue with the next one": the entry has
// ended, so its fields take no typing (添加 would empty them unasked).
void SitesWindowTest::siteSavedWithNoNextClosesItsFields()
{
    TestDb t;
    addClerk(t.db());
    t->exec("INSERT INTO 工程项目表(工程项目编号, 工程项目名称, 完结标志) VALUES ('XM01', ?, 1)", {kProject});
    common::Session session = clerk();
    ScriptedPrompter prompter;
    SitesWindow window(t.db(), prompter, session, {});
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    QApplication::setActiveWindow(&window);
    // Fills the new site through code, since the point of this test is what happens after the
    // save.
    click(window, "Command10");
    child<QLineEdit>(window, "Text11")->setText(kSite);
    child<QLineEdit>(window, "TxtRq1")->setText("2025-12-31");
    child<QComboBox>(window, "CmbRkLc")->setCurrentIndex(0);
    child<QComboBox>(window, "CmbSsXm")->setEditText(kProject);
    prompter.expectAsk("是否让当前用户管理该工地？", false).expectAsk("保存成功，是否继续添加下一条记录?", false);
    click(window, "Command11");
    QVERIFY2(prompter.done(), qPrintable(prompter.pending()));
    QCOMPARE(t->scalar("SELECT COUNT(*) FROM 工地名称").toInt(), 1);
    auto* name = child<QLineEdit>(window, "Text11");
    // Tries the name box the way a user would, with a click and then keys; with no focus widget
    // the keys go to the window.
    QTest::mouseClick(name, Qt::LeftButton);
    QWidget* focus = QApplication::focusWidget();
    QTest::keyClicks(focus ? focus : &window, "cd");
    // Empty shows that the saved name was cleared and that the typing did not arrive.
    QCOMPARE(name->text(), QString());
    // Checked as well because an empty text alone could also mean that the keys went to another
    // widget.
    QVERIFY(!name->isEnabled());
}

// The class declares Q_OBJECT in a source file and not in a header, so its .moc has to be included
// here, after the class; without it the program would not link.
QUARROW_TEST(SitesWindowTest)
#include "sites_window_test.moc"
