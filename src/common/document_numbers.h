#pragma once

#include "platform/db/db.h"

#include <QDate>
#include <QString>
#include <QStringList>

namespace common {

// A draw that found the serials used up (or a master prefix it cannot read
// back): the save refuses in its own words rather than failing.
class NumbersUsedUp : public platform::DbError {
public:
    using platform::DbError::DbError;
};

enum class NumberKind {
    Dated,    // prefix + yyMMdd + three-digit serial, one serial per table and day
    Master,   // prefix + three-digit serial, one serial per table
};

// Where a kind of number lives and how it reads. A dated number's date
// starts right after the prefix (2 to 4 letters), its serial right after the
// date. Prefixes are case-sensitive text: "GzJ" is not "GZJ".
struct NumberSeries {
    QString table;
    QString prefix;
    QString column = QStringLiteral("编号");
    NumberKind kind = NumberKind::Dated;
};

// The series the document windows name: a dated number in 编号 (any prefix
// length), a dated number in 工资编号 (wage slips, supplier payments), an
// undated master number in 编号 (employees, fixed assets, bank accounts,
// subcontractors, claim items).
NumberSeries NewDocumentNumber(const QString& table, const QString& prefix);
NumberSeries NewWageNumber(const QString& table, const QString& prefix);
NumberSeries NewMasterNumber(const QString& table, const QString& prefix);

// The number a new document would get on `day` (the server's date), shown
// when the user starts one. It follows the highest number already stored that
// day and every serial already drawn, but reserves nothing: the save draws
// its own. Empty when the day's (or the master table's) 999 serials are used
// up, or when a master prefix cannot be read back; throws DbError when the
// database fails, which 添加 tells (previewNumberOrTell), never shown as a
// day without numbers. Call it outside a save's transaction.
QString nextNumber(platform::Db& db, const NumberSeries& series, const QDate& day);

// Draws `count` consecutive numbers for a save. Must run inside the save's
// open Transaction: the counter row stays locked until it ends, so no other
// workstation draws the same serial, and a rolled-back save gives its
// serials back. Starts after the highest number already stored that day (also
// numbers typed or imported). When the serials would pass 999 (also when
// another workstation drew the last ones first) the save is refused with
// `usedUp`, or the shared words when it is empty; throws DbError when a
// master prefix cannot be read back.
QStringList drawNumbers(platform::Db& db, const NumberSeries& series, const QDate& day, int count = 1,
                        const QString& usedUp = {});

// The numbers drawNumbers draws on this thread while one lives (the
// innermost, where they nest): a save whose COMMIT answer is lost learns
// whether the number it answers with is one it drew, and so no document's
// until the save is known stored.
class NumbersDrawn {
public:
    NumbersDrawn();
    ~NumbersDrawn();
    NumbersDrawn(const NumbersDrawn&) = delete;
    NumbersDrawn& operator=(const NumbersDrawn&) = delete;
    // Whether every number of `numbers` (joined by commas) was drawn here.
    bool drew(const QString& numbers) const;
    // A number a save draws otherwise than from the counter (the next
    // serial within a contract, read under its lock), noted as drawn by
    // the innermost one living.
    static void noteDrawn(const QString& number);

private:
    friend QStringList drawNumbers(platform::Db&, const NumberSeries&, const QDate&, int, const QString&);
    QStringList drawn_;
    NumbersDrawn* outer_;
};

// The select a preview of `series` on `day` runs, and a draw runs as the
// rows of its counter upsert: the serial the counter drew last, the serial
// of the highest number stored above it, and that number; read by index
// ranges of the number, never by a pass over the table (what EXPLAIN shows
// of it).
struct NumberRead {
    QString sql;
    QVariantList params;
};
NumberRead numberRead(const platform::Db& db, const NumberSeries& series, const QDate& day);

inline const QString kNumbersUsedUp = QStringLiteral("今天的单号已经用完，无法保存！");
inline const QString kMasterNumbersUsedUp = QStringLiteral("编号已经用完，无法保存！");

// The words every document says when the day's serials of its kind (a
// "结算" or "入库" number) are gone.
QString numbersUsedUp(const QString& kindOfNumber);

// The number after `number` (two-letter prefix, date, serial) on the same
// day, for windows that go on adding from the last number of their list.
// Reads no table; serial 999 is followed by 1000. A number too short for a
// serial gets 001 after what there is of its first 8 characters.
QString NextSequenceNumber(const QString& number);

} // namespace common
