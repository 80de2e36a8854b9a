#include "materials/bulk_receipt_store.h"

#include "common/document_lines.h"
#include "common/document_numbers.h"
#include "common/number_format.h"
#include "common/rounding.h"
#include "common/session.h"
#include "common/store_transaction.h"
#include "common/text_checks.h"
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
using common::Refusal;
using common::Refused;
using common::dateValue;
using common::readDate;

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

common::FlatDocumentTable receiptTable()
{
    common::FlatDocumentTable table;
    table.table = kReceiptTable;
    table.series = common::NewDocumentNumber(kReceiptTable, kReceiptPrefix);
    table.numbersUsedUp = QStringLiteral("今天的入库单号已经用完，无法保存！");
    table.notMaker = kNotMaker;
    return table;
}

bool flagSet(const QVariant& value)
{
    return !value.isNull() && value.toInt() != 0;
}

// The lines a save takes: those before the first line without a name.
std::vector<BulkReceiptLine> savedLines(const std::vector<BulkReceiptLine>& lines)
{
    return common::linesBeforeFirstFree(lines, [](const BulkReceiptLine& line) { return !line.name.trimmed().isEmpty(); });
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

std::optional<Refusal> lineProblem(const BulkReceiptLine& line, int row)
{
    if (line.quantity == 0 || line.storeName.trimmed().isEmpty())
        return Refusal{QStringLiteral("第%1行存在总量为空或0的情况或库房为空的情况，请检查！").arg(row),
                       QStringLiteral("lines"), row, false};
    // A negative receipt would take stock out through the receipt door.
    if (line.quantity < 0)
        return Refusal{QStringLiteral("第%1行总量不能为负数，请检查！").arg(row), QStringLiteral("lines"), row, false};
    const std::pair<double, const char*> numbers[] = {{line.quantity, "总量"}, {line.price, "单价"},
                                                      {line.amount, "金额"},   {line.loads, "车数"},
                                                      {line.loadWeight, "吨位"}};
    for (const auto& [value, caption] : numbers)
        if (auto problem = common::numberProblem(value, QString::fromUtf8(caption), QStringLiteral("lines"), row))
            return problem;
    return common::firstTextProblem({{line.name, "品名", 80},
                                     {line.spec, "规格", 80},
                                     {line.plate, "车牌号", 20},
                                     {line.unit, "单位", 30},
                                     {line.subclass, "二级类别", 50},
                                     {line.storeName, "入库库房", 50}},
                                    row);
}

std::optional<Refusal> headerTextProblem(const BulkReceipt& r)
{
    return common::firstTextProblem({{r.site, "工地名称", 30, "site"},
                                     {r.supplier, "供应商名称", 50, "supplier"},
                                     {r.buyer, "采购经办人", 10, "buyer"},
                                     {r.remark, "备注", 0, "remark"},
                                     {r.planNumber, "采购计划编号", 20, "planNumber"},
                                     {r.paymentWay, "付款方式", 10, "paymentWay"},
                                     {r.bank, "银行", 50, "bank"},
                                     {r.bankAccount, "银行帐号", 50, "bankAccount"},
                                     {r.contractNumber, "供销合同", 20, "contractNumber"},
                                     {r.sourceNumber, "原始单号", 50, "sourceNumber"}});
}

} // namespace

double BulkReceipt::total() const
{
    double sum = 0;
    for (const BulkReceiptLine& line : savedLines(lines))
        sum += line.amount;
    return common::roundSignificant15(sum);
}

BulkReceiptStore::BulkReceiptStore(Db& db, const common::Session& session)
    : db_(db), session_(session), documents_(db, session, receiptTable())
{
}

QString BulkReceiptStore::previewNumber()
{
    return common::previewNumber(db_, common::NewDocumentNumber(kReceiptTable, kReceiptPrefix), db_.serverToday());
}

std::optional<Refusal> BulkReceiptStore::checkEntry(const BulkReceipt& r)
{
    const auto refuse = [](const QString& message, const char* field, int line = 0, bool icon = true) {
        return std::optional<Refusal>(Refusal{message, QString::fromUtf8(field), line, icon});
    };
    // The site comes from a picker; a receipt without one would be invisible
    // to every list, which keeps to the user's sites.
    if (r.site.trimmed().isEmpty())
        return refuse(QStringLiteral("工地名称不能为空！"), "site");
    if (r.supplier.trimmed().isEmpty())
        return refuse(QStringLiteral("供应商名称不能为空！"), "supplier");
    const QString paid = r.paidFlag.trimmed();
    if (paid.isEmpty())
        return refuse(QStringLiteral("付款标志不能为空！"), "paidFlag");
    if (paid != kPaid && paid != kUnpaid)
        return refuse(QStringLiteral("付款标志必须是：“已付”或者“未付”"), "", 0, false);
    if (paid == kPaid && r.paymentWay.trimmed().isEmpty())
        return refuse(QStringLiteral("付款方式不能为空！"), "paymentWay");
    if (r.buyer.trimmed().isEmpty())
        return refuse(QStringLiteral("采购经办人不能为空！"), "buyer");
    if (r.date.isNull())
        return refuse(QStringLiteral("入库日期不能为空！"), "date");
    if (!r.date.isValid())
        return refuse(QStringLiteral("日期格式输入不正确，正确格式\r\n应为( ####-##-##)。"), "date");
    if (auto problem = common::dateProblem(r.date, QStringLiteral("入库日期"), QStringLiteral("date")))
        return problem;
    if (r.lines.empty() || r.lines.front().name.trimmed().isEmpty())
        return refuse(QStringLiteral("入库明细必须顺序填写不能空行或隔行填写！"), "lines", 1);
    // Every blank counts, as the message says.
    if (common::characterCount(r.remark) > 100)
        return refuse(QStringLiteral("备注字数超限制，字符不能大于100,中间的每个空格都算一个字符)"), "remark", 0, false);
    if (auto problem = headerTextProblem(r))
        return problem;
    int row = 0;
    for (const BulkReceiptLine& line : savedLines(r.lines))
        if (auto problem = lineProblem(line, ++row))
            return problem;
    return std::nullopt;
}

common::SaveOutcome BulkReceiptStore::save(const BulkReceipt& entered, const common::Answers& answers)
{
    if (auto problem = checkEntry(entered))
        return common::SaveOutcome::refused(*problem);
    const BulkReceipt r = normalised(entered);
    const std::vector<common::StockLine> newStock = stockLines(r.lines);
    // Unanswered, a missing stock row rolls the save back with its question:
    // nobody is asked while rows are locked.
    const common::StockAnswers stockAnswers = answers.answered ? common::StockAnswers(answers.yes) : std::nullopt;
    return common::saveInTransaction(db_, [&] {
        review::ReviewService reviews(db_, session_);
        const review::ReviewKind& kind = receiptKind();
        const int level = reviews.levelAtSave(kind, r.site);
        const review::ReviewColumns columns = review::ReviewService::columnsAtSave(kind, level);
        const review::ReviewEffects effects = ledgerEffects();
        const common::StoredDocument stored = documents_.open(r.number, r.version, [&](Db& db, const QString& number) {
            reviews.beforeResave(kind, {number}, effects);
            // A row left from an earlier effective save at another level goes
            // too: the ledger holds a row only while the receipt is effective.
            removeLedgerRows(db, number);
        });
        common::StockPostingResult posting;
        try {
            posting = common::repostStockLines(db_, stockLines(linesOf(stored.rows)), newStock, stockAnswers);
        } catch (const Refused& e) {
            // Only the posting refuses here: its message says the stock failed.
            throw Refused(e.text() + u'\n' + kStockFailed);
        }
        const QString sql = QStringLiteral("INSERT INTO 材料入库表(%1) VALUES (%2)")
                                .arg(kColumns, QStringList(28, QStringLiteral("?")).join(u','));
        for (const BulkReceiptLine& line : r.lines)
            db_.exec(sql, {stored.number, dateValue(r.date), r.supplier, line.name, line.spec,
                           common::roundSignificant15(line.loads), common::roundSignificant15(line.loadWeight),
                           common::roundSignificant15(line.quantity), r.remark, line.plate, r.paidFlag,
                           common::roundSignificant15(line.price), common::roundSignificant15(line.amount), line.unit,
                           r.site, r.buyer, stored.maker, r.planNumber, r.paymentWay, r.bank, r.bankAccount,
                           line.subclass, line.storeName, r.contractNumber, r.sourceNumber, columns.state1,
                           columns.effective, columns.level});
        reviews.afterSave(kind, {stored.number}, level, effects);
        return common::SaveOutcome::done(stored.number, columns.level, posting.notices);
    });
}

std::optional<BulkReceipt> BulkReceiptStore::load(const QString& number)
{
    const Rows rows = documents_.storedRows(number);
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
    r.version = common::documentVersion(rows);
    return r;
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

common::WriteOutcome BulkReceiptStore::remove(const QString& number, const QString& version)
{
    return common::writeInTransaction(db_, [&] {
        const common::StoredDocument stored = documents_.open(
            number, version,
            [&](Db& db, const QString& n) { review::ReviewService(db, session_).ensureChangeable(receiptKind(), {n}); },
            common::FlatDocuments::Purpose::Delete);
        const common::StockPostingResult posting = common::reverseStockLines(db_, stockLines(linesOf(stored.rows)));
        removeLedgerRows(db_, stored.number);
        return posting.notices;
    });
}

namespace {

common::WriteOutcome reviewAction(Db& db, const common::Session& session,
                                  const std::function<void(review::ReviewService&)>& action)
{
    if (!session.isSuperuser() && !session.hasFunction(kReceiptReviewFunction))
        return common::WriteOutcome::refused(Refusal{kNoReviewRight, {}, 0, true});
    return common::writeInTransaction(db, [&] {
        review::ReviewService reviews(db, session);
        action(reviews);
        return QStringList();
    });
}

} // namespace

common::WriteOutcome BulkReceiptStore::pass(const QString& number, const QString& opinion)
{
    return reviewAction(db_, session_, [&](review::ReviewService& reviews) {
        reviews.pass(receiptKind(), {number.trimmed()}, 1, opinion, ledgerEffects());
    });
}

common::WriteOutcome BulkReceiptStore::reject(const QString& number, const QString& opinion)
{
    return reviewAction(db_, session_, [&](review::ReviewService& reviews) {
        reviews.reject(receiptKind(), {number.trimmed()}, 1, opinion);
    });
}

common::WriteOutcome BulkReceiptStore::undo(const QString& number)
{
    return reviewAction(db_, session_, [&](review::ReviewService& reviews) {
        reviews.undo(receiptKind(), {number.trimmed()}, 1, ledgerEffects());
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

// ------------------------------------------------------------ line grid lists

namespace {

const QString kContractLines = QStringLiteral("SELECT %1 FROM 供销合同明细表 WHERE 合同编号 = ? AND 材料类别 = '大材'");
const QString kSupplierNumber = QStringLiteral("(SELECT MIN(编号) FROM 原材料供应商 WHERE 供应商名称 = ?)");

// The first row's first field as the lists show it; "" when there is no row
// or it is NULL.
QString firstField(const Rows& rows)
{
    return rows.isEmpty() ? QString() : common::fieldText(rows.at(0, 0));
}

} // namespace

QStringList BulkReceiptStore::lineNames(const QString& flow, const QString& plan, const QString& contract,
                                        const QString& subclass)
{
    if (flow == kPlanFlow && contract.isEmpty())
        return db_.query(QStringLiteral("SELECT DISTINCT 品名 FROM 采购计划表 WHERE 编号 = ? ORDER BY 品名"), {plan}).texts();
    if (flow == kPlanFlow)
        return db_.query(QStringLiteral("SELECT DISTINCT 品名 FROM 采购计划表 WHERE 编号 = ? AND 品名 IN (")
                             + kContractLines.arg(QStringLiteral("品名")) + QStringLiteral(") ORDER BY 品名"),
                         {plan, contract})
            .texts();
    if (flow == kNoPlanFlow && !contract.isEmpty())
        return db_.query(kContractLines.arg(QStringLiteral("DISTINCT 品名")) + QStringLiteral(" ORDER BY 品名"), {contract})
            .texts();
    if (flow != kNoPlanFlow)
        return {};
    if (subclass.isEmpty())
        return db_.query(QStringLiteral("SELECT DISTINCT 品名 FROM 材料规格表 WHERE 类别 = '大材' ORDER BY 品名")).texts();
    return db_.query(QStringLiteral("SELECT DISTINCT 品名 FROM 材料规格表 WHERE 类别 = '大材' AND 类别2 = ? ORDER BY 品名"),
                     {subclass})
        .texts();
}

QStringList BulkReceiptStore::lineSpecs(const QString& flow, const QString& plan, const QString& contract,
                                        const QString& name)
{
    if (flow == kPlanFlow && contract.isEmpty())
        return db_.query(QStringLiteral("SELECT 规格 FROM 采购计划表 WHERE 编号 = ? AND 品名 = ? ORDER BY 行ID"), {plan, name})
            .texts();
    if (flow == kPlanFlow)
        return db_.query(QStringLiteral("SELECT 规格 FROM 采购计划表 WHERE 编号 = ? AND 品名 = ? AND 规格 IN (")
                             + kContractLines.arg(QStringLiteral("规格")) + QStringLiteral(" AND 品名 = ?) ORDER BY 行ID"),
                         {plan, name, contract, name})
            .texts();
    if (flow == kNoPlanFlow && !contract.isEmpty())
        return db_.query(kContractLines.arg(QStringLiteral("DISTINCT 规格")) + QStringLiteral(" AND 品名 = ? ORDER BY 规格"),
                         {contract, name})
            .texts();
    if (flow != kNoPlanFlow)
        return {};
    return db_.query(QStringLiteral("SELECT DISTINCT 规格 FROM 材料规格表 WHERE 类别 = '大材' AND 品名 = ? ORDER BY 规格"),
                     {name})
        .texts();
}

QStringList BulkReceiptStore::platesOf(const QString& supplier)
{
    if (supplier.trimmed().isEmpty())
        return {};
    return db_.query(QStringLiteral("SELECT 车牌号 FROM 运输工具表 WHERE 供应商编号 = ") + kSupplierNumber
                         + QStringLiteral(" ORDER BY 车牌号"),
                     {supplier.trimmed()})
        .texts();
}

QStringList BulkReceiptStore::lineSubclasses()
{
    const common::SqlFragment stores = session_.storeNoScope();
    return db_.query(QStringLiteral("SELECT DISTINCT 类别2 FROM 材料规格表 WHERE 类别 = '大材' AND") + stores.sql
                         + QStringLiteral(" ORDER BY 类别2"),
                     stores.params)
        .texts();
}

QStringList BulkReceiptStore::lineStores()
{
    const common::SqlFragment stores = session_.storeScope();
    return db_.query(QStringLiteral("SELECT 名称 FROM 库房信息表 WHERE") + stores.sql + QStringLiteral(" ORDER BY 编号"),
                     stores.params)
        .texts();
}

QString BulkReceiptStore::standardLoad(const QString& plate)
{
    return firstField(db_.query(QStringLiteral("SELECT 标准货载 FROM 运输工具表 WHERE 车牌号 = ? ORDER BY 编号, 供应商编号"),
                                {plate.trimmed()}));
}

QString BulkReceiptStore::supplierLoad(const QString& plate, const QString& supplier)
{
    const Rows rows = db_.query(QStringLiteral("SELECT 标准货载 FROM 运输工具表 WHERE 车牌号 = ? AND 供应商编号 = ")
                                    + kSupplierNumber + QStringLiteral(" ORDER BY 编号"),
                                {plate.trimmed(), supplier.trimmed()});
    return rows.isEmpty() ? QString() : common::fieldText(rows.at(rows.size() - 1, 0));
}

QString BulkReceiptStore::materialUnit(const QString& name, const QString& spec)
{
    return db_.query(QStringLiteral("SELECT DISTINCT 单位 FROM 材料规格表 WHERE 品名 = ? AND 规格 = ? ORDER BY 单位"),
                     {name.trimmed(), spec.trimmed()})
        .texts()
        .value(0);
}

QString BulkReceiptStore::materialSubclass(const QString& name, const QString& spec)
{
    return firstField(db_.query(
        QStringLiteral("SELECT DISTINCT 类别2 FROM 材料规格表 WHERE 品名 = ? AND 规格 = ? ORDER BY 类别2"),
        {name.trimmed(), spec.trimmed()}));
}

double BulkReceiptStore::priceProposal(const QString& name, const QString& spec, const QString& supplier)
{
    QString price = firstField(
        db_.query(QStringLiteral("SELECT 单位平均价格 FROM 材料价格表 WHERE 品名 = ? AND 规格 = ? AND 供应商编号 = ")
                      + kSupplierNumber + QStringLiteral(" ORDER BY 编号"),
                  {name.trimmed(), spec.trimmed(), supplier.trimmed()}));
    if (price.isEmpty()) {
        const common::SqlFragment stores = session_.storeNoScope();
        QVariantList params{name.trimmed(), spec.trimmed()};
        params += stores.params;
        price = firstField(db_.query(QStringLiteral("SELECT 单位平均价格 FROM 材料规格表 WHERE 品名 = ? AND 规格 = ? AND")
                                         + stores.sql + QStringLiteral(" ORDER BY 编号"),
                                     params));
    }
    return common::leadingNumber(price);
}

QStringList BulkReceiptStore::buyers(const QString& site)
{
    return db_.query(QStringLiteral("SELECT 姓名 FROM 员工表 WHERE 工地名称 = ? OR 工地名称 = '' OR 工地名称 IS NULL "
                                    "ORDER BY 编号"),
                     {site.trimmed()})
        .texts();
}

} // namespace materials
