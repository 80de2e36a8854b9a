#include "file_mode.h"
#include "test_registry.h"

#include "platform/db/db.h"
#include "platform/paths.h"
#include "platform/secret.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

#include <sys/inotify.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// Which of the watched events each file of a folder went through.
class FolderWatch {
public:
    explicit FolderWatch(const QString& folder)
        : fd_(inotify_init1(IN_NONBLOCK | IN_CLOEXEC))
    {
        inotify_add_watch(fd_, QFile::encodeName(folder).constData(), IN_CREATE | IN_ATTRIB);
    }
    ~FolderWatch() { ::close(fd_); }

    // The events of the file so far, or'ed together.
    uint32_t eventsOf(const QString& name)
    {
        alignas(inotify_event) char buffer[4096];
        ssize_t got = 0;
        while ((got = ::read(fd_, buffer, sizeof buffer)) > 0) {
            for (char* at = buffer; at < buffer + got;) {
                const auto* event = reinterpret_cast<const inotify_event*>(at);
                if (event->len > 0)
                    events_[QFile::decodeName(event->name)] |= event->mask;
                at += sizeof(inotify_event) + event->len;
            }
        }
        return events_.value(name);
    }

private:
    int fd_;
    QHash<QString, uint32_t> events_;
};

} // namespace

// What the program writes for itself is its owner's alone, whatever the
// umask says for the files a user exports.
class PrivateFilesTest : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void initTestCase() { oldMask_ = ::umask(022); }
    void cleanupTestCase() { ::umask(oldMask_); }
    void dataRootIsItsOwnersAlone();
    void keyIsPrivateFromItsCreation();
    void databaseAndItsJournalsArePrivate();

private:
    mode_t oldMask_ = 0;
};

void PrivateFilesTest::dataRootIsItsOwnersAlone()
{
    QTemporaryDir dir;
    const QByteArray before = qgetenv("QUARROW_DATA_ROOT");
    const QString fresh = dir.filePath("home/.local/quarrow");
    qputenv("QUARROW_DATA_ROOT", QFile::encodeName(fresh));
    QCOMPARE(platform::AppPaths::dataRoot(), fresh);
    QCOMPARE(modeOf(fresh), 0700);
    // The folders above are the user's own business.
    QCOMPARE(modeOf(dir.filePath("home")), 0755);

    // One an older version made open to all is closed at the next start.
    const QString older = dir.filePath("older");
    QVERIFY(QDir().mkdir(older));
    QCOMPARE(modeOf(older), 0755);
    qputenv("QUARROW_DATA_ROOT", QFile::encodeName(older));
    platform::AppPaths::dataRoot();
    QCOMPARE(modeOf(older), 0700);
    qputenv("QUARROW_DATA_ROOT", before);
}

void PrivateFilesTest::keyIsPrivateFromItsCreation()
{
    QTemporaryDir dir;
    const QString key = dir.filePath("installation.key");
    FolderWatch watch(dir.path());
    const QString sealed = platform::protectSecret("口令", key);
    QVERIFY(watch.eventsOf("installation.key") & IN_CREATE);
    QCOMPARE(modeOf(key), 0600);
    // Made so, not narrowed afterwards: for a moment it would have been
    // readable by anyone.
    QCOMPARE(watch.eventsOf("installation.key") & IN_ATTRIB, 0u);
    QCOMPARE(platform::unprotectSecret(sealed, key), QString("口令"));

    // A broken key is replaced by a private one.
    QFile broken(key);
    QVERIFY(broken.open(QIODevice::WriteOnly | QIODevice::Truncate));
    broken.write("short");
    broken.close();
    QVERIFY(broken.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ReadGroup | QFile::ReadOther));
    const QString again = platform::protectSecret("口令", key);
    QCOMPARE(modeOf(key), 0600);
    QCOMPARE(platform::unprotectSecret(again, key), QString("口令"));
}

void PrivateFilesTest::databaseAndItsJournalsArePrivate()
{
    QTemporaryDir dir;
    platform::DbTarget target;
    target.sqlitePath = dir.filePath("quarrow.db");
    {
        platform::Db db(target);
        QVERIFY(db.open());
        db.exec("CREATE TABLE t (x INTEGER)");
        db.exec("INSERT INTO t VALUES (1)");
        QCOMPARE(modeOf(target.sqlitePath), 0600);
        QCOMPARE(modeOf(target.sqlitePath + "-wal"), 0600);
        QCOMPARE(modeOf(target.sqlitePath + "-shm"), 0600);
    }
    // An existing file is opened as it is.
    platform::Db again(target);
    QVERIFY(again.open());
    QCOMPARE(again.scalar("SELECT x FROM t").toInt(), 1);
}

QUARROW_TEST(PrivateFilesTest)
#include "private_files_test.moc"
