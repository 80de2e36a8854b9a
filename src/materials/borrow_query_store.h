#pragma once

// What the borrowing query (借用查询) reads: the loan lines of 借用表 within
// the user's sites, by exact equalities of the fields filled in, and the
// lists its condition fields offer. It never writes.

#include "common/outcome.h"

#include <QString>
#include <QStringList>
#include <optional>
#include <vector>

namespace common { class Session; }
namespace platform { class Db; }

namespace materials {

// The condition fields as typed. A field that is not empty (blanks count as
// filled) adds an equality with its trimmed text; the dates compare a day.
struct BorrowQueryConditions {
    QString site;         // 工地名称
    QString department;   // 承包商名称
    QString number;       // 编号
    QString name;         // 品名
    QString spec;         // 规格
    QString person;       // 经手人 (借用人)
    QString returnedBy;   // 归还人
    QString flag;         // 归还标志
    QString loanDate;     // 日期
    QString returnDate;   // 归还日期
};

struct BorrowQueryResult {
    std::optional<common::Refusal> refusal;   // a date that is not one, naming its field
    // 序号, 编号, 借用日期, 品名, 规格, 借用数量, 已还数量, 借用人, 最终归还人,
    // 归还标志, 工地名称, 借(领)用部门, 制单人.
    std::vector<QStringList> rows;
};

class BorrowQueryStore {
public:
    BorrowQueryStore(platform::Db& db, const common::Session& session) : db_(db), session_(session) {}

    BorrowQueryResult find(const BorrowQueryConditions& conditions);

    QStringList sites();
    // The site's borrowing units; with no site, every unit and trade.
    QStringList departments(const QString& site);
    // The loan numbers of a site and unit (either may be empty).
    QStringList numbers(const QString& site, const QString& department);
    // What the number box completes to: the first loan numbers of the
    // user's sites that begin with the typed text.
    QStringList numbersStartingWith(const QString& typed);
    static constexpr int kCompletions = 20;
    QStringList materialNames();
    QStringList people();

private:
    platform::Db& db_;
    const common::Session& session_;
};

} // namespace materials
