#include "common/save_protocol.h"
#include "common/unsettled_write.h"
#include "scripted_prompter.h"
#include "test_registry.h"

#include <QTest>

using common::SaveOutcome;
using platform::CommitFate;

namespace {

// A window whose save went out under number `kNumber` and whose COMMIT's
// answer was lost; the server will say `fate` once asked.
constexpr auto kNumber = "FK261228001";

struct LostSave {
    CommitFate fate = CommitFate::NotKnown;
    QString fields = QStringLiteral("应付|3000");
    int written = 0;
    QObject window;
    ScriptedPrompter prompter;

    SaveOutcome save()
    {
        return common::runSave(window, prompter, [this] { return fields; }, [this] {
            ++written;
            if (written > 1)
                return SaveOutcome::done(QStringLiteral("FK261228002"));
            SaveOutcome lost = SaveOutcome::unknown(common::kSaveNotKnown, kNumber);
            lost.unsettled = {QString::fromLatin1(kNumber), [this] { return fate; }, [this] { return fate; }};
            return lost;
        });
    }
};

} // namespace

// The save path keeps a lost COMMIT on the window it saves for, whatever the
// window: its next save asks after it first, and nothing is written twice.
class SaveProtocolTest : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void nextSaveAsksAfterTheLostOne_data();
    void nextSaveAsksAfterTheLostOne();
};

void SaveProtocolTest::nextSaveAsksAfterTheLostOne_data()
{
    QTest::addColumn<int>("fate");
    QTest::addColumn<bool>("fieldsChanged");
    QTest::addColumn<int>("status");       // what the next save answers
    QTest::addColumn<QStringList>("told");
    QTest::addColumn<int>("written");      // saves that reached the store, that one included
    using S = SaveOutcome::Status;
    const QString stored = common::kEarlierSaveStored.arg(kNumber);
    QTest::newRow("not known yet") << int(CommitFate::NotKnown) << false << int(S::Refused)
                                   << QStringList{common::kSaveNotKnown} << 1;
    QTest::newRow("stored, the entry as it went out") << int(CommitFate::Committed) << false << int(S::Saved)
                                                      << QStringList{stored} << 1;
    // A window that cannot show the stored document goes on as after that
    // save, told that the change is not kept: never a second document.
    QTest::newRow("stored, the entry changed since")
        << int(CommitFate::Committed) << true << int(S::Saved)
        << QStringList{stored, common::kEarlierSaveStoredChangeNotKept.arg(kNumber)} << 1;
    QTest::newRow("rolled back") << int(CommitFate::Aborted) << false << int(S::Saved)
                                 << QStringList{common::kEarlierUnnumberedSaveNotStoredSavingAnew} << 2;
}

void SaveProtocolTest::nextSaveAsksAfterTheLostOne()
{
    QFETCH(int, fate);
    QFETCH(bool, fieldsChanged);
    LostSave w;
    QCOMPARE(int(w.save().status), int(SaveOutcome::Status::Unknown));
    w.fate = CommitFate(fate);
    if (fieldsChanged)
        w.fields = QStringLiteral("应付|2000");
    QFETCH(QStringList, told);
    for (const QString& message : told)
        w.prompter.expectInform(message);
    const SaveOutcome next = w.save();
    QVERIFY2(w.prompter.done(), qPrintable(w.prompter.pending()));
    QTEST(int(next.status), "status");
    QTEST(w.written, "written");
    if (next.saved())
        QCOMPARE(next.number, w.written == 1 ? QString::fromLatin1(kNumber) : QStringLiteral("FK261228002"));
    // Once settled the window saves as ever.
    if (CommitFate(fate) != CommitFate::NotKnown) {
        const int before = w.written;
        QVERIFY(w.save().saved());
        QCOMPARE(w.written, before + 1);
    }
}

QUARROW_TEST(SaveProtocolTest)
#include "save_protocol_test.moc"
