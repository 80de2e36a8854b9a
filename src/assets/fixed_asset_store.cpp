/*
 * Stores purchases of fixed assets and their stays at sites, and keeps the figures that join the
 * two in step. A save or removal checks rights (a save also the form values), then opens the
 * document in a transaction, locks the stored purchase rows concerned and writes. Stay writes end
 * by recomputing 状态 and 已提折旧 on the purchase, which the purchase's own update leaves alone.
 * Purchase writes also bring the fund ledger and the supplier payables along. Refusals found
 * before the transaction are returned, while the checks here that run inside it throw Refused.
 */
#include "assets/fixed_asset_store.h"

#include "assets/depreciation.h"
#include "common/document_lines.h"
#include "common/document_versions.h"
#include "common/flat_document.h"
#include "common/fund_ledger.h"
#include "common/names.h"
#include "common/number_format.h"
#include "common/rounding.h"
#include "common/store_transaction.h"
#include "common/text_checks.h"
#include "common/work_table.h"
#include "materials/owed_amounts.h"
#include "platform/db/db.h"

#include <algorithm>
#include <cmath>
#include <set>
#include <tuple>

namespace assets {

using common::Refusal;
using common::Refused;
using common::SaveOutcome;
using common::WriteOutcome;
using platform::Db;
using platform::textOf;
namespace AF = asset_field;

namespace {

// The SQL texts below spell both table names out again, so a change here has to be made there as
// well.
const QString kPurchaseTable = QStringLiteral("固定资产管理表");
const QString kStayTable = QStringLiteral("固定资产折旧表");
// The suppliers the purchase page offers: kind 3 of 原材料供应商.类别.
const QString kMachinerySupplier = QStringLiteral(" 类别 LIKE '__1__'");
// The columns fillPurchaseVoucher copies for one purchase. 结算标志 is not among them, so the
// voucher's table cannot tell whether the purchase is settled.
const QString kPurchaseColumns = QStringLiteral(
    "编号, 日期, 票据号码, 供应商名称, 资产名称, 规格, 单位, 数量, 单价, 金额, 付款标志, 付款方式, 已提折旧, 备注, 状态, "
    "银行, 银行帐号, 工地名称");
const QString kStayColumns =
    QStringLiteral("编号, 工地名称, 资产编号, 资产名称, 规格, 单位, 数量, 日折旧额, 进场日期, 出场日期, 折旧额, 备注");

// Describes the purchase table to FlatDocuments: number series, message for a used-up series, and
// rights. savePurchase, removePurchase and previewPurchaseNumber share it, so a previewed number
// and a stored one follow the same ZC series.
common::FlatDocumentTable purchaseTable()
{
    common::FlatDocumentTable t;
    t.table = kPurchaseTable;
    t.series = common::NewMasterNumber(kPurchaseTable, QStringLiteral("ZC"));
    t.numbersUsedUp = FixedAssetStore::kNumbersUsedUp;
    t.rights = &common::rights::kAssetPurchase;
    t.makerColumn.clear();   // no maker: whoever may open the page changes any purchase
    return t;
}

// The same description for stays, with their own ZJ series and rights. The maker column is cleared
// here too, so the maker plays no part in who may change a stay.
common::FlatDocumentTable stayTable()
{
    common::FlatDocumentTable t;
    t.table = kStayTable;
    t.series = common::NewDocumentNumber(kStayTable, QStringLiteral("ZJ"));
    t.numbersUsedUp = FixedAssetStore::kStayNumbersUsedUp;
    t.rights = &common::rights::kAssetStay;
    t.makerColumn.clear();
    return t;
}

// Turns form text into the number that is stored or compared. Text that cannot be read becomes 0
// without a complaint, so checkPurchase or checkStay must have passed first: they refuse "abc",
// which would count as 0 here.
double numberOf(const QString& typed)
{
    return common::roundSignificant15(common::typedNumber(typed, false).value_or(0));
}

// A purchase's 金额 is money: kept to the fen, as its ledger row shows it.
double amountOf(const Purchase& p)
{
    // Rounded twice, to 15 digits by numberOf and then to two decimals, so 12.344 is stored as
    // 12.34.
    return common::roundCents(numberOf(p.amount));
}

// Whole fen make two amounts comparable with !=. 19.99 * 100 can come out a hair below 1999, and
// rounding instead of truncating still gives 1999.
qint64 cents(double amount)
{
    return std::llround(amount * 100);
}

// Refuses text that is no number first, then lets numberProblem judge the value itself. The
// caption goes into the message, and the field says which input the refusal belongs to.
std::optional<Refusal> numberFieldProblem(const QString& typed, const char* caption, const QString& field)
{
    const std::optional<double> value = common::typedNumber(typed, false);
    if (!value)
        return Refusal(FixedAssetStore::kNotANumber.arg(QString::fromUtf8(caption)), field);
    return common::numberProblem(*value, QString::fromUtf8(caption), field);
}

// Money a settlement has covered: what it marked by and what it paid.
// The bank and account a purchase keeps: only where it was paid through one.
std::pair<QString, QString> keptBank(const Purchase& p)
{
    // Works on trimmed copies that keepBankOnlyThroughBank may alter, so p stays as typed.
    // purchaseValues and moneyChanged both go through here; if just one did, a settled purchase
    // could look changed against the bank fields it was stored with.
    QString bank = platform::trimmedText(p.bank);
    QString account = platform::trimmedText(p.account);
    common::keepBankOnlyThroughBank(p.way, platform::trimmedText(p.paidFlag) == kPaid, bank, account);
    return {bank, account};
}

// Compares the stored row with what purchaseValues would write, so spaces around a text are no
// change. Invoice, name, spec, unit, quantity, price and remark are left out and stay editable
// after settlement, as long as 金额 keeps its value.
bool moneyChanged(const platform::Rows& stored, const Purchase& p)
{
    const auto [bank, account] = keptBank(p);
    const auto text = [&](const char* column) {
        return platform::trimmedText(textOf(stored.value(0, QString::fromUtf8(column))));
    };
    return cents(stored.value(0, QStringLiteral("金额")).toDouble()) != cents(amountOf(p))
           || text("付款标志") != platform::trimmedText(p.paidFlag) || text("付款方式") != platform::trimmedText(p.way)
           || text("银行") != bank || text("银行帐号") != account
           || text("供应商名称") != platform::trimmedText(p.supplier) || text("工地名称") != platform::trimmedText(p.site)
           || common::readDate(stored.value(0, QStringLiteral("日期"))) != p.date;
}

// Makes the ledger match the purchase as it is now. An unpaid purchase loses its rows, which
// covers one turned back from paid to unpaid. A paid one has its rows replaced under its number,
// so saving it twice does not enter the money twice.
void writeLedger(Db& db, const QString& number, const Purchase& p)
{
    if (platform::trimmedText(p.paidFlag) != kPaid) {
        common::removeLedgerRows(db, number);
        return;
    }
    const common::LedgerFields fields{{QStringLiteral("供应商名称"), p.supplier}, {QStringLiteral("资产名称"), p.name},
                                      {QStringLiteral("付款方式"), p.way},        {QStringLiteral("银行帐号"), p.account},
                                      {QStringLiteral("编号"), number},           {QStringLiteral("工地名称"), p.site}};
    const std::optional<common::FundFlowRow> row =
        common::writerRow(names::window::kFixedAssets, p.date, amountOf(p), fields);
    common::replaceLedgerRows(db, number, {*row});
}

// The values follow the column order shared by the INSERT and UPDATE in savePurchase, and the
// caller appends the number last. A value added here needs its column at the same place in both
// statements, or the later values shift into the wrong columns.
QVariantList purchaseValues(const Purchase& p)
{
    const auto [bank, account] = keptBank(p);
    return {p.date,
            platform::trimmedText(p.invoice),
            platform::trimmedText(p.supplier),
            platform::trimmedText(p.name),
            platform::trimmedText(p.spec),
            platform::trimmedText(p.unit),
            numberOf(p.quantity),
            numberOf(p.price),
            amountOf(p),
            platform::trimmedText(p.paidFlag),
            platform::trimmedText(p.way),
            platform::trimmedText(p.remark),
            bank,
            account,
            platform::trimmedText(p.site)};
}

// 状态 and 已提折旧 of a purchase from its stays as they now stand.
void recountPurchase(Db& db, const QString& asset)
{
    if (asset.isEmpty())
        return;
    // Two sums in one pass: the count of open stays, and the depreciation saved with closed ones.
    // One open stay and two closed ones with 300 and 200 give 状态 1 and 已提折旧 500. With no stays
    // left both sums are NULL, read as 0, which resets the purchase.
    const platform::Rows figures = db.query(
        QStringLiteral("SELECT SUM(CASE WHEN 出场日期 IS NULL THEN 1 ELSE 0 END), "
                       "SUM(CASE WHEN 出场日期 IS NULL THEN 0 ELSE 折旧额 END) FROM 固定资产折旧表 WHERE 资产编号 = ?"),
        {asset});
    const bool open = figures.at(0, 0).toInt() > 0;
    const double booked = common::roundSignificant15(figures.at(0, 1).toDouble());
    db.exec(QStringLiteral("UPDATE 固定资产管理表 SET 状态 = ?, 已提折旧 = ? WHERE 编号 = ?"), {open ? 1 : 0, booked, asset});
}

// The purchases a stay touches, locked in the order of their numbers.
void lockPurchases(Db& db, const QString& oldAsset, const QString& newAsset)
{
    // The set both sorts the numbers and drops a duplicate. With one fixed order, a save moving a
    // stay from purchase A to B and another moving one from B to A cannot each hold the row the
    // other waits for.
    std::set<QString> numbers;
    for (const QString& n : {oldAsset, newAsset})
        if (!n.isEmpty())
            numbers.insert(n);
    for (const QString& n : numbers)
        db.lockRow(kPurchaseTable, QStringLiteral("编号"), n);
}

// Units of the purchase in open stays other than `exceptStay`.
double unitsAtSites(Db& db, const QString& asset, const QString& exceptStay)
{
    // The stay being saved is left out because its stored units are about to be replaced.
    // Otherwise saving an unchanged stay of 4 units out of 4 bought would find 4 in use and 4 more
    // wanted.
    return db
        .scalar(QStringLiteral("SELECT SUM(数量) FROM 固定资产折旧表 WHERE 资产编号 = ? AND 出场日期 IS NULL AND 编号 <> ?"),
                {asset, exceptStay.isEmpty() ? QStringLiteral("") : exceptStay})
        .toDouble();
}

// The fewest units a purchase may have: what its open stays hold together,
// and what any one stay, open or closed, held.
double unitsInStays(Db& db, const QString& asset)
{
    const platform::Rows rows = db.query(
        QStringLiteral("SELECT COALESCE(SUM(CASE WHEN 出场日期 IS NULL THEN 数量 ELSE 0 END), 0), COALESCE(MAX(数量), 0) "
                       "FROM 固定资产折旧表 WHERE 资产编号 = ?"),
        {asset});
    // Open stays of 3 and 4 units and a closed one of 9 give max(7, 9) = 9.
    return rows.isEmpty() ? 0 : std::max(rows.at(0, 0).toDouble(), rows.at(0, 1).toDouble());
}

// An open stay takes units from what is not at another site; a closed one
// held its units once, and no stay holds more than were bought (the
// purchase could never be saved again under it).
void ensureUnitsFree(Db& db, const Stay& s, const QString& number)
{
    // Must run after lockPurchases, so that another stay save on the same purchase cannot take the
    // units between this count and the write.
    const QVariant bought =
        db.scalar(QStringLiteral("SELECT 数量 FROM 固定资产管理表 WHERE 编号 = ?"), {platform::trimmedText(s.asset)});
    if (!bought.isValid())
        throw Refused(FixedAssetStore::kUnknownAsset, AF::kAsset);
    const double units = numberOf(s.quantity);
    // The 1e-9 absorbs floating-point error in fractional units: 0.1 + 0.2 comes out slightly
    // above 0.3 and must still fit into 0.3 bought.
    if (units > bought.toDouble() + 1e-9)
        throw Refused(FixedAssetStore::kMoreThanBought.arg(common::plainNumber(bought.toDouble())), AF::kQuantity);
    // With 10 bought and 6 in other open stays, an open stay of 5 makes 11 and is refused, while a
    // closed stay of 5 passes. The dereference relies on checkStay having refused an exit that
    // cannot be read.
    if (!common::optionalDate(s.exit)->isValid()
        && unitsAtSites(db, platform::trimmedText(s.asset), number) + units > bought.toDouble() + 1e-9)
        throw Refused(FixedAssetStore::kAllInUse, AF::kQuantity);
}

// Values in the column order of both statements in saveStay, with the number appended by the
// caller.
QVariantList stayValues(const Stay& s)
{
    const QDate exit = *common::optionalDate(s.exit);
    double depreciation = numberOf(s.depreciation);
    // A typed 折旧额 wins over the formula. Left blank with an exit date, 2 units at 1.5 a day from 1
    // to 11 March store 2 × 1.5 × 10 = 30. An open stay gets no computed figure here, since its
    // cost still grows with the days.
    if (common::isBlank(s.depreciation) && exit.isValid())
        depreciation = closedStayDepreciation(numberOf(s.quantity), numberOf(s.dailyRate), s.entry, exit);
    return {platform::trimmedText(s.site),  platform::trimmedText(s.asset),
            platform::trimmedText(s.name),  platform::trimmedText(s.spec),
            platform::trimmedText(s.unit),  numberOf(s.quantity),
            numberOf(s.dailyRate),          s.entry,
            common::dateValue(exit),        depreciation,
            platform::trimmedText(s.remark)};
}

} // namespace

// Gives an empty text when no product can be formed from the two inputs, so there is nothing to
// propose.
QString proposedAmount(const QString& quantity, const QString& price)
{
    return common::productText(quantity, price).value_or(QString());
}

namespace {

// Every empty field named at once, the focus on the first of them.
std::optional<Refusal> emptyPurchaseFields(const Purchase& p)
{
    // The order here sets the order of captions in the message and which field gets the focus.
    // With 数量 and 单位 both blank, the message names 数量、单位 and the focus goes to 数量.
    const std::tuple<const QString*, const char*, const QString*> required[] = {
        {&p.spec, "规格", &AF::kSpec},           {&p.quantity, "数量", &AF::kQuantity},
        {&p.price, "单价", &AF::kPrice},         {&p.amount, "金额", &AF::kAmount},
        {&p.supplier, "供应商", &AF::kSupplier}, {&p.name, "资产名称", &AF::kName},
        {&p.unit, "单位", &AF::kUnit}};
    QStringList empty;
    const QString* first = nullptr;
    for (const auto& [text, caption, field] : required) {
        if (!common::isBlank(*text))
            continue;
        empty << QString::fromUtf8(caption);
        if (!first)
            first = field;
    }
    if (!first)
        return std::nullopt;
    return Refusal(FixedAssetStore::kEmptyField.arg(empty.join(QStringLiteral("、"))), *first);
}

// A supplier typed by hand must be one the page lists, a supplier of
// machinery and equipment; a stored purchase whose supplier left the list
// keeps it while it is not changed.
void ensureSupplierRegistered(Db& db, const common::StoredDocument& stored, const Purchase& p)
{
    const QString supplier = platform::trimmedText(p.supplier);
    if (!stored.isNew() && platform::trimmedText(textOf(stored.rows.value(0, QStringLiteral("供应商名称")))) == supplier)
        return;
    // The same filter as machinerySuppliers, so a name taken from that list passes here unless the
    // supplier has changed in between.
    if (!db.scalar(QStringLiteral("SELECT 1 FROM 原材料供应商 WHERE 供应商名称 = ? AND") + kMachinerySupplier
                       + QStringLiteral(" LIMIT 1"),
                   {supplier})
             .isValid())
        throw Refused(FixedAssetStore::kUnknownSupplier, AF::kSupplier);
}

} // namespace

// Returns the first problem found, or nothing when the form may be saved. Emptiness comes first,
// so the number checks further down are not reached with a blank 数量, 单价 or 金额. It works on the
// typed values; what depends on stored rows, such as the supplier list and the units in stays, is
// checked inside savePurchase's transaction.
std::optional<Refusal> FixedAssetStore::checkPurchase(const Purchase& p)
{
    if (auto problem = emptyPurchaseFields(p))
        return problem;
    // An unpaid purchase may leave 付款方式 blank.
    if (platform::trimmedText(p.paidFlag) == kPaid && common::isBlank(p.way))
        return Refusal(kNoWay, AF::kWay);
    // A purchase paid by cheque or draft goes under its account in the bank
    // journal: one with no account would be missing there.
    if (auto problem = common::missingBankProblem(p.way, platform::trimmedText(p.paidFlag) == kPaid, p.bank, p.account,
                                                  AF::kBank, AF::kAccount))
        return problem;
    // Measured after trimming, so spaces at either end do not count towards the 100 characters.
    if (common::characterCount(platform::trimmedText(p.remark)) > 100)
        return Refusal(kRemarkTooLong, AF::kRemark);
    if (auto problem = common::paidFlagProblem(p.paidFlag, AF::kPaidFlag))
        return problem;
    // Tested before dateProblem so that a missing date gets its own message.
    if (!p.date.isValid())
        return Refusal(kNoDate, AF::kDate);
    if (auto problem = common::dateProblem(p.date, QStringLiteral("购置日期"), AF::kDate))
        return problem;
    for (const auto& [typed, caption, field] : {std::tuple{&p.quantity, "数量", &AF::kQuantity},
                                                std::tuple{&p.price, "单价", &AF::kPrice},
                                                std::tuple{&p.amount, "金额", &AF::kAmount}})
        if (auto problem = numberFieldProblem(*typed, caption, *field))
            return problem;
    using common::TextField;
    return common::firstTextProblem(
        {TextField{p.invoice, "发票号码", 30, "invoice"}, TextField{p.supplier, "供应商", 30, "supplier"},
         TextField{p.name, "资产名称", 30, "name"}, TextField{p.spec, "规格", 20, "spec"},
         TextField{p.unit, "单位", 20, "unit"}, TextField{p.way, "付款方式", 10, "way"},
         TextField{p.bank, "银行", 50, "bank"}, TextField{p.account, "银行帐号", 50, "account"},
         TextField{p.site, "工地名称", 50, "site"}, TextField{p.remark, "备注", 100, "remark"}});
}

// Stops at the first problem like checkPurchase, but reports one blank field at a time with a
// common message, and the refusal's field tells which one. A blank 折旧额 is accepted because
// stayValues works it out for a closed stay.
std::optional<Refusal> FixedAssetStore::checkStay(const Stay& s)
{
    const std::pair<const QString*, const QString*> required[] = {
        {&s.spec, &AF::kSpec}, {&s.unit, &AF::kUnit},   {&s.quantity, &AF::kQuantity}, {&s.dailyRate, &AF::kDailyRate},
        {&s.site, &AF::kSite}, {&s.asset, &AF::kAsset}, {&s.name, &AF::kName}};
    for (const auto& [text, field] : required)
        if (common::isBlank(*text))
            return Refusal(kStayEmptyField, *field);
    // There are three outcomes: no value for text that is no date, an invalid QDate for a blank
    // field, meaning the units are still at the site, and a valid date for a closed stay.
    const std::optional<QDate> exit = common::optionalDate(s.exit);
    if (!exit)
        return Refusal(kBadExit, AF::kExit);
    if (common::characterCount(platform::trimmedText(s.remark)) > 100)
        return Refusal(kRemarkTooLong, AF::kRemark);
    if (!s.entry.isValid())
        return Refusal(kNoEntry, AF::kEntry);
    if (auto problem = common::dateProblem(s.entry, QStringLiteral("进场日期"), AF::kEntry))
        return problem;
    if (exit->isValid()) {
        if (auto problem = common::dateProblem(*exit, QStringLiteral("出场日期"), AF::kExit))
            return problem;
        // An exit on the day of entry passes and counts 0 days; an earlier one would make
        // closedStayDepreciation negative.
        if (*exit < s.entry)
            return Refusal(kExitBeforeEntry, AF::kExit);
    }
    for (const auto& [typed, caption, field] : {std::tuple{&s.quantity, "数量", &AF::kQuantity},
                                                std::tuple{&s.dailyRate, "日折旧额", &AF::kDailyRate}})
        if (auto problem = numberFieldProblem(*typed, caption, *field))
            return problem;
    // An open stay of -3 units would lower the sum in unitsAtSites by 3 and so let other stays
    // take more than was bought.
    if (numberOf(s.quantity) <= 0)
        return Refusal(kStayWithoutUnits, AF::kQuantity);
    if (!common::isBlank(s.depreciation))
        if (auto problem = numberFieldProblem(s.depreciation, "折旧额", AF::kDepreciation))
            return problem;
    using common::TextField;
    return common::firstTextProblem(
        {TextField{s.site, "工地名称", 50, "site"}, TextField{s.asset, "资产编号", 30, "asset"},
         TextField{s.name, "资产名称", 50, "name"}, TextField{s.spec, "规格", 50, "spec"},
         TextField{s.unit, "单位", 20, "unit"}, TextField{s.remark, "备注", 100, "remark"}});
}

// Saves and removals ask for the same Register action, each before its transaction starts.
std::optional<Refusal> FixedAssetStore::missingRight(const common::StoreRights& rights) const
{
    return common::rightRefusal(db_, session_, rights, common::StoreAction::Register);
}

// Reads the whole table in one query and turns each row into form texts. booked, inUse and settled
// sit beside the purchase instead of in it, because savePurchase does not take them from the form.
// Sorting by 状态 puts purchases without an open stay first.
std::vector<ListedPurchase> FixedAssetStore::purchases()
{
    const platform::Rows rows =
        db_.query(QStringLiteral("SELECT * FROM 固定资产管理表 ORDER BY 状态, 编号"));
    const std::map<QString, QString> versions = common::documentVersions(rows);
    std::vector<ListedPurchase> list;
    for (int r = 0; r < rows.size(); ++r) {
        const auto value = [&](const char* column) { return rows.value(r, QString::fromUtf8(column)); };
        const auto text = [&](const char* column) { return platform::trimmedText(textOf(value(column))); };
        ListedPurchase l;
        Purchase& p = l.purchase;
        p.number = text("编号");
        // The version has to come back with a save or removal, where documents.open receives it
        // together with the number.
        p.version = versions.count(p.number) ? versions.at(p.number) : QString();
        p.date = common::readDate(value("日期"));
        p.invoice = text("票据号码");
        p.supplier = text("供应商名称");
        p.name = text("资产名称");
        p.spec = text("规格");
        p.unit = text("单位");
        p.quantity = common::fieldText(value("数量"));
        p.price = common::fieldText(value("单价"));
        p.amount = common::fieldText(value("金额"));
        p.paidFlag = text("付款标志");
        p.way = text("付款方式");
        p.bank = text("银行");
        p.account = text("银行帐号");
        p.site = text("工地名称");
        p.remark = text("备注");
        l.booked = value("已提折旧").toDouble();
        l.inUse = value("状态").toInt() == 1;
        l.settled = value("结算标志").toInt() != 0;
        list.push_back(l);
    }
    return list;
}

std::vector<Stay> FixedAssetStore::stays()
{
    const platform::Rows rows = db_.query(QStringLiteral("SELECT * FROM 固定资产折旧表 ORDER BY 编号"));
    const std::map<QString, QString> versions = common::documentVersions(rows);
    std::vector<Stay> list;
    for (int r = 0; r < rows.size(); ++r) {
        const auto value = [&](const char* column) { return rows.value(r, QString::fromUtf8(column)); };
        const auto text = [&](const char* column) { return platform::trimmedText(textOf(value(column))); };
        Stay s;
        s.number = text("编号");
        s.version = versions.count(s.number) ? versions.at(s.number) : QString();
        s.site = text("工地名称");
        s.asset = text("资产编号");
        s.name = text("资产名称");
        s.spec = text("规格");
        s.unit = text("单位");
        s.quantity = common::fieldText(value("数量"));
        s.dailyRate = common::fieldText(value("日折旧额"));
        s.entry = common::readDate(value("进场日期"));
        // Ten characters hold a yyyy-MM-dd date, so a time part behind it is cut off. Unlike the
        // entry, the exit stays text, the form in which checkStay and stayValues read it.
        s.exit = common::fieldText(value("出场日期")).left(10);
        s.depreciation = common::fieldText(value("折旧额"));
        s.remark = text("备注");
        list.push_back(s);
    }
    return list;
}

// Uses the server's date, not the local clock. The number a purchase is stored under is the one
// documents.open gives at save, so take it from the SaveOutcome.
QString FixedAssetStore::previewPurchaseNumber()
{
    return common::nextNumber(db_, purchaseTable().series, db_.serverToday());
}

QString FixedAssetStore::previewStayNumber()
{
    return common::nextNumber(db_, stayTable().series, db_.serverToday());
}

// Inside the transaction the order is open, lock, check, write the row, then ledger and payables.
// The checks come before the row is written and compare against stored.rows, which holds the
// purchase as it was before this save.
SaveOutcome FixedAssetStore::savePurchase(const Purchase& p)
{
    if (auto refusal = missingRight(common::rights::kAssetPurchase))
        return SaveOutcome::refused(*refusal);
    if (auto refusal = checkPurchase(p))
        return SaveOutcome::refused(*refusal);
    return common::saveInTransaction(db_, [&] {
        common::FlatDocuments documents(db_, session_, purchaseTable());
        common::WriteScope scope{platform::trimmedText(p.site), AF::kSite, true};
        // Updated in place: a settlement's marks point at the row's 行ID.
        const common::StoredDocument stored =
            documents.open(p.number, p.version, scope, {}, common::FlatDocuments::Purpose::Update);
        if (!stored.isNew()) {
            // A stay being saved holds the row: its units are counted as stored.
            db_.lockRow(kPurchaseTable, QStringLiteral("编号"), stored.number);
            const double inStays = common::roundSignificant15(unitsInStays(db_, stored.number));
            // Only units lowered below what the stays hold are refused: a stay
            // stored earlier with more units than were bought leaves the rest
            // of its purchase (a remark, an invoice number) open to change.
            const double units = numberOf(p.quantity);
            // With 8 units in stays, lowering 10 to 7 is refused. A purchase stored with 5 may be
            // saved again with 5, but not with 4.
            const double before = stored.rows.value(0, QStringLiteral("数量")).toDouble();
            if (units < inStays - 1e-9 && units < before - 1e-9)
                throw Refused(kBelowUnitsInStays.arg(common::plainNumber(inStays)), AF::kQuantity);
        }
        ensureSupplierRegistered(db_, stored, p);
        // A new purchase has no settlement yet, so moneyChanged is not asked about it.
        const bool settled = !stored.isNew() && stored.rows.value(0, QStringLiteral("结算标志")).toInt() != 0;
        if (settled && moneyChanged(stored.rows, p))
            throw Refused(kSettledMoney, AF::kAmount);
        // The INSERT starts 已提折旧, 状态 and 结算标志 at 0. The UPDATE leaves all three out:
        // recountPurchase maintains the first two from the stays, and overwriting the third would
        // lose the settlement's mark.
        if (stored.isNew()) {
            db_.exec(QStringLiteral("INSERT INTO 固定资产管理表(日期, 票据号码, 供应商名称, 资产名称, 规格, 单位, 数量, 单价, "
                                    "金额, 付款标志, 付款方式, 备注, 银行, 银行帐号, 工地名称, 编号, 已提折旧, 状态, 结算标志) "
                                    "VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, 0, 0, 0)"),
                     purchaseValues(p) << stored.number);
        } else {
            db_.exec(QStringLiteral("UPDATE 固定资产管理表 SET 日期 = ?, 票据号码 = ?, 供应商名称 = ?, 资产名称 = ?, 规格 = ?, "
                                    "单位 = ?, 数量 = ?, 单价 = ?, 金额 = ?, 付款标志 = ?, 付款方式 = ?, 备注 = ?, 银行 = ?, "
                                    "银行帐号 = ?, 工地名称 = ? WHERE 编号 = ?"),
                     purchaseValues(p) << stored.number);
        }
        // What a settlement paid stays in the books under the settlement.
        if (!settled)
            writeLedger(db_, stored.number, p);
        // The former supplier is taken from the row as it was, the new one from the form, so
        // moving an unpaid purchase from one supplier to another marks both. A purchase that is
        // now paid adds nothing to mark for the new one.
        materials::markSupplierPayables(db_, stored.rows, QStringLiteral("供应商名称"));
        if (platform::trimmedText(p.paidFlag) != kPaid)
            materials::markSupplierPayables(db_, p.supplier, p.site);
        return SaveOutcome::done(stored.number);
    });
}

// The refusals sit in the callback given to documents.open, where throwing stops the removal. A
// settled purchase stays, and so does one that any stay names, open or closed, since that stay
// would point at a number that is gone.
WriteOutcome FixedAssetStore::removePurchase(const QString& number, const QString& version)
{
    if (auto refusal = missingRight(common::rights::kAssetPurchase))
        return WriteOutcome::refused(*refusal);
    return common::writeInTransaction(db_, [&]() -> QStringList {
        common::FlatDocuments documents(db_, session_, purchaseTable());
        const common::StoredDocument stored = documents.open(
            number, version, {},
            [](Db& db, const QString& n) {
                // A stay being saved holds the row: wait for it, then look.
                db.lockRow(kPurchaseTable, QStringLiteral("编号"), n);
                // Read again under the lock instead of taken from the window's list, which may be
                // out of date by now.
                if (db.scalar(QStringLiteral("SELECT 结算标志 FROM 固定资产管理表 WHERE 编号 = ?"), {n}).toInt() != 0)
                    throw Refused(kSettledDelete);
                if (db.scalar(QStringLiteral("SELECT 1 FROM 固定资产折旧表 WHERE 资产编号 = ? LIMIT 1"), {n}).isValid())
                    throw Refused(kNamedByStay);
                common::removeLedgerRows(db, n);
            },
            common::FlatDocuments::Purpose::Delete);
        // stored.rows still holds the purchase as it was opened, which names the supplier to mark.
        materials::markSupplierPayables(db_, stored.rows, QStringLiteral("供应商名称"));
        return {};
    });
}

// Saves the stay, then brings the purchases it touches up to date. Both happen in one transaction,
// so 状态 and 已提折旧 do not drift from the stays if a later step fails.
SaveOutcome FixedAssetStore::saveStay(const Stay& s)
{
    if (auto refusal = missingRight(common::rights::kAssetStay))
        return SaveOutcome::refused(*refusal);
    if (auto refusal = checkStay(s))
        return SaveOutcome::refused(*refusal);
    return common::saveInTransaction(db_, [&] {
        common::FlatDocuments documents(db_, session_, stayTable());
        const common::StoredDocument stored =
            documents.open(s.number, s.version, {platform::trimmedText(s.site), AF::kSite}, {},
                           common::FlatDocuments::Purpose::Update);
        // The purchase the stay named until now. It may differ from the one on the form, and then
        // it gives its units back.
        const QString oldAsset = stored.isNew()
                                     ? QString()
                                     : platform::trimmedText(textOf(stored.rows.value(0, QStringLiteral("资产编号"))));
        lockPurchases(db_, oldAsset, platform::trimmedText(s.asset));
        // Runs under the locks just taken. Without them, two saves could each see the same 4 free
        // units and both take them.
        ensureUnitsFree(db_, s, stored.number);
        if (stored.isNew())
            db_.exec(QStringLiteral("INSERT INTO 固定资产折旧表(工地名称, 资产编号, 资产名称, 规格, 单位, 数量, 日折旧额, "
                                    "进场日期, 出场日期, 折旧额, 备注, 编号) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)"),
                     stayValues(s) << stored.number);
        else
            db_.exec(QStringLiteral("UPDATE 固定资产折旧表 SET 工地名称 = ?, 资产编号 = ?, 资产名称 = ?, 规格 = ?, 单位 = ?, "
                                    "数量 = ?, 日折旧额 = ?, 进场日期 = ?, 出场日期 = ?, 折旧额 = ?, 备注 = ? WHERE 编号 = ?"),
                     stayValues(s) << stored.number);
        // Has to follow the write, because it sums the stays as stored. For a new stay oldAsset is
        // empty and the call returns at once; for a stay moved to another purchase, both the old
        // and the new one are recounted.
        recountPurchase(db_, oldAsset);
        if (oldAsset != platform::trimmedText(s.asset))
            recountPurchase(db_, platform::trimmedText(s.asset));
        return SaveOutcome::done(stored.number);
    });
}

// No form values need checking, as a stay may be removed whether open or closed. Its units and any
// depreciation booked for it leave the purchase through the recount.
WriteOutcome FixedAssetStore::removeStay(const QString& number, const QString& version)
{
    if (auto refusal = missingRight(common::rights::kAssetStay))
        return WriteOutcome::refused(*refusal);
    return common::writeInTransaction(db_, [&]() -> QStringList {
        common::FlatDocuments documents(db_, session_, stayTable());
        const common::StoredDocument stored =
            documents.open(number, version, {}, {}, common::FlatDocuments::Purpose::Delete);
        // Taken from the row as opened, since the caller passes just the stay's number and
        // version.
        const QString asset = platform::trimmedText(textOf(stored.rows.value(0, QStringLiteral("资产编号"))));
        lockPurchases(db_, asset, {});
        recountPurchase(db_, asset);
        return {};
    });
}

// Tells what an asset number stands for and how many of its units are at no site; nothing comes
// back for an unknown number. No lock is taken, so the figure is a hint, and ensureUnitsFree
// decides again at save.
std::optional<FreeUnits> FixedAssetStore::freeUnits(const QString& assetNumber)
{
    const platform::Rows rows = db_.query(
        QStringLiteral("SELECT 资产名称, 规格, 单位, 数量 FROM 固定资产管理表 WHERE 编号 = ?"), {platform::trimmedText(assetNumber)});
    if (rows.isEmpty())
        return std::nullopt;
    // No stay is excepted, so when an open stay is being edited its own units count as in use. 10
    // bought with open stays of 6 and 3 leave 1. The result is negative if the stays hold more
    // than was bought.
    const double free = rows.at(0, 3).toDouble() - unitsAtSites(db_, platform::trimmedText(assetNumber), QString());
    return FreeUnits{platform::trimmedText(textOf(rows.at(0, 0))), platform::trimmedText(textOf(rows.at(0, 1))),
                     platform::trimmedText(textOf(rows.at(0, 2))), common::roundSignificant15(free)};
}

QStringList FixedAssetStore::assetNumbers()
{
    return db_.query(QStringLiteral("SELECT 编号 FROM 固定资产管理表 ORDER BY 编号")).texts();
}

// Sorted by the supplier's 编号, not by name.
QStringList FixedAssetStore::machinerySuppliers()
{
    return db_.query(QStringLiteral("SELECT 供应商名称 FROM 原材料供应商 WHERE") + kMachinerySupplier
                     + QStringLiteral(" ORDER BY 编号"))
        .texts();
}

// Copies one stored purchase into a work table and returns the table's name. The copy is made from
// the database, so changes not yet saved in the form do not appear in it.
QString FixedAssetStore::fillPurchaseVoucher(const QString& number)
{
    // Without this test an unknown number would produce a table with no rows; Refused is thrown
    // instead, and the caller has to catch it.
    if (!db_.scalar(QStringLiteral("SELECT 1 FROM 固定资产管理表 WHERE 编号 = ?"), {platform::trimmedText(number)}).isValid())
        throw Refused(kNotStored);
    common::WorkTable table(db_, session_);
    table.createAsSelect(QStringLiteral("SELECT ") + kPurchaseColumns + QStringLiteral(" FROM 固定资产管理表 WHERE 编号 = ?"),
                         {platform::trimmedText(number)});
    return table.name();
}

// Works like fillPurchaseVoucher, on the stay table and the columns in kStayColumns. For an open
// stay 折旧额 is the figure saved with it, not the cost up to today.
QString FixedAssetStore::fillStayVoucher(const QString& number)
{
    if (!db_.scalar(QStringLiteral("SELECT 1 FROM 固定资产折旧表 WHERE 编号 = ?"), {platform::trimmedText(number)}).isValid())
        throw Refused(kNotStored);
    common::WorkTable table(db_, session_);
    table.createAsSelect(QStringLiteral("SELECT ") + kStayColumns + QStringLiteral(" FROM 固定资产折旧表 WHERE 编号 = ?"),
                         {platform::trimmedText(number)});
    return table.name();
}

} // namespace assets
