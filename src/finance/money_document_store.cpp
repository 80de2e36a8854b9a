#include "finance/money_document_store.h"

#include "common/document_lines.h"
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

namespace finance {

using common::Refusal;
using common::Refused;
using platform::Db;
using platform::textOf;
namespace F = money_field;

namespace {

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
    k.amountCaption = QStringLiteral("支出金额");
    k.subjectCaption = QStringLiteral("支出科目");
    k.wayCaption = QStringLiteral("付款方式");
    k.subjectWidth = 20;
    k.saveWriter = names::window::kOtherExpenses;
    k.reviewWriter = names::window::kOtherExpenseReview1;
    k.reviewFunction1 = 147;
    k.reviewFunction2 = 148;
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
    k.reviewFunction1 = 159;
    k.reviewFunction2 = 160;
    k.bankUnlessCash = true;
    k.numbersUsedUp = QStringLiteral("今天的收款单号已经用完，无法保存！");
    k.secondLevelPassed = QStringLiteral("该收款单已经通过二级审核，无法反审核！");
    return k;
}

common::NumberSeries seriesOf(const MoneyDocumentKind& kind)
{
    return common::NewDocumentNumber(kind.table, kind.prefix);
}

QString table(const MoneyDocumentKind& kind)
{
    return Db::checkedIdentifier(kind.table);
}

platform::Rows storedRow(Db& db, const MoneyDocumentKind& kind, const QString& number)
{
    return db.query(QStringLiteral("SELECT * FROM %1 WHERE 编号 = ? ORDER BY 1").arg(table(kind)), {number.trimmed()});
}

QString text(const platform::Rows& rows, const QString& column)
{
    return textOf(rows.value(0, column)).trimmed();
}

QString isoDate(const QVariant& value)
{
    const QDate date = common::readDate(value);
    return date.isValid() ? date.toString(Qt::ISODate) : textOf(value).trimmed();
}

// The row an effective document keeps in the ledger, from what is stored:
// the save's memo at level 0, the review's once a review made it effective.
common::FundFlowRow storedLedgerRow(Db& db, const MoneyDocumentKind& kind, const QString& number)
{
    const platform::Rows row = db.query(QStringLiteral("SELECT 日期, %1, 工地名称, 项目, %2, 银行帐号, 级别 FROM %3 WHERE 编号 = ?")
                                            .arg(Db::checkedIdentifier(kind.amountColumn),
                                                 Db::checkedIdentifier(kind.wayColumn), table(kind)),
                                        {number});
    if (row.isEmpty())
        throw Refused(common::kStaleDocument);
    const common::LedgerFields fields{{QStringLiteral("编号"), number},
                                      {QStringLiteral("工地名称"), textOf(row.at(0, 2))},
                                      {QStringLiteral("项目"), textOf(row.at(0, 3))},
                                      {kind.wayColumn, textOf(row.at(0, 4))},
                                      {QStringLiteral("银行帐号"), textOf(row.at(0, 5))}};
    const QString writer = row.at(0, 6).toInt() > 0 ? kind.reviewWriter : kind.saveWriter;
    return *common::writerRow(writer, common::readDate(row.at(0, 0)), row.at(0, 1).toDouble(), fields);
}

// What the review texts of a shown document read: the level still to decide
// shows the first level's result while the second waits.
void describeReview(const platform::Rows& rows, ShownMoneyDocument& s)
{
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
    static const MoneyDocumentKind kind = makeOtherExpenseKind();
    return kind;
}

const MoneyDocumentKind& receiptKind()
{
    static const MoneyDocumentKind kind = makeReceiptKind();
    return kind;
}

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
    const review::ReviewKind* kind = review::findKind(kind_.reviewKind);
    if (!kind)
        throw platform::DbError(QStringLiteral("缺少%1的审核设置。").arg(kind_.reviewKind));
    return *kind;
}

review::ReviewEffects MoneyDocumentStore::ledgerEffects() const
{
    const MoneyDocumentKind& kind = kind_;
    review::ReviewEffects effects;
    effects.apply = [&kind](Db& db, const review::DocumentKey& key) {
        const QString number = key.value(0).toString();
        common::replaceLedgerRows(db, number, {storedLedgerRow(db, kind, number)});
    };
    effects.reverse = [](Db& db, const review::DocumentKey& key) { common::removeLedgerRows(db, key.value(0).toString()); };
    return effects;
}

double MoneyDocumentStore::amountOf(const MoneyDocument& d) const
{
    return common::roundSignificant15(common::typedNumber(d.amount, false).value_or(0));
}

std::optional<Refusal> MoneyDocumentStore::check(MoneyDocument& d) const
{
    for (QString* field : {&d.number, &d.amount, &d.remark, &d.site, &d.subject, &d.way, &d.bank, &d.account, &d.handler})
        *field = field->trimmed();
    if (!d.date.isValid())
        return Refusal(kNoDate, F::kDate);
    if (auto problem = common::dateProblem(d.date, QStringLiteral("发生日期"), F::kDate))
        return problem;
    // Strictly a number above 0: "12.5元" is no amount, nor are 0 and -5.
    const std::optional<double> amount = common::typedNumber(d.amount, false);
    if (!amount || *amount <= 0)
        return Refusal(kBadAmount.arg(kind_.amountCaption), F::kAmount);
    if (auto problem = common::numberProblem(*amount, kind_.amountCaption, F::kAmount))
        return problem;
    if (d.site.isEmpty())
        return Refusal(kNoSite, F::kSite);
    if (d.subject.isEmpty())
        return Refusal(kNoSubject.arg(kind_.subjectCaption), F::kSubject);
    if (d.way.isEmpty())
        return Refusal(kNoWay.arg(kind_.wayCaption), F::kWay);
    if (common::isCashWay(d.way)) {
        // Cash goes through no bank: a bank left from another way would
        // put the cash row under an account.
        d.bank.clear();
        d.account.clear();
    } else if (kind_.bankUnlessCash && (d.bank.isEmpty() || d.account.isEmpty())) {
        return Refusal(kNoBank, d.bank.isEmpty() ? F::kBank : F::kAccount);
    }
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
    common::SingleRowTable t;
    t.table = kind_.table;
    t.series = seriesOf(kind_);
    t.numbersUsedUp = kind_.numbersUsedUp;
    t.notMaker = kNotMaker;
    t.makerColumn = QStringLiteral("制单人");
    return common::SingleRowDocuments(db_, session_, t);
}

void MoneyDocumentStore::insertRow(const MoneyDocument& d, int level)
{
    const QVariant waiting = level > 0 ? QVariant(review::kNotReviewed) : QVariant(QMetaType(QMetaType::QString));
    db_.exec(QStringLiteral("INSERT INTO %1(编号, 日期, %2, %3, 工地名称, 项目, %4, 银行, 银行帐号, 经办人, 制单人, "
                            "审核状态, 审核状态2, 状态, 级别) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)")
                 .arg(table(kind_), Db::checkedIdentifier(kind_.amountColumn), Db::checkedIdentifier(kind_.remarkColumn),
                      Db::checkedIdentifier(kind_.wayColumn)),
             {d.number, d.date, amountOf(d), d.remark, d.site, d.subject, d.way, d.bank, d.account, d.handler,
              session_.personName.trimmed(), waiting, waiting, level == 0 ? 1 : 0, level});
}

// The maker stays, and so do the reviewers' names, dates and opinions of
// an earlier review: only the states go back to 未审核.
void MoneyDocumentStore::updateRow(const MoneyDocument& d, int level)
{
    QVariantList values{d.date, amountOf(d), d.remark, d.site, d.subject, d.way, d.bank, d.account, d.handler,
                        level == 0 ? 1 : 0, level};
    QString waiting;
    if (level > 0) {
        waiting = QStringLiteral(", 审核状态 = ?, 审核状态2 = ?");
        values << review::kNotReviewed << review::kNotReviewed;
    }
    values << d.number;
    db_.exec(QStringLiteral("UPDATE %1 SET 日期 = ?, %2 = ?, %3 = ?, 工地名称 = ?, 项目 = ?, %4 = ?, 银行 = ?, 银行帐号 = ?, "
                            "经办人 = ?, 状态 = ?, 级别 = ?%5 WHERE 编号 = ?")
                 .arg(table(kind_), Db::checkedIdentifier(kind_.amountColumn), Db::checkedIdentifier(kind_.remarkColumn),
                      Db::checkedIdentifier(kind_.wayColumn), waiting),
             values);
}

common::SaveOutcome MoneyDocumentStore::save(MoneyDocument d)
{
    if (auto refusal = check(d))
        return common::SaveOutcome::refused(*refusal);
    return common::saveInTransaction(db_, [&] {
        review::ReviewService reviews(db_, session_);
        const review::ReviewKind& kind = reviewKind();
        const review::ReviewEffects effects = ledgerEffects();
        const common::StoredRow stored =
            documents().open(d.number, d.version, common::WriteScope{d.site, F::kSite}, {});
        const bool adding = stored.isNew();
        d.number = stored.number;
        if (!adding) {
            // A passed document stays; an effective one's row goes and comes
            // back only if it is effective at the level read now.
            reviews.beforeResave(kind, {d.number}, effects);
            common::removeLedgerRows(db_, d.number);
        }
        const int level = review::ReviewService::columnsAtSave(kind, reviews.levelAtSave(kind, d.site)).level;
        if (adding)
            insertRow(d, level);
        else
            updateRow(d, level);
        reviews.afterSave(kind, {d.number}, level, effects);
        return common::SaveOutcome::done(d.number, level);
    });
}

common::WriteOutcome MoneyDocumentStore::remove(const QString& numberText, const QString& version)
{
    const QString number = numberText.trimmed();
    return common::writeInTransaction(db_, [&] {
        documents().open(number, version, {}, {}, common::SingleRowDocuments::Purpose::Delete);
        review::ReviewService(db_, session_).ensureChangeable(reviewKind(), {number});
        common::removeLedgerRows(db_, number);
        db_.exec(QStringLiteral("DELETE FROM %1 WHERE 编号 = ?").arg(table(kind_)), {number});
        return QStringList();
    });
}

std::optional<ShownMoneyDocument> MoneyDocumentStore::shown(const QString& number)
{
    const platform::Rows rows = storedRow(db_, kind_, number);
    if (rows.isEmpty())
        return std::nullopt;
    ShownMoneyDocument s;
    MoneyDocument& d = s.document;
    d.number = text(rows, QStringLiteral("编号"));
    d.version = common::documentVersion(rows);
    d.date = common::readDate(rows.value(0, QStringLiteral("日期")));
    d.amount = common::plainNumber(rows.value(0, kind_.amountColumn).toDouble());
    d.remark = text(rows, kind_.remarkColumn);
    d.site = text(rows, QStringLiteral("工地名称"));
    d.subject = text(rows, QStringLiteral("项目"));
    d.way = text(rows, kind_.wayColumn);
    d.bank = text(rows, QStringLiteral("银行"));
    d.account = text(rows, QStringLiteral("银行帐号"));
    d.handler = text(rows, QStringLiteral("经办人"));
    s.maker = text(rows, QStringLiteral("制单人"));
    s.level = rows.value(0, QStringLiteral("级别")).toInt();
    describeReview(rows, s);
    const review::ReviewState state = review::ReviewService(db_, session_).state(reviewKind(), {d.number});
    const bool mine = session_.isSuperuser() || s.maker == session_.personName.trimmed();
    s.canChange = mine && !state.passedSomewhere();
    s.canPrint = db_.scalar(QStringLiteral("SELECT COUNT(*) FROM %1 WHERE 编号 = ? AND ").arg(table(kind_))
                                + review::effectiveCondition(reviewKind()),
                            {d.number})
                     .toInt()
                 > 0;
    return s;
}

common::WriteOutcome MoneyDocumentStore::review(const QString& numberText, int step, review::ReviewDecision decision,
                                                const QString& opinion)
{
    const int function = step == 2 ? kind_.reviewFunction2 : kind_.reviewFunction1;
    if (!session_.isSuperuser() && !session_.hasFunction(function))
        return common::WriteOutcome::refused(Refusal(kNoReviewRight));
    const QString number = numberText.trimmed();
    return common::writeInTransaction(db_, [&] {
        review::ReviewService reviews(db_, session_);
        const review::ReviewKind& kind = reviewKind();
        switch (decision) {
        case review::ReviewDecision::Pass:
            reviews.pass(kind, {number}, step, opinion, ledgerEffects());
            break;
        case review::ReviewDecision::Reject:
            reviews.reject(kind, {number}, step, opinion);
            break;
        case review::ReviewDecision::Undo:
            db_.lockDocument(kind_.table, number);
            if (step == 1
                && db_.scalar(QStringLiteral("SELECT 审核状态2 FROM %1 WHERE 编号 = ?").arg(table(kind_)), {number})
                           .toString()
                           .trimmed()
                       == review::kPassed)
                throw Refused(kind_.secondLevelPassed);
            reviews.undo(kind, {number}, step, ledgerEffects());
            break;
        }
        return QStringList();
    });
}

QString MoneyDocumentStore::fillVoucher(const QString& number)
{
    common::WorkTable voucher(db_, session_);
    voucher.createAsSelect(QStringLiteral("SELECT 编号, 日期, %1, %2, 工地名称, 项目, %3, 银行, 银行帐号, 经办人, 制单人 "
                                          "FROM %4 WHERE 编号 = ? AND ")
                               .arg(Db::checkedIdentifier(kind_.amountColumn), Db::checkedIdentifier(kind_.remarkColumn),
                                    Db::checkedIdentifier(kind_.wayColumn), table(kind_))
                               + review::effectiveCondition(reviewKind()),
                           {number.trimmed()});
    return voucher.rowCount() > 0 ? voucher.name() : QString();
}

QString MoneyDocumentStore::previewNumber()
{
    return common::previewNumber(db_, seriesOf(kind_), db_.serverToday());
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
    return db_.query(QStringLiteral("SELECT DISTINCT 姓名 FROM 员工表 WHERE 姓名 IS NOT NULL ORDER BY 姓名")).texts(0);
}

} // namespace finance
