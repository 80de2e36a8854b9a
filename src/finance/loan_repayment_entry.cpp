#include "finance/loan_repayment_entry.h"

#include "common/permissions.h"
#include "employees/employee_debt.h"
#include "finance/loan_store.h"

namespace finance {

using platform::Db;

QList<int> loanRepaymentTabs(const common::Session& session)
{
    // Grants 21..23 name the window's three tabs.
    return app::offeredPages(app::functionPermissions(session.functionList).grantedPages, 21, 23);
}

LoanRepaymentEntry::LoanRepaymentEntry(Db& db, const common::Session& session, const MoneyDocumentKind& kind,
                                       QList<int> grantedTabs)
    : db_(db), session_(session), kind_(kind), grantedTabs_(std::move(grantedTabs))
{
}

bool LoanRepaymentEntry::granted() const
{
    return grantedTabs_.contains(&kind_ == &loanKind() ? LoanTab : RepaymentTab);
}

MoneyDocumentStore LoanRepaymentEntry::store()
{
    MoneyDocumentStore store(db_, session_, kind_);
    store.enterDirectly(granted());
    return store;
}

common::SaveOutcome LoanRepaymentEntry::save(MoneyDocument d)
{
    d.department.clear();
    if (granted() && d.category.trimmed() == kind_.person->debtCategory) {
        try {
            d.department = employees::debtHolderDepartment(db_, d.site, d.person, money_field::kPerson);
        } catch (const common::Refused& refused) {
            return common::SaveOutcome::refused(refused.refusal());
        }
    }
    return store().save(std::move(d));
}

common::WriteOutcome LoanRepaymentEntry::remove(const QString& number, const QString& version)
{
    return store().remove(number, version);
}

platform::Rows LoanRepaymentEntry::list()
{
    const PersonSide& side = *kind_.person;
    QStringList columns;
    for (const QString& column : {QStringLiteral("编号"), QStringLiteral("日期"), side.categoryColumn, side.personColumn,
                                  kind_.amountColumn, QStringLiteral("大写"), kind_.wayColumn, QStringLiteral("经办人"),
                                  QStringLiteral("工地名称"), kind_.remarkColumn, QStringLiteral("银行"),
                                  QStringLiteral("银行帐号")})
        columns << Db::checkedIdentifier(column);
    const common::SqlFragment scope = session_.siteScope();
    return db_.query(QStringLiteral("SELECT %1 FROM %2 WHERE").arg(columns.join(QStringLiteral(", ")),
                                                                  Db::checkedIdentifier(kind_.table))
                         + scope.sql + QStringLiteral(" ORDER BY 日期, 编号"),
                     scope.params);
}

} // namespace finance
