#pragma once

// How every store answers a window: one refusal type, one save result.
//
//   Refusal      a business "no": the message for the user, the field it is
//                about and, for a line check, the 1-based line. Never a
//                database error.
//   SaveOutcome  what a save did: Saved (committed; the number, the review
//                level read at the save, the notices to show after the
//                commit), NeedsAnswers (nothing was stored; ask each
//                question with no transaction open, then save again with the
//                answers), Refused (a check, a right, a stale screen or the
//                stock said no; nothing was stored), Failed (the database
//                failed; nothing was stored; the message is plain, the
//                driver's text went to the log).
//
// Fields are named by the document member they hold ("supplier", "date",
// "lines", ...): the window's field table maps that name to its control.

#include <QSet>
#include <QString>
#include <QStringList>
#include <exception>
#include <vector>

namespace common {

struct Refusal {
    QString message;
    QString field;                // document member to focus; empty: none
    int line = 0;                 // 1-based line of a line check; 0: none
    bool informationIcon = true;  // the message box shows the "i" icon

    bool isEmpty() const { return message.isEmpty(); }
};

// Thrown inside a store's transaction so that it rolls back; caught at the
// store's edge and returned as a Refused outcome. Never seen by a window.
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
    enum class Status { Saved, NeedsAnswers, Refused, Failed };
    Status status = Status::Failed;
    Refusal refusal;                 // Refused, Failed: message (and field)
    std::vector<Question> questions; // NeedsAnswers
    QString number;                  // Saved: the stored number
    int level = 0;                   // Saved: review level read at the save
    QStringList notices;             // Saved: shown after the commit

    bool saved() const { return status == Status::Saved; }
    static SaveOutcome done(QString number, int level, QStringList notices)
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
};

// What a delete, a review decision or any other single write did: empty
// refusal when it went through.
struct WriteOutcome {
    bool ok = false;
    Refusal refusal;
    QStringList notices;             // shown after the commit

    static WriteOutcome done(QStringList notices = {}) { return {true, {}, std::move(notices)}; }
    static WriteOutcome refused(Refusal r) { return {false, std::move(r), {}}; }
};

// A saved document was changed or deleted by someone else since it was shown.
inline const QString kStaleDocument = QStringLiteral("该单据已被其他用户修改或删除，请重新查询！");
// A write the database failed (the driver's text went to the log).
inline const QString kWriteFailed = QStringLiteral("数据库操作失败，数据未保存，请稍后再试！");

} // namespace common
