#include "common/save_protocol.h"
#include "common/unsettled_write.h"
#include "scripted_prompter.h"
#include "test_registry.h"

#include <QTest>

using common::SaveOutcome;
using platform::CommitFate;

Q_DECLARE_METATYPE(platform::NotKnownWhy)

namespace {

// A window whose save went out under number `kNumber` and whose COMMIT's
// answer was lost; the server will say `fate` once asked.
constexpr auto kNumber = "FK261228001";

struct LostSave {
    CommitFate fate = CommitFate::NotKnown;
    platform::NotKnownWhy why = platform::NotKnownWhy::NoAnswer;
    bool numberDrawn = false;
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
            lost.unsettled.numberDrawn = numberDrawn;
            lost.unsettled.why = [this] { return why; };
            return lost;
        });
    }
};

// A field of the window as the save path sees one: its text, whether it
// takes typing.
QObject& field(QObject& window, const QString& text, bool readOnly)
{
    auto* field = new QObject(&window);
    field->setProperty("text", text);
    field->setProperty("readOnly", readOnly);
    field->setProperty("enabled", true);
    return *field;
}

} // namespace

// The save path keeps a lost COMMIT on the window it saves for, whatever the
// window: its next save asks after it first, and nothing is written twice.
class SaveProtocolTest : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void nextSaveAsksAfterTheLostOne_data();
    void nextSaveAsksAfterTheLostOne();
    void serverThatCannotSayIsClosedOnceLookedUp_data();
    void serverThatCannotSayIsClosedOnceLookedUp();
    void numberDrawnIsHiddenWhileNotKnown();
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

void SaveProtocolTest::serverThatCannotSayIsClosedOnceLookedUp_data()
{
    QTest::addColumn<platform::NotKnownWhy>("why");
    QTest::addColumn<QString>("because");
    QTest::addColumn<bool>("looked");
    using platform::NotKnownWhy;
    QTest::newRow("started again, 是") << NotKnownWhy::Restarted << common::kNotKnownServerStartedAgain << true;
    QTest::newRow("another database, 否") << NotKnownWhy::Elsewhere << common::kNotKnownAnotherServer << false;
    QTest::newRow("an older build's record, 是") << NotKnownWhy::OlderRecord << common::kNotKnownOlderRecord << true;
}

// The server answers and cannot say whether the lost save went in. The
// next 保存 tells why and what to do, never that the link broke, and asks
// whether the clerk has looked it up: 是 saves the window anew, 否 saves
// nothing and keeps asking.
void SaveProtocolTest::serverThatCannotSayIsClosedOnceLookedUp()
{
    QFETCH(platform::NotKnownWhy, why);
    QFETCH(QString, because);
    QFETCH(bool, looked);
    LostSave w;
    QCOMPARE(int(w.save().status), int(SaveOutcome::Status::Unknown));
    w.why = why;
    w.prompter.expectAsk(because.arg(QStringLiteral("这次保存是否已经存入")) + common::kLookItUpBeforeTypingAgain + u'\n'
                             + common::kLookedSaveAnew,
                         looked);
    const SaveOutcome next = w.save();
    QVERIFY2(w.prompter.done(), qPrintable(w.prompter.pending()));
    QCOMPARE(int(next.status), int(looked ? SaveOutcome::Status::Saved : SaveOutcome::Status::Refused));
    QCOMPARE(w.written, looked ? 2 : 1);
    if (!looked) {
        w.prompter.expectAsk(common::kLookedSaveAnew, false);
        QVERIFY(!w.save().saved());
        QVERIFY2(w.prompter.done(), qPrintable(w.prompter.pending()));
    }
}

// A save that drew its number goes out and is not known: the fields that
// show the number and take no typing are emptied (it is nobody's yet), the
// number kept beside them; a field the clerk types into keeps his text.
void SaveProtocolTest::numberDrawnIsHiddenWhileNotKnown()
{
    LostSave w;
    w.numberDrawn = true;
    QObject& shown = field(w.window, QString::fromLatin1(kNumber), true);
    QObject& typed = field(w.window, QString::fromLatin1(kNumber), false);
    QCOMPARE(int(w.save().status), int(SaveOutcome::Status::Unknown));
    QCOMPARE(shown.property("text").toString(), QString());
    QCOMPARE(shown.property(common::kWithheldNumber).toString(), QString::fromLatin1(kNumber));
    QCOMPARE(typed.property("text").toString(), QString::fromLatin1(kNumber));
}

QUARROW_TEST(SaveProtocolTest)
#include "save_protocol_test.moc"
