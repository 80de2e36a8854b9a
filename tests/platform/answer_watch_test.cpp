#include "platform/db/answer_watch.h"

#include "test_registry.h"

#include <QElapsedTimer>
#include <QTest>
#include <QThread>

#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <thread>

using platform::AnswerWatch;

namespace {

// Two ends of a local stream: the far one answers nothing unless told.
struct SocketPair {
    SocketPair() { QVERIFY(::socketpair(AF_UNIX, SOCK_STREAM, 0, fds) == 0); }
    ~SocketPair()
    {
        ::close(fds[0]);
        ::close(fds[1]);
    }
    int fds[2] = {-1, -1};
};

} // namespace

class AnswerWatchTest : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void waitEndsAtTheBoundOrTheGiveUp_data();
    void waitEndsAtTheBoundOrTheGiveUp();
    void answerEndsTheWaitAndRowsRenewIt();
};

void AnswerWatchTest::waitEndsAtTheBoundOrTheGiveUp_data()
{
    QTest::addColumn<qint64>("boundMs");
    QTest::addColumn<int>("giveUpAtMs");   // -1: nobody gives up
    QTest::newRow("nothing answers: the bound") << qint64(300) << -1;
    QTest::newRow("given up long before the bound") << qint64(60000) << 200;
    QTest::newRow("given up without a bound") << qint64(0) << 200;
}

// A server that keeps the link open and answers nothing holds the wait no
// longer than its bound, or than the user lets it; each wait after is over
// at once.
void AnswerWatchTest::waitEndsAtTheBoundOrTheGiveUp()
{
    QFETCH(qint64, boundMs);
    QFETCH(int, giveUpAtMs);
    SocketPair link;
    AnswerWatch watch(boundMs);
    std::thread user;
    if (giveUpAtMs >= 0)
        user = std::thread([&watch, giveUpAtMs] {
            QThread::msleep(giveUpAtMs);
            watch.giveUp();
        });
    QElapsedTimer since;
    since.start();
    QVERIFY(!watch.waitFor(link.fds[0], POLLIN));
    const qint64 waited = since.elapsed();
    if (user.joinable())
        user.join();
    const qint64 expected = giveUpAtMs >= 0 ? giveUpAtMs : boundMs;
    QVERIFY2(waited >= expected - 20 && waited < expected + 2000, qPrintable(QString::number(waited)));
    QVERIFY(watch.ended());
    QCOMPARE(watch.givenUp(), giveUpAtMs >= 0);
    since.restart();
    QVERIFY(!watch.waitFor(link.fds[0], POLLIN));
    QVERIFY(since.elapsed() < 100);
}

// An answer ends the wait at once; a long read's rows, each renewing the
// watch, are waited for past the bound counted from the first.
void AnswerWatchTest::answerEndsTheWaitAndRowsRenewIt()
{
    SocketPair link;
    constexpr qint64 kBoundMs = 400;
    AnswerWatch watch(kBoundMs);
    QElapsedTimer since;
    since.start();
    for (int row = 0; row < 4; ++row) {
        std::thread server([&link] {
            QThread::msleep(250);
            const char byte = 'r';
            QCOMPARE(::write(link.fds[1], &byte, 1), ssize_t(1));
        });
        QVERIFY(watch.waitFor(link.fds[0], POLLIN));
        server.join();
        char byte = 0;
        QCOMPARE(::read(link.fds[0], &byte, 1), ssize_t(1));
        watch.renew();
    }
    QVERIFY(since.elapsed() > kBoundMs);
    QVERIFY(!watch.ended());
}

QUARROW_TEST(AnswerWatchTest)
#include "answer_watch_test.moc"
