#include "admin/user_records.h"
#include "app/application.h"
#include "ui/window_registry.h"
#include "common/session.h"
#include "monkey.h"
#include "every_window.h"
#include "scripted_prompter.h"
#include "test_db.h"
#include "test_registry.h"

#include <QApplication>
#include <QDialog>
#include <QDir>
#include <QPointer>
#include <QTemporaryDir>
#include <QTest>
#include <cstdio>

// Every window the program opens by name, built on a seeded database with
// the superuser logged in, takes a few hundred random clicks and keys. It
// passes when nothing crashes, the sanitizers say nothing and no dialog
// came up behind the prompter's back.
//
// The seed is printed before each window. To repeat a run:
//   QUARROW_MONKEY_SEED=<seed> tests_monkey WindowMonkeyTest everyWindowSurvivesRandomInput:<window name>
// QUARROW_MONKEY_SEED=random draws a new seed; QUARROW_MONKEY_EVENTS sets the
// number of events per window. QUARROW_MONKEY_SHARD=k/n plays the k-th of n
// shares of the windows (CTest runs the shares side by side).

namespace {

constexpr int kDefaultEvents = 150;
constexpr quint32 kDefaultSeed = 20240315;

// 恢复 restores a backup and then starts the program anew: here that would
// start this test binary again.
const QStringList kAvoided = {QStringLiteral("CmdResume")};

quint32 baseSeed()
{
    static const quint32 seed = [] {
        const QByteArray given = qgetenv("QUARROW_MONKEY_SEED");
        if (given == "random")
            return QRandomGenerator::global()->generate();
        bool ok = false;
        const quint32 number = given.toUInt(&ok);
        return ok ? number : kDefaultSeed;
    }();
    return seed;
}

// Stable across runs and builds (qHash is salted per process).
quint32 windowSeed(const QString& name)
{
    quint32 hash = 2166136261u;
    for (const char byte : name.toUtf8()) {
        hash ^= quint8(byte);
        hash *= 16777619u;
    }
    return hash ^ baseSeed();
}

int eventsPerWindow()
{
    const int events = qEnvironmentVariableIntValue("QUARROW_MONKEY_EVENTS");
    return events > 0 ? events : kDefaultEvents;
}

// Closes what is left as the user would, then makes sure it is gone.
void closeWindow(QPointer<QWidget>& window)
{
    if (window)
        window->close();
    QCoreApplication::processEvents();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    delete window.data();
}

} // namespace

class WindowMonkeyTest : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void everyWindowSurvivesRandomInput_data();
    void everyWindowSurvivesRandomInput();
};

void WindowMonkeyTest::everyWindowSurvivesRandomInput_data()
{
    every_window::addEveryWindowRows();
}

void WindowMonkeyTest::everyWindowSurvivesRandomInput()
{
    QFETCH(QString, name);
    const quint32 seed = windowSeed(name);
    const QString rerun = QStringLiteral("QUARROW_MONKEY_SEED=%1, window %2 (window seed %3)")
                              .arg(baseSeed()).arg(name).arg(seed);
    std::printf("monkey: %s\n", qPrintable(rerun));
    std::fflush(stdout);

    TestDb t(TestDb::Content::Seeded);
    common::Session session = every_window::logInSuperuser(t.db());
    QTemporaryDir scratch;
    const QString oldCurrent = QDir::currentPath();
    QDir::setCurrent(scratch.path());  // a relative path typed into a field lands here

    Monkey monkey(seed, kAvoided);
    ScriptedPrompter prompter;
    prompter.answerAnything(seed, scratch.path(), [&monkey](QDialog& dialog) { return monkey.playDialog(dialog); });
    app::WindowRegistry registry;
    app::registerAllWindows(registry, prompter);
    app::WindowContext context{session, t.db(), prompter, nullptr};

    // A window closed by the input (Esc, 退出) is opened again until the
    // events are spent.
    int left = eventsPerWindow();
    for (int opened = 0; left > 0 && opened < 30; ++opened) {
        QPointer<QWidget> window = registry.create(name, context);
        if (!window)
            break;  // refused, and said why through the prompter
        window->show();
        QApplication::setActiveWindow(window);
        left -= std::max(1, monkey.play(window, left));
        closeWindow(window);
    }
    QDir::setCurrent(oldCurrent);
    const QStringList said = prompter.transcript().mid(std::max<qsizetype>(0, prompter.transcript().size() - 5));
    QVERIFY2(monkey.faults().isEmpty(),
             qPrintable(monkey.faults().join(u'\n') + QStringLiteral("\nrerun: ") + rerun + QStringLiteral("\nlast said: ")
                        + said.join(QStringLiteral(" / "))));
}

QUARROW_TEST(WindowMonkeyTest)
#include "window_monkey_test.moc"
