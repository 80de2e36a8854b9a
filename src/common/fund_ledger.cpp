/*
 * Turns documents into rows of 资金流水表 and writes, replaces, removes and reads those rows. writerRow
 * picks an entry from the writer table and expands its patterns into a FundFlowRow; the post and
 * replace functions then pass rows through checkedLedgerValues, which enforces the ledger's rules
 * and trims and rounds the values. Writes and removals first require an open transaction. The
 * payment helpers further down decide when money goes through a bank, and the row check shares
 * isCashWay with them, so both agree on what cash is.
 */
#include "common/fund_ledger.h"

#include "common/flat_document.h"
#include "common/rounding.h"
#include "platform/db/db.h"
#include "platform/db/sql_dialect.h"
#include "common/text_checks.h"

#include <QRegularExpression>

namespace common {

using platform::Db;
using platform::DbError;

namespace {

void requireTransaction(Db& db)
{
    // A ledger row written outside the document's transaction could outlive
    // a rolled-back document.
    if (!db.inTransaction())
        throw DbError(QStringLiteral("资金流水只能在单据的事务中写入。"));
}

} // namespace

// Takes off one trailing colon at most: "A12:" shows as "A12", while a number with colons only
// inside it, such as "GbsFk:7:3", is shown unchanged.
QString shownDocumentNumber(const QString& document)
{
    return document.endsWith(u':') ? document.chopped(1) : document;
}

namespace {

// The eight columns stand in the order in which checkedLedgerValues returns its values, and
// kRowMarks has one mark for each. A new column has to be added in all three places and in the
// list in insertLedgerRows, or values land in the wrong column.
const QString kInsertHead =
    QStringLiteral("INSERT INTO 资金流水表(日期, 摘要, 借方金额, 贷方金额, 交易方式, 单据编号, 银行帐号, 工地名称) VALUES ");
const QString kRowMarks = QStringLiteral("(?, ?, ?, ?, ?, ?, ?, ?)");
// Rows a replace writes in its one statement; a longer document's rows go in
// the batched inserts below.
constexpr size_t kRowsInOneReplace = 500;

// "无" is what the cash writers store where no account applies.
bool namesAccount(const QString& account)
{
    // Trimmed first, so that "无 " with a stray blank counts as no account too.
    const QString trimmed = platform::trimmedText(account);
    return !trimmed.isEmpty() && trimmed != QStringLiteral("无");
}

// A row as it is written; refused when it breaks a rule of the ledger.
QVariantList checkedLedgerValues(const FundFlowRow& row)
{
    // Tested on the amounts before rounding, so even a fraction of a cent on the second side is
    // refused. Both sides at 0 pass.
    if (row.moneyIn != 0 && row.moneyOut != 0)
        throw DbError(QStringLiteral("资金流水的借方金额和贷方金额不能同时有值。"));
    if (common::isBlank(row.document))
        throw DbError(QStringLiteral("资金流水缺少单据编号。"));
    // An empty way is not cash either, so a row without a way must also name an account.
    if (!isCashWay(row.way) && !namesAccount(row.bankAccount))
        throw Refused(kNoBankForBankWay, kLedgerBankField);
    // An invalid date is bound as a NULL of type QDate, so the parameter keeps its type. Texts are
    // stored trimmed; the lookups by 单据编号 trim their argument in the same way and so find the row
    // again.
    return {row.date.isValid() ? QVariant(row.date) : QVariant(QMetaType(QMetaType::QDate)),
            platform::trimmedText(row.memo),
            common::roundCents(row.moneyIn),
            common::roundCents(row.moneyOut),
            platform::trimmedText(row.way),
            platform::trimmedText(row.document),
            platform::trimmedText(row.bankAccount),
            platform::trimmedText(row.site)};
}

// The rows in one statement: a document that books a row per line (a wage
// sheet, a batch of haulage) sends as much as one that books one.
void insertLedgerRows(Db& db, const std::vector<FundFlowRow>& rows)
{
    requireTransaction(db);
    // The rows are all checked before the insert is issued, so one bad row stops the whole batch
    // from being written.
    std::vector<QVariantList> values;
    for (const FundFlowRow& row : rows)
        values.push_back(checkedLedgerValues(row));
    static const QStringList columns = {QStringLiteral("日期"),     QStringLiteral("摘要"),     QStringLiteral("借方金额"),
                                        QStringLiteral("贷方金额"), QStringLiteral("交易方式"), QStringLiteral("单据编号"),
                                        QStringLiteral("银行帐号"), QStringLiteral("工地名称")};
    insertRows(db, QStringLiteral("资金流水表"), columns, values);
}

} // namespace

void postLedgerRow(Db& db, const FundFlowRow& row)
{
    insertLedgerRows(db, {row});
}

// The document's rows go and the new ones come in one statement where the
// backend allows (a round trip less on a slow link), else in two; never one
// per row.
void replaceLedgerRows(Db& db, const QString& document, const std::vector<FundFlowRow>& rows)
{
    // Checked before the delete, so a row of another document cannot cost this one its rows. Both
    // sides are trimmed because the trimmed number is what gets stored.
    for (const FundFlowRow& row : rows)
        if (platform::trimmedText(row.document) != platform::trimmedText(document))
            throw DbError(QStringLiteral("资金流水的单据编号与单据不符。"));
    requireTransaction(db);
    // With no rows the combined statement would end in VALUES with nothing after it, so an empty
    // replace takes the two-step way, as does one of 501 rows. At the limit of 500 the single
    // statement binds 4001 values: the document number and 500 times eight.
    if (rows.empty() || rows.size() > kRowsInOneReplace || !db.dialect().writesInWith()) {
        // The delete runs before insertLedgerRows checks the new rows. If a check throws, the old
        // rows are already gone within the transaction, so the caller must roll back and not
        // commit.
        removeLedgerRows(db, document);
        insertLedgerRows(db, rows);
        return;
    }
    // The number comes first because the mark in the DELETE precedes those of the inserted rows.
    QVariantList values{platform::trimmedText(document)};
    for (const FundFlowRow& row : rows)
        values += checkedLedgerValues(row);
    // Two rows give two groups of eight marks, so 17 values are bound with the document number.
    db.exec(QStringLiteral("WITH 旧行 AS (DELETE FROM 资金流水表 WHERE 单据编号 = ?) ") + kInsertHead
                + QStringList(qsizetype(rows.size()), kRowMarks).join(u','),
            values);
}

void replaceLedgerRowsOf(Db& db, const QStringList& documents, const std::vector<FundFlowRow>& rows)
{
    // Returns before the rows are looked at: without a document there is nothing they could belong
    // to.
    if (documents.isEmpty())
        return;
    QStringList trimmed;
    for (const QString& document : documents)
        trimmed << platform::trimmedText(document);
    // Each row must belong to one of the listed documents, but a document may have no row: its old
    // rows then go without replacement.
    for (const FundFlowRow& row : rows)
        if (!trimmed.contains(platform::trimmedText(row.document)))
            throw DbError(QStringLiteral("资金流水的单据编号与单据不符。"));
    requireTransaction(db);
    QVariantList params;
    for (const QString& document : trimmed)
        params << document;
    // One mark per document. A number listed twice does no harm inside IN.
    db.exec(QStringLiteral("DELETE FROM 资金流水表 WHERE 单据编号 IN (%1)").arg(platform::placeholders(params.size())),
            params);
    insertLedgerRows(db, rows);
}

// Matches the exact number only. The bank row of a deposit, kept under the number and a colon, is
// a separate document here and needs its own call.
void removeLedgerRows(Db& db, const QString& document)
{
    requireTransaction(db);
    db.exec(QStringLiteral("DELETE FROM 资金流水表 WHERE 单据编号 = ?"), {platform::trimmedText(document)});
}

std::vector<FundFlowRow> ledgerRows(Db& db, const QString& document)
{
    // Reading needs no transaction check. The columns are picked up by position below, so the
    // SELECT list and the indexes 0 to 7 must change together.
    const platform::Rows rows = db.query(
        QStringLiteral("SELECT 日期, 摘要, 借方金额, 贷方金额, 交易方式, 单据编号, 银行帐号, 工地名称 "
                       "FROM 资金流水表 WHERE 单据编号 = ? ORDER BY 行ID"),
        {platform::trimmedText(document)});
    std::vector<FundFlowRow> result;
    for (int i = 0; i < rows.size(); ++i) {
        FundFlowRow row;
        row.date = rows.at(i, 0).toDate();
        row.memo = platform::textOf(rows.at(i, 1));
        row.moneyIn = rows.at(i, 2).toDouble();
        row.moneyOut = rows.at(i, 3).toDouble();
        row.way = platform::textOf(rows.at(i, 4));
        row.document = platform::textOf(rows.at(i, 5));
        row.bankAccount = platform::textOf(rows.at(i, 6));
        row.site = platform::textOf(rows.at(i, 7));
        result.push_back(row);
    }
    return result;
}

bool isCashWay(const QString& way)
{
    return platform::trimmedText(way) == kCashWay;
}

// An empty flag is refused like any wrong one, so a document that may leave it empty has to settle
// that before calling.
std::optional<Refusal> paidFlagProblem(const QString& flag, const QString& field)
{
    const QString trimmed = platform::trimmedText(flag);
    if (trimmed == kPaidFlag || trimmed == kUnpaidFlag)
        return std::nullopt;
    return Refusal(kBadPaidFlag, field);
}

// A paid "支票" goes through a bank; an unpaid "支票" does not, nor does a paid "现金 " with its
// trailing blank.
bool throughBank(const QString& way, bool paid)
{
    return paid && !isCashWay(way);
}

std::optional<Refusal> missingBankProblem(const QString& way, bool paid, const QString& bank, const QString& account,
                                          const QString& bankField, const QString& accountField,
                                          const QString& message)
{
    if (!throughBank(way, paid))
        return std::nullopt;
    // The bank is tested before the account, so when both are blank the user is sent to the bank
    // field first.
    if (common::isBlank(bank))
        return Refusal(message, bankField);
    if (common::isBlank(account))
        return Refusal(message, accountField);
    return std::nullopt;
}

// Clears the caller's strings in place, and both together, so that no account is left behind
// without its bank.
void keepBankOnlyThroughBank(const QString& way, bool paid, QString& bank, QString& account)
{
    if (throughBank(way, paid))
        return;
    bank.clear();
    account.clear();
}

namespace {

// Takes the condition last so that entries without one can omit it. The result is filled by
// position and must follow the member order of LedgerWriter, where the condition comes second.
LedgerWriter writer(const char* id, FlowSide side, const char* memo, const char* way, const char* account,
                    const char* key, const char* whenField = "", const char* whenValue = "")
{
    return {QString::fromUtf8(id), QString::fromUtf8(whenField), QString::fromUtf8(whenValue), side,
            QString::fromUtf8(memo), QString::fromUtf8(way), QString::fromUtf8(account), QString::fromUtf8(key)};
}

constexpr FlowSide In = FlowSide::In;
constexpr FlowSide Out = FlowSide::Out;

// The order of entries sharing an id matters: writerRow takes the first that applies, so a
// conditional entry must precede the unconditional one. A 供应商付款 whose 付款类别 is "结算付款" gets the memo
// with the settlement number; any other falls through to the plain one. Reversed, the first would
// never be reached.
std::vector<LedgerWriter> buildWriters()
{
    const char* purchase = "从{姓名}采购材料({付款方式})";
    return {
        // Materials: the four registration windows and their review windows.
        writer("建材入库登记", Out, purchase, "{付款方式}", "{银行帐号}", "{编号}"),
        writer("零星材料入库管理", Out, purchase, "{付款方式} ", "{银行帐号}", "{编号}"),
        writer("大材直进直出管理", Out, purchase, "{付款方式}", "{银行帐号}", "{编号}"),
        writer("零星材料直进直出管理", Out, purchase, "{付款方式} ", "{银行帐号}", "{编号}"),
        writer("固定资产管理", Out, "从{供应商名称}采购固定资产{资产名称}({付款方式})", "{付款方式}", "{银行帐号}", "{编号}"),
        writer("租赁机械设备管理", Out, "从{供应商名称}租赁({付款方式})", "{付款方式}", "{银行账号}", "{编号}"),
        writer("运输登记", Out, "运输商：{运输商}运输付款(现金)", "现金", "无", "{编号}"),
        // Supplier payments on 供应商帐目明细: the payment page, FrmGysfk and
        // the purchase-contract payments with their review windows.
        writer("供应商付款", Out, "供应商{姓名}结算付款({结算编号})({类别})", "{类别}", "{银行帐号}", "{工资编号}",
               "付款类别", "结算付款"),
        writer("供应商付款", Out, "供应商{姓名}付款({类别})", "{类别}", "{银行帐号}", "{工资编号}"),
        writer("供应商结算", Out, "供应商:{姓名}结算({付款方式})", "{付款方式}", "{银行帐号}", "{编号}"),
        writer("供销合同结算管理", Out, "供应商:{姓名}结算({合同编号})", "{付款方式}", "{银行帐号}", "{编号}"),
        // A sub-contract pays out, a main contract takes in.
        writer("工程合同付款管理", Out, "合同乙方{姓名}付款({付款方式})", "{付款方式}", "{银行帐号}",
               "GbsFk:{合同编号}:{机器编号}", "合同名称", "分包合同"),
        writer("工程合同付款管理", In, "合同乙方{姓名}付款({付款方式})", "{付款方式}", "{银行帐号}",
               "GbsFk:{合同编号}:{机器编号}"),
        writer("其它支出登记", Out, "{工地名称}其它支出({付款方式})", "{付款方式}", "{银行帐号}", "{编号}"),
        writer("其它支出审核管理", Out, "{工地名称}:其它支出({项目},{付款方式})", "{付款方式}", "{银行帐号}", "{编号}"),
        writer("入帐登记", In, "{项目}收款({收款方式})", "{收款方式}", "{银行帐号}", "{编号}"),
        writer("收款审核与反审核", In, "{工地名称}:收款({项目},{收款方式})", "{收款方式}", "{银行帐号}", "{编号}"),
        // A fine taken from wages changes the employee's debt instead.
        writer("罚款单", In, "员工{姓名}罚款:{金额}", "现金", "无", "{编号}", "付款方式", "现金现付"),
        writer("工资表登记", Out, "员工{姓名}付工资({付款方式})", "{付款方式}", "{银行帐号}", "{工资编号}"),
        writer("FrmGz", Out, "员工{姓名}付工资({付款方式})", "{付款方式}", "{银行帐号}", "{工资编号}"),
        writer("工资结算", Out, "员工{姓名}工资结算({付款方式})", "{付款方式}", "{银行帐号}", "{编号}"),
        writer("FrmJk", Out, "{借款人}借款({借款方式})", "{借款方式}", "{银行帐号}", "{编号}", "借款类别", "借出"),
        writer("FrmJk", In, "{部门}借款({借款人})", "{借款方式}", "{银行帐号}", "{编号}"),
        writer("FrmJkSh", Out, "{借款人}借款({借款方式})", "{借款方式}", "{银行帐号}", "{编号}", "借款类别", "借出"),
        writer("FrmJkSh", In, "{借款人}借款({工地名称})", "{借款方式}", "{银行帐号}", "{编号}"),
        writer("FrmHk", In, "{还款人}还款({还款方式})", "{还款方式}", "{银行帐号}", "{编号}", "还款类别", "收入"),
        writer("FrmHk", Out, "{部门}还款({还款人})", "{还款方式}", "{银行帐号}", "{编号}"),
        writer("FrmHkSh", In, "{还款人}还款({还款方式})", "{还款方式}", "{银行帐号}", "{编号}", "还款类别", "收入"),
        writer("FrmHkSh", Out, "{还款人}还款({工地名称})", "{还款方式}", "{银行帐号}", "{编号}"),
        // A deposit or withdrawal moves cash between the site and the account:
        // two rows, the bank row under the number and a colon.
        writer("银行存取款:现金", In, "从{银行名称}{银行帐号}(提现)", "现金", "{银行帐号}", "{编号}", "类别", "取款"),
        writer("银行存取款:现金", Out, "在{银行名称}{银行帐号}(存入现金)", "现金", "{银行帐号}", "{编号}", "类别", "存款"),
        writer("银行存取款:银行", Out, "从{银行名称}{银行帐号}(提现)", "支票", "{银行帐号}", "{编号}:", "类别", "取款"),
        writer("银行存取款:银行", In, "在{银行名称}{银行帐号}(存入现金)", "支票", "{银行帐号}", "{编号}:", "类别", "存款"),
    };
}

// With 姓名 "甲" and 付款方式 "现金", "从{姓名}采购材料({付款方式})" becomes "从甲采购材料(现金)". A field the document lacks
// expands to nothing and raises no error, so a misspelt name shows only as a gap. Matching runs on
// the pattern alone, so braces inside a field's value are not expanded again.
QString expand(const QString& pattern, const LedgerFields& fields)
{
    static const QRegularExpression field(QStringLiteral("\\{([^}]+)\\}"));
    QString text;
    qsizetype from = 0;
    for (auto it = field.globalMatch(pattern); it.hasNext();) {
        const QRegularExpressionMatch match = it.next();
        text += pattern.mid(from, match.capturedStart() - from);
        text += platform::trimmedText(fields.value(match.captured(1)));
        from = match.capturedEnd();
    }
    // Adds the literal tail after the last field. A pattern without fields, such as "现金", comes
    // back whole from here.
    return text + pattern.mid(from);
}

} // namespace

const std::vector<LedgerWriter>& ledgerWriters()
{
    // Built on the first call and kept for the life of the program, so the returned reference
    // stays valid.
    static const std::vector<LedgerWriter> writers = buildWriters();
    return writers;
}

std::optional<FundFlowRow> writerRow(const QString& writerId, const QDate& date, double amount,
                                     const LedgerFields& fields)
{
    // Separates an id that is not in the table, which is an error, from one whose conditions all
    // fail, which is a normal result without a row.
    bool known = false;
    for (const LedgerWriter& w : ledgerWriters()) {
        if (w.id != writerId)
            continue;
        known = true;
        // A missing field reads as empty and so fails a condition that asks for a value.
        if (!w.whenField.isEmpty() && platform::trimmedText(fields.value(w.whenField)) != w.whenValue)
            continue;
        // Only the entry's side receives the amount. The other keeps its initial 0, as
        // checkedLedgerValues demands; rounding to cents also waits until then.
        FundFlowRow row;
        row.date = date;
        row.memo = expand(w.memo, fields);
        (w.side == FlowSide::In ? row.moneyIn : row.moneyOut) = common::roundSignificant15(amount);
        // A blank written in the pattern, as in "{付款方式} ", is literal and stays in the way here.
        // isCashWay ignores it, and checkedLedgerValues trims it on writing.
        row.way = expand(w.way, fields);
        row.bankAccount = expand(w.account, fields);
        // For the bank side of a deposit numbered A12 this gives "A12:", so replacing or removing
        // the cash row under "A12" leaves the bank row alone.
        row.document = expand(w.key, fields);
        row.site = platform::trimmedText(fields.value(QStringLiteral("工地名称")));
        return row;
    }
    if (!known)
        throw DbError(QStringLiteral("没有这种资金流水写入方：%1").arg(writerId));
    return std::nullopt;
}

} // namespace common
