#pragma once

// What 工程合同综合查询 reads, nothing it writes but the user's work table
// for a print: the main and sub-contracts of the user's projects, one
// contract's parties, lines and settlement, and its effective claims,
// changes, rewards and payments. A contract outside the user's projects
// reads as no contract. Every read throws DbError when the database fails.

#include "common/outcome.h"

#include <QString>
#include <QStringList>
#include <optional>
#include <vector>

namespace common { class Session; }
namespace platform { class Db; }

namespace contracts {

// The list's filter; empty members set no condition. Names match every
// project or party of that name.
struct ContractOverviewFilter {
    QString type;      // 合同名称
    QString project;   // 工程项目名称
    QString site;      // 工程名称
    QString partyB;    // 分包商名称 of party B
};

// The fields of a list row after its running number: 编号, 合同名称,
// 工程名称, 甲方编号, 乙方编号, 工程概述, 施工地址, 开始时间, 结束时间,
// 签订日期, 备注, 质保金, 付款限额, 审核状态, 审核意见, 审核日期, 审核人,
// 结算标志 ("True" open, "False" settled), 制单人.
using ContractOverviewRow = QStringList;

struct ContractOverviewLines {
    std::vector<QStringList> rows;   // 序号 .. bz1; empty actual figures 0
    double total = 0;                // the lines' 金额; an empty one counts 0
};

// The tabs below the contract, by their place.
enum class ContractTab { Claims = 0, Increases = 1, Decreases = 2, Rewards = 3, Payments = 4, Settlement = 5 };

class ContractOverviewStore {
public:
    ContractOverviewStore(platform::Db& db, const common::Session& session);

    // 总(分)包合同综合查询
    static constexpr int kFunction = 21;

    std::optional<common::Refusal> missingRight() const;

    // At opening: the effective contracts of the user's projects.
    std::vector<ContractOverviewRow> defaultList();
    // 查询: the contracts of the user's projects that match, in any review
    // state, by number.
    std::vector<ContractOverviewRow> filteredList(const ContractOverviewFilter& filter);

    // A party's 分包商名称, 地址, 邮政编号, 电话, 法人代表, 法人职务; nothing
    // when no party has the number.
    std::optional<QStringList> party(const QString& number);
    ContractOverviewLines lines(const QString& contract);
    // The settlement's fields for the boxes after the lines' total:
    // 合同金额 .. 审核意见; nothing without a settlement.
    std::optional<QStringList> settlement(const QString& contract);
    // A tab's rows, cell by cell, of the contract's effective documents;
    // the payments' rows begin with their running number.
    std::vector<QStringList> tabRows(ContractTab tab, const QString& contract);

    // The contract's lines into the user's work table for htmx; empty when
    // the contract is none of the user's.
    QString fillLinesTable(const QString& contract);

    static inline const QString kLinesReport = QStringLiteral("htmx");

private:
    bool inScope(const QString& contract);

    platform::Db& db_;
    const common::Session& session_;
};

} // namespace contracts
