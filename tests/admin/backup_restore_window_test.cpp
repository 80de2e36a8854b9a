/*
 * Drives the backup and restore window and its file chooser through their own widgets, found by
 * object name, against a test database and temporary folders. Message boxes, questions, folder
 * choices and nested dialogs go to a ScriptedPrompter, so a test queues the prompts it expects, in
 * order, before the click that raises them. Afterwards it asks the prompter whether the script was
 * used up, and checks files on disk or the row count of one table to see what the job really did.
 * The chooser is tested both from inside the restore window and on its own, in its restore and
 * import roles.
 */
#include "admin/backup_restore_window.h"
#include "admin/file_chooser_dialog.h"
#include "admin/maintenance_windows.h"
#include "ui/window_registry.h"
#include "common/session.h"
#include "disk_without_modes.h"
#include "scripted_prompter.h"
#include "test_db.h"
#include "test_registry.h"

#include <QDir>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>

using admin::BackupRestoreWindow;
using admin::FileChooserDialog;

namespace {

// Ends the whole run when the name or type does not match, so callers may use the result without a
// null check.
template <typename T>
T* child(QWidget& window, const QString& name)
{
    T* widget = window.findChild<T*>(name);
    if (!widget)
        qFatal("no child %s", qPrintable(name));
    return widget;
}

// QPushButton::click() runs the connected slots before it returns and does nothing on a disabled
// button. Prompts must therefore be queued before this call, and results can be read right after
// it.
void click(QWidget& window, const QString& button)
{
    child<QPushButton>(window, button)->click();
}

// The tests read this count to tell whether a restore took place: one row is added before the
// backup and one after it, so 1 means the backup's state and 2 means the data was left alone.
int siteCount(platform::Db& db)
{
    return db.scalar("SELECT COUNT(*) FROM 工地名称").toInt();
}

// The QVERIFY here leaves only this helper; the calling test is marked as failed but runs on.
// Missing parent folders are made first, which lets callers pass paths such as "sub/c.bak".
void writeFile(const QString& path, const QByteArray& bytes)
{
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write(bytes);
}

// Clicks the list entry that ends with `tail`, then 确定.
std::function<int(QDialog&)> pickEntry(const QString& tail)
{
    // Captures the tail by value because the prompter runs this function later, after the caller's
    // string may be gone.
    return [tail](QDialog& dialog) {
        // Setting the current row would not emit itemClicked, so the signal is emitted by hand. It
        // goes out once for each matching entry, so a tail should fit just one.
        auto* list = dialog.findChild<QListWidget*>("List1");
        for (int i = 0; i < list->count(); ++i)
            if (list->item(i)->text().endsWith(tail))
                Q_EMIT list->itemClicked(list->item(i));
        dialog.findChild<QPushButton*>("cmdok")->click();
        return dialog.result();
    };
}

// Gives the listed paths relative to the root, in list order, so expected values do not depend on
// the temporary folder's name.
QStringList entries(QWidget& dialog, const QString& root)
{
    QStringList out;
    auto* list = child<QListWidget>(dialog, "List1");
    for (int i = 0; i < list->count(); ++i)
        out << QDir(root).relativeFilePath(list->item(i)->text());
    return out;
}

} // namespace

// Qt Test runs the private slots by itself. Each one sets up its own prompter and data, so none
// relies on what another left behind.
class BackupRestoreWindowTest : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void backupAndRestoreThroughTheWindow();
    void refusedFileLeavesTheDatabaseAndTheWindow();
    void emptyNameFieldsStopTheJob();
    void refusedBackupSaysWhy();
    void backupOntoADiskWithoutModesSaysWhoMayReadIt();
    void restoreNeedsItsFunction();
    void chooserSearchesAFolderAndCountsWhatItFound();
    void chooserReturnsOnlyAConfirmedEntry();
    void importRoleListsTheTemplates();
};

void BackupRestoreWindowTest::backupAndRestoreThroughTheWindow()
{
    // The full round trip: one row, a backup, a second row, a restore. Only the first row may be
    // there at the end.
    TestDb t;
    t->exec("INSERT INTO 工地名称(工地编号, 工地名称) VALUES (1, '一号工地')");
    QTemporaryDir dir;
    ScriptedPrompter prompter;
    {
        BackupRestoreWindow backup(t.db(), prompter, BackupRestoreWindow::Backup, {});
        // isHidden() rather than isVisible(): the window is never shown, so isVisible() would be
        // false for every child, hidden on purpose or not.
        QVERIFY(child<QPushButton>(backup, "CmdResume")->isHidden());
        QCOMPARE(child<QLineEdit>(backup, "Txt3")->text(), QString());
        prompter.expectFolder(dir.path());
        click(backup, "CmdDir");
        // The proposed name is the chosen folder, a fixed prefix and the server's date, not the
        // workstation's: 6 May 2024 gives a name ending in 20240506.
        const QString expected =
            dir.filePath("Quarrow管理系统" + t->serverToday().toString("yyyyMMdd"));
        QCOMPARE(child<QLineEdit>(backup, "Txt4")->text(), expected);
        // The result stays until read.
        prompter.expectInform(QStringLiteral("备份完成！"));
        click(backup, "CmdBackUp");
        QVERIFY2(prompter.done(), qPrintable(prompter.pending()));
        QCOMPARE(child<QPushButton>(backup, "Cmd")->text(), QStringLiteral("备份完成！"));
        QCOMPARE(backup.result(), int(QDialog::Accepted));
        QVERIFY(QFile::exists(expected));
    }
    // Makes the live data differ from the backup; without this row a restore that did nothing
    // would still pass the final count.
    t->exec("INSERT INTO 工地名称(工地编号, 工地名称) VALUES (2, '备份之后')");

    bool restarted = false;
    // The restart is a callback, so the test can note that it was asked for while its own process
    // keeps running.
    BackupRestoreWindow restore(t.db(), prompter, BackupRestoreWindow::Restore, [&] { restarted = true; });
    QVERIFY(child<QPushButton>(restore, "CmdBackUp")->isHidden());
    // Runs while the click on CmdDir is still being handled. The list has to be filled by
    // searchFolder before pickEntry can find the backup in it.
    prompter.expectDialog("数据库恢复", [&](QDialog& dialog) {
        static_cast<FileChooserDialog&>(dialog).searchFolder(dir.path());
        return pickEntry("Quarrow管理系统" + t->serverToday().toString("yyyyMMdd"))(dialog);
    });
    click(restore, "CmdDir");
    QVERIFY(child<QLineEdit>(restore, "Txt4")->text().startsWith(dir.path()));
    // The question comes first and the result after it; the script is queued in that order.
    prompter.expectAsk("您确定要恢复吗？", true);
    prompter.expectInform(QStringLiteral("数据库恢复完成,系统将重启，请稍后！"));
    click(restore, "CmdResume");
    QVERIFY2(prompter.done(), qPrintable(prompter.pending()));
    QCOMPARE(child<QPushButton>(restore, "Cmd")->text(), QStringLiteral("数据库恢复完成,系统将重启，请稍后！"));
    QVERIFY(restarted);
    // Back from 2 rows to 1: the row added after the backup is gone.
    QCOMPARE(siteCount(t.db()), 1);
}

void BackupRestoreWindowTest::refusedFileLeavesTheDatabaseAndTheWindow()
{
    TestDb t;
    t->exec("INSERT INTO 工地名称(工地编号, 工地名称) VALUES (1, '一号工地')");
    QTemporaryDir dir;
    // 20 bytes repeated 100 times, so the file exists and holds 2000 bytes; what gets it refused
    // is its content.
    writeFile(dir.filePath("damaged.bak"), QByteArray("not a backup at all ").repeated(100));
    ScriptedPrompter prompter;
    bool restarted = false;
    BackupRestoreWindow restore(t.db(), prompter, BackupRestoreWindow::Restore, [&] { restarted = true; });
    child<QLineEdit>(restore, "Txt4")->setText(dir.filePath("damaged.bak"));
    // One box: the result, and why.
    prompter.expectInform(QStringLiteral("数据库恢复失败，请稍后重试！\n所选文件不是本系统的数据库备份文件"));
    // No question is queued for this click: a file that is no backup is turned down before the
    // user is asked to confirm.
    click(restore, "CmdResume");
    QVERIFY2(prompter.done(), qPrintable(prompter.pending()));
    QCOMPARE(child<QPushButton>(restore, "Cmd")->text(), QStringLiteral("数据库恢复失败，请稍后重试！"));
    QVERIFY(child<QPushButton>(restore, "Cmd")->isHidden());

    // A good backup, but the user answers No.
    child<QLineEdit>(restore, "Txt4")->setText(dir.filePath("good"));
    {
        // Makes the good backup at the path already entered in the restore window; the file need
        // not exist until CmdResume is clicked.
        BackupRestoreWindow backup(t.db(), prompter, BackupRestoreWindow::Backup, {});
        child<QLineEdit>(backup, "Txt4")->setText(dir.filePath("good"));
        prompter.expectInform(QStringLiteral("备份完成！"));
        click(backup, "CmdBackUp");
    }
    t->exec("INSERT INTO 工地名称(工地编号, 工地名称) VALUES (2, '备份之后')");
    prompter.expectAsk("您确定要恢复吗？", false);
    click(restore, "CmdResume");
    QVERIFY2(prompter.done(), qPrintable(prompter.pending()));
    // The flag covers both attempts, the damaged file and the answer No.
    QVERIFY(!restarted);
    QCOMPARE(siteCount(t.db()), 2);
    QVERIFY(restore.result() != int(QDialog::Accepted));
}

void BackupRestoreWindowTest::emptyNameFieldsStopTheJob()
{
    TestDb t;
    ScriptedPrompter prompter;
    BackupRestoreWindow window(t.db(), prompter, BackupRestoreWindow::Backup, {});
    QTemporaryDir dir;
    child<QLineEdit>(window, "Txt4")->setText(dir.filePath("backup"));
    // Two blanks count as no name at all.
    child<QLineEdit>(window, "Txt0")->setText("  ");
    prompter.expectInform("请输入服务器名称!", "");
    click(window, "CmdBackUp");
    child<QLineEdit>(window, "Txt0")->setText("server");
    child<QLineEdit>(window, "Txt1")->clear();
    prompter.expectInform("请输入数据库名称!", "");
    click(window, "CmdBackUp");
    QVERIFY2(prompter.done(), qPrintable(prompter.pending()));
    // Both refusals came before anything was written to the chosen path.
    QVERIFY(!QFile::exists(dir.filePath("backup")));
    // A server name that differs from the settings changes nothing: the
    // program's own database is backed up.
    child<QLineEdit>(window, "Txt1")->setText("其它数据库");
    prompter.expectInform(QStringLiteral("备份完成！"));
    click(window, "CmdBackUp");
    QVERIFY(QFile::exists(dir.filePath("backup")));
}

// The server cannot be proven (no certificate on this workstation for a
// TCP address): the backup is refused before any password goes out, and
// its box says so, not just that it failed.
void BackupRestoreWindowTest::refusedBackupSaysWhy()
{
    // QSKIP leaves the function, so nothing below runs on a backend without a server.
    if (TestDb::backend() != platform::Backend::PostgreSQL)
        QSKIP("a server to prove (BackupRestoreWindowTest_pg)");
    TestDb t;
    QTemporaryDir dir;
    // Starts from the working test target and changes just two things: a TCP address, and a
    // certificate path in a fresh folder where no such file exists.
    platform::DbTarget target = t.target();
    target.host = QStringLiteral("127.0.0.1");
    target.serverCertificate = dir.filePath(QStringLiteral("server.crt"));
    platform::Db unproven(target);
    ScriptedPrompter prompter;
    BackupRestoreWindow window(unproven, prompter, BackupRestoreWindow::Backup, {});
    child<QLineEdit>(window, "Txt4")->setText(dir.filePath("backup"));
    prompter.expectInform(QStringLiteral("备份失败，请稍后重试！\n本工作站没有数据库服务器的证书"));
    click(window, "CmdBackUp");
    QVERIFY2(prompter.done(), qPrintable(prompter.pending()));
    QVERIFY(!QFile::exists(dir.filePath("backup")));
}

// The user's own USB disk keeps no modes: the backup is made, and he is told
// that whoever can read the disk can read it.
void BackupRestoreWindowTest::backupOntoADiskWithoutModesSaysWhoMayReadIt()
{
    TestDb t;
    QTemporaryDir usb;
    ScriptedPrompter prompter;
    BackupRestoreWindow window(t.db(), prompter, BackupRestoreWindow::Backup, {});
    // The window is shown and given real key and mouse events here, where the other tests set text
    // and call click() directly.
    window.show();
    const QString file = usb.filePath("backup");
    auto* path = child<QLineEdit>(window, "Txt4");
    path->setFocus();
    QTest::keyClicks(path, file);
    // Two boxes in this order: first the remark on who can read the file, then the result.
    prompter.expectInform(QStringLiteral("能读取这个磁盘的人都能读取这个文件"));
    prompter.expectInform(QStringLiteral("备份完成！"));
    {
        // The object lives only around the click, so the temporary folder and the final check on
        // the file are outside its scope.
        const DiskWithoutModes disk(0755, DiskWithoutModes::Change::Refused);
        QTest::mouseClick(child<QPushButton>(window, "CmdBackUp"), Qt::LeftButton);
    }
    QVERIFY2(prompter.done(), qPrintable(prompter.pending()));
    QVERIFY(QFile::exists(file));
}

void BackupRestoreWindowTest::restoreNeedsItsFunction()
{
    TestDb t;
    app::WindowRegistry registry;
    admin::registerMaintenanceWindows(registry);
    common::Session session;
    session.personId = "010001";
    session.personName = "张三";
    // 166 functions, all held; the next line takes away the one at index 7, the eighth character.
    // The refusal can thus come from that function only.
    session.functionList = QString(166, u'1');
    session.functionList[7] = u'0';
    ScriptedPrompter prompter;
    app::WindowContext context{session, t.db(), prompter, nullptr};
    app::WindowProfile restore;
    restore.callerCode = BackupRestoreWindow::Restore;
    restore.modeless = true;
    prompter.expectInform(app::WindowRegistry::kNotPermitted);
    QCOMPARE(registry.open("数据库备份与恢复", context, restore), app::WindowRegistry::OpenResult::NotPermitted);
    QVERIFY2(prompter.done(), qPrintable(prompter.pending()));
}

void BackupRestoreWindowTest::chooserSearchesAFolderAndCountsWhatItFound()
{
    QTemporaryDir dir;
    writeFile(dir.filePath("a.bak"), "12345");
    writeFile(dir.filePath("b.txt"), "123");
    // The three files add up to 5 + 3 + 1200 = 1208 bytes, enough to show the thousands separator
    // in the summary.
    writeFile(dir.filePath("sub/c.bak"), QByteArray(1200, 'x'));
    ScriptedPrompter prompter;
    FileChooserDialog dialog(prompter, FileChooserDialog::Role::Restore);
    QCOMPARE(dialog.windowTitle(), QStringLiteral("请选择要备份的数据库"));
    QCOMPARE(child<QListWidget>(dialog, "List1")->count(), 0);
    prompter.expectFolder(dir.path());
    click(dialog, "Command1");
    // Each folder's own entries come first (the sub-folder among them), then
    // the sub-folder's.
    QCOMPARE(entries(dialog, dir.path()), (QStringList{"a.bak", "b.txt", "sub", "sub/c.bak"}));
    // The 4 counts list entries, the sub-folder included. The 2 counts folders: the chosen one and
    // "sub".
    QCOMPARE(child<QPlainTextEdit>(dialog, "Text1")->toPlainText(),
             QStringLiteral("查找到的文件数：4个  \n查找的目录数：2个  \n文件大小总共为：1,208字节"));
    // A cancelled folder choice keeps the list.
    prompter.expectFolder(QString());
    click(dialog, "Command1");
    QCOMPARE(child<QListWidget>(dialog, "List1")->count(), 4);
    QVERIFY2(prompter.done(), qPrintable(prompter.pending()));
}

void BackupRestoreWindowTest::chooserReturnsOnlyAConfirmedEntry()
{
    QTemporaryDir dir;
    writeFile(dir.filePath("a.bak"), "1");
    ScriptedPrompter prompter;
    // The first cmdok finds nothing clicked, so a message appears and the dialog stays open;
    // pickEntry then finishes in the same dialog. The message is queued second because the dialog
    // opens before it.
    prompter.expectDialog("数据库恢复", [&](QDialog& dialog) {
        dialog.findChild<QPushButton*>("cmdok")->click();
        return pickEntry("a.bak")(dialog);
    });
    prompter.expectInform("请在列表中选择数据！");
    QCOMPARE(FileChooserDialog::chooseBackupFile(prompter, dir.path()), QDir::cleanPath(dir.filePath("a.bak")));
    // Clicked, then closed: nothing is chosen.
    prompter.expectDialog("数据库恢复", [&](QDialog& dialog) {
        auto* list = dialog.findChild<QListWidget*>("List1");
        // A click on an entry alone is no choice: the path is returned only once cmdok has
        // confirmed it.
        Q_EMIT list->itemClicked(list->item(0));
        dialog.reject();
        return dialog.result();
    });
    QCOMPARE(FileChooserDialog::chooseBackupFile(prompter, dir.path()), QString());
    QVERIFY2(prompter.done(), qPrintable(prompter.pending()));
}

void BackupRestoreWindowTest::importRoleListsTheTemplates()
{
    QTemporaryDir share;
    // Two names contain 导入数据模板 and one does not; only the first two may be listed.
    writeFile(share.filePath("Module/员工导入数据模板.xlsx"), "x");
    writeFile(share.filePath("Module/考勤/员工考勤导入数据模板.xls"), "x");
    writeFile(share.filePath("Module/施工日志.docx"), "x");
    const QByteArray before = qgetenv("QUARROW_SHARE_ROOT");
    qputenv("QUARROW_SHARE_ROOT", share.path().toUtf8());
    ScriptedPrompter prompter;
    QString title;
    QString explanation;
    QStringList listed;
    prompter.expectDialog("数据库恢复", [&](QDialog& dialog) {
        // Values are copied out and compared later: the dialog is not used after the call, and
        // QCOMPARE's plain return would not compile in a lambda that returns int.
        title = dialog.windowTitle();
        explanation = dialog.findChild<QLabel*>("Label1")->text();
        listed = entries(dialog, share.filePath("Module"));
        return pickEntry("员工考勤导入数据模板.xls")(dialog);
    });
    const QString chosen = FileChooserDialog::chooseImportFile(prompter, admin::kAttendanceImportExplanation);
    // Put back before the comparisons, because a failing one returns at once and would leave the
    // changed root to later tests.
    qputenv("QUARROW_SHARE_ROOT", before);
    QCOMPARE(title, QStringLiteral("请选择要导入的数据文件"));
    QCOMPARE(explanation, admin::kAttendanceImportExplanation);
    // Unlike the restore role, which lists "sub" as an entry, the folder 考勤 does not appear here;
    // only the template inside it does.
    QCOMPARE(listed, (QStringList{"员工导入数据模板.xlsx", "考勤/员工考勤导入数据模板.xls"}));
    QVERIFY(chosen.endsWith("考勤/员工考勤导入数据模板.xls"));
    QVERIFY2(prompter.done(), qPrintable(prompter.pending()));
}

QUARROW_TEST(BackupRestoreWindowTest)
#include "backup_restore_window_test.moc"
