#pragma once

// How every document is saved, the same way in every window:
//
//   1. the entry check (no database): a refusal names the field to focus;
//   2. save with no answers;
//   3. when the store needs answers, each question is asked with no
//      transaction open; a "No" to a question that dooms the save stops the
//      asking (its notice is shown) and nothing more is tried;
//   4. save again with the answers;
//   5. after the commit: the stored number when it is not the one 添加
//      showed, the notices, then "保存成功，审核通过后方可打印！" when the
//      document waits for review, else the print offer or, where nothing
//      is printed, the window's notice that it was saved.
//
// A refusal or failure is told here; the caller focuses its field.
//
// Every save of every window goes through runSave, which keeps on the
// window the save whose outcome was not known (common/unsettled_write.h):
// asked after before the window's next save, so that nothing is stored
// twice, whatever the window.

#include "common/outcome.h"

#include <QString>
#include <functional>
#include <optional>

class QObject;

namespace platform {
class Prompter;
}

namespace common {

class UnsettledWrite;

// Told after a save that counts at once where the entry empties and nothing
// is printed.
inline const QString kSaved = QStringLiteral("保存成功！");
// A print asked for a document that is not yet effective.
inline const QString kPrintAfterReview = QStringLiteral("审核通过后方可打印！");
// Told after a save that waits for review, where no print was asked for:
// first that it was saved, then why no print is offered.
inline const QString kSavedAwaitingReview = QStringLiteral("保存成功，审核通过后方可打印！");
// What the user reads when a document could not be read; the driver's text
// goes to the log.
inline const QString kReadFailed = QStringLiteral("操作数据库失败或网络中断,请稍后再试！");

struct SaveSteps {
    std::function<std::optional<Refusal>()> check;             // may be empty
    std::function<SaveOutcome(const Answers& answers)> save;
    QString failedNotice;   // told after a refused or failed save (not the check's refusals)
    // Which of the window's entries this is, where it saves several apart
    // (a sheet and an import); empty: the window's one entry.
    QString entry = {};
    // What the entry's fields hold (ui's entryPrint): an earlier save found
    // stored answers this one only while they are what went out.
    std::function<QString()> fields = {};
};

// Steps 1 to 4, for the entry of `window`. A Refused or Failed outcome has
// been told to the user; a refusal after a declined question carries no
// message (its notice was told), as does one where an earlier save of the
// entry is asked after first. An earlier save of the entry found stored
// answers Saved with its number, told so, and nothing is written.
SaveOutcome runSave(QObject& window, platform::Prompter& prompter, const SaveSteps& steps);
// The same for a window that checks, asks and tells for itself: only the
// earlier save is asked after here, and this one's outcome kept; `save`'s
// driver failures come back as Failed or Unknown, never thrown.
SaveOutcome runSave(QObject& window, platform::Prompter& prompter, const std::function<QString()>& fields,
                    const std::function<SaveOutcome()>& save);

// Told first after a new document was stored under another number than the
// one 添加 showed (another workstation drew that one meanwhile): %1 the
// stored number, %2 the one shown.
inline const QString kSavedUnderAnotherNumber = QStringLiteral("单据已保存，编号为%1（添加时显示的编号%2已被其他单据使用）。");
// Told first after a new document was stored while 添加 could show no
// number (its read failed): %1 the stored number.
inline const QString kSavedAsNumber = QStringLiteral("单据已保存，编号为%1。");

struct AfterSave {
    QString printOffer;                                   // e.g. "是否打印入库单"
    std::function<void(const QString& number)> print;     // runs on "Yes"
    QString waitingNotice = kSavedAwaitingReview;         // told when the document waits for review
    QString previewedNumber = {};                         // what 添加 showed a new document; empty: none
    bool previewFailed = false;                           // 添加 read no number to show
    // Told when the document counts at once and no print is offered, where
    // the entry empties after the save: without it a stored document looks
    // like a dropped one. Empty: nothing.
    QString savedNotice = {};
};

// Step 5, for a Saved outcome.
void finishSave(platform::Prompter& prompter, const SaveOutcome& saved, const AfterSave& after);

// How every delete goes: the question (none when empty), the delete, whose
// driver failure is told plainly, its refusal told, then its notices. Not
// ok, with an empty refusal, when the user said No.
WriteOutcome runDelete(platform::Prompter& prompter, const QString& question,
                       const std::function<WriteOutcome()>& remove);
// The same for the document `number` shown in `window`, which keeps the
// delete whose outcome was not known (common/unsettled_write.h): before
// the next delete of that document the server is asked first, and one
// found done answers ok (told so), never refused as another's change.
WriteOutcome runDelete(QObject& window, platform::Prompter& prompter, const QString& number, const QString& question,
                       const std::function<WriteOutcome()>& remove);
// What a delete is about, where that is not one document's number (a
// month's rows chosen by their conditions): the key the same delete is
// known by again, and the number it is told by (empty: none).
struct DeleteOf {
    QString key;
    QString number;
    // How the user knows the write where a number alone does not say it
    // ("对记录 AQ240301001 的归档", "从一号库到二号库的库房物资复制"):
    // what its notices name; empty: the document by its number.
    QString toldAs = {};
};
WriteOutcome runDelete(QObject& window, platform::Prompter& prompter, const DeleteOf& what, const QString& question,
                       const std::function<WriteOutcome()>& remove);
// Any single write about one document that `window` keeps under `entry`
// (a delete, an archive): one whose outcome was not known is asked after
// before the next write about the same key, and one found done answers
// ok, told so, without writing again; while not known, refused with an
// empty refusal (told already).
WriteOutcome runKeptWrite(QObject& window, platform::Prompter& prompter, const QString& entry, const DeleteOf& what,
                          const std::function<WriteOutcome()>& write);

// Tells a refusal with the icon it asks for; nothing for an empty one.
void tellRefusal(platform::Prompter& prompter, const Refusal& refusal);

// The number 添加 shows, from `read` (which throws DbError when the database
// fails): a failure is told as one (kNumberNotRead), never shown as a day
// without numbers; the box then stays empty.
QString previewNumberOrTell(platform::Prompter& prompter, const std::function<QString()>& read);
inline const QString kNumberNotRead = QStringLiteral("暂时读不到新的编号（操作数据库失败或网络中断），编号先空着：保存时会取得编号。");

} // namespace common
