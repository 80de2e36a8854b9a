#pragma once

#include "common/outcome.h"

#include <QDate>
#include <QList>
#include <QString>
#include <QStringList>
#include <optional>

namespace common { class Session; }
namespace platform { class Db; }

namespace admin {

namespace notice {
inline const QString kPublished = QStringLiteral("发布");
inline const QString kPending = QStringLiteral("待发布");
} // namespace notice

// The fields a refusal names (common::Refusal::field).
namespace notice_field {
inline const QString kTitle = QStringLiteral("title");
inline const QString kContent = QStringLiteral("content");
inline const QString kDate = QStringLiteral("date");
inline const QString kState = QStringLiteral("state");
} // namespace notice_field

// A user a notice can go to. Reading rows carry his id: a notice reaches
// exactly the users ticked, whatever their names contain.
struct Recipient {
    QString personId;
    QString personName;
};

struct NoticeListRow {
    QString number;
    QString title;
    QDate date;
};

// What the publishing window shows of one notice and hands back to save.
struct NoticeEntry {
    QString number;
    QString title;
    QString content;
    QString dateText;   // yyyy-MM-dd
    QString state;      // 发布 or 待发布
    QString publisher;
    QList<Recipient> recipients;  // the ticked ones, in list order
};

// The publisher's side of the internal notices: a user lists, writes,
// changes and deletes only the notices he published himself.
class NoticeStore {
public:
    NoticeStore(platform::Db& db, const common::Session& session) : db_(db), session_(session) {}

    // Every user, in id order; the publisher is one of them.
    QList<Recipient> recipients();
    // The user's own notices of one state, in number order.
    QList<NoticeListRow> ownNotices(const QString& state);
    // One of the user's own notices with its ticked recipients; nothing for
    // a notice that is gone or not his.
    std::optional<NoticeEntry> ownNotice(const QString& number);
    // The number "添加" shows: a preview, the save draws its own.
    QString previewNumber();

    // The checks of "保存", in the window's order.
    static std::optional<common::Refusal> validate(const NoticeEntry& entry);
    // Adds (adding) or changes the notice, with one unread reading row per
    // recipient, in one transaction; Saved carries the number saved under.
    common::SaveOutcome save(const NoticeEntry& entry, bool adding);
    // Deletes one of the user's notices with its reading rows; a number not
    // in the table deletes nothing.
    common::WriteOutcome remove(const QString& number);

    static inline const QString kNoTitle = QStringLiteral("请输入发布信息的名称！");
    static inline const QString kTitleTooLong = QStringLiteral("信息名称不能超过100个字符！");
    static inline const QString kNoContent = QStringLiteral("请输入发布信息的内容！");
    static inline const QString kContentTooLong = QStringLiteral("信息内容不能超过2000个字符！");
    static inline const QString kNoDate = QStringLiteral("请选择信息填写日期！");
    static inline const QString kBadDate = QStringLiteral("填写日期不是有效的日期（年-月-日）！");
    static inline const QString kNoState = QStringLiteral("请选择信息状态！");
    static inline const QString kNoRecipient = QStringLiteral("请选择发布对象！");
    static inline const QString kNotOwn = QStringLiteral("只能修改或删除自己发布的信息！");
    static inline const QString kNumbersUsedUp = QStringLiteral("今天的信息编号已经用完，请明天再发布！");
    static inline const QString kNoticeGone = QStringLiteral("该信息已经不存在，请刷新后再试！");

private:
    std::optional<common::Refusal> permitted() const;
    // Who published the notice; nothing when it is not in the table.
    std::optional<QString> publisherOf(const QString& number);
    void writeReadingRows(const QString& number, const QList<Recipient>& recipients);

    platform::Db& db_;
    const common::Session& session_;
};

// The recipients' side: the published notices that have a reading row of
// the user's, found by his id.
struct ReceivedNotice {
    QString number;
    QString title;
    QString content;
    QString publisher;
    QDate date;
};

// The search of "我的消息"; empty parts set no condition.
struct NoticeSearch {
    QString publisher;
    QDate from;
    QDate to;
};

class NoticeReadingStore {
public:
    NoticeReadingStore(platform::Db& db, const common::Session& session) : db_(db), session_(session) {}

    // The notices still unread by the user, in number order.
    QList<ReceivedNotice> unread();
    // All his notices, read or not, narrowed by the search.
    QList<ReceivedNotice> received(const NoticeSearch& search = {});
    // Marks the notice read today. keepFirstDay leaves a notice that is
    // already read as it is, so its first reading day stays.
    void markRead(const QString& number, bool keepFirstDay);
    // The names "发布人：" offers.
    QStringList publisherNames();
    // Fills the user's print work table with the one notice shown, its
    // content without leading blanks. Outside any transaction; throws
    // DbError.
    QString fillPrintTable(const ReceivedNotice& shown);

private:
    QList<ReceivedNotice> list(const QString& condition, const QVariantList& params);

    platform::Db& db_;
    const common::Session& session_;
};

} // namespace admin
