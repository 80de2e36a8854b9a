#include "app/connection_opener.h"

#include "app/connection_settings_dialog.h"
#include "common/outcome_book.h"
#include "platform/db/connection_failure.h"
#include "platform/db/db.h"
#include "platform/prompter.h"
#include "ui/server_wait_dialog.h"

#include <QDialog>
#include <QFile>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QScopeGuard>
#include <QThread>
#include <QTimer>
#include <QVBoxLayout>

namespace app {

namespace {

// What the window of a lost server answers besides its close (Rejected).
enum LostServerChoice { kRetryChosen = 2, kLeaveChosen = 3 };

// The window of a lost server: why, 重试 and 退出, and no settings. Closing
// it goes back to the program with the server still away.
int askAboutLostServer(platform::Prompter& prompter, const QString& why)
{
    QDialog window;
    window.setObjectName(ConnectionOpener::kLostServerWindow);
    window.setWindowTitle(ConnectionOpener::kLostServerWindow);
    auto* text = new QLabel(QStringLiteral("与数据库服务器的连接已中断，暂时连接不上。\n%1\n\n"
                                           "“重试”再连接一次；关闭本窗口回到程序，已输入的内容仍在窗口中，"
                                           "服务器恢复后再保存；“退出”结束程序，未保存的单据会先询问。")
                                .arg(why));
    text->setObjectName(QStringLiteral("LblFailure"));
    text->setWordWrap(true);
    auto* retry = new QPushButton(ConnectionOpener::kRetry);
    retry->setObjectName(QStringLiteral("CmdRetry"));
    retry->setDefault(true);
    auto* leave = new QPushButton(ConnectionOpener::kLeave);
    leave->setObjectName(QStringLiteral("CmdLeave"));
    QObject::connect(retry, &QPushButton::clicked, &window, [&window] { window.done(kRetryChosen); });
    QObject::connect(leave, &QPushButton::clicked, &window, [&window] { window.done(kLeaveChosen); });
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(retry);
    buttons->addWidget(leave);
    auto* layout = new QVBoxLayout(&window);
    layout->addWidget(text);
    layout->addLayout(buttons);
    return prompter.runDialog(window);
}

} // namespace

struct ConnectionOpener::State {
    platform::Prompter& prompter;
    QString settingsPath;
    QString keyFile;
    std::function<void()> endProgram;
    std::function<void()> leaveSession;
    ServerSettings settings;
    int attempts = 0;
    // The user closed the window of a lost server in the action that runs
    // now (a window reading its lists as it opens): the rest of it tries
    // the server quietly and asks no more; the next action asks again.
    std::shared_ptr<bool> closedThisTurn = std::make_shared<bool>(false);
    // 退出 was chosen and the program's leaving waits for the action that
    // met the lost server to end: meanwhile the server is tried quietly.
    std::shared_ptr<bool> leaving = std::make_shared<bool>(false);

    bool showSettingsWindow(const QString& failure = {});
    platform::DbTarget target() const { return settings.target(serverCertificateFile(settingsPath)); }
    bool tryOpen(platform::Db& db);
    QString failureOf(const platform::Db& db) const { return connectionFailureText(db.target(), db.lastError()); }
    bool openAtStart(platform::Db& db);
    bool reopenInSession(platform::Db& db);
    void leaveOnceTheActionEnds();
};

ConnectionOpener::ConnectionOpener(platform::Prompter& prompter, QString settingsPath, QString keyFile,
                                   std::function<void()> endProgram, std::function<void()> leaveSession)
    : state_(std::make_shared<State>(State{prompter, std::move(settingsPath), std::move(keyFile),
                                           std::move(endProgram), std::move(leaveSession), {}, 0}))
{
}

const ServerSettings& ConnectionOpener::settings() const
{
    return state_->settings;
}

int ConnectionOpener::attempts() const
{
    return state_->attempts;
}

void ConnectionOpener::readSettings()
{
    State& s = *state_;
    if (!QFile::exists(s.settingsPath)) {
        s.settings = embeddedSettings();
        return;
    }
    readServerSettings(s.settingsPath, s.keyFile, s.settings);
    if (!s.settings.isIncomplete())
        return;
    s.prompter.inform(QStringLiteral("提示"), QStringLiteral("服务器地址不能为空！请检查！！"),
                      platform::MessageIcon::Information);
    s.showSettingsWindow();
    if (!readServerSettings(s.settingsPath, s.keyFile, s.settings))
        s.settings = embeddedSettings();
}

// True when the user saved new settings.
bool ConnectionOpener::State::showSettingsWindow(const QString& failure)
{
    ConnectionSettingsDialog dialog(settings, settingsPath, keyFile, prompter);
    dialog.showFailure(failure);
    if (prompter.runDialog(dialog) != QDialog::Accepted)
        return false;
    settings = dialog.settings();
    return true;
}

std::unique_ptr<platform::Db> ConnectionOpener::open()
{
    auto db = std::make_unique<platform::Db>(state_->target());
    // The first connection too: a pooler that lets it in and then keeps it
    // waiting is shown as any wait, and may be given up.
    db->setWaitHost(common::showServerWait);
    if (!state_->openAtStart(*db))
        return nullptr;
    db->setReopenHandler([state = state_](platform::Db& dropped) { return state->reopenInSession(dropped); });
    return db;
}

bool ConnectionOpener::State::tryOpen(platform::Db& db)
{
    ++attempts;
    db.retarget(target());
    if (db.open()) {
        attempts = 0;
        return true;
    }
    qWarning("database connection not opened: %s", qPrintable(db.lastError()));
    return false;
}

// After the third failure in a row the window still comes, and settings
// saved there are tried: only its cancel ends the program.
bool ConnectionOpener::State::openAtStart(platform::Db& db)
{
    while (!tryOpen(db)) {
        const bool saved = showSettingsWindow(failureOf(db));
        if (attempts >= kMaxAttempts && !saved) {
            prompter.tell(QStringLiteral("请检查IP地址或域名输入是否准确;服务器是否开启！"));
            attempts = 0;
            endProgram();
            return false;
        }
    }
    return true;
}

bool ConnectionOpener::State::reopenInSession(platform::Db& db)
{
    if (*closedThisTurn || *leaving) {
        const bool opened = tryOpen(db);
        if (opened)
            attempts = 0;
        return opened;
    }
    while (!tryOpen(db)) {
        // The server answers; a pooler between lends sessions out: no
        // window of a lost server to wait for it, the refused action says why.
        if (platform::connectionFailure(db.target(), db.lastError()) == platform::ConnectionFailure::SessionNotKept) {
            attempts = 0;
            return false;
        }
        switch (askAboutLostServer(prompter, failureOf(db))) {
        case kRetryChosen:
            continue;
        case kLeaveChosen:
            attempts = 0;
            leaveOnceTheActionEnds();
            return false;
        default:
            attempts = 0;
            *closedThisTurn = true;
            QTimer::singleShot(0, [closed = std::weak_ptr<bool>(closedThisTurn)] {
                if (const std::shared_ptr<bool> flag = closed.lock())
                    *flag = false;
            });
            return false;
        }
    }
    return true;
}

namespace {

// Runs `step` once the event loop is back at `level` or below: after the
// message boxes and questions the action opened meanwhile are answered.
void runBackAtLoopLevel(int level, std::function<void()> step)
{
    constexpr int kLookAgainMs = 50;
    const bool deeper = QThread::currentThread()->loopLevel() > level;
    QTimer::singleShot(deeper ? kLookAgainMs : 0, [level, step = std::move(step)]() mutable {
        if (QThread::currentThread()->loopLevel() > level)
            runBackAtLoopLevel(level, std::move(step));
        else
            step();
    });
}

} // namespace

// 退出 leaves as the main window's 退出 does, but only once the action that
// met the lost server is over (its refusal told, the question it was asking
// answered): from inside it the window asking would keep itself, and
// nothing would end. What that action leaves not known is asked about
// once, as the program ends, not by the action on its way too. Until then the server is tried quietly, the user
// having chosen to leave; a leaving he stops (an entry kept) asks again at
// the next action.
void ConnectionOpener::State::leaveOnceTheActionEnds()
{
    if (!leaveSession || *leaving)
        return;
    *leaving = true;
    // Chosen from now until the leave is over, however it ends: the step
    // holds it, and lets it go once it has run, or unrun as it goes.
    auto chosen = std::make_shared<common::OutcomeBook::EndChosen>();
    runBackAtLoopLevel(QThread::currentThread()->loopLevel(),
                       [leave = leaveSession, flag = std::weak_ptr<bool>(leaving), chosen]() mutable {
                           const auto over = qScopeGuard([&chosen] { chosen.reset(); });
                           leave();
                           if (const std::shared_ptr<bool> leaving = flag.lock())
                               *leaving = false;
                       });
}

} // namespace app
