#pragma once

// The session's book of saves and writes whose outcome is not known yet
// (common/unsettled_write.h) once no entry holds them: the window that made
// one was closed, or its entry chose another document. A pending outcome
// lives as long as the question it answers, not as long as its window:
//
//   - kept here, it is settled as soon as the server can say (the
//     connection's record, or a question of its own now and then) and the
//     clerk is told what became of it, naming the window, the hour and,
//     once stored, the number;
//   - a window of its kind opened meanwhile takes it back before its first
//     save (its write about the same key), and answers that save by it as
//     the window that made it would: nothing is stored twice;
//   - from the moment one is not known until it is settled, it stands in
//     a file of the data root, whether a window holds it or the book: a
//     program that ends any way (quit, killed, its machine switched off)
//     leaves it there, and the next run asks the server that ran it after
//     the login and tells. Quitting with one not known asks first;
//   - the file is as good as that promise: one that cannot be written (the
//     disk full, a folder in its place) is told at once, naming what will
//     not be remembered once the program ends, and quitting says so; one
//     found damaged is told, what can be read of it taken, and the file as
//     it was kept beside, never written over.
//
// Windows reach their book through the registry that opened them (serve):
// the window and whatever it opens below itself.

#include "common/outcome.h"

#include <QDateTime>
#include <QFile>
#include <QJsonArray>
#include <QObject>
#include <QSet>
#include <QPointer>
#include <QTimer>
#include <map>
#include <memory>
#include <optional>
#include <vector>

namespace platform {
class Db;
class Prompter;
}

namespace common {

class UnsettledWrite;

// One outcome kept: everything the entry that made it knew of it.
struct KeptOutcome {
    QString window;     // the name the registry opened its window by
    QString entry;      // which entry of that window: the names below the window
    QString caption;    // the window as the clerk knows it: its title
    QString key;        // what the entry was chosen by (UnsettledWrite::about); empty: none
    UnsettledCommit pending;
    bool save = true;   // a save, else a decision or another single write
    QString fields;     // the entry's print as the save sent it
    int level = 0;      // the review level that save read
    QDateTime at;       // when it went out, on this workstation's clock
    bool lastRun = false;   // left by an earlier run of the program
    // The entry as the clerk knows it ("供应商 张三建材，付款金额 1200"), as
    // its window's fields said it when it went out; empty: they said nothing.
    QString about = {};
    // The entry's print as typed, before the save's checks filled what they
    // fill (an empty 备注 made "无"); empty: the same as `fields`.
    QString typed = {};
    // The entry whose window was asked to close it and kept it (another
    // entry typed there since): that window does not take it back.
    QPointer<UnsettledWrite> declinedBy = {};
};

// The lost one as every message names it: where and when it went out, what
// the entry was, and what went out ("「供应商付款单」中 03-01 14:32 （供应商
// 宏达五金，付款金额 2500）保存的单据").
QString keptName(const KeptOutcome& kept);

class OutcomeBook : public QObject {
public:
    OutcomeBook(platform::Db& db, platform::Prompter& prompter);
    ~OutcomeBook() override;
    OutcomeBook(const OutcomeBook&) = delete;
    OutcomeBook& operator=(const OutcomeBook&) = delete;

    // `window`, opened as `name`, keeps the outcomes of its entries here
    // once they let them go, and takes back those of its kind.
    void serve(QObject& window, const QString& name);

    // Set on a page of a window (a book's tab) to the page's title: an
    // entry on it is known by the page it was typed on, not by the window.
    static constexpr const char* kPageTitle = "quarrow.pageTitle";

    // Where an entry's outcome goes once it lets it go: the book of the
    // nearest window served, that window's name, its title (or that of the
    // page the entry is on), and the names from `inside` up to it. No book:
    // the entry is served by none.
    struct Place {
        QPointer<OutcomeBook> book;
        QString window;
        QString entry;
        QString caption;
    };
    static Place placeOf(const QObject& inside);

    // Kept here from now on; `from`, the entry that held it until now.
    void keep(KeptOutcome kept, const UnsettledWrite* from = nullptr);
    // The same, `from` having been asked to close it and answered No: it is
    // not offered to close again this run, nor taken back by `from`.
    void keepDeclined(KeptOutcome kept, UnsettledWrite& from);
    // The one kept for that entry of that kind of window and key, taken out
    // (`by` holds it from now on).
    std::optional<KeptOutcome> take(const QString& window, const QString& entry, const QString& key,
                                    const UnsettledWrite* by = nullptr);
    bool isEmpty() const { return kept_.empty(); }
    // An entry of a window served here holds one not known (`kept`, as it
    // would be kept here), or holds none any more: the file for the next
    // run is kept true either way.
    void hold(const UnsettledWrite& entry, KeptOutcome kept);
    void release(const UnsettledWrite& entry);

    // Before the program ends: what the server can say now is settled and
    // told; whatever stays not known is asked about (the entries of the
    // windows still alive, closed just now, first given over). False: the
    // clerk keeps the program. What stays not known is in the file already.
    bool mayEndProgram();
    // After the login: what the runs that ended left in the file is taken,
    // asked of the server that ran it, and told; what stays not known is
    // kept, as any other. What a program still running keeps stays its own.
    void takeFromLastRun();

    // While one lives, the clerk has chosen to end the program in the
    // middle of an action (退出 in the window of a lost server), which ends
    // once the action is over and then asks once for all that stays not
    // known: until then an entry the action leaves asks nothing of its own.
    // It ends with the leave, however the leave ends: nothing can leave it
    // chosen.
    class EndChosen {
    public:
        EndChosen();
        ~EndChosen();
        EndChosen(const EndChosen&) = delete;
        EndChosen& operator=(const EndChosen&) = delete;
    };
    static bool endIsChosen() { return endsChosen_ > 0; }

    // How often the connection's record is looked at (nothing is sent), and
    // how often the server is asked while it answers.
    static constexpr int kLookMs = 1000;
    static constexpr int kAskEveryLooks = 30;

    // The file in the data root the next run reads.
    static QString nextRunFile();

private:
    // The file made true: what this run holds not known (kept here and held
    // by entries), beside what other programs on the data root left there.
    // Where it cannot be, the clerk is told what will not be remembered.
    void writeDown();
    bool writeOwn(const QJsonArray& own);
    bool writeOwnLocked(const QJsonArray& own);
    void noteWritten(bool written);
    // What a look at the file found, told once its lock is let go.
    void tellHeld();
    // What the file holds now (under its lock): a damaged one repaired,
    // what can be read of it written back and the file as it was kept
    // beside, to be told. Nullopt where it cannot be read, or not kept
    // beside.
    std::optional<QJsonArray> readRepairing();
    // The file as it was read, kept beside it, and what the clerk is told
    // held (`count`: how many entries were read of it, or how many were
    // passed over); false where it could not be kept.
    bool keepDamaged(const QByteArray& bytes, int count, bool passedOver);
    std::vector<const KeptOutcome*> ownOutcomes() const;
    // What this run holds not known that the file does not hold.
    std::vector<KeptOutcome> unremembered() const;
    bool holdRunLock();
    // Whether the outcomes `run` left in the file are this run's to take:
    // that run has ended (they are taken).
    bool tookRun(const QString& run);
    void look();
    bool heldByOpenWindow(const KeptOutcome& kept) const;
    bool serverAnswers();
    // Takes out those whose fate is known now (from the record, or asked
    // when `ask`), their fate in `recorded`; `inBackground`, not those an
    // open window of their kind holds.
    std::vector<KeptOutcome> settleWhatIsKnown(bool ask, bool inBackground);
    void tell(const std::vector<KeptOutcome>& settled);
    // True when the clerk closed some.
    bool offerToClose(bool inBackground);
    void giveOverOpenWindows();

    platform::Db& db_;
    platform::Prompter& prompter_;
    std::vector<KeptOutcome> kept_;
    std::vector<std::pair<const UnsettledWrite*, KeptOutcome>> held_;
    std::vector<QPointer<QObject>> windows_;
    // This run's name in the file, and the lock it holds on it while it
    // runs: a run whose lock nobody holds has ended, however it ended.
    const QString run_;
    std::unique_ptr<QFile> runLock_;
    // The runs whose outcomes this one took from the file, each lock held
    // until the file no longer names them.
    std::map<QString, std::unique_ptr<QFile>> taken_;
    QTimer look_;
    int looks_ = 0;
    bool busy_ = false;   // a look, a question or a message is under way
    // The transactions the file holds for this run, as its last write that
    // went through left it; those the clerk was told it does not hold.
    QSet<QString> written_;
    QSet<QString> toldUnwritten_;
    // Those the clerk was offered to close this run.
    QSet<QString> offered_;
    // Found under the file's lock, told after it: a message on screen must
    // not hold the other programs of the data root off the file.
    QStringList heldTells_;
    // The leaves of the program under way (EndChosen).
    static inline int endsChosen_ = 0;
};

// What the clerk reads of the outcomes kept for him (%1 where and when it
// went out: "「供应商(无合同)付款管理」中 03-01 14:32 ", %2 the number).
inline const QString kKeptSaveStored = QStringLiteral("%1保存的单据已经存入数据库，单据已保存为 %2，没有再保存一次。");
inline const QString kKeptUnnumberedSaveStored = QStringLiteral("%1的保存已经存入数据库，没有再保存一次。");
inline const QString kKeptSaveNotStored =
    QStringLiteral("%1保存的单据没有存入数据库，那次的单据没有保存；再录入保存时会取新的单号。");
inline const QString kKeptUnnumberedSaveNotStored = QStringLiteral("%1的保存没有存入数据库，那次输入的内容没有保存。");
inline const QString kKeptWriteDone = QStringLiteral("%1对单据 %2 的操作已经生效，没有再提交一次。");
inline const QString kKeptUnnumberedWriteDone = QStringLiteral("%1的操作已经生效，没有再提交一次。");
inline const QString kKeptWriteNotDone = QStringLiteral("%1对单据 %2 的操作没有生效。");
inline const QString kKeptUnnumberedWriteNotDone = QStringLiteral("%1的操作没有生效。");
// A write known by more than a number (%2: "对记录 AQ240301001 的归档").
inline const QString kKeptWriteOnDone = QStringLiteral("%1%2已经生效，没有再提交一次。");
inline const QString kKeptWriteOnNotDone = QStringLiteral("%1%2没有生效。");
// Where and when (%1 the window's title, %2 the day and hour).
inline const QString kKeptWhere = QStringLiteral("「%1」中 %2 ");
// The same where no window is named (%1 empty, %2 the day and hour).
inline const QString kKeptWhereThisWindow = QStringLiteral("本窗口中%1 %2 ");
// What the entry was, after where and when (%1).
inline const QString kKeptAbout = QStringLiteral("（%1）");
// The same, of one an earlier run left.
inline const QString kKeptWhereLastRun = QStringLiteral("上次退出程序前，「%1」中 %2 ");
// One line of a list of those not known (%1 where and when): a save, a
// change of a document known by its number (%2), another write.
inline const QString kKeptSaveLine = QStringLiteral("%1保存的单据");
inline const QString kKeptChangeLine = QStringLiteral("%1对单据 %2 的保存");
inline const QString kKeptWriteLine = QStringLiteral("%1的操作");
inline const QString kKeptWriteOnLine = QStringLiteral("%1对单据 %2 的操作");
// Asked before the program ends with some not known (%1 their lines).
inline const QString kEndWhileNotKnown =
    QStringLiteral("以下保存或操作暂时无法确认是否已经存入：\n%1\n退出程序后也不会忘记它们：下次启动程序并登录后会向服务器"
                   "查明并告诉您，已经存入的不会再存一次。确定要退出程序吗？");
// Told at once where the file cannot be written (%1 the lines of what it
// does not hold, %2 the file).
inline const QString kOutcomesNotRemembered =
    QStringLiteral("以下暂时无法确认是否已经存入的保存或操作无法记入 %2（磁盘已满、不能写入或那里不是文件）：\n%1\n"
                   "程序运行期间仍会查明并告诉您；但退出程序后就不会再记得它们，下次启动也不会告诉您。"
                   "请腾出数据文件夹所在磁盘的空间或请管理员检查该文件。");
// Asked before the program ends while the file does not hold them.
inline const QString kEndWhileNotKnownNotRemembered =
    QStringLiteral("以下保存或操作暂时无法确认是否已经存入：\n%1\n它们没能记入 %2：退出程序后就不会再记得它们，"
                   "下次启动也不会告诉您，请记下后自行查对。确定要退出程序吗？");
// Told where the file is found damaged (%1 the file, %2 the entries read of
// it, %3 where the file as it was is kept).
inline const QString kKeptFileDamaged =
    QStringLiteral("记录暂时无法确认的保存的文件 %1 已经损坏：能读出的 %2 项已经取回，其余部分无法读出。"
                   "损坏的原文件另存为 %3，请交给管理员查看。");
// The same where some of its entries name no transaction of this program.
inline const QString kKeptEntriesPassedOver =
    QStringLiteral("记录暂时无法确认的保存的文件 %1 中有 %2 项无法读出，已经略过。原文件另存为 %3，请交给管理员查看。");
// Told where the file cannot be read at all (a folder in its place).
inline const QString kKeptFileUnreadable =
    QStringLiteral("记录暂时无法确认的保存的文件 %1 无法读取（那里不是可读的文件），其中记下的内容无法取回。请管理员检查。");
// How many lines of a list a message names; the rest are counted (%1).
inline constexpr int kLinesTold = 10;
inline const QString kKeptMoreLines = QStringLiteral("……另有 %1 项，完整清单已记入程序日志。");
// Asked of those (%1 their lines): Yes closes them, the clerk having looked.
inline const QString kKeptServerCannotSay =
    QStringLiteral("以下保存或操作暂时无法确认是否已经存入：\n%1\n现在应答的数据库服务器只能查到已经存入的，不能说明没有存入："
                   "程序一查到已经存入就会告诉您。请先到各项括号中所说的地方查一查它们是否已经存入（例如在单据查询中"
                   "按日期和内容查找），确认没有再重新录入。已经查过、不必再追问它们了吗？");
// Told after the login when some an earlier run left stay not known.
inline const QString kStillNotKnownFromLastRun =
    QStringLiteral("上次退出程序前以下保存或操作暂时无法确认是否已经存入，现在仍无法确认：\n%1\n连接恢复后程序会查明并告诉您；"
                   "再打开这些窗口保存前也会先查明，已经存入的不会再存一次。");

} // namespace common
