/*
 * Checks, saves, loads and removes direct deliveries, and supplies lines from plans and contracts.
 * One code path serves both kinds, steered by the tables, messages and switches of a
 * DirectDeliveryKind. A save runs through checkEntry, then normalised, then a short transaction
 * that looks for materials missing from the catalogue, and finally postReceipt, which calls back
 * into writeRows. A delivery is stored flat, one row per line with the header repeated in each.
 * Checks made before a transaction return their refusal, while storeNumbers, which runs inside
 * one, throws it.
 */
#include "materials/direct_delivery_store.h"

#include "common/fund_ledger.h"
#include "common/flat_document.h"
#include "common/messages.h"

#include "common/catalogue_lookups.h"
#include "common/document_lines.h"
#include "common/document_numbers.h"
#include "common/number_format.h"
#include "common/rounding.h"
#include "common/row_ids.h"
#include "common/session.h"
#include "common/site_people.h"
#include "common/stock_posting.h"
#include "common/store_transaction.h"
#include "common/text_checks.h"
#include "common/write_scope.h"
#include "common/line_amounts.h"
#include "platform/db/db.h"
#include "review/review_service.h"

#include <QHash>
#include <QPair>
#include <QSet>
#include <set>

namespace materials {

using platform::Db;
using platform::Rows;
using platform::textOf;
using common::Refusal;
using common::Refused;

namespace {

const QString kCatalogueQuestionEnd = QStringLiteral("该种物资请核实！,是否让系统自动在物资库中新建该物资目录！");

// Switches not named here keep the defaults of the struct, so the differences between the kinds
// show when this is read beside sundryKind.
DirectDeliveryKind bulkKind()
{
    DirectDeliveryKind k;
    k.table = kBulkDirectDeliveryTable;
    k.prefix = QStringLiteral("DZJ");
    k.category = QStringLiteral("大材");
    k.reviewKind = names::review_kind::kBulkDirectDelivery;
    k.rights = &common::rights::kBulkDirectDelivery;
    // The buyer's column comes first and the source number's second. The sundry table keeps the
    // same two facts under other names, which is why shared code goes through headerColumns.
    k.headerColumns = {QStringLiteral("采购人"), QStringLiteral("原始单号")};
    // The delivered quantity is in 总量 because 数量 of this table holds the truck loads, as writeRows
    // and linesOf show.
    k.quantityColumn = QStringLiteral("总量");
    k.carriesTrucks = true;
    k.recipientRequired = true;
    k.nameRowPerSubclass = true;
    k.dateRequired = QStringLiteral("日期不能为空！");
    k.paymentWayRequired = QStringLiteral("付款方式不能为空！");
    k.noLines = QStringLiteral("单据明细必须顺序填写不能空行或隔行填写！");
    // The %1 is the row number, counted from 1; in unknownStore below it is the store's name.
    k.lineProblem = QStringLiteral("第%1行存在总量为空或0的情况或库房存在为空的情况，请检查！");
    k.unknownStore = QStringLiteral("%1：该库房不存在，请检查！");
    k.catalogueQuestion = [](const DirectDeliveryLine& line) {
        return QStringLiteral("材料库(原材料参数设置-》原材料期信息维护)在") + line.storeName + QStringLiteral("库房中没有:")
               + common::materialWithSubclass(line.subclass, line.name, line.spec) + kCatalogueQuestionEnd;
    };
    return k;
}

// Sundry deliveries carry no trucks and may leave the recipient empty, but refuse the same
// material and 规格 on two lines. linesBeforeRemark only changes which message comes first when both
// the lines and the remark are wrong.
DirectDeliveryKind sundryKind()
{
    DirectDeliveryKind k;
    k.table = kSundryDirectDeliveryTable;
    k.prefix = QStringLiteral("LZJ");
    k.category = QStringLiteral("零星材料");
    k.reviewKind = names::review_kind::kSundryDirectDelivery;
    k.rights = &common::rights::kSundryDirectDelivery;
    k.headerColumns = {QStringLiteral("经手人"), QStringLiteral("发票号码")};
    k.quantityColumn = QStringLiteral("数量");
    k.duplicatesRefused = true;
    k.linesBeforeRemark = true;
    k.stockPriceOfCategory = true;
    k.lastPriceForTypedSpec = true;
    k.unsettledShown = true;
    k.dateRequired = QStringLiteral("入库日期不能为空！");
    k.paymentWayRequired = QStringLiteral("请选择付款方式！");
    k.noLines = QStringLiteral("入库明细必须顺序填写不能空行或隔行填写！");
    k.lineProblem = QStringLiteral("第%1行存在数量为空或0的情况或入库库房存在为空的情况，请检查！");
    k.unknownStore = QStringLiteral("%1:该库房不存在，请检查！");
    k.catalogueQuestion = [](const DirectDeliveryLine& line) {
        return QStringLiteral("材料库(原材料参数设置-》原材料期信息维护)中没有") + line.storeName + u':' + line.name + u','
               + line.spec + kCatalogueQuestionEnd;
    };
    return k;
}

const QString kNotMaker = QStringLiteral("只有制单人或超级用户才能修改或删除该单据！");

// Gathers what the shared document code needs to know about this kind. The number series joins the
// kind's own table with its own prefix, so bulk and sundry numbers do not run into each other.
common::FlatDocumentTable flatTable(const DirectDeliveryKind& kind)
{
    common::FlatDocumentTable table;
    table.table = kind.table;
    table.series = common::NewDocumentNumber(kind.table, kind.prefix);
    table.numbersUsedUp = QStringLiteral("今天的单据编号已经用完，无法保存！");
    table.notMaker = kNotMaker;
    table.storeColumns = {QStringLiteral("库房名称")};
    table.rights = kind.rights;
    return table;
}

// The name alone decides whether a line is in use: one with a quantity and a store but no name
// counts as free.
bool named(const DirectDeliveryLine& line)
{
    return !common::isBlank(line.name);
}

// Gaps are refused before a save, so these are all the lines in use.
std::vector<DirectDeliveryLine> savedLines(const std::vector<DirectDeliveryLine>& lines)
{
    // Stops at the first free line instead of skipping it: of two named lines, a blank one and
    // another named one, only the first two remain.
    return common::linesBeforeFirstFree(lines, named);
}

// Texts are stored trimmed (SQL Server ignored trailing blanks, our backends
// do not).
DirectDelivery normalised(const DirectDelivery& in)
{
    // Works on a copy, so the caller's entry keeps its text as typed. Everything after checkEntry
    // in save uses the copy, and the row indexes of questions and answers refer to its lines.
    DirectDelivery d = in;
    for (QString* text : {&d.number, &d.site, &d.supplier, &d.paidFlag, &d.buyer, &d.remark, &d.maker, &d.planNumber,
                          &d.paymentWay, &d.bank, &d.bankAccount, &d.contractNumber, &d.sourceNumber, &d.department,
                          &d.picker, &d.stage})
        *text = platform::trimmedText(*text);
    d.lines = savedLines(in.lines);
    // A line's amount is money: kept to the fen, as every total, the
    // ledger and the stock's value keep it (2.333 × 4200.127 is 9798.9).
    for (DirectDeliveryLine& line : d.lines) {
        // The trimmed store name matters beyond storage: storeNumbers keys its map by trimmed
        // names, so an untrimmed one would be refused as unknown. Likewise the catalogue is
        // compared by exact name and 规格.
        for (QString* text : {&line.name, &line.spec, &line.plate, &line.unit, &line.subclass, &line.storeName})
            *text = platform::trimmedText(*text);
        line.amount = common::roundCents(line.amount);
    }
    return d;
}

std::optional<Refusal> lineNumbersProblem(const DirectDeliveryLine& line, int row)
{
    // Every line delivers goods: a negative quantity would take stock out
    // through a delivery (a wrong one is corrected by editing it), as with
    // receipts. Prices and amounts keep their sign.
    if (auto problem = common::numberProblem(line.quantity, QStringLiteral("数量"), QStringLiteral("lines"), row))
        return problem;
    // These four may be negative, which the quantity above may not, as it is checked without the
    // signAllowed rule. The first number with a problem ends the check.
    const std::pair<double, const char*> numbers[] = {{line.price, "单价"}, {line.amount, "金额"},
                                                      {line.loads, "车数"}, {line.loadWeight, "车载量"}};
    const common::NumberRule signAllowed{true};
    for (const auto& [value, caption] : numbers)
        if (auto problem = common::numberProblem(value, QString::fromUtf8(caption), QStringLiteral("lines"), row,
                                                 signAllowed))
            return problem;
    // Comes last because it weighs quantity, price and amount together, which makes sense only
    // once each has passed by itself.
    return common::amountProblem(line.quantity, line.price, line.amount, QStringLiteral("lines"), row);
}

// Only the sub-class limit depends on the kind: 15 characters for bulk, 50 for sundry. Fields are
// tested in the order listed, and the first that is too long is reported with its row.
std::optional<Refusal> lineTextProblem(const DirectDeliveryLine& line, int row, const DirectDeliveryKind& kind)
{
    return common::firstTextProblem({{line.name, "品名", 80},
                                     {line.spec, "规格", 80},
                                     {line.plate, "车牌号", 20},
                                     {line.unit, "单位", 30},
                                     {line.subclass, "二级类别", kind.carriesTrucks ? 15 : 50},
                                     {line.storeName, "库房名称", 50}},
                                    row);
}

std::optional<Refusal> headerTextProblem(const DirectDelivery& d, const DirectDeliveryKind& kind)
{
    // The bank details are checked ahead of all lengths, and the paid flag goes in because the
    // check depends on whether the delivery is paid.
    if (auto problem = common::missingBankProblem(d.paymentWay, d.paidFlag == common::kPaidFlag, d.bank, d.bankAccount, QStringLiteral("bank"),
                                                  QStringLiteral("bankAccount")))
        return problem;
    // The remark has already been held to 100 characters by checkEntry before this runs. The last
    // text of each entry names the member to which the refusal points.
    return common::firstTextProblem({{d.site, "工地名称", 50, "site"},
                                     {d.supplier, "供应商名称", 50, "supplier"},
                                     {d.buyer, "采购经办人", kind.carriesTrucks ? 30 : 10, "buyer"},
                                     {d.remark, "备注", 0, "remark"},
                                     {d.planNumber, "采购计划编号", 20, "planNumber"},
                                     {d.paymentWay, "付款方式", 10, "paymentWay"},
                                     {d.bank, "银行", 50, "bank"},
                                     {d.bankAccount, "银行帐号", 50, "bankAccount"},
                                     {d.contractNumber, "供销合同", 20, "contractNumber"},
                                     {d.sourceNumber, "原始单号", 50, "sourceNumber"},
                                     {d.department, "领料部门", 30, "department"},
                                     {d.picker, "领料人", 10, "picker"},
                                     {d.stage, "分部工程或工程进度", 30, "stage"}});
}

// One material and 规格 on two lines: the pair decides ("钉子/50mm" is not
// "钉子5/0mm"); the message shows them joined as the window does.
std::optional<Refusal> duplicateProblem(const std::vector<DirectDeliveryLine>& lines)
{
    QSet<QPair<QString, QString>> seen;
    for (size_t i = 0; i < lines.size(); ++i) {
        // The lines come here as typed, so both texts are trimmed first; otherwise a trailing
        // blank would hide a duplicate. Lines with neither text are skipped, or two free lines
        // would count as equal. With the same pair on rows 1 and 3, row 3 is named.
        const QPair<QString, QString> key{platform::trimmedText(lines[i].name), platform::trimmedText(lines[i].spec)};
        if (key.first.isEmpty() && key.second.isEmpty())
            continue;
        if (seen.contains(key))
            return Refusal{QStringLiteral("材料‘") + key.first + key.second + QStringLiteral("’重复,请检查!"),
                           QStringLiteral("lines"), int(i) + 1, true};
        seen.insert(key);
    }
    return std::nullopt;
}

// Where a delivery writes: its site (never empty: it has a review level)
// and each line's store.
common::WriteScope scopeOf(const DirectDelivery& d)
{
    // Used both for the early check before the questions and for the posting itself, so that the
    // two judge the same site and stores.
    return {.site = d.site, .stores = common::lineStores(d.lines)};
}

std::optional<Refusal> recipientProblem(const DirectDelivery& d)
{
    struct Recipient {
        const QString* text;
        const char* member;
        const char* caption;
    };
    // The order of the table is the order in which missing fields are reported: with all three
    // blank, only 领料部门 is named. It holds pointers into the delivery, which is enough because it
    // lives only for this call.
    const Recipient fields[] = {{&d.department, "department", "领料部门"},
                                {&d.picker, "picker", "领料人"},
                                {&d.stage, "stage", "分部工程或工程进度"}};
    for (const auto& [text, member, caption] : fields)
        if (common::isBlank(*text))
            return Refusal{common::emptyFieldMessage(QString::fromUtf8(caption)), QString::fromUtf8(member), 0, true};
    return std::nullopt;
}

// Sources give no store, so storeName stays empty and checkEntry refuses the line until one is
// chosen. Loads, weight and plate are not filled either.
DirectDeliveryLine lineOf(const SourceLine& source)
{
    DirectDeliveryLine line;
    line.name = source.name;
    line.spec = source.spec;
    // A plan or contract line without a unit still names one.
    line.unit = common::isBlank(source.unit) ? QStringLiteral("无") : source.unit;
    line.quantity = source.quantity;
    line.price = source.price;
    line.amount = source.amount;
    line.subclass = source.subclass;
    return line;
}

std::vector<DirectDeliveryLine> linesOfSources(const std::vector<SourceLine>& sources)
{
    std::vector<DirectDeliveryLine> lines;
    for (const SourceLine& source : sources)
        lines.push_back(lineOf(source));
    return lines;
}

} // namespace

const DirectDeliveryKind& bulkDirectDeliveryKind()
{
    // Created at the first call, not at program start, so it does not depend on the order in which
    // constants of other source files are initialised. The same object is returned each time.
    static const DirectDeliveryKind kind = bulkKind();
    return kind;
}

const DirectDeliveryKind& sundryDirectDeliveryKind()
{
    static const DirectDeliveryKind kind = sundryKind();
    return kind;
}

// Each amount is rounded before adding, so the total equals the sum of the stored rows: three
// lines of 1.004 give 3.00, where rounding only the sum would give 3.01. The last rounding removes
// what binary addition leaves behind. Lines after a gap are not counted.
double DirectDelivery::total() const
{
    double sum = 0;
    for (const DirectDeliveryLine& line : savedLines(lines))
        sum += common::roundCents(line.amount);
    return common::roundCents(sum);
}

DirectDeliveryStore::DirectDeliveryStore(Db& db, const common::Session& session, const DirectDeliveryKind& kind)
    : ReceiptStore(db, session, kind, flatTable(kind))
    , kind_(kind)
{
}

// Returns the first problem found, so the order of the tests decides which message the user sees.
// The entry arrives as typed, not yet normalised. The header comes before the lines, but the
// lengths of the header texts are tested only after the lines are known to be complete.
std::optional<Refusal> DirectDeliveryStore::checkEntry(const DirectDelivery& d) const
{
    // Header refusals carry row 0 and name a member; refusals about lines count rows from 1.
    const auto refuse = [](const QString& message, const char* field, bool icon = true) {
        return std::optional<Refusal>(Refusal{message, QString::fromUtf8(field), 0, icon});
    };
    // A delivery is reviewed at its site's level and listed by its site:
    // without one it would be nobody's.
    if (common::isBlank(d.site))
        return refuse(common::kEmptySite, "site");
    if (common::isBlank(d.supplier))
        return refuse(QStringLiteral("供应商名称不能为空！"), "supplier");
    if (auto problem = receiptPaidFlagProblem(d.paidFlag))
        return problem;
    const QString paid = platform::trimmedText(d.paidFlag);
    // Only a paid delivery must name its payment way; an unpaid one may leave it empty. The last
    // argument shows the icon for bulk only.
    if (paid == kPaid && common::isBlank(d.paymentWay))
        return refuse(kind_.paymentWayRequired, "paymentWay", kind_.carriesTrucks);
    if (common::isBlank(d.buyer))
        return refuse(QStringLiteral("采购经办人不能为空！"), "buyer");
    if (d.date.isNull())
        return refuse(kind_.dateRequired, "date");
    if (kind_.recipientRequired)
        if (auto problem = recipientProblem(d))
            return problem;
    if (!d.date.isValid())
        return refuse(QStringLiteral("日期格式输入不正确，正确格式\r\n应为( ####-##-##)。"), "date");
    if (auto problem = common::dateProblem(d.date, QStringLiteral("日期"), QStringLiteral("date")))
        return problem;
    // Exactly 100 characters pass and 101 are refused. The result is kept because it is used at
    // one of two points: bulk reports it before looking at the lines, sundry only after the first
    // line has been found filled.
    const bool tooLong = common::characterCount(d.remark) > 100;
    const QString remarkTooLong = QStringLiteral("备注字数超限制，字符不能大于100,中间的每个空格都算一个字符)");
    if (tooLong && !kind_.linesBeforeRemark)
        return refuse(remarkTooLong, "remark", false);
    // The empty test must stand first, as front() on an empty vector is undefined. A missing list
    // and an unnamed first line give the same refusal at row 1.
    if (d.lines.empty() || !named(d.lines.front()))
        return Refusal{kind_.noLines, QStringLiteral("lines"), 1, true};
    if (tooLong)
        return refuse(remarkTooLong, "remark", false);
    // A line below a free one would be dropped without a word.
    if (auto gap = common::gapProblem(d.lines, named, kind_.noLines))
        return gap;
    int row = 0;
    for (const DirectDeliveryLine& line : savedLines(d.lines)) {
        ++row;
        // Only a quantity of exactly 0 is caught here; a negative one passes on to
        // lineNumbersProblem, which has its own message.
        if (line.quantity == 0 || common::isBlank(line.storeName))
            return Refusal{kind_.lineProblem.arg(row), QStringLiteral("lines"), row, false};
    }
    if (kind_.duplicatesRefused)
        if (auto duplicate = duplicateProblem(d.lines))
            return duplicate;
    if (auto problem = headerTextProblem(d, kind_))
        return problem;
    // A second pass, so that missing quantities and stores on every line are reported before any
    // number or length. With an overlong name on row 1 and a quantity of 0 on row 2, row 2 is
    // named first.
    row = 0;
    for (const DirectDeliveryLine& line : savedLines(d.lines)) {
        ++row;
        if (auto problem = lineNumbersProblem(line, row))
            return problem;
        if (auto problem = lineTextProblem(line, row, kind_))
            return problem;
    }
    return std::nullopt;
}

namespace {

// The store numbers of the lines by name; a name the stores do not hold
// refuses, naming the first line that gives it.
QHash<QString, int> storeNumbers(Db& db, const std::vector<DirectDeliveryLine>& lines, const DirectDeliveryKind& kind)
{
    // Rows come in order of 编号 and only the first of a name is kept, so where stores 3 and 7 share
    // a name, 3 is used. Names given by the lines must already be trimmed.
    QHash<QString, int> numbers;
    const Rows stores = db.query(QStringLiteral("SELECT 名称, 编号 FROM 库房信息表 ORDER BY 编号"));
    for (int i = 0; i < stores.size(); ++i)
        if (!numbers.contains(platform::trimmedText(textOf(stores.at(i, 0)))))
            numbers.insert(platform::trimmedText(textOf(stores.at(i, 0))), stores.at(i, 1).toInt());
    // Throws instead of returning, because the callers run inside a transaction that must not go
    // on. After this call each line's store is certain to be in the map.
    for (size_t i = 0; i < lines.size(); ++i)
        if (!numbers.contains(lines[i].storeName))
            throw Refused(Refusal{kind.unknownStore.arg(lines[i].storeName), QStringLiteral("lines"), int(i) + 1, true});
    return numbers;
}

// An empty text binds as '' (a null one would bind as NULL).
QString text(const QString& value)
{
    // Matters for the catalogue lookup: in SQL a comparison with NULL is never true, so a material
    // with a null 规格 would count as missing although it is listed.
    return value.isNull() ? QStringLiteral("") : value;
}

using CatalogueKey = std::tuple<int, QString, QString, QString>;   // store, name, spec, sub-class

// The store is part of the key because the catalogue is kept per store: the same material
// delivered to two stores makes two keys, and possibly two questions.
CatalogueKey catalogueKey(const DirectDeliveryLine& line, int store)
{
    return {store, line.name, text(line.spec), text(line.subclass)};
}

// Which of the lines' materials the stores' catalogues list, read together
// (a batch of materials per statement); an empty sub-class matches an empty
// or missing one.
std::set<CatalogueKey> cataloguedKeys(Db& db, const std::vector<DirectDeliveryLine>& lines,
                                      const QHash<QString, int>& stores, const QString& category)
{
    constexpr size_t kKeysPerQuery = 200;
    std::vector<CatalogueKey> keys;
    // QHash gives 0 for an unknown name, so the map must come from storeNumbers for the same
    // lines, which has already refused such names.
    for (const DirectDeliveryLine& line : lines)
        keys.push_back(catalogueKey(line, stores.value(line.storeName)));
    std::set<CatalogueKey> listed;
    // 450 lines make three statements of 200, 200 and 50 materials; a full one binds 801 values,
    // four per material and the category. Without lines no statement runs, so the brackets after
    // AND are never empty.
    for (size_t first = 0; first < keys.size(); first += kKeysPerQuery) {
        const size_t last = std::min(keys.size(), first + kKeysPerQuery);
        QStringList marks;
        QVariantList params{category};
        for (size_t i = first; i < last; ++i) {
            // The four markers must keep the order in which the values are appended below, after
            // the category, which fills the first marker of the statement.
            marks << QStringLiteral("(库房编号 = ? AND 品名 = ? AND 规格 = ? AND COALESCE(类别2, '') = ?)");
            const auto& [store, name, spec, subclass] = keys[i];
            params << store << name << spec << subclass;
        }
        const Rows rows = db.query(QStringLiteral("SELECT DISTINCT 库房编号, 品名, 规格, COALESCE(类别2, '') FROM 材料规格表 "
                                                  "WHERE 类别 = ? AND (") +
                                       marks.join(QStringLiteral(" OR ")) + u')',
                                   params);
        for (int r = 0; r < rows.size(); ++r)
            listed.insert({rows.at(r, 0).toInt(), textOf(rows.at(r, 1)), textOf(rows.at(r, 2)), textOf(rows.at(r, 3))});
    }
    return listed;
}

// No quantity, amount or stock value: the row only lists the material.
void addCatalogueRow(Db& db, const DirectDeliveryLine& line, int store, const DirectDeliveryKind& kind)
{
    // If another workstation has added the same material in the meantime, the conflict clause
    // leaves that row as it is and nothing fails. The conflict target has to match a unique index
    // over these columns and the COALESCE expression, or the database rejects the statement.
    db.exec(QStringLiteral("INSERT INTO 材料规格表(编号, 类别, 品名, 规格, 单位平均价格, 单位, 库房编号, 类别2) "
                           "VALUES (?, ?, ?, ?, ?, ?, ?, ?) "
                           "ON CONFLICT (库房编号, 类别, 品名, 规格, (COALESCE(类别2, ''))) DO NOTHING"),
            {common::nextIntegerId(db, QStringLiteral("材料规格表"), QStringLiteral("编号")), kind.category, line.name,
             text(line.spec), common::roundSignificant15(line.price), line.unit, store, text(line.subclass)});
    // Runs whether or not the insert above added a row. The last argument is the kind's switch
    // turned round: bulk passes false, having a name row per sub-class.
    common::listMaterialName(db, kind.category, text(line.subclass), line.name, !kind.nameRowPerSubclass);
}

} // namespace

// One question per material and store missing from the catalogue, by the
// first line that names it; asked before the save opens its transaction.
std::vector<common::Question> DirectDeliveryStore::catalogueQuestions(const std::vector<DirectDeliveryLine>& lines)
{
    // Refuses an unknown store before anything is asked, since no question could be put about it.
    const QHash<QString, int> stores = storeNumbers(db_, lines, kind_);
    const std::set<CatalogueKey> listed = cataloguedKeys(db_, lines, stores, kind_.category);
    std::set<CatalogueKey> asked;
    std::vector<common::Question> questions;
    for (size_t i = 0; i < lines.size(); ++i) {
        const CatalogueKey key = catalogueKey(lines[i], stores.value(lines[i].storeName));
        if (asked.insert(key).second && !listed.count(key))
            questions.push_back({int(i), kind_.catalogueQuestion(lines[i]), false, {}});
    }
    return questions;
}

// Indexes in agreed refer to the lines as catalogueQuestions saw them, so both calls need the same
// lines in the same order. A declined material is just not catalogued; its line is still saved.
void DirectDeliveryStore::addCatalogueRows(const std::vector<DirectDeliveryLine>& lines, const QSet<int>& agreed)
{
    if (agreed.isEmpty())
        return;
    const QHash<QString, int> stores = storeNumbers(db_, lines, kind_);
    // Another workstation may have added some since the question.
    std::set<CatalogueKey> listed = cataloguedKeys(db_, lines, stores, kind_.category);
    for (size_t i = 0; i < lines.size(); ++i) {
        if (!agreed.contains(int(i)))
            continue;
        const int store = stores.value(lines[i].storeName);
        // The insert reports false both for a material already in the catalogue and for one that
        // an earlier agreed line has just added, so a single test prevents double rows.
        if (listed.insert(catalogueKey(lines[i], store)).second)
            addCatalogueRow(db_, lines[i], store, kind_);
    }
}

// Expects a normalised delivery, as every line is written without a further test. Number, maker
// and state columns come from the posting, not from the delivery.
platform::Rows DirectDeliveryStore::writeRows(const DirectDelivery& d, const QString& number, const QString& maker,
                                    const review::ReviewColumns& columns)
{
    // Names and values are matched by position only. A column added here needs its value at the
    // same place in the list below, and the truck columns must remain last in both.
    QStringList names = {"编号", "日期", "姓名", "品名", "规格", kind_.quantityColumn, "备注", "付款标志", "单价", "金额",
                         "单位", "工地名称", kind_.headerColumns.buyer, "制单人", "计划编号", "付款方式", "银行",
                         "银行帐号", "施工单位", "领料人", "进度标志", "类别2", "库房名称", "合同编号",
                         kind_.headerColumns.sourceNumber, "审核状态", "状态", "级别"};
    if (kind_.carriesTrucks)
        names << QStringLiteral("数量") << QStringLiteral("吨位") << QStringLiteral("车牌号");
    using common::roundSignificant15;
    std::vector<QVariantList> rows;
    rows.reserve(d.lines.size());
    for (const DirectDeliveryLine& line : d.lines) {
        // Quantity, price, loads and weight are reduced to 15 significant digits; the amount is
        // passed as it stands because normalised has already rounded it to cents.
        QVariantList values{number, common::dateValue(d.date), d.supplier, line.name, line.spec,
                            roundSignificant15(line.quantity), d.remark, d.paidFlag, roundSignificant15(line.price),
                            line.amount, line.unit, d.site, d.buyer, maker, d.planNumber,
                            d.paymentWay, d.bank, d.bankAccount, d.department, d.picker, d.stage, line.subclass,
                            line.storeName, d.contractNumber, d.sourceNumber, columns.state1, columns.effective,
                            columns.level};
        // For bulk 数量 gets the loads, while the quantity has already gone into 总量 through
        // quantityColumn. For sundry 数量 is the quantity column itself, so adding the truck columns
        // there would name it twice.
        if (kind_.carriesTrucks)
            values << roundSignificant15(line.loads) << roundSignificant15(line.loadWeight) << line.plate;
        rows.push_back(std::move(values));
    }
    return common::insertRows(db_, kind_.table, names, rows, receiptLedgerColumns());
}

// May take two calls. The first, without answers, returns the questions if there are any, and the
// caller repeats it with the answers; if there are none, the same call goes on and saves. The
// entry is checked and normalised again each time, which keeps the line indexes of the answers
// valid when it is unchanged.
common::SaveOutcome DirectDeliveryStore::save(const DirectDelivery& entered, const common::Answers& answers)
{
    if (auto problem = checkEntry(entered))
        return common::SaveOutcome::refused(*problem);
    const DirectDelivery d = normalised(entered);
    // Nobody is asked while rows are locked: the questions come first.
    if (!answers.answered) {
        // Read in a short transaction of its own: a site or store outside
        // the user's scope refuses here, before anybody is asked, as it
        // would in the save. It writes nothing and always rolls back, so
        // that no COMMIT of it can be lost and taken for the save's.
        const common::SaveOutcome asked = common::saveInTransaction(db_, [&] {
            common::ensureWriteScope(db_, session_, scopeOf(d));
            return common::SaveOutcome::needsAnswers(catalogueQuestions(d.lines));
        });
        // Anything other than an empty list of questions goes back to the caller, a refusal or
        // failure as well as real questions. Only the empty list lets the save continue.
        if (asked.status != common::SaveOutcome::Status::NeedsAnswers || !asked.questions.empty())
            return asked;
    }
    ReceiptPosting posting = receiptPosting(d, reviewKind(), kind_.table);
    posting.scope = scopeOf(d);
    // A direct delivery has no stock lines of its own, so for an edited one nothing stored has to
    // be taken back; remove hands over the same empty list.
    posting.storedStock = [](const Rows&) { return std::vector<common::StockLine>(); };
    // The callback refers to the local d and to answers, so the posting must be used up before
    // save returns. Catalogue rows and delivery rows are written in the same callback, so that
    // they stand or fall together.
    posting.writeRows = [&](const QString& number, const QString& maker, const review::ReviewColumns& columns) {
        addCatalogueRows(d.lines, answers.yes);
        return writeRows(d, number, maker, columns);
    };
    return postReceipt(db_, session_, documents_, posting, answers);
}

std::vector<DirectDeliveryLine> DirectDeliveryStore::linesOf(const Rows& rows) const
{
    std::vector<DirectDeliveryLine> lines;
    for (int i = 0; i < rows.size(); ++i) {
        const auto text = [&](const char* column) { return textOf(rows.value(i, QString::fromUtf8(column))); };
        const auto number = [&](const QString& column) { return rows.value(i, column).toDouble(); };
        DirectDeliveryLine line;
        line.name = text("品名");
        line.spec = text("规格");
        line.unit = text("单位");
        line.quantity = number(kind_.quantityColumn);
        line.price = number(QStringLiteral("单价"));
        line.amount = number(QStringLiteral("金额"));
        line.subclass = text("类别2");
        line.storeName = text("库房名称");
        // For bulk 数量 is read as loads, the quantity having come from 总量. For sundry the same
        // column has already been read as the quantity, so the truck fields keep their defaults.
        if (kind_.carriesTrucks) {
            line.loads = number(QStringLiteral("数量"));
            line.loadWeight = number(QStringLiteral("吨位"));
            line.plate = text("车牌号");
        }
        lines.push_back(line);
    }
    return lines;
}

// The fields shared with other receipts are filled by loadStored; the callback adds the recipient
// and the lines. Row 0 is enough for the recipient, because writeRows repeats the header in every
// row.
std::optional<DirectDelivery> DirectDeliveryStore::load(const QString& number)
{
    return loadStored<DirectDelivery>(number, kind_.headerColumns, [this](const Rows& rows, DirectDelivery& d) {
        d.department = textOf(rows.value(0, QStringLiteral("施工单位")));
        d.picker = textOf(rows.value(0, QStringLiteral("领料人")));
        d.stage = textOf(rows.value(0, QStringLiteral("进度标志")));
        d.lines = linesOf(rows);
    });
}

ReceiptRights DirectDeliveryStore::rightsFor(const DirectDelivery& d) const
{
    // The second argument tells whether the delivery has any lines. What follows touches the label
    // alone: the rights themselves stay as computed.
    ReceiptRights rights = rightsOf(d, !d.lines.empty());
    // Where the kind says so, an unpaid, unsettled delivery shows no state.
    if (!kind_.unsettledShown && rights.stateLabel == QStringLiteral("未结算"))
        rights.stateLabel.clear();
    return rights;
}

common::WriteOutcome DirectDeliveryStore::remove(const QString& number, const QString& version)
{
    return removeStored(number, version, [](const Rows&) { return std::vector<common::StockLine>(); });
}

// ------------------------------------------------------------ header sources

std::vector<DirectDeliveryLine> DirectDeliveryStore::planLines(const QString& planNumber, QString* site)
{
    // The site pointer is passed straight on to openPlanLines, so what it may be and when it is
    // filled is decided there. The resulting lines have no store yet.
    const QString& category = kind_.carriesTrucks ? names::material_class::kBulk : names::material_class::kSundry;
    return linesOfSources(openPlanLines(db_, planNumber, category, site));
}

std::vector<DirectDeliveryLine> DirectDeliveryStore::contractLines(const QString& contractNumber)
{
    // The name space has to be written out: inside the class the plain name finds this member
    // function and hides the free one.
    return linesOfSources(materials::contractLines(db_, contractNumber, kind_.category));
}

// Keeps only the lines whose name and 规格 are on the contract, and gives them its price. A line of
// 10 at 5 with a contract price of 6 comes back at 6 with an amount of 60; a line not on the
// contract is dropped from the result.
std::vector<DirectDeliveryLine> DirectDeliveryStore::linesOnContract(const QString& contractNumber,
                                                                     const std::vector<DirectDeliveryLine>& lines)
{
    QHash<QPair<QString, QString>, double> prices;
    // If the contract lists a pair more than once, the price of its first line is kept. Both sides
    // are trimmed, as the lines may come straight from the entry.
    for (const SourceLine& line : materials::contractLines(db_, contractNumber, kind_.category))
        if (!prices.contains({platform::trimmedText(line.name), platform::trimmedText(line.spec)}))
            prices.insert({platform::trimmedText(line.name), platform::trimmedText(line.spec)}, line.price);
    std::vector<DirectDeliveryLine> result;
    // Each line is taken by value, so the new price and amount go into the result and the caller's
    // lines stay unchanged.
    for (DirectDeliveryLine line : savedLines(lines)) {
        const auto found = prices.constFind({platform::trimmedText(line.name), platform::trimmedText(line.spec)});
        if (found == prices.constEnd())
            continue;
        line.price = *found;
        // The amount is worked out again from the quantity, so one typed by hand does not survive
        // the change of price.
        line.amount = common::amountAt(line.quantity, line.price);
        result.push_back(line);
    }
    return result;
}

QStringList DirectDeliveryStore::departments(const QString& site)
{
    return common::siteDepartments(db_, session_, site);
}

QStringList DirectDeliveryStore::pickers(const QString& site, const QString& department)
{
    return common::departmentPeople(db_, session_, site, department);
}

// Depends on the site alone: unlike departments and pickers, no session is passed on.
QStringList DirectDeliveryStore::stages(const QString& site)
{
    return common::siteStages(db_, site);
}

} // namespace materials
