#pragma once

// The entry panels of the combined loan and repayment window: loans and
// repayments saved through their one store, effective at once, under the
// user's own tab grants (the kind's entry rights, read from the session). The person is named alone; the department the
// debt service needs is that of the one employee of that name at the
// document's site (or without a site), or, for a namesake chosen by
// number, that employee's.

#include "employees/employee_debt.h"
#include "finance/money_document_store.h"

#include <QList>
#include <QStringList>
#include <optional>

namespace finance {

// The window's tabs: 0 借款管理, 1 还款管理, 2 借款还款查询.
enum LoanRepaymentTab { LoanTab = 0, RepaymentTab = 1, QueryTab = 2 };

// The tabs the user's grants switch on.
QList<int> loanRepaymentTabs(const common::Session& session);

class LoanRepaymentEntry {
public:
    static inline const QString kNoNumber = QStringLiteral("编号不能为空！");

    // kind: loanKind() or repaymentKind().
    LoanRepaymentEntry(platform::Db& db, const common::Session& session, const MoneyDocumentKind& kind);

    // The panel's own checks, before the store's: a number (the one shown
    // since 添加, or the loaded document's), every field the panel needs,
    // the remark's length. `capitals` is what the panel shows.
    std::optional<common::Refusal> check(const MoneyDocument& document, const QString& capitals) const;
    common::SaveOutcome save(MoneyDocument document);
    common::WriteOutcome remove(const QString& number, const QString& version);

    // The panel's list: 编号, 日期, category, person, amount, 大写, way,
    // 经办人, 工地名称, 备注, 银行, 银行帐号 of the user's sites, oldest first.
    // A loan list ends with 标志, the loans to show in red.
    platform::Rows list();

    // The people the person box offers for a category: a debt category of
    // loans offers the employees, the other one none (a party is typed);
    // repayments offer whoever borrowed or was left owing by a settlement.
    // Namesakes come with their numbers.
    std::vector<employees::ChosenPerson> personChoices(const QString& category);

private:
    MoneyDocumentStore store();
    QString storedDepartment(const MoneyDocument& document);

    platform::Db& db_;
    const common::Session& session_;
    const MoneyDocumentKind& kind_;
};

} // namespace finance
