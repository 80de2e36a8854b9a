#pragma once

// The balance list of rented materials (租赁材料结余清单报表): per site,
// lessor, 品名 and 规格, what was taken in (租) minus what was given
// back (还) in a period, into the user's work table for the template
// zljyqd. One grouped read with conditional sums: a kind without lines in
// the period counts 0, so a return alone leaves a negative balance.

#include "common/outcome.h"

#include <QDate>
#include <QString>
#include <optional>
#include <vector>

namespace common { class Session; }
namespace platform { class Db; }

namespace rentals {

struct BalanceRequest {
    QString lessor;   // empty: every lessor
    QString site;     // empty: every site of the user's
    QString start;    // may be empty: from the first line
    QString end;      // empty: today
};

struct BalanceRow {
    QString site, lessor, name, spec;
    double returned = 0;   // 归还数量
    double rented = 0;     // 租赁数量
    double left = 0;       // 剩余数量, to three decimals
};

// The period the list covers: the dates read from the request, the end
// today when it is empty.
struct BalancePeriod {
    QDate start;
    QDate end;
};

class RentalBalanceStore {
public:
    RentalBalanceStore(platform::Db& db, const common::Session& session);

    // The period, or a refusal naming the date at fault ("start", "end").
    std::optional<common::Refusal> period(const BalanceRequest& request, BalancePeriod* period);
    std::vector<BalanceRow> rows(const BalanceRequest& request, const BalancePeriod& period);
    // Rebuilds the user's work table (工地名称, 姓名, 品名, 规格, 归还数量,
    // 租赁数量, 剩余数量) from rows(); an empty list is no failure. Throws DbError.
    std::optional<common::Refusal> buildWorkTable(const BalanceRequest& request, BalancePeriod* period);

private:
    platform::Db& db_;
    const common::Session& session_;
};

} // namespace rentals
