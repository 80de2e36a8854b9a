#include "common/outcome_book.h"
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
    platform::NotKnownWhy why = platform::NotKnownWhy::NotAsked;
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

// What follows the lost one's name in a message that names it first.
QString afterTheName(const QString& words)
{
    return words.mid(words.indexOf(QStringLiteral("%1")) + 2);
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
    void leaveStateEndsWithTheLeave();
    void entryTypedAgainAsTypedIsNoChange_data();
    void entryTypedAgainAsTypedIsNoChange();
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
                                   << QStringList{afterTheName(common::kNotKnownNotAsked)} << 1;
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
    QTest::addColumn<QString>("lookUp");
    QTest::addColumn<bool>("looked");
    using platform::NotKnownWhy;
    QTest::newRow("started again, 是") << NotKnownWhy::Restarted << common::kNotKnownServerStartedAgain
                                       << common::kLookItUpOnTheServerThatRanIt << true;
    QTest::newRow("another database, 否") << NotKnownWhy::Elsewhere << common::kNotKnownAnotherServer
                                          << common::kLookItUpInTheDatabaseThatRanIt << false;
    QTest::newRow("an older build's record, 是") << NotKnownWhy::OlderRecord << common::kNotKnownOlderRecord
                                                << common::kLookItUpWhereItWasSaved << true;
    QTest::newRow("its receipt removed since, 否") << NotKnownWhy::NoLongerSays << common::kNotKnownNoLongerSays
                                                 << common::kLookItUpBeforeTypingAgain << false;
}

// The server answers and cannot say whether the lost save went in. The
// next 保存 of the entry as it went out names it, tells why and where to
// look it up, never that the link broke, and asks whether the clerk has
// looked it up: 是 saves it anew, 否 saves nothing and keeps asking.
void SaveProtocolTest::serverThatCannotSayIsClosedOnceLookedUp()
{
    QFETCH(platform::NotKnownWhy, why);
    QFETCH(QString, because);
    QFETCH(QString, lookUp);
    QFETCH(bool, looked);
    LostSave w;
    QCOMPARE(int(w.save().status), int(SaveOutcome::Status::Unknown));
    w.why = why;
    const QString lost = QStringLiteral("对单据 %1 的保存是否已经存入").arg(QString::fromLatin1(kNumber));
    w.prompter.expectAsk(lost + afterTheName(because) + lookUp + u'\n' + common::kLookedCloseItSaveAnew, looked);
    const SaveOutcome next = w.save();
    QVERIFY2(w.prompter.done(), qPrintable(w.prompter.pending() + w.prompter.transcript().join(u'\n')));
    QCOMPARE(int(next.status), int(looked ? SaveOutcome::Status::Saved : SaveOutcome::Status::Refused));
    QCOMPARE(w.written, looked ? 2 : 1);
    if (!looked) {
        w.prompter.expectAsk(common::kLookedCloseItSaveAnew, false);
        QVERIFY(!w.save().saved());
        QVERIFY2(w.prompter.done(), qPrintable(w.prompter.pending()));
    }
}

// 退出 in the window of a lost server chose the program's end: while that
// leave runs, an entry it leaves asks nothing of its own (the program's end
// asks once); once the leave is over, however it ended, the entry asks
// again before it is left.
void SaveProtocolTest::leaveStateEndsWithTheLeave()
{
    LostSave w;
    QCOMPARE(int(w.save().status), int(SaveOutcome::Status::Unknown));
    common::UnsettledWrite& entry = common::UnsettledWrite::of(w.window, w.prompter);
    const auto leave = [&] {
        const common::OutcomeBook::EndChosen chosen;
        QCOMPARE(int(entry.leaving(QStringLiteral("重置"))), int(common::UnsettledWrite::Leaving::Agreed));
        throw std::runtime_error("the leave broke off");
    };
    QVERIFY_THROWS_EXCEPTION(std::runtime_error, leave());
    QVERIFY(!common::OutcomeBook::endIsChosen());
    w.prompter.expectAsk(common::kLeavingSaveNotKnown.arg(QStringLiteral("重置")), false);
    QCOMPARE(int(entry.leaving(QStringLiteral("重置"))), int(common::UnsettledWrite::Leaving::Stays));
    QVERIFY2(w.prompter.done(), qPrintable(w.prompter.pending()));
    QVERIFY(entry.isPending());
}

void SaveProtocolTest::entryTypedAgainAsTypedIsNoChange_data()
{
    QTest::addColumn<bool>("showsStored");
    // The window makes the stored document its entry, and would offer what
    // was typed since as its change.
    QTest::newRow("window that shows the stored document") << true;
    // The window goes on as after that save, and would say the change is
    // not kept.
    QTest::newRow("window that cannot show it") << false;
}

// The save's checks fill what the clerk left empty (an empty 备注 made
// "无"); the lost save is found stored; the entry typed again as the clerk
// typed it is the one that went out: no change, nothing asked of it.
void SaveProtocolTest::entryTypedAgainAsTypedIsNoChange()
{
    QFETCH(bool, showsStored);
    LostSave w;
    const QString typed = QStringLiteral("应付|3000|");
    const QString filled = QStringLiteral("应付|3000|无");
    QString shown = typed;
    if (showsStored) {
        auto* entry = new common::UnsettledWrite(w.window, w.prompter, [&](const QString&) { shown = filled; });
        entry->keepsTyping({[&] { return shown; }, [] { return std::function<void()>([] {}); }});
    }
    w.fields = typed;
    int written = 0;
    const auto store = [&] {
        ++written;
        w.fields = filled;
        SaveOutcome lost = SaveOutcome::unknown(common::kSaveNotKnown, kNumber);
        lost.unsettled = {QString::fromLatin1(kNumber), [&w] { return w.fate; }, [&w] { return w.fate; }};
        return lost;
    };
    const auto fields = [&w] { return w.fields; };
    QCOMPARE(int(common::runSave(w.window, w.prompter, fields, store).status), int(SaveOutcome::Status::Unknown));
    w.fate = CommitFate::Committed;
    w.fields = typed;
    shown = typed;
    w.prompter.expectInform(common::kEarlierSaveStored.arg(kNumber));
    common::runSave(w.window, w.prompter, fields, store);
    QCOMPARE(written, 1);
    QVERIFY2(w.prompter.done(), qPrintable(w.prompter.pending() + w.prompter.transcript().join(u'\n')));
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
