/*
 * Fills a test database with a small, fixed set of projects, sites, suppliers and cost documents,
 * and supplies the session of the user who looks at them. The amounts are chosen together: the
 * rows marked not effective or tied to the supplier that does not count carry amounts of their
 * own, so a wrongly included row changes a sum. Day-based rows are dated relative to the server's
 * date, which keeps the expected figures the same on whatever day the tests run.
 */
#pragma once

#include "common/session.h"
#include "platform/db/db.h"

#include <QDate>
#include <QString>

// One project of three sites with a row or more of every document the cost
// statistics count, effective and not, and two suppliers of which only the
// first counts in cost statistics. Expected figures of 一号工地:
//   by issue    bulk 200 + 50 + 1000 − 100 = 1150, sundry 30 + 500 − 20 = 510
//   by receipt  bulk 300 + 200 = 500, sundry 80 + 30 = 110
//   rent 150 machinery + 400 rented (10 × 2 out 30 days ago, back 10 days ago)
//   haulage 100, other 70, sub-contract paid 1000, wages 600 + 400,
//   depreciation 500 + 120 + 0 + 0, income 2500 + 3000, counted payments 250.
// 二号工地: issue 10, rent 600 (10 × 2 still out after 30 days).
// 三号工地 (outside the user's sites): issue 5.
namespace cost_fixture {

inline const QString kProject = QStringLiteral("城南项目");
// This project is registered without a site, which is the case a scope has to refuse.
inline const QString kEmptyProject = QStringLiteral("空项目");
inline const QString kQuotedProject = QStringLiteral("引号项目");
inline const QString kChartProject = QStringLiteral("图表项目");
inline const QString kSiteA = QStringLiteral("一号工地");
inline const QString kSiteB = QStringLiteral("二号工地");
inline const QString kSiteC = QStringLiteral("三号工地");
// The comma and the apostrophe are the point of this name: it breaks code that splits a joined
// list of sites or pastes a name into SQL.
inline const QString kQuotedSite = QStringLiteral("四号,'工地");
inline const QString kChartSite = QStringLiteral("五号工地");
inline const QString kCounted = QStringLiteral("甲供应商");
inline const QString kNotCounted = QStringLiteral("乙供应商");

inline common::Session user()
{
    common::Session s;
    s.personId = QStringLiteral("7");
    s.personName = QStringLiteral("张三");
    s.functionList = QString(300, u'1');
    // kSiteC is left out, so it cannot be chosen by itself, yet it still counts when its whole
    // project is summed.
    s.sites = {kSiteA, kSiteB, kQuotedSite, kChartSite};
    return s;
}

inline void exec(platform::Db& db, const char* sql, const QVariantList& params = {})
{
    db.exec(QString::fromUtf8(sql), params);
}

inline void addProjects(platform::Db& db)
{
    // The NULL in the first project must count as 0, giving 4000 + 3000 + 2000 = 9000.
    exec(db, "INSERT INTO 工程项目表(工程项目编号, 工程项目名称, 材料费预算, 人工费预算, 机械费预算, 其它费预算) VALUES "
             "('P1', ?, 4000, 3000, 2000, NULL), ('P2', ?, 1, 1, 1, 1), ('P3', ?, 0, 0, 0, 0), ('P4', ?, 0, 0, 0, 0)",
         {kProject, kEmptyProject, kQuotedProject, kChartProject});
    // 一号工地 has a budget of 10000 that is not the sum of its four group budgets (3500), so the two
    // sources can be told apart. 二号工地 has NULL budgets and no completion date.
    exec(db, "INSERT INTO 工地名称(工地编号, 工地名称, 工程项目编号, 预算金额, 材料费预算, 人工费预算, 机械费预算, "
             "其它费预算, 开始日期, 竣工日期) VALUES "
             "(1, ?, 'P1', 10000, 2000, 1000, 0, 500, '2024-01-10', '2024-12-31'), "
             "(2, ?, 'P1', NULL, NULL, NULL, NULL, NULL, '2024-03-01', NULL), "
             "(3, ?, 'P1', 0, 0, 0, 0, 0, '2024-05-01', '2025-06-30'), "
             "(4, ?, 'P3', 0, 0, 0, 0, 0, NULL, NULL), (5, ?, 'P4', 0, 0, 0, 0, 0, NULL, NULL)",
         {kSiteA, kSiteB, kSiteC, kQuotedSite, kChartSite});
    exec(db, "INSERT INTO 原材料供应商(编号, 供应商名称, 核算标志) VALUES (1, ?, 1), (2, ?, 0)", {kCounted, kNotCounted});
}

inline void addDocuments(platform::Db& db)
{
    // The server's date, not the test machine's, is the base for all relative dates below.
    const QDate today = db.serverToday();
    const QString a = kSiteA;
    // The 25 for the chart site and its sundry 175 further down make shares of 12.5% and 87.5%.
    exec(db, "INSERT INTO 材料出库表(编号, 工地名称, 金额) VALUES ('CK1', ?, 1000), ('CK2', ?, 10), ('CK3', ?, 5), "
             "('CK4', ?, 7), ('CK5', ?, 25)",
         {a, kSiteB, kSiteC, kQuotedSite, kChartSite});
    exec(db, "INSERT INTO 材料退库表(编号, 工地名称, 金额) VALUES ('TK1', ?, 100)", {a});
    // By issue both effective rows count, 200 + 50. By receipt only the counted supplier's 200
    // does. The 70 is not effective and belongs to neither.
    exec(db, "INSERT INTO 大材直进直出表(编号, 工地名称, 姓名, 金额, 状态, 付款标志) VALUES "
             "('DZ1', ?, ?, 200, 1, '已付'), ('DZ2', ?, ?, 50, 1, '未付'), ('DZ3', ?, ?, 70, 0, '未付')",
         {a, kCounted, a, kNotCounted, a, kCounted});
    exec(db, "INSERT INTO 材料入库表(编号, 工地名称, 姓名, 金额, 状态, 付款标志) VALUES "
             "('RK1', ?, ?, 300, 1, '未付'), ('RK2', ?, ?, 40, 1, '已付'), ('RK3', ?, ?, 60, 0, '未付')",
         {a, kCounted, a, kNotCounted, a, kCounted});
    exec(db, "INSERT INTO 零星材料出库表(编号, 工地名称, 金额) VALUES ('LC1', ?, 500), ('LC2', ?, 175)", {a, kChartSite});
    exec(db, "INSERT INTO 零星材料退库表(编号, 工地名称, 金额) VALUES ('LT1', ?, 20)", {a});
    exec(db, "INSERT INTO 零星材料直进直出表(编号, 工地名称, 姓名, 金额, 状态, 付款标志) VALUES ('LZ1', ?, ?, 30, 1, '已付')",
         {a, kCounted});
    exec(db, "INSERT INTO 零星材料入库表(编号, 工地名称, 姓名, 金额, 状态, 付款标志) VALUES ('LR1', ?, ?, 80, 1, '已付')",
         {a, kCounted});
    exec(db, "INSERT INTO 设备租赁表(编号, 工地名称, 金额, 付款标志) VALUES ('SB1', ?, 150, '未付')", {a});
    // Hire accrues from its day to today and a return takes off the same way: 10 × 2 × 30 − 10 × 2
    // × 10 = 400.
    exec(db, "INSERT INTO 租赁明细表(编号, 工地名称, 日期, 业务类型, 总量, 日租金) VALUES "
             "('ZL1', ?, ?, '租', 10, 2), ('ZL2', ?, ?, '还', 10, 2), ('ZL3', ?, ?, '租', 10, 2)",
         {a, today.addDays(-30), a, today.addDays(-10), kSiteB, today.addDays(-30)});
    exec(db, "INSERT INTO 运力明细表(编号, 工地名称, 金额, 付款标志) VALUES ('YL1', ?, 90, 0), ('YL2', ?, 10, 1)", {a, a});
    exec(db, "INSERT INTO 其它支出表(编号, 工地名称, 费用, 状态) VALUES ('QZ1', ?, 70, 1), ('QZ2', ?, 35, 0)", {a, a});
    exec(db, "INSERT INTO 合同表(编号, 合同名称, 工程名称, 合同金额, 状态) VALUES "
             "('FB1', '分包合同', ?, 5000, 1), ('ZB1', '总包合同', ?, 20000, 1)",
         {a, a});
    // The 1000 is cost, being paid on the sub-contract. The 3000 on the main contract is income.
    exec(db, "INSERT INTO 合同付款表(合同编号, 机器编号, 金额, 状态) VALUES ('FB1', 1, 1000, 1), ('FB1', 2, 999, 0), "
             "('ZB1', 1, 3000, 1)");
    exec(db, "INSERT INTO 合同变更表(合同编号, 机器编号, 变更性质, 金额, 状态) VALUES ('FB1', 1, '增加', 200, 1)");
    exec(db, "INSERT INTO 合同索赔表(合同编号, 机器编号, 金额, 状态) VALUES ('FB1', 1, 50, 1)");
    exec(db, "INSERT INTO 合同奖励表(合同编号, 机器编号, 金额, 状态) VALUES ('ZB1', 1, 100, 1)");
    exec(db, "INSERT INTO 工资表(工资编号, 工地名称, 支取金额, 状态) VALUES ('GZ1', ?, 600, 1), ('GZ2', ?, 77, 0)", {a, a});
    exec(db, "INSERT INTO 员工工资结算表(编号, 工地名称, 结算金额, 状态) VALUES ('JS1', ?, 400, 1)", {a});
    // In order: a closed stay with 500 stored, an open one of 2 × 3 × 20 days = 120, one that
    // began today, and one closed on its first day with 0 stored. The sum is 620.
    exec(db, "INSERT INTO 固定资产折旧表(编号, 工地名称, 数量, 日折旧额, 进场日期, 出场日期, 折旧额) VALUES "
             "('ZJ1', ?, 1, 5, ?, ?, 500), ('ZJ2', ?, 2, 3, ?, NULL, 0), ('ZJ3', ?, 4, 9, ?, NULL, 0), "
             "('ZJ4', ?, 1, 7, ?, ?, 0)",
         {a, today.addDays(-200), today.addDays(-100), a, today.addDays(-20), a, today, a, today.addDays(-9),
          today.addDays(-9)});
    // Only an effective row of 工程付款 is income, so 2500 counts while 111 and 222 do not.
    exec(db, "INSERT INTO 入帐表(编号, 工地名称, 金额, 项目, 状态) VALUES ('RZ1', ?, 2500, '工程付款', 1), "
             "('RZ2', ?, 111, '其它', 1), ('RZ3', ?, 222, '工程付款', 0)",
         {a, a, a});
    // The 60 is left out of the counted payments but still lowers what the site owes: 250 + 60 =
    // 310.
    exec(db, "INSERT INTO 供应商帐目明细(工资编号, 工地名称, 姓名, 支取金额, 状态) VALUES ('FK1', ?, ?, 250, 1), "
             "('FK2', ?, ?, 60, 1), ('FK3', ?, ?, 90, 0)",
         {a, kCounted, a, kNotCounted, a, kCounted});
}

inline void addAll(platform::Db& db)
{
    addProjects(db);
    addDocuments(db);
}

} // namespace cost_fixture
