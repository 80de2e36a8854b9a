/*
 * Stores, lists, reviews and prints money documents that take one table row each, building its SQL
 * from the names in a MoneyDocumentKind. A save checks the user's right and the entry, then in one
 * transaction opens the stored row, takes back its effects, settles the review level, writes the
 * row and applies the effects again. The effects are a ledger row and, for a debt category, a
 * change of the person's debt. They are computed from the stored row and not from the screen, so
 * the old ones must be reversed before the write and the new ones applied after it.
 */
#include "finance/money_document_store.h"

#include "common/messages.h"

#include "common/document_lines.h"
#include "common/employee_sites.h"
#include "common/find_conditions.h"
#include "common/lookups.h"
#include <stdexcept>
#include "common/document_numbers.h"
#include "common/flat_document.h"
#include "common/fund_ledger.h"
#include "common/names.h"
#include "common/number_format.h"
#include "common/rounding.h"
#include "common/store_transaction.h"
#include "common/text_checks.h"
#include "common/work_table.h"
#include "common/write_scope.h"
#include "common/chinese_amount.h"
#include "employees/employee_accounts.h"
#include "employees/employee_debt.h"
#include "platform/db/db.h"

namespace finance {

using common::Refusal;
using common::Refused;
using platform::Db;
using platform::textOf;
namespace F = money_field;

namespace {

// Describes a kind without a person side: it has a subject instead, is checked by check() alone,
// and shows no list, since listColumns() is empty for it.
MoneyDocumentKind makeOtherExpenseKind()
{
    MoneyDocumentKind k;
    k.table = QStringLiteral("其它支出表");
    k.prefix = QStringLiteral("QT");
    k.reviewKind = names::review_kind::kOtherExpense;
    k.subjectKind = QStringLiteral("其它支出");
    k.amountColumn = QStringLiteral("费用");
    k.remarkColumn = QStringLiteral("事由");
    k.wayColumn = QStringLiteral("付款方式");
    // Captions go into messages and columns into SQL, and the two may differ: the column 费用 is
    // called 支出金额 when the user is told about it.
    k.amountCaption = QStringLiteral("支出金额");
    k.subjectCaption = QStringLiteral("支出科目");
    k.wayCaption = QStringLiteral("付款方式");
    k.subjectWidth = 20;
    k.saveWriter = names::window::kOtherExpenses;
    k.reviewWriter = names::window::kOtherExpenseReview1;
    k.rights = &common::rights::kOtherExpense;
    k.subjectRights = &common::rights::kOtherExpenseSubject;
    k.numbersUsedUp = QStringLiteral("今天的其它支出单号已经用完，无法保存！");
    k.secondLevelPassed = QStringLiteral("该支出单二级审核已经通过，无法删除！");
    return k;
}

MoneyDocumentKind makeReceiptKind()
{
    MoneyDocumentKind k;
    k.table = QStringLiteral("入帐表");
    k.prefix = QStringLiteral("SK");
    k.reviewKind = names::review_kind::kReceipt;
    k.subjectKind = QStringLiteral("入帐");
    k.amountColumn = QStringLiteral("金额");
    k.remarkColumn = QStringLiteral("备注");
    k.wayColumn = QStringLiteral("收款方式");
    k.amountCaption = QStringLiteral("收款金额");
    k.subjectCaption = QStringLiteral("收款科目");
    k.wayCaption = QStringLiteral("收款方式");
    k.subjectWidth = 50;
    k.saveWriter = names::window::kReceipts;
    k.reviewWriter = names::window::kReceiptReview1;
    k.rights = &common::rights::kReceipt;
    k.subjectRights = &common::rights::kReceiptSubject;
    // In check() this chooses only the wording of the refusal. A payment through a bank needs its
    // bank and account either way.
    k.bankUnlessCash = true;
    k.numbersUsedUp = QStringLiteral("今天的收款单号已经用完，无法保存！");
    k.secondLevelPassed = QStringLiteral("该收款单已经通过二级审核，无法反审核！");
    return k;
}

// Used by previewNumber() and by the save, so the number previewed and the number given come from
// the same series.
common::NumberSeries seriesOf(const MoneyDocumentKind& kind)
{
    return common::NewDocumentNumber(kind.table, kind.prefix);
}

// A table name cannot be bound as a parameter, so it is checked as an identifier before it is put
// into the SQL text.
QString table(const MoneyDocumentKind& kind)
{
    return Db::checkedIdentifier(kind.table);
}

// Reads all columns, because the version is computed from the row and the ledger's patterns may
// name any of them. The result is empty when no document has the number.
platform::Rows storedRow(Db& db, const MoneyDocumentKind& kind, const QString& number)
{
    return db.query(QStringLiteral("SELECT * FROM %1 WHERE 编号 = ? ORDER BY 1").arg(table(kind)),
                    {platform::trimmedText(number)});
}

QString text(const platform::Rows& rows, const QString& column)
{
    return platform::trimmedText(textOf(rows.value(0, column)));
}

// A value that cannot be read as a date is returned as its trimmed text, so the user still sees
// what the row holds.
QString isoDate(const QVariant& value)
{
    const QDate date = common::readDate(value);
    return date.isValid() ? date.toString(Qt::ISODate) : platform::trimmedText(textOf(value));
}

// The row an effective document keeps in the ledger, from what is stored:
// the save's memo at level 0, the review's once a review made it effective.
// Every stored column is a field the writer's patterns may name.
common::FundFlowRow storedLedgerRow(Db& db, const MoneyDocumentKind& kind, const platform::Rows& row, int at = 0)
{
    common::LedgerFields fields;
    // Fills in the stored texts as they are. For a kind with a person, the insert below replaces
    // the plain name with the one that tells namesakes apart.
    for (const QString& column : row.columns())
        fields.insert(column, platform::trimmedText(textOf(row.value(at, column))));
    // The memo tells a person from his namesakes by his number.
    if (kind.person)
        fields.insert(kind.person->personColumn,
                      platform::trimmedText(textOf(db.scalar(
                          QStringLiteral("SELECT %1 FROM %2 WHERE 编号 = ?")
                              .arg(common::NamedApartSql(table(kind), kind.person->personColumn), table(kind)),
                          {fields.value(QStringLiteral("编号"))}))));
    const QString writer = row.value(at, QStringLiteral("级别")).toInt() > 0 ? kind.reviewWriter : kind.saveWriter;
    // Without a fitting pattern there is no row to write. The exception stops the work before this
    // document's ledger rows are replaced, instead of leaving an effective document without one.
    const auto flow = common::writerRow(writer, common::readDate(row.value(at, QStringLiteral("日期"))),
                                        row.value(at, kind.amountColumn).toDouble(), fields);
    if (!flow)
        throw platform::DbError(QStringLiteral("%1的资金流水没有适用的写法。").arg(kind.table));
    return *flow;
}

// The debt a stored document moves while effective: its person's, by its
// stored category and amount; nothing for a kind or category without one.
void moveStoredDebt(Db& db, const MoneyDocumentKind& kind, const platform::Rows& row, int direction)
{
    if (!kind.person)
        return;
    const PersonSide& side = *kind.person;
    // Only the debt category moves a debt: for loans 借出 does, while 借入 returns here.
    if (text(row, side.categoryColumn) != side.debtCategory)
        return;
    const employees::DebtHolder holder = employees::storedHolder(row, 0, QStringLiteral("部门"), side.personColumn);
    // direction is +1 to apply and -1 to take back. A loan of 500 with debtSign +1 raises the debt
    // by 1 * 1 * 500 = 500, and reversing it changes it by -500.
    employees::changeEmployeeDebt(db, holder, direction * side.debtSign * row.value(0, kind.amountColumn).toDouble(),
                                  F::kPerson);
}

// What the review texts of a shown document read: the level still to decide
// shows the first level's result while the second waits.
void describeReview(const platform::Rows& rows, ShownMoneyDocument& s)
{
    // At level 0 neither branch below applies, so the review texts stay empty.
    const QString state1 = text(rows, QStringLiteral("审核状态"));
    const QString state2 = text(rows, QStringLiteral("审核状态2"));
    const auto firstSet = [&](const QString& prefix) {
        s.reviewText = prefix + state1;
        s.reviewer = text(rows, QStringLiteral("审核人"));
        s.reviewDate = isoDate(rows.value(0, QStringLiteral("审核日期")));
        s.opinion = text(rows, QStringLiteral("审核意见"));
    };
    if (s.level == 1) {
        firstSet(QString());
    } else if (s.level == 2) {
        // With two levels, the first result is shown under 一级审核 only while it is decided and the
        // second is not. If both are undecided, the text is 二级审核 followed by the undecided state.
        if (state2 == review::kNotReviewed && state1 != review::kNotReviewed) {
            firstSet(QStringLiteral("一级审核"));
        } else {
            s.reviewText = QStringLiteral("二级审核") + state2;
            s.reviewer = text(rows, QStringLiteral("审核人2"));
            s.reviewDate = isoDate(rows.value(0, QStringLiteral("审核日期2")));
            s.opinion = text(rows, QStringLiteral("审核意见2"));
        }
    }
}

} // namespace

const MoneyDocumentKind& otherExpenseKind()
{
    // A local static, built on the first call and kept until the program ends, so references to
    // the kind stay valid in the windows and effects that hold them.
    static const MoneyDocumentKind kind = makeOtherExpenseKind();
    return kind;
}

const MoneyDocumentKind& receiptKind()
{
    static const MoneyDocumentKind kind = makeReceiptKind();
    return kind;
}

// Rebuilds the ledger rows of the documents with this subject from what is stored, for use after
// something their memo depends on has changed. It needs a table with the column 项目, so it does not
// suit the kinds with a person side.
void rewriteLedgerRowsOfSubject(Db& db, const MoneyDocumentKind& kind, const QString& subject)
{
    // Only the documents that keep a ledger row (the effective, paid ones).
    const platform::Rows rows =
        db.query(QStringLiteral("SELECT * FROM %1 WHERE 项目 = ? AND 编号 IN (SELECT 单据编号 FROM 资金流水表) ORDER BY 编号")
                     .arg(Db::checkedIdentifier(kind.table)),
                 {platform::trimmedText(subject)});
    for (int i = 0; i < rows.size(); ++i)
        common::replaceLedgerRows(db, platform::trimmedText(textOf(rows.value(i, QStringLiteral("编号")))),
                                  {storedLedgerRow(db, kind, rows, i)});
}

// The same calculation over the whole row that shown() hands to the screen, so the two versions
// can be compared.
QString moneyDocumentVersion(Db& db, const MoneyDocumentKind& kind, const QString& number)
{
    return common::documentVersion(storedRow(db, kind, number));
}

MoneyDocumentStore::MoneyDocumentStore(Db& db, const common::Session& session, const MoneyDocumentKind& kind)
    : db_(db), session_(session), kind_(kind)
{
}

const review::ReviewKind& MoneyDocumentStore::reviewKind() const
{
    return review::kindNamed(kind_.reviewKind);
}

// What an effective document does, run from its stored row: its ledger row
// and, for a person's debt category, his debt.
review::ReviewEffects MoneyDocumentStore::ledgerEffects() const
{
    // The effects refer to the kind without copying it, so they must not be kept longer than the
    // kind exists.
    const MoneyDocumentKind& kind = kind_;
    review::ReviewEffects effects;
    effects.apply = [&kind](Db& db, const review::DocumentKey& key) {
        const QString number = key.value(0).toString();
        const platform::Rows row = storedRow(db, kind, number);
        // The row can have gone since the user looked at it. Refusing here leaves debt and ledger
        // untouched.
        if (row.isEmpty())
            throw Refused(common::kStaleDocument);
        moveStoredDebt(db, kind, row, +1);
        common::replaceLedgerRows(db, number, {storedLedgerRow(db, kind, row)});
    };
    // Reads the row as it stands, so it must run while the old amount, category and person are
    // still there. save() and remove() therefore call beforeResave() before they write or delete.
    effects.reverse = [&kind](Db& db, const review::DocumentKey& key) {
        const QString number = key.value(0).toString();
        moveStoredDebt(db, kind, storedRow(db, kind, number), -1);
        common::removeLedgerRows(db, number);
    };
    return effects;
}

// The amount as stored, in whole cents: 12.346 becomes 12.35, and 0.004 becomes 0, which the
// checks refuse. Text that is no number counts as 0, so callers check the entry first.
double MoneyDocumentStore::amountOf(const MoneyDocument& d) const
{
    return common::roundCents(common::typedNumber(d.amount, false).value_or(0));
}

std::optional<Refusal> MoneyDocumentStore::check(MoneyDocument& d) const
{
    // Trims the caller's document itself, so the tests below and the later write see the same
    // texts, and a field of blanks counts as empty.
    for (QString* field : {&d.number, &d.amount, &d.remark, &d.site, &d.subject, &d.way, &d.bank, &d.account, &d.handler,
                           &d.category, &d.department, &d.person})
        *field = platform::trimmedText(*field);
    // Kinds with a person have their own order of checks and their own messages, so nothing below
    // applies to them.
    if (kind_.person)
        return checkPersonSide(d);
    if (!d.date.isValid())
        return Refusal(kNoDate, F::kDate);
    if (auto problem = common::dateProblem(d.date, QStringLiteral("发生日期"), F::kDate))
        return problem;
    // Strictly a number above 0: "12.5元" is no amount, nor are 0 and -5.
    const std::optional<double> amount = common::typedNumber(d.amount, false);
    // Below a cent nothing is paid: the amount is kept in cents.
    if (!amount || common::roundCents(*amount) <= 0)
        return Refusal(kBadAmount.arg(kind_.amountCaption), F::kAmount);
    if (auto problem = common::numberProblem(*amount, kind_.amountCaption, F::kAmount))
        return problem;
    if (d.site.isEmpty())
        return Refusal(kNoSite, F::kSite);
    if (d.subject.isEmpty())
        return Refusal(kNoSubject.arg(kind_.subjectCaption), F::kSubject);
    if (d.way.isEmpty())
        return Refusal(kNoWay.arg(kind_.wayCaption), F::kWay);
    // Comes before the bank test and the lengths: for a payment that does not go through a bank it
    // drops what still stands in the bank fields, so that is neither tested nor stored.
    common::keepBankOnlyThroughBank(d.way, true, d.bank, d.account);
    // Money not in cash names its account whatever the kind, or no journal
    // shows it; a receipt says so in its own words.
    if (auto problem = common::missingBankProblem(d.way, true, d.bank, d.account, F::kBank, F::kAccount,
                                                  kind_.bankUnlessCash ? kNoBank : kNoBankAccount))
        return problem;
    // TextField receives a bare pointer, so the bytes need a named owner that lives until
    // firstTextProblem() has returned.
    const QByteArray subject = kind_.subjectCaption.toUtf8();
    const QByteArray way = kind_.wayCaption.toUtf8();
    using common::TextField;
    return common::firstTextProblem({TextField{d.remark, "备注", 150, "remark"},
                                     TextField{d.site, "工地名称", 50, "site"},
                                     TextField{d.subject, subject.constData(), kind_.subjectWidth, "subject"},
                                     TextField{d.way, way.constData(), 10, "way"},
                                     TextField{d.bank, "银行", 50, "bank"},
                                     TextField{d.account, "银行帐号", 50, "account"},
                                     TextField{d.handler, "经办人", 30, "handler"}});
}

// The document's lock, number and guards (the stored row as shown, of one of
// the user's sites, his own unless he is the superuser): the one guard of
// every money document kept as one row.
common::SingleRowDocuments MoneyDocumentStore::documents() const
{
    // rights() depends on where the document is entered, and it throws when the kind declares none
    // for that place.
    common::SingleRowTable t;
    t.table = kind_.table;
    t.series = seriesOf(kind_);
    t.numbersUsedUp = kind_.numbersUsedUp;
    t.notMaker = kNotMaker;
    t.makerColumn = kind_.makerColumn;
    t.rights = &rights();
    return common::SingleRowDocuments(db_, session_, t);
}

// The register's checks of a loan or repayment, in its order: every field
// it needs filled, the bank of a payment not in cash, the remark's length.
std::optional<Refusal> MoneyDocumentStore::missingPersonSideEntry(MoneyDocument& d) const
{
    // Reads the person side without a test. The one caller is checkPersonSide(), which check()
    // enters only for kinds that have one.
    const PersonSide& side = *kind_.person;
    const auto empty = [](const QString& caption, const QString& field) {
        return Refusal(common::emptyFieldMessage(caption), field);
    };
    // An empty amount gets the message for an unfilled field, while text that is no positive
    // amount gets the one for a bad figure.
    if (d.amount.isEmpty())
        return empty(kind_.amountCaption, F::kAmount);
    const std::optional<double> amount = common::typedNumber(d.amount, false);
    // Below a cent nothing is paid: the amount is kept in cents.
    if (!amount || common::roundCents(*amount) <= 0)
        return Refusal(kBadAmount.arg(kind_.amountCaption), F::kAmount);
    if (auto problem = common::numberProblem(*amount, kind_.amountCaption, F::kAmount))
        return problem;
    // The order of the rows is the order in which gaps are reported: category, person, then way.
    // The pointers refer to d and the kind, so the table must not leave this method.
    const std::tuple<const QString*, const QString*, const QString*> required[] = {
        {&d.category, &side.categoryCaption, &F::kCategory},
        {&d.person, &side.personCaption, &F::kPerson},
        {&d.way, &kind_.wayCaption, &F::kWay}};
    for (const auto& [value, caption, field] : required)
        if (value->isEmpty())
            return empty(*caption, *field);
    common::keepBankOnlyThroughBank(d.way, true, d.bank, d.account);
    if (common::throughBank(d.way) && (d.bank.isEmpty() || d.account.isEmpty())) {
        // Points to the first of the two that is empty: the bank when it is missing, otherwise the
        // account.
        return Refusal(kNoBankAccount, d.bank.isEmpty() ? F::kBank : F::kAccount);
    }
    if (d.site.isEmpty())
        return empty(QStringLiteral("工地名称"), F::kSite);
    // Tested late here but first in check(). The order decides which of several gaps the user
    // hears of first.
    if (!d.date.isValid())
        return empty(side.dateCaption, F::kDate);
    if (auto problem = common::dateProblem(d.date, QStringLiteral("日期"), F::kDate))
        return problem;
    // Exactly 100 characters still pass. The width of the kind's own column is tested afterwards
    // in checkPersonSide().
    if (common::characterCount(d.remark) > 100)
        return Refusal(kRemarkTooLong, F::kRemark);
    return std::nullopt;
}

// Then what the debt service and the columns need: a known category, the
// department of a debt, texts that fit.
std::optional<Refusal> MoneyDocumentStore::checkPersonSide(MoneyDocument& d) const
{
    if (auto refusal = missingPersonSideEntry(d))
        return refusal;
    const PersonSide& side = *kind_.person;
    // A category outside the list would be taken for one that moves no debt, so it is refused
    // here, and the message names the two allowed ones.
    if (!side.categories.contains(d.category))
        return Refusal(kBadCategory.arg(side.categoryCaption, side.categories.value(0), side.categories.value(1)),
                       F::kCategory);
    // The employee to charge is found by site, department and name, so a debt needs the
    // department. A party of the other category does without.
    if (d.category == side.debtCategory && d.department.isEmpty())
        return Refusal(kNoDepartment.arg(d.category), F::kDepartment);
    // Computed from the amount in cents, as it will be stored. When the words do not fit their
    // column the refusal names the amount, the only thing the user can change about them.
    const QString capitals = common::storedAmountInCapitals(amountOf(d));
    const QByteArray person = side.personCaption.toUtf8();
    using common::TextField;
    return common::firstTextProblem({TextField{capitals, "大写", kind_.capitalsWidth, "amount"},
                                     TextField{d.department, "部门", 30, "department"},
                                     TextField{d.person, person.constData(), 30, "person"},
                                     TextField{d.remark, "备注", kind_.remarkWidth, "remark"},
                                     TextField{d.site, "工地名称", kind_.siteWidth, "site"},
                                     TextField{d.way, "方式", 10, "way"},
                                     TextField{d.bank, "银行", 50, "bank"},
                                     TextField{d.account, "银行帐号", kind_.accountWidth, "account"}});
}

// The register's rights, or the entry's where the document is entered
// outside it (a kind without entry rights has no such entry).
const common::StoreRights& MoneyDocumentStore::rights() const
{
    // A kind without the declaration is a mistake in the program and not in the entry, hence an
    // exception instead of a refusal.
    const common::StoreRights* declared = direct_ ? kind_.entryRights : kind_.rights;
    if (!declared)
        throw std::logic_error("no rights declared for " + kind_.table.toStdString());
    return *declared;
}

// The number of the employee a document of the debt category charges: the
// namesake's chosen on the entry, the one its stored row kept while it
// names the same person, else the one employee the entry names. Empty for a document that charges nobody.
QString MoneyDocumentStore::chargedEmployee(const MoneyDocument& d, const common::StoredRow& stored) const
{
    // An empty result is no failure: the save then stores no employee number.
    if (!kind_.person || d.category != kind_.person->debtCategory)
        return {};
    return employees::chargedNumber(db_, {d.site, d.department, d.person, 0, d.employee}, stored.row, QStringLiteral("部门"),
                                    kind_.person->personColumn, F::kPerson);
}

// The columns a save writes from the entry, by the kind's names.
std::vector<std::pair<QString, QVariant>> MoneyDocumentStore::writtenColumns(const MoneyDocument& d,
                                                                             const QString& employee) const
{
    // Shared by insertRow() and updateRow(), so a new column is added once and both statements
    // write it.
    std::vector<std::pair<QString, QVariant>> columns{
        {QStringLiteral("日期"), d.date},     {kind_.amountColumn, amountOf(d)}, {kind_.remarkColumn, d.remark},
        {QStringLiteral("工地名称"), d.site}, {kind_.wayColumn, d.way},          {QStringLiteral("银行"), d.bank},
        {QStringLiteral("银行帐号"), d.account}};
    if (!kind_.subjectColumn.isEmpty())
        columns.emplace_back(kind_.subjectColumn, d.subject);
    if (!kind_.handlerColumn.isEmpty())
        columns.emplace_back(kind_.handlerColumn, d.handler);
    if (kind_.person) {
        columns.emplace_back(kind_.person->categoryColumn, d.category);
        columns.emplace_back(QStringLiteral("部门"), d.department);
        columns.emplace_back(kind_.person->personColumn, d.person);
        // An empty number is stored as NULL. On an update this also removes the number kept by a
        // row whose category no longer charges anyone.
        columns.emplace_back(QStringLiteral("员工编号"),
                             employee.isEmpty() ? QVariant(QMetaType(QMetaType::QString)) : QVariant(employee));
    }
    // Made from the same rounded amount as the figure, so words and number in a row agree.
    if (kind_.capitalsWidth > 0)
        columns.emplace_back(QStringLiteral("大写"), common::storedAmountInCapitals(amountOf(d)));
    return columns;
}

void MoneyDocumentStore::insertRow(const MoneyDocument& d, int level, const QString& employee)
{
    // A document that needs no review has no review state at all: NULL, as opposed to undecided.
    const QVariant waiting = level > 0 ? QVariant(review::kNotReviewed) : QVariant(QMetaType(QMetaType::QString));
    QStringList names{QStringLiteral("编号")};
    // names and values must grow in step, since the placeholders are counted from the names and
    // the values are matched by position.
    QVariantList values{d.number};
    for (const auto& [column, value] : writtenColumns(d, employee)) {
        names << Db::checkedIdentifier(column);
        values << value;
    }
    names << Db::checkedIdentifier(kind_.makerColumn);
    // The maker is the logged-in user and is written by the insert only, so a later change by a
    // superuser does not take the document over.
    values << platform::trimmedText(session_.personName);
    if (kind_.flagColumn) {
        names << QStringLiteral("标志");
        values << 0;
    }
    names << QStringLiteral("审核状态") << QStringLiteral("审核状态2") << QStringLiteral("状态") << QStringLiteral("级别");
    // In the order of the four names above: level 0 gives NULL, NULL, 1, 0, so the document is in
    // force at once, while level 2 gives undecided twice, then 0 and 2.
    values << waiting << waiting << (level == 0 ? 1 : 0) << level;
    db_.exec(QStringLiteral("INSERT INTO %1(%2) VALUES (%3)")
                 .arg(table(kind_), names.join(QStringLiteral(", ")), platform::placeholders(names.size())),
             values);
}

// The maker stays, and so do the reviewers' names, dates and opinions of
// an earlier review: only the states go back to 未审核.
void MoneyDocumentStore::updateRow(const MoneyDocument& d, int level, const QString& employee)
{
    QStringList set;
    QVariantList values;
    for (const auto& [column, value] : writtenColumns(d, employee)) {
        set << Db::checkedIdentifier(column) + QStringLiteral(" = ?");
        values << value;
    }
    set << QStringLiteral("状态 = ?") << QStringLiteral("级别 = ?");
    values << (level == 0 ? 1 : 0) << level;
    // At level 0 the two states are left as stored, as nobody is asked to decide again.
    if (level > 0) {
        set << QStringLiteral("审核状态 = ?") << QStringLiteral("审核状态2 = ?");
        values << review::kNotReviewed << review::kNotReviewed;
    }
    // The number comes last because its question mark stands in the WHERE clause, behind all those
    // of SET.
    values << d.number;
    db_.exec(QStringLiteral("UPDATE %1 SET %2 WHERE 编号 = ?").arg(table(kind_), set.join(QStringLiteral(", "))), values);
}

// Takes the document by value: check() trims it and the opened row sets its number, both without
// touching the caller's copy.
common::SaveOutcome MoneyDocumentStore::save(MoneyDocument d)
{
    // The right before the entry checks: a user without it learns nothing
    // of what he typed.
    if (auto refusal = common::rightRefusal(db_, session_, rights(), common::StoreAction::Register))
        return common::SaveOutcome::refused(*refusal);
    if (auto refusal = check(d))
        return common::SaveOutcome::refused(*refusal);
    return common::saveInTransaction(db_, [&] {
        review::ReviewService reviews(db_, session_);
        const review::ReviewKind& kind = reviewKind();
        const review::ReviewEffects effects = ledgerEffects();
        // Finds out whether the document is new or a stored one still in the state the user saw,
        // and yields the number to write under. It comes first because everything below relies on
        // that row.
        const common::StoredRow stored =
            documents().open(d.number, d.version, common::WriteScope{d.site, F::kSite}, {});
        const bool adding = stored.isNew();
        d.number = stored.number;
        // A document that charges a person names one employee, whatever
        // its level: not only once its effect moves his debt.
        const QString employee = chargedEmployee(d, stored);
        if (!adding) {
            // A passed document stays; an effective one's effects go, from
            // its stored row, and come back only if it is effective at the
            // level read now.
            reviews.beforeResave(kind, {d.number}, effects);
            // Takes away any ledger row still under this number, so that afterSave() starts from
            // none.
            common::removeLedgerRows(db_, d.number);
        }
        // A direct entry stays at level 0 only if the document is new or was stored at level 0.
        // One stored at level 2 is given the level that applies to its site now, so entering it
        // directly does not skip its review.
        const bool awaitsNoReview = adding || stored.row.value(0, QStringLiteral("级别")).toInt() == 0;
        const int level = direct_ && awaitsNoReview
                              ? 0
                              : review::ReviewService::columnsAtSave(kind, reviews.levelAtSave(kind, d.site)).level;
        if (adding)
            insertRow(d, level, employee);
        else
            updateRow(d, level, employee);
        // Comes after the write, because the effects read the row back from the table and would
        // otherwise use the old amount or find no row.
        reviews.afterSave(kind, {d.number}, level, effects);
        if (kind_.person)
            employees::markDebtDocuments(db_);
        return common::SaveOutcome::done(d.number, level);
    });
}

common::WriteOutcome MoneyDocumentStore::remove(const QString& numberText, const QString& version)
{
    const QString number = platform::trimmedText(numberText);
    common::WriteOutcome outcome = common::writeInTransaction(db_, [&] {
        // Refuses before anything is undone if the row is gone, changed or not this user's to
        // delete.
        documents().open(number, version, {}, {}, common::SingleRowDocuments::Purpose::Delete);
        // A passed document stays; an effective one takes its stored effects
        // with it.
        review::ReviewService(db_, session_).beforeResave(reviewKind(), {number}, ledgerEffects());
        common::removeLedgerRows(db_, number);
        // Deleted last: the reversal above still needs the stored amount, category and person.
        db_.exec(QStringLiteral("DELETE FROM %1 WHERE 编号 = ?").arg(table(kind_)), {number});
        if (kind_.person)
            employees::markDebtDocuments(db_);
        return QStringList();
    });
    if (kind_.person)
        employees::tellAsDelete(outcome.refusal);
    return outcome;
}

std::optional<ShownMoneyDocument> MoneyDocumentStore::shown(const QString& number)
{
    const platform::Rows rows = storedRow(db_, kind_, number);
    // No value means there is no such document; a failed read is an exception instead, and the
    // window reports the two differently.
    if (rows.isEmpty())
        return std::nullopt;
    ShownMoneyDocument s;
    MoneyDocument& d = s.document;
    d.number = text(rows, QStringLiteral("编号"));
    // Computed from the whole row read here, so it belongs to exactly the values shown.
    d.version = common::documentVersion(rows);
    d.date = common::readDate(rows.value(0, QStringLiteral("日期")));
    d.amount = common::plainNumber(rows.value(0, kind_.amountColumn).toDouble());
    d.remark = text(rows, kind_.remarkColumn);
    d.site = text(rows, QStringLiteral("工地名称"));
    if (!kind_.subjectColumn.isEmpty())
        d.subject = text(rows, kind_.subjectColumn);
    d.way = text(rows, kind_.wayColumn);
    d.bank = text(rows, QStringLiteral("银行"));
    d.account = text(rows, QStringLiteral("银行帐号"));
    if (!kind_.handlerColumn.isEmpty())
        d.handler = text(rows, kind_.handlerColumn);
    if (kind_.person) {
        d.category = text(rows, kind_.person->categoryColumn);
        d.department = text(rows, QStringLiteral("部门"));
        d.person = text(rows, kind_.person->personColumn);
        d.employee = text(rows, QStringLiteral("员工编号"));
    }
    if (kind_.capitalsWidth > 0)
        s.capitals = text(rows, QStringLiteral("大写"));
    s.maker = text(rows, kind_.makerColumn);
    s.level = rows.value(0, QStringLiteral("级别")).toInt();
    describeReview(rows, s);
    const review::ReviewState state = review::ReviewService(db_, session_).state(reviewKind(), {d.number});
    // A superuser may act on everyone's documents, others only on those that carry their own name
    // as maker.
    const bool mine = session_.isSuperuser() || s.maker == platform::trimmedText(session_.personName);
    // Both are needed: even the maker or a superuser cannot change a document that has passed at
    // some level until that decision is taken back.
    s.canChange = mine && !state.passedSomewhere();
    // Uses the same condition as fillVoucher(), so printing is offered for just the documents
    // whose voucher would have a row.
    s.canPrint = db_.scalar(QStringLiteral("SELECT COUNT(*) FROM %1 WHERE 编号 = ? AND ").arg(table(kind_))
                                + review::effectiveCondition(reviewKind()),
                            {d.number})
                     .toInt()
                 > 0;
    return s;
}

// Takes or withdraws the decision of one level. The effects are passed along, so the change of
// state and the change of ledger and debt happen in one transaction or not at all.
common::WriteOutcome MoneyDocumentStore::review(const QString& numberText, int step, review::ReviewDecision decision,
                                                const QString& opinion)
{
    const QString number = platform::trimmedText(numberText);
    common::WriteOutcome outcome = common::writeInTransaction(db_, [&] {
        review::DecisionRules rules;
        rules.effects = ledgerEffects();
        rules.secondLevelPassed = kind_.secondLevelPassed;
        review::ReviewService(db_, session_).decide(reviewKind(), {number}, step, decision, opinion, rules);
        return QStringList();
    });
    // For kinds with a person, a refusal can come from the debt, so its text is adapted to the
    // decision once the transaction is over.
    if (kind_.person)
        employees::tellAsDecision(outcome.refusal, decision);
    return outcome;
}

QString MoneyDocumentStore::fillVoucher(const QString& number)
{
    QString columns;
    if (kind_.person) {
        QStringList checked;
        // The first 13 list columns run from 编号 to 银行帐号. The ten behind them hold the review and
        // are not printed, so a column inserted among the first 13 shifts this cut.
        for (const QString& column : listColumns().mid(0, 13))
            checked << Db::checkedIdentifier(column);
        columns = checked.join(QStringLiteral(", "));
    } else {
        columns = QStringLiteral("编号, 日期, %1, %2, 工地名称, 项目, %3, 银行, 银行帐号, 经办人, 制单人")
                      .arg(Db::checkedIdentifier(kind_.amountColumn), Db::checkedIdentifier(kind_.remarkColumn),
                           Db::checkedIdentifier(kind_.wayColumn));
    }
    common::WorkTable voucher(db_, session_);
    // The condition is part of the SELECT, so a document that is missing or not effective leaves
    // the table empty, and the caller gets an empty name.
    voucher.createAsSelect(QStringLiteral("SELECT %1 FROM %2 WHERE 编号 = ? AND ").arg(columns, table(kind_))
                               + review::effectiveCondition(reviewKind()),
                           {platform::trimmedText(number)});
    return voucher.rowCount() > 0 ? voucher.name() : QString();
}

// Reserves nothing. If another user saves first, the document receives a different number than the
// one previewed.
QString MoneyDocumentStore::previewNumber()
{
    return common::nextNumber(db_, seriesOf(kind_), db_.serverToday());
}

QStringList MoneyDocumentStore::subjects()
{
    return db_.query(QStringLiteral("SELECT 名称 FROM 综合项目表 WHERE 类别 = ? AND 名称 IS NOT NULL ORDER BY 编号"),
                     {kind_.subjectKind})
        .texts(0);
}

QStringList MoneyDocumentStore::sites()
{
    return session_.scopeSites();
}

QStringList MoneyDocumentStore::handlers()
{
    return common::EmployeeNames(db_, session_);
}

// The order is relied on elsewhere: the register's headers follow it one by one, and fillVoucher()
// takes the first 13. Kinds without a person have no such list.
QStringList MoneyDocumentStore::listColumns() const
{
    if (!kind_.person)
        return {};
    const PersonSide& side = *kind_.person;
    return {QStringLiteral("编号"),     QStringLiteral("日期"),     side.categoryColumn,      QStringLiteral("部门"),
            side.personColumn,         kind_.amountColumn,        QStringLiteral("大写"),   kind_.wayColumn,
            kind_.makerColumn,         QStringLiteral("工地名称"), kind_.remarkColumn,      QStringLiteral("银行"),
            QStringLiteral("银行帐号"), QStringLiteral("审核状态"), QStringLiteral("审核人"), QStringLiteral("审核日期"),
            QStringLiteral("审核意见"), QStringLiteral("审核状态2"), QStringLiteral("审核人2"), QStringLiteral("审核日期2"),
            QStringLiteral("审核意见2"), QStringLiteral("状态"),     QStringLiteral("级别")};
}

platform::Rows MoneyDocumentStore::find(const MoneyDocumentQuery& q)
{
    QStringList columns;
    for (const QString& column : listColumns())
        columns << Db::checkedIdentifier(column);
    // Ends the search for kinds without a person, which also guards the use of kind_.person
    // further down.
    if (columns.isEmpty())
        return {};
    // The scope limits the result to the user's sites. Its text stands first behind WHERE, so its
    // parameters must come first too, and each condition added below appends its own in the same
    // order.
    const common::SqlFragment scope = session_.siteScope();
    QString sql = QStringLiteral("SELECT %1 FROM %2 WHERE").arg(columns.join(QStringLiteral(", ")), table(kind_)) + scope.sql;
    QVariantList params = scope.params;
    if (!common::isBlank(q.site)) {
        sql += QStringLiteral(" AND 工地名称 = ?");
        params << platform::trimmedText(q.site);
    }
    if (!common::isBlank(q.person)) {
        sql += QStringLiteral(" AND %1 = ?").arg(Db::checkedIdentifier(kind_.person->personColumn));
        params << platform::trimmedText(q.person);
    }
    common::addDateRange(sql, params, q.from, q.to);
    return db_.query(sql + QStringLiteral(" ORDER BY 日期, 编号"), params);
}

// The departments offered are the distinct 工种 values of the employees within the user's reach, so
// one without such an employee does not appear.
QStringList MoneyDocumentStore::departments()
{
    const common::SqlFragment scope = common::EmployeesOfUser(session_);
    return db_.query(QStringLiteral("SELECT DISTINCT 工种 FROM 员工表 WHERE 工种 IS NOT NULL AND 工种 <> '' AND")
                         + scope.sql + QStringLiteral(" ORDER BY 工种"),
                     scope.params)
        .texts();
}

std::vector<employees::ChosenPerson> MoneyDocumentStore::people(const QString& site, const QString& department)
{
    // A site outside the user's own yields nobody, even when its name was typed by hand.
    // Superusers are not limited.
    if (!session_.isSuperuser() && !session_.scopeSites().contains(platform::trimmedText(site)))
        return {};
    return employees::debtHolders(db_, site, department);
}

// Taken from the stored documents and not from the employees, so parties who are no employees can
// be searched for as well.
QStringList MoneyDocumentStore::namedPeople()
{
    if (!kind_.person)
        return {};
    const QString person = Db::checkedIdentifier(kind_.person->personColumn);
    const common::SqlFragment scope = session_.siteScope();
    return db_.query(QStringLiteral("SELECT DISTINCT %1 FROM %2 WHERE %1 IS NOT NULL AND").arg(person, table(kind_))
                         + scope.sql + QStringLiteral(" ORDER BY %1").arg(person),
                     scope.params)
        .texts();
}

} // namespace finance
