#include "common/unsettled_write.h"

#include "common/outcome_book.h"
#include "platform/prompter.h"
#include "platform/db/text_ends.h"

#include <QMetaObject>
#include <QScopeGuard>

#include <utility>

namespace common {

using platform::CommitFate;

// Through the fields' properties: what a line edit names its text, and
// whether it takes typing.
void hideNumberNotYetTheEntrys(QObject& window, const SaveOutcome& outcome)
{
    if (outcome.status != SaveOutcome::Status::Unknown || !outcome.unsettled.numberDrawn)
        return;
    const QStringList drawn = outcome.number.split(u',', Qt::SkipEmptyParts);
    for (QObject* field : window.findChildren<QObject*>()) {
        const QVariant text = field->property("text");
        const QVariant readOnly = field->property("readOnly");
        if (!text.isValid() || !readOnly.isValid() || !drawn.contains(platform::trimmedText(text.toString())))
            continue;
        if (readOnly.toBool() || !field->property("enabled").toBool()) {
            field->setProperty(kWithheldNumber, text);
            field->setProperty("text", QString());
        }
    }
}

namespace {

// The entry as its window's guard describes it (ui's EntryGuard::
// describeEntry), asked through the meta-object: this layer knows no
// widget. Empty where no guard says.
QString describedEntry(QObject& entry)
{
    QObject* part = entry.parent();
    for (QObject* above = part; above; above = above->parent())
        for (QObject* child : above->children())
            if (child->metaObject()->indexOfMethod("describeEntry(QObject*)") >= 0) {
                QString about;
                QMetaObject::invokeMethod(child, "describeEntry", Qt::DirectConnection, Q_RETURN_ARG(QString, about),
                                          Q_ARG(QObject*, part));
                return about;
            }
    return {};
}

} // namespace

UnsettledWrite::UnsettledWrite(QObject& window, platform::Prompter& prompter,
                               std::function<void(const QString& number)> stored, const QString& entry)
    : QObject(&window), prompter_(prompter), stored_(std::move(stored))
{
    setObjectName(objectNameFor(entry));
    look_.setInterval(kLookMs);
    connect(&look_, &QTimer::timeout, this, [this] { lookAtRecord(); });
}

UnsettledWrite::~UnsettledWrite()
{
    giveOver();
}

QString UnsettledWrite::objectNameFor(const QString& entry)
{
    return QStringLiteral("unsettledWrite:") + entry;
}

UnsettledWrite& UnsettledWrite::of(QObject& window, platform::Prompter& prompter, const QString& entry)
{
    if (auto* kept = window.findChild<UnsettledWrite*>(objectNameFor(entry), Qt::FindDirectChildrenOnly))
        return *kept;
    return *new UnsettledWrite(window, prompter, {}, entry);
}

void UnsettledWrite::follow(const SaveOutcome& outcome)
{
    follow(outcome, {});
}

void UnsettledWrite::follow(const SaveOutcome& outcome, const QString& fields, const QString& typed)
{
    if (outcome.status == SaveOutcome::Status::Unknown) {
        keep(outcome.unsettled, true);
        fields_ = fields;
        typedFields_ = typed == fields ? QString() : typed;
        level_ = outcome.level;
        heldNow();
    } else if (outcome.saved()) {
        forget();
    }
}

std::optional<SaveOutcome> UnsettledWrite::beforeSave(const QString& fields)
{
    takeKept();
    if (!pending_.isSet())
        return std::nullopt;
    const bool callsBack = bool(stored_);
    const QString number = pending_.number;
    const QString told = pending_.told();
    const bool sameEntry = sameAsSent(fields);
    const int level = level_;
    if (mayWrite(&fields))
        return std::nullopt;
    // Found stored just now (and forgotten with it), else still not known.
    const bool stored = !pending_.isSet() && lastFate_ == CommitFate::Committed;
    if (stored && !callsBack) {
        // Nothing is stored twice: the window goes on as after that save.
        if (!sameEntry && !number.isEmpty())
            prompter_.tell(kEarlierSaveStoredChangeNotKept.arg(told));
        return SaveOutcome::done(number, level);
    }
    return SaveOutcome::refused({});
}

void UnsettledWrite::follow(const WriteOutcome& outcome, const QString& number, const QString& toldAs)
{
    if (outcome.unknown) {
        UnsettledCommit unsettled = outcome.unsettled;
        unsettled.number = number;
        unsettled.toldAs = toldAs;
        keep(std::move(unsettled), false);
        heldNow();
    } else if (outcome.ok) {
        forget();
    }
}

void UnsettledWrite::keep(UnsettledCommit unsettled, bool save)
{
    pending_ = std::move(unsettled);
    save_ = save;
    at_ = QDateTime::currentDateTime();
    if (pending_.isSet()) {
        const OutcomeBook::Place place = OutcomeBook::placeOf(*this);
        book_ = place.book;
        windowName_ = place.window;
        entryPath_ = place.entry;
        caption_ = place.caption;
        about_ = describedEntry(*this);
    }
    // Only a window that can make the stored document its entry is told
    // in the background; the others hear it at their next save.
    if (pending_.isSet() && stored_)
        look_.start();
    else
        look_.stop();
}

void UnsettledWrite::forget()
{
    pending_ = {};
    fields_.clear();
    typedFields_.clear();
    look_.stop();
    if (book_)
        book_->release(*this);
}

KeptOutcome UnsettledWrite::asKept() const
{
    KeptOutcome kept{windowName_, entryPath_, caption_, key_, pending_, save_, fields_, level_, at_};
    kept.about = about_;
    kept.typed = typedFields_;
    return kept;
}

// The book keeps the file of what is not known true from this moment: a
// program ended any way now leaves it for the next run.
void UnsettledWrite::heldNow()
{
    if (!book_)
        return;
    if (pending_.isSet())
        book_->hold(*this, asKept());
    else
        book_->release(*this);
}

void UnsettledWrite::about(const QString& key)
{
    if (key != key_) {
        giveOver();
        forget();
    }
    key_ = key;
}

void UnsettledWrite::giveOver()
{
    if (!pending_.isSet() || !book_)
        return;
    book_->keep(asKept(), this);
    forget();
}

void UnsettledWrite::takeKept()
{
    if (pending_.isSet())
        return;
    const OutcomeBook::Place place = OutcomeBook::placeOf(*this);
    if (!place.book)
        return;
    if (const std::optional<KeptOutcome> kept = place.book->take(place.window, place.entry, key_, this))
        resume(*kept);
}

// The entry is the one that went out: as if its own window had kept it.
void UnsettledWrite::resume(const KeptOutcome& kept)
{
    keep(kept.pending, kept.save);
    about_ = kept.about;
    fields_ = kept.fields;
    typedFields_ = kept.typed;
    level_ = kept.level;
    at_ = kept.at;
    heldNow();
}

bool UnsettledWrite::mayWrite(const QString* fields)
{
    takeKept();
    if (!pending_.isSet())
        return true;
    // Asking may reconnect and the user may leave there (the window of a
    // lost server): the entry is forgotten under the question.
    const UnsettledCommit asked = pending_;
    const CommitFate fate = asked.ask();
    lastFate_ = fate;
    if (!pending_.isSet())
        return false;
    if (fate == CommitFate::NotKnown)
        return closedHavingLooked(asked, fields);
    settle(fate, true);
    return fate == CommitFate::Aborted;
}

QString UnsettledWrite::named() const
{
    return keptName(asKept()) + (save_ ? QStringLiteral("是否已经存入") : QStringLiteral("是否已经生效"));
}

// Told while not known; where the server answers and cannot say, the
// clerk who has looked the lost one up may close it. Asked of it alone,
// by name: where the window holds another entry by now (`fields`, of a
// save), that entry is saved whatever the answer, and a No keeps the lost
// one in the book, where the program's end and the next start name it
// again; where it holds the lost one as it went out, Yes saves it anew.
bool UnsettledWrite::closedHavingLooked(const UnsettledCommit& asked, const QString* fields)
{
    const QString told = stillNotKnownMessage(asked, named());
    if (!asked.serverCannotSay()) {
        prompter_.tell(told);
        return false;
    }
    const bool another = save_ && fields && !sameAsSent(*fields);
    const QString& question = another ? kLookedCloseIt : save_ ? kLookedCloseItSaveAnew : kLookedWriteAgain;
    if (!prompter_.confirm(told + u'\n' + question)) {
        // Without a book (a window no registry opened) it has nowhere to go.
        if (!another || !book_)
            return false;
        qWarning("transaction %s kept, not known: another entry is saved", qPrintable(asked.transaction));
        book_->keepDeclined(asKept(), *this);
        forget();
        return true;
    }
    qWarning("transaction %s closed by the clerk, not known", qPrintable(asked.transaction));
    forget();
    return true;
}

namespace {

const char* const kLeavingAgreed = "quarrow.leavingAgreed";
const char* const kProgramEnds = "quarrow.programEnds";

bool setAbove(const QObject& inside, const char* property)
{
    for (const QObject* above = &inside; above; above = above->parent())
        if (above->property(property).toBool())
            return true;
    return false;
}

bool leavingAgreedAbove(const QObject& inside)
{
    return setAbove(inside, kLeavingAgreed);
}

} // namespace

UnsettledWrite::WindowMark::WindowMark(QObject& window, const char* property)
    : window_(&window), property_(property), before_(window.property(property).toBool())
{
    window.setProperty(property, true);
}

UnsettledWrite::WindowMark::~WindowMark()
{
    if (window_)
        window_->setProperty(property_, before_);
}

UnsettledWrite::LeavingAgreed::LeavingAgreed(QObject& window) : WindowMark(window, kLeavingAgreed)
{
}

UnsettledWrite::ProgramEnds::ProgramEnds(QObject& window) : WindowMark(window, kProgramEnds)
{
}

bool UnsettledWrite::isPendingUnder(const QObject& window)
{
    for (QObject* child : window.findChildren<QObject*>())
        if (auto* unsettled = dynamic_cast<UnsettledWrite*>(child); unsettled && unsettled->isPending())
            return true;
    return false;
}

UnsettledWrite::Leaving UnsettledWrite::leaving(const QString& step)
{
    if (!pending_.isSet())
        return Leaving::Free;
    if (leavingAgreedAbove(*this))
        return Leaving::Agreed;
    const UnsettledCommit asked = pending_;
    const CommitFate fate = asked.ask();
    lastFate_ = fate;
    // Settled meanwhile (the connection's record, read while it was asked).
    if (!pending_.isSet())
        return Leaving::Free;
    if (fate != CommitFate::NotKnown) {
        settle(fate);
        return Leaving::Free;
    }
    // The program asks once for all that stays not known as it ends, also
    // where the asking just now chose its end.
    if (OutcomeBook::endIsChosen() || setAbove(*this, kProgramEnds))
        return Leaving::Agreed;
    if (!prompter_.confirm(leavingQuestion(step)))
        return Leaving::Stays;
    return Leaving::Agreed;
}

UnsettledWrite::Leaving UnsettledWrite::leaving(QObject& window, const QString& step)
{
    Leaving answer = Leaving::Free;
    for (QObject* child : window.findChildren<QObject*>())
        if (auto* unsettled = dynamic_cast<UnsettledWrite*>(child))
            switch (unsettled->leaving(step)) {
            case Leaving::Stays: return Leaving::Stays;
            case Leaving::Agreed: answer = Leaving::Agreed; break;
            case Leaving::Free: break;
            }
    return answer;
}

QString UnsettledWrite::leavingQuestion(const QString& step) const
{
    const QString name = keptName(asKept());
    if (save_)
        return kLeavingNotKnownHead.arg(name) + kLeavingSaveNotKnown.arg(step);
    return kLeavingWriteNotKnownHead.arg(name) + kLeaveWhileWriteNotKnown.arg(step);
}

// The connection was made again meanwhile and the server said.
void UnsettledWrite::lookAtRecord()
{
    if (pending_.isSet() && pending_.recorded() != CommitFate::NotKnown)
        settle(pending_.recorded());
}

void UnsettledWrite::settle(CommitFate fate, bool saving)
{
    const QString number = pending_.number;
    const QString told = pending_.told();
    const QStringList sent{fields_, typedFields_};
    const bool drawn = pending_.numberDrawn;
    const QString toldAs = pending_.toldAs;
    const bool hereOnly = fate == CommitFate::Committed && pending_.storedHereOnly();
    forget();
    // What was not stored is said, or the user would take it for stored;
    // and a number it drew is no longer its own.
    if (fate != CommitFate::Committed) {
        if (save_ && saving)
            prompter_.tell(drawn ? kEarlierSaveNotStoredSavingAnew : kEarlierUnnumberedSaveNotStoredSavingAnew);
        else if (save_)
            prompter_.tell(drawn ? kEarlierSaveNotStored : kEarlierUnnumberedSaveNotStored);
        return;
    }
    // Once what became of it is told: where it stands.
    const auto whereStored = qScopeGuard([&] {
        if (hereOnly)
            prompter_.tell(kStoredOnThisServerOnly);
    });
    // Without a number, the entry is known by the key it was chosen by.
    if (save_ && stored_ && typed_.print && (!number.isEmpty() || !key_.isEmpty())) {
        showStored(number, told, sent);
        return;
    }
    if (save_)
        prompter_.tell(number.isEmpty() ? kEarlierUnnumberedSaveStored : kEarlierSaveStored.arg(told));
    else if (!toldAs.isEmpty())
        prompter_.tell(kEarlierWriteOnDone.arg(toldAs));
    else
        prompter_.tell(number.isEmpty() ? kEarlierUnnumberedWriteDone : kEarlierWriteDone.arg(told));
    if (!stored_)
        return;
    stored_(number);
    if (save_)
        holdAsSaved();
}

// Nothing typed goes back over the stored document: the window holds it
// as after its save, and the next entry is a new one.
void UnsettledWrite::holdAsSaved()
{
    if (typed_.asSaved)
        typed_.asSaved();
}

// The window becomes the stored document; what was typed after the save
// went out is put back over it only when the user says so.
bool UnsettledWrite::sameAsSent(const QString& fields) const
{
    return fields == fields_ || (!typedFields_.isEmpty() && fields == typedFields_);
}

void UnsettledWrite::showStored(const QString& number, const QString& told, const QStringList& sent)
{
    const QString typedPrint = typed_.print();
    const bool changed = typedPrint != sent.at(0) && (sent.at(1).isEmpty() || typedPrint != sent.at(1));
    const std::function<void()> putBack = changed ? typed_.take() : std::function<void()>();
    stored_(number);
    // Shown as stored: the window holds it now, no longer what was typed.
    const bool shown = typed_.print() != typedPrint;
    if (!putBack || !shown) {
        prompter_.tell(number.isEmpty() ? kEarlierUnnumberedSaveStored : kEarlierSaveStored.arg(told));
        holdAsSaved();
        return;
    }
    if (typed_.takesChange && !typed_.takesChange()) {
        prompter_.tell(kEarlierSaveStored.arg(told));
        prompter_.tell(kEarlierSaveStoredChangeNotKept.arg(told));
        holdAsSaved();
        return;
    }
    if (prompter_.confirm(number.isEmpty() ? kEarlierUnnumberedSaveStoredKeepChange
                                           : kEarlierSaveStoredKeepChange.arg(told)))
        putBack();
    else
        holdAsSaved();
}

} // namespace common
