#pragma once

// The three registers of the supplier window: suppliers (原材料供应商), their
// transport tools (运输工具表) and their agreed prices (材料价格表). Other
// windows pick suppliers by name and kind, plates and prices from them.
//
// A supplier's number, a tool's and a price's number within its supplier
// are drawn inside the save's transaction: the one shown on "添加" is only a
// preview. Every write refuses with a message naming the field.

#include "common/outcome.h"
#include "platform/db/db.h"

#include <QString>
#include <array>
#include <optional>

namespace common { class Session; }

namespace suppliers {

// The five kinds of 类别, in the order of the kind list.
inline const QStringList kKindCaptions = {QStringLiteral("大材"), QStringLiteral("零星材料"),
                                          QStringLiteral("机械设备(固定资产)"), QStringLiteral("租赁材料或租赁设备"),
                                          QStringLiteral("运输")};
// "1" at each ticked position, "0" elsewhere.
QString kindsText(const std::array<bool, 5>& ticked);
// The ticks of a stored kind text; positions beyond its end stay unticked.
std::array<bool, 5> kindTicks(const QString& kinds);
// The ticked kinds by their captions, "、" between them: what a list shows.
QString kindNames(const QString& kinds);

namespace supplier_field {
inline const QString kKinds = QStringLiteral("kinds");
inline const QString kName = QStringLiteral("name");
inline const QString kLimit = QStringLiteral("limit");
inline const QString kOther = QStringLiteral("other");
} // namespace supplier_field

struct SupplierRecord {
    int number = 0;          // 编号; 0 for a new supplier
    std::array<bool, 5> kinds{};
    QString name;            // 供应商名称
    QString contact;         // 姓名 (法人代表)
    QString position;        // 法人职务
    QString postcode;        // 邮政编号
    QString phone;           // 电话
    QString address;         // 地址
    QString limit;           // 付款限额, as typed
    QString bank;            // 银行
    QString account;         // 银行帐号
    bool costed = true;      // 核算标志
    QString version;         // of the supplier as shown, for a change
};

class SupplierStore {
public:
    explicit SupplierStore(platform::Db& db) : db_(db) {}
    // A store to write through: its user must hold the register's right
    // (one built without him reads only).
    SupplierStore(platform::Db& db, const common::Session& session) : db_(db), session_(&session) {}

    static inline const QString kNoKind = QStringLiteral("请选择该供应商所提供材料或服务的类别！");
    static inline const QString kGoodsWithServices = QStringLiteral("(大材,零星材料,机械设备)与(租赁材料,运输)之间不能复选！");
    static inline const QString kRentalWithHaulage = QStringLiteral("租赁材料和运输之间不能复选！");
    static inline const QString kNoName = QStringLiteral("供应商名称不能为空！");
    static inline const QString kLimitNotNumber = QStringLiteral("付款限额必须为数字！");
    static inline const QString kLimitTooLong = QStringLiteral("付款限额的数字位数不能大于4位！");
    static inline const QString kNameTaken = QStringLiteral("您添加或修改的供应商已经存在，请核实");
    static inline const QString kInUse = QStringLiteral("该供应商已经有业务往来记录，不能删除！");
    static inline const QString kGone = QStringLiteral("你没有登记该供应商信息或该供应商信息已经被删除！");

    // The checks before a save; fills an empty contact with the name and an
    // empty limit with 100.
    static std::optional<common::Refusal> check(SupplierRecord& record);

    // 编号, 类别, 供应商名称 of every supplier, by number (the left list).
    platform::Rows supplierList();
    // Every column of the page list: all suppliers, one, or the names that
    // contain `keyword` literally.
    platform::Rows records();
    platform::Rows record(int number);
    platform::Rows search(const QString& keyword);
    int previewNumber();
    QString kindsOf(const QString& name);
    std::optional<int> numberOf(const QString& name);

    // Adds under a number drawn now (the outcome's number).
    common::SaveOutcome add(SupplierRecord record);
    // Changes the supplier `record.number`; its name stays.
    common::SaveOutcome change(SupplierRecord record);
    // Refused while any document, tool or price names the supplier.
    common::WriteOutcome remove(int number, const QString& version);
    // The version a window keeps with the supplier it shows.
    QString version(int number);

private:
    platform::Db& db_;
    const common::Session* session_ = nullptr;
};

namespace tool_field {
inline const QString kSupplier = QStringLiteral("supplier");
inline const QString kName = QStringLiteral("name");
inline const QString kPlate = QStringLiteral("plate");
inline const QString kLoad = QStringLiteral("load");
} // namespace tool_field

struct ToolRecord {
    QString supplier;   // 供应商名称
    QString name;       // 运输工具
    QString plate;      // 车牌号
    QString load;       // 标准货载, as typed
    QString price;      // 运力平均单价, as typed (empty: 0)
};

// The listed tool a change or delete addresses: its number and supplier.
struct RowKey {
    int number = 0;
    int supplier = 0;
    QString version = {};   // of the row as shown
};

class ToolStore {
public:
    explicit ToolStore(platform::Db& db) : db_(db) {}
    // A store to write through: its user must hold the register's right
    // (one built without him reads only).
    ToolStore(platform::Db& db, const common::Session& session) : db_(db), session_(&session) {}

    static inline const QString kPlateTaken = QStringLiteral("您添加运输工具已经存在，请核实");
    static inline const QString kOtherSupplier = QStringLiteral("运输工具的供应商不能修改，请重新选择该运输工具！");

    static std::optional<common::Refusal> check(const ToolRecord& record);
    // 编号, 供应商名称, 运输工具, 车牌号, 标准货载, 运力平均单价; one supplier's
    // when `supplier` is given.
    platform::Rows list(std::optional<int> supplier = {});
    int previewNumber(const QString& supplierName);

    common::SaveOutcome add(const ToolRecord& record);
    // Changes the listed tool `key` only; a record naming another supplier
    // is refused.
    common::SaveOutcome change(const RowKey& key, const ToolRecord& record);
    common::WriteOutcome remove(const RowKey& key);
    // The version of the listed tool, for its key.
    QString version(const RowKey& key);

private:
    platform::Db& db_;
    const common::Session* session_ = nullptr;
};

namespace price_field {
inline const QString kCategory = QStringLiteral("category");
inline const QString kSupplier = QStringLiteral("supplier");
inline const QString kName = QStringLiteral("name");
inline const QString kSpec = QStringLiteral("spec");
inline const QString kPrice = QStringLiteral("price");
} // namespace price_field

inline const QString kRentedCategory = QStringLiteral("租赁材料");

struct PriceRecord {
    QString category;  // 材料大类 (not stored)
    QString supplier;  // 供应商名称
    QString name;      // 品名
    QString spec;      // 规格
    QString price;     // 单位平均价格, as typed
    QString remark;    // 备注 ("无" when empty)
    QString unit;      // 单位
};

class PriceStore {
public:
    explicit PriceStore(platform::Db& db) : db_(db) {}
    // A store to write through: its user must hold the register's right
    // (one built without him reads only).
    PriceStore(platform::Db& db, const common::Session& session) : db_(db), session_(&session) {}

    static inline const QString kNoPrice = QStringLiteral("单位平均价格必须填写！");
    static inline const QString kDuplicate = QStringLiteral("您要添加的信息已经存在，请核实");
    static inline const QString kCarryRent =
        QStringLiteral("您想同步修改所有以前租赁明细表中该供应商该品名的租赁租金吗？修改后将无法恢复");
    static inline const QString kOtherSupplier = QStringLiteral("价格的供应商不能修改，请重新选择该价格！");
    // The question id of the rent carry-over.
    static constexpr int kCarryRentQuestion = 1;

    // Fills an empty remark with "无".
    static std::optional<common::Refusal> check(PriceRecord& record);
    // 编号, 供应商名称, 材料大类 (from the catalogue), 品名, 规格, 单位平均价格,
    // 备注, 单位; one supplier's when given.
    platform::Rows list(std::optional<int> supplier = {});
    int previewNumber(const QString& supplierName);
    // The names of the suppliers of a category ("大材" ... "运输"), by name.
    QStringList suppliersOfCategory(const QString& category);

    // A daily rent ("租赁材料") asks, before any transaction, whether it
    // goes into the supplier's unsettled rental lines of that 品名.
    common::SaveOutcome add(PriceRecord record, const common::Answers& answers);
    common::SaveOutcome change(const RowKey& key, PriceRecord record, const common::Answers& answers);
    common::WriteOutcome remove(const RowKey& key);
    // The version of the listed price, for its key.
    QString version(const RowKey& key);

private:
    std::optional<common::SaveOutcome> rentQuestion(const PriceRecord& record, const common::Answers& answers);
    void carryRent(const PriceRecord& record, const common::Answers& answers);

    platform::Db& db_;
    const common::Session* session_ = nullptr;
};

// The supplier's number by its exact (trimmed) name; refuses with the
// message of a supplier gone.
int requireSupplier(platform::Db& db, const QString& name, const QString& field);

} // namespace suppliers
