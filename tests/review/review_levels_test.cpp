/*
 * Tests how the review level of each of 24 document kinds is stored per site and edited in a
 * window. The store checks site and levels, then the operation password, and replaces the site's
 * whole set in one step. The window pairs a box Txt0 to Txt23 with a combo Cmb0 to Cmb23 for each
 * kind, adds a site picker and a batch choice, and asks for the password before it saves. Most
 * checks read the table directly and not through the store, so an error in the store's own load
 * cannot hide one in its save. Dialog scripts must be queued before the action that raises the
 * dialog.
 */
#include "review/review_levels_store.h"
#include "review/review_levels_window.h"

#include "admin/operation_password.h"
#include "common/session.h"
#include "dialogs/check_list_dialog.h"
#include "review/review_kinds.h"
#include "scripted_prompter.h"
#include "test_db.h"
#include "test_registry.h"
#include "ui/widgets.h"
#include "user_input.h"
#include "window_driving.h"
#include "workstations.h"

#include <QAbstractItemModel>
#include <QApplication>
#include <QComboBox>
#include <QLineEdit>
#include <QMutex>
#include <QPushButton>
#include <QTableView>
#include <QTest>

using platform::Db;
using review::ReviewLevelsStore;
using review::ReviewLevelsWindow;

namespace {

const QString kSite = QStringLiteral("一号工地");
const QString kPassword = QStringLiteral("审核 123");

// A user holding 系统功能审核级别设置.
const common::Session& levelSetter()
{
    // Built once, on the first call, and kept until the program ends, so a store may go on
    // referring to it. C++ initialises such a static exactly once, even when two threads call at
    // the same time.
    static const common::Session setter = [] {
        common::Session s;
        s.personId = QStringLiteral("7");
        s.personName = QStringLiteral("张三");
        s.functionList = QStringLiteral("0001");
        return s;
    }();
    return setter;
}

// Gives the stored levels in the order of reviewKindNames, so the result lines up with the lists
// passed to save. A kind without a row becomes kNoLevel, rows of unknown kinds are skipped, and of
// two rows for one kind the later one wins.
QList<int> levelsOf(Db& db, const QString& site)
{
    QList<int> levels;
    const platform::Rows rows = db.query(
        QStringLiteral("SELECT 功能名称, 审核级别 FROM 功能审核级别表 WHERE 工地名称 = ? ORDER BY 功能名称"), {site});
    for (const QString& name : review::reviewKindNames()) {
        int level = ReviewLevelsStore::kNoLevel;
        for (int i = 0; i < rows.size(); ++i)
            if (rows.at(i, 0).toString() == name)
                level = rows.at(i, 1).toInt();
        levels << level;
    }
    return levels;
}

QList<int> mixedLevels()
{
    QList<int> levels;
    // levels.size() is the index of the kind being added: indexes 0, 3, 6 and so on get 0, the
    // others their own maximum. The set stays valid for single-level kinds and differs from a
    // uniform set, so a shifted or mixed save shows.
    for (const review::ReviewKind& kind : review::reviewKinds())
        levels << (levels.size() % 3 == 0 ? 0 : kind.maxLevel);
    return levels;
}

QStringList boxTexts(ReviewLevelsWindow& window)
{
    QStringList texts;
    for (int i = 0; i < 24; ++i)
        texts << window.findChild<QLineEdit*>(QStringLiteral("Txt%1").arg(i))->text();
    return texts;
}

common::Session userOfTheSite()
{
    common::Session session;
    session.personId = QStringLiteral("3");
    session.personName = QStringLiteral("张三");
    // The right is the fourth character of the string.
    session.functionList = QStringLiteral("0001");   // 系统功能审核级别设置
    session.sites = {kSite};
    return session;
}

std::function<int(QDialog&)> typePassword(const QString& password)
{
    // The script captures a copy of the password, because it runs after this function has
    // returned.
    return [password](QDialog& dialog) {
        dialog.findChild<QLineEdit*>(QStringLiteral("TxtPassword"))->setText(password);
        dialog.findChild<QPushButton*>(QStringLiteral("Command1"))->click();
        // A wrong password leaves the dialog unaccepted. Pressing Command2 then leaves it, so the
        // script ends with a real dialog result in both cases.
        if (dialog.result() != QDialog::Accepted)
            dialog.findChild<QPushButton*>(QStringLiteral("Command2"))->click();
        return dialog.result();
    };
}

// Chooses a level in a level combo by typing it, as the user may.
void typeLevel(ReviewLevelsWindow& window, int kind, const char* level)
{
    auto* combo = window.findChild<QComboBox*>(QStringLiteral("Cmb%1").arg(kind));
    combo->setFocus();
    QTest::keyClicks(combo, level);
}

// Read next to boxTexts: the combo and the box with the same index must show the same level.
QStringList comboTexts(ReviewLevelsWindow& window)
{
    QStringList texts;
    for (int i = 0; i < 24; ++i)
        texts << window.findChild<QComboBox*>(QStringLiteral("Cmb%1").arg(i))->currentText();
    return texts;
}

std::function<int(QDialog&)> tickFirstSite()
{
    return [](QDialog& dialog) {
        // The cast is unchecked, so this script belongs only with an expectation for
        // CheckListDialog. It ticks row 0, which is 一号工地 in the tests that use it, as they store
        // no other site.
        auto& list = static_cast<dialogs::CheckListDialog&>(dialog);
        QAbstractItemModel* model = list.list()->model();
        model->setData(model->index(0, 0), Qt::Checked, Qt::CheckStateRole);
        // The script returns Accepted without pressing a button, so the ticked rows have to be
        // handed back explicitly before the dialog ends.
        list.handBackTickedRows();
        return int(QDialog::Accepted);
    };
}

// 一号工地 with its 还款 reviewed at level 2, and the password of setting
// the levels.
void addSiteWithALevel(TestDb& t)
{
    // 还款 is the kind at index 18, so after loading this site box 18 shows 2 and the others are
    // empty.
    t->exec(QStringLiteral("INSERT INTO 工地名称(工地编号, 工地名称) VALUES (1, ?)"), {kSite});
    t->exec(QStringLiteral("INSERT INTO 功能审核级别表(工地名称, 功能名称, 审核级别) VALUES (?, '还款', 2)"), {kSite});
    admin::setOperationPassword(t.db(), admin::guarded::kSetReviewLevels, kPassword);
}

// The window as the registry opens it for the user of the site, shown.
struct OpenedLevels {
    // Members are initialised in the order they are declared, whatever the initialiser list says.
    // The context refers to the session and the prompter, and the window is built from the
    // context, so the window must stay last; it is then also destroyed first.
    explicit OpenedLevels(TestDb& t) : context{session, t.db(), prompter, nullptr}, window(context)
    {
        // Installs the question about unsaved entry before the window is shown, so closing it is
        // guarded from the start.
        common::guardEntry(window, prompter);
        window.show();
        // A window that does not become active just logs a warning here, and the test carries on.
        if (!QTest::qWaitForWindowActive(&window))
            qWarning("window not active");
    }
    common::Session session = userOfTheSite();
    ScriptedPrompter prompter;
    app::WindowContext context;
    ReviewLevelsWindow window;
};

} // namespace

class ReviewLevelsTest : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void saveWritesExactlyTheTwentyFourKinds();
    void failureHalfWayKeepsTheOldLevels();
    void twoWorkstationsSaveOneSite();
    void refusedLevels_data();
    void refusedLevels();
    void storeAsksTheOperationPassword_data();
    void storeAsksTheOperationPassword();
    void batchSettingRespectsSingleLevelKinds();
    void pickedSiteIsLoadedAndSavedBehindThePassword();
    void wrongPasswordWritesNothing_data();
    void wrongPasswordWritesNothing();
    void levelsChosenBeforeTheSiteAreKeptForIt();
    void theSiteArrowOpensThePicker();
    void savesTheLevelsTheCombosShow();
    void quitAsksEachTimeAboutLevelsChosen();
};

void ReviewLevelsTest::saveWritesExactlyTheTwentyFourKinds()
{
    TestDb t;
    // A stray kind and one that differs only by a trailing blank are not ours.
    t->exec(QStringLiteral("INSERT INTO 功能审核级别表(工地名称, 功能名称, 审核级别) VALUES (?, '旧功能', 1)"), {kSite});
    t->exec(QStringLiteral("INSERT INTO 功能审核级别表(工地名称, 功能名称, 审核级别) VALUES (?, '借款 ', 2)"), {kSite});
    t->exec(QStringLiteral("INSERT INTO 功能审核级别表(工地名称, 功能名称, 审核级别) VALUES ('二号工地', '借款', 2)"));
    admin::setOperationPassword(t.db(), admin::guarded::kSetReviewLevels, kPassword);
    ReviewLevelsStore store(t.db(), levelSetter());
    // The site already has two rows, yet nothing loads: 旧功能 is not a known kind, and 借款 with a
    // trailing blank does not count as 借款.
    QList<int> unset(24, ReviewLevelsStore::kNoLevel);
    QCOMPARE(store.load(kSite), unset);

    // The site is given with blanks around it and must be stored without them, as the reads below
    // use the plain name.
    QVERIFY(store.save(QStringLiteral(" 一号工地 "), mixedLevels(), kPassword).saved());
    QCOMPARE(store.load(kSite), mixedLevels());
    QCOMPARE(levelsOf(t.db(), kSite), mixedLevels());
    // Both stray rows of the site are gone. A save that merely updated or added known kinds would
    // leave 26 rows here.
    QCOMPARE(t->scalar(QStringLiteral("SELECT COUNT(*) FROM 功能审核级别表 WHERE 工地名称 = ?"), {kSite}).toInt(), 24);
    // Another site keeps its own.
    QCOMPARE(t->scalar(QStringLiteral("SELECT 审核级别 FROM 功能审核级别表 WHERE 工地名称 = '二号工地'")).toInt(), 2);
}

void ReviewLevelsTest::failureHalfWayKeepsTheOldLevels()
{
    TestDb t;
    admin::setOperationPassword(t.db(), admin::guarded::kSetReviewLevels, kPassword);
    ReviewLevelsStore store(t.db(), levelSetter());
    const QList<int> old(24, 1);
    QVERIFY(store.save(kSite, old, kPassword).saved());
    // A table that refuses the 14th kind's row makes the save fail half-way.
    t->execScript(QStringLiteral(
        "CREATE TABLE 旧级别 AS SELECT * FROM 功能审核级别表;"
        "DROP TABLE 功能审核级别表;"
        "CREATE TABLE 功能审核级别表 (工地名称 VARCHAR(50) NOT NULL,"
        " 功能名称 VARCHAR(30) NOT NULL CHECK (功能名称 <> '大材入库'), 审核级别 INTEGER NOT NULL);"
        "INSERT INTO 功能审核级别表 SELECT * FROM 旧级别 WHERE 功能名称 <> '大材入库'"));
    // Rebuilding the table dropped the row of 大材入库, index 13, so that level is already missing
    // before the second save starts. The other 23 must still be 1.
    QList<int> expected = old;
    expected[13] = ReviewLevelsStore::kNoLevel;
    // The new levels are all 0, so a 0 or an extra gap found afterwards would mean that part of
    // the failed save had stayed.
    QCOMPARE(int(store.save(kSite, QList<int>(24, 0), kPassword).status), int(common::SaveOutcome::Status::Failed));
    QCOMPARE(store.load(kSite), expected);
}

void ReviewLevelsTest::refusedLevels_data()
{
    QTest::addColumn<QString>("site");
    QTest::addColumn<int>("index");
    QTest::addColumn<int>("level");
    QTest::addColumn<QString>("message");

    // Of the 24 boxes, the empty one is named by its kind.
    QTest::newRow("empty box") << kSite << 5 << int(ReviewLevelsStore::kNoLevel)
                               << QStringLiteral("总(分)包合同索赔的审核级别不能为空，请检查！");
    QTest::newRow("last box empty") << kSite << 23 << int(ReviewLevelsStore::kNoLevel)
                                    << QStringLiteral("收款的审核级别不能为空，请检查！");
    // Index 3 accepts 0 or 1, so level 2 is out of range there although other kinds allow it.
    QTest::newRow("second level of a single-level kind") << kSite << 3 << 2 << "总(分)包合同变更的审核级别只能是0到1级！";
    // A site of blanks counts as empty. Level 0 is valid, which leaves the site as the one thing
    // to refuse.
    QTest::newRow("empty site") << "  " << 0 << 0 << ReviewLevelsStore::kSiteMissing;
}

void ReviewLevelsTest::refusedLevels()
{
    QFETCH(QString, site);
    QFETCH(int, index);
    QFETCH(int, level);
    QFETCH(QString, message);
    TestDb t;
    // Starts from 1, which is valid for each kind, so the single replaced entry is the one cause
    // of a refusal.
    QList<int> levels(24, 1);
    levels[index] = level;
    // With no refusal, value_or supplies an empty one, and the comparison fails with an empty
    // message instead of reading a missing value.
    QCOMPARE(ReviewLevelsStore::check(site, levels).value_or(common::Refusal()).message, message);
    // No operation password is stored in this test, yet the message is about the site or the
    // level: save makes these checks before it looks at the password.
    const common::SaveOutcome outcome = ReviewLevelsStore(t.db(), levelSetter()).save(site, levels, kPassword);
    QCOMPARE(int(outcome.status), int(common::SaveOutcome::Status::Refused));
    QCOMPARE(outcome.refusal.message, message);
    QCOMPARE(t->scalar(QStringLiteral("SELECT COUNT(*) FROM 功能审核级别表")).toInt(), 0);
}

void ReviewLevelsTest::storeAsksTheOperationPassword_data()
{
    QTest::addColumn<bool>("passwordSet");
    QTest::addColumn<QString>("typed");
    QTest::addColumn<bool>("saved");
    // Blanks around the typed password are ignored.
    QTest::newRow("right, blanks around") << true << " " + kPassword + " " << true;
    QTest::newRow("wrong") << true << "审核 12" << false;
    QTest::newRow("none given") << true << "" << false;
    // With no password stored for this action the save is refused; a missing password does not
    // leave the action open.
    QTest::newRow("none set") << false << "" << false;
}

// A caller that never showed the prompt gets no further than one that did.
void ReviewLevelsTest::storeAsksTheOperationPassword()
{
    QFETCH(bool, passwordSet);
    QFETCH(QString, typed);
    QFETCH(bool, saved);
    TestDb t;
    if (passwordSet)
        admin::setOperationPassword(t.db(), admin::guarded::kSetReviewLevels, kPassword);
    // Another action's password opens nothing here.
    admin::setOperationPassword(t.db(), admin::guarded::kDeleteSite, QString());
    const common::SaveOutcome outcome = ReviewLevelsStore(t.db(), levelSetter()).save(kSite, mixedLevels(), typed);
    QCOMPARE(outcome.saved(), saved);
    QCOMPARE(outcome.refusal.message, saved ? QString() : QStringLiteral("操作密码错误！"));
    // A refused save leaves the site without a single level, so the password is settled before
    // anything is written.
    QCOMPARE(levelsOf(t.db(), kSite), saved ? mixedLevels() : QList<int>(24, ReviewLevelsStore::kNoLevel));
}

void ReviewLevelsTest::batchSettingRespectsSingleLevelKinds()
{
    TestDb t;
    common::Session session = userOfTheSite();
    ScriptedPrompter prompter;
    app::WindowContext context{session, t.db(), prompter, nullptr};
    ReviewLevelsWindow window(context);
    window.applyBatch(2);
    QStringList expected;
    // The listed indexes are the kinds with one level, where a batch of 2 is cut down to 1. The
    // remaining kinds take 2.
    for (int i = 0; i < 24; ++i)
        expected << (QList<int>{3, 4, 5, 13, 14, 15, 16}.contains(i) ? "1" : "2");
    QCOMPARE(boxTexts(window), expected);

    // 重置 empties the boxes; a save then stops at the first empty one,
    // named, its level choice focused.
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    window.findChild<QPushButton*>(QStringLiteral("Cmd1"))->click();
    QCOMPARE(boxTexts(window), QStringList(24, QString()));
    // 采购计划 is the kind at index 0, the first empty box. No password dialog is scripted, because
    // the save must stop before asking for one.
    prompter.expectInform(QStringLiteral("采购计划的审核级别不能为空，请检查！"), platform::kPromptTitle);
    QTest::mouseClick(window.findChild<QPushButton*>(QStringLiteral("Cmd0")), Qt::LeftButton);
    QVERIFY2(prompter.done(), qPrintable(prompter.pending()));
    // Focus goes to the combo, where the user can choose a level, and not to the paired box.
    QCOMPARE(QApplication::focusWidget(), window.findChild<QComboBox*>(QStringLiteral("Cmb0")));
}

void ReviewLevelsTest::pickedSiteIsLoadedAndSavedBehindThePassword()
{
    TestDb t;
    addSiteWithALevel(t);
    OpenedLevels opened(t);
    ReviewLevelsWindow& window = opened.window;
    ScriptedPrompter& prompter = opened.prompter;
    QVERIFY(window.site().isEmpty());

    prompter.expectDialog(dialogs::CheckListDialog::kName, tickFirstSite());
    window.chooseSite();
    QCOMPARE(window.site(), kSite);
    // Kinds without a stored row stay blank and are not shown as 0, which would be a real level.
    QStringList loaded(24, QString());
    loaded[18] = "2";
    QCOMPARE(boxTexts(window), loaded);
    // Loaded as stored: leaving asks nothing.
    QVERIFY(driving::leavesAtOnce(window));
    QVERIFY2(prompter.done(), qPrintable(prompter.pending()));

    // A combo choice reaches its box.
    auto* choice = window.findChild<QComboBox*>(QStringLiteral("Cmb0"));
    // setCurrentIndex does not emit activated, which Qt keeps for a choice made by the user, so
    // the test emits it itself.
    choice->setCurrentIndex(1);
    Q_EMIT choice->activated(1);
    // The batch overwrites the choice just made for kind 0. Kind 7 is set after it and so keeps
    // its own level: index 2 of the combo is level 2, which gives the expected 0 everywhere but at
    // 7.
    window.applyBatch(0);
    window.findChild<QComboBox*>(QStringLiteral("Cmb7"))->setCurrentIndex(2);
    Q_EMIT window.findChild<QComboBox*>(QStringLiteral("Cmb7"))->activated(2);
    // The password prompt comes first and the success message after the write, so they are queued
    // in that order.
    prompter.expectDialog(QStringLiteral("FrmCzmm"), typePassword(kPassword));
    prompter.expectInform(QStringLiteral("设置成功！"), platform::kPromptTitle);
    window.save();
    QVERIFY2(prompter.done(), qPrintable(prompter.pending()));
    QList<int> expected(24, 0);
    expected[7] = 2;
    QCOMPARE(levelsOf(t.db(), kSite), expected);
}

// The site box holds what its picker gave: its arrow, and Alt+Down, open
// the picker rather than an empty list, also for a site made a moment ago.
void ReviewLevelsTest::theSiteArrowOpensThePicker()
{
    TestDb t;
    common::Session session = userOfTheSite();
    ScriptedPrompter prompter;
    app::WindowContext context{session, t.db(), prompter, nullptr};
    ReviewLevelsWindow window(context);
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    // Inserted while the window is already open, so the picker has to read the sites when it opens
    // and the window has to read the levels when the site is picked.
    t->exec(QStringLiteral("INSERT INTO 工地名称(工地编号, 工地名称) VALUES (1, ?)"), {kSite});
    t->exec(QStringLiteral("INSERT INTO 功能审核级别表(工地名称, 功能名称, 审核级别) VALUES (?, '还款', 2)"), {kSite});
    auto* site = window.findChild<QComboBox*>(QStringLiteral("Cmbgd"));
    prompter.expectDialog(dialogs::CheckListDialog::kName, tickFirstSite());
    clickArrow(site);
    QVERIFY2(prompter.done(), qPrintable(prompter.pending()));
    // The combo's own drop-down must stay closed, otherwise it would appear together with the
    // picker.
    QVERIFY(!site->view()->isVisible());
    QCOMPARE(window.site(), kSite);
    QCOMPARE(boxTexts(window).at(18), QStringLiteral("2"));
    prompter.expectDialog(dialogs::CheckListDialog::kName, [](QDialog&) { return int(QDialog::Rejected); });
    // The key goes to the combo's line edit, which has the keyboard focus when a user types in an
    // editable combo.
    QTest::keyClick(site->lineEdit(), Qt::Key_Down, Qt::AltModifier);
    QVERIFY2(prompter.done(), qPrintable(prompter.pending()));
    QVERIFY(!site->view()->isVisible());
}

void ReviewLevelsTest::wrongPasswordWritesNothing_data()
{
    QTest::addColumn<QString>("typed");
    QTest::newRow("wrong, then the prompt left") << QStringLiteral("错");
    QTest::newRow("the prompt left at once") << QString();
}

// The prompt tells each wrong try; left without a match (its 退出), the save
// writes nothing and says no more: leaving is no wrong password.
void ReviewLevelsTest::wrongPasswordWritesNothing()
{
    QFETCH(QString, typed);
    TestDb t;
    admin::setOperationPassword(t.db(), admin::guarded::kSetReviewLevels, kPassword);
    common::Session session = userOfTheSite();
    ScriptedPrompter prompter;
    app::WindowContext context{session, t.db(), prompter, nullptr};
    ReviewLevelsWindow window(context);
    // The site is entered as text, without the picker, so no row in 工地名称 is needed.
    window.findChild<QComboBox*>(QStringLiteral("Cmbgd"))->setEditText(kSite);
    // Fills all the boxes; with an empty one the save would stop at its own message and not reach
    // the password prompt.
    window.applyBatch(1);
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    if (typed.isEmpty()) {
        prompter.expectDialog(QStringLiteral("FrmCzmm"), [](QDialog& dialog) {
            QTest::mouseClick(dialog.findChild<QPushButton*>(QStringLiteral("Command2")), Qt::LeftButton);
            return dialog.result();
        });
    } else {
        prompter.expectDialog(QStringLiteral("FrmCzmm"), typePassword(typed));
        // The message is raised while the prompt is still running, as a reply to the wrong try, so
        // it is queued behind the dialog.
        prompter.expectInform(QStringLiteral("操作密码不正确,请检查！"));
    }
    QTest::mouseClick(window.findChild<QPushButton*>(QStringLiteral("Cmd0")), Qt::LeftButton);
    QVERIFY2(prompter.done(), qPrintable(prompter.pending()));
    // The transcript holds the prompt alone, or the prompt and its one message. A further message
    // from the save after the prompt was left would raise the count.
    QCOMPARE(prompter.transcript().size(), typed.isEmpty() ? 1 : 2);
    QCOMPARE(t->scalar(QStringLiteral("SELECT COUNT(*) FROM 功能审核级别表")).toInt(), 0);
}

// 批量设置 chosen before the site: choosing the site keeps the levels for
// it over what it has stored, and 保存 stores them.
void ReviewLevelsTest::levelsChosenBeforeTheSiteAreKeptForIt()
{
    TestDb t;
    addSiteWithALevel(t);
    OpenedLevels opened(t);
    ReviewLevelsWindow& window = opened.window;
    ScriptedPrompter& prompter = opened.prompter;

    auto* batch = window.findChild<QComboBox*>(QStringLiteral("CmbPl"));
    batch->setFocus();
    // The first Down picks level 0 for all kinds, the second level 1. Both go through the batch
    // combo as a user's keys would.
    QTest::keyClick(batch, Qt::Key_Down);
    QTest::keyClick(batch, Qt::Key_Down);   // 全部设置为：1级审核
    QCOMPARE(boxTexts(window), QStringList(24, QStringLiteral("1")));
    prompter.expectDialog(dialogs::CheckListDialog::kName, tickFirstSite());
    QTest::keyClick(window.findChild<QComboBox*>(QStringLiteral("Cmbgd"))->lineEdit(), Qt::Key_Down, Qt::AltModifier);
    QVERIFY2(prompter.done(), qPrintable(prompter.pending()));
    QCOMPARE(window.site(), kSite);
    // The stored level 2 of 还款 would show at index 18 if loading the site had replaced the chosen
    // levels.
    QCOMPARE(boxTexts(window), QStringList(24, QStringLiteral("1")));
    QCOMPARE(comboTexts(window), boxTexts(window));
    // Not stored yet: leaving asks.
    prompter.expectAsk(common::kAskDiscardEntry, false);
    QTest::keyClick(&window, Qt::Key_Escape);
    QVERIFY2(prompter.done(), qPrintable(prompter.pending()));

    prompter.expectDialog(QStringLiteral("FrmCzmm"), typePassword(kPassword));
    prompter.expectInform(QStringLiteral("设置成功！"), platform::kPromptTitle);
    QTest::mouseClick(window.findChild<QPushButton*>(QStringLiteral("Cmd0")), Qt::LeftButton);
    QVERIFY2(prompter.done(), qPrintable(prompter.pending()));
    // 还款 changes from its stored 2 to 1, so the kept levels replace the old row as well.
    QCOMPARE(levelsOf(t.db(), kSite), QList<int>(24, 1));
}

void ReviewLevelsTest::savesTheLevelsTheCombosShow()
{
    TestDb t;
    admin::setOperationPassword(t.db(), admin::guarded::kSetReviewLevels, kPassword);
    common::Session session = userOfTheSite();
    ScriptedPrompter prompter;
    app::WindowContext context{session, t.db(), prompter, nullptr};
    ReviewLevelsWindow window(context);
    common::guardEntry(window, prompter);   // as the registry opens it
    window.findChild<QComboBox*>(QStringLiteral("Cmbgd"))->setEditText(kSite);
    window.show();
    QVERIFY(QTest::qWaitForWindowActive(&window));

    typeLevel(window, 0, "2");
    // A level typed in the combo must reach the paired box.
    QCOMPARE(boxTexts(window).at(0), QString("2"));
    auto* batch = window.findChild<QComboBox*>(QStringLiteral("CmbPl"));
    batch->setFocus();
    // One Down is enough for level 0. It also resets kind 0, which was set to 2 just before, in
    // its combo and its box alike.
    QTest::keyClick(batch, Qt::Key_Down);   // 全部设置为：0级审核
    QCOMPARE(comboTexts(window), boxTexts(window));
    // The level the combo shows, chosen again, stays.
    typeLevel(window, 0, "0");
    // Kind 7 gets a level different from the batch, so the saved set is not uniform and a save
    // that took the batch value alone would fail.
    typeLevel(window, 7, "2");
    QCOMPARE(comboTexts(window), boxTexts(window));
    // Levels chosen and not saved: leaving asks, and No keeps them.
    prompter.expectAsk(common::kAskDiscardEntry, false);
    QTest::keyClick(&window, Qt::Key_Escape);
    QVERIFY(window.isVisible());

    prompter.expectDialog(QStringLiteral("FrmCzmm"), typePassword(kPassword));
    prompter.expectInform(QStringLiteral("设置成功！"), platform::kPromptTitle);
    QTest::mouseClick(window.findChild<QPushButton*>(QStringLiteral("Cmd0")), Qt::LeftButton);
    QVERIFY2(prompter.done(), qPrintable(prompter.pending()));
    // Saved: nothing is unsaved, and leaving asks nothing.
    QVERIFY(driving::leavesAtOnce(window));
    QVERIFY2(prompter.done(), qPrintable(prompter.pending()));
    // The expected levels are taken from the combos, so the stored rows are compared with what the
    // user saw when saving.
    QList<int> shown;
    for (const QString& text : comboTexts(window))
        shown << text.toInt();
    QCOMPARE(levelsOf(t.db(), kSite), shown);
    // An empty combo would turn into 0 through toInt. The 2 at index 7 shows that real levels were
    // read.
    QCOMPARE(shown.at(7), 2);

    // 重置 empties the combos with their boxes.
    QTest::mouseClick(window.findChild<QPushButton*>(QStringLiteral("Cmd1")), Qt::LeftButton);
    QCOMPARE(comboTexts(window), QStringList(24, QString()));
}

// 退出 clicked as a user clicks it asks about levels chosen and not saved:
// No keeps them and the next 退出 asks again; Yes closes at once.
void ReviewLevelsTest::quitAsksEachTimeAboutLevelsChosen()
{
    TestDb t;
    common::Session session = userOfTheSite();
    ScriptedPrompter prompter;
    app::WindowContext context{session, t.db(), prompter, nullptr};
    ReviewLevelsWindow window(context);
    common::guardEntry(window, prompter);   // as the registry opens it
    window.findChild<QComboBox*>(QStringLiteral("Cmbgd"))->setEditText(kSite);
    window.show();
    QVERIFY(QTest::qWaitForWindowActive(&window));
    typeLevel(window, 0, "2");

    auto* quit = window.findChild<QPushButton*>(QStringLiteral("Cmd2"));
    // Two rounds, because an answer of No must leave the guard in place: the second click has to
    // ask again and still find level 2 in box 0.
    for (int attempt = 0; attempt < 2; ++attempt) {
        prompter.expectAsk(common::kAskDiscardEntry, false);
        driving::clickAsAUser(quit, prompter.transcript());
        QVERIFY2(prompter.done(), qPrintable(prompter.pending()));
        QVERIFY(window.isVisible());
        QCOMPARE(boxTexts(window).at(0), QString("2"));
    }
    // Yes gives up the chosen level; nothing is saved, so no password prompt is scripted.
    prompter.expectAsk(common::kAskDiscardEntry, true);
    driving::clickAsAUser(quit, prompter.transcript());
    QVERIFY2(prompter.done(), qPrintable(prompter.pending()));
    QVERIFY(!window.isVisible());
}

// Both saves go through, one after the other: the site ends with exactly
// one of the two sets, whole.
void ReviewLevelsTest::twoWorkstationsSaveOneSite()
{
    if (TestDb::backend() != platform::Backend::PostgreSQL)
        QSKIP("one writer at a time on SQLite");
    TestDb t;
    admin::setOperationPassword(t.db(), admin::guarded::kSetReviewLevels, kPassword);
    const QList<int> zeros(int(review::reviewKinds().size()), 0);
    const QList<int> mixed = mixedLevels();
    // How the two saves overlap differs from run to run, so the race is repeated. From the second
    // round on, both also have existing rows to replace.
    for (int round = 0; round < 8; ++round) {
        // Guards outcomes, to which both workstations append.
        QMutex mutex;
        QStringList outcomes;
        // Each workstation works on the Db it is handed and builds its own store on it. Index 0
        // saves zeros, index 1 the mixed set.
        const QStringList failures = runWorkstations(t, 2, [&](Db& db, int index) {
            const common::SaveOutcome outcome = ReviewLevelsStore(db, levelSetter()).save(kSite, index == 0 ? zeros : mixed, kPassword);
            QMutexLocker lock(&mutex);
            outcomes << (outcome.saved() ? QStringLiteral("saved") : outcome.refusal.message);
        });
        QCOMPARE(failures, QStringList({QString(), QString()}));
        QCOMPARE(outcomes, QStringList({QStringLiteral("saved"), QStringLiteral("saved")}));
        const QList<int> stored = levelsOf(t.db(), kSite);
        // Either set may win, depending on which save finishes last, but a blend of the two may
        // not.
        QVERIFY(stored == zeros || stored == mixed);
        // levelsOf keeps one level per kind and would hide duplicates, so the rows are counted
        // too: two sets side by side would give 48.
        QCOMPARE(t.db().scalar(QStringLiteral("SELECT COUNT(*) FROM 功能审核级别表 WHERE 工地名称 = ?"), {kSite}).toInt(),
                 int(zeros.size()));
    }
}

QUARROW_TEST(ReviewLevelsTest)
#include "review_levels_test.moc"
