#include "common/stock_posting.h"

#include "common/rounding.h"
#include "common/row_ids.h"

#include <QMap>
#include <algorithm>
#include <cmath>
#include <tuple>

using platform::Db;
using platform::DbError;
using platform::Rows;

namespace common {

namespace {

const QString kStockTable = QStringLiteral("材料规格表");
const QString kNameTable = QStringLiteral("材料品名表");
const QString kIdColumn = QStringLiteral("编号");

// A null QString would be bound as NULL and then match nothing.
QString text(const QString& value)
{
    return value.isNull() ? QStringLiteral("") : value;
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
    bool operator==(const StockKey& other) const { return tied() == other.tied(); }
};

QString unknownStoreText(const StockLine& line)
{
    return line.subclass ? line.storeName + QStringLiteral("不存在，请检查！")
                         : line.storeName + QStringLiteral("系统不存在此库房，请检查！");
}

// Store numbers by trimmed name, looked up once per save.
class StoreNumbers {
public:
    explicit StoreNumbers(Db& db) : db_(db) {}

    int of(const StockLine& line)
    {
        const QString name = text(line.storeName.trimmed());
        const auto known = numbers_.constFind(name);
        if (known != numbers_.constEnd())
            return *known;
        const QVariant number = db_.scalar(
            QStringLiteral("SELECT 编号 FROM 库房信息表 WHERE 名称 = ? AND 编号 IS NOT NULL ORDER BY 编号 LIMIT 1"), {name});
        if (!number.isValid())
            throw StockRefusal(unknownStoreText(line));
        numbers_.insert(name, number.toInt());
        return number.toInt();
    }

private:
    Db& db_;
    QMap<QString, int> numbers_;
};

StockKey keyOf(const StockLine& line, StoreNumbers& stores)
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
        .arg(materialText(line), line.storeName.trimmed())
        .arg(count);
}

QVariantList idsMatching(const Rows& rows, const StockKey& key)
{
    QVariantList ids;
    for (int i = 0; i < rows.size(); ++i) {
        const bool sameMaterial = rows.at(i, 1).toInt() == key.store && rows.at(i, 2).toString() == key.category
            && rows.at(i, 3).toString() == key.name && rows.at(i, 4).toString() == key.spec;
        if (sameMaterial && (!key.bySubclass || rows.at(i, 5).toString() == key.subclass))
            ids << rows.at(i, 0);
    }
    return ids;
}

// The stock rows of every key of a save, read in one statement and matched
// here (one query per line made a long receipt slow), lowest number first.
// Without a sub-class a key may match rows of several sub-classes; that is
// refused rather than guessed.
std::vector<QVariantList> rowsOf(Db& db, const std::vector<StockKey>& keys, const std::vector<const StockLine*>& lines)
{
    // Keys go in batches: a stocktake of thousands of lines must stay under
    // the backends' limits on bound values.
    constexpr size_t kKeysPerQuery = 200;
    std::vector<QVariantList> found(keys.size());
    for (size_t first = 0; first < keys.size(); first += kKeysPerQuery) {
        const size_t last = std::min(keys.size(), first + kKeysPerQuery);
        QStringList marks;
        QVariantList params;
        for (size_t i = first; i < last; ++i) {
            marks << QStringLiteral("(库房编号 = ? AND 品名 = ? AND 规格 = ?)");
            params << keys[i].store << keys[i].name << keys[i].spec;
        }
        const Rows rows = db.query(QStringLiteral("SELECT 编号, 库房编号, 类别, 品名, 规格, COALESCE(类别2, '') "
                                                  "FROM 材料规格表 WHERE ")
                                       + marks.join(QStringLiteral(" OR ")) + QStringLiteral(" ORDER BY 编号"),
                                   params);
        for (size_t i = first; i < last; ++i) {
            found[i] = idsMatching(rows, keys[i]);
            if (found[i].size() > 1)
                throw StockRefusal(ambiguousRowText(*lines[i], int(found[i].size())));
        }
    }
    return found;
}

QVariantList rowsOf(Db& db, const StockKey& key, const StockLine& line)
{
    return rowsOf(db, std::vector<StockKey>{key}, std::vector<const StockLine*>{&line}).front();
}

QString createQuestion(const StockLine& line)
{
    if (line.subclass) {
        return QStringLiteral("材料库(原材料参数设置-》原材料期信息维护)在") + line.storeName + QStringLiteral("中没有:") +
               *line.subclass + u',' + line.name + u',' + line.spec +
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
        throw StockRefusal(QStringLiteral("%1的盘点数量不能冲回").arg(materialText(line)));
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

QString rowGoneText(const StockLine& line)
{
    return materialText(line) + QStringLiteral("在库房") + line.storeName.trimmed() +
           QStringLiteral("中的库存记录已不存在，无法更新库存，请核实！");
}

// Moves the row by one statement relative to what it holds, so nothing
// read earlier is written back; then rounds what came back (15 significant
// digits, the average to 3 decimals) and stores that, still under the lock
// the update holds. Returns the negative-stock warning, if any.
QString applyMovement(Db& db, const QVariant& rowId, const Movement& m, const StockLine& line)
{
    const QString number = QStringLiteral("CAST(? AS DOUBLE PRECISION)");
    QString set;
    QVariantList params;
    if (m.none) {
        set = QStringLiteral("数量 = 数量");
    } else if (m.count) {
        set = QStringLiteral("数量 = ") + number;
        params << m.first;
    } else {
        set = QStringLiteral("数量 = COALESCE(数量, 0) + %1 + %1").arg(number);
        params << m.first << m.second;
    }
    if (m.amount == AmountMove::ByLine) {
        set += QStringLiteral(", 金额 = COALESCE(金额, 0) + ") + number;
        params << m.lineAmount;
    } else if (m.amount == AmountMove::AtAverage && m.count) {
        set += QStringLiteral(", 金额 = %1 * 单位平均价格").arg(number);
        params << m.first;
    } else if (m.amount == AmountMove::AtAverage) {
        set += QStringLiteral(", 金额 = COALESCE(金额, 0) + %1 * 单位平均价格 + %1 * 单位平均价格").arg(number);
        params << m.first << m.second;
    }
    // A move valued at the average needs an average: without one the row
    // is left alone and the posting refused below.
    const bool needsAverage = m.amount == AmountMove::AtAverage && !m.count;
    params << rowId;
    const Rows moved = db.query(QStringLiteral("UPDATE 材料规格表 SET %1 WHERE 编号 = ?%2 RETURNING 数量, 金额, 单位平均价格")
                                    .arg(set, needsAverage ? QStringLiteral(" AND 单位平均价格 IS NOT NULL") : QString()),
                                params);
    if (moved.isEmpty()) {
        if (needsAverage && db.scalar(QStringLiteral("SELECT 1 FROM 材料规格表 WHERE 编号 = ?"), {rowId}).isValid())
            throw StockRefusal(materialText(line) + QStringLiteral("没有单位平均价格，无法计算金额，请核实！"));
        throw StockRefusal(rowGoneText(line));
    }

    const QVariant storedQuantity = moved.at(0, 0);
    const QVariant storedAmount = moved.at(0, 1);
    const QVariant storedPrice = moved.at(0, 2);
    const double quantity = m.none ? numberOr(storedQuantity, 0) : roundSignificant15(numberOr(storedQuantity, 0));
    QVariant amount = storedAmount;
    // A count's amount is stored as computed (NULL without an average).
    if (m.amount != AmountMove::Unchanged && !m.count)
        amount = roundSignificant15(numberOr(storedAmount, 0));
    QVariant price = storedPrice;
    if (m.recompute && quantity != 0)
        price = roundAveragePrice(amount.toDouble() / quantity);

    const bool finite = std::isfinite(quantity) && (amount.isNull() || std::isfinite(amount.toDouble())) &&
                        (price.isNull() || std::isfinite(price.toDouble()));
    if (!finite)
        throw StockRefusal(updateFailedText(line));

    const bool changed = (!m.none && !sameNumber(quantity, storedQuantity)) || !sameNumber(amount, storedAmount) ||
                         !sameNumber(price, storedPrice);
    if (changed) {
        db.exec(QStringLiteral("UPDATE 材料规格表 SET 数量 = ?, 金额 = ?, 单位平均价格 = ? WHERE 编号 = ?"),
                {m.none ? storedQuantity : QVariant(quantity), amount, price, rowId});
    }
    if (quantity < 0)
        return materialText(line) + QStringLiteral("数量超过库存,请核实;库存将为负数！");
    return {};
}

// ---------------------------------------------------------------- rows

// A new row at zero, keyed as the line; the name joins the catalogue when
// its class (and sub-class) does not list it yet. Another workstation may be
// creating the same row: the unique key lets one insert win, and both then
// post to that row.
void createRow(Db& db, const StockKey& key, const StockLine& line)
{
    const int id = nextIntegerId(db, kStockTable, kIdColumn);
    const QVariant subclass = key.bySubclass ? QVariant(key.subclass) : QVariant(QMetaType(QMetaType::QString));
    db.exec(QStringLiteral("INSERT INTO 材料规格表(编号, 类别, 品名, 规格, 单位, 数量, 库房编号, 单位平均价格, 金额, 类别2) "
                           "VALUES (?, ?, ?, ?, ?, 0, ?, ?, 0, ?) "
                           "ON CONFLICT (库房编号, 类别, 品名, 规格, (COALESCE(类别2, ''))) DO NOTHING"),
            {id, key.category, key.name, key.spec, text(line.unit), key.store, roundSignificant15(line.price),
             subclass});

    QString nameSql = QStringLiteral("SELECT 1 FROM 材料品名表 WHERE 类别 = ? AND 品名 = ?");
    QVariantList nameParams{key.category, key.name};
    if (key.bySubclass) {
        nameSql += QStringLiteral(" AND 类别2 = ?");
        nameParams << key.subclass;
    }
    if (!db.scalar(nameSql + QStringLiteral(" LIMIT 1"), nameParams).isValid()) {
        db.exec(QStringLiteral("INSERT INTO 材料品名表(编号, 类别, 品名, 类别2) VALUES (?, ?, ?, ?)"),
                {nextIntegerId(db, kNameTable, kIdColumn), key.category, key.name, subclass});
    }
}

// One line of the save, on its way to its row.
struct Posting {
    const StockLine* line = nullptr;
    bool reverse = false;
    bool mayCreate = false;
    int key = 0;
};

struct PreparedRow {
    StockKey key;
    const StockLine* firstLine = nullptr;   // names the row in messages
    bool mayCreate = false;
    bool neededAsIs = false;   // a reversal needs the row as it was
    QVariant id;
    bool created = false;
};

StockPostingResult run(Db& db, const std::vector<StockLine>& oldLines, const std::vector<StockLine>& newLines,
                       const StockRowsToCreate& create)
{
    if (!db.inTransaction())
        throw DbError(QStringLiteral("库存只能在保存的事务中更新"));

    StoreNumbers stores(db);
    std::vector<PreparedRow> rows;
    std::vector<Posting> postings;
    auto add = [&](const StockLine& line, bool reverse, bool mayCreate) {
        const StockKey key = keyOf(line, stores);
        auto found = std::find_if(rows.begin(), rows.end(), [&](const PreparedRow& row) { return row.key == key; });
        if (found == rows.end()) {
            PreparedRow row;
            row.key = key;
            row.firstLine = &line;
            rows.push_back(row);
            found = rows.end() - 1;
        }
        found->mayCreate = found->mayCreate || mayCreate;
        found->neededAsIs = found->neededAsIs || reverse;
        postings.push_back({&line, reverse, mayCreate, int(found - rows.begin())});
    };
    for (const StockLine& line : oldLines)
        add(line, true, false);
    for (size_t i = 0; i < newLines.size(); ++i)
        add(newLines[i], false, create.contains(int(i)));

    // Every save takes its rows in the same order, whatever its lines' order.
    std::vector<size_t> order(rows.size());
    for (size_t i = 0; i < order.size(); ++i)
        order[i] = i;
    std::sort(order.begin(), order.end(), [&](size_t a, size_t b) { return rows[a].key < rows[b].key; });
    std::vector<StockKey> keys;
    std::vector<const StockLine*> firstLines;
    for (const size_t index : order) {
        keys.push_back(rows[index].key);
        firstLines.push_back(rows[index].firstLine);
    }
    const std::vector<QVariantList> existing = rowsOf(db, keys, firstLines);
    for (size_t k = 0; k < order.size(); ++k) {
        PreparedRow& row = rows[order[k]];
        QVariantList ids = existing[k];
        if (ids.isEmpty() && row.neededAsIs)
            throw StockRefusal(rowGoneText(*row.firstLine));
        if (ids.isEmpty() && !row.mayCreate)
            throw StockRefusal(missingNotice(*row.firstLine) + u'\n' + stockCreateFailedText());
        if (ids.isEmpty()) {
            createRow(db, row.key, *row.firstLine);
            ids = rowsOf(db, row.key, *row.firstLine);
            if (ids.isEmpty())
                throw StockRefusal(rowGoneText(*row.firstLine));
            row.created = true;
        }
        row.id = ids.first();
        db.lockRow(kStockTable, kIdColumn, row.id);
    }

    StockPostingResult result;
    std::vector<bool> announced(rows.size(), false);
    for (const Posting& posting : postings) {
        PreparedRow& row = rows[size_t(posting.key)];
        if (row.created && !announced[size_t(posting.key)]) {
            result.notices << QStringLiteral("在物资库中新建该种物资成功！");
            announced[size_t(posting.key)] = true;
        }
        const Movement forward = movementOf(*posting.line);
        const Movement movement = posting.reverse ? reversed(forward, *posting.line) : forward;
        const QString warning = applyMovement(db, row.id, movement, *posting.line);
        if (!warning.isEmpty())
            result.notices << warning;
    }
    return result;
}

} // namespace

std::vector<MissingStockRow> findMissingStockRows(Db& db, const std::vector<StockLine>& lines)
{
    StoreNumbers stores(db);
    std::vector<StockKey> keys;
    std::vector<const StockLine*> firstLines;
    std::vector<int> firstIndex;
    for (size_t i = 0; i < lines.size(); ++i) {
        const StockKey key = keyOf(lines[i], stores);
        if (std::find(keys.begin(), keys.end(), key) != keys.end())
            continue;
        keys.push_back(key);
        firstLines.push_back(&lines[i]);
        firstIndex.push_back(int(i));
    }
    const std::vector<QVariantList> found = rowsOf(db, keys, firstLines);
    std::vector<MissingStockRow> missing;
    for (size_t k = 0; k < keys.size(); ++k)
        if (found[k].isEmpty())
            missing.push_back({firstIndex[k], createQuestion(*firstLines[k]), missingNotice(*firstLines[k])});
    return missing;
}

StockPostingResult postStockLines(Db& db, const std::vector<StockLine>& lines, const StockRowsToCreate& create)
{
    return run(db, {}, lines, create);
}

StockPostingResult reverseStockLines(Db& db, const std::vector<StockLine>& lines)
{
    return run(db, lines, {}, {});
}

StockPostingResult repostStockLines(Db& db, const std::vector<StockLine>& oldLines,
                                    const std::vector<StockLine>& newLines, const StockRowsToCreate& create)
{
    return run(db, oldLines, newLines, create);
}

QString stockCreateFailedText()
{
    return QStringLiteral("在物资库中新建该种物资失败！，请手工在原材料参数设置中设置后再操作！");
}

} // namespace common
