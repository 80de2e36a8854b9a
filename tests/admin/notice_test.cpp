/*
 * Follows notices from publishing to reading, through the stores and through the windows built on
 * them. A publisher's save writes the notice and one reading row per recipient; readers then mark
 * their rows, and the unread indicator follows from the two together. Most checks go straight to
 * those tables with two helpers, one listing a notice's reading rows and one listing the users who
 * would see the indicator. One test puts a proxy before a PostgreSQL server to lose the answer to
 * a commit.
 */
#include "admin/notice_publishing_window.h"
#include "admin/notice_reading_windows.h"
#include "admin/notice_store.h"
#include "app/notice_check.h"
#include "ui/window_registry.h"
#include "common/messages.h"
#include "common/session.h"
#include "pg_proxy.h"
#include "user_input.h"
#include "scripted_prompter.h"
#include "test_db.h"
#include "test_registry.h"

#include <QAction>
#include <QComboBox>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTableWidget>
#include <QTest>
#include <QToolBar>

using admin::NoticeEntry;
using admin::NoticeReadingStore;
using admin::NoticeStore;
using admin::Recipient;
using platform::Db;

namespace {

const Recipient kZhang{"020001", "张三"};
const Recipient kLi{"030001", "李四"};
// His name holds 张三's: a test on names alone would hand him 张三's notices.
const Recipient kZhangFeng{"040001", "张三丰"};

// The group is the first two digits of the number, so 020001 lands in group 02. With Velkan this
// makes four users, whose rows in the recipient list the window tests address by index.
void addUsers(Db& db)
{
    const QString insert = "INSERT INTO 用户表(PersonID, PersonName, GroupID) VALUES (?, ?, ?)";
    db.exec(insert, {"010001", "Velkan", "01"});
    for (const Recipient& r : {kZhang, kLi, kZhangFeng})
        db.exec(insert, {r.personId, r.personName, r.personId.left(2)});
}

// Holds all 166 functions unless told otherwise, so tests that are not about rights cannot fail on
// them.
common::Session sessionOf(const Recipient& user, const QString& functions = QString(166, '1'))
{
    common::Session session;
    session.personId = user.personId;
    session.personName = user.personName;
    session.functionList = functions;
    return session;
}

const Recipient kPublisher{"010001", "Velkan"};

// Title and content carry outer blanks on purpose, so that the tests can see them trimmed. The
// number is empty; a test that changes a stored notice fills it in.
NoticeEntry notice(const QList<Recipient>& recipients, const QString& state = admin::notice::kPublished)
{
    return NoticeEntry{"", " 停电通知 ", " 明天停电。\n请做好准备。 ", "2024-05-06", state, "", recipients};
}

// One line per reading row, ordered by reader: number, name, read flag and day, as in "020001 张三 1
// 2024-05-06". A dash stands for no day, so an unread row ends in "0 -".
QStringList readers(Db& db, const QString& number)
{
    QStringList out;
    const platform::Rows rows = db.query(
        "SELECT 接收人ID, 接收人, 阅读标志, 阅读日期 FROM 信息阅读表 WHERE 信息编号 = ? ORDER BY 接收人ID", {number});
    for (int i = 0; i < rows.size(); ++i) {
        out << QString("%1 %2 %3 %4")
                   .arg(rows.at(i, 0).toString(), rows.at(i, 1).toString(), rows.at(i, 2).toString(),
                        rows.at(i, 3).isNull() ? "-" : rows.at(i, 3).toDate().toString(Qt::ISODate));
    }
    return out;
}

// Whose indicator the main window would show.
QStringList flagged(Db& db)
{
    // Asks for each of the four users in a fixed order, which lets tests compare whole lists and
    // notice a person flagged by mistake.
    QStringList out;
    for (const Recipient& r : {kPublisher, kZhang, kLi, kZhangFeng}) {
        if (app::hasUnreadNotices(db, r.personId))
            out << r.personName;
    }
    return out;
}

template <typename T>
T* child(QWidget& window, const QString& name)
{
    T* widget = window.findChild<T*>(name);
    if (!widget)
        qFatal("no child %s", qPrintable(name));
    return widget;
}

// Reading days are compared with the server's date, so the workstation's clock plays no part.
QString today(Db& db)
{
    return db.serverToday().toString(Qt::ISODate);
}

} // namespace

// Every test starts with a database of its own, and the users are added anew where people matter.
class NoticeTest : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void publishedToTwoReadByOne();
    void savingAgainMakesItUnreadAgain();
    void refusedSaveWritesNothing_data();
    void refusedSaveWritesNothing();
    void numbersFollowTheDay();
    void deletionTakesTheReadingRows();
    void publishingWindowRoundTrip();
    void correctionWhileAwayIsAChangeOfTheStoredNotice();
    void myMessagesSearchAndKeepFirstDay();
    void printTableHoldsTheNoticeShown();
};

void NoticeTest::publishedToTwoReadByOne()
{
    TestDb t;
    addUsers(t.db());
    const common::Session publisher = sessionOf(kPublisher);
    // The second argument tells a new notice from a change: true stores it under a newly drawn
    // number, false rewrites the one whose number the entry carries.
    const common::SaveOutcome saved = NoticeStore(t.db(), publisher).save(notice({kZhang, kLi}), true);
    QVERIFY(saved.saved());
    // Each name is followed by a comma, the last one too.
    QCOMPARE(t->scalar("SELECT 被发布人 FROM 信息发布表 WHERE 编号 = ?", {saved.number}).toString(),
             QString("张三,李四,"));
    QCOMPARE(flagged(t.db()), (QStringList{"张三", "李四"}));

    // 张三 opens "信息": the first unread notice is shown and read at once.
    const common::Session zhang = sessionOf(kZhang);
    ScriptedPrompter prompter;
    // Building the window is enough to mark the notice as read; nothing is clicked.
    admin::UnreadNoticesWindow window(t.db(), prompter, zhang);
    QCOMPARE(child<QLineEdit>(window, "TxtNews_0")->text(), saved.number);
    QCOMPARE(child<QLineEdit>(window, "TxtNews_1")->text(), QString("停电通知"));
    // The stored text is trimmed, and the window puts four blanks before its first line. Later
    // lines are shown as they are.
    QCOMPARE(child<QPlainTextEdit>(window, "TxtNews_2")->toPlainText(), QString("    明天停电。\n请做好准备。"));
    QCOMPARE(child<QLineEdit>(window, "TxtNews_3")->text(), QString("Velkan"));

    QCOMPARE(flagged(t.db()), QStringList{"李四"});
    QCOMPARE(readers(t.db(), saved.number),
             (QStringList{"020001 张三 1 " + today(t.db()), "030001 李四 0 -"}));
    QVERIFY(NoticeReadingStore(t.db(), zhang).unread().isEmpty());
    QCOMPARE(NoticeReadingStore(t.db(), sessionOf(kLi)).unread().size(), 1);
    // 张三丰 was no recipient, although his name begins with that of one.
    QVERIFY(NoticeReadingStore(t.db(), sessionOf(kZhangFeng)).received().isEmpty());
    QVERIFY2(prompter.done(), qPrintable(prompter.pending()));
}

void NoticeTest::savingAgainMakesItUnreadAgain()
{
    TestDb t;
    addUsers(t.db());
    const common::Session publisher = sessionOf(kPublisher);
    NoticeStore store(t.db(), publisher);
    const QString number = store.save(notice({kZhang, kLi}, admin::notice::kPending), true).number;
    // Pending: the reading rows are there, yet nobody is told.
    QCOMPARE(readers(t.db(), number).size(), 2);
    QVERIFY(flagged(t.db()).isEmpty());
    QVERIFY(NoticeReadingStore(t.db(), sessionOf(kZhang)).received().isEmpty());

    NoticeEntry changed = notice({kZhang, kLi});
    // With the number filled in and false passed below, the same notice goes from pending to
    // published instead of a second one being stored.
    changed.number = number;
    QVERIFY(store.save(changed, false).saved());
    QCOMPARE(flagged(t.db()), (QStringList{"张三", "李四"}));
    // Both rows are read first, so that the unread state further down can only come from the next
    // save.
    NoticeReadingStore(t.db(), sessionOf(kZhang)).markRead(number, false);
    NoticeReadingStore(t.db(), sessionOf(kLi)).markRead(number, false);
    QVERIFY(flagged(t.db()).isEmpty());

    // 李四 unticked loses his row; 张三 gets the notice unread again.
    changed.recipients = {kZhang};
    changed.title = "改期通知";
    QVERIFY(store.save(changed, false).saved());
    // Saving rewrote the row: flag back to 0 and the reading day cleared, not just the flag.
    QCOMPARE(readers(t.db(), number), QStringList{"020001 张三 0 -"});
    QCOMPARE(flagged(t.db()), QStringList{"张三"});
    const std::optional<NoticeEntry> stored = store.ownNotice(number);
    QVERIFY(stored);
    QCOMPARE(stored->title, QString("改期通知"));
    QCOMPARE(stored->content, QString("明天停电。\n请做好准备。"));
    QCOMPARE(stored->dateText, QString("2024-05-06"));
    QCOMPARE(stored->recipients.size(), 1);
    QCOMPARE(stored->recipients.at(0).personId, kZhang.personId);
    // Still one notice after three saves, listed under its present state only.
    QCOMPARE(store.ownNotices(admin::notice::kPublished).size(), 1);
    QVERIFY(store.ownNotices(admin::notice::kPending).isEmpty());
}

// The first column is a keyword that the test turns into one spoiled field or session; the second
// is the exact message the store must refuse with.
void NoticeTest::refusedSaveWritesNothing_data()
{
    QTest::addColumn<QString>("change");
    QTest::addColumn<QString>("message");
    QTest::newRow("no right") << "no right" << app::WindowRegistry::kNotPermitted;
    QTest::newRow("blank title") << "title" << NoticeStore::kNoTitle;
    QTest::newRow("no content") << "content" << NoticeStore::kNoContent;
    QTest::newRow("content past 2000") << "long content" << NoticeStore::kContentTooLong;
    QTest::newRow("no date") << "date" << NoticeStore::kNoDate;
    QTest::newRow("no date but text") << "bad date" << NoticeStore::kBadDate;
    QTest::newRow("no state") << "state" << NoticeStore::kNoState;
    QTest::newRow("no recipient") << "recipients" << NoticeStore::kNoRecipient;
    QTest::newRow("another's notice") << "another's" << NoticeStore::kNotOwn;
    QTest::newRow("gone meanwhile") << "gone" << NoticeStore::kNoticeGone;
}

void NoticeTest::refusedSaveWritesNothing()
{
    QFETCH(QString, change);
    QFETCH(QString, message);
    TestDb t;
    addUsers(t.db());
    const common::Session publisher = sessionOf(kPublisher);
    // Stored for 李四, while the refused save below names 张三. If anything were written, the reading
    // rows would show it.
    const QString number = NoticeStore(t.db(), publisher).save(notice({kLi}), true).number;

    common::Session session = publisher;
    NoticeEntry entry = notice({kZhang});
    entry.number = number;
    if (change == "no right") {
        // The superuser holds every function: a missing one is another user's.
        session.personName = kZhang.personName;
        // Five functions only: the one for publishing lies past the end of the list, and a missing
        // position counts as not held.
        session.functionList = "11111";
    }
    else if (change == "title")
        entry.title = "  ";
    else if (change == "content")
        entry.content = "\n ";
    else if (change == "long content")
        entry.content = QString(2001, u'字');
    else if (change == "date")
        entry.dateText.clear();
    else if (change == "bad date")
        entry.dateText = "2024-02-30";
    else if (change == "state")
        entry.state = "草稿";
    else if (change == "recipients")
        entry.recipients.clear();
    else if (change == "another's")
        session = sessionOf(kZhang);
    else if (change == "gone")
        entry.number = "NEWS240101001";

    const common::SaveOutcome result = NoticeStore(t.db(), session).save(entry, false);
    QCOMPARE(int(result.status), int(common::SaveOutcome::Status::Refused));
    QCOMPARE(result.refusal.message, message);
    // A refusal may not leave a transaction open, or later work on this connection would run
    // inside it.
    QVERIFY(!t->inTransaction());
    // Same reader, still unread, and one notice in the table: neither the notice nor its reading
    // rows were touched.
    QCOMPARE(readers(t.db(), number), QStringList{"030001 李四 0 -"});
    QCOMPARE(t->scalar("SELECT COUNT(*) FROM 信息发布表").toInt(), 1);
    if (change == "another's")
        QCOMPARE(NoticeStore(t.db(), session).remove(number).refusal.message, NoticeStore::kNotOwn);
}

void NoticeTest::numbersFollowTheDay()
{
    TestDb t;
    addUsers(t.db());
    const QString day = t->serverToday().toString("yyMMdd");
    // Fills serials 001 to 009 for today, so the next has to be 010. This checks both the carry
    // into a second digit and the padding to three.
    for (int serial = 1; serial <= 9; ++serial)
        t->exec("INSERT INTO 信息发布表(编号, 信息状态, 发布人) VALUES (?, '发布', 'Velkan')",
                {QString("NEWS%1%2").arg(day).arg(serial, 3, 10, QChar('0'))});
    const common::Session publisher = sessionOf(kPublisher);
    NoticeStore store(t.db(), publisher);
    // The number is NEWS, the day as yyMMdd and a three-digit serial: on 6 May 2024 it would be
    // NEWS240506010.
    QCOMPARE(store.previewNumber(), "NEWS" + day + "010");

    // A number shown at "添加" is no reservation: the save draws its own.
    NoticeEntry entry = notice({kLi});
    entry.number = "NEWS" + day + "010";
    QCOMPARE(store.save(entry, true).number, "NEWS" + day + "010");
    // The entry still carries 010, which is taken by now; being saved as new, it gets 011 instead
    // of clashing.
    QCOMPARE(store.save(entry, true).number, "NEWS" + day + "011");
}

void NoticeTest::deletionTakesTheReadingRows()
{
    TestDb t;
    addUsers(t.db());
    const common::Session publisher = sessionOf(kPublisher);
    NoticeStore store(t.db(), publisher);
    const QString first = store.save(notice({kZhang, kLi}), true).number;
    // A second notice for 张三, to show that deleting the first takes only its own reading rows.
    const QString second = store.save(notice({kZhang}), true).number;

    // Blanks around the number are dropped before the lookup.
    QVERIFY(store.remove(" " + first + " ").ok);
    QVERIFY(readers(t.db(), first).isEmpty());
    QCOMPARE(t->scalar("SELECT COUNT(*) FROM 信息发布表").toInt(), 1);
    QCOMPARE(readers(t.db(), second).size(), 1);
    QCOMPARE(flagged(t.db()), QStringList{"张三"});
    // A number not in the table (just shown by "添加") deletes nothing.
    QVERIFY(store.remove("NEWS999999999").ok);
    // The one row left is 张三's for the second notice, so the unknown number really removed
    // nothing.
    QCOMPARE(t->scalar("SELECT COUNT(*) FROM 信息阅读表").toInt(), 1);
}

void NoticeTest::publishingWindowRoundTrip()
{
    TestDb t;
    addUsers(t.db());
    const common::Session publisher = sessionOf(kPublisher);
    ScriptedPrompter prompter;
    admin::NoticePublishingWindow window(t.db(), prompter, publisher);
    // Triggers the toolbar action directly, which has no effect while the action is disabled. Here
    // 1 begins a new notice, 2 saves and 3 deletes.
    auto press = [&](int i) { child<QAction>(window, QString("Toolbar1_%1").arg(i))->trigger(); };
    auto* recipients = child<QListWidget>(window, "List");
    auto* grid = child<QTableWidget>(window, "MSF_0");
    // The fields take typing only while a notice is added or shown.
    auto* title = child<QLineEdit>(window, "TxtNews_1");
    auto fieldsOpen = [&] { return title->isEnabled() && recipients->isEnabled(); };

    // One entry for each user, the publisher among them at index 0.
    QCOMPARE(recipients->count(), 4);
    QVERIFY(child<QLineEdit>(window, "TxtNews_4")->text().isEmpty());
    QVERIFY(!fieldsOpen());
    // A disabled field ignores typed keys, so the text stays empty.
    QTest::keyClicks(title, "12");
    QVERIFY(title->text().isEmpty());
    prompter.expectInform("请在左边的信息列表中选择要操作的信息！");
    press(3);
    // The edit mode reads 3 with no notice open, 1 while one is being added and 2 while a stored
    // one is shown.
    QCOMPARE(window.editMode(), 3);

    press(1);
    QCOMPARE(window.editMode(), 1);
    QVERIFY(fieldsOpen());
    QCOMPARE(child<QLineEdit>(window, "TxtNews_3")->text(), QString("Velkan"));
    QCOMPARE(child<QLineEdit>(window, "TxtNews_4")->text(), today(t.db()));
    QVERIFY(child<QLineEdit>(window, "TxtNews_0")->text().startsWith("NEWS"));
    // A refused save leaves the window as it was: the test goes on filling the same notice and
    // presses save again.
    prompter.expectInform(NoticeStore::kNoTitle, "Velkan提示");
    press(2);
    child<QLineEdit>(window, "TxtNews_1")->setText("开会");
    child<QPlainTextEdit>(window, "TxtNews_2")->setPlainText("下午三点开会");
    child<QComboBox>(window, "CmbNews")->setCurrentText("发布");
    prompter.expectInform(NoticeStore::kNoRecipient);
    press(2);
    recipients->item(1)->setCheckState(Qt::Checked);  // 张三
    recipients->item(3)->setCheckState(Qt::Checked);  // 张三丰
    // No message is queued for a successful save; the emptied, closed fields and the new grid row
    // are the sign of it.
    press(2);
    QVERIFY(child<QLineEdit>(window, "TxtNews_1")->text().isEmpty());
    QVERIFY(!fieldsOpen());
    QCOMPARE(grid->rowCount(), 1);
    QCOMPARE(grid->item(0, 2)->text(), QString("开会"));
    QCOMPARE(flagged(t.db()), (QStringList{"张三", "张三丰"}));

    // setCurrentCell does not emit cellClicked, and the window loads the notice on that signal, so
    // both steps are needed.
    grid->setCurrentCell(0, 1);
    Q_EMIT grid->cellClicked(0, 1);
    QCOMPARE(window.editMode(), 2);
    QVERIFY(fieldsOpen());
    QCOMPARE(child<QPlainTextEdit>(window, "TxtNews_2")->toPlainText(), QString("下午三点开会"));
    // 张三 and 张三丰 are ticked and 李四 between them is not, so the ticks were not set by a loose match
    // on names.
    QCOMPARE(recipients->item(1)->checkState(), Qt::Checked);
    QCOMPARE(recipients->item(2)->checkState(), Qt::Unchecked);
    QCOMPARE(recipients->item(3)->checkState(), Qt::Checked);
    // Adding is blocked while a stored notice is open.
    QVERIFY(!child<QAction>(window, "Toolbar1_1")->isEnabled());

    // Kept pending: it moves to the other tab and its readers hear nothing.
    child<QComboBox>(window, "CmbNews")->setCurrentText("待发布");
    press(2);
    QCOMPARE(grid->rowCount(), 0);
    QCOMPARE(child<QTableWidget>(window, "MSF_1")->rowCount(), 1);
    QVERIFY(flagged(t.db()).isEmpty());
    QVERIFY(!fieldsOpen());

    // Shown again and deleted: no notice is open.
    auto* pending = child<QTableWidget>(window, "MSF_1");
    pending->setCurrentCell(0, 1);
    Q_EMIT pending->cellClicked(0, 1);
    QVERIFY(fieldsOpen());
    // The same button that asked for a choice at the start now has a notice to delete.
    press(3);
    QCOMPARE(pending->rowCount(), 0);
    QVERIFY(!fieldsOpen());
    QVERIFY2(prompter.done(), qPrintable(prompter.pending()));
}

// The answer to a notice's save is lost and the server goes away; the
// publisher corrects its title meanwhile. Back, 保存 finds the first save
// stored: the window shows that notice, asks, and puts the correction back
// as its change; the next 保存 changes it. One notice.
void NoticeTest::correctionWhileAwayIsAChangeOfTheStoredNotice()
{
    // The lost answer needs a server on the other end of a connection.
    if (TestDb::backend() != platform::Backend::PostgreSQL)
        QSKIP("a commit on SQLite is a local call (NoticeTest_pg)");
    TestDb t;
    addUsers(t.db());
    // Only the window's connection runs through the proxy. The test keeps its direct one and can
    // read the tables whatever the proxy does.
    PgProxy proxy(t.target().port);
    Db through(proxy.target(t.target()));
    QVERIFY2(through.open(), qPrintable(through.lastError()));
    const common::Session publisher = sessionOf(kPublisher);
    ScriptedPrompter prompter;
    admin::NoticePublishingWindow window(through, prompter, publisher);
    window.show();
    // Real mouse clicks follow, so the window must be on screen first.
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    auto* bar = child<QToolBar>(window, "Toolbar1");
    auto press = [&](int i) {
        QTest::mouseClick(bar->widgetForAction(child<QAction>(window, QString("Toolbar1_%1").arg(i))), Qt::LeftButton);
    };
    auto* title = child<QLineEdit>(window, "TxtNews_1");
    press(1);
    typeCommitted(title, "开会");
    typeCommitted(child<QPlainTextEdit>(window, "TxtNews_2"), "下午三点开会");
    auto* state = child<QComboBox>(window, "CmbNews");
    state->setFocus();
    QTest::keyClick(state, Qt::Key_Down);
    clickTick(child<QListWidget>(window, "List"), 1);
    // Read before the save, while the field still shows it; every later check is that the stored
    // notice keeps this number.
    const QString number = child<QLineEdit>(window, "TxtNews_0")->text();
    proxy.cutNextCommitAnswerAndGoDown();
    // The commit may or may not have gone through, and the message has to say just that, neither
    // success nor failure.
    prompter.expectInform(common::kSaveNotKnown);
    press(2);
    QVERIFY2(prompter.done(), qPrintable(prompter.pending() + prompter.transcript().join(u'/')));

    typeCommitted(title, "改到四点");
    // Taken from the field, so the later checks compare with what it really held after typing.
    const QString corrected = title->text();
    proxy.comeUp();
    prompter.expectAsk(common::kEarlierSaveStoredKeepChange.arg(number), true);
    // This press does not store the correction. It finds the earlier save, switches the window to
    // changing that notice (mode 2) and keeps the corrected title in the field once the question
    // is answered with yes.
    press(2);
    QVERIFY2(prompter.done(), qPrintable(prompter.pending() + prompter.transcript().join(u'/')));
    QCOMPARE(child<QLineEdit>(window, "TxtNews_0")->text(), number);
    QCOMPARE(title->text(), corrected);
    QCOMPARE(window.editMode(), 2);
    const QString notices = "SELECT COUNT(*) FROM 信息发布表";
    QCOMPARE(t->scalar(notices).toInt(), 1);

    // Now the correction is written, as a change: still one notice, with the new title and a
    // single reader.
    press(2);
    QVERIFY2(prompter.done(), qPrintable(prompter.pending() + prompter.transcript().join(u'/')));
    QCOMPARE(t->scalar(notices).toInt(), 1);
    QCOMPARE(t->scalar("SELECT 信息名称 FROM 信息发布表 WHERE 编号 = ?", {number}).toString(), corrected);
    QCOMPARE(readers(t.db(), number).size(), 1);
}

void NoticeTest::myMessagesSearchAndKeepFirstDay()
{
    TestDb t;
    addUsers(t.db());
    const common::Session publisher = sessionOf(kPublisher);
    // A function list of a single character is enough here: reading one's own messages works
    // without the publishing right.
    const common::Session li = sessionOf(kLi, "1");
    NoticeStore(t.db(), publisher).save(notice({kLi}), true);
    NoticeEntry later = notice({kLi, kZhang});
    later.dateText = "2024-06-01";
    NoticeStore(t.db(), publisher).save(later, true);
    // A second publisher, needed to search by sender. His functions are stored in the user table
    // as well as held in the session.
    t->exec("INSERT INTO 用户表(PersonID, PersonName, GroupID, FunctionList) VALUES ('050001', '王五', '05', ?)",
            {QString(166, '1')});
    const common::Session wang = sessionOf({"050001", "王五"});
    NoticeEntry fromWang = notice({kLi});
    fromWang.dateText = "2024-05-20";
    const QString wangs = NoticeStore(t.db(), wang).save(fromWang, true).number;
    // Read the first one yesterday.
    const QString first = NoticeReadingStore(t.db(), li).received().at(0).number;
    const QDate yesterday = t->serverToday().addDays(-1);
    // Written by hand, because marking it through the store would record today. The test then
    // checks that showing the notice again does not move the day.
    t->exec("UPDATE 信息阅读表 SET 阅读标志 = 1, 阅读日期 = ? WHERE 信息编号 = ? AND 接收人ID = ?",
            {yesterday, first, kLi.personId});

    ScriptedPrompter prompter;
    admin::MyMessagesWindow window(t.db(), prompter, li);
    auto* grid = child<QTableWidget>(window, "MSF");
    QCOMPARE(grid->rowCount(), 3);
    // Rows are counted from 1 here, unlike the grid's own indexes.
    QCOMPARE(window.currentRow(), 1);
    QCOMPARE(readers(t.db(), first), QStringList{"030001 李四 1 " + yesterday.toString(Qt::ISODate)});

    auto search = [&](const QString& who, const QString& from, const QString& to) {
        child<QComboBox>(window, "Cmb")->setCurrentText(who);
        child<QLineEdit>(window, "Txtfind_0")->setText(from);
        child<QLineEdit>(window, "Txtfind_1")->setText(to);
        child<QPushButton>(window, "Button1")->click();
        QStringList numbers;
        for (int row = 0; row < grid->rowCount(); ++row)
            numbers << grid->item(row, 1)->text();
        return numbers;
    };
    // Dates so far are 05-06, 05-20 and 06-01. An end date counts itself, so 05-20 finds two; an
    // empty field sets no limit.
    QCOMPARE(search("", "", "2024-05-20").size(), 2);
    QCOMPARE(search("王五", "", ""), QStringList{wangs});
    // Leaves out 05-20 by starting a day later and includes 06-01, the end date itself.
    QCOMPARE(search("", "2024-05-21", "2024-06-01").size(), 1);
    // Brings all three back, so that the stepping below has every notice to go through.
    QCOMPARE(search("", "", "").size(), 3);
    prompter.expectInform("结束日期不是有效的日期");
    // A date the search cannot read brings up a message naming the field; the result is not used
    // here.
    search("", "", "6月1日");

    // "下一条" past the last row shows the last again; each one shown is read.
    child<QPushButton>(window, "Cmd_1")->click();
    child<QPushButton>(window, "Cmd_1")->click();
    child<QPushButton>(window, "Cmd_1")->click();
    QCOMPARE(window.currentRow(), 3);
    QVERIFY(NoticeReadingStore(t.db(), li).unread().isEmpty());
    // Shown again, yet the first reading day stays yesterday.
    QCOMPARE(readers(t.db(), first), QStringList{"030001 李四 1 " + yesterday.toString(Qt::ISODate)});
    QVERIFY2(prompter.done(), qPrintable(prompter.pending()));
}

void NoticeTest::printTableHoldsTheNoticeShown()
{
    TestDb t;
    addUsers(t.db());
    const common::Session li = sessionOf(kLi);
    // The number and the content come with outer blanks, like the indented text a reading window
    // displays; the table must hold them trimmed.
    const admin::ReceivedNotice shown{" NEWS240506001 ", "停电通知", "      明天停电。", "Velkan", QDate(2024, 5, 6)};
    const QString table = NoticeReadingStore(t.db(), li).fillPrintTable(shown);
    // The table name is "find" and the reader's own number, so two people printing at once do not
    // share a table.
    QCOMPARE(table, QString("find030001"));
    const platform::Rows rows = t->query("SELECT 编号, 信息名称, 内容, 发布人, 登记日期 FROM find030001");
    QCOMPARE(rows.size(), 1);
    QCOMPARE(rows.at(0, 0).toString(), QString("NEWS240506001"));
    QCOMPARE(rows.at(0, 2).toString(), QString("明天停电。"));
    QCOMPARE(rows.at(0, 4).toDate(), QDate(2024, 5, 6));
}

QUARROW_TEST(NoticeTest)
#include "notice_test.moc"
