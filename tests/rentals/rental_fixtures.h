/*
 * Builds the starting data for rented-material tests: names, sessions, reference rows, note
 * objects and small reads back from the database. addReferenceData goes first, because the ids in
 * user() and the stock that stock() reads are those of the rows it inserts. line() and note() only
 * fill objects in memory, which a test changes before it saves them, while addLine writes straight
 * to the table. saved() turns the outcome of a save into the note's number.
 */
#pragma once

#include "common/session.h"
#include "platform/db/db.h"
#include "rentals/rental_note_store.h"

#include <QString>
#include <QtTest>

// Sites, stores, lessors, rented-material stock rows and notes for the
// rented-material tests.
namespace rental_fixtures {

inline const QString kSite = QStringLiteral("一号工地");
inline const QString kOtherSite = QStringLiteral("二号工地");
inline const QString kForeignSite = QStringLiteral("三号工地");
inline const QString kLessor = QStringLiteral("华通租赁");
inline const QString kOtherLessor = QStringLiteral("恒达租赁");
inline const QString kStore = QStringLiteral("一号库");
inline const QString kOtherStore = QStringLiteral("二号库");
inline const QString kForeignStore = QStringLiteral("外库");
inline const QString kTube = QStringLiteral("钢管");
inline const QString kClamp = QStringLiteral("十字扣件");

// A user of the first two sites and the first two stores.
inline common::Session user(const QString& name = QStringLiteral("张三"))
{
    common::Session s;
    s.personId = QStringLiteral("7");
    s.personName = name;
    s.functionList = QString(300, u'1');
    s.sites = {kSite, kOtherSite};
    // Ids 1 and 2 are the rows addReferenceData inserts for kStore and kOtherStore. Id 3,
    // kForeignStore, exists in the table but stays outside the session, as kForeignSite does among
    // the sites.
    s.stores = {1, 2};
    return s;
}

inline common::Session superuser()
{
    return user(common::Session::kSuperuserName);
}

// Sites, stores, the two lessors (and a supplier of bulk materials) and the
// stock rows of 钢管 6m and 十字扣件 in the first store.
inline void addReferenceData(platform::Db& db)
{
    int number = 0;
    for (const QString& site : {kSite, kOtherSite, kForeignSite})
        db.exec(QStringLiteral("INSERT INTO 工地名称(工地编号, 工地名称) VALUES (?, ?)"), {++number, site});
    db.exec(QStringLiteral("INSERT INTO 库房信息表(编号, 名称) VALUES (1, ?), (2, ?), (3, ?)"),
            {kStore, kOtherStore, kForeignStore});
    db.exec(QStringLiteral("INSERT INTO 原材料供应商(编号, 类别, 供应商名称) VALUES (1, '00010', ?), (2, '00010', ?), "
                           "(3, '10000', '大材供应商')"),
            {kLessor, kOtherLessor});
    // Only store 1 gets stock rows, 100 tubes and 50 clamps, so a line for the second store has no
    // row to post to.
    db.exec(QStringLiteral("INSERT INTO 材料规格表(编号, 类别, 类别2, 品名, 规格, 单位, 数量, 库房编号, 单位平均价格, 金额) "
                           "VALUES (1, '租赁材料', '架管', ?, '6', '根', 100, 1, 2, 200), "
                           "(2, '租赁材料', '扣件', ?, 'GB', '套', 50, 1, 1, 50)"),
            {kTube, kClamp});
}

// Sets 数量 and 总量 to the same figure, so a test that must tell them apart changes count afterwards.
inline rentals::RentalLine line(const QString& name, const QString& spec, double total,
                                const QString& store = kStore, double rent = 0.02)
{
    rentals::RentalLine l;
    l.name = name;
    l.spec = spec;
    l.unit = QStringLiteral("根");
    l.count = total;
    l.total = total;
    l.dailyRent = rent;
    l.storeName = store;
    return l;
}

// The default maker is the default name of user(), so that session may change the note it saved.
// The fixed past date gives rent some days to run.
inline rentals::RentalNote note(const QString& kind, std::vector<rentals::RentalLine> lines,
                                const QString& maker = QStringLiteral("张三"))
{
    rentals::RentalNote n;
    n.site = kSite;
    n.lessor = kLessor;
    n.kind = kind;
    n.dateText = QStringLiteral("2024-03-01");
    n.maker = maker;
    n.handler = QStringLiteral("李四");
    n.lines = std::move(lines);
    return n;
}

inline double stock(platform::Db& db, const QString& name, const QString& spec, int store = 1)
{
    return db.scalar(QStringLiteral("SELECT 数量 FROM 材料规格表 WHERE 类别 = '租赁材料' AND 品名 = ? AND 规格 = ? "
                                    "AND 库房编号 = ?"),
                     {name, spec, store})
        .toDouble();
}

inline QString saved(const common::SaveOutcome& outcome)
{
    // qFatal ends the run here, so a refused setup step can't pass on an empty number to the
    // checks after it.
    if (!outcome.saved())
        qFatal("save refused: %s", qPrintable(outcome.refusal.message));
    return outcome.number;
}

inline int rowsOf(platform::Db& db, const QString& number)
{
    return db.scalar(QStringLiteral("SELECT COUNT(*) FROM 租赁明细表 WHERE 编号 = ?"), {number}).toInt();
}

// Inserts a stored line directly, as another program or an older note left it.
inline void addLine(platform::Db& db, const QString& date, const QString& kind, const QString& name, double total,
                    double rent, const QString& lessor = kLessor, const QString& site = kSite,
                    const QString& spec = QStringLiteral("6"))
{
    // The note number is fixed, so lines added this way share one note. No stock is posted, and
    // the columns left out of the list keep their defaults.
    db.exec(QStringLiteral("INSERT INTO 租赁明细表(编号, 日期, 姓名, 工地名称, 业务类型, 品名, 规格, 总量, 日租金) "
                           "VALUES ('ZL000000001', ?, ?, ?, ?, ?, ?, ?, ?)"),
            {QDate::fromString(date, Qt::ISODate), lessor, site, kind, name, spec, total, rent});
}

} // namespace rental_fixtures
