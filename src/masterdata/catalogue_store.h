#pragma once

#include "common/outcome.h"
#include "common/progress.h"

#include <QString>
#include <QStringList>
#include <QVariant>
#include <optional>
#include <vector>

namespace common {
class Session;
}
namespace platform {
class Db;
}

// The material catalogue: names (材料品名表), stores (库房信息表) and stock
// rows (材料规格表), as the catalogue window 原材料参数设置 maintains them.
// Every write runs in one transaction and answers with an outcome (Failed
// when the database failed, after the transaction has rolled back); every
// question to the user is asked by the window before the store is called.
// The lists and checks throw platform::DbError. A refusal names the control
// (object name) that gets the focus; a refusal of an unknown store tells a
// second message (Refusal::followUp).
namespace masterdata {

// ------------------------------------------------------------ values

// A number as the catalogue writes it into a field or a grid cell: plain
// decimal, at most 15 significant digits; NULL gives an empty text.
QString shownNumber(const QVariant& value);
// A typed number (blanks around it ignored); nothing when the text is not a
// number. An empty text reads as `emptyValue`.
std::optional<double> typedNumber(const QString& text, double emptyValue = 0);
// A typed record number: a whole number from 1 up; nothing otherwise.
std::optional<int> typedRecordNumber(const QString& text);

// True when the store number is one of the user's stores.
bool storeInScope(const common::Session& session, int storeNumber);
// The number of the store named `name` (trimmed, exact); nothing when no
// store has that name.
std::optional<int> storeNumberByName(platform::Db& db, const QString& name);

// ------------------------------------------------------------ rows

enum class CatalogueEditMode { None = 0, Add = 1, Change = 2, Delete = 3 };

struct NameRow {
    QString number;
    QString category;
    QString subclass;
    QString name;
};

struct StoreRow {
    QString number;
    QString name;
};

// A stock row as the stock page lists it; numbers already in their shown
// form (an empty quantity shows 0).
struct StockItemRow {
    QString number;
    QString category;
    QString subclass;
    QString name;
    QString spec;
    QString quantity;
    QString unit;
    QString storeName;
    QString price;
    QString amount;
};

// The store tree: each store of the user with the classes of its stock
// rows, and under each class its non-empty sub-classes.
struct TreeClass {
    QString category;
    QStringList subclasses;
};
struct TreeStore {
    QString name;
    std::vector<TreeClass> classes;
};

// What a tree node selects: a store, optionally narrowed to a class and a
// sub-class.
struct StockSelection {
    QString storeName;
    std::optional<QString> category;
    std::optional<QString> subclass;
};

// The fields of each page as typed.
struct NameFields {
    QString number;     // TxtPm0
    QString name;       // TxtPm1
    QString category;   // CmbPM0
    QString subclass;   // CmbPM1
};

struct StoreFields {
    QString number;     // TxtKF0
    QString name;       // TxtKF1
};

struct StockItemFields {
    QString number;     // TxtSL0
    QString spec;       // TxtSL1
    QString quantity;   // TxtSL2
    QString amount;     // TxtSL3
    QString price;      // TxtSL4
    QString category;   // CmbSL0
    QString name;       // CmbSL1
    QString store;      // CmbSL2
    QString subclass;   // CmbSL3
    QString unit;       // CmbSL4
};

// What an import did: done with its counts, refused naming the cell
// (nothing imported), or failed.
struct ImportOutcome {
    common::WriteOutcome written;
    int imported = 0;
    int skipped = 0;   // already in their store by name and spec
};

class CatalogueStore {
public:
    CatalogueStore(platform::Db& db, common::Session& session) : db_(db), session_(session) {}

    static inline const QString kImportSheet = QStringLiteral("材料库表");
    static inline const QString kNotANumber = QStringLiteral("%1必须是数字！");
    static inline const QString kUnitMissing = QStringLiteral("单位不能为空！");
    static inline const QString kStockDuplicateOnAdd =
        QStringLiteral("您添加材料信息在本材料库房中已经存在，请核实");
    static inline const QString kStockDuplicateOnChange =
        QStringLiteral("您修改的材料信息在本材料库房中已经存在，请核实");
    static inline const QString kNoSuchRecord = QStringLiteral("数据库中不存在信息，请核实！");
    static inline const QString kStoreNotRegistered = QStringLiteral("此库房没有在库房设置中登记！");
    static inline const QString kStoreOutOfScope = QStringLiteral("您没有管理该库房的权限，请核实！");
    static inline const QString kCategoryMissing = QStringLiteral("类别名称不能为空！");
    static inline const QString kNameMissing = QStringLiteral("品名不能为空！");
    static inline const QString kNameDuplicate = QStringLiteral("您添加或修改的品名已经存在，请核实");
    static inline const QString kStoreNameMissing = QStringLiteral("库房名称不能为空！");
    static inline const QString kStoreDuplicate = QStringLiteral("您添加或修改的库房已经存在，请核实");
    static inline const QString kNumberTaken = QStringLiteral("编号已经被使用，请重新输入！");
    static inline const QString kNumberInvalid = QStringLiteral("编号必须是大于0的整数！");
    static inline const QString kRowGone = QStringLiteral("该记录已经不存在，请刷新后再操作！");

    // ---- lists
    std::vector<NameRow> names();
    std::vector<StoreRow> stores();
    QStringList storeNames();
    std::vector<TreeStore> storeTree();
    std::vector<StockItemRow> stockItems(const StockSelection& selection);
    // Lists of the stock page's boxes.
    QStringList namesOf(const QString& category, const QString& subclass);
    QStringList subclassesOf(const QString& category);
    // The number 添加 proposes: the highest of the table plus one.
    int proposedNameNumber();
    int proposedStoreNumber();
    int proposedStockNumber();

    // ---- names page
    common::SaveOutcome saveName(const NameFields& fields, CatalogueEditMode mode);
    common::WriteOutcome deleteName(const QString& number);

    // ---- stores page
    // The checks of a save, before the window asks whether the user takes
    // a new store into his care.
    std::optional<common::Refusal> checkStore(const StoreFields& fields, CatalogueEditMode mode);
    // Adds or renames; `manage` puts a new store into the user's care
    // (用户表.KfList and the running scope). Checks again.
    common::SaveOutcome saveStore(const StoreFields& fields, CatalogueEditMode mode, bool manage);
    // Before the confirmation and the password are asked.
    std::optional<common::Refusal> checkStoreDeletion(const QString& number);
    // The store and all its stock rows, with the operation password of
    // deleting a store.
    common::WriteOutcome deleteStore(const QString& number, const QString& password);

    // ---- stock page
    common::SaveOutcome saveStockItem(const StockItemFields& fields, CatalogueEditMode mode);
    // The first empty required field of the stock page, told by its caption.
    static std::optional<common::Refusal> firstEmptyStockField(const StockItemFields& fields);
    common::WriteOutcome deleteStockItem(const QString& number, const QString& storeText);

    // Adds every row of the workbook's sheet 材料库表 whose name and
    // spec its store does not hold yet, all in one transaction: a
    // bad cell refuses the whole file with a message naming the cell. The
    // read of the file tells `progress`, which may stop it (Cancelled).
    ImportOutcome importStockItems(const QString& path, const common::Progress& progress = {});

private:
    std::optional<common::Refusal> storeOfStockItem(const QString& storeText, int& storeNumber);
    std::optional<common::Refusal> checkStockItem(const StockItemFields& fields, CatalogueEditMode mode,
                                                  int& storeNumber);
    bool stockItemExists(const QString& name, const QString& spec, int store, std::optional<int> except);
    void ensureMaterialName(const QString& category, const QString& subclass, const QString& name);

    platform::Db& db_;
    common::Session& session_;
};

// Adds the name row (class, sub-class, name) when no row has exactly these
// three; inside the caller's transaction. An empty sub-class does not match
// a missing one.
void EnsureMaterialName(platform::Db& db, const QString& category, const QString& subclass, const QString& name);

} // namespace masterdata
