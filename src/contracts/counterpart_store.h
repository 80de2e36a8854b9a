#pragma once

// 单位往来综合查询: the account between the company and one counterpart,
// read only. A sub-contractor's account under one contract, the suppliers'
// payables per supplier and site (built in the user's work table, which
// GysZhFind prints), or an employee's money documents. Each ledger lays its
// result out as sections one below the other: a title row, a grey row of
// column titles, the rows numbered from 1. Only effective documents count,
// and only the user's sites and projects are read.

#include "common/outcome.h"

#include <QList>
#include <QString>
#include <QStringList>
#include <QVariantList>
#include <optional>
#include <vector>

namespace common { class Session; }
namespace platform {
class Db;
class SqlDialect;
} // namespace platform

namespace contracts {

inline const QString kUnitSubcontractor = QStringLiteral("分包商");
inline const QString kUnitSupplier = QStringLiteral("供应商");
inline const QString kUnitEmployee = QStringLiteral("员工");

enum class LedgerRowKind { Data, SectionTitle, ColumnTitles };

struct LedgerRow {
    LedgerRowKind kind = LedgerRowKind::Data;
    QStringList cells;   // from column 0; missing cells are empty
};

// A ledger as the grid shows it: the fixed row's titles with their
// alignment marks ("^" centred, "<" left, ">" right, one title per column,
// separated by "|"), the column widths in twips, then the rows below it.
struct LedgerGrid {
    QString format;
    QList<int> widths;
    std::vector<LedgerRow> rows;
};

// What a ledger answers: its grid, or why it may not run (nothing read).
struct LedgerOutcome {
    common::Refusal refusal;
    LedgerGrid grid;
    // The supplier payables only: false when the work table the report
    // prints could not be written, so nothing would print.
    bool workTableWritten = true;
    bool refused() const { return !refusal.isEmpty(); }
};

class CounterpartStore {
public:
    CounterpartStore(platform::Db& db, const common::Session& session);

    // 单位往来帐综合查询
    static constexpr int kFunction = 65;

    static inline const QString kContractNotInScope =
        QStringLiteral("该合同不存在或不在您选择的工地范围内，请重新选择合同编号！");
    static inline const QString kTotalCaption = QStringLiteral("合计：");

    // The names a unit type offers: every party, supplier or employee, each
    // once, in name order (a namesake employee by his number, "李四（YG002）");
    // nothing for any other type.
    QStringList unitNames(const QString& unitType);
    // The contracts whose party B is the one party of that name, in the
    // user's projects; none when no party or more than one has the name.
    QStringList contractsOfParty(const QString& partyName);

    // 分包商: the contract, its effective changes, claims, rewards and
    // payments, then its effective settlement or, while it has none, the
    // summary the settlement would start from.
    LedgerOutcome subcontractorLedger(const QString& contract);
    // 供应商: per supplier and site, payable, paid and unpaid, rebuilt into
    // the user's work table (单位名称, 工地名称, 应付款, 已付款, 未付款 in
    // creation order), then a 合计 row of the amounts each rounded to two
    // places. An empty name or site sets no condition. A failed read is
    // refused, never shown as a 合计 of nothing.
    LedgerOutcome supplierPayables(const QString& supplier, const QString& site);
    // 员工: the employee's effective loans, repayments, fines, wage rows and
    // wage settlements (each with what it turned into debt, 多付转欠款); a
    // namesake's entry finds his by his number, a name those of everyone so
    // named. An empty site means all of the user's sites.
    LedgerOutcome employeeLedger(const QString& name, const QString& site);

    // The work table supplierPayables fills.
    QString payablesTable() const;

private:
    LedgerOutcome startLedger() const;

    platform::Db& db_;
    const common::Session& session_;
};

// The payables' statement over the six grouped sums (the payments in one), for the work table
// and for a caller that measures it: its text and bound values.
struct PayablesSelect {
    QString sql;
    QVariantList params;
};
PayablesSelect payablesSelect(const platform::SqlDialect& dialect, const common::Session& session,
                              const QString& supplier, const QString& site);

} // namespace contracts
