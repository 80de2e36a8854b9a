#include "common/stock_posting.h"

#include "common/catalogue_lookups.h"
#include "common/rounding.h"
#include "common/row_ids.h"
#include "platform/db/sql_dialect.h"
#include "common/text_checks.h"
#include "platform/db/db.h"

#include <QMap>
#include <algorithm>
#include <cmath>
#include <map>
#include <set>
#include <tuple>

using platform::Db;
using platform::DbError;
using platform::Rows;

namespace common {

namespace {

const QString kStockTable = QStringLiteral("材料规格表");
const QString kIdColumn = QStringLiteral("编号");

// A null QString would be bound as NULL and then match nothing. A text is
// compared with the rows read as it is bound (trimmedText).
QString text(const QString& value)
{
    return value.isNull() ? QStringLiteral("") : platform::trimmedText(value);
}

// ---------------------------------------------------------------- keys

// What identifies the stock row of a line.
struct StockKey {
    int store = 0;
    QString category;
    QString name;
    QString spec;
    bool bySubclass = false;
    QString subclass;   // '' for none; only with bySubclass

    auto tied() const { return std::tie(store, category, name, spec, bySubclass, subclass); }
    bool operator<(const StockKey& other) const { return tied() < other.tied(); }
};

QString unknownStoreText(const StockLine& line)
{
    return line.subclass ? line.storeName + QStringLiteral("不存在，请检查！")
                         : line.storeName + QStringLiteral("系统不存在此库房，请检查！");
}

// Store numbers by trimmed name, all names of a save looked up in one
// statement before the first line needs one. A name the save has read
// already (its write scope check) is taken as read: a store's number is the
// lowest registered under its name.
class StoreNumbers {
public:
    explicit StoreNumbers(Db& db, KnownStores known = {}) : db_(db), known_(std::move(known)) {}

    void lookUp(const std::vector<StockLine>& first, const std::vector<StockLine>& second = {})
    {
        QStringList names;
        for (const std::vector<StockLine>* lines : {&first, &second})
            for (const StockLine& line : *lines) {
                const QString name = text(line.storeName);
                if (numbers_.contains(name) || names.contains(name))
                    continue;
                if (!known_.lookedUp(name))
                    names << name;
                else if (const QList<int> registered = known_.numbers(name); !registered.isEmpty())
                    numbers_.insert(name, *std::min_element(registered.cbegin(), registered.cend()));
            }
        for (qsizetype at = 0; at < names.size(); at += qsizetype(kNamesPerQuery)) {
            const QStringList batch = names.mid(at, qsizetype(kNamesPerQuery));
            QVariantList params;
            for (const QString& name : batch)
                params << name;
            const Rows rows = db_.query(
                QStringLiteral("SELECT 名称, MIN(编号) FROM 库房信息表 WHERE 编号 IS NOT NULL AND 名称 IN (") +
                    platform::placeholders(batch.size()) + QStringLiteral(") GROUP BY 名称"),
                params);
            for (int i = 0; i < rows.size(); ++i)
                numbers_.insert(rows.at(i, 0).toString(), rows.at(i, 1).toInt());
        }
    }

    int of(const StockLine& line) const
    {
        const auto known = numbers_.constFind(text(line.storeName));
        if (known == numbers_.constEnd())
            throw Refused(unknownStoreText(line));
        return *known;
    }

private:
    static constexpr size_t kNamesPerQuery = 200;
    Db& db_;
    KnownStores known_;
    QMap<QString, int> numbers_;
};

StockKey keyOf(const StockLine& line, const StoreNumbers& stores)
{
    StockKey key;
    key.store = stores.of(line);
    key.category = text(line.category);
    key.name = text(line.name);
    key.spec = text(line.spec);
    key.bySubclass = line.subclass.has_value();
    key.subclass = key.bySubclass ? text(*line.subclass) : QStringLiteral("");
    return key;
}

QString materialText(const StockLine& line)
{
    return line.name + u' ' + line.spec;
}

// The rows of the key, lowest number first. Without a sub-class the key may
// match rows of several sub-classes; that is refused rather than guessed.
QString ambiguousRowText(const StockLine& line, int count)
{
    return QStringLiteral("%1在库房%2中有%3条库存记录（二级类别不同），无法确定记入哪一条，"
                          "请在原材料参数设置中核实！")
        .arg(materialText(line), platform::trimmedText(line.storeName))
        .arg(count);
}

// A stock row as the save found it: its number, its sub-class and what it
// holds.
struct FoundRow {
    QVariant id;
    QString subclass;
    QVariant quantity;
    QVariant amount;
    QVariant price;
};
using Material = std::tuple<int, QString, QString, QString>;   // store, category, name, spec
using FoundRows = std::map<Material, std::vector<FoundRow>>;

std::vector<FoundRow> rowsMatching(const FoundRows& found, const StockKey& key)
{
    std::vector<FoundRow> matching;
    const auto rows = found.find(Material{key.store, key.category, key.name, key.spec});
    if (rows == found.end())
        return matching;
    for (const FoundRow& row : rows->second)
        if (!key.bySubclass || row.subclass == key.subclass)
            matching.push_back(row);
    return matching;
}

enum class Lock { No, ForUpdate };

// Values per statement stay well under the backends' limits on bound values:
// a stocktake may count thousands of materials.
constexpr size_t kKeysPerQuery = 200;
constexpr size_t kIdsPerQuery = 500;

const QString kRowColumns =
    QStringLiteral("SELECT 编号, 库房编号, 类别, 品名, 规格, COALESCE(类别2, ''), 数量, 金额, 单位平均价格 FROM 材料规格表 WHERE ");

// The same columns of the rows a key list finds (its WITH clause first).
const QString kKeyedRowColumns =
    QStringLiteral("SELECT s.编号, s.库房编号, s.类别, s.品名, s.规格, COALESCE(s.类别2, ''), s.数量, s.金额, s.单位平均价格 "
                   "FROM 键 k JOIN 材料规格表 s ON s.品名 = k.品名 AND s.规格 = k.规格 AND s.库房编号 = k.库房编号");

// A locking clause for the stock rows alone: the keys are no table to lock.
QString lockedTable(const QString& lockingClause)
{
    return lockingClause.isEmpty() ? QString() : lockingClause + QStringLiteral(" OF s");
}

// Adds the rows read to `found`, each row once (two keys of one material
// with different sub-classes read the same rows).
void collect(FoundRows& found, std::set<qlonglong>& seen, const Rows& rows)
{
    for (int i = 0; i < rows.size(); ++i) {
        if (!seen.insert(rows.at(i, 0).toLongLong()).second)
            continue;
        const Material material{rows.at(i, 1).toInt(), rows.at(i, 2).toString(), rows.at(i, 3).toString(),
                                rows.at(i, 4).toString()};
        found[material].push_back({rows.at(i, 0), rows.at(i, 5).toString(), rows.at(i, 6), rows.at(i, 7),
                                   rows.at(i, 8)});
    }
}

// The candidate rows of the keys, in batches of keys; `lockingClause`
// locks them as read.
FoundRows readRows(Db& db, const std::vector<StockKey>& keys, const QString& lockingClause = {})
{
    FoundRows found;
    std::set<qlonglong> seen;
    // The keys travel as one bound text, in the order of the stock index
    // (品名, 规格, 库房编号): a hundred ORed conditions took the server longer
    // to plan than the save took to write its lines. They are joined, not
    // matched by a row-value IN: SQLite searches an IN by its first two
    // columns only and reads every store's row of each material.
    const QString keyed = QStringLiteral("WITH 键(品名, 规格, 库房编号) AS (%1) ")
                              .arg(db.dialect().jsonRowsSelect({QStringLiteral("VARCHAR"), QStringLiteral("VARCHAR"),
                                                                QStringLiteral("INTEGER")}));
    for (size_t first = 0; first < keys.size(); first += kKeysPerQuery) {
        const size_t last = std::min(keys.size(), first + kKeysPerQuery);
        std::vector<QVariantList> batch;
        for (size_t i = first; i < last; ++i)
            batch.push_back({keys[i].name, keys[i].spec, keys[i].store});
        collect(found, seen, db.query(keyed + kKeyedRowColumns + QStringLiteral(" ORDER BY s.编号") + lockedTable(lockingClause),
                                      {platform::jsonRows(batch)}));
    }
    return found;
}

// The same rows locked, in one global order: every save locks its rows by
// ascending row number, batch after batch, so no two saves ever wait for
// each other in a circle. The values are read again under the lock.
FoundRows lockRows(Db& db, const FoundRows& candidates)
{
    std::vector<qlonglong> ids;
    for (const auto& [material, rows] : candidates)
        for (const FoundRow& row : rows)
            ids.push_back(row.id.toLongLong());
    std::sort(ids.begin(), ids.end());
    FoundRows locked;
    std::set<qlonglong> seen;
    for (size_t first = 0; first < ids.size(); first += kIdsPerQuery) {
        const size_t last = std::min(ids.size(), first + kIdsPerQuery);
        QVariantList params;
        for (size_t i = first; i < last; ++i)
            params << ids[i];
        const QString marks = platform::placeholders(params.size());
        collect(locked, seen,
                db.query(kRowColumns + QStringLiteral("编号 IN (") + marks + QStringLiteral(") ORDER BY 编号") +
                             db.lockingClause(),
                         params));
    }
    return locked;
}

// The stock rows of every key of a save, read together (one query per
// line made a long receipt slow) and matched here, lowest number first.
// Inside the save they are locked, so what they hold stays theirs until the
// commit. Without a sub-class a key may match rows of several sub-classes;
// that is refused rather than guessed.
std::vector<std::vector<FoundRow>> rowsOf(Db& db, const std::vector<StockKey>& keys,
                                          const std::vector<const StockLine*>& lines, Lock lock)
{
    const bool rowLocks = lock == Lock::ForUpdate && !db.dialect().writeLockTakenAtBegin();
    FoundRows rows;
    if (rowLocks && keys.size() <= kKeysPerQuery) {
        // One read locks them all, in the order of their numbers: the rows
        // are locked as the sorted result passes.
        rows = readRows(db, keys, db.lockingClause());
    } else {
        rows = readRows(db, keys);
        if (rowLocks)
            rows = lockRows(db, rows);
    }
    std::vector<std::vector<FoundRow>> found(keys.size());
    for (size_t i = 0; i < keys.size(); ++i) {
        found[i] = rowsMatching(rows, keys[i]);
        if (found[i].size() > 1)
            throw Refused(ambiguousRowText(*lines[i], int(found[i].size())));
    }
    return found;
}

QString createQuestion(const StockLine& line)
{
    if (line.subclass) {
        return QStringLiteral("材料库(原材料参数设置-》原材料期信息维护)在") + line.storeName + QStringLiteral("中没有:") +
               materialWithSubclass(*line.subclass, line.name, line.spec) +
               QStringLiteral("该种物资请核实！,是否让系统自动在物资库中新建该物资目录！");
    }
    return QStringLiteral("材料库(原材料参数设置-》原材料期信息维护)中没有") + line.storeName + u':' + line.name + u',' +
           line.spec + QStringLiteral("该种物资请核实！,是否让系统自动在物资库中新建该物资目录！");
}

QString missingNotice(const StockLine& line)
{
    return QStringLiteral("材料库中没有") + line.name + u',' + line.spec + QStringLiteral("该种物资请核实！");
}

// ---------------------------------------------------------------- movements

enum class AmountMove {
    Unchanged,
    ByLine,      // 金额 + the line's own amount
    AtAverage,   // 金额 + each quantity move × 单位平均价格
};

// What one line does to its row. The quantity moves are applied in order,
// as the arithmetic of each operation reads (Q0 − o + q, A0 + o×P − q×P).
struct Movement {
    bool none = false;    // the row is written unchanged
    bool count = false;   // 数量 is set, not moved
    double first = 0;
    double second = 0;
    AmountMove amount = AmountMove::Unchanged;
    double lineAmount = 0;
    bool recompute = false;
};

Movement movementOf(const StockLine& line)
{
    const bool plain = !line.subclass;
    const double q = line.quantity;
    const double o = line.oldQuantity;
    Movement m;
    switch (line.op) {
    case StockOp::Receive:
        m.first = q;
        m.amount = AmountMove::ByLine;
        m.lineAmount = line.amount;
        m.recompute = line.recalculateAverage;
        break;
    case StockOp::Requantify:
        m.first = -o;
        m.second = q;
        break;
    case StockOp::Issue:
        m.first = -q;
        m.amount = AmountMove::ByLine;
        m.lineAmount = -line.amount;
        m.recompute = true;
        break;
    case StockOp::ReviseLent:
        m.first = o;
        m.second = -q;
        m.amount = plain ? AmountMove::AtAverage : AmountMove::Unchanged;
        break;
    case StockOp::Count:
        m.count = true;
        m.first = q;
        m.amount = AmountMove::AtAverage;
        break;
    case StockOp::Lend:
    case StockOp::ReturnLent:
        if (!plain) {
            m.none = true;
            break;
        }
        m.first = line.op == StockOp::Lend ? -q : q;
        m.amount = AmountMove::AtAverage;
        break;
    }
    if (line.quantityOnly) {
        m.amount = AmountMove::Unchanged;
        m.recompute = false;
    }
    return m;
}

// The exact inverse: every move negated, the same average rule.
Movement reversed(Movement m, const StockLine& line)
{
    if (m.count)
        throw Refused(QStringLiteral("%1的盘点数量不能冲回").arg(materialText(line)));
    m.first = -m.first;
    m.second = -m.second;
    m.lineAmount = -m.lineAmount;
    return m;
}

double numberOr(const QVariant& value, double fallback)
{
    return value.isNull() ? fallback : value.toDouble();
}

// Bit-for-bit: a value that rounding moved by its last digit must be written.
bool sameNumber(const QVariant& a, const QVariant& b)
{
    if (a.isNull() || b.isNull())
        return a.isNull() == b.isNull();
    return a.toDouble() == b.toDouble();
}

QString updateFailedText(const StockLine& line)
{
    return QStringLiteral("数据表更新失败！") + materialText(line) + QStringLiteral("的库存数量或金额超出范围");
}

// A row the save has just created and cannot read back: the material was
// never in stock there, so nothing can be said to be gone.
QString rowNotCreatedText(const StockLine& line)
{
    return materialText(line) + QStringLiteral("在库房") + platform::trimmedText(line.storeName) +
           QStringLiteral("中的库存记录新建后未能读到，库存没有更新，请在原材料参数设置中核实该材料后再保存！");
}

QString reversalGoneText(const StockLine& line)
{
    return materialText(line) + QStringLiteral("在库房") + platform::trimmedText(line.storeName) +
           QStringLiteral("中的库存记录已被删除，该行原数量无法从库存中冲回，请核实！");
}

QString negativeText(const StockLine& line)
{
    return materialText(line) + QStringLiteral("数量超过库存,请核实;库存将为负数！");
}

// What a stock row holds; NULL stays NULL where the arithmetic allows.
struct StockValues {
    QVariant quantity;
    QVariant amount;
    QVariant price;
};

// The values a move gives, computed as the row's own SQL would (each
// quantity move in order, NULL average gives NULL amount), then rounded
// (15 significant digits, the average to 3 decimals). The row is locked
// and written once at the end of the posting, so a document's moves on one
// row see each other.
void applyMovement(StockValues& row, const Movement& m, const StockLine& line)
{
    // A move valued at the average needs an average.
    if (m.amount == AmountMove::AtAverage && !m.count && row.price.isNull())
        throw Refused(materialText(line) + QStringLiteral("没有单位平均价格，无法计算金额，请核实！"));
    const double average = row.price.toDouble();

    QVariant quantity = row.quantity;
    if (m.count)
        quantity = roundSignificant15(m.first);
    else if (!m.none)
        quantity = roundSignificant15(numberOr(row.quantity, 0) + m.first + m.second);

    // A quantity valued at the average is money, kept to the fen as an
    // issue's line keeps it: the value moves by what an issue of the same
    // would store.
    QVariant amount = row.amount;
    if (m.amount == AmountMove::ByLine)
        amount = roundSignificant15(numberOr(row.amount, 0) + m.lineAmount);
    else if (m.amount == AmountMove::AtAverage && m.count)
        amount = row.price.isNull() ? QVariant(QMetaType(QMetaType::Double)) : QVariant(amountAt(m.first, average));
    else if (m.amount == AmountMove::AtAverage)
        amount = roundSignificant15(numberOr(row.amount, 0) + amountAt(m.first, average) + amountAt(m.second, average));

    const double held = numberOr(quantity, 0);
    QVariant price = row.price;
    if (m.recompute && held != 0)
        price = roundAveragePrice(amount.toDouble() / held);

    const bool finite = std::isfinite(held) && (amount.isNull() || std::isfinite(amount.toDouble())) &&
                        (price.isNull() || std::isfinite(price.toDouble()));
    if (!finite)
        throw Refused(updateFailedText(line));
    row = {quantity, amount, price};
}

// Bit-for-bit: a value that rounding moved by its last digit must be written.
bool sameValues(const StockValues& a, const StockValues& b)
{
    return sameNumber(a.quantity, b.quantity) && sameNumber(a.amount, b.amount) && sameNumber(a.price, b.price);
}

// The new values of every changed row of a save in one statement (a batch
// of rows per statement, well under the backends' limits on bound values),
// whatever the number of lines: over a slow link each statement is a round
// trip. The rows are already locked.
constexpr size_t kRowsPerUpdate = 400;

struct RowWrite {
    QVariant id;
    StockValues values;
};

void writeRows(Db& db, const std::vector<RowWrite>& writes)
{
    for (size_t first = 0; first < writes.size(); first += kRowsPerUpdate) {
        const size_t last = std::min(writes.size(), first + kRowsPerUpdate);
        QStringList rows;
        QVariantList params;
        for (size_t i = first; i < last; ++i) {
            rows << QStringLiteral("(CAST(? AS INTEGER), CAST(? AS DOUBLE PRECISION), CAST(? AS DOUBLE PRECISION), "
                                   "CAST(? AS DOUBLE PRECISION))");
            const StockValues& v = writes[i].values;
            params << writes[i].id << v.quantity << v.amount << v.price;
        }
        db.exec(QStringLiteral("WITH v(行编号, 新数量, 新金额, 新均价) AS (VALUES ") + rows.join(u',') +
                    QStringLiteral(") UPDATE 材料规格表 SET 数量 = v.新数量, 金额 = v.新金额, 单位平均价格 = v.新均价 "
                                   "FROM v WHERE 材料规格表.编号 = v.行编号"),
                params);
    }
}

// ---------------------------------------------------------------- rows

// New rows at zero, keyed as their lines, in one insert whatever their
// number; each name joins the catalogue when its class (and sub-class) does
// not list it yet. Another workstation may be creating the same row: the
// unique key lets one insert win, and both then post to that row.
struct NewRow {
    StockKey key;
    const StockLine* line = nullptr;
};

void createRows(Db& db, const std::vector<NewRow>& rows)
{
    const std::vector<int> ids = nextIntegerIds(db, kStockTable, kIdColumn, int(rows.size()));
    std::vector<ListedName> names;
    constexpr size_t kRowsPerInsert = 400;
    for (size_t first = 0; first < rows.size(); first += kRowsPerInsert) {
        const size_t last = std::min(rows.size(), first + kRowsPerInsert);
        QStringList values;
        QVariantList params;
        for (size_t i = first; i < last; ++i) {
            const StockKey& key = rows[i].key;
            const QVariant subclass = key.bySubclass ? QVariant(key.subclass) : QVariant(QMetaType(QMetaType::QString));
            values << QStringLiteral("(?, ?, ?, ?, ?, 0, ?, ?, 0, ?)");
            params << ids[i] << key.category << key.name << key.spec << text(rows[i].line->unit) << key.store
                   << roundSignificant15(rows[i].line->price) << subclass;
            names.push_back({key.category, key.bySubclass ? key.subclass : QString(), key.name, !key.bySubclass});
        }
        db.exec(QStringLiteral("INSERT INTO 材料规格表(编号, 类别, 品名, 规格, 单位, 数量, 库房编号, 单位平均价格, 金额, 类别2) "
                               "VALUES %1 ON CONFLICT (库房编号, 类别, 品名, 规格, (COALESCE(类别2, ''))) DO NOTHING")
                    .arg(values.join(u',')),
                params);
    }
    listMaterialNames(db, names);
}

// One line of the save, on its way to its row.
struct Posting {
    const StockLine* line = nullptr;
    bool reverse = false;
    StockKey key;
};

struct PreparedRow {
    StockKey key;
    const StockLine* firstLine = nullptr;   // names the row in messages
    bool mayCreate = false;
    bool neededAsIs = false;   // a reversal needs the row as it was
    bool created = false;
    const StockLine* firstNewLine = nullptr;   // asks about a missing row
    int firstNewIndex = -1;
    QVariant id;
    StockValues stored;   // as read under the lock
    StockValues now;      // after the document's moves so far
};

void takeRow(PreparedRow& row, const FoundRow& found)
{
    row.id = found.id;
    row.stored = {found.quantity, found.amount, found.price};
    row.now = row.stored;
}

// The row of each key, locked, created where the user agreed. Without
// answers yet, the missing rows are collected and thrown as questions.
void findRows(Db& db, std::vector<PreparedRow>& rows, bool answered)
{
    // Every save reads (and creates) its rows in the same order, whatever its
    // lines' order; within a read the rows are locked by number.
    std::sort(rows.begin(), rows.end(), [](const PreparedRow& a, const PreparedRow& b) { return a.key < b.key; });
    std::vector<StockKey> keys;
    std::vector<const StockLine*> firstLines;
    for (const PreparedRow& row : rows) {
        keys.push_back(row.key);
        firstLines.push_back(row.firstLine);
    }
    const std::vector<std::vector<FoundRow>> existing = rowsOf(db, keys, firstLines, Lock::ForUpdate);
    std::vector<MissingStockRow> questions;
    std::vector<size_t> missing;
    for (size_t k = 0; k < rows.size(); ++k) {
        PreparedRow& row = rows[k];
        std::vector<FoundRow> found = existing[k];
        // The row a stored line once went to was deleted since (its store
        // was cleared): the document's effect cannot be taken back, so the
        // delete or edit is refused rather than leaving stock it never moved.
        if (found.empty() && row.neededAsIs)
            throw Refused(reversalGoneText(*row.firstLine));
        if (found.empty() && !answered) {
            const StockLine& line = *row.firstNewLine;
            questions.push_back({row.firstNewIndex, createQuestion(line), missingNotice(line)});
            continue;
        }
        if (found.empty() && !row.mayCreate)
            throw Refused(missingNotice(*row.firstNewLine) + u'\n' + stockCreateFailedText());
        if (found.empty()) {
            missing.push_back(k);
            continue;
        }
        takeRow(row, found.front());
    }
    if (!questions.empty()) {
        std::sort(questions.begin(), questions.end(),
                  [](const MissingStockRow& a, const MissingStockRow& b) { return a.line < b.line; });
        throw StockRowsMissing(std::move(questions));
    }
    if (missing.empty())
        return;
    // The rows the user agreed to create, made and read back under their locks at once.
    std::vector<NewRow> created;
    std::vector<StockKey> createdKeys;
    std::vector<const StockLine*> createdLines;
    for (size_t k : missing) {
        created.push_back({rows[k].key, rows[k].firstNewLine});
        createdKeys.push_back(rows[k].key);
        createdLines.push_back(rows[k].firstNewLine);
    }
    createRows(db, created);
    const std::vector<std::vector<FoundRow>> made = rowsOf(db, createdKeys, createdLines, Lock::ForUpdate);
    for (size_t m = 0; m < missing.size(); ++m) {
        PreparedRow& row = rows[missing[m]];
        if (made[m].empty())
            throw Refused(rowNotCreatedText(*row.firstLine));
        row.created = true;
        takeRow(row, made[m].front());
    }
}

StockPostingResult run(Db& db, const std::vector<StockLine>& oldLines, const std::vector<StockLine>& newLines,
                       const StockAnswers& create, const KnownStores& known)
{
    if (!db.inTransaction())
        throw DbError(QStringLiteral("库存只能在保存的事务中更新"));

    StoreNumbers stores(db, known);
    stores.lookUp(oldLines, newLines);
    std::vector<PreparedRow> rows;
    std::map<StockKey, size_t> rowOfKey;
    std::vector<Posting> postings;
    auto add = [&](const StockLine& line, bool reverse, int newIndex) {
        const StockKey key = keyOf(line, stores);
        const auto [at, isNew] = rowOfKey.try_emplace(key, rows.size());
        if (isNew) {
            PreparedRow row;
            row.key = key;
            row.firstLine = &line;
            rows.push_back(row);
        }
        PreparedRow& row = rows[at->second];
        row.mayCreate = row.mayCreate || (create && create->contains(newIndex));
        row.neededAsIs = row.neededAsIs || reverse;
        if (!reverse && !row.firstNewLine) {
            row.firstNewLine = &line;
            row.firstNewIndex = newIndex;
        }
        postings.push_back({&line, reverse, key});
    };
    for (const StockLine& line : oldLines)
        add(line, true, -1);
    for (size_t i = 0; i < newLines.size(); ++i)
        add(newLines[i], false, int(i));

    findRows(db, rows, create.has_value());
    for (size_t i = 0; i < rows.size(); ++i)
        rowOfKey[rows[i].key] = i;

    StockPostingResult result;
    std::vector<bool> announced(rows.size(), false);
    std::vector<size_t> firstSeen;   // rows in the order the document meets them
    for (const Posting& posting : postings) {
        const size_t index = rowOfKey.at(posting.key);
        PreparedRow& row = rows[index];
        if (!announced[index]) {
            announced[index] = true;
            firstSeen.push_back(index);
            if (row.created)
                result.notices << QStringLiteral("在物资库中新建该种物资成功！");
        }
        const Movement forward = movementOf(*posting.line);
        applyMovement(row.now, posting.reverse ? reversed(forward, *posting.line) : forward, *posting.line);
    }
    // An edit takes the stored lines back before it posts the new ones; only
    // what the row holds at the end is worth a warning.
    std::vector<RowWrite> writes;
    for (size_t index : firstSeen) {
        const PreparedRow& row = rows[index];
        if (!sameValues(row.now, row.stored))
            writes.push_back({row.id, row.now});
        if (numberOr(row.now.quantity, 0) < 0)
            result.notices << negativeText(*row.firstLine);
    }
    writeRows(db, writes);
    return result;
}

} // namespace

std::vector<MissingStockRow> findMissingStockRows(Db& db, const std::vector<StockLine>& lines)
{
    StoreNumbers stores(db);
    stores.lookUp(lines);
    std::vector<StockKey> keys;
    std::vector<const StockLine*> firstLines;
    std::vector<int> firstIndex;
    std::set<StockKey> seen;
    for (size_t i = 0; i < lines.size(); ++i) {
        const StockKey key = keyOf(lines[i], stores);
        if (!seen.insert(key).second)
            continue;
        keys.push_back(key);
        firstLines.push_back(&lines[i]);
        firstIndex.push_back(int(i));
    }
    const std::vector<std::vector<FoundRow>> found = rowsOf(db, keys, firstLines, Lock::No);
    std::vector<MissingStockRow> missing;
    for (size_t k = 0; k < keys.size(); ++k)
        if (found[k].empty())
            missing.push_back({firstIndex[k], createQuestion(*firstLines[k]), missingNotice(*firstLines[k])});
    return missing;
}

StockPostingResult postStockLines(Db& db, const std::vector<StockLine>& lines, const StockAnswers& create)
{
    return run(db, {}, lines, create, {});
}

StockPostingResult reverseStockLines(Db& db, const std::vector<StockLine>& lines, const KnownStores& known)
{
    return run(db, lines, {}, StockRowsToCreate{}, known);
}

StockPostingResult repostStockLines(Db& db, const std::vector<StockLine>& oldLines,
                                    const std::vector<StockLine>& newLines, const StockAnswers& create,
                                    const KnownStores& known)
{
    return run(db, oldLines, newLines, create, known);
}

QString stockCreateFailedText()
{
    return QStringLiteral("在物资库中新建该种物资失败！，请手工在原材料参数设置中设置后再操作！");
}

QString materialWithSubclass(const QString& subclass, const QString& name, const QString& spec)
{
    const QString material = name + u',' + spec;
    return common::isBlank(subclass) ? material : subclass + u',' + material;
}

std::vector<Question> stockQuestions(const std::vector<MissingStockRow>& rows)
{
    std::vector<Question> questions;
    for (const MissingStockRow& row : rows)
        questions.push_back({row.line, row.question, true, row.notice + u'\n' + stockCreateFailedText()});
    return questions;
}

} // namespace common
