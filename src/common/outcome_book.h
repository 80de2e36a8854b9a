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
//     the login and tells. Quitting with one not known asks first.
//
// Windows reach their book through the registry that opened them (serve):
// the window and whatever it opens below itself.

#include "common/outcome.h"

#include <QDateTime>
#include <QFile>
#include <QObject>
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
};

class OutcomeBook : public QObject {
public:
    OutcomeBook(platform::Db& db, platform::Prompter& prompter);
    ~OutcomeBook() override;
    OutcomeBook(const OutcomeBook&) = delete;
    OutcomeBook& operator=(const OutcomeBook&) = delete;

    // `window`, opened as `name`, keeps the outcomes of its entries here
    // once they let them go, and takes back those of its kind.
    void serve(QObject& window, const QString& name);

    // Where an entry's outcome goes once it lets it go: the book of the
    // nearest window served, that window's name and title, and the names
    // from `inside` up to it. No book: the entry is served by none.
    struct Place {
        QPointer<OutcomeBook> book;
        QString window;
        QString entry;
        QString caption;
    };
    static Place placeOf(const QObject& inside);

    // Kept here from now on; `from`, the entry that held it until now.
    void keep(KeptOutcome kept, const UnsettledWrite* from = nullptr);
    // The one kept for that entry of that kind of window and key, taken out
    // (its entry holds it from now on).
    std::optional<KeptOutcome> take(const QString& window, const QString& entry, const QString& key);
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

    // How often the connection's record is looked at (nothing is sent), and
    // how often the server is asked while it answers.
    static constexpr int kLookMs = 1000;
    static constexpr int kAskEveryLooks = 30;

    // The file in the data root the next run reads.
    static QString nextRunFile();

private:
    // The file made true: what this run holds not known (kept here and held
    // by entries), beside what other programs on the data root left there.
    void writeDown();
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
// Told after the login when some an earlier run left stay not known.
inline const QString kStillNotKnownFromLastRun =
    QStringLiteral("上次退出程序前以下保存或操作暂时无法确认是否已经存入，现在仍无法确认：\n%1\n连接恢复后程序会查明并告诉您；"
                   "再打开这些窗口保存前也会先查明，已经存入的不会再存一次。");

} // namespace common
