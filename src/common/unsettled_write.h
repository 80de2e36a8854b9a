#pragma once

// An entry whose last save or decision went out and whose COMMIT answer
// was lost while the server could not say what became of it. The entry
// stays on screen and is never written twice: before its next write the
// server is asked, and whenever the connection is made again (the notice
// check, any read) what the server said is picked up.
//
//   committed  -> "已保存为 <number>" is told and the window makes the
//                 entry the stored document (`stored`), then stands as
//                 after its save (TypedEntry::asSaved); nothing is written;
//   aborted    -> a save is told it was not stored (a number it drew is
//                 gone: its next save takes a new one), and the next write
//                 stores the entry anew;
//   not known  -> told again before a write, and nothing is written.
//
// An entry changed after its save went out is never stored as another
// document: found stored, a window that shows the stored document
// (`stored`) shows it, and where it keeps what was typed (keepsTyping) the
// user is asked whether to put the change back over it, as its change
// (only then does the stored document stay open to be saved again; an
// entry saved without a number is shown so where it was chosen by a key,
// `about`); a window that cannot show it is answered as if saved, and told
// that the change was not kept.
//
// The outcome is the session's, not the window's: an entry left (its
// window closed, another document chosen) gives it over to the book of the
// registry that opened its window (common/outcome_book.h), which tells what
// became of it once the server can say; a window of the same kind takes it
// back before its first save, and its first write about the same key.
//
// runSave keeps one on the window it is given (common/save_protocol.h):
// no window saves without it. A frame that makes the stored document its
// entry again makes its own first, with `stored`; a window without one is
// answered at its next save instead, as if that save had stored it, while
// its fields still hold what went out. A window that decides asks its own.

#include "common/outcome.h"

#include <QDateTime>
#include <QObject>
#include <QPointer>
#include <QStringList>
#include <QTimer>
#include <functional>
#include <optional>

namespace platform {
class Prompter;
}

namespace common {

struct KeptOutcome;
class OutcomeBook;

// A save not known that drew its number: the number is nobody's until the
// save is known stored, and another workstation may draw it once it was
// not. Every field of `window` the user cannot type into that shows it
// (the number 添加 showed, which the save drew) is emptied: the clerk sees
// no number he may not get. Found stored, the window shows the stored
// document, number and all.
void hideNumberNotYetTheEntrys(QObject& window, const SaveOutcome& outcome);
// The property an emptied field keeps the number it showed in, for a window
// that finds by that number which line its fields showed (read only while
// the field stays empty).
inline constexpr char kWithheldNumber[] = "withheldNumber";

class UnsettledWrite : public QObject {
public:
    // `stored` gets the number written (maybe empty) once it is known to
    // have been committed.
    // `entry` tells apart the entries of one window that saves several
    // (a sheet and an import).
    UnsettledWrite(QObject& window, platform::Prompter& prompter, std::function<void(const QString& number)> stored,
                   const QString& entry = {});
    // One still not known goes over to the book of its window (if any).
    ~UnsettledWrite() override;
    // What the entry's fields hold now (`print`, as runSave's `fields`),
    // what is typed taken to be put back later (`take` answers the call
    // that puts it back), and whether the stored document, once shown,
    // takes a change (`takesChange`, its save offered; empty: it does): one
    // that takes none is not offered what was typed, which could not be
    // saved as its change.
    // `asSaved`: the stored document shown, nothing typed put back over
    // it, the window is as after a save of it: nothing of it takes typing,
    // nothing offers to save it again, its new entry's command is on (a
    // document a clerk took for his next entry would be written over).
    // Empty: what `stored` shows is so already.
    struct TypedEntry {
        std::function<QString()> print;
        std::function<std::function<void()>()> take;
        std::function<bool()> takesChange = {};
        std::function<void()> asSaved = {};
    };
    void keepsTyping(TypedEntry typed) { typed_ = std::move(typed); }

    // The one `window` keeps for `entry`, made without `stored` when it has none.
    static UnsettledWrite& of(QObject& window, platform::Prompter& prompter, const QString& entry = {});

    // Before the entry's next save, its fields as they stand (`fields`,
    // see follow): nothing when it may go on, else what that save answers
    // (told already): refused while not known, or once found stored and
    // the fields changed since; Saved, with the stored number, when found
    // stored and the fields are what went out, for a window without
    // `stored`, which then does what it does after any save.
    std::optional<SaveOutcome> beforeSave(const QString& fields);
    // After a save of the entry whose fields were `fields` once answered,
    // and `typed` as the clerk typed them, before its checks filled what they
    // fill: the same entry typed again, in this window or a fresh one, is
    // either.
    void follow(const SaveOutcome& outcome, const QString& fields, const QString& typed = {});

    // After a save: its commit kept when its outcome was not known, else
    // forgotten.
    void follow(const SaveOutcome& outcome);
    // After a decision or another single write about `number`, known to
    // the user as `toldAs` where that is more than the number.
    void follow(const WriteOutcome& outcome, const QString& number, const QString& toldAs = {});
    // Whether the entry may be left: reset, closed, refreshed, another one
    // started or shown in its place (`step` names it as its command does:
    // "重置", "退出", "刷新", ...). Nothing pending: Free, nothing asked, and
    // the window's own question about unsaved typing follows. Else the
    // server is asked first, and its answer settles the outcome as before a
    // save (found stored, the stored document is shown and told): Free.
    // While it cannot say, the user is asked in the outcome's own words:
    // Agreed (no question calling the entry "not saved" follows) or Stays.
    // The outcome is kept either way, and told when the server can say:
    // leaving never forgets it, so nothing is stored twice.
    enum class Leaving { Free, Agreed, Stays };
    Leaving leaving(const QString& step);
    // The same as one answer, for a step that asks nothing else.
    bool mayLeave(const QString& step) { return leaving(step) != Leaving::Stays; }
    // Every outcome kept under `window` (its entries', its pages'), asked
    // in turn: Stays at the first that stays, Agreed when one was agreed to.
    static Leaving leaving(QObject& window, const QString& step);
    // Whether an entry under `window` holds an outcome not known yet.
    static bool isPendingUnder(const QObject& window);
    // A mark set on a window for as long as it lives, then put back as it
    // was (the window may go first); the steps under the window look for
    // it above themselves.
    class WindowMark {
    protected:
        WindowMark(QObject& window, const char* property);
        ~WindowMark();
        WindowMark(const WindowMark&) = delete;
        WindowMark& operator=(const WindowMark&) = delete;

    private:
        QPointer<QObject> window_;
        const char* property_;
        bool before_;
    };
    // While one lives, the user has agreed to leave every entry under
    // `window` (asked once, by the command's own guard): the window's own
    // steps that ask again are answered Agreed, nothing asked.
    class LeavingAgreed : WindowMark {
    public:
        explicit LeavingAgreed(QObject& window);
    };
    // While one lives, the program is ending and asks itself, once, about
    // every outcome that stays not known (OutcomeBook::mayEndProgram): an
    // entry under `window` left meanwhile is settled where the server can
    // say, as any other, and otherwise agreed to without a question of its
    // own.
    class ProgramEnds : WindowMark {
    public:
        explicit ProgramEnds(QObject& window);
    };
    // The entry's outcome is known (its save went through, it was found
    // stored, or not stored): nothing to ask after.
    void forget();
    // Before a write about `key` (the loan returned, the sheet saved), where
    // a window's entry is chosen afresh from its list: what was kept about
    // another one goes over to the book (no book: it is forgotten), about
    // the same one it stays.
    void about(const QString& key);
    bool isPending() const { return pending_.isSet(); }
    // What is not known yet goes over to the book now (the program ends):
    // the entry holds nothing more. Nothing without a book.
    void giveOver();

    // Before the next write: true when it may go on. `fields`: the entry
    // as it stands, where the write is its save.
    bool mayWrite(const QString* fields = nullptr);

    // How often the connection's record is looked at; nothing is sent.
    static constexpr int kLookMs = 1000;

private:
    void keep(UnsettledCommit unsettled, bool save);
    // What the book keeps of it; and the book told that the entry holds
    // it now (or none).
    KeptOutcome asKept() const;
    void heldNow();
    static QString objectNameFor(const QString& entry);
    // What the book kept for this entry, taken back before its next write.
    void takeKept();
    void resume(const KeptOutcome& kept);
    // `saving`: a save of the entry follows at once.
    void settle(platform::CommitFate fate, bool saving = false);
    bool closedHavingLooked(const UnsettledCommit& asked, const QString* fields);
    // The lost one as every later message names it, with what is not known
    // of it ("<it>是否已经存入").
    QString named() const;
    QString leavingQuestion(const QString& step) const;
    void showStored(const QString& number, const QString& told, const QStringList& sent);
    void holdAsSaved();
    // Whether `fields` are the entry that went out, as answered or as typed.
    bool sameAsSent(const QString& fields) const;
    void lookAtRecord();

    platform::Prompter& prompter_;
    std::function<void(const QString&)> stored_;
    UnsettledCommit pending_;
    QString key_;
    bool save_ = true;   // a save (its number told as stored), else a decision
    platform::CommitFate lastFate_ = platform::CommitFate::NotKnown;
    QString fields_;     // what the entry's fields held when its save was answered
    QString typedFields_;   // and as typed, where its checks changed them
    TypedEntry typed_;
    int level_ = 0;      // the review level that save read
    QDateTime at_;       // when the save or write went out
    // Where it goes over once the entry lets it go: learnt while the
    // window stands, as the save or write goes out.
    QPointer<OutcomeBook> book_;
    QString windowName_;
    QString entryPath_;
    QString caption_;
    QString about_;      // the entry as its window described it (KeptOutcome::about)
    QTimer look_;
};

} // namespace common
