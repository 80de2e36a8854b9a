#include "machinery/haulage_store.h"

#include "common/document_lines.h"
#include "common/document_numbers.h"
#include "common/flat_document.h"
#include "common/fund_ledger.h"
#include "common/names.h"
#include "common/rounding.h"
#include "common/session.h"
#include "common/store_transaction.h"
#include "common/text_checks.h"
#include "common/work_table.h"
#include "platform/db/db.h"

#include <tuple>
#include <utility>

namespace machinery {

using common::Refusal;
using common::Refused;
using platform::Db;
using platform::Rows;
using platform::textOf;
namespace HF = haulage_field;

namespace {

const QString kHaulageColumns =
    QStringLiteral("编号, 日期, 姓名, 始发地, 目的地, 数量, 运力工具, 备注, 工地名称, 单价, 金额, 付款标志, 单位");

common::SingleRowTable haulageTable()
{
    common::SingleRowTable table;
    table.table = kHaulageTable;
    table.series = common::NewDocumentNumber(kHaulageTable, kHaulagePrefix);
    table.numbersUsedUp = HaulageStore::kNumbersUsedUp;
    table.rights = &common::rights::kHaulage;
    // Haulage lines have no maker: any user of the line's site may change them.
    table.makerColumn.clear();
    return table;
}

HaulageLine normalisedLine(const HaulageLine& in)
{
    HaulageLine l = in;
    // The remark and the site are stored as entered, the other texts trimmed.
    for (QString* text : {&l.number, &l.haulier, &l.origin, &l.destination, &l.vehicle, &l.unit})
        *text = text->trimmed();
    return l;
}

std::optional<Refusal> haulageLineProblem(const HaulageLine& l, int line)
{
    if (!l.date.isValid())
        return Refusal{HaulageStore::kNoDate, HF::kDate, line};
    if (auto problem = common::dateProblem(l.date, QStringLiteral("发生日期"), HF::kDate)) {
        problem->line = line;
        return problem;
    }
    if (l.haulier.trimmed().isEmpty())
        return Refusal{HaulageStore::kNoHaulier, HF::kHaulier, line};
    if (l.site.trimmed().isEmpty())
        return Refusal{HaulageStore::kNoSite, HF::kSite, line};
    for (const auto& [value, caption, field] : {std::tuple{l.quantity, "数量", HF::kQuantity},
                                                std::tuple{l.price, "单价", HF::kPrice},
                                                std::tuple{l.amount, "金额", HF::kAmount}})
        if (auto problem = common::numberProblem(value, QString::fromUtf8(caption), field, line))
            return problem;
    return common::firstTextProblem({{l.haulier, "运输人", 50, "haulier"},
                                     {l.origin, "始发地", 50, "origin"},
                                     {l.destination, "目的地", 50, "destination"},
                                     {l.vehicle, "运力工具", 30, "vehicle"},
                                     {l.remark, "备注", 150, "remark"},
                                     {l.site, "工地名称", 50, "site"},
                                     {l.unit, "单位", 10, "unit"}},
                                    line);
}

HaulageLine haulageLineOf(const Rows& rows, int i)
{
    const auto text = [&](const char* column) { return textOf(rows.value(i, QString::fromUtf8(column))); };
    const auto number = [&](const char* column) { return rows.value(i, QString::fromUtf8(column)).toDouble(); };
    HaulageLine l;
    l.number = text("编号");
    l.date = common::readDate(rows.value(i, QStringLiteral("日期")));
    l.haulier = text("姓名");
    l.origin = text("始发地");
    l.destination = text("目的地");
    l.quantity = number("数量");
    l.vehicle = text("运力工具");
    l.remark = text("备注");
    l.site = text("工地名称");
    l.price = number("单价");
    l.amount = number("金额");
    l.paid = rows.value(i, QStringLiteral("付款标志")).toInt() != 0;
    l.unit = text("单位");
    l.settled = rows.value(i, QStringLiteral("结算标志")).toInt() != 0;
    l.version = common::documentVersion(Rows(rows.columns(), {rows.row(i)}));
    return l;
}

bool sameContent(const HaulageLine& a, const HaulageLine& b)
{
    return a.date == b.date && a.haulier == b.haulier && a.origin == b.origin && a.destination == b.destination
           && common::roundSignificant15(a.quantity) == common::roundSignificant15(b.quantity)
           && a.vehicle == b.vehicle && a.remark == b.remark && a.site == b.site
           && common::roundSignificant15(a.price) == common::roundSignificant15(b.price)
           && common::roundSignificant15(a.amount) == common::roundSignificant15(b.amount) && a.paid == b.paid
           && a.unit == b.unit;
}

common::WriteScope lineScope(const HaulageLine& line)
{
    common::WriteScope scope;
    scope.site = line.site;
    return scope;
}

// A refusal of the shared guard names the grid line it came from.
template <class Step>
auto onLine(int line, Step step)
{
    try {
        return step();
    } catch (const Refused& e) {
        Refusal refusal = e.refusal();
        refusal.line = line;
        throw Refused(refusal);
    }
}

} // namespace

HaulageStore::HaulageStore(Db& db, const common::Session& session)
    : db_(db), session_(session), documents_(db, session, haulageTable())
{
}

QString HaulageStore::previewNumber()
{
    return common::previewNumber(db_, haulageTable().series, db_.serverToday());
}

std::optional<Refusal> HaulageStore::checkEntry(const std::vector<HaulageLine>& lines)
{
    if (lines.empty())
        return Refusal{kNoLines, HF::kLines};
    for (size_t i = 0; i < lines.size(); ++i)
        if (auto problem = haulageLineProblem(lines[i], int(i) + 1))
            return problem;
    return std::nullopt;
}

std::optional<Refusal> HaulageStore::checkFields(const HaulageLine& line)
{
    return haulageLineProblem(line, 0);
}

common::SaveOutcome HaulageStore::save(std::vector<HaulageLine>& entered)
{
    if (auto problem = checkEntry(entered))
        return common::SaveOutcome::refused(*problem);
    std::vector<HaulageLine> lines;
    for (const HaulageLine& l : entered)
        lines.push_back(normalisedLine(l));
    const auto isStored = [](const HaulageLine& l) { return !l.version.isEmpty(); };
    std::vector<QString> numbers;
    const common::SaveOutcome outcome = common::saveInTransaction(db_, [&] {
        numbers.assign(lines.size(), QString());
        for (size_t i : common::lockOrder(lines, isStored))
            numbers[i] = updateStoredLine(lines[i], int(i) + 1);
        for (size_t i = 0; i < lines.size(); ++i) {
            if (isStored(lines[i]))
                continue;
            numbers[i] = onLine(int(i) + 1, [&] { return documents_.open({}, {}, lineScope(lines[i]), {}).number; });
            insertLine(kHaulageTable, numbers[i], lines[i]);
            bookLedgerRow(numbers[i], lines[i]);
        }
        return common::SaveOutcome::done(numbers.empty() ? QString() : numbers.front());
    });
    if (outcome.saved())
        for (size_t i = 0; i < entered.size(); ++i) {
            entered[i].number = numbers[i];
            entered[i].version = documents_.versionOf(numbers[i]);
        }
    return outcome;
}

// A settled line shown as it is stored is the settlement's: passed over.
QString HaulageStore::updateStoredLine(const HaulageLine& line, int lineNumber)
{
    const std::optional<HaulageLine> stored = load(line.number);
    if (stored && stored->settled && stored->version == line.version && sameContent(*stored, line))
        return line.number;
    onLine(lineNumber, [&] { return documents_.open(line.number, line.version, lineScope(line), refuseSettledLine); });
    updateLine(line.number, line);
    bookLedgerRow(line.number, line);
    return line.number;
}

common::WriteOutcome HaulageStore::remove(const QString& number, const QString& version)
{
    if (number.trimmed().isEmpty())
        return common::WriteOutcome::refused(Refusal{kNothingToDelete});
    return common::writeInTransaction(db_, [&] {
        const common::StoredRow stored = documents_.open(number, version, common::WriteScope{}, refuseSettledLine,
                                                         common::SingleRowDocuments::Purpose::Delete);
        common::removeLedgerRows(db_, stored.number);
        db_.exec(QStringLiteral("DELETE FROM 运力明细表 WHERE 编号 = ?"), {stored.number});
        return QStringList{};
    });
}

void HaulageStore::refuseSettledLine(Db& db, const QString& number)
{
    if (db.scalar(QStringLiteral("SELECT 结算标志 FROM 运力明细表 WHERE 编号 = ?"), {number}).toInt() != 0)
        throw Refused(kSettled);
}

void HaulageStore::insertLine(const QString& table, const QString& number, const HaulageLine& l)
{
    db_.exec(QStringLiteral("INSERT INTO %1(%2) VALUES (%3)")
                 .arg(Db::checkedIdentifier(table), kHaulageColumns, platform::placeholders(13)),
             {number, common::dateValue(l.date), l.haulier, l.origin, l.destination,
              common::roundSignificant15(l.quantity), l.vehicle, l.remark, l.site, common::roundSignificant15(l.price),
              common::roundSignificant15(l.amount), l.paid ? 1 : 0, l.unit});
}

void HaulageStore::updateLine(const QString& number, const HaulageLine& l)
{
    db_.exec(QStringLiteral("UPDATE 运力明细表 SET 日期 = ?, 姓名 = ?, 始发地 = ?, 目的地 = ?, 数量 = ?, 运力工具 = ?, "
                            "备注 = ?, 工地名称 = ?, 单价 = ?, 金额 = ?, 付款标志 = ?, 单位 = ? WHERE 编号 = ?"),
             {common::dateValue(l.date), l.haulier, l.origin, l.destination, common::roundSignificant15(l.quantity),
              l.vehicle, l.remark, l.site, common::roundSignificant15(l.price), common::roundSignificant15(l.amount),
              l.paid ? 1 : 0, l.unit, number});
}

// A paid line has exactly one cash row, as the line now reads; an unpaid
// one has none.
void HaulageStore::bookLedgerRow(const QString& number, const HaulageLine& l)
{
    if (!l.paid) {
        common::removeLedgerRows(db_, number);
        return;
    }
    const common::LedgerFields fields{{QStringLiteral("运输商"), l.haulier},
                                      {QStringLiteral("编号"), number},
                                      {QStringLiteral("工地名称"), l.site}};
    if (auto row = common::writerRow(names::window::kHaulage, l.date, l.amount, fields))
        common::replaceLedgerRows(db_, number, {*row});
}

std::optional<HaulageLine> HaulageStore::load(const QString& number)
{
    const Rows rows = db_.query(QStringLiteral("SELECT * FROM 运力明细表 WHERE 编号 = ? ORDER BY 1"), {number.trimmed()});
    if (rows.isEmpty())
        return std::nullopt;
    return haulageLineOf(rows, 0);
}

std::vector<HaulageLine> HaulageStore::loadLines(const QStringList& numbers)
{
    std::vector<HaulageLine> lines;
    for (const QString& number : numbers)
        if (auto line = load(number))
            lines.push_back(*line);
    return lines;
}

bool HaulageStore::fillVoucherTable(const QStringList& numbers)
{
    common::WorkTable table(db_, session_);
    // The voucher prints the paid flag as the window shows it, not as 0 or 1.
    table.createEmptyCopy(kHaulageTable, {{kPaidText, common::WorkColumnType::Text, 10}});
    const std::vector<HaulageLine> lines = loadLines(numbers);
    for (const HaulageLine& line : lines)
        insertLine(table.name(), line.number, line);
    db_.exec(QStringLiteral("UPDATE %1 SET %2 = CASE WHEN COALESCE(付款标志, 0) <> 0 THEN ? ELSE ? END")
                 .arg(table.name(), kPaidText),
             {QStringLiteral("已付"), QStringLiteral("未付")});
    return !lines.empty();
}

QStringList HaulageStore::hauliers()
{
    return db_.query(QStringLiteral("SELECT 供应商名称 FROM 原材料供应商 WHERE 类别 LIKE '____1' ORDER BY 编号")).texts();
}

QStringList HaulageStore::vehicles(const QString& haulier)
{
    return db_.query(QStringLiteral("SELECT 运输工具 FROM 运输工具表 WHERE 供应商编号 IN "
                                    "(SELECT 编号 FROM 原材料供应商 WHERE 供应商名称 = ?) ORDER BY 编号"),
                     {haulier.trimmed()})
        .texts();
}

QStringList HaulageStore::averagePrices(const QString& haulier)
{
    QStringList prices;
    const Rows rows = db_.query(QStringLiteral("SELECT 运力平均单价 FROM 运输工具表 WHERE 供应商编号 IN "
                                               "(SELECT 编号 FROM 原材料供应商 WHERE 供应商名称 = ?) ORDER BY 编号"),
                                {haulier.trimmed()});
    for (int i = 0; i < rows.size(); ++i)
        if (!rows.at(i, 0).isNull())
            prices << QString::number(rows.at(i, 0).toDouble(), 'g', 15);
    return prices;
}

} // namespace machinery
