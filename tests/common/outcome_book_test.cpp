#include "common/outcome_book.h"
#include "common/store_transaction.h"
#include "platform/paths.h"
#include "scripted_prompter.h"
#include "small_disk.h"
#include "test_db.h"
#include "test_registry.h"

#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLockFile>
#include <QRegularExpression>
#include <QScopeGuard>
#include <QTemporaryDir>
#include <QTest>
#include <QUuid>
#include <memory>

using common::OutcomeBook;

namespace {

const QString kWindow = QStringLiteral("供应商(无合同)付款管理");

// The text a lost transaction is kept by: a server nobody here runs, so
// that its fate stays not known wherever it is asked. The tests of the
// file ask no server (theirs is away): what one that answers says of it
// has a test of its own.
QString lostTransaction(int n)
{
    return QStringLiteral("%1:00ab:cd01@99/00000001/42/16384/1700000000000000").arg(900 + n);
}

QDateTime sentAt(int n)
{
    return QDateTime(QDate(2024, 3, 1), QTime(14, 30)).addSecs(60 * n);
}

// A payment whose save was not known, as a window gives it over.
common::KeptOutcome keptPayment(platform::Db& db, int n)
{
    common::KeptOutcome kept;
    kept.window = kWindow;
    kept.caption = kWindow;
    kept.pending = common::unsettledCommit(db, lostTransaction(n));
    kept.pending.number = QStringLiteral("FK24030100%1").arg(n);
    kept.pending.numberDrawn = true;
    kept.at = sentAt(n);
    return kept;
}

// The same as a run that has ended left it in the file.
QJsonObject leftByAnEndedRun(const QString& run, int n, const QString& transaction)
{
    return {{QStringLiteral("run"), run},
            {QStringLiteral("window"), kWindow},
            {QStringLiteral("entry"), QStringLiteral("unsettledWrite:")},
            {QStringLiteral("caption"), kWindow},
            {QStringLiteral("key"), QString()},
            {QStringLiteral("save"), true},
            {QStringLiteral("fields"), QStringLiteral("payment %1").arg(n)},
            {QStringLiteral("level"), 0},
            {QStringLiteral("at"), sentAt(n).toString(Qt::ISODate)},
            {QStringLiteral("number"), QStringLiteral("FK24030100%1").arg(n)},
            {QStringLiteral("toldAs"), QString()},
            {QStringLiteral("numberDrawn"), true},
            {QStringLiteral("transaction"), QStringLiteral("{\"id\":\"%1\"}").arg(transaction)}};
}

QString lineOf(int n)
{
    return common::kKeptSaveLine.arg(common::kKeptWhere.arg(kWindow, sentAt(n).toString(QStringLiteral("MM-dd HH:mm"))));
}

// What an ended run left: `count` payments not known, written as the file.
void leaveInTheFile(int count)
{
    const QString run = QUuid::createUuid().toString(QUuid::WithoutBraces);
    QJsonArray entries;
    for (int n = 1; n <= count; ++n)
        entries.append(leftByAnEndedRun(run, n, lostTransaction(n)));
    QFile file(OutcomeBook::nextRunFile());
    if (!file.open(QIODevice::WriteOnly) || file.write(QJsonDocument(entries).toJson()) < 0)
        qFatal("the file of the last run not written");
}

int entriesInTheFile()
{
    QFile file(OutcomeBook::nextRunFile());
    return file.open(QIODevice::ReadOnly) ? int(QJsonDocument::fromJson(file.readAll()).array().size()) : 0;
}

QStringList besideFiles()
{
    return QDir(platform::AppPaths::dataRoot())
        .entryList({QStringLiteral("unsettled-writes-damaged-*")}, QDir::Files);
}

enum class Spoilt { DiskFull, FolderInItsPlace };
enum class Damage { CutShort, EntryOfNoTransaction };

} // namespace

Q_DECLARE_METATYPE(Spoilt)
Q_DECLARE_METATYPE(Damage)

// The book of saves not known is as good as its promise to remember them
// after the program ends.
class OutcomeBookTest : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void init();
    void outcomeTheFileCannotHoldIsToldAtOnce_data();
    void outcomeTheFileCannotHoldIsToldAtOnce();
    void damagedFileIsToldAndWhatCanBeReadTaken_data();
    void damagedFileIsToldAndWhatCanBeReadTaken();
    void linkInTheFilesPlaceIsNeitherReadNorWritten();
    void longListIsToldShortAndWholeInTheLog();
    void outcomesTheServerCannotTellAreClosedOnceLookedUp_data();
    void outcomesTheServerCannotTellAreClosedOnceLookedUp();
};

void OutcomeBookTest::init()
{
    QDir(OutcomeBook::nextRunFile()).removeRecursively();
    QFile::remove(OutcomeBook::nextRunFile());
    for (const QString& name : besideFiles())
        QFile::remove(QDir(platform::AppPaths::dataRoot()).filePath(name));
}

void OutcomeBookTest::outcomeTheFileCannotHoldIsToldAtOnce_data()
{
    QTest::addColumn<Spoilt>("spoilt");
    QTest::newRow("data root's disk full") << Spoilt::DiskFull;
    QTest::newRow("a folder where the file goes") << Spoilt::FolderInItsPlace;
}

// A payment's save is not known and the file cannot take it: the clerk is
// told at once that it will not be remembered once the program ends, and
// quitting says so, not that it will be. Once the file can be written
// again, the next write keeps it, and quitting says it is remembered.
void OutcomeBookTest::outcomeTheFileCannotHoldIsToldAtOnce()
{
    QFETCH(Spoilt, spoilt);
    const QByteArray root = qgetenv("QUARROW_DATA_ROOT");
    const auto rootBack = qScopeGuard([&root] { qputenv("QUARROW_DATA_ROOT", root); });
    std::unique_ptr<SmallDisk> disk;
    if (spoilt == Spoilt::DiskFull) {
        disk = std::make_unique<SmallDisk>(64 * 1024);
        if (!disk->mounted())
            QSKIP(SmallDisk::why());
        qputenv("QUARROW_DATA_ROOT", QFile::encodeName(disk->path()));
        QVERIFY(disk->fill());
    } else {
        QVERIFY(QDir().mkpath(OutcomeBook::nextRunFile()));
    }
    TestDb t;
    platform::Db away(t.target());
    ScriptedPrompter prompter;
    {
        OutcomeBook book(away, prompter);
        prompter.expectInform(QStringLiteral("无法记入"))
            .expectAsk(QStringLiteral("没能记入"), false);
        book.keep(keptPayment(away, 1));
        QVERIFY(!book.mayEndProgram());
        QVERIFY2(prompter.done(), qPrintable(prompter.pending()));
        QVERIFY2(prompter.transcript().first().contains(lineOf(1)), qPrintable(prompter.transcript().join(u'/')));

        if (disk)
            QVERIFY(QFile::remove(disk->filePath(QStringLiteral(".filler"))));
        else
            QVERIFY(QDir(OutcomeBook::nextRunFile()).removeRecursively());
        prompter.expectAsk(common::kEndWhileNotKnown.section(u'\n', 2, 2), true);
        QVERIFY(book.mayEndProgram());
        QVERIFY2(prompter.done(), qPrintable(prompter.pending()));
    }
    QVERIFY(QFileInfo(OutcomeBook::nextRunFile()).isFile());
}

void OutcomeBookTest::damagedFileIsToldAndWhatCanBeReadTaken_data()
{
    QTest::addColumn<Damage>("damage");
    QTest::addColumn<QString>("told");
    QTest::newRow("cut short") << Damage::CutShort << QStringLiteral("已经损坏：能读出的 3 项");
    QTest::newRow("an entry naming no transaction") << Damage::EntryOfNoTransaction << QStringLiteral("中有 1 项无法读出");
}

// An ended run left four payments not known; the file lost its last bytes,
// or one entry names no transaction of this program. The next start tells
// that the file is damaged, keeps it beside as it was, and takes and tells
// the three it can read; the file then holds those three.
void OutcomeBookTest::damagedFileIsToldAndWhatCanBeReadTaken()
{
    QFETCH(Damage, damage);
    QFETCH(QString, told);
    const QString run = QUuid::createUuid().toString(QUuid::WithoutBraces);
    QJsonArray entries;
    for (int n = 1; n <= 4; ++n)
        entries.append(leftByAnEndedRun(run, n,
                                        damage == Damage::EntryOfNoTransaction && n == 4 ? QStringLiteral("DROP TABLE")
                                                                                         : lostTransaction(n)));
    QByteArray bytes = QJsonDocument(entries).toJson(QJsonDocument::Compact);
    if (damage == Damage::CutShort)
        bytes.chop(40);
    QFile file(OutcomeBook::nextRunFile());
    QVERIFY(file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size());
    file.close();

    TestDb t;
    platform::Db away(t.target());
    ScriptedPrompter prompter;
    // Told with the file's lock let go: the message on screen holds no
    // other program of the data root off the file.
    bool lockFreeWhileTold = false;
    prompter
        .expectInform(told,
                      [&] {
                          QLockFile other(OutcomeBook::nextRunFile() + QStringLiteral(".lock"));
                          lockFreeWhileTold = other.tryLock(0);
                      })
        .expectInform(common::kStillNotKnownFromLastRun.section(u'\n', 0, 0));
    OutcomeBook book(away, prompter);
    book.takeFromLastRun();
    QVERIFY2(prompter.done(), qPrintable(prompter.pending()));
    QVERIFY(lockFreeWhileTold);
    for (int n = 1; n <= 3; ++n)
        QVERIFY2(prompter.transcript().last().contains(lineOf(n)), qPrintable(prompter.transcript().last()));

    const QStringList beside = besideFiles();
    QCOMPARE(beside.size(), 1);
    QVERIFY2(prompter.transcript().first().contains(beside.first()), qPrintable(prompter.transcript().first()));
    QFile kept(QDir(platform::AppPaths::dataRoot()).filePath(beside.first()));
    QVERIFY(kept.open(QIODevice::ReadOnly));
    QCOMPARE(kept.readAll(), bytes);
    QVERIFY(file.open(QIODevice::ReadOnly));
    const QJsonArray now = QJsonDocument::fromJson(file.readAll()).array();
    QCOMPARE(now.size(), 3);
}

// The file's name leads, by a link, to a file outside the data root. The
// next start does not read what it leads to (told, as a file that cannot
// be read), and a payment not known is not written through it (told at
// once that it will not be remembered): the file outside stays as it was.
void OutcomeBookTest::linkInTheFilesPlaceIsNeitherReadNorWritten()
{
    QTemporaryDir outside;
    const QString target = outside.filePath(QStringLiteral("elsewhere.json"));
    leaveInTheFile(1);
    QVERIFY(QFile::rename(OutcomeBook::nextRunFile(), target));
    QVERIFY(QFile::link(target, OutcomeBook::nextRunFile()));
    QFile before(target);
    QVERIFY(before.open(QIODevice::ReadOnly));
    const QByteArray bytes = before.readAll();

    TestDb t;
    platform::Db away(t.target());
    ScriptedPrompter prompter;
    OutcomeBook book(away, prompter);
    prompter.expectInform(common::kKeptFileUnreadable.section(u'（', 0, 0).arg(QDir::toNativeSeparators(OutcomeBook::nextRunFile())));
    book.takeFromLastRun();
    QVERIFY2(prompter.done(), qPrintable(prompter.pending()));
    prompter.expectInform(QStringLiteral("无法记入"));
    book.keep(keptPayment(away, 2));
    QVERIFY2(prompter.done(), qPrintable(prompter.pending()));

    QVERIFY(QFileInfo(OutcomeBook::nextRunFile()).isSymLink());
    QFile after(target);
    QVERIFY(after.open(QIODevice::ReadOnly));
    QCOMPARE(after.readAll(), bytes);
    QVERIFY(QFile::remove(OutcomeBook::nextRunFile()));
}

// An ended run left two hundred not known. The clerk is told the first
// few and how many more; the log holds every one.
void OutcomeBookTest::longListIsToldShortAndWholeInTheLog()
{
    leaveInTheFile(200);
    TestDb t;
    platform::Db away(t.target());
    ScriptedPrompter prompter;
    OutcomeBook book(away, prompter);
    QTest::ignoreMessage(QtWarningMsg,
                         QRegularExpression(QStringLiteral("^200 outcomes not known.*")
                                                + QRegularExpression::escape(lineOf(200)) + u'$',
                                            QRegularExpression::DotMatchesEverythingOption));
    prompter.expectInform(common::kStillNotKnownFromLastRun.section(u'\n', 0, 0));
    book.takeFromLastRun();
    QVERIFY2(prompter.done(), qPrintable(prompter.pending()));
    const QString told = prompter.transcript().last();
    QVERIFY2(told.contains(lineOf(common::kLinesTold)) && !told.contains(lineOf(common::kLinesTold + 1)), qPrintable(told));
    QVERIFY2(told.contains(common::kKeptMoreLines.arg(200 - common::kLinesTold)), qPrintable(told));
    QVERIFY2(told.size() < 2000, qPrintable(QString::number(told.size())));
    QCOMPARE(entriesInTheFile(), 200);
}

void OutcomeBookTest::outcomesTheServerCannotTellAreClosedOnceLookedUp_data()
{
    QTest::addColumn<bool>("looked");
    QTest::addColumn<int>("keptInTheFile");
    QTest::newRow("是: looked up") << true << 0;
    QTest::newRow("否: kept") << false << 2;
}

// An ended run left two payments not known; the server that answers now
// is not the one that ran them. After the login the clerk is told so, why
// and what to do, and asked whether he has looked them up: 是 closes them,
// 否 keeps them, for this run's end and the next start to ask again; the
// same run does not ask again.
void OutcomeBookTest::outcomesTheServerCannotTellAreClosedOnceLookedUp()
{
    if (TestDb::backend() != platform::Backend::PostgreSQL)
        QSKIP("a server that answers for a lost COMMIT is PostgreSQL (OutcomeBookTest_pg)");
    QFETCH(bool, looked);
    QFETCH(int, keptInTheFile);
    leaveInTheFile(2);
    TestDb t;
    ScriptedPrompter prompter;
    OutcomeBook book(t.db(), prompter);
    prompter.expectAsk(common::kKeptServerCannotSay.section(u'\n', 2, 2).left(20), looked);
    book.takeFromLastRun();
    QVERIFY2(prompter.done(), qPrintable(prompter.pending()));
    const QString told = prompter.transcript().last();
    QVERIFY2(told.contains(lineOf(1) + common::kKeptWhyAnotherServer) && told.contains(lineOf(2)), qPrintable(told));
    QCOMPARE(entriesInTheFile(), keptInTheFile);
    if (!looked)
        prompter.expectAsk(common::kEndWhileNotKnown.section(u'\n', 2, 2), true);
    QVERIFY(book.mayEndProgram());
    QVERIFY2(prompter.done(), qPrintable(prompter.pending()));
}

QUARROW_TEST(OutcomeBookTest)
#include "outcome_book_test.moc"
