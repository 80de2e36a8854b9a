#include "platform/db/answer_watch.h"

#include "test_registry.h"

#include <QElapsedTimer>
#include <QTest>

#include <sys/socket.h>
#include <unistd.h>

#include <memory>

using platform::AnswerWatch;

namespace {

// Two ends of a local stream: a watch ends one, as it would a server's.
struct SocketPair {
    SocketPair() { QVERIFY(::socketpair(AF_UNIX, SOCK_STREAM, 0, fds) == 0); }
    ~SocketPair()
    {
        ::close(fds[0]);
        ::close(fds[1]);
    }
    int fds[2] = {-1, -1};
};

// How long until the watch ended its socket, or -1 within `patienceMs`.
qint64 msUntilEnded(const AnswerWatch& watch, const QElapsedTimer& since, qint64 patienceMs)
{
    while (since.elapsed() < patienceMs) {
        if (watch.ended())
            return since.elapsed();
        QTest::qSleep(5);
    }
    return -1;
}

} // namespace

class AnswerWatchTest : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void boundEndsTheCallWhateverWasWatchedBefore_data();
    void boundEndsTheCallWhateverWasWatchedBefore();
};

void AnswerWatchTest::boundEndsTheCallWhateverWasWatchedBefore_data()
{
    QTest::addColumn<qint64>("earlierBoundMs");
    QTest::addColumn<bool>("earlierStaysWatched");
    QTest::addColumn<int>("idleMsBefore");
    QTest::newRow("nothing watched before") << qint64(0) << false << 0;
    QTest::newRow("a longer bound still watched") << qint64(60000) << true << 0;
    QTest::newRow("a call without bound still watched") << qint64(0) << true << 0;
    // The thread woke for a bound whose call had come back and now sleeps
    // with nothing due.
    QTest::newRow("after the thread slept past a call already back") << qint64(150) << false << 400;
}

void AnswerWatchTest::boundEndsTheCallWhateverWasWatchedBefore()
{
    QFETCH(qint64, earlierBoundMs);
    QFETCH(bool, earlierStaysWatched);
    QFETCH(int, idleMsBefore);
    SocketPair earlierSocket;
    auto earlier = std::make_unique<AnswerWatch>(earlierSocket.fds[0], earlierBoundMs);
    if (!earlierStaysWatched)
        earlier.reset();
    QTest::qSleep(idleMsBefore);

    constexpr qint64 kBoundMs = 300;
    SocketPair socket;
    QElapsedTimer since;
    since.start();
    const AnswerWatch watch(socket.fds[0], kBoundMs);
    const qint64 endedAfter = msUntilEnded(watch, since, kBoundMs + 3000);
    QVERIFY2(endedAfter >= kBoundMs, qPrintable(QString::number(endedAfter)));
    // The ended socket reads as closed at once, as a blocked call sees it.
    char byte = 0;
    QCOMPARE(::recv(socket.fds[0], &byte, 1, MSG_DONTWAIT), ssize_t(0));
    if (earlier)
        QVERIFY(!earlier->ended());
}

QUARROW_TEST(AnswerWatchTest)
#include "answer_watch_test.moc"
