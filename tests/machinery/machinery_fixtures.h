/*
 * Supplies the fixed data that machinery tests build on. A test first seeds its database with
 * addSitesAndSuppliers, then opens a store under a session from user() or superuser(). It saves
 * values made by rental() or haulageLine() and passes the outcome to saved() to get the document
 * number. The ledger helpers look that number up by direct SQL, so what they report does not
 * depend on the store under test. blockRowsWith plants a trigger that makes a later save fail.
 */
#pragma once

#include "common/outcome.h"
#include "common/session.h"
#include "machinery/haulage_store.h"
#include "machinery/machinery_rental_store.h"
#include "platform/db/db.h"

#include <QString>

// Sites, lessors, hauliers, rentals and haulage lines for the machinery tests.
namespace machinery_fixtures {

inline const QString kSite = QStringLiteral("一号工地");
inline const QString kOtherSite = QStringLiteral("二号工地");
// This site gets a row in the database but is not among the sites of user(), so refusing it tests
// the user's rights and not an unknown name.
inline const QString kForeignSite = QStringLiteral("三号工地");
inline const QString kLessor = QStringLiteral("宏远机械租赁");
inline const QString kHaulier = QStringLiteral("顺达运输");

// A user of the first two sites with every right.
inline common::Session user(const QString& name = QStringLiteral("张三"))
{
    common::Session s;
    s.personId = QStringLiteral("7");
    s.personName = name;
    s.functionList = QString(300, u'1');
    s.sites = {kSite, kOtherSite};
    return s;
}

inline common::Session superuser()
{
    // Only the name differs from user(): personId and the two sites stay the same.
    common::Session s = user(common::Session::kSuperuserName);
    return s;
}

inline void addSitesAndSuppliers(platform::Db& db)
{
    // The numbers are fixed (sites 1 to 3, lessor 1, haulier 2), so call this once per database.
    // The vehicle row points at its haulier by supplier number 2.
    int number = 0;
    for (const QString& site : {kSite, kOtherSite, kForeignSite})
        db.exec(QStringLiteral("INSERT INTO 工地名称(工地编号, 工地名称) VALUES (?, ?)"), {++number, site});
    db.exec(QStringLiteral("INSERT INTO 原材料供应商(编号, 类别, 供应商名称) VALUES (1, '00010', ?), (2, '00001', ?)"),
            {kLessor, kHaulier});
    db.exec(QStringLiteral("INSERT INTO 运输工具表(编号, 供应商编号, 运输工具, 车牌号, 标准货载, 运力平均单价) "
                           "VALUES (1, 2, '自卸车', '粤A12345', 10, 150.5)"));
}

inline machinery::RentalLine rentalLine(const QString& machine, double amount, const QString& spec = {})
{
    machinery::RentalLine l;
    l.machine = machine;
    l.spec = spec;
    l.unit = QStringLiteral("台");
    l.quantity = QStringLiteral("1");
    l.pricing = QStringLiteral("天");
    // QString::number keeps six significant digits by default: 300 gives "300", but 1234567 would
    // give "1.23457e+06". Quantity and priced quantity are 1, so price and amount agree.
    l.price = QString::number(amount);
    l.pricedQuantity = QStringLiteral("1");
    l.start = QDate(2024, 3, 1);
    l.end = QDate(2024, 3, 31);
    l.amount = QString::number(amount);
    return l;
}

// A rental of three machines: 300 + 200 + 500.
inline machinery::MachineryRental rental(const QString& paidFlag = machinery::kPaid)
{
    machinery::MachineryRental r;
    r.date = QDate(2024, 3, 1);
    r.site = kSite;
    r.lessor = kLessor;
    r.paidFlag = paidFlag;
    // Cash is paired with a filled bank and account, so a test reaches a valid bank payment by
    // changing the way alone.
    r.paymentWay = QStringLiteral("现金");
    r.bank = QStringLiteral("工商银行");
    r.bankAccount = QStringLiteral("6222");
    r.handler = QStringLiteral("李四");
    r.remark = QStringLiteral("三月");
    r.lines = {rentalLine(QStringLiteral("塔吊"), 300, QStringLiteral("QTZ40")),
               rentalLine(QStringLiteral("搅拌机"), 200), rentalLine(QStringLiteral("挖掘机"), 500)};
    return r;
}

inline machinery::HaulageLine haulageLine(bool paid, double amount = 300, const QString& site = kSite)
{
    machinery::HaulageLine l;
    l.date = QDate(2024, 3, 2);
    l.haulier = kHaulier;
    l.origin = QStringLiteral("砂场");
    l.destination = QStringLiteral("工地");
    l.quantity = 2;
    l.vehicle = QStringLiteral("自卸车");
    l.remark = QStringLiteral("无");
    l.site = site;
    // The quantity is 2, so the default amount of 300 gives a price of 150.
    l.price = amount / 2;
    l.amount = amount;
    l.paid = paid;
    l.unit = QStringLiteral("车");
    return l;
}

inline QString saved(const common::SaveOutcome& outcome)
{
    // For steps that must succeed before the real check: qFatal ends the whole test program, not
    // just the current test.
    if (!outcome.saved())
        qFatal("save refused: %s", qPrintable(outcome.refusal.message));
    return outcome.number;
}

inline int ledgerRowCount(platform::Db& db, const QString& number)
{
    return db.scalar(QStringLiteral("SELECT COUNT(*) FROM 资金流水表 WHERE 单据编号 = ?"), {number}).toInt();
}

inline double ledgerAmount(platform::Db& db, const QString& number)
{
    // SUM over no rows is NULL in SQL, so use ledgerRowCount to tell a missing row from a zero
    // amount.
    return db.scalar(QStringLiteral("SELECT SUM(贷方金额) FROM 资金流水表 WHERE 单据编号 = ?"), {number}).toDouble();
}

// Makes writing a row whose `column` holds `value` fail, as a database
// that fails in the middle of a save.
inline void blockRowsWith(platform::Db& db, const QString& table, const QString& column, const QString& value)
{
    const QString t = platform::Db::checkedIdentifier(table);
    const QString c = platform::Db::checkedIdentifier(column);
    if (db.backend() == platform::Backend::SQLite) {
        // A SQLite trigger handles one event, so there are two, block_INSERT and block_UPDATE. The
        // names are fixed, so a second call on the same database would clash. ABORT undoes only
        // the failing statement; undoing the earlier ones is left to the transaction around it.
        for (const char* op : {"INSERT", "UPDATE"})
            db.exec(QStringLiteral("CREATE TRIGGER block_%1 BEFORE %1 ON %2 WHEN NEW.%3 = '%4' "
                                   "BEGIN SELECT RAISE(ABORT, 'blocked by the test'); END")
                        .arg(QString::fromLatin1(op), t, c, value));
        return;
    }
    // A PostgreSQL trigger needs a function to call. It must return NEW, because a BEFORE row
    // trigger that returns NULL would silently skip the rows meant to pass.
    db.exec(QStringLiteral("CREATE OR REPLACE FUNCTION block_row() RETURNS trigger AS $$ BEGIN "
                           "IF NEW.%1 = '%2' THEN RAISE EXCEPTION 'blocked by the test'; END IF; RETURN NEW; END $$ "
                           "LANGUAGE plpgsql")
                .arg(c, value));
    db.exec(QStringLiteral("CREATE TRIGGER block_row BEFORE INSERT OR UPDATE ON %1 FOR EACH ROW EXECUTE FUNCTION block_row()")
                .arg(t));
}

} // namespace machinery_fixtures
