/*
 * Shows the program's database connection in a form and runs a backup or a restore of it. A button
 * click checks the fields, copies the database target and the typed path, and hands the store's
 * functions to a worker thread while a nested event loop keeps the window alive. The flag busy_
 * ties these together: while it is set, neither Escape nor the close button ends the window. A
 * restore goes through check, question, replacement and clean-up in that order, and the callback
 * that restarts the program comes last, after the window was accepted.
 */
#include "admin/backup_restore_window.h"
#include "common/names.h"
#include "ui/widgets.h"

#include "admin/backup_restore_store.h"
#include "admin/file_chooser_dialog.h"
#include "ui/enter_walk.h"
#include "platform/db/db.h"
#include "platform/paths.h"
#include "platform/prompter.h"
#include "common/text_checks.h"

#include <QCloseEvent>
#include <QDir>
#include <QEventLoop>
#include <QFileInfo>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QThread>
#include <QTimer>
#include <QVBoxLayout>

namespace admin {

namespace {

const QString kWorking = QStringLiteral("系统正在调用数据库备份或恢复程序请稍后......");
const QString kBackupDone = QStringLiteral("备份完成！");
const QString kBackupFailed = QStringLiteral("备份失败，请稍后重试！");
const QString kRestoreDone = QStringLiteral("数据库恢复完成,系统将重启，请稍后！");
const QString kRestoreFailed = QStringLiteral("数据库恢复失败，请稍后重试！");
const QString kRestoreQuestion = QStringLiteral(
    "恢复数据库将用所选备份文件中的数据替换当前数据库中的全部数据，恢复后不能撤销，系统将重新启动。您确定要恢复吗？");

} // namespace

// The mode decides which job button is visible: Backup hides the restore button, Restore hides the
// backup button, and another value would show both.
BackupRestoreWindow::BackupRestoreWindow(platform::Db& db, platform::Prompter& prompter, int mode,
                                         std::function<void()> afterRestore, QWidget* parent)
    : QDialog(parent)
    , db_(db)
    , prompter_(prompter)
    , mode_(mode)
    , afterRestore_(std::move(afterRestore))
{
    setObjectName(names::window::kBackupRestore);
    setWindowTitle(QStringLiteral("数据库备份与恢复"));

    static const char* const labels[] = {"服务器名称：", "数据库名称：", "用户名：", "密  码：", "备份路径："};
    auto* form = new QFormLayout;
    for (int i = 0; i < 5; ++i) {
        txt_[i] = new QLineEdit;
        txt_[i]->setObjectName(QStringLiteral("Txt%1").arg(i));
        // Lets eventFilter see the focus events of the fields, which select the text on entry.
        txt_[i]->installEventFilter(this);
    }
    txt_[3]->setEchoMode(QLineEdit::Password);
    cmdDir_ = common::makeButton(QStringLiteral("CmdDir"), QStringLiteral("..."));
    for (int i = 0; i < 4; ++i)
        form->addRow(QString::fromUtf8(labels[i]), txt_[i]);
    auto* path = new QHBoxLayout;
    path->addWidget(txt_[4], 1);
    path->addWidget(cmdDir_);
    form->addRow(QString::fromUtf8(labels[4]), path);

    // A flat button without focus serves as the caption line; no click handler is connected to it.
    bar_ = common::makeButton(QStringLiteral("Cmd"), kWorking);
    bar_->setFlat(true);
    bar_->setFocusPolicy(Qt::NoFocus);
    bar_->hide();
    progress_ = new QProgressBar;
    progress_->setObjectName(QStringLiteral("Progress"));
    // An equal minimum and maximum make Qt show a moving busy indicator, since the jobs report no
    // percentage.
    progress_->setRange(0, 0);
    progress_->setTextVisible(false);
    progress_->hide();

    cmdBackUp_ = common::makeButton(QStringLiteral("CmdBackUp"), QStringLiteral("数据库备份"));
    cmdResume_ = common::makeButton(QStringLiteral("CmdResume"), QStringLiteral("数据库恢复"));
    cmdExit_ = common::makeButton(QStringLiteral("CmdExit"), QStringLiteral("退出"));
    cmdBackUp_->setVisible(mode_ != Restore);
    cmdResume_->setVisible(mode_ != Backup);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(cmdBackUp_);
    buttons->addWidget(cmdResume_);
    buttons->addWidget(cmdExit_);

    auto* layout = new QVBoxLayout(this);
    layout->addLayout(form);
    layout->addWidget(bar_);
    layout->addWidget(progress_);
    layout->addLayout(buttons);

    connect(cmdDir_, &QPushButton::clicked, this, &BackupRestoreWindow::chooseTarget);
    connect(cmdBackUp_, &QPushButton::clicked, this, &BackupRestoreWindow::backUp);
    connect(cmdResume_, &QPushButton::clicked, this, &BackupRestoreWindow::restore);
    connect(cmdExit_, &QPushButton::clicked, this, &BackupRestoreWindow::reject);

    // The fields show the connection settings. The jobs always act on the
    // program's own database; the password is never shown, not even masked.
    const platform::DbTarget& target = db_.target();
    // For SQLite the user field stays empty, and the server field gets a fixed text so that
    // checkBackupFields does not refuse a database that has no server.
    if (target.backend == platform::Backend::SQLite) {
        txt_[0]->setText(QStringLiteral("本机"));
        txt_[1]->setText(QFileInfo(target.sqlitePath).fileName());
    } else {
        txt_[0]->setText(target.host);
        txt_[1]->setText(target.databaseName);
        txt_[2]->setText(target.user);
    }
    common::installEnterWalk(this);
}

// The selection waits for the next turn of the event loop: a mouse press that brings the focus
// places the cursor after FocusIn and would clear a selection made at once. The field is the
// timer's context object, so nothing runs if it is destroyed first. The event itself is passed on,
// not consumed.
bool BackupRestoreWindow::eventFilter(QObject* watched, QEvent* event)
{
    // A field entered selects its whole text.
    if (event->type() == QEvent::FocusIn)
        if (auto* field = qobject_cast<QLineEdit*>(watched))
            QTimer::singleShot(0, field, &QLineEdit::selectAll);
    return QDialog::eventFilter(watched, event);
}

// Escape and the exit button both arrive here. finish() closes through accept() instead, so this
// guard does not hold back a completed job.
void BackupRestoreWindow::reject()
{
    if (!busy_)
        QDialog::reject();
}

void BackupRestoreWindow::closeEvent(QCloseEvent* event)
{
    // The job runs on; the window waits for it.
    if (busy_)
        event->ignore();
    else
        QDialog::closeEvent(event);
}

void BackupRestoreWindow::chooseTarget()
{
    const QString backups = platform::AppPaths::dataFile(QStringLiteral("BackUpDb"));
    if (mode_ == Backup) {
        platform::AppPaths::makeDataFolder(backups);
        // The proposed file name ends in the server's date as eight digits, 20240305 for 5 March
        // 2024, so two backups made on one day into the same folder get the same name.
        const QString folder = prompter_.chooseFolder(QString(), backups);
        // A cancelled choice keeps the path as it was.
        if (!folder.isEmpty())
            txt_[4]->setText(QDir(folder).filePath(QStringLiteral("Quarrow管理系统")
                                                   + db_.serverToday().toString(QStringLiteral("yyyyMMdd"))));
    } else if (mode_ == Restore) {
        const QString file = FileChooserDialog::chooseBackupFile(prompter_, backups, this);
        if (!file.isEmpty())
            txt_[4]->setText(file);
    }
}

// Tests only the server and database fields, and only for being blank. Their text is not passed to
// the jobs, which take the connection from db_, so editing them does not redirect a backup or a
// restore.
bool BackupRestoreWindow::checkBackupFields()
{
    if (common::isBlank(txt_[0]->text())) {
        prompter_.inform(QString(), QStringLiteral("请输入服务器名称!"), platform::MessageIcon::None);
        txt_[0]->setFocus();
        return false;
    }
    if (common::isBlank(txt_[1]->text())) {
        prompter_.inform(QString(), QStringLiteral("请输入数据库名称!"), platform::MessageIcon::None);
        txt_[1]->setFocus();
        return false;
    }
    return true;
}

void BackupRestoreWindow::showBar(const QString& caption)
{
    bar_->setText(caption);
    bar_->show();
}

// The result stays until its user has read it, with the reason when one
// is known.
void BackupRestoreWindow::finish(const QString& caption, bool closeAfter, const QString& reason)
{
    bar_->setText(caption);
    // The message comes before accept(), so the window is still there as long as the message is
    // open. After a failure the window stays and only the caption line goes, ready for another
    // try.
    prompter_.tell(reason.isEmpty() ? caption : caption + u'\n' + reason,
                   closeAfter ? platform::MessageIcon::Information : platform::MessageIcon::Warning);
    if (closeAfter)
        accept();
    else
        bar_->hide();
}

// Returns only when the work is done, so callers may capture their local variables by reference
// and read the results afterwards without a lock.
void BackupRestoreWindow::runOffThread(const std::function<void()>& work)
{
    busy_ = true;
    for (QPushButton* b : {cmdDir_, cmdBackUp_, cmdResume_, cmdExit_})
        b->setEnabled(false);
    progress_->show();
    // The nested loop keeps the window painting and the progress bar moving; the disabled buttons
    // and busy_ keep a second job from starting inside it.
    QEventLoop loop;
    QThread* thread = QThread::create(work);
    // Connected before the start. The signal is raised on the worker and queued to this thread, so
    // a job that ends before exec() still stops the loop.
    connect(thread, &QThread::finished, &loop, &QEventLoop::quit);
    thread->start();
    loop.exec();
    // The finished signal comes shortly before the thread has really ended, and deleting a QThread
    // that still runs would abort the program.
    thread->wait();
    delete thread;
    progress_->hide();
    for (QPushButton* b : {cmdDir_, cmdBackUp_, cmdResume_, cmdExit_})
        b->setEnabled(true);
    busy_ = false;
}

void BackupRestoreWindow::backUp()
{
    if (!checkBackupFields())
        return;
    showBar(kWorking);
    // A copy taken on this thread, so the worker does not reach into db_.
    const platform::DbTarget target = db_.target();
    const QString file = platform::trimmedText(txt_[4]->text());
    common::WriteOutcome outcome;
    runOffThread([&] { outcome = backupDatabase(target, file); });
    for (const QString& warning : outcome.notices)
        prompter_.tell(warning, platform::MessageIcon::Warning);
    finish(outcome.ok ? kBackupDone : kBackupFailed, outcome.ok, outcome.refusal.message);
}

void BackupRestoreWindow::restore()
{
    if (!checkBackupFields())
        return;
    showBar(kWorking);
    const platform::DbTarget target = db_.target();
    const QString file = platform::trimmedText(txt_[4]->text());
    PreparedRestore prepared;
    // This first step only checks the file. The question follows it, so the user is asked about a
    // file that can be restored.
    runOffThread([&] { prepared = prepareRestore(target, file); });
    if (!prepared.ok) {
        finish(kRestoreFailed, false, prepared.reason);
        return;
    }
    if (!prompter_.confirm(kRestoreQuestion)) {
        discardPreparedRestore(prepared);
        bar_->hide();
        return;
    }
    busy_ = true;
    // The call itself stays on this thread because it closes and reopens db_; the lambda moves its
    // long steps to a worker.
    const common::WriteOutcome outcome =
        restoreDatabase(db_, prepared, [this](const std::function<void()>& step) { runOffThread(step); });
    busy_ = false;
    // Runs after success and failure alike, so that what the preparation left behind does not stay
    // beside the live file.
    discardPreparedRestore(prepared);
    for (const QString& warning : outcome.notices)
        prompter_.tell(warning, platform::MessageIcon::Warning);
    finish(outcome.ok ? kRestoreDone : kRestoreFailed, outcome.ok, outcome.refusal.message);
    // By now finish() has shown the result and accepted the window; an empty callback is skipped.
    if (outcome.ok && afterRestore_)
        afterRestore_();
}

} // namespace admin
