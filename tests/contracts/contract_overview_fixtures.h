/*
 * Fills a test database with one fixed scenario from which the store and window tests derive their
 * expected counts and sums, so changing a row here changes expectations there. addOverviewData is
 * the entry point: it inserts the parties, projects and sites, then the contracts through
 * addContract, then the lines and documents that refer to them by contract number. overviewUser
 * supplies the matching session, whose sites decide which contracts those tests expect to see.
 */
#pragma once

// What the contract overview tests share: three sites of two projects, the
// user working on two of them, four contracts of both kinds and states,
// and documents of every tab on the first contract.

#include "works_settlement_fixtures.h"

namespace contract_overview_fixtures {

inline const QString kFirst = QStringLiteral("FBHT240301001");    // 分包, 一号工地, effective, party B 宏达劳务
inline const QString kMain = QStringLiteral("FBHT240301002");     // 总包, 二号工地, waiting, party B the other 宏达劳务
inline const QString kOutside = QStringLiteral("FBHT240301003");  // 分包, 三号工地, effective
inline const QString kSecond = QStringLiteral("FBHT240301004");   // 分包, 一号工地, effective, party B 本公司, settled
inline const QString kSecondSite = QStringLiteral("二号工地");
inline const QString kThirdSite = QStringLiteral("三号工地");
inline const QString kProject = QStringLiteral("城西项目");

// The third site is not in the list, so kOutside must stay out of the results for this user.
inline common::Session overviewUser()
{
    return contract_fixtures::user(contract_fixtures::kMaker, {contract_fixtures::kSite, kSecondSite});
}

// effective sets both the audit text and the numeric state. open goes into 结算标志: -1 for a contract
// not yet settled, 0 for a settled one. Party A is FBS001 in each contract, and 合同金额 stays NULL.
inline void addContract(platform::Db& db, const QString& number, const char* kind, const QString& site, const char* partyB,
                        int effective, int open)
{
    db.exec(QStringLiteral("INSERT INTO 合同表(编号, 合同名称, 工程名称, 甲方编号, 乙方编号, 工程概述, 施工地址, 质保金, 付款限额, "
                           "开始时间, 签订日期, 结算标志, 审核状态, 制单人, 合同金额, 状态, 级别) VALUES (?, ?, ?, 'FBS001', ?, "
                           "'主体结构', '城西路1号', 500, 80, ?, ?, ?, ?, '张三', NULL, ?, 1)"),
            {number, QString::fromUtf8(kind), site, QString::fromUtf8(partyB), QDate(2024, 3, 1), QDate(2024, 2, 20), open,
             effective ? QStringLiteral("通过") : QStringLiteral("未审核"), effective});
}

inline void addOverviewData(platform::Db& db)
{
    contract_fixtures::addParties(db);
    // Gives a second party number the same name as FBS002, so a filter by name has to find the
    // contracts of both.
    contract_fixtures::addParty(db, QStringLiteral("FBS003"), contract_fixtures::kBuilder);
    db.exec(QStringLiteral("INSERT INTO 工程项目表(工程项目编号, 工程项目名称) VALUES ('P1', ?), ('P2', '城东项目')"), {kProject});
    db.exec(QStringLiteral("INSERT INTO 工地名称(工地编号, 工地名称, 工程项目编号) VALUES (1, ?, 'P1'), (2, ?, 'P1'), (3, ?, 'P2')"),
            {contract_fixtures::kSite, kSecondSite, kThirdSite});
    addContract(db, kFirst, "分包合同", contract_fixtures::kSite, "FBS002", 1, -1);
    addContract(db, kMain, "总包合同", kSecondSite, "FBS003", 0, -1);
    addContract(db, kOutside, "分包合同", kThirdSite, "FBS002", 1, -1);
    addContract(db, kSecond, "分包合同", contract_fixtures::kSite, "FBS001", 1, 0);
    namespace wf = works_settlement_fixtures;
    // Amounts are 10 × 25 = 250 and 4 × 12.5 = 50; the NULL line below adds nothing, so the lines
    // total 300.
    wf::addWorkLine(db, 1, "瓦工", 10, 25, {}, {}, {}, kFirst);
    wf::addWorkLine(db, 2, "木工", 4, 12.5, 4, 12, 48, kFirst);
    db.exec(QStringLiteral("INSERT INTO 合同明细表(合同编号, 序号, 项目名称, 金额) VALUES (?, 3, '杂工', NULL)"), {kFirst});
    wf::addContractDocument(db, "合同索赔表", 1, 300, 1, {}, kFirst);
    wf::addContractDocument(db, "合同索赔表", 2, 400, 0, {}, kFirst);
    wf::addContractDocument(db, "合同变更表", 1, 2000, 1, contracts::kIncrease, kFirst);
    wf::addContractDocument(db, "合同变更表", 2, 500, 1, contracts::kDecrease, kFirst);
    // Neither an increase nor a decrease, so neither tab may list it although it is effective.
    wf::addContractDocument(db, "合同变更表", 3, 700, 1, QStringLiteral("调整"), kFirst);
    wf::addContractDocument(db, "合同奖励表", 1, 100, 1, {}, kFirst);
    wf::addContractDocument(db, "合同付款表", 1, 1000, 1, {}, kFirst);
    wf::addContractDocument(db, "合同付款表", 2, 2000, 1, contracts::kSettlementPayment, kFirst);
    wf::addContractDocument(db, "合同付款表", 3, 3000, 0, {}, kFirst);
    wf::addContractDocument(db, "合同付款表", 1, 50, 1, {}, kSecond);
    // The figures agree with the payment of 50 above: 900 - 50 retention - 50 paid = 800.
    db.exec(QStringLiteral("INSERT INTO 合同结算表(合同编号, 工地名称, 合同金额, 质保金, 合同变更增项金额, 合同变更减项金额, "
                           "合同索赔金额, 合同奖励金额, 合同付款金额, 合同结算金额, 结算状态, 付款状态, 制单人, 状态, 级别) "
                           "VALUES (?, ?, 900, 50, 0, 0, 0, 0, 50, 800, '现金', '未付', '张三', 1, 0)"),
            {kSecond, contract_fixtures::kSite});
}

} // namespace contract_overview_fixtures
