#include "materials/bulk_receipt_store.h"

#include "common/document_numbers.h"
#include "common/rounding.h"
#include "common/session.h"
#include "materials/fund_ledger.h"
#include "platform/db/db.h"
#include "review/review_service.h"

#include <QHash>
#include <QPair>
#include <functional>

namespace materials {

using platform::Db;
using platform::DbError;
using platform::Rows;
using platform::Transaction;
using platform::textOf;
using Field = EntryProblem::Field;

namespace {

const QString kStockFailed = QStringLiteral("更新库存失败，请稍后再试！");
const QString kNotMaker = QStringLiteral("只有制单人或超级用户才能修改或删除该入库单！");
const QString kNoReviewRight = QStringLiteral("您没有审核大材入库单的权限！");

// Columns of one stored line, in the order the save writes them.
const QString kColumns = QStringLiteral(
    "编号, 日期, 姓名, 品名, 规格, 数量, 吨位, 总量, 备注, 车牌号, 付款标志, 单价, 金额, 单位, 工地名称, 采购人, "
    "制单人, 计划编号, 付款方式, 银行, 银行帐号, 类别2, 库房名称, 合同编号, 原始单号, 审核状态, 状态, 级别");

const review::ReviewKind& receiptKind()
{
    const review::ReviewKind* kind = review::findKind(kReceiptReviewKind);
    if (!kind)
        throw DbError(QStringLiteral("缺少大材入库的审核设置。"));
    return *kind;
}

QVariant dateValue(const QDate& date)
{
    return date.isValid() ? QVariant(date) : QVariant(QMetaType(QMetaType::QDate));
}

QDate readDate(const QVariant& value)
{
    if (value.isNull())
        return {};
    const QDate date = value.toDate();
    return date.isValid() ? date : QDate::fromString(value.toString().left(10), Qt::ISODate);
}

bool flagSet(const QVariant& value)
{
    return !value.isNull() && value.toInt() != 0;
}

// The lines a save takes: those before the first line without a name.
std::vector<BulkReceiptLine> savedLines(const std::vector<BulkReceiptLine>& lines)
{
    std::vector<BulkReceiptLine> result;
    for (const BulkReceiptLine& line : lines) {
        if (line.name.trimmed().isEmpty())
            break;
        result.push_back(line);
    }
    return result;
}

// Texts are stored trimmed (SQL Server ignored trailing blanks, our backends
// do not); the remark keeps its inner blanks.
BulkReceipt normalised(const BulkReceipt& in)
{
    BulkReceipt r = in;
    for (QString* text : {&r.number, &r.site, &r.supplier, &r.paidFlag, &r.buyer, &r.remark, &r.maker, &r.planNumber,
                          &r.paymentWay, &r.bank, &r.bankAccount, &r.contractNumber, &r.sourceNumber})
        *text = text->trimmed();
    r.lines = savedLines(in.lines);
    for (BulkReceiptLine& line : r.lines)
        for (QString* text : {&line.name, &line.spec, &line.plate, &line.unit, &line.subclass, &line.storeName})
            *text = text->trimmed();
    return r;
}

common::StockLine stockLine(const BulkReceiptLine& line)
{
    common::StockLine s;
    s.op = common::StockOp::Receive;
    s.category = kReceiptCategory;
    s.name = line.name;
    s.spec = line.spec;
    s.storeName = line.storeName;
    s.quantity = line.quantity;
    s.amount = line.amount;
    s.price = line.price;
    s.unit = line.unit;
    s.recalculateAverage = true;
    s.subclass = line.subclass;
    return s;
}

std::vector<common::StockLine> stockLines(const std::vector<BulkReceiptLine>& lines)
{
    std::vector<common::StockLine> result;
    for (const BulkReceiptLine& line : lines)
        result.push_back(stockLine(line));
    return result;
}

BulkReceiptLine lineFrom(const Rows& rows, int i)
{
    BulkReceiptLine line;
    line.name = textOf(rows.value(i, QStringLiteral("品名")));
    line.spec = textOf(rows.value(i, QStringLiteral("规格")));
    line.loads = rows.value(i, QStringLiteral("数量")).toDouble();
    line.plate = textOf(rows.value(i, QStringLiteral("车牌号")));
    line.loadWeight = rows.value(i, QStringLiteral("吨位")).toDouble();
    line.unit = textOf(rows.value(i, QStringLiteral("单位")));
    line.quantity = rows.value(i, QStringLiteral("总量")).toDouble();
    line.price = rows.value(i, QStringLiteral("单价")).toDouble();
    line.amount = rows.value(i, QStringLiteral("金额")).toDouble();
    line.subclass = textOf(rows.value(i, QStringLiteral("类别2")));
    line.storeName = textOf(rows.value(i, QStringLiteral("库房名称")));
    return line;
}

Rows storedRows(Db& db, const QString& number)
{
    return db.query(QStringLiteral("SELECT * FROM 材料入库表 WHERE 编号 = ? ORDER BY 行ID"), {number.trimmed()});
}

std::vector<BulkReceiptLine> linesOf(const Rows& rows)
{
    std::vector<BulkReceiptLine> lines;
    for (int i = 0; i < rows.size(); ++i)
        lines.push_back(lineFrom(rows, i));
    return lines;
}

// The ledger row of a paid receipt, from its stored rows: written when the
// receipt becomes effective (save at level 0, pass), so it always carries
// what is stored, never what a window still shows.
void applyLedgerRow(Db& db, const QString& number)
{
    const Rows rows = db.query(QStringLiteral("SELECT 日期, 姓名, 付款标志, 付款方式, 银行帐号, 工地名称, 金额 "
                                              "FROM 材料入库表 WHERE 编号 = ? ORDER BY 行ID"),
                               {number});
    if (rows.isEmpty() || textOf(rows.at(0, 2)).trimmed() == kUnpaid) {
        removeLedgerRows(db, number);
        return;
    }
    double total = 0;
    for (int i = 0; i < rows.size(); ++i)
        total += rows.at(i, 6).toDouble();
    FundFlowRow row;
    row.date = readDate(rows.at(0, 0));
    const QString way = textOf(rows.at(0, 3)).trimmed();
    row.memo = QStringLiteral("从") + textOf(rows.at(0, 1)).trimmed() + QStringLiteral("采购材料(") + way + u')';
    row.moneyOut = total;
    row.way = way;
    row.document = number;
    row.bankAccount = textOf(rows.at(0, 4));
    row.site = textOf(rows.at(0, 5));
    replaceLedgerRows(db, number, {row});
}

review::ReviewEffects ledgerEffects()
{
    review::ReviewEffects effects;
    effects.apply = [](Db& db, const review::DocumentKey& key) { applyLedgerRow(db, key.value(0).toString()); };
    effects.reverse = [](Db& db, const review::DocumentKey& key) { removeLedgerRows(db, key.value(0).toString()); };
    return effects;
}

struct TextLimit {
    const QString* text;
    const char* caption;
    int width;
};

std::optional<EntryProblem> tooLong(std::initializer_list<TextLimit> limits, int line = 0)
{
    for (const TextLimit& limit : limits)
        if (limit.text->trimmed().size() > limit.width) {
            const QString where = line > 0 ? QStringLiteral("第%1行").arg(line) : QString();
            return EntryProblem{where + QString::fromUtf8(limit.caption) +
                                    QStringLiteral("不能超过%1个字符！").arg(limit.width),
                                line > 0 ? Field::Lines : Field::None, line, true};
        }
    return std::nullopt;
}

std::optional<EntryProblem> lineProblem(const BulkReceiptLine& line, int row)
{
    if (line.quantity == 0 || line.storeName.trimmed().isEmpty())
        return EntryProblem{QStringLiteral("第%1行存在总量为空或0的情况或库房为空的情况，请检查！").arg(row),
                            Field::Lines, row, false};
    // A negative receipt would take stock out through the receipt door.
    if (line.quantity < 0)
        return EntryProblem{QStringLiteral("第%1行总量不能为负数，请检查！").arg(row), Field::Lines, row, false};
    return tooLong({{&line.name, "品名", 80},
                    {&line.spec, "规格", 80},
                    {&line.plate, "车牌号", 20},
                    {&line.unit, "单位", 30},
                    {&line.subclass, "二级类别", 50},
                    {&line.storeName, "入库库房", 50}},
                   row);
}

std::optional<EntryProblem> headerLengthProblem(const BulkReceipt& r)
{
    return tooLong({{&r.site, "工地名称", 30},
                    {&r.supplier, "供应商名称", 50},
                    {&r.buyer, "采购经办人", 10},
                    {&r.planNumber, "采购计划编号", 20},
                    {&r.paymentWay, "付款方式", 10},
                    {&r.bank, "银行", 50},
                    {&r.bankAccount, "银行帐号", 50},
                    {&r.contractNumber, "供销合同", 20},
                    {&r.sourceNumber, "原始单号", 50}});
}

QString refusalText(const std::exception& e)
{
    if (const auto* refused = dynamic_cast<const review::ReviewRefused*>(&e))
        return refused->text();
    if (const auto* db = dynamic_cast<const DbError*>(&e))
        return db->text();
    return QString::fromUtf8(e.what());
}

// A right or state that forbids the write; thrown inside a transaction so
// that it rolls back, caught at the store's edge.
class Refusal : public std::runtime_error {
public:
    explicit Refusal(const QString& text) : std::runtime_error(text.toStdString()), text_(text) {}
    const QString& text() const { return text_; }

private:
    QString text_;
};

} // namespace

double BulkReceipt::total() const
{
    double sum = 0;
    for (const BulkReceiptLine& line : savedLines(lines))
        sum += line.amount;
    return common::roundSignificant15(sum);
}

BulkReceiptStore::BulkReceiptStore(Db& db, const common::Session& session) : db_(db), session_(session) {}

QString BulkReceiptStore::previewNumber()
{
    return common::previewNumber(db_, common::NewDocumentNumber(kReceiptTable, kReceiptPrefix), db_.serverToday());
}

std::optional<EntryProblem> BulkReceiptStore::checkEntry(const BulkReceipt& r)
{
    // The site comes from a picker; a receipt without one would be invisible
    // to every list, which keeps to the user's sites.
    if (r.site.trimmed().isEmpty())
        return EntryProblem{QStringLiteral("工地名称不能为空！"), Field::Site};
    if (r.supplier.trimmed().isEmpty())
        return EntryProblem{QStringLiteral("供应商名称不能为空！"), Field::Supplier};
    const QString paid = r.paidFlag.trimmed();
    if (paid.isEmpty())
        return EntryProblem{QStringLiteral("付款标志不能为空！"), Field::PaidFlag};
    if (paid != kPaid && paid != kUnpaid)
        return EntryProblem{QStringLiteral("付款标志必须是：“已付”或者“未付”"), Field::None, 0, false};
    if (paid == kPaid && r.paymentWay.trimmed().isEmpty())
        return EntryProblem{QStringLiteral("付款方式不能为空！"), Field::PaymentWay};
    if (r.buyer.trimmed().isEmpty())
        return EntryProblem{QStringLiteral("采购经办人不能为空！"), Field::Buyer};
    if (r.date.isNull())
        return EntryProblem{QStringLiteral("入库日期不能为空！"), Field::Date};
    if (!r.date.isValid())
        return EntryProblem{QStringLiteral("日期格式输入不正确，正确格式\r\n应为( ####-##-##)。"), Field::Date};
    if (r.lines.empty() || r.lines.front().name.trimmed().isEmpty())
        return EntryProblem{QStringLiteral("入库明细必须顺序填写不能空行或隔行填写！"), Field::Lines, 1};
    if (r.remark.size() > 100)
        return EntryProblem{QStringLiteral("备注字数超限制，字符不能大于100,中间的每个空格都算一个字符)"), Field::Remark, 0,
                            false};
    if (auto problem = headerLengthProblem(r))
        return problem;
    int row = 0;
    for (const BulkReceiptLine& line : savedLines(r.lines))
        if (auto problem = lineProblem(line, ++row))
            return problem;
    return std::nullopt;
}

BulkReceiptSaveResult BulkReceiptStore::save(const BulkReceipt& entered, const BulkReceiptAnswers& answers)
{
    BulkReceiptSaveResult result;
    if (auto problem = checkEntry(entered)) {
        result.status = BulkReceiptSaveResult::Status::Refused;
        result.message = problem->message;
        result.focus = problem->field;
        return result;
    }
    const BulkReceipt r = normalised(entered);
    const std::vector<common::StockLine> newStock = stockLines(r.lines);
    try {
        db_.ensureConnection();
        // Unanswered, a missing stock row rolls the save back with its
        // question: nobody is asked while rows are locked.
        const common::StockAnswers stockAnswers =
            answers.answered ? common::StockAnswers(answers.createRows) : std::nullopt;
        review::ReviewService reviews(db_, session_);
        const review::ReviewKind& kind = receiptKind();
        const int level = reviews.levelAtSave(kind, r.site);
        const review::ReviewColumns columns = review::ReviewService::columnsAtSave(kind, level);
        const review::ReviewEffects effects = ledgerEffects();

        Transaction transaction(db_);
        QString number = r.number;
        QString maker = session_.personName;
        common::StockPostingResult posting;
        if (r.isNew()) {
            number = common::drawNumbers(db_, common::NewDocumentNumber(kReceiptTable, kReceiptPrefix),
                                         db_.serverToday())
                         .value(0);
            if (number.isEmpty())
                throw Refusal(QStringLiteral("今天的入库单号已经用完，无法保存！"));
            posting = common::postStockLines(db_, newStock, stockAnswers);
        } else {
            db_.lockRow(kReceiptTable, QStringLiteral("编号"), number);
            const Rows stored = storedRows(db_, number);
            // The stored maker decides, not the one on screen.
            maker = stored.isEmpty() ? r.maker : textOf(stored.value(0, QStringLiteral("制单人"))).trimmed();
            if (maker != session_.personName && !session_.isSuperuser())
                throw Refusal(kNotMaker);
            reviews.beforeResave(kind, {number}, effects);
            // A row left from an earlier effective save at another level goes
            // too: the ledger holds a row only while the receipt is effective.
            removeLedgerRows(db_, number);
            db_.exec(QStringLiteral("DELETE FROM 材料入库表 WHERE 编号 = ?"), {number});
            posting = common::repostStockLines(db_, stockLines(linesOf(stored)), newStock, stockAnswers);
        }
        const QString sql = QStringLiteral("INSERT INTO 材料入库表(%1) VALUES (%2)")
                                .arg(kColumns, QStringList(28, QStringLiteral("?")).join(u','));
        for (const BulkReceiptLine& line : r.lines)
            db_.exec(sql, {number, dateValue(r.date), r.supplier, line.name, line.spec,
                           common::roundSignificant15(line.loads), common::roundSignificant15(line.loadWeight),
                           common::roundSignificant15(line.quantity), r.remark, line.plate, r.paidFlag,
                           common::roundSignificant15(line.price), common::roundSignificant15(line.amount), line.unit,
                           r.site, r.buyer, maker, r.planNumber, r.paymentWay, r.bank, r.bankAccount, line.subclass,
                           line.storeName, r.contractNumber, r.sourceNumber, columns.state1, columns.effective,
                           columns.level});
        reviews.afterSave(kind, {number}, level, effects);
        transaction.commit();

        result.status = BulkReceiptSaveResult::Status::Saved;
        result.number = number;
        result.level = columns.level;
        result.notices = posting.notices;
    } catch (const common::StockRowsMissing& e) {
        result.status = BulkReceiptSaveResult::Status::NeedsAnswers;
        result.questions = e.rows();
    } catch (const Refusal& e) {
        result.status = BulkReceiptSaveResult::Status::Refused;
        result.message = e.text();
    } catch (const review::ReviewRefused& e) {
        result.status = BulkReceiptSaveResult::Status::Refused;
        result.message = e.text();
    } catch (const common::StockRefusal& e) {
        result.status = BulkReceiptSaveResult::Status::Refused;
        result.message = e.text() + u'\n' + kStockFailed;
    } catch (const DbError& e) {
        result.status = BulkReceiptSaveResult::Status::Failed;
        result.message = e.text();
    }
    return result;
}

std::optional<BulkReceipt> BulkReceiptStore::load(const QString& number)
{
    const Rows rows = storedRows(db_, number);
    if (rows.isEmpty())
        return std::nullopt;
    auto text = [&](const char* column) { return textOf(rows.value(0, QString::fromUtf8(column))); };
    BulkReceipt r;
    r.number = text("编号");
    r.date = readDate(rows.value(0, QStringLiteral("日期")));
    r.site = text("工地名称");
    r.supplier = text("姓名");
    r.paidFlag = text("付款标志");
    r.buyer = text("采购人");
    r.remark = text("备注");
    r.maker = text("制单人");
    r.planNumber = text("计划编号");
    r.paymentWay = text("付款方式");
    r.bank = text("银行");
    r.bankAccount = text("银行帐号");
    r.contractNumber = text("合同编号");
    r.sourceNumber = text("原始单号");
    r.lines = linesOf(rows);
    r.state.reviewState = text("审核状态");
    r.state.reviewer = text("审核人");
    r.state.reviewDate = readDate(rows.value(0, QStringLiteral("审核日期")));
    r.state.opinion = text("审核意见");
    r.state.effective = flagSet(rows.value(0, QStringLiteral("状态")));
    r.state.level = rows.value(0, QStringLiteral("级别")).toInt();
    r.state.settled = flagSet(rows.value(0, QStringLiteral("结算标志")));
    return r;
}

std::vector<BulkReceiptListRow> BulkReceiptStore::list(const BulkReceiptFilter& f)
{
    QString where = QStringLiteral(" WHERE 1 = 1");
    QVariantList params;
    auto equals = [&](const char* column, const QString& value) {
        if (value.trimmed().isEmpty())
            return;
        where += QStringLiteral(" AND %1 = ?").arg(QString::fromUtf8(column));
        params << value.trimmed();
    };
    auto contains = [&](const char* column, const QString& value) {
        if (value.trimmed().isEmpty())
            return;
        where += QStringLiteral(" AND %1 LIKE ? ESCAPE '!'").arg(QString::fromUtf8(column));
        params << platform::likeContains(value.trimmed());
    };
    contains("编号", f.number);
    contains("姓名", f.supplier);
    equals("采购人", f.buyer);
    equals("制单人", f.maker);
    equals("付款标志", f.paidFlag);
    equals("计划编号", f.planNumber);
    equals("合同编号", f.contractNumber);
    if (f.from.isValid()) {
        where += QStringLiteral(" AND 日期 >= ?");
        params << QVariant(f.from);
    }
    if (f.to.isValid()) {
        where += QStringLiteral(" AND 日期 < ?");
        params << QVariant(f.to.addDays(1));
    }
    if (!f.site.trimmed().isEmpty()) {
        equals("工地名称", f.site);
    } else {
        const common::SqlFragment scope = session_.siteScope();
        where += QStringLiteral(" AND") + scope.sql;
        params << scope.params;
    }
    const Rows rows = db_.query(
        QStringLiteral("SELECT DISTINCT 编号, 姓名, 日期, 备注, 付款标志, 工地名称, 采购人, 制单人, 计划编号, 付款方式, 银行, "
                       "银行帐号, 合同编号, 结算标志, 原始单号 FROM 材料入库表") +
            where + QStringLiteral(" ORDER BY 日期, 编号"),
        params);
    std::vector<BulkReceiptListRow> result;
    for (int i = 0; i < rows.size(); ++i) {
        BulkReceiptListRow row;
        row.number = textOf(rows.at(i, 0));
        row.supplier = textOf(rows.at(i, 1));
        row.date = readDate(rows.at(i, 2));
        row.remark = textOf(rows.at(i, 3));
        row.paidFlag = textOf(rows.at(i, 4));
        row.site = textOf(rows.at(i, 5));
        row.buyer = textOf(rows.at(i, 6));
        row.maker = textOf(rows.at(i, 7));
        row.planNumber = textOf(rows.at(i, 8));
        row.paymentWay = textOf(rows.at(i, 9));
        row.bank = textOf(rows.at(i, 10));
        row.bankAccount = textOf(rows.at(i, 11));
        row.contractNumber = textOf(rows.at(i, 12));
        row.settledFlag = rows.at(i, 13);
        row.sourceNumber = textOf(rows.at(i, 14));
        result.push_back(row);
    }
    return result;
}

BulkReceiptRights BulkReceiptStore::rightsFor(const BulkReceipt& r) const
{
    BulkReceiptRights rights;
    const bool settled = r.state.settled;
    const bool labelShown = settled || r.paidFlag.trimmed() == kUnpaid;
    rights.stateLabel = settled ? QStringLiteral("已结算") : labelShown ? QStringLiteral("未结算") : QString();
    const bool mine = r.maker.trimmed() == session_.personName || session_.isSuperuser();
    rights.canChange = mine && !settled;
    const bool effective = r.state.effective && !r.lines.empty();
    if (r.state.level >= 1 && effective) {
        if (labelShown)
            rights.stateLabel = QStringLiteral("已通过审核");
        rights.canChange = false;
        rights.canPrint = true;
    } else {
        rights.canPrint = r.state.level == 0 && effective;
    }
    return rights;
}

BulkReceiptResult BulkReceiptStore::remove(const QString& numberText)
{
    const QString number = numberText.trimmed();
    try {
        db_.ensureConnection();
        review::ReviewService reviews(db_, session_);
        Transaction transaction(db_);
        db_.lockRow(kReceiptTable, QStringLiteral("编号"), number);
        const Rows stored = storedRows(db_, number);
        if (!stored.isEmpty()) {
            const QString maker = textOf(stored.value(0, QStringLiteral("制单人"))).trimmed();
            if (maker != session_.personName && !session_.isSuperuser())
                throw Refusal(kNotMaker);
            reviews.ensureChangeable(receiptKind(), {number});
            common::reverseStockLines(db_, stockLines(linesOf(stored)));
            db_.exec(QStringLiteral("DELETE FROM 材料入库表 WHERE 编号 = ?"), {number});
        }
        removeLedgerRows(db_, number);
        transaction.commit();
        return {true, {}};
    } catch (const Refusal& e) {
        return {false, e.text()};
    } catch (const std::exception& e) {
        return {false, refusalText(e)};
    }
}

namespace {

BulkReceiptResult reviewAction(const common::Session& session, const std::function<void()>& action)
{
    if (!session.isSuperuser() && !session.hasFunction(kReceiptReviewFunction))
        return {false, kNoReviewRight};
    try {
        action();
        return {true, {}};
    } catch (const std::exception& e) {
        return {false, refusalText(e)};
    }
}

} // namespace

BulkReceiptResult BulkReceiptStore::pass(const QString& number, const QString& opinion)
{
    return reviewAction(session_, [&] {
        review::ReviewService(db_, session_).pass(receiptKind(), {number.trimmed()}, 1, opinion, ledgerEffects());
    });
}

BulkReceiptResult BulkReceiptStore::reject(const QString& number, const QString& opinion)
{
    return reviewAction(session_, [&] {
        review::ReviewService(db_, session_).reject(receiptKind(), {number.trimmed()}, 1, opinion);
    });
}

BulkReceiptResult BulkReceiptStore::undo(const QString& number)
{
    return reviewAction(session_, [&] {
        review::ReviewService(db_, session_).undo(receiptKind(), {number.trimmed()}, 1, ledgerEffects());
    });
}

QString BulkReceiptStore::siteReceiptFlow(const QString& site)
{
    return textOf(db_.scalar(QStringLiteral("SELECT 材料入库流程 FROM 工地名称 WHERE 工地名称 = ? ORDER BY 工地编号"),
                             {site.trimmed()}))
        .trimmed();
}

int BulkReceiptStore::reviewLevel(const QString& site)
{
    return review::ReviewService(db_, session_).levelAtSave(receiptKind(), site);
}

QStringList BulkReceiptStore::planNumbers(const QString& site)
{
    QString sql = QStringLiteral("SELECT DISTINCT 编号 FROM 采购计划表 WHERE 物资类别 = ? AND 工地名称 = ?");
    // Where receipts are reviewed, only approved plans may be received.
    if (reviewLevel(site) != 0)
        sql += QStringLiteral(" AND 编号 IN (SELECT 计划编号 FROM 采购计划审核表 WHERE 状态 = 1)");
    return db_.query(sql + QStringLiteral(" ORDER BY 编号"), {kReceiptCategory, site.trimmed()}).texts();
}

std::vector<BulkReceiptLine> BulkReceiptStore::planLines(const QString& planNumber, QString* site)
{
    const QString plan = planNumber.trimmed();
    const Rows lines = db_.query(QStringLiteral("SELECT 品名, 规格, 单位, 数量, 计划单价, 计划金额, 类别2, 工地名称 "
                                                "FROM 采购计划表 WHERE 编号 = ? ORDER BY 行ID"),
                                 {plan});
    if (site && !lines.isEmpty())
        *site = textOf(lines.at(0, 7));
    // What receipts and direct deliveries already brought against the plan:
    // one grouped query per table, merged here.
    QHash<QPair<QString, QString>, double> received;
    for (const char* table : {"材料入库表", "大材直进直出表"}) {
        const Rows sums = db_.query(QStringLiteral("SELECT 品名, 规格, SUM(总量) FROM %1 WHERE 计划编号 = ? "
                                                   "GROUP BY 品名, 规格 ORDER BY 品名, 规格")
                                        .arg(QString::fromUtf8(table)),
                                    {plan});
        for (int i = 0; i < sums.size(); ++i)
            received[{textOf(sums.at(i, 0)), textOf(sums.at(i, 1))}] += sums.at(i, 2).toDouble();
    }
    std::vector<BulkReceiptLine> result;
    for (int i = 0; i < lines.size(); ++i) {
        BulkReceiptLine line;
        line.name = textOf(lines.at(i, 0));
        line.spec = textOf(lines.at(i, 1));
        const double planned = lines.at(i, 3).toDouble();
        const double already = received.value({line.name, line.spec});
        if (planned <= already)
            continue;
        line.unit = textOf(lines.at(i, 2));
        line.quantity = common::roundSignificant15(planned - already);
        line.price = lines.at(i, 4).toDouble();
        // The planned amount belongs to the whole planned quantity; what is
        // left to receive is worth its share only.
        line.amount = already == 0 ? lines.at(i, 5).toDouble()
                                   : common::roundSignificant15(line.quantity * line.price);
        line.subclass = textOf(lines.at(i, 6));
        result.push_back(line);
    }
    return result;
}

QStringList BulkReceiptStore::openContracts(const QString& supplier)
{
    return db_
        .query(QStringLiteral("SELECT 编号 FROM 供销合同表 WHERE 乙方 = ? AND 状态 = 1 AND COALESCE(结算标志, 0) = 0 "
                              "ORDER BY 编号"),
               {supplier.trimmed()})
        .texts();
}

std::vector<BulkReceiptLine> BulkReceiptStore::contractLines(const QString& contractNumber)
{
    const Rows rows = db_.query(QStringLiteral("SELECT 品名, 规格, 单位, 类别2, 合同数量, 合同单价, 合同金额 "
                                               "FROM 供销合同明细表 WHERE 合同编号 = ? AND 材料类别 = ? ORDER BY 行ID"),
                                {contractNumber.trimmed(), kReceiptCategory});
    std::vector<BulkReceiptLine> result;
    for (int i = 0; i < rows.size(); ++i) {
        BulkReceiptLine line;
        line.name = textOf(rows.at(i, 0));
        line.spec = textOf(rows.at(i, 1));
        line.unit = textOf(rows.at(i, 2));
        line.subclass = textOf(rows.at(i, 3));
        line.quantity = rows.at(i, 4).toDouble();
        line.price = rows.at(i, 5).toDouble();
        line.amount = rows.at(i, 6).toDouble();
        result.push_back(line);
    }
    return result;
}

std::vector<BulkReceiptLine> BulkReceiptStore::linesOnContract(const QString& contractNumber,
                                                               const std::vector<BulkReceiptLine>& lines)
{
    QHash<QPair<QString, QString>, double> prices;
    for (const BulkReceiptLine& line : contractLines(contractNumber))
        prices.insert({line.name.trimmed(), line.spec.trimmed()}, line.price);
    std::vector<BulkReceiptLine> result;
    for (BulkReceiptLine line : savedLines(lines)) {
        const auto found = prices.constFind({line.name.trimmed(), line.spec.trimmed()});
        if (found == prices.constEnd())
            continue;
        line.price = *found;
        line.amount = common::roundSignificant15(line.quantity * line.price);
        result.push_back(line);
    }
    return result;
}

} // namespace materials
