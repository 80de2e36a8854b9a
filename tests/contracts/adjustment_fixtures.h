/*
 * Seeds a contract with its parties and sites, and builds or saves one document of each adjustment
 * kind. prepare() has to run before a save, since it stores the contract the documents name. The
 * builders fill an Adjustment in memory; saveAs() sends it through the real AdjustmentStore, so
 * serial and state come from the rules under test. setAdjustmentLevel() decides whether later
 * saves wait for review or count at once.
 */
#pragma once

// A contract to adjust, stored directly, and one document of each kind:
// what the claim, reward and change tests share with the payment and
// settlement tests that read the effective sums.

#include "contract_fixtures.h"
#include "contracts/adjustment_store.h"

namespace adjustment_fixtures {

inline const QString kContract = QStringLiteral("FBHT240305001");
inline const QString kOtherSite = QStringLiteral("二号工地");

// An effective, open sub-contract of `site` with party B 宏达劳务.
inline void addContract(platform::Db& db, const QString& number = kContract,
                        const QString& site = contract_fixtures::kSite, int effective = 1, int openFlag = -1)
{
    // A 结算标志 of -1 means open and 0 settled, as settle() sets it; 状态 1 marks the contract
    // effective.
    db.exec(QStringLiteral("INSERT INTO 合同表(编号, 合同名称, 工程名称, 甲方编号, 乙方编号, 状态, 结算标志, 级别) "
                           "VALUES (?, '分包合同', ?, 'FBS001', 'FBS002', ?, ?, 0)"),
            {number, site, effective, openFlag});
}

inline void settle(platform::Db& db, const QString& number = kContract)
{
    db.exec(QStringLiteral("UPDATE 合同表 SET 结算标志 = 0 WHERE 编号 = ?"), {number});
}

// The parties, the sites and the contract every adjustment test starts from.
inline void prepare(platform::Db& db)
{
    contract_fixtures::addParties(db);
    db.exec(QStringLiteral("INSERT INTO 工地名称(工地编号, 工地名称, 工程项目编号) VALUES ('1', ?, 'P1'), ('2', ?, 'P1')"),
            {contract_fixtures::kSite, kOtherSite});
    addContract(db);
}

inline void setAdjustmentLevel(platform::Db& db, contracts::AdjustmentKind kind, int level,
                               const QString& site = contract_fixtures::kSite)
{
    // Deleting first leaves one row per site and kind however often this is called, as when a test
    // saves at level 1 and then lowers the level to 0.
    db.exec(QStringLiteral("DELETE FROM 功能审核级别表 WHERE 工地名称 = ? AND 功能名称 = ?"),
            {site, contracts::adjustmentConfig(kind).reviewKind});
    db.exec(QStringLiteral("INSERT INTO 功能审核级别表(工地名称, 功能名称, 审核级别) VALUES (?, ?, ?)"),
            {site, contracts::adjustmentConfig(kind).reviewKind, level});
}

// The default figures agree, 4 × 12.5 = 50. They are held as text, so a test can also put in an
// entry that is not a number.
inline contracts::Adjustment claim(const char* quantity = "4", const char* price = "12.5", const char* amount = "50")
{
    contracts::Adjustment a;
    a.contract = kContract;
    a.date = QDate(2024, 3, 6);
    a.values = {{QStringLiteral("项目名称"), QStringLiteral("误工费")},
                {QStringLiteral("计量单位"), QStringLiteral("平方米")},
                {QStringLiteral("成本单价"), QString::fromUtf8(price)},
                {QStringLiteral("数量"), QString::fromUtf8(quantity)},
                {QStringLiteral("金额"), QString::fromUtf8(amount)}};
    return a;
}

inline contracts::Adjustment reward(const char* amount = "300")
{
    contracts::Adjustment a;
    a.contract = kContract;
    a.date = QDate(2024, 3, 6);
    a.values = {{QStringLiteral("奖励原因"), QStringLiteral("提前完工")}, {QStringLiteral("金额"), QString::fromUtf8(amount)}};
    return a;
}

// By default 3 × 2.5 = 7.5. The amount is passed, not worked out here, so a caller changing one
// figure passes the others to match, as the sums fixture does with 2, 2 and 4.
inline contracts::Adjustment change(const QString& nature = contracts::kIncrease, const char* quantity = "3",
                                    const char* price = "2.5", const char* amount = "7.5")
{
    contracts::Adjustment a;
    a.contract = kContract;
    a.date = QDate(2024, 3, 6);
    a.values = {{QStringLiteral("变更性质"), nature},
                {QStringLiteral("变更内容"), QStringLiteral("加砌隔墙")},
                {QStringLiteral("数量"), QString::fromUtf8(quantity)},
                {QStringLiteral("单位"), QStringLiteral("平方米")},
                {QStringLiteral("单价"), QString::fromUtf8(price)},
                {QStringLiteral("金额"), QString::fromUtf8(amount)}};
    return a;
}

inline contracts::Adjustment sample(contracts::AdjustmentKind kind)
{
    switch (kind) {
    case contracts::AdjustmentKind::Claim: return claim();
    case contracts::AdjustmentKind::Reward: return reward();
    case contracts::AdjustmentKind::Change: return change();
    }
    // Reached by a value outside the three kinds, so that every path returns a document.
    return claim();
}

// Saves as `session` and hands back the serial; 0 when refused.
inline int saveAs(platform::Db& db, const common::Session& session, contracts::AdjustmentKind kind,
                  const contracts::Adjustment& doc)
{
    contracts::AdjustmentStore store(db, session, contracts::adjustmentConfig(kind));
    const common::SaveOutcome outcome = store.save(doc);
    if (!outcome.saved())
        qWarning("save refused: %s", qPrintable(outcome.refusal.message));
    // 0 can stand for a refusal because serials start at 1.
    return outcome.saved() ? outcome.number.toInt() : 0;
}

// The effective sums' fixture: increases 7.5 + 10, a decrease 4, a claim 50
// and a reward 300 that count, and one of each kind waiting (状态 0) that
// does not. Net: 17.5 - 4 + 50 + 300 = 363.5.
inline void addSumsFixture(platform::Db& db, const common::Session& session)
{
    using K = contracts::AdjustmentKind;
    // These five must be saved before the loop below sets level 1: with no level row a document is
    // effective at once, afterwards it waits. The fixture therefore needs a site without levels.
    saveAs(db, session, K::Change, change(contracts::kIncrease, "3", "2.5", "7.5"));
    saveAs(db, session, K::Change, change(contracts::kIncrease, "1", "10", "10"));
    saveAs(db, session, K::Change, change(contracts::kDecrease, "2", "2", "4"));
    saveAs(db, session, K::Claim, claim());
    saveAs(db, session, K::Reward, reward());
    for (K kind : {K::Change, K::Claim, K::Reward})
        setAdjustmentLevel(db, kind, 1);
    // 1000 is far from the other amounts, so a waiting document counted by mistake stands out:
    // this increase alone would lift 17.5 to 1017.5.
    saveAs(db, session, K::Change, change(contracts::kIncrease, "1", "1000", "1000"));
    saveAs(db, session, K::Change, change(contracts::kDecrease, "1", "1000", "1000"));
    saveAs(db, session, K::Claim, claim("1", "1000", "1000"));
    saveAs(db, session, K::Reward, reward("1000"));
}

} // namespace adjustment_fixtures
