/*
 * Keeps three registers: suppliers, their transport tools and their material prices. Adding and
 * changing first check the typed record, then open a transaction that tests the user's right
 * before any row is written; changes and deletes also take a lock and refuse a row that differs
 * from the version the user saw. Suppliers are numbered across their whole table, tools and prices
 * within one supplier, so a tool or price is identified by its number and its supplier's number
 * together. Many other tables refer to a supplier by name, which is why a change never alters the
 * name. Writes that affect what a supplier is owed mark the accounts concerned in the same
 * transaction.
 */
#include "suppliers/supplier_records_store.h"

#include "common/flat_document.h"
#include "common/messages.h"
#include "common/number_format.h"
#include "common/rounding.h"
#include "common/session.h"
#include "common/store_rights.h"
#include "common/store_transaction.h"
#include "common/text_checks.h"
#include "materials/owed_amounts.h"
#include "materials/purchase_contract_account.h"
#include "platform/db/db.h"

#include <tuple>

namespace suppliers {

namespace {

// A change or delete refuses a row changed since it was shown.
const QString kSuppliers = QStringLiteral("原材料供应商");
// The key conditions serve both for reading a version and for the stale check. Their placeholders
// are bound in order: for kRowKey the row's number first, then the supplier's.
const QString kSupplierKey = QStringLiteral("编号 = ?");
const QString kTools = QStringLiteral("运输工具表");
const QString kPrices = QStringLiteral("材料价格表");
const QString kRowKey = QStringLiteral("编号 = ? AND 供应商编号 = ?");

// A supplier is known by his name: his 编号 is no number the user types or looks for.
QString supplierToldAs(const QString& name)
{
    return QStringLiteral("供应商 %1").arg(platform::trimmedText(name));
}

// Who writes: a store built without a user is nobody, who holds no right.
const common::Session& writer(const common::Session* session)
{
    // Static because the function returns a reference, which has to stay valid after the call.
    static const common::Session nobody;
    return session ? *session : nobody;
}

} // namespace


using common::Refusal;
using common::SaveOutcome;
using common::WriteOutcome;
using platform::Db;
using platform::Rows;

// Writes one character per kind, in the order of the ticks: the first two ticked give "11000".
// suppliersOfCategory() searches by these positions, so the order and the length of five must stay
// as they are.
QString kindsText(const std::array<bool, 5>& ticked)
{
    QString text;
    for (bool on : ticked)
        text += on ? QLatin1Char('1') : QLatin1Char('0');
    return text;
}

// The way back from the stored text to ticks. The index is cast to SupplierKind, so the enum's
// values 0 to 4 must follow the order kindsText() writes.
std::array<bool, 5> kindTicks(const QString& kinds)
{
    std::array<bool, 5> ticks{};
    for (int i = 0; i < 5; ++i)
        ticks[size_t(i)] = materials::hasKind(kinds, materials::SupplierKind(i));
    return ticks;
}

// For "11000" it joins the first two captions with 、; with no kind ticked the result is empty.
QString kindNames(const QString& kinds)
{
    const std::array<bool, 5> ticks = kindTicks(kinds);
    QStringList names;
    for (int i = 0; i < 5; ++i)
        if (ticks[size_t(i)])
            names << kKindCaptions.at(i);
    return names.join(QStringLiteral("、"));
}

// Throws instead of returning a refusal, so the tool and price saves that call it inside their
// transaction can use the number directly. The caller names the field, since each form has its own
// supplier box.
int requireSupplier(Db& db, const QString& name, const QString& field)
{
    const QVariant number =
        db.scalar(QStringLiteral("SELECT 编号 FROM 原材料供应商 WHERE 供应商名称 = ?"), {platform::trimmedText(name)});
    if (!number.isValid() || number.isNull())
        throw common::Refused(SupplierStore::kGone, field);
    return number.toInt();
}

namespace {

// The highest number of the table (within one supplier when given) plus one,
// read inside the save's transaction after the numbering lock.
int nextNumber(Db& db, const QString& table, std::optional<int> supplier)
{
    // A whole table's numbering locks under a key of its own (an empty key
    // would bind as NULL and lock nothing).
    db.lockDocument(table, supplier ? QString::number(*supplier) : QStringLiteral("编号"));
    // A table name cannot be bound as a parameter, so it is put into the SQL text; the callers
    // here pass fixed literals. Only the supplier's number is bound.
    const QString sql = QStringLiteral("SELECT MAX(编号) FROM %1").arg(table)
                        + (supplier ? QStringLiteral(" WHERE 供应商编号 = ?") : QString());
    const QVariant max = db.scalar(sql, supplier ? QVariantList{*supplier} : QVariantList{});
    // MAX over no rows is NULL, so the first number is 1; a highest number of 7 gives 8. Gaps
    // below the highest are not filled, but deleting the highest row frees its number.
    return (max.isNull() ? 0 : max.toInt()) + 1;
}

// Takes no lock and reserves nothing: add() draws the real number through nextNumber(). A name
// that matches no supplier finds no rows and gives 1, just like a supplier without entries.
int previewIn(Db& db, const QString& table, const QString& supplierName)
{
    const QVariant max = db.scalar(
        QStringLiteral("SELECT MAX(a.编号) FROM %1 a, 原材料供应商 b WHERE b.编号 = a.供应商编号 AND b.供应商名称 = ?")
            .arg(table),
        {platform::trimmedText(supplierName)});
    return (max.isNull() ? 0 : max.toInt()) + 1;
}

// The order is that of the INSERT columns after 编号. change() picks values out by position, with
// the kinds at 0, the name at 1 and the limit at 7, so a value added or moved here must be
// followed there.
QVariantList supplierValues(const SupplierRecord& r)
{
    return {kindsText(r.kinds),
            platform::trimmedText(r.name),
            platform::trimmedText(r.contact),
            platform::trimmedText(r.position),
            platform::trimmedText(r.postcode),
            platform::trimmedText(r.phone),
            platform::trimmedText(r.address),
            common::typedFigure(r.limit),
            platform::trimmedText(r.bank),
            platform::trimmedText(r.account),
            r.costed ? 1 : 0};
}

// Covers the text fields only; kinds and limit are tested in check(). Fields other than the name
// share the key "other".
std::optional<Refusal> supplierTextProblem(const SupplierRecord& r)
{
    using common::TextField;
    return common::firstTextProblem({TextField{r.name, "供应商名称", 25, "name"},
                                     TextField{r.contact, "法人(联系人)", 30, "other"},
                                     TextField{r.position, "法人(联系人)职务", 30, "other"},
                                     TextField{r.postcode, "邮政编号", 20, "other"},
                                     TextField{r.phone, "联系电话", 30, "other"},
                                     TextField{r.address, "地址", 100, "other"},
                                     TextField{r.bank, "银行名称", 30, "other"},
                                     TextField{r.account, "帐号", 30, "other"}});
}

// Documents and registers that name a supplier, by the column they name it in.
struct Reference {
    const char* table;
    const char* column;
};
// Each table uses its own column for the supplier's name, for instance 乙方 in the contracts. A new
// table that stores supplier names has to be added here, or remove() will delete a supplier it
// still mentions.
constexpr Reference kReferences[] = {
    {"材料入库表", "姓名"},       {"大材直进直出表", "姓名"},   {"零星材料入库表", "姓名"},
    {"零星材料直进直出表", "姓名"}, {"固定资产管理表", "供应商名称"}, {"设备租赁表", "供应商名称"},
    {"租赁明细表", "姓名"},       {"运力明细表", "姓名"},       {"供应商帐目明细", "姓名"},
    {"供应商结算表", "姓名"},     {"供销合同表", "乙方"},
};

// Tools and prices point to the supplier by number, the tables in kReferences by name, so both
// forms are tested. SELECT 1 gives a valid value as soon as one row exists, and the first hit ends
// the search.
bool referenced(Db& db, int number, const QString& name)
{
    for (const char* table : {"运输工具表", "材料价格表"})
        if (db.scalar(QStringLiteral("SELECT 1 FROM %1 WHERE 供应商编号 = ?").arg(QString::fromUtf8(table)), {number})
                .isValid())
            return true;
    for (const Reference& ref : kReferences)
        if (db.scalar(QStringLiteral("SELECT 1 FROM %1 WHERE %2 = ?")
                          .arg(QString::fromUtf8(ref.table), QString::fromUtf8(ref.column)),
                      {name})
                .isValid())
            return true;
    return false;
}

// His kinds and limit are the terms of every account of his: the payables
// at each site where he holds anything, and his purchase contracts, whose
// deliveries count by his kinds. Marked old and new alike (his name, which
// finds them, never changes).
void markTermsChanged(Db& db, const QString& supplier)
{
    // Runs inside the caller's transaction, so the marks and the changed terms are committed or
    // dropped together.
    materials::markSupplierPayablesEverywhere(db, supplier);
    materials::markPurchaseContracts(
        db, db.query(QStringLiteral("SELECT 编号 FROM 供销合同表 WHERE 乙方 = ?"), {platform::trimmedText(supplier)}).texts(0));
}

} // namespace

// ---- suppliers ----

std::optional<Refusal> SupplierStore::check(SupplierRecord& r)
{
    // Besides checking, this fills in defaults in the record it is given, which is why add() and
    // change() work on their own copy. The order of the tests decides which problem the user hears
    // about first.
    const auto& k = r.kinds;
    if (!k[0] && !k[1] && !k[2] && !k[3] && !k[4])
        return Refusal(kNoKind, supplier_field::kKinds);
    // The first three kinds may be combined freely, while rental and haulage each stand alone:
    // "11000" passes, "10010" is refused here and "00011" by the next test.
    if ((k[0] || k[1] || k[2]) && (k[3] || k[4]))
        return Refusal(kGoodsWithServices, supplier_field::kKinds);
    if (k[3] && k[4])
        return Refusal(kRentalWithHaulage, supplier_field::kKinds);
    if (common::isBlank(r.name))
        return Refusal(kNoName, supplier_field::kName);
    // A blank contact takes the supplier's name and a blank limit becomes 100, so neither is
    // refused for being empty.
    if (common::isBlank(r.contact))
        r.contact = platform::trimmedText(r.name);
    if (common::isBlank(r.limit))
        r.limit = QStringLiteral("100");
    const QString limit = platform::trimmedText(r.limit);
    if (!common::typedNumber(limit, false))
        return Refusal(kLimitNotNumber, supplier_field::kLimit);
    // Counts characters, not size: "99.5" has four and passes, "99.55" has five and is refused.
    if (limit.size() > 4)
        return Refusal(kLimitTooLong, supplier_field::kLimit);
    // Runs last so that it also measures a contact just copied from the name.
    return supplierTextProblem(r);
}

Rows SupplierStore::supplierList()
{
    return db_.query(QStringLiteral("SELECT 编号, 类别, 供应商名称 FROM 原材料供应商 ORDER BY 编号"));
}

namespace {
// Shared by records(), record() and search(), so their rows have the same twelve columns in the
// same order. The trailing space is needed because WHERE or ORDER BY is appended directly.
const QString kSupplierColumns = QStringLiteral(
    "SELECT 编号, 类别, 供应商名称, 姓名, 法人职务, 邮政编号, 电话, 地址, 付款限额, 银行, 银行帐号, 核算标志 "
    "FROM 原材料供应商 ");
}

Rows SupplierStore::records()
{
    return db_.query(kSupplierColumns + QStringLiteral("ORDER BY 编号"));
}

Rows SupplierStore::record(int number)
{
    return db_.query(kSupplierColumns + QStringLiteral("WHERE 编号 = ?"), {number});
}

Rows SupplierStore::search(const QString& keyword)
{
    // The ESCAPE character has to agree with the one likeContains() uses in its pattern; change
    // the two together.
    return db_.query(kSupplierColumns + QStringLiteral("WHERE 供应商名称 LIKE ? ESCAPE '!' ORDER BY 编号"),
                     {platform::likeContains(platform::trimmedText(keyword))});
}

// Shows the likely next number without a lock. Two users may see the same one; add() settles the
// real number under the numbering lock.
int SupplierStore::previewNumber()
{
    const QVariant max = db_.scalar(QStringLiteral("SELECT MAX(编号) FROM 原材料供应商"));
    return (max.isNull() ? 0 : max.toInt()) + 1;
}

QString SupplierStore::kindsOf(const QString& name)
{
    return materials::supplierKinds(db_, name);
}

// Unlike requireSupplier(), an unknown name is a normal answer here: add() uses it to find out
// whether the name is still free.
std::optional<int> SupplierStore::numberOf(const QString& name)
{
    const QVariant number =
        db_.scalar(QStringLiteral("SELECT 编号 FROM 原材料供应商 WHERE 供应商名称 = ?"), {platform::trimmedText(name)});
    if (!number.isValid() || number.isNull())
        return std::nullopt;
    return number.toInt();
}

// Takes the record by value because check() writes defaults into it. The check comes before the
// transaction, so a typing mistake costs no lock.
SaveOutcome SupplierStore::add(SupplierRecord record)
{
    if (auto refusal = check(record))
        return SaveOutcome::refused(*refusal);
    return common::saveInTransaction(db_, [&] {
        common::ensureRight(db_, writer(session_), common::rights::kSuppliers, common::StoreAction::Register);
        // The numbering lock also serialises two workstations adding the
        // same name: the second sees the first's row.
        const int number = nextNumber(db_, QStringLiteral("原材料供应商"), std::nullopt);
        if (numberOf(record.name))
            return SaveOutcome::refused(Refusal(kNameTaken, supplier_field::kName));
        // The number plus the eleven values from supplierValues() fill the twelve placeholders in
        // order.
        QVariantList values{number};
        values += supplierValues(record);
        db_.exec(QStringLiteral("INSERT INTO 原材料供应商(编号, 类别, 供应商名称, 姓名, 法人职务, 邮政编号, 电话, 地址, "
                                "付款限额, 银行, 银行帐号, 核算标志) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)"),
                 values);
        // Rows that named him before he was registered now count by his terms.
        markTermsChanged(db_, record.name);
        return SaveOutcome::done(QString::number(number)).toldBy(supplierToldAs(record.name));
    });
}

// Updates everything but the name and the number. The stored terms are compared with the new ones
// to decide whether accounts have to be marked.
SaveOutcome SupplierStore::change(SupplierRecord record)
{
    if (auto refusal = check(record))
        return SaveOutcome::refused(*refusal);
    return common::saveInTransaction(db_, [&] {
        common::ensureRight(db_, writer(session_), common::rights::kSuppliers, common::StoreAction::Register);
        // The lock comes before the read, so the name, kinds and limit compared below are still
        // the stored ones when the update runs.
        db_.lockRow(QStringLiteral("原材料供应商"), QStringLiteral("编号"), record.number);
        // A missing row is answered with kGone before the version is compared, so a deleted
        // supplier is not reported as merely changed.
        const Rows stored =
            db_.query(QStringLiteral("SELECT 供应商名称, 类别, 付款限额 FROM 原材料供应商 WHERE 编号 = ?"), {record.number});
        if (stored.isEmpty())
            return SaveOutcome::refused(Refusal(kGone, supplier_field::kName));
        common::refuseStaleRecord(db_, kSuppliers, kSupplierKey, {record.number}, record.version);
        // The name is how documents find the supplier: it never changes here.
        record.name = platform::textOf(stored.at(0, 0));
        // Has to follow the line that puts the stored name back, or the list would carry the typed
        // one.
        QVariantList values = supplierValues(record);
        // A lower limit or a kind no longer ticked lowers what he is owed
        // wherever he was paid.
        const QVariant storedLimit = stored.at(0, 2);
        // Compares the kinds as text and the limit as a number, so a limit retyped as "80.0" over
        // a stored 80 is no change. A stored NULL limit counts as changed, since the record now
        // always brings a figure.
        const bool owedChanges = values.at(0).toString() != platform::trimmedText(platform::textOf(stored.at(0, 1)))
                                 || storedLimit.isNull() || values.at(7).toDouble() != storedLimit.toDouble();
        // The UPDATE does not set the name, so its value is dropped, which moves the limit from
        // position 7 to 6. The number is added at the end for the WHERE clause.
        values.removeAt(1);
        values += record.number;
        // The terms are written only when they change, and then every
        // account they decide is marked; his phone number changes none.
        if (owedChanges) {
            db_.exec(QStringLiteral("UPDATE 原材料供应商 SET 类别 = ?, 姓名 = ?, 法人职务 = ?, 邮政编号 = ?, 电话 = ?, "
                                    "地址 = ?, 付款限额 = ?, 银行 = ?, 银行帐号 = ?, 核算标志 = ? WHERE 编号 = ?"),
                     values);
            markTermsChanged(db_, record.name);
        } else {
            // The limit at 6 goes before the kinds at 0; the other way round, everything would
            // shift by one and the bank would be dropped in place of the limit.
            values.removeAt(6);
            values.removeAt(0);
            db_.exec(QStringLiteral("UPDATE 原材料供应商 SET 姓名 = ?, 法人职务 = ?, 邮政编号 = ?, 电话 = ?, "
                                    "地址 = ?, 银行 = ?, 银行帐号 = ?, 核算标志 = ? WHERE 编号 = ?"),
                     values);
        }
        return SaveOutcome::done(QString::number(record.number)).toldBy(supplierToldAs(record.name));
    });
}

// Uses the same table and key condition as the stale checks in change() and remove(), so that the
// two versions can be compared.
QString SupplierStore::version(int number)
{
    return common::recordVersion(db_, kSuppliers, kSupplierKey, {number});
}

// The tests run under the row lock in a fixed order: the supplier exists, the row is as the user
// saw it, and nothing refers to it. Only then is it deleted.
WriteOutcome SupplierStore::remove(int number, const QString& version)
{
    return common::writeInTransaction(db_, [&]() -> WriteOutcome {
        common::ensureRight(db_, writer(session_), common::rights::kSuppliers, common::StoreAction::Delete);
        db_.lockRow(QStringLiteral("原材料供应商"), QStringLiteral("编号"), number);
        const QVariant name = db_.scalar(QStringLiteral("SELECT 供应商名称 FROM 原材料供应商 WHERE 编号 = ?"), {number});
        if (!name.isValid())
            return WriteOutcome::refused(Refusal(kGone));
        common::refuseStaleRecord(db_, kSuppliers, kSupplierKey, {number}, version);
        // Searches with the name as stored, not as shown on a screen, because the other tables are
        // matched by exactly that text.
        if (referenced(db_, number, platform::textOf(name)))
            return WriteOutcome::refused(Refusal(kInUse));
        // Nothing names him: no account of his is left to change.
        common::markAccounts(db_, materials::supplierPayables(), {});
        common::markAccounts(db_, materials::purchaseContractAccount(), {});
        db_.exec(QStringLiteral("DELETE FROM 原材料供应商 WHERE 编号 = ?"), {number});
        return WriteOutcome::done();
    });
}

// ---- transport tools ----

std::optional<Refusal> ToolStore::check(const ToolRecord& r)
{
    // Name, plate and load are required and are reported in this order. The price is left out, so
    // a blank one is not refused here. The supplier has a message of its own and is tested after
    // them.
    const std::tuple<const QString*, QString, const char*> required[] = {{&r.name, tool_field::kName, "运输工具名称"},
                                                                         {&r.plate, tool_field::kPlate, "车牌号"},
                                                                         {&r.load, tool_field::kLoad, "标准货载量"}};
    for (const auto& [text, field, caption] : required)
        if (common::isBlank(*text))
            return Refusal(common::emptyFieldMessage(QString::fromUtf8(caption)), field);
    if (common::isBlank(r.supplier))
        return Refusal(SupplierStore::kNoName, tool_field::kSupplier);
    using common::typedText;
    return common::typedInputProblem({typedText(r.supplier, "供应商名称", tool_field::kSupplier, 25),
                                      typedText(r.name, "运输工具名称", tool_field::kName, 20),
                                      typedText(r.plate, "车牌号", tool_field::kPlate, 15),
                                      common::typedNumberField(r.load, "标准货载", tool_field::kLoad),
                                      common::typedNumberField(r.price, "运力平均单价", QStringLiteral("price"))});
}

// Without a supplier it lists the tools of all suppliers. It sorts by supplier number first, since
// tool numbers start again at 1 for each supplier.
Rows ToolStore::list(std::optional<int> supplier)
{
    return db_.query(QStringLiteral("SELECT a.编号, b.供应商名称, a.运输工具, a.车牌号, a.标准货载, a.运力平均单价 "
                                    "FROM 运输工具表 a, 原材料供应商 b WHERE b.编号 = a.供应商编号")
                         + (supplier ? QStringLiteral(" AND a.供应商编号 = ?") : QString())
                         + QStringLiteral(" ORDER BY b.编号, a.编号"),
                     supplier ? QVariantList{*supplier} : QVariantList{});
}

int ToolStore::previewNumber(const QString& supplierName)
{
    return previewIn(db_, QStringLiteral("运输工具表"), supplierName);
}

namespace {

// Plates are checked under one lock for the whole table: two workstations
// saving the same plate for different suppliers see each other.
void refuseTakenPlate(Db& db, const QString& plate, const RowKey& self)
{
    db.lockDocument(QStringLiteral("运输工具表"), QStringLiteral("车牌号"));
    // The row being saved must not count as its own rival. Both halves of the key are needed: tool
    // 3 of supplier 5 is left out, while tool 3 of supplier 8 still counts. For a new tool the
    // pair exists nowhere yet, so nothing is left out.
    const QVariant other = db.scalar(
        QStringLiteral("SELECT 1 FROM 运输工具表 WHERE 车牌号 = ? AND NOT (编号 = ? AND 供应商编号 = ?)"),
        {platform::trimmedText(plate), self.number, self.supplier});
    if (other.isValid())
        throw common::Refused(ToolStore::kPlateTaken, tool_field::kPlate);
}

// The order suits both statements: add() puts number and supplier in front for the INSERT,
// change() puts them behind for the WHERE clause.
QVariantList toolValues(const ToolRecord& r)
{
    return {platform::trimmedText(r.name), platform::trimmedText(r.plate), common::typedFigure(r.load),
            common::typedFigure(r.price)};
}

} // namespace

SaveOutcome ToolStore::add(const ToolRecord& record)
{
    if (auto refusal = check(record))
        return SaveOutcome::refused(*refusal);
    return common::saveInTransaction(db_, [&] {
        common::ensureRight(db_, writer(session_), common::rights::kSupplierTools, common::StoreAction::Register);
        const int supplier = requireSupplier(db_, record.supplier, tool_field::kSupplier);
        // Takes the supplier's numbering lock before refuseTakenPlate() takes the lock on all
        // plates. change() takes them in the same order; reversing it in one place could leave two
        // saves waiting for each other.
        const int number = nextNumber(db_, QStringLiteral("运输工具表"), supplier);
        refuseTakenPlate(db_, record.plate, {number, supplier});
        QVariantList values{number, supplier};
        values += toolValues(record);
        db_.exec(QStringLiteral("INSERT INTO 运输工具表(编号, 供应商编号, 运输工具, 车牌号, 标准货载, 运力平均单价) "
                                "VALUES (?, ?, ?, ?, ?, ?)"),
                 values);
        return SaveOutcome::done(QString::number(number));
    });
}

SaveOutcome ToolStore::change(const RowKey& key, const ToolRecord& record)
{
    if (auto refusal = check(record))
        return SaveOutcome::refused(*refusal);
    return common::saveInTransaction(db_, [&] {
        common::ensureRight(db_, writer(session_), common::rights::kSupplierTools, common::StoreAction::Register);
        // A tool cannot move to another supplier, because the supplier's number is half of its key
        // and its own number was given within that supplier.
        if (requireSupplier(db_, record.supplier, tool_field::kSupplier) != key.supplier)
            return SaveOutcome::refused(Refusal(kOtherSupplier, tool_field::kSupplier));
        // The same lock key as in nextNumber(), so adding, changing and deleting tools of one
        // supplier wait for each other.
        db_.lockDocument(QStringLiteral("运输工具表"), QString::number(key.supplier));
        common::refuseStaleRecord(db_, kTools, kRowKey, {key.number, key.supplier}, key.version);
        refuseTakenPlate(db_, record.plate, key);
        QVariantList values = toolValues(record);
        values << key.number << key.supplier;
        const int changed = db_.exec(QStringLiteral("UPDATE 运输工具表 SET 运输工具 = ?, 车牌号 = ?, 标准货载 = ?, "
                                                    "运力平均单价 = ? WHERE 编号 = ? AND 供应商编号 = ?"),
                                     values)
                                .numRowsAffected();
        // No row matched the key any more, so the user is told the document is stale instead of
        // being shown a success.
        if (changed != 1)
            return SaveOutcome::refused(Refusal(common::kStaleDocument));
        return SaveOutcome::done(QString::number(key.number));
    });
}

QString ToolStore::version(const RowKey& key)
{
    return common::recordVersion(db_, kTools, kRowKey, {key.number, key.supplier});
}

WriteOutcome ToolStore::remove(const RowKey& key)
{
    return common::writeInTransaction(db_, [&] {
        common::ensureRight(db_, writer(session_), common::rights::kSupplierTools, common::StoreAction::Delete);
        // Locks before comparing versions, so no other save that takes this lock can change the
        // tool between the comparison and the delete.
        db_.lockDocument(QStringLiteral("运输工具表"), QString::number(key.supplier));
        common::refuseStaleRecord(db_, kTools, kRowKey, {key.number, key.supplier}, key.version);
        db_.exec(QStringLiteral("DELETE FROM 运输工具表 WHERE 编号 = ? AND 供应商编号 = ?"), {key.number, key.supplier});
        return QStringList{};
    });
}

// ---- prices ----

std::optional<Refusal> PriceStore::check(PriceRecord& r)
{
    // The category is required although 材料价格表 does not store it: rentQuestion() and carryRent()
    // need it to recognise rented material.
    const std::tuple<const QString*, QString, const char*> required[] = {
        {&r.category, price_field::kCategory, "材料大类"},
        {&r.supplier, price_field::kSupplier, "供应商名称"},
        {&r.name, price_field::kName, "品名"},
        {&r.spec, price_field::kSpec, "规格"}};
    for (const auto& [text, field, caption] : required)
        if (common::isBlank(*text))
            return Refusal(common::emptyFieldMessage(QString::fromUtf8(caption)), field);
    if (r.price.isEmpty())
        return Refusal(kNoPrice, price_field::kPrice);
    // A blank remark is stored as 无, which is why the record is passed by reference and not const.
    if (common::isBlank(r.remark))
        r.remark = QStringLiteral("无");
    using common::typedText;
    return common::typedInputProblem({typedText(r.supplier, "供应商名称", price_field::kSupplier, 25),
                                      typedText(r.name, "品名", price_field::kName, 30),
                                      typedText(r.spec, "规格", price_field::kSpec, 30),
                                      typedText(r.remark, "备注", QStringLiteral("remark"), 30),
                                      typedText(r.unit, "单位", QStringLiteral("unit"), 8),
                                      common::typedNumberField(r.price, "单位平均价格", price_field::kPrice)});
}

// MIN keeps the subquery to one value when the catalogue holds the same 品名 and 规格 several times.
// Without a catalogue entry the category is NULL, but the price is still listed.
Rows PriceStore::list(std::optional<int> supplier)
{
    // The category comes from the catalogue: one grouped lookup, not one per row.
    return db_.query(
        QStringLiteral("SELECT a.编号, b.供应商名称, "
                       "(SELECT MIN(c.类别) FROM 材料规格表 c WHERE c.品名 = a.品名 AND c.规格 = a.规格) AS 材料大类, "
                       "a.品名, a.规格, a.单位平均价格, a.备注, a.单位 "
                       "FROM 材料价格表 a, 原材料供应商 b WHERE b.编号 = a.供应商编号")
            + (supplier ? QStringLiteral(" AND a.供应商编号 = ?") : QString()) + QStringLiteral(" ORDER BY b.编号, a.编号"),
        supplier ? QVariantList{*supplier} : QVariantList{});
}

int PriceStore::previewNumber(const QString& supplierName)
{
    return previewIn(db_, QStringLiteral("材料价格表"), supplierName);
}

// Finds the suppliers whose kinds text has a 1 at the category's position. The list must therefore
// keep the order of the kinds; an unknown category gives an empty list without a query.
QStringList PriceStore::suppliersOfCategory(const QString& category)
{
    static const QStringList categories = {QStringLiteral("大材"), QStringLiteral("零星材料"), QStringLiteral("机械设备"),
                                           kRentedCategory, QStringLiteral("运输")};
    const int position = int(categories.indexOf(category));
    if (position < 0)
        return {};
    // An underscore matches exactly one character. The second category gives "_1___", which finds
    // "11000" and "01000" but not "10000".
    QString pattern = QStringLiteral("_____");
    pattern[position] = QLatin1Char('1');
    return db_.query(QStringLiteral("SELECT DISTINCT 供应商名称 FROM 原材料供应商 WHERE 类别 LIKE ? ORDER BY 供应商名称"),
                     {pattern})
        .texts();
}

// Asks whether a new price for rented material should also reach the lessor's open lease lines.
// Nothing comes back when the material is not rented, the user has already answered, or no open
// line exists. Otherwise the save stops with the question and has to be called again with the
// answers.
std::optional<SaveOutcome> PriceStore::rentQuestion(const PriceRecord& record, const common::Answers& answers)
{
    if (platform::trimmedText(record.category) != kRentedCategory || answers.answered)
        return std::nullopt;
    // COALESCE makes a line whose settlement flag is NULL count as open. carryRent() uses the same
    // condition, so the question appears just when there are lines it could change.
    const QVariant lines = db_.scalar(
        QStringLiteral("SELECT 1 FROM 租赁明细表 WHERE 姓名 = ? AND 品名 = ? AND COALESCE(结算标志, 0) = 0"),
        {platform::trimmedText(record.supplier), platform::trimmedText(record.name)});
    if (!lines.isValid())
        return std::nullopt;
    common::Question question;
    question.id = kCarryRentQuestion;
    question.text = kCarryRent;
    // Answering no does not stop the save: the price is stored and carryRent() leaves the lease
    // lines alone.
    question.noRefusesSave = false;
    return SaveOutcome::needsAnswers({question});
}

// Settled lines keep the rent they were settled at.
void PriceStore::carryRent(const PriceRecord& record, const common::Answers& answers)
{
    // Needs an explicit yes. Having been asked is not enough, so an answer of no ends here.
    if (platform::trimmedText(record.category) != kRentedCategory || !answers.yes.contains(kCarryRentQuestion))
        return;
    // Used for the update and for the query after it, so the sites marked are those of the lines
    // just changed. The update does not touch the columns tested, so the same lines match both
    // times.
    const QString openLines = QStringLiteral(" WHERE 姓名 = ? AND 品名 = ? AND COALESCE(结算标志, 0) = 0");
    const QVariantList lessorAndName{platform::trimmedText(record.supplier), platform::trimmedText(record.name)};
    // The rent is bound first because its placeholder in SET stands before the two in the WHERE
    // clause.
    db_.exec(QStringLiteral("UPDATE 租赁明细表 SET 日租金 = ?") + openLines,
             QVariantList{common::typedFigure(record.price)} + lessorAndName);
    // A lower rent lowers what the lessor is owed at every site it reaches.
    // Read after the update, the lines it changed are all there.
    materials::markSupplierPayables(db_, db_.query(QStringLiteral("SELECT DISTINCT 姓名, 工地名称 FROM 租赁明细表") + openLines, lessorAndName),
                                    QStringLiteral("姓名"));
}

namespace {
// Follows the column order of both the INSERT, after number and supplier, and the UPDATE, before
// them. The category is left out, as the table has no column for it.
QVariantList priceValues(const PriceRecord& r)
{
    return {platform::trimmedText(r.name), platform::trimmedText(r.spec), common::typedFigure(r.price),
            platform::trimmedText(r.remark), platform::trimmedText(r.unit)};
}

// One price per supplier, 品名 and 规格: another row of the supplier (any
// but `except`, the row being changed) with the same material refuses.
bool priceListed(Db& db, int supplier, const PriceRecord& record, std::optional<int> except)
{
    QString sql = QStringLiteral("SELECT 1 FROM 材料价格表 WHERE 供应商编号 = ? AND 品名 = ? AND 规格 = ?");
    QVariantList params{supplier, platform::trimmedText(record.name), platform::trimmedText(record.spec)};
    // change() passes its own number, without which a price saved with unchanged material would be
    // refused as a duplicate of itself. add() passes nothing, because its row does not exist yet.
    if (except) {
        sql += QStringLiteral(" AND 编号 <> ?");
        params << *except;
    }
    return db.scalar(sql, params).isValid();
}
} // namespace

SaveOutcome PriceStore::add(PriceRecord record, const common::Answers& answers)
{
    if (auto refusal = check(record))
        return SaveOutcome::refused(*refusal);
    // Asked before the transaction opens, so no lock is held while the user thinks about the
    // answer.
    if (auto question = rentQuestion(record, answers))
        return *question;
    return common::saveInTransaction(db_, [&] {
        common::ensureRight(db_, writer(session_), common::rights::kSupplierPrices, common::StoreAction::Register);
        const int supplier = requireSupplier(db_, record.supplier, price_field::kSupplier);
        // Numbering locks the supplier's prices: the check below holds until the commit.
        const int number = nextNumber(db_, QStringLiteral("材料价格表"), supplier);
        if (priceListed(db_, supplier, record, std::nullopt))
            return SaveOutcome::refused(Refusal(kDuplicate, price_field::kName));
        // Placed after the duplicate test, so a price that is refused has not already altered any
        // rents.
        carryRent(record, answers);
        QVariantList values{number, supplier};
        values += priceValues(record);
        db_.exec(QStringLiteral("INSERT INTO 材料价格表(编号, 供应商编号, 品名, 规格, 单位平均价格, 备注, 单位) "
                                "VALUES (?, ?, ?, ?, ?, ?, ?)"),
                 values);
        return SaveOutcome::done(QString::number(number));
    });
}

// Follows the steps of add(), but keeps the number and also requires that the supplier is the same
// and the row is as the user saw it.
SaveOutcome PriceStore::change(const RowKey& key, PriceRecord record, const common::Answers& answers)
{
    if (auto refusal = check(record))
        return SaveOutcome::refused(*refusal);
    if (auto question = rentQuestion(record, answers))
        return *question;
    return common::saveInTransaction(db_, [&] {
        common::ensureRight(db_, writer(session_), common::rights::kSupplierPrices, common::StoreAction::Register);
        // The price belongs to the supplier in its key; a different name in the form is refused,
        // not treated as a move.
        if (requireSupplier(db_, record.supplier, price_field::kSupplier) != key.supplier)
            return SaveOutcome::refused(Refusal(kOtherSupplier, price_field::kSupplier));
        // The same key add() locks through nextNumber(), so no other save can enter the same
        // material for this supplier between the duplicate test and the commit.
        db_.lockDocument(QStringLiteral("材料价格表"), QString::number(key.supplier));
        common::refuseStaleRecord(db_, kPrices, kRowKey, {key.number, key.supplier}, key.version);
        if (priceListed(db_, key.supplier, record, key.number))
            return SaveOutcome::refused(Refusal(kDuplicate, price_field::kName));
        carryRent(record, answers);
        QVariantList values = priceValues(record);
        // Number first, then supplier, to match the order of the placeholders in the WHERE clause.
        values << key.number << key.supplier;
        const int changed = db_.exec(QStringLiteral("UPDATE 材料价格表 SET 品名 = ?, 规格 = ?, 单位平均价格 = ?, 备注 = ?, "
                                                    "单位 = ? WHERE 编号 = ? AND 供应商编号 = ?"),
                                     values)
                                .numRowsAffected();
        // Zero rows means the price is no longer there under this key; it is refused as stale, not
        // reported as saved.
        if (changed != 1)
            return SaveOutcome::refused(Refusal(common::kStaleDocument));
        return SaveOutcome::done(QString::number(key.number));
    });
}

// Identifies the row by number and supplier together, since the number alone occurs once for each
// supplier that has so many prices.
QString PriceStore::version(const RowKey& key)
{
    return common::recordVersion(db_, kPrices, kRowKey, {key.number, key.supplier});
}

// Deletes the price row alone. Rents carried from it to lease lines earlier stay as they are, and
// no account is marked.
WriteOutcome PriceStore::remove(const RowKey& key)
{
    return common::writeInTransaction(db_, [&] {
        common::ensureRight(db_, writer(session_), common::rights::kSupplierPrices, common::StoreAction::Delete);
        db_.lockDocument(QStringLiteral("材料价格表"), QString::number(key.supplier));
        common::refuseStaleRecord(db_, kPrices, kRowKey, {key.number, key.supplier}, key.version);
        db_.exec(QStringLiteral("DELETE FROM 材料价格表 WHERE 编号 = ? AND 供应商编号 = ?"), {key.number, key.supplier});
        return QStringList{};
    });
}

} // namespace suppliers
