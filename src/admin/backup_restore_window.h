#pragma once

#include <QDialog>
#include <functional>

class QLineEdit;
class QProgressBar;
class QPushButton;

namespace platform {
class Db;
class Prompter;
}

namespace admin {

// 数据库备份与恢复: a full backup of the program's database into one file,
// or its restore from such a file. The job runs off the interface thread
// behind a progress bar; a restore checks the file first and asks before it
// replaces anything. Both jobs always act on the program's own database.
class BackupRestoreWindow : public QDialog {
    Q_OBJECT
public:
    enum Mode { Backup = 1, Restore = 2 };

    // `afterRestore` runs once the database was replaced and the window
    // closed: the program starts again on the restored data.
    BackupRestoreWindow(platform::Db& db, platform::Prompter& prompter, int mode, std::function<void()> afterRestore,
                        QWidget* parent = nullptr);

    void reject() override;

protected:
    void closeEvent(QCloseEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void chooseTarget();
    bool checkBackupFields();
    void backUp();
    void restore();
    void showBar(const QString& caption);
    void finish(const QString& caption, bool closeAfter, const QString& reason = {});
    void runOffThread(const std::function<void()>& work);

    platform::Db& db_;
    platform::Prompter& prompter_;
    int mode_;
    std::function<void()> afterRestore_;
    bool busy_ = false;
    QLineEdit* txt_[5] = {};
    QPushButton* cmdDir_;
    QPushButton* cmdBackUp_;
    QPushButton* cmdResume_;
    QPushButton* cmdExit_;
    QPushButton* bar_;
    QProgressBar* progress_;
};

} // namespace admin
