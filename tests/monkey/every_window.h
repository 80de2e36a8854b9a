#pragma once

// What the tests that walk every registered window share: the database
// they open on and the superuser who opens them.

#include "admin/user_records.h"
#include "app/application.h"
#include "common/permissions.h"
#include "common/session.h"
#include "platform/db/db.h"
#include "review/review_kinds.h"
#include "scripted_prompter.h"
#include "ui/window_registry.h"

#include <QDate>
#include <QSqlField>
#include <QSqlRecord>
#include <QTest>

namespace every_window {

// One data row ("name") per registered window; QUARROW_MONKEY_SHARD=k/n
// takes the k-th of n shares, so that each share is a CTest entry of its own.
inline void addEveryWindowRows()
{
    QTest::addColumn<QString>("name");
    ScriptedPrompter unused;
    app::WindowRegistry registry;
    app::registerAllWindows(registry, unused);
    const QList<QByteArray> shard = qgetenv("QUARROW_MONKEY_SHARD").split('/');
    const int share = shard.size() == 2 ? shard[0].toInt() : 0;
    const int shares = shard.size() == 2 ? std::max(1, shard[1].toInt()) : 1;
    const QStringList names = registry.names();
    for (int i = 0; i < names.size(); ++i)
        if (i % shares == share)
            QTest::newRow(names[i].toUtf8().constData()) << names[i];
}

// One site that receives without plans, a project, a store with two bulk
// materials in stock and a supplier; the superuser looks after the store.
inline common::Session logInSuperuser(platform::Db& db)
{
    db.exec("INSERT INTO 工程项目表(工程项目编号, 工程项目名称, 完结标志) VALUES ('GC001', '一号工程', 0)");
    db.exec("INSERT INTO 工地名称(工地编号, 工地名称, 材料入库流程, 工程项目编号) "
            "VALUES (1, '一号工地', '不根据采购计划入库', 'GC001')");
    db.exec("INSERT INTO 库房信息表(编号, 名称) VALUES (1, '一号库')");
    db.exec("INSERT INTO 材料规格表(编号, 类别, 类别2, 品名, 规格, 单位, 库房编号, 数量, 单位平均价格, 金额) VALUES "
            "(9001, '大材', '', '钢筋', 'Φ12', '吨', 1, 10, 2.5, 25), "
            "(9002, '大材', '', '水泥', 'P42.5', '吨', 1, 0, 300, 0)");
    db.exec("INSERT INTO 原材料供应商(编号, 类别, 供应商名称, 付款限额) VALUES (1, '10000', '宏达建材', 100000)");
    const QString password = QStringLiteral("口令123");
    const QString personId = admin::createFirstSuperuser(db, password).number;
    db.exec("UPDATE 用户表 SET GdList = '一号工地,', KfList = '1,' WHERE PersonID = ?", {personId});
    const auto granted = admin::CheckLogin(db, personId, password);
    const auto row = admin::GetUserRow(db, personId);
    if (!granted || !row)
        qFatal("the superuser of the fixture cannot log in");
    common::Session session;
    session.personId = row->personId;
    session.personName = row->personName;
    session.groupId = row->groupId;
    session.functionList = granted->functionList;
    session.queryList = granted->queryList;
    session.grantedPages = app::grantedPageEntries(session.functionList);
    session.sites = {QStringLiteral("一号工地")};
    session.stores = common::storeNumbers(row->kfList);
    return session;
}

// One sundry material lent from the store at the site and not back yet.
inline void addOpenLoan(platform::Db& db)
{
    db.exec("INSERT INTO 借用表(编号, 日期, 品名, 规格, 数量, 已还数量, 经手人, 制单人, 归还标志, 工地名称, 承包商名称, "
            "单位, 库房名称, 类别) VALUES ('JY240315001', ?, '扣件', '直角', 10, 0, '王五', '张三', '未还', '一号工地', "
            "'水电班', '个', '一号库', '零星材料')",
            {db.serverToday()});
}

// What an entry picks its partners from: an effective purchase contract
// of the supplier at the site (90,100, paid up to 60 % in advance), a
// worker of the site, a sundry material in stock, a supplier of sundry
// materials and one of every kind, a team of the site with its stage and
// its picker, a bank account and a works contract.
inline void addEntryPartners(platform::Db& db)
{
    db.exec("INSERT INTO 原材料供应商(编号, 类别, 供应商名称, 付款限额) VALUES (2, '01000', '宏达五金', 100000), "
            "(3, '11111', '宏远钢材', 100000)");
    db.exec("INSERT INTO 承包商(工地编号, 承包商编号, 承包商名称) VALUES (1, 1, '水电班')");
    db.exec("INSERT INTO 工程进度表(工地编号, 进度编号, 进度标志) VALUES (1, 1, '基础')");
    db.exec("INSERT INTO 提货人(工地编号, 承包商编号, 提货人编号, 提货人姓名) VALUES (1, 1, 1, '王五')");
    db.exec("INSERT INTO 银行帐户(编号, 帐户, 开户行, 帐户余额) VALUES ('ZH001', '6222001', '工商银行', 100000)");
    // An effective, open works contract of the site (100,000, paid up to
    // 80 %) between the company and a builder.
    db.exec("INSERT INTO 分包商(编号, 分包商名称, 法人代表, 法人职务, 电话, 地址) VALUES "
            "('FBS901', '本公司', '李法人', '经理', '0571-1', '杭州'), ('FBS902', '宏达劳务', '王法人', '经理', '0571-2', '杭州')");
    db.exec("INSERT INTO 合同表(编号, 合同名称, 工程名称, 甲方编号, 乙方编号, 状态, 结算标志, 级别, 合同金额, 付款限额, 质保金, "
            "审核状态) VALUES ('FBHT240305901', '分包合同', '一号工地', 'FBS901', 'FBS902', 1, -1, 0, 100000, 80, 5000, '通过')");
    db.exec("INSERT INTO 材料规格表(编号, 类别, 类别2, 品名, 规格, 单位, 库房编号, 数量, 单位平均价格, 金额) VALUES "
            "(9003, '零星材料', '', '扣件', '直角', '个', 1, 100, 1.5, 150)");
    db.exec("INSERT INTO 供销合同表(编号, 日期, 工地名称, 甲方, 乙方, 付款限额, 合同金额, 制单人, 审核状态, 结算标志, 状态, 级别) "
            "VALUES ('GXHT240301001', ?, '一号工地', '本公司', '宏达建材', 60, 90100, '张三', '通过', 0, 1, 0)",
            {db.serverToday()});
    // He owes 100: an entry may repay or withhold the figures a sweep types.
    db.exec("INSERT INTO 员工表(编号, 姓名, 工种, 工地名称, 欠款金额) VALUES ('YG001', '赵六', '木工', '一号工地', 100)");
    db.exec("INSERT INTO 工种(编号, 名称) VALUES (1, '木工')");
}

// The value a sweep's document gives a column, by its name; null for a
// column it leaves empty. Document 1 waits at level 1, document 2 passed
// level 1 and waits at level 2; amounts of the first need seven digits.
inline QVariant sweepValue(const review::ReviewKind& kind, int kindIndex, const QString& column, int document,
                           const QDate& today)
{
    const QStringList numbers = {QStringLiteral("编号"), QStringLiteral("工资编号"), QStringLiteral("计划编号")};
    if (numbers.contains(column))
        return QStringLiteral("SW%1%2").arg(kindIndex, 2, 10, QLatin1Char('0')).arg(document, 3, 10, QLatin1Char('0'));
    if (column == QStringLiteral("合同编号"))
        return kind.keyColumns.contains(column) ? QStringLiteral("SWHT%1%2").arg(kindIndex).arg(document)
                                                : QStringLiteral("SWHT1");
    if (column == QStringLiteral("机器编号"))
        return document;
    if (column == kind.siteColumn || column == QStringLiteral("工地名称"))
        return QStringLiteral("一号工地");
    if (column == QStringLiteral("审核状态"))
        return document == 1 ? QStringLiteral("未审核") : QStringLiteral("通过");
    if (column == QStringLiteral("审核状态2"))
        return QStringLiteral("未审核");
    if (column == QStringLiteral("级别"))
        return document;
    if (column == QStringLiteral("状态"))
        return 0;
    if (column.endsWith(QStringLiteral("日期")))
        return today;
    // Seven digits and a tenth, or a whole number: neither shows two
    // decimals unless a mask gives them. (By the name's end: a 付款类别 is a
    // text.)
    for (const char* money : {"金额", "单价", "数量", "款", "总量", "限额", "余额", "工资"})
        if (column.endsWith(QString::fromUtf8(money)))
            return document == 1 ? 1510558.3 : 500.0;
    return {};
}

inline void insertSweepRow(platform::Db& db, const review::ReviewKind& kind, int kindIndex, const QString& table,
                           int document)
{
    const QDate today = db.serverToday();
    QStringList columns;
    QVariantList values;
    const QSqlRecord shape = db.exec(QStringLiteral("SELECT * FROM %1 LIMIT 0").arg(table)).record();
    for (int c = 0; c < shape.count(); ++c) {
        const QString column = shape.fieldName(c);
        QVariant value = sweepValue(kind, kindIndex, column, document, today);
        // A whole number where the column holds one (a percentage limit):
        // the server takes a bound value as its column's type reads it.
        if (value.typeId() == QMetaType::Double && shape.field(c).metaType().id() == QMetaType::Int)
            value = qRound(value.toDouble());
        if (value.isValid()) {
            columns << column;
            values << value;
        }
    }
    QStringList marks;
    for (qsizetype i = 0; i < columns.size(); ++i)
        marks << QStringLiteral("?");
    db.exec(QStringLiteral("INSERT INTO %1(%2) VALUES (%3)").arg(table, columns.join(u','), marks.join(u',')), values);
}

// Two documents of every kind a review window lists, at the logged-in site.
inline void addDocumentsOfEveryKind(platform::Db& db)
{
    const std::vector<review::ReviewKind>& kinds = review::reviewKinds();
    for (int k = 0; k < int(kinds.size()); ++k)
        for (int document = 1; document <= 2; ++document) {
            insertSweepRow(db, kinds[size_t(k)], k, kinds[size_t(k)].table, document);
            if (kinds[size_t(k)].storage == review::ReviewStorage::PlanReviewTable)
                insertSweepRow(db, kinds[size_t(k)], k, QStringLiteral("采购计划审核表"), document);
        }
}

} // namespace every_window
