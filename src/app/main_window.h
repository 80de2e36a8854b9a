#pragma once

#include "admin/local_db.h"

#include "app/login_window.h"
#include "common/permissions.h"
#include "ui/window_registry.h"
#include "common/session.h"

#include <QList>
#include <QMainWindow>
#include <QMap>
#include <QPointer>
#include <functional>

class QAction;
class QComboBox;
class QFrame;
class QLabel;
class QLineEdit;
class QMenu;
class QPushButton;
class QTableWidget;
class QTimer;
class QTreeWidget;
class QTreeWidgetItem;

namespace platform {
class Db;
class Prompter;
}

namespace app {

struct MainCommand;
class FindPanel;

// Quarrow管理系统: the frame that stays open from the login until exit. Its
// menus, toolbar, workflow picture and query tree open the business windows
// by their names through the registry; it shows them per the logged-in
// user's permissions, announces unread notices and locks the workstation.
class MainWindow : public QMainWindow {
    Q_OBJECT
public:
    using EndProgram = std::function<void()>;
    using SoundPlayer = std::function<void(const QString& path)>;

    MainWindow(platform::Db& db, platform::Prompter& prompter, const WindowRegistry& registry,
               EndProgram endProgram, QWidget* parent = nullptr);

    // A successful login, also one that unlocks: the session is replaced
    // whole, the permissions and the query tree are built again for it.
    void logIn(const common::Session& session);
    const common::Session& session() const { return session_; }

    // "操作员：" and the user's name in the first status panel.
    void showOperator(const common::Session& session);
    QString operatorText() const;

    void applyFunctionPermissions();
    void fillQueryTree();
    const GrantedPages& grantedPages() const { return grantedPages_; }
    const FixedQueryItems& fixedQueryItems() const { return fixedQueryItems_; }
    int lastGrantedPage() const { return lastGrantedPage_; }

    // Runs one command of the command table by its name, as its menu item,
    // toolbar button or drop-down entry would.
    void runCommand(const QString& name);

    void lockMainWindow();
    bool isLocked() const { return locked_; }
    // The login window as the unlock prompt, beside the locked window.
    void showUnlockPrompt();

    // The unread-notice check and the refresh of the local copy that follows
    // it. Never throws: a lost connection waits for the next check.
    void checkUnreadNotices();
    // One second of the periodic check.
    void noticeTick();
    int noticeTicks() const { return noticeTicks_; }
    bool noticeIndicatorShown() const;
    void openUnreadNotices();
    void openMyMessages();
    // Plays a wave file `times` times, at least a second apart.
    void playWavFile(const QString& path, int times, int delayMs);

    void resetQueryPanel();
    void showDiagram(int index);
    void openHelp();

    // Closes every window the program opened, the last opened first, then
    // ends the program. A window whose user keeps its unsaved entry (No to
    // the question) stops it there: the program, the main window and the
    // windows not yet closed stay. With a save or write whose outcome is
    // still not known (the registry's book) it asks once more; quit anyway,
    // the outcome stays in the data root for the next run, as it stood
    // there since it became not known.
    void unloadAllWindows();
    // Once the user is in: what the last run kept not known is asked of the
    // server that ran it, and told.
    void tellWhatTheLastRunLeft();

    // Where the local copy of stock and stores lives; the sound output.
    void setLocalCopyPath(const QString& path) { localCopyPath_ = path; }
    void setSoundPlayer(SoundPlayer player) { soundPlayer_ = std::move(player); }
    void setLoginVersionCheck(LoginWindow::VersionCheck check) { loginVersionCheck_ = std::move(check); }

Q_SIGNALS:
    void noticeCheckRan(bool found);

protected:
    bool event(QEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void buildMenus();
    void buildToolbar();
    void buildWorkArea();
    void buildStatusBar();
    void setLockableEnabled(bool enabled);
    void hideEmptySubGroups();
    void openCommandWindow(const MainCommand& command);
    void openVisaTemplate();
    void openLink(const QString& key);
    void queryNodeClicked(QTreeWidgetItem* item);
    void completeUnlock(const common::Session& session);
    // The program's windows beside this one and the unlock prompt.
    QList<QWidget*> otherWindows() const;
    void releaseLockedWindows(bool sameUser);
    QList<QWidget*> trackNewWindows(const QList<QWidget*>& before);
    // A modeless window still open is brought to the front, not opened twice.
    bool raiseOpenWindow(const QString& name);
    void blink();
    void showClock();
    bool openWindow(const QString& name, const WindowProfile& profile);
    int grantingFunction(const QList<int>& functions) const;
    void labelClicked(int index);

    platform::Db& db_;
    platform::Prompter& prompter_;
    const WindowRegistry& registry_;
    EndProgram endProgram_;
    common::Session session_;
    GrantedPages grantedPages_{};
    FixedQueryItems fixedQueryItems_{};
    int lastGrantedPage_ = 0;

    QMap<QString, QAction*> actions_;     // menu items, groups, toolbar buttons, drop-down entries
    QMap<QString, QMenu*> subGroups_;
    QWidget* frame1_ = nullptr;
    QTreeWidget* tree_ = nullptr;
    FindPanel* findPanel_ = nullptr;
    QList<QPushButton*> workflowButtons_;
    QList<QLabel*> linkLabels_;
    QLabel* diagram_ = nullptr;
    QLabel* operator_ = nullptr;
    QLabel* date_ = nullptr;
    QLabel* time_ = nullptr;
    QLabel* myNews_ = nullptr;
    QLabel* noticeIndicator_ = nullptr;
    QTimer* noticeTimer_ = nullptr;
    QTimer* blinkTimer_ = nullptr;

    int noticeTicks_ = 1;
    bool noticeCheckPending_ = true;
    bool checking_ = false;
    bool locked_ = false;
    bool unloading_ = false;
    QString localCopyPath_;
    admin::LocalCopyRefresher localCopy_;
    SoundPlayer soundPlayer_;
    LoginWindow::VersionCheck loginVersionCheck_;
    QPointer<LoginWindow> unlockPrompt_;
    QList<QPointer<QWidget>> lockedWindows_;
    QList<QPointer<QWidget>> openedWindows_;
    QMap<QString, QPointer<QWidget>> modelessWindows_;  // by registry name
};

} // namespace app
