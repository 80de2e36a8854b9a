#pragma once

// How every store answers a window: one refusal type, one save result.
//
//   Refusal      a business "no": the message for the user, the field it is
//                about and, for a line check, the 1-based line. Never a
//                database error.
//   SaveOutcome  what a save did: Saved (committed; the number or id it
//                stored under, the review level read at the save, the
//                notices to show after the commit), NeedsAnswers (nothing was stored; ask each
//                question with no transaction open, then save again with the
//                answers), Refused (a check, a right, a stale screen or the
//                stock said no; nothing was stored), Failed (the database
//                failed; nothing was stored; the message is plain, the
//                driver's text went to the log), Unknown (the answer to
//                the commit was lost and the server could not yet say what
//                became of it: it may be stored under `number`; the message
//                says how to see, and never calls it not saved).
//   WriteOutcome what a delete, a review decision or any other single write
//                did: done (with its notices), refused, failed (the
//                database failed; the message is plain), or not known yet
//                (the answer to its commit was lost, as above).
//
// Every store answers its windows with these: a refusal is returned, never
// thrown at a window, and a database failure reaches a window only as
// Failed, its driver text logged.
//
// Fields are named by the document member they hold ("supplier", "date",
// "lines", ...): the window's field table maps that name to its control.

#include "platform/db/commit_fate.h"

#include <QSet>
#include <QString>
#include <QStringList>
#include <exception>
#include <functional>
#include <utility>
#include <vector>

namespace common {

struct Refusal {
    Refusal(QString message = {}, QString field = {}, int line = 0, bool informationIcon = true,
            QString followUp = {})
        : message(std::move(message))
        , field(std::move(field))
        , line(line)
        , informationIcon(informationIcon)
        , followUp(std::move(followUp))
    {
    }

    QString message;
    QString field;                // document member to focus; empty: none
    int line = 0;                 // 1-based line of a line check; 0: none
    bool informationIcon = true;  // the message box shows the "i" icon
    QString followUp;             // a second message, told in a box of its own after the first

    bool isEmpty() const { return message.isEmpty(); }
};

// Thrown by a shared mechanism (document lock, stock posting, review
// service) inside a store's transaction so that it rolls back; caught by
// saveInTransaction/writeInTransaction and returned as a Refused outcome.
// Never seen by a window.
class Refused : public std::exception {
public:
    explicit Refused(Refusal refusal) : refusal_(std::move(refusal)) {}
    explicit Refused(const QString& message, const QString& field = {}, int line = 0)
        : refusal_{message, field, line, true}
    {
    }
    const Refusal& refusal() const { return refusal_; }
    const QString& text() const { return refusal_.message; }
    const char* what() const noexcept override { return "refused"; }

private:
    Refusal refusal_;
};

// A write whose COMMIT answer was lost while the server could not say what
// became of it: the server's id of its transaction, asked after again.
// `ask` asks the server now (before the entry's next write); `recorded`
// sends nothing and answers what the connection learnt when it was last
// made.
struct UnsettledCommit {
    QString number;   // the document it wrote (a save's number, a decision's document); may be empty
    std::function<platform::CommitFate()> ask;
    std::function<platform::CommitFate()> recorded;
    QString toldAs;   // how the user knows that document, where not by `number` (see SaveOutcome)
    QString transaction;       // the server's id of it (platform::Db::lostTransaction)
    // While not known: why, as the server last answered.
    std::function<platform::NotKnownWhy()> why = {};
    // `number` was drawn by that save: it is no document's until the save
    // is known stored, and one not stored leaves it to whoever draws next.
    bool numberDrawn = false;

    // Found committed once its session, waiting for a synchronous standby
    // to confirm its COMMIT, was ended (platform::Db::committedOnThisServerOnly).
    std::function<bool()> hereOnly = {};

    bool isSet() const { return bool(ask); }
    bool storedHereOnly() const { return hereOnly && hereOnly(); }
    const QString& told() const { return toldAs.isEmpty() ? number : toldAs; }
    platform::NotKnownWhy whyNotKnown() const { return why ? why() : platform::NotKnownWhy::NotAsked; }
    // The server answers, and cannot say: only "stored" can come of it
    // there, and the clerk, having looked the entry up, may close it.
    bool serverCannotSay() const { return platform::answerCannotComeOf(whyNotKnown()); }
};

// What the entry is told as its save (`save`) or write comes back not
// known: the link's words while the server could not be asked, else why
// and what the clerk can do. `toldAs`: the write as the clerk knows it,
// where more than "这次操作".
QString notKnownMessage(const UnsettledCommit& unsettled, bool save, const QString& toldAs = {});
// The same, later, of the lost one as later messages name it (`whether`:
// "<it>是否已经存入").
QString stillNotKnownMessage(const UnsettledCommit& unsettled, const QString& whether);
// The words of each why: why it is not known (%1 as above) and, where the
// server that answers cannot say, where the clerk can look it up, and what
// a line of a list says after the lost one.
struct NotKnownWords {
    const QString& because;
    const QString& lookUp;
    const QString& afterLine;
};
NotKnownWords notKnownWordsOf(platform::NotKnownWhy why);

// A Yes/No the store needs answered before it can save.
struct Question {
    int id = 0;                 // what the answer refers to (e.g. the line)
    QString text;               // the question
    bool noRefusesSave = true;  // a "No" dooms the save: stop asking
    QString declinedNotice;     // shown when answered "No" (may be empty)
};

// The answers to a first save's questions: the ids answered "Yes".
struct Answers {
    bool answered = false;      // false on the first call
    QSet<int> yes;
};

struct SaveOutcome {
    enum class Status { Saved, NeedsAnswers, Refused, Failed, Unknown };
    Status status = Status::Failed;
    Refusal refusal;                 // Refused, Failed: message (and field)
    std::vector<Question> questions; // NeedsAnswers
    QString number;                  // Saved, Unknown: the stored number, or the id the save drew
    // How the user knows the document where `number` is no number he sees
    // (a serial within its contract, a partner's id): what notices name it by.
    QString toldAs;
    int level = 0;                   // Saved: review level read at the save
    QStringList notices;             // Saved: shown after the commit
    UnsettledCommit unsettled;       // Unknown: how to learn later what became of it

    bool saved() const { return status == Status::Saved; }
    const QString& told() const { return toldAs.isEmpty() ? number : toldAs; }
    SaveOutcome&& toldBy(QString name) &&
    {
        toldAs = std::move(name);
        return std::move(*this);
    }
    static SaveOutcome done(QString number = {}, int level = 0, QStringList notices = {})
    {
        SaveOutcome o;
        o.status = Status::Saved;
        o.number = std::move(number);
        o.level = level;
        o.notices = std::move(notices);
        return o;
    }
    static SaveOutcome needsAnswers(std::vector<Question> questions)
    {
        SaveOutcome o;
        o.status = Status::NeedsAnswers;
        o.questions = std::move(questions);
        return o;
    }
    static SaveOutcome refused(Refusal r)
    {
        SaveOutcome o;
        o.status = Status::Refused;
        o.refusal = std::move(r);
        return o;
    }
    static SaveOutcome failed(const QString& message)
    {
        SaveOutcome o;
        o.status = Status::Failed;
        o.refusal.message = message;
        return o;
    }
    static SaveOutcome unknown(const QString& message, QString number)
    {
        SaveOutcome o = failed(message);
        o.status = Status::Unknown;
        o.number = std::move(number);
        return o;
    }
};

// What a delete, a review decision or any other single write did: empty
// refusal when it went through.
struct WriteOutcome {
    bool ok = false;
    Refusal refusal;                 // not ok: the message (and field)
    QStringList notices;             // ok: shown after the commit
    bool failed = false;             // not ok because the database failed; the message is plain
    bool unknown = false;            // not ok because its outcome is not known yet (it may have been done)
    UnsettledCommit unsettled;       // unknown: how to learn later what became of it

    static WriteOutcome done(QStringList notices = {}) { return {true, {}, std::move(notices), false, false, {}}; }
    static WriteOutcome refused(Refusal r) { return {false, std::move(r), {}, false, false, {}}; }
    static WriteOutcome failure(const QString& message) { return {false, Refusal(message), {}, true, false, {}}; }
    static WriteOutcome outcomeUnknown(const QString& message, UnsettledCommit unsettled = {})
    {
        return {false, Refusal(message), {}, false, true, std::move(unsettled)};
    }
};

// A single write through the save path (runSave), and its answer back: the
// same facts, done being Saved without a number.
inline SaveOutcome saveOutcomeOf(const WriteOutcome& write)
{
    SaveOutcome o;
    o.status = write.ok        ? SaveOutcome::Status::Saved
               : write.unknown ? SaveOutcome::Status::Unknown
               : write.failed  ? SaveOutcome::Status::Failed
                               : SaveOutcome::Status::Refused;
    o.refusal = write.refusal;
    o.notices = write.notices;
    o.unsettled = write.unsettled;
    return o;
}

inline WriteOutcome writeOutcomeOf(const SaveOutcome& save)
{
    using S = SaveOutcome::Status;
    WriteOutcome o{save.saved(), save.refusal, save.notices, save.status == S::Failed, save.status == S::Unknown,
                   save.unsettled};
    return o;
}

// A saved document was changed or deleted by someone else since it was shown.
inline const QString kStaleDocument = QStringLiteral("该单据已被其他用户修改或删除，请重新查询！");
// A write the database failed (the driver's text went to the log).
inline const QString kWriteFailed = QStringLiteral("数据库操作失败，数据未保存，请稍后再试！");
// A write that waited its bound on a lock another workstation holds (the
// number counter, a stock row, the document): nothing of it stayed.
inline const QString kLockWaitedTooLong =
    QStringLiteral("另一台工作站正在保存同类单据或同一批材料，本次保存等待超时，未保存任何内容，已输入的内容仍保留。请稍后再试！");
// A write refused before it began: the database server cannot be reached.
inline const QString kServerAway = QStringLiteral("连接不上数据库服务器，本次操作未执行。请在服务器恢复后再试！");
// Said after why a write was refused before it began, where that is not
// the server being away.
inline const QString kNothingDoneEntryKept = QStringLiteral("本次操作未执行，已输入的内容仍在窗口中。");
// A write whose commit went out and whose answer was lost, while the server
// cannot say what became of it. It names no number: one the save drew is no
// document's until the save is known stored, and another workstation may
// draw it once the save was not. Nothing forgets it: this window's next
// save asks first, and a window closed meanwhile leaves it to the program,
// which asks once the server is back. Another workstation cannot: the old
// transaction may still commit.
inline const QString kSaveNotKnown =
    QStringLiteral("与数据库服务器的连接在保存时中断，暂时无法确认这次保存是否已经存入。连接恢复后请在本窗口再保存一次："
                   "本窗口会先查明，已经存入的不会再存一次；关闭本窗口也不会忘记它，程序会在连接恢复后查明并告诉您。"
                   "请不要在别处重新录入：服务器可能还在存入它。");
// Asked before the entry of a save or write not known yet is left: its
// head names the lost one as every later message does (%1: "「供应商付款单」中
// 03-01 14:32 （供应商 宏达五金，付款金额 2500）保存的单据"), then what
// follows (%1: the step, as its command says it): it is not forgotten.
inline const QString kLeavingNotKnownHead = QStringLiteral("暂时无法确认%1是否已经存入。");
inline const QString kLeavingWriteNotKnownHead = QStringLiteral("暂时无法确认%1是否已经生效。");
inline const QString kLeavingSaveNotKnown =
    QStringLiteral("%1后也不会忘记它：连接恢复后程序会查明并告诉您，本窗口或再打开的同一窗口"
                   "保存前也会先查明，已经存入的不会再存一次。确定要%1吗？");
inline const QString kLeaveWhileWriteNotKnown =
    QStringLiteral("%1后也不会忘记它：连接恢复后程序会查明并告诉您，下次同样的操作前也会先查明，"
                   "不会再提交一次。确定要%1吗？");
// Told once an earlier save is found not stored: where it drew its number,
// the next save draws another (the one drawn may be another document's by
// now). The first two are told where the entry waits for its next save, the
// last two before the save that stores it now.
inline const QString kEarlierSaveNotStored =
    QStringLiteral("上次保存没有存入数据库，那次的单据没有保存；再保存时会取新的单号。");
inline const QString kEarlierUnnumberedSaveNotStored = QStringLiteral("上次保存没有存入数据库，那次输入的内容没有保存。");
inline const QString kEarlierSaveNotStoredSavingAnew =
    QStringLiteral("上次保存没有存入数据库，那次的单据没有保存；现在重新保存，单据取新的单号。");
inline const QString kEarlierUnnumberedSaveNotStoredSavingAnew =
    QStringLiteral("上次保存没有存入数据库，那次输入的内容没有保存；现在重新保存。");
// Told after a save or write found committed once the program ended its
// wait for a synchronous standby to confirm it (the standby away): the
// server that answers holds it, the standby may not.
inline const QString kStoredOnThisServerOnly =
    QStringLiteral("数据库服务器在等同步备用服务器确认这次提交时一直没有等到（备用服务器可能不在线），程序结束了这次等待："
                   "已经存入的内容现在只在这台数据库服务器上，备用服务器上可能没有。请通知服务器管理员检查备用服务器。");
// Told before the next write of an entry whose earlier save or decision was
// found committed after all: it is not written again.
inline const QString kEarlierSaveStored = QStringLiteral("上次保存已经存入数据库，单据已保存为 %1，没有再保存一次。");
inline const QString kEarlierUnnumberedSaveStored = QStringLiteral("上次保存已经存入数据库，没有再保存一次。");
// Asked once the earlier save is found stored and shown, where the entry
// was changed after it went out: Yes puts what was typed since back over
// the stored document, as its change, to be saved as one.
inline const QString kEarlierSaveStoredKeepChange =
    QStringLiteral("上次保存已经存入数据库，单据已保存为 %1，没有再保存一次，现在显示的是已保存的单据。"
                   "此后输入的修改还没有保存：要把这些修改作为对单据 %1 的修改填回去吗？");
// The same for an entry saved without a number (a day's sheet), shown
// again by what it was chosen by.
inline const QString kEarlierUnnumberedSaveStoredKeepChange =
    QStringLiteral("上次保存已经存入数据库，没有再保存一次，现在显示的是已保存的记录。"
                   "此后输入的修改还没有保存：要把这些修改作为对已保存记录的修改填回去吗？");
// Told where the window cannot show the stored document, or shows one that
// takes no change: nothing typed since is saved as another one.
inline const QString kEarlierSaveStoredChangeNotKept =
    QStringLiteral("此后输入的修改没有保存，也没有另存为一张新单据：请打开已保存的单据 %1 再作修改。");
inline const QString kEarlierWriteDone = QStringLiteral("对单据 %1 的上次操作已经生效，没有再提交一次。");
// The same of a write the user knows by more than a document's number (%1:
// "对记录 AQ240301001 的归档", "从一号库到二号库的库房物资复制").
inline const QString kEarlierWriteOnDone = QStringLiteral("上次%1已经生效，没有再提交一次。");
inline const QString kEarlierUnnumberedWriteDone = QStringLiteral("上次操作已经生效，没有再提交一次。");
inline const QString kWriteOutcomeUnknown =
    QStringLiteral("与数据库服务器的连接在提交时中断，暂时无法确认这次操作是否已经生效。连接恢复后在本窗口再做一次同样的操作："
                   "本窗口会先查明，已经生效的不会再提交一次；关闭本窗口也不会忘记它，程序会在连接恢复后查明并告诉您。");
// Why a save or write stays not known, each followed by what the clerk can
// do (%1: "这次保存是否已经存入", "这次操作是否已经生效", or the same of the
// lost one as later messages name it). The words of each why are said once
// (notKnownWordsOf); here those of the servers that cannot say.
inline const QString kNotKnownServerStartedAgain =
    QStringLiteral("暂时无法确认%1：数据库服务器在那之后重新启动过，或者现在应答的是它的一份副本，"
                   "它只能查到已经存入的，不能说明没有存入。");
inline const QString kNotKnownAnotherServer =
    QStringLiteral("暂时无法确认%1：现在应答的不是原来的数据库服务器或数据库（另一台服务器、备用服务器、副本或另一个"
                   "数据库），它只能查到已经存入的，不能说明没有存入。");
inline const QString kNotKnownOlderRecord =
    QStringLiteral("暂时无法确认%1：它是旧版程序记下的，没有记下是服务器的哪一次运行做的，"
                   "服务器只能查到已经存入的，不能说明没有存入。");
inline const QString kNotKnownNoLongerSays =
    QStringLiteral("暂时无法确认%1：数据库服务器上它的提交记录已经过了保存期限被清除，服务器不能再说明它是否存入。");
// The server that ran it was not asked yet, or runs it still.
inline const QString kNotAskedYet =
    QStringLiteral("：还问不到原来的数据库服务器。连接恢复后程序会查明并告诉您，本窗口再保存或再做一次前也会先查明，"
                   "不会重复存入或重复生效。请不要在别处重新录入：服务器可能还在存入它。");
inline const QString kNotKnownNotAsked = QStringLiteral("暂时无法确认%1") + kNotAskedYet;
inline const QString kNotKnownStillRunning =
    QStringLiteral("暂时无法确认%1：它的提交在数据库服务器上还没有结束（可能在等备用服务器确认，或者服务器上处理它的进程"
                   "没有响应），服务器可能还在存入它。它结束后程序会查明并告诉您，本窗口再保存或再做一次前也会先查明，"
                   "不会重复存入或重复生效。请不要在别处重新录入。");
// Where the clerk can look it up: only the database that ran it can show
// it; the one that answers now shows only what it holds.
inline const QString kLookItUpBeforeTypingAgain =
    QStringLiteral("请先在这个数据库中查一查它是否已经存入（例如在单据查询中按日期和内容查找），确认没有再重新录入；"
                   "程序一查到已经存入就会告诉您。");
inline const QString kLookItUpOnTheServerThatRanIt =
    QStringLiteral("请先在原来的数据库服务器上查一查它是否已经存入（例如在单据查询中按日期和内容查找；现在应答的若是副本，"
                   "这里查不到不等于没有存入），确认没有再重新录入；程序一查到已经存入就会告诉您。");
inline const QString kLookItUpInTheDatabaseThatRanIt =
    QStringLiteral("请先连接原来的数据库服务器和数据库，在那里查一查它是否已经存入（例如在单据查询中按日期和内容查找；"
                   "这里查不到不等于没有存入），确认没有再重新录入；程序一查到已经存入就会告诉您。");
inline const QString kLookItUpWhereItWasSaved =
    QStringLiteral("请先在当时保存所用的数据库服务器和数据库中查一查它是否已经存入（例如在单据查询中按日期和内容查找），"
                   "确认没有再重新录入；程序一查到已经存入就会告诉您。");
// After a line of a list of those not known, why, and where to look.
inline const QString kKeptWhyStillRunning = QStringLiteral("（它的提交在服务器上还没有结束，可能还在存入）");
inline const QString kKeptWhyServerStartedAgain =
    QStringLiteral("（服务器此后重新启动过，或应答的是它的副本：请在原来的服务器上查）");
inline const QString kKeptWhyAnotherServer =
    QStringLiteral("（应答的是另一台服务器或另一个数据库：请在原来的服务器和数据库中查）");
inline const QString kKeptWhyOlderRecord =
    QStringLiteral("（旧版程序记下，无法确认是服务器哪一次运行做的：请在当时所用的服务器和数据库中查）");
inline const QString kKeptWhyNoLongerSays = QStringLiteral("（服务器上它的记录已经过期清除：请在这个数据库中查）");
// Asked after those, before the entry's next save or write, of the lost
// one alone: the clerk has looked and closes it. The window's own entry is
// its own 保存's: the lost one is not it (another entry typed since), or is
// it as it went out, and is then saved anew by that 保存.
inline const QString kLookedCloseIt =
    QStringLiteral("已经查过、确认它没有存入，不必再追问它了吗？（选“否”仍会记着它；本窗口中的内容照常保存。）");
inline const QString kLookedCloseItSaveAnew =
    QStringLiteral("已经查过、确认它没有存入，要现在把本窗口中的它重新保存一次吗？");
inline const QString kLookedCloseWrite = QStringLiteral("已经查过、确认它没有生效，不必再追问它了吗？");
inline const QString kLookedWriteAgain = QStringLiteral("已经查过、确认它没有生效，要现在再做一次吗？");
inline const QString kWriteOnOutcomeUnknown =
    QStringLiteral("与数据库服务器的连接在提交时中断，暂时无法确认%1是否已经生效。连接恢复后在本窗口再做一次同样的操作："
                   "本窗口会先查明，已经生效的不会再提交一次；关闭本窗口也不会忘记它，程序会在连接恢复后查明并告诉您。");

} // namespace common
