#include "rentals/rental_note_store.h"

#include "common/flat_document.h"

#include "common/document_lines.h"
#include "common/document_numbers.h"
#include "common/flat_document.h"
#include "common/lookups.h"
#include "common/number_format.h"
#include "common/rounding.h"
#include "common/session.h"
#include "common/stock_posting.h"
#include "common/store_transaction.h"
#include "common/text_checks.h"
#include "materials/owed_amounts.h"
#include "platform/db/db.h"

#include <QHash>
#include <QPair>

#include <algorithm>
#include <map>
#include <tuple>
#include <QSet>

namespace rentals {

using common::Refusal;
using common::Refused;
using platform::Db;
using platform::Rows;
using platform::textOf;

namespace {

const QString kNoteColumns = QStringLiteral(
    "编号, 工地名称, 日期, 业务类型, 姓名, 类别2, 品名, 规格, 单位, 数量, 总量, 日租金, 制单人, 备注, 经办人, 库房名称");

common::FlatDocumentTable rentalTable()
{
    common::FlatDocumentTable table;
    table.table = kRentalTable;
    table.series = common::NewDocumentNumber(kRentalTable, kRentalPrefix);
    table.numbersUsedUp = QStringLiteral("今天的租赁单号已经用完，无法保存！");
    table.notMaker = RentalNoteStore::kNotMaker;
    table.rights = &common::rights::kRentalNote;
    table.storeColumns = {QStringLiteral("库房名称")};
    return table;
}

bool inUse(const RentalLine& line)
{
    return !common::isBlank(line.name);
}

std::optional<Refusal> noteRefusal(const QString& message, const char* field, int line = 0, bool icon = true)
{
    return Refusal{message, QString::fromUtf8(field), line, icon};
}

RentalNote normalised(const RentalNote& in)
{
    RentalNote n = in;
    for (QString* text : {&n.number, &n.site, &n.lessor, &n.kind, &n.dateText, &n.maker, &n.remark, &n.handler})
        *text = platform::trimmedText(*text);
    n.lines = common::linesBeforeFirstFree(in.lines, inUse);
    for (RentalLine& line : n.lines) {
        for (QString* text : {&line.subclass, &line.name, &line.spec, &line.unit, &line.storeName})
            *text = platform::trimmedText(*text);
        for (double* number : {&line.count, &line.total, &line.dailyRent})
            *number = common::roundSignificant15(*number);
    }
    return n;
}

// A 租 line adds its 总量 to its stock row, any other takes it out; the
// row is found by class, name, spec and store, whatever its sub-class.
common::StockLine stockLine(const QString& kind, const RentalLine& line)
{
    common::StockLine s;
    s.op = kind == kRentIn ? common::StockOp::Receive : common::StockOp::Issue;
    s.category = kRentalCategory;
    s.name = line.name;
    s.spec = line.spec;
    s.storeName = line.storeName;
    s.quantity = line.total;
    s.unit = line.unit;
    s.quantityOnly = true;
    return s;
}

std::vector<common::StockLine> stockLines(const QString& kind, const std::vector<RentalLine>& lines)
{
    std::vector<common::StockLine> result;
    for (const RentalLine& line : lines)
        result.push_back(stockLine(kind, line));
    return result;
}

RentalLine lineOf(const Rows& rows, int i)
{
    auto text = [&](const char* column) { return textOf(rows.value(i, QString::fromUtf8(column))); };
    auto number = [&](const char* column) { return rows.value(i, QString::fromUtf8(column)).toDouble(); };
    return {text("类别2"), text("品名"), text("规格"), text("单位"), number("数量"), number("总量"),
            number("日租金"), text("库房名称")};
}

// Each stored row takes back what its own kind posted.
std::vector<common::StockLine> storedStock(const Rows& rows)
{
    std::vector<common::StockLine> result;
    for (int i = 0; i < rows.size(); ++i)
        result.push_back(stockLine(textOf(rows.value(i, QStringLiteral("业务类型"))), lineOf(rows, i)));
    return result;
}

// A stored line whose stock row (or store) is gone cannot be taken back
// exactly: the note stays as it is rather than leave stock that never
// matches its notes again.
void refuseLostStockRows(Db& db, const std::vector<common::StockLine>& stored)
{
    const std::vector<common::MissingStockRow> missing = common::findMissingStockRows(db, stored);
    if (missing.empty())
        return;
    const common::StockLine& line = stored[size_t(missing.front().line)];
    throw Refused(line.name + u' ' + line.spec + QStringLiteral("在库房") + line.storeName +
                  QStringLiteral("中的库存记录已不存在，无法冲回库存，请核实！"));
}

void refuseSettled(Db& db, const QString& number)
{
    const QVariant settled = db.scalar(
        QStringLiteral("SELECT COUNT(*) FROM 租赁明细表 WHERE 编号 = ? AND COALESCE(结算标志, 0) <> 0"), {number});
    if (settled.toInt() > 0)
        throw Refused(RentalNoteStore::kSettled);
}

std::optional<Refusal> headerProblem(const RentalNote& n)
{
    if (common::isBlank(n.site))
        return noteRefusal(QStringLiteral("工地名称不能为空！"), "site");
    if (common::isBlank(n.lessor))
        return noteRefusal(QStringLiteral("租赁商不能为空！"), "lessor");
    const QString kind = platform::trimmedText(n.kind);
    if (kind.isEmpty())
        return noteRefusal(QStringLiteral("业务类型不能为空！"), "kind");
    // Any other kind would be stored but move no stock and count in no rent.
    if (kind != kRentIn && kind != kGiveBack)
        return noteRefusal(RentalNoteStore::kBadKind, "kind");
    if (common::isBlank(n.dateText))
        return noteRefusal(QStringLiteral("日期不能为空！"), "date");
    const std::optional<QDate> date = common::recognisedDate(platform::trimmedText(n.dateText));
    if (!date)
        return noteRefusal(QStringLiteral("日期格式输入不正确，正确格式\r\n应为( ####-##-##)。"), "date");
    if (auto problem = common::dateProblem(*date, QStringLiteral("发生日期"), QStringLiteral("date")))
        return problem;
    if (common::isBlank(n.maker))
        return noteRefusal(QStringLiteral("经办或制单人不能为空！"), "maker");
    return std::nullopt;
}

std::optional<Refusal> lineProblem(const RentalLine& line, int row)
{
    if (common::isBlank(line.storeName))
        return noteRefusal(RentalNoteStore::kNoStore.arg(row), "lines", row, false);
    if (auto problem = common::numberProblem(line.count, QStringLiteral("数量"), QStringLiteral("lines"), row))
        return problem;
    if (auto problem = common::numberProblem(line.total, QStringLiteral("总量"), QStringLiteral("lines"), row))
        return problem;
    if (!(line.total > 0))
        return noteRefusal(RentalNoteStore::kNoTotal.arg(row), "lines", row, false);
    if (auto problem = common::numberProblem(line.dailyRent, QStringLiteral("日租金"), QStringLiteral("lines"), row))
        return problem;
    return common::firstTextProblem({{line.subclass, "二级类别", 50},
                                     {line.name, "品名", 80},
                                     {line.spec, "规格", 80},
                                     {line.unit, "单位", 30},
                                     {line.storeName, "库房名称", 50}},
                                    row);
}

using RentKey = QPair<QString, QString>;   // (品名, 规格)

// The rents the lessor's material was taken in at, site by site, in one
// read: each (品名, 规格) keeps the latest 租 line dated on or before the day.
QHash<RentKey, double> rentsTakenIn(Db& db, const QString& site, const QString& lessor, const QDate& day)
{
    const Rows rows = db.query(
        QStringLiteral("SELECT 品名, 规格, 日租金 FROM 租赁明细表 WHERE 业务类型 = ? AND 姓名 = ? "
                       "AND 工地名称 = ? AND 日期 < ? AND COALESCE(日租金, 0) <> 0 "
                       "ORDER BY 日期, 行ID"),
        {kRentIn, platform::trimmedText(lessor), platform::trimmedText(site), common::dateValue(day.addDays(1))});
    QHash<RentKey, double> rents;
    for (int i = 0; i < rows.size(); ++i)
        rents.insert({platform::trimmedText(textOf(rows.at(i, 0))), platform::trimmedText(textOf(rows.at(i, 1)))},
                     rows.at(i, 2).toDouble());
    return rents;
}

// A line given back is credited at the rent it was taken in at: a 还 line
// left without a rent takes it, else the settlement would charge the whole
// period for material already back with the lessor.
void giveBackAtTheRentTakenIn(Db& db, RentalNote& n, const QDate& day)
{
    if (n.kind != kGiveBack)
        return;
    const auto unpriced = [](const RentalLine& line) { return line.dailyRent == 0; };
    if (std::none_of(n.lines.begin(), n.lines.end(), unpriced))
        return;
    const QHash<RentKey, double> rents = rentsTakenIn(db, n.site, n.lessor, day);
    for (RentalLine& line : n.lines)
        if (unpriced(line))
            line.dailyRent = rents.value({line.name, line.spec}, 0.0);
}

// A material of a lessor at a site: whose quantity out the rent counts.
struct OutKey {
    QString lessor, site, name, spec;
    bool operator<(const OutKey& other) const
    {
        return std::tie(lessor, site, name, spec) < std::tie(other.lessor, other.site, other.name, other.spec);
    }
};

OutKey outKeyOf(const Rows& rows, int i)
{
    auto text = [&](const char* column) {
        return platform::trimmedText(textOf(rows.value(i, QString::fromUtf8(column))));
    };
    return {text("姓名"), text("工地名称"), text("品名"), text("规格")};
}

// The materials a write touched, stored lines and new ones, each with its
// 1-based line in the note written (0: none there).
std::map<OutKey, int> touchedMaterials(const Rows& stored, const RentalNote* written)
{
    std::map<OutKey, int> touched;
    for (int i = 0; i < stored.size(); ++i)
        touched.try_emplace(outKeyOf(stored, i), 0);
    if (written)
        for (size_t i = 0; i < written->lines.size(); ++i)
            touched[{written->lessor, written->site, written->lines[i].name, written->lines[i].spec}] = int(i) + 1;
    return touched;
}

// Only a 租 line gone or a 还 line written can leave less out than before.
bool mayLeaveLessOut(const Rows& stored, const RentalNote* written)
{
    for (int i = 0; i < stored.size(); ++i)
        if (platform::trimmedText(textOf(stored.value(i, QStringLiteral("业务类型")))) == kRentIn)
            return true;
    return written && written->kind == kGiveBack;
}

// The touched materials' lines in date order, taken in before given back on
// one day: what is out may never fall below nothing. Under a lock per
// lessor and site that every write of notes takes, so two notes written at
// once (a return and the delete of what it returns) are checked one after
// the other. One lock, one read.
void refuseGivingBackMoreThanOut(Db& db, const Rows& stored, const RentalNote* written)
{
    if (!mayLeaveLessOut(stored, written))
        return;
    const std::map<OutKey, int> touched = touchedMaterials(stored, written);
    if (touched.empty())
        return;
    QStringList pairs;
    QStringList terms;
    QVariantList params{kRentIn, kGiveBack};
    for (const auto& [key, line] : touched)
        if (const QString pair = key.lessor + u'|' + key.site; !pairs.contains(pair)) {
            pairs << pair;
            terms << QStringLiteral("(姓名 = ? AND 工地名称 = ?)");
            params << key.lessor << key.site;
        }
    pairs.sort();
    db.lockDocuments(QStringLiteral("租赁未还数量"), pairs);
    const Rows lines = db.query(QStringLiteral("SELECT 姓名, 工地名称, 品名, 规格, 日期, 业务类型, 总量 FROM 租赁明细表 "
                                               "WHERE 业务类型 IN (?, ?) AND (%1) "
                                               "ORDER BY 日期, CASE WHEN 业务类型 = ? THEN 0 ELSE 1 END, 行ID")
                                    .arg(terms.join(QStringLiteral(" OR "))),
                                params << kRentIn);
    std::map<OutKey, double> out;
    for (int i = 0; i < lines.size(); ++i) {
        const OutKey key = outKeyOf(lines, i);
        const auto line = touched.find(key);
        if (line == touched.end())
            continue;
        double& left = out[key];
        const double quantity = lines.at(i, 6).toDouble();
        const bool givenBack = platform::trimmedText(textOf(lines.at(i, 5))) == kGiveBack;
        if (givenBack && qRound64(quantity * 1000) > qRound64(left * 1000))
            throw Refused(Refusal{RentalNoteStore::kMoreThanOut.arg(key.name, key.spec,
                                                                    common::readDate(lines.at(i, 4)).toString(Qt::ISODate),
                                                                    common::plainNumber(quantity), common::plainNumber(left)),
                                  QStringLiteral("lines"), line->second, true});
        left = common::roundSignificant15(givenBack ? left - quantity : left + quantity);
    }
}

} // namespace

std::optional<double> proposedTotal(const QString& unit, const QString& spec, const QString& count)
{
    static const QStringList kCounted = {QStringLiteral("米"), QStringLiteral("根"), QStringLiteral("m"),
                                         QStringLiteral("M")};
    if (!kCounted.contains(platform::trimmedText(unit)) || common::isBlank(spec) || common::isBlank(count))
        return std::nullopt;
    // The length is the number a 规格 such as "6米" begins with: a 规格
    // that begins with none (Φ48×3.5) proposes nothing, and what the user
    // typed stays. The count is a figure, read whole.
    const double length = common::leadingNumber(spec);
    const std::optional<double> counted = common::typedNumber(count);
    if (!counted)
        return std::nullopt;
    const double product = common::roundSignificant15(length * *counted);
    if (product == 0)
        return std::nullopt;
    return product;
}

RentalNoteStore::RentalNoteStore(Db& db, const common::Session& session)
    : db_(db)
    , session_(session)
    , documents_(db, session, rentalTable())
{
}

QString RentalNoteStore::previewNumber()
{
    return common::nextNumber(db_, rentalTable().series, db_.serverToday());
}

std::optional<Refusal> RentalNoteStore::checkEntry(const RentalNote& n)
{
    if (auto problem = headerProblem(n))
        return problem;
    if (n.lines.empty() || !inUse(n.lines.front()))
        return noteRefusal(kGap, "lines", 1);
    if (common::characterCount(n.remark) > 100)
        return noteRefusal(QStringLiteral("备注字数超限制，字符不能大于100,中间的每个空格都算一个字符)"), "remark", 0, false);
    if (auto problem = common::firstTextProblem({{n.site, "工地名称", 50, "site"},
                                                 {n.lessor, "租赁商", 50, "lessor"},
                                                 {n.maker, "制单人", 50, "maker"},
                                                 {n.remark, "备注", 150, "remark"},
                                                 {n.handler, "经办人", 50, "handler"}}))
        return problem;
    // A line in use below a free one would be left out without a word.
    if (auto problem = common::gapProblem(n.lines, inUse, kGap))
        return problem;
    for (int i = 0; i < int(n.lines.size()) && inUse(n.lines[size_t(i)]); ++i)
        if (auto problem = lineProblem(n.lines[size_t(i)], i + 1))
            return problem;
    // One material whatever the store; a line without a name is no material.
    return common::repeatedMaterialProblem(n.lines, [](const RentalLine& line) {
        std::pair<QString, QString> key{platform::trimmedText(line.name), platform::trimmedText(line.spec)};
        return key.first.isEmpty() ? std::nullopt : std::optional(key);
    });
}

common::SaveOutcome RentalNoteStore::save(const RentalNote& entered, const common::Answers& answers)
{
    if (auto problem = checkEntry(entered))
        return common::SaveOutcome::refused(*problem);
    RentalNote n = normalised(entered);
    const QDate date = *common::recognisedDate(n.dateText);
    common::WriteScope scope{n.site};
    scope.stores = common::lineStores(n.lines);
    // Unanswered, a missing stock row rolls the save back with its question:
    // nobody is asked while rows are locked.
    const common::StockAnswers stockAnswers = answers.answered ? common::StockAnswers(answers.yes) : std::nullopt;
    return common::saveInTransaction(db_, [&] {
        const common::StoredDocument stored = documents_.open(n.isNew() ? QString() : n.number, n.version, scope,
                                                              refuseSettled);
        // Rent runs to today: a note given back on an earlier day takes
        // rent off as surely as a cut does.
        materials::markSupplierPayables(db_, stored.rows, QStringLiteral("姓名"));
        materials::markSupplierPayables(db_, n.lessor, n.site);
        const std::vector<common::StockLine> before = storedStock(stored.rows);
        refuseLostStockRows(db_, before);
        giveBackAtTheRentTakenIn(db_, n, date);
        std::vector<QVariantList> rows;
        for (const RentalLine& line : n.lines)
            rows.push_back({stored.number, n.site, common::dateValue(date), n.kind, n.lessor, line.subclass, line.name,
                            line.spec, line.unit, line.count, line.total, line.dailyRent, stored.maker, n.remark,
                            n.handler, line.storeName});
        common::insertRows(db_, QStringLiteral("租赁明细表"), kNoteColumns.split(QStringLiteral(", ")), rows);
        // Before any question about stock rows: a return refused here needs none.
        refuseGivingBackMoreThanOut(db_, stored.rows, &n);
        common::StockPostingResult posting;
        try {
            posting = common::repostStockLines(db_, before, stockLines(n.kind, n.lines), stockAnswers);
        } catch (const Refused& e) {
            throw Refused(Refusal{e.text(), QStringLiteral("lines"), 0, true, kStockFailed});
        }
        return common::SaveOutcome::done(stored.number, 0, posting.notices);
    });
}

common::WriteOutcome RentalNoteStore::remove(const QString& number, const QString& version)
{
    return common::writeInTransaction(db_, [&] {
        // A delete writes nowhere new: the stored rows' own site and stores decide.
        const common::StoredDocument stored =
            documents_.open(platform::trimmedText(number), version, common::WriteScope{}, refuseSettled,
                            common::FlatDocuments::Purpose::Delete);
        materials::markSupplierPayables(db_, stored.rows, QStringLiteral("姓名"));
        const std::vector<common::StockLine> before = storedStock(stored.rows);
        refuseLostStockRows(db_, before);
        refuseGivingBackMoreThanOut(db_, stored.rows, nullptr);
        const QStringList notices = common::reverseStockLines(db_, before).notices;
        return notices;
    });
}

std::optional<RentalNote> RentalNoteStore::load(const QString& number)
{
    const Rows rows = documents_.storedRows(platform::trimmedText(number));
    if (rows.isEmpty())
        return std::nullopt;
    auto text = [&](const char* column) { return textOf(rows.value(0, QString::fromUtf8(column))); };
    RentalNote n;
    n.number = text("编号");
    n.site = text("工地名称");
    n.lessor = text("姓名");
    n.kind = text("业务类型");
    n.dateText = common::readDate(rows.value(0, QStringLiteral("日期"))).toString(Qt::ISODate);
    n.maker = text("制单人");
    n.remark = text("备注");
    n.handler = text("经办人");
    for (int i = 0; i < rows.size(); ++i)
        n.lines.push_back(lineOf(rows, i));
    n.version = common::documentVersion(rows);
    return n;
}

RentalRights RentalNoteStore::rightsFor(const RentalNote& n)
{
    RentalRights rights;
    rights.settled = db_.scalar(QStringLiteral("SELECT COUNT(*) FROM 租赁明细表 WHERE 编号 = ? AND COALESCE(结算标志, 0) <> 0"),
                                {n.number})
                         .toInt() > 0;
    const bool maker = platform::trimmedText(n.maker) == session_.personName || session_.isSuperuser();
    rights.canChange = maker && !rights.settled;
    return rights;
}

QStringList RentalNoteStore::subclasses()
{
    return db_.query(QStringLiteral("SELECT DISTINCT 类别2 FROM 材料规格表 WHERE 类别 = ? AND COALESCE(类别2, '') <> '' "
                                    "ORDER BY 类别2"),
                     {kRentalCategory})
        .texts();
}

QStringList RentalNoteStore::names(const QString& subclass)
{
    QString sql = QStringLiteral("SELECT DISTINCT 品名 FROM 材料规格表 WHERE 类别 = ? AND COALESCE(品名, '') <> ''");
    QVariantList params{kRentalCategory};
    if (!common::isBlank(subclass)) {
        sql += QStringLiteral(" AND 类别2 = ?");
        params << platform::trimmedText(subclass);
    }
    return db_.query(sql + QStringLiteral(" ORDER BY 品名"), params).texts();
}

QStringList RentalNoteStore::specs(const QString& name)
{
    return db_.query(QStringLiteral("SELECT DISTINCT 规格 FROM 材料规格表 WHERE 类别 = ? AND 品名 = ? "
                                    "AND COALESCE(规格, '') <> '' ORDER BY 规格"),
                     {kRentalCategory, platform::trimmedText(name)})
        .texts();
}

QStringList RentalNoteStore::units(const QString& name, const QString& spec)
{
    return db_.query(QStringLiteral("SELECT DISTINCT 单位 FROM 材料规格表 WHERE 类别 = ? AND 品名 = ? AND 规格 = ? "
                                    "AND COALESCE(单位, '') <> '' ORDER BY 单位"),
                     {kRentalCategory, platform::trimmedText(name), platform::trimmedText(spec)})
        .texts();
}

QStringList RentalNoteStore::userStores()
{
    const common::SqlFragment stores = session_.storeScope();
    return db_.query(QStringLiteral("SELECT 名称 FROM 库房信息表 WHERE") + stores.sql + QStringLiteral(" ORDER BY 编号"),
                     stores.params)
        .texts();
}

QStringList RentalNoteStore::employees()
{
    return common::EmployeeNames(db_, session_);
}

std::optional<double> RentalNoteStore::dailyRent(const QString& lessor, const QString& name)
{
    // A name two suppliers bear names no one lessor: no price.
    const Rows suppliers = db_.query(QStringLiteral("SELECT 编号 FROM 原材料供应商 WHERE 供应商名称 = ?"),
                                     {platform::trimmedText(lessor)});
    if (suppliers.size() != 1)
        return std::nullopt;
    const Rows prices = db_.query(QStringLiteral("SELECT 单位平均价格 FROM 材料价格表 WHERE 品名 = ? AND 供应商编号 = ? "
                                                 "ORDER BY 编号"),
                                  {name, suppliers.at(0, 0)});
    if (prices.isEmpty())
        return std::nullopt;
    const double price = common::typedNumber(common::fieldText(prices.at(0, 0))).value_or(0);
    if (price == 0)
        return std::nullopt;
    return price;
}

std::optional<double> RentalNoteStore::rentedAt(const QString& site, const QString& lessor, const QString& name,
                                               const QString& spec, const QDate& day)
{
    const QHash<RentKey, double> rents = rentsTakenIn(db_, site, lessor, day.isValid() ? day : db_.serverToday());
    const auto found = rents.constFind({platform::trimmedText(name), platform::trimmedText(spec)});
    if (found == rents.constEnd())
        return std::nullopt;
    return *found;
}

} // namespace rentals
