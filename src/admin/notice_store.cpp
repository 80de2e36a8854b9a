/*
 * Stores notices for their publisher and serves them to their recipients. A notice is one row in
 * 信息发布表 plus one row per recipient in 信息阅读表, which carries that person's read flag and reading
 * day. Saving checks the user's right and the fields first, then writes both tables in one
 * transaction; removing clears both in the same way. The reading side finds a user's notices
 * through his reading rows, with one shared query that the unread list and the search extend by
 * their own conditions. Publishers are matched by name, recipients by person ID.
 */
#include "admin/notice_store.h"

#include "common/text_checks.h"

#include "admin/user_records.h"
#include "common/document_numbers.h"
#include "common/messages.h"
#include "common/session.h"
#include "common/store_rights.h"
#include "common/store_transaction.h"
#include "common/work_table.h"
#include "platform/db/db.h"

namespace admin {

using common::Refusal;
using common::SaveOutcome;
using common::WriteOutcome;
using platform::Rows;

namespace {

// Both limits count QString units of the trimmed text: a title of 100 passes, one of 101 is
// refused.
constexpr int kTitleWidth = 100;
constexpr int kContentWidth = 2000;

Refusal refuse(const QString& message, const QString& field = {})
{
    return Refusal(message, field);
}

// The preview and the save must draw from this same series, or the number shown would have nothing
// to do with the one stored.
common::NumberSeries noticeNumbers()
{
    return common::NewDocumentNumber(QStringLiteral("信息发布表"), QStringLiteral("NEWS"));
}

// Accepts year-month-day such as 2024-03-05. Other text gives an invalid date, which validate
// refuses before save binds the value.
QDate dateOf(const QString& text)
{
    return QDate::fromString(platform::trimmedText(text), Qt::ISODate);
}

} // namespace

std::optional<Refusal> NoticeStore::permitted() const
{
    return common::rightRefusal(db_, session_, common::rights::kNotices, common::StoreAction::Register);
}

QList<Recipient> NoticeStore::recipients()
{
    db_.ensureConnection();
    const Rows rows = db_.query(QStringLiteral("SELECT PersonID, PersonName FROM 用户表 ORDER BY PersonID"));
    QList<Recipient> out;
    for (int i = 0; i < rows.size(); ++i)
        out.append({rows.at(i, 0).toString(), rows.at(i, 1).toString()});
    return out;
}

// Matches on the name that save wrote to 发布人, the same value that save and remove compare before
// they change a notice.
QList<NoticeListRow> NoticeStore::ownNotices(const QString& state)
{
    db_.ensureConnection();
    const Rows rows = db_.query(QStringLiteral("SELECT 编号, 信息名称, 登记日期 FROM 信息发布表 "
                                               "WHERE 发布人 = ? AND 信息状态 = ? ORDER BY 编号"),
                                {session_.personName, state});
    QList<NoticeListRow> out;
    for (int i = 0; i < rows.size(); ++i)
        out.append({rows.at(i, 0).toString(), rows.at(i, 1).toString(), rows.at(i, 2).toDate()});
    return out;
}

std::optional<NoticeEntry> NoticeStore::ownNotice(const QString& number)
{
    db_.ensureConnection();
    const Rows rows = db_.query(QStringLiteral("SELECT 编号, 信息名称, 内容, 登记日期, 信息状态, 发布人 FROM 信息发布表 "
                                               "WHERE 编号 = ? AND 发布人 = ?"),
                                {platform::trimmedText(number), session_.personName});
    // A notice that is gone and one published by somebody else look the same to the caller.
    if (rows.isEmpty())
        return std::nullopt;
    NoticeEntry entry{rows.at(0, 0).toString(),
                      rows.at(0, 1).toString(),
                      rows.at(0, 2).toString(),
                      rows.at(0, 3).toDate().toString(Qt::ISODate),
                      rows.at(0, 4).toString(),
                      rows.at(0, 5).toString(),
                      {}};
    // Runs only once the notice is known to be the user's own, and uses the number as stored, not
    // as passed in.
    const Rows readers = db_.query(
        QStringLiteral("SELECT 接收人ID, 接收人 FROM 信息阅读表 WHERE 信息编号 = ? ORDER BY 行ID"), {entry.number});
    for (int i = 0; i < readers.size(); ++i)
        entry.recipients.append({readers.at(i, 0).toString(), readers.at(i, 1).toString()});
    return entry;
}

// Only a proposal: save draws its own number, so the stored one may differ. An empty result means
// that the day's numbers are used up, as save also takes it.
QString NoticeStore::previewNumber()
{
    return common::nextNumber(db_, noticeNumbers(), db_.serverToday());
}

// Returns the first problem found, so the order of the checks decides which message the user sees.
// Most refusals name their field; the one for missing recipients names none.
std::optional<Refusal> NoticeStore::validate(const NoticeEntry& entry)
{
    if (common::isBlank(entry.title))
        return refuse(kNoTitle, notice_field::kTitle);
    if (platform::trimmedText(entry.title).size() > kTitleWidth)
        return refuse(kTitleTooLong, notice_field::kTitle);
    if (common::isBlank(entry.content))
        return refuse(kNoContent, notice_field::kContent);
    if (platform::trimmedText(entry.content).size() > kContentWidth)
        return refuse(kContentTooLong, notice_field::kContent);
    // The tuples hold pointers, so the title and a content of up to 2000 units are checked without
    // being copied.
    for (const auto& [text, caption, field] : {std::tuple{&entry.title, "信息名称", &notice_field::kTitle},
                                               std::tuple{&entry.content, "信息内容", &notice_field::kContent}})
        if (auto problem = common::textProblem(*text, QString::fromUtf8(caption), 0, *field))
            return problem;
    if (common::isBlank(entry.dateText))
        return refuse(kNoDate, notice_field::kDate);
    if (!dateOf(entry.dateText).isValid())
        return refuse(kBadDate, notice_field::kDate);
    const QString state = platform::trimmedText(entry.state);
    if (state != notice::kPublished && state != notice::kPending)
        return refuse(kNoState, notice_field::kState);
    if (entry.recipients.isEmpty())
        return refuse(kNoRecipient);
    return std::nullopt;
}

// The query does not filter by user, so callers can tell a missing notice (no value) from one that
// belongs to somebody else.
std::optional<QString> NoticeStore::publisherOf(const QString& number)
{
    const Rows rows = db_.query(QStringLiteral("SELECT 发布人 FROM 信息发布表 WHERE 编号 = ?"), {number});
    if (rows.isEmpty())
        return std::nullopt;
    return rows.at(0, 0).toString();
}

void NoticeStore::writeReadingRows(const QString& number, const QList<Recipient>& recipients)
{
    QStringList written;
    for (const Recipient& recipient : recipients) {
        // A person listed twice gets one row: the IDs 7, 9, 7 write rows for 7 and 9, and the
        // first entry's name is kept.
        if (written.contains(recipient.personId))
            continue;
        written << recipient.personId;
        db_.exec(QStringLiteral("INSERT INTO 信息阅读表(接收人, 接收人ID, 信息编号, 阅读标志) VALUES (?, ?, ?, 0)"),
                 {recipient.personName, recipient.personId, number});
    }
}

SaveOutcome NoticeStore::save(const NoticeEntry& entry, bool adding)
{
    if (std::optional<Refusal> refusal = permitted())
        return SaveOutcome::refused(*refusal);
    if (std::optional<Refusal> refusal = validate(entry))
        return SaveOutcome::refused(*refusal);
    QStringList names;
    for (const Recipient& recipient : entry.recipients)
        names << recipient.personName;
    // The order matches the first five placeholders of both statements below. The insert appends
    // number and publisher, the update appends the number alone, so a new column must be added in
    // all three places.
    const QVariantList values{platform::trimmedText(entry.title), platform::trimmedText(entry.content),
                              commaList(names), platform::trimmedText(entry.state), dateOf(entry.dateText)};

    return common::saveInTransaction(db_, [&] {
        // The entered number counts only for a change; when adding it is replaced by the one drawn
        // below.
        QString number = platform::trimmedText(entry.number);
        if (adding) {
            // A day has 999 numbers; the save draws its own and refuses past
            // them. Drawn here, not at "添加": another notice may have been
            // numbered in between.
            if (common::nextNumber(db_, noticeNumbers(), db_.serverToday()).isEmpty())
                return SaveOutcome::refused(refuse(kNumbersUsedUp));
            number = common::drawNumbers(db_, noticeNumbers(), db_.serverToday(), 1, kNumbersUsedUp).constFirst();
            db_.exec(QStringLiteral("INSERT INTO 信息发布表(信息名称, 内容, 被发布人, 信息状态, 登记日期, 编号, 发布人) "
                                    "VALUES (?, ?, ?, ?, ?, ?, ?)"),
                     values + QVariantList{number, session_.personName});
        } else {
            // Looked up inside the transaction because the notice may have been removed since the
            // window loaded it. The refusals in this branch come before its first write.
            const std::optional<QString> publisher = publisherOf(number);
            if (!publisher)
                return SaveOutcome::refused(refuse(kNoticeGone));
            if (*publisher != session_.personName)
                return SaveOutcome::refused(refuse(kNotOwn));
            db_.exec(QStringLiteral("UPDATE 信息发布表 SET 信息名称 = ?, 内容 = ?, 被发布人 = ?, 信息状态 = ?, 登记日期 = ? "
                                    "WHERE 编号 = ?"),
                     values + QVariantList{number});
            // Every recipient still ticked gets the notice as unread again.
            db_.exec(QStringLiteral("DELETE FROM 信息阅读表 WHERE 信息编号 = ?"), {number});
        }
        // Shared by both branches. For a change it must follow the delete above, which would
        // otherwise take the new rows with it.
        writeReadingRows(number, entry.recipients);
        // Hands back the number, since after adding the caller has no other way to know which one
        // was drawn.
        return SaveOutcome::done(number);
    });
}

WriteOutcome NoticeStore::remove(const QString& numberShown)
{
    if (std::optional<Refusal> refusal = permitted())
        return WriteOutcome::refused(*refusal);
    const QString number = platform::trimmedText(numberShown);
    return common::writeInTransaction(db_, [&] {
        // A notice that no longer exists is not refused: the deletes still run, clearing any
        // reading rows left under that number, and the result is done.
        const std::optional<QString> publisher = publisherOf(number);
        if (publisher && *publisher != session_.personName)
            return WriteOutcome::refused(refuse(kNotOwn));
        db_.exec(QStringLiteral("DELETE FROM 信息发布表 WHERE 编号 = ?"), {number});
        db_.exec(QStringLiteral("DELETE FROM 信息阅读表 WHERE 信息编号 = ?"), {number});
        return WriteOutcome::done();
    });
}

// ------------------------------------------------------------------ reading

QList<ReceivedNotice> NoticeReadingStore::list(const QString& condition, const QVariantList& params)
{
    db_.ensureConnection();
    // The text opens a parenthesis after EXISTS that the condition must close. What stands before
    // that ")" can test the reading row r, what follows it tests the notice n. The caller's params
    // come after state and person ID, in the order of their question marks. EXISTS also keeps a
    // notice to one result row, however many reading rows match.
    const Rows rows = db_.query(QStringLiteral("SELECT n.编号, n.信息名称, n.内容, n.发布人, n.登记日期 FROM 信息发布表 n "
                                               "WHERE n.信息状态 = ? AND EXISTS (SELECT 1 FROM 信息阅读表 r "
                                               "WHERE r.信息编号 = n.编号 AND r.接收人ID = ?")
                                    + condition + QStringLiteral(" ORDER BY n.编号"),
                                QVariantList{notice::kPublished, session_.personId} + params);
    QList<ReceivedNotice> out;
    for (int i = 0; i < rows.size(); ++i) {
        out.append({rows.at(i, 0).toString(), rows.at(i, 1).toString(), rows.at(i, 2).toString(),
                    rows.at(i, 3).toString(), rows.at(i, 4).toDate()});
    }
    return out;
}

QList<ReceivedNotice> NoticeReadingStore::unread()
{
    // The flag is tested inside the EXISTS, on the user's own reading row; another recipient's
    // flag has no effect.
    return list(QStringLiteral(" AND r.阅读标志 = 0)"), {});
}

QList<ReceivedNotice> NoticeReadingStore::received(const NoticeSearch& search)
{
    // Closes the EXISTS at once, so read and unread notices both match. Each further condition
    // adds its text and its value together, which keeps placeholders and params in step.
    QString condition = QStringLiteral(")");
    QVariantList params;
    if (!common::isBlank(search.publisher)) {
        condition += QStringLiteral(" AND n.发布人 = ?");
        params << platform::trimmedText(search.publisher);
    }
    if (search.from.isValid()) {
        condition += QStringLiteral(" AND n.登记日期 >= ?");
        params << search.from;
    }
    // The end day is included whole: an end of 2024-03-31 becomes "< 2024-04-01", so a value with
    // a time on the 31st still matches.
    if (search.to.isValid()) {
        condition += QStringLiteral(" AND n.登记日期 < ?");
        params << search.to.addDays(1);
    }
    return list(condition, params);
}

void NoticeReadingStore::markRead(const QString& number, bool keepFirstDay)
{
    // With keepFirstDay a row already read is left alone and keeps its first reading day. Without
    // it, showing the notice again moves the day to today. The added text has no placeholder, so
    // the values below fit both forms.
    const QString onlyUnread = keepFirstDay ? QStringLiteral(" AND 阅读标志 = 0") : QString();
    db_.ensureConnection();
    platform::Transaction tx(db_);
    db_.exec(QStringLiteral("UPDATE 信息阅读表 SET 阅读标志 = 1, 阅读日期 = ? WHERE 信息编号 = ? AND 接收人ID = ?")
                 + onlyUnread,
             {db_.serverToday(), platform::trimmedText(number), session_.personId});
    tx.commit();
}

QStringList NoticeReadingStore::publisherNames()
{
    db_.ensureConnection();
    // Offers the names of all users, whether or not they have published anything.
    const Rows rows = db_.query(QStringLiteral("SELECT DISTINCT PersonName FROM 用户表 ORDER BY PersonName"));
    QStringList names;
    for (int i = 0; i < rows.size(); ++i)
        names << rows.at(i, 0).toString();
    return names;
}

QString NoticeReadingStore::fillPrintTable(const ReceivedNotice& shown)
{
    common::WorkTable table(db_, session_);
    table.createEmptyCopy(QStringLiteral("信息发布表"));
    // The table name is put in with arg because SQL cannot bind an identifier; the notice's texts
    // are bound as values. An invalid date is written as a NULL of date type.
    db_.exec(QStringLiteral("INSERT INTO %1(编号, 信息名称, 内容, 发布人, 登记日期) VALUES (?, ?, ?, ?, ?)")
                 .arg(table.name()),
             {platform::trimmedText(shown.number), platform::trimmedText(shown.title),
              platform::trimmedText(shown.content), platform::trimmedText(shown.publisher),
              shown.date.isValid() ? QVariant(shown.date) : QVariant(QMetaType(QMetaType::QDate))});
    // The caller passes this name to the report, which prints the single row written above.
    return table.name();
}

} // namespace admin
