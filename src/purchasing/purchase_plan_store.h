#pragma once

// Purchase plans (采购计划): one plan is the set of 采购计划表 rows sharing one
// 编号 (JH + yymmdd + serial), its header repeated on each line, and one
// review row in 采购计划审核表.
//
// How 采购计划管理 uses the store (answers in common/outcome.h):
//   添加:  previewNumber();
//   保存:  checkEntry() for the field messages (save() runs it again), then
//          save(plan); the save draws the number afresh for a new plan,
//          reads the site's level for "采购计划", rewrites the lines and a
//          fresh review row (a rejected plan goes back to 未审核);
//   查找:  the document finder lists the plans; a row double-clicked: load(number);
//   删除:  remove(number, version).
// Rights are checked at the moment of writing under the plan's lock: only
// the stored maker or the superuser, and never once a level passed the plan
// (also a pass made after the plan was shown). A plan cited by a receipt or
// a direct delivery is not deleted.

#include "common/names.h"
#include "common/flat_document.h"
#include "common/outcome.h"
#include "purchasing/plan_review_rows.h"
#include "common/text_checks.h"

#include <QDate>
#include <QString>
#include <QStringList>
#include <optional>
#include <vector>

namespace common { class Session; }
namespace platform { class Db; }

namespace purchasing {

inline const QString kPlanTable = QStringLiteral("采购计划表");
inline const QString kPlanPrefix = QStringLiteral("JH");
using names::material_class::kBulk;
using names::material_class::kSundry;
inline const QString kMachinery = QStringLiteral("机械设备");

inline const QString kNoLines = QStringLiteral("入库明细必须顺序填写不能空行或隔行填写！");
inline const QString kCitedPlan = QStringLiteral("该张计划单已经有入库的材料不能删除！");
inline const QString kCitedLine = QStringLiteral("该计划中该种材料已经有入库不能删除！");
inline const QString kNotPlanMaker = QStringLiteral("只有计划人或超级用户才能修改或删除该计划单！");

// One line of the grid MSH / one row of 采购计划表.
struct PlanLine {
    QString name;        // 品名
    QString spec;        // 规格
    QString unit = {};   // 单位
    double quantity = 0; // 数量
    double price = 0;    // 计划单价
    double amount = 0;   // 计划金额, as entered: it must be 数量 × 计划单价 in cents
    QString subclass = {};   // 类别2
};

struct PurchasePlan {
    QString number;      // 编号; empty for a new plan
    QString planName;    // 计划名称
    QDate date;          // 日期
    QString maker;       // 计划人 as shown; the save stores the logged-in user for a new plan
    QString remark;      // 备注; empty is saved as "无"
    QString site;        // 工地名称
    QString category;    // 物资类别
    // The grid's lines; the save takes those before the first one without 品名.
    std::vector<PlanLine> lines;
    QString version;     // as loaded; empty when new

    bool isNew() const { return common::isBlank(number); }
};

// What the showing of a plan allows, and its review as the window shows it.
struct PlanDisplay {
    int siteLevel = 0;   // the site's level now (not the one stored with the plan)
    ReviewText review;   // shown when siteLevel > 0
    bool canChange = false;
    bool canPrint = false;
};

class PurchasePlanStore {
public:
    PurchasePlanStore(platform::Db& db, const common::Session& session);

    // The number 添加 shows; throws DbError when the database fails.
    QString previewNumber();

    // The entry checks in the order of their messages, then the duplicate
    // check; nullopt when the plan may be saved. No database access.
    static std::optional<common::Refusal> checkEntry(const PurchasePlan& plan);

    common::SaveOutcome save(const PurchasePlan& plan);
    common::WriteOutcome remove(const QString& number, const QString& version);

    // True when a receipt or direct delivery names the plan for that 品名
    // and 规格: the line may not leave the plan.
    bool lineCited(const QString& number, const QString& name, const QString& spec);

    // The unit price of the latest receipt of the material on or before the
    // day, at any site and in any review state: what a plan line proposes
    // when the catalogue holds no average price. Nothing for a category
    // without receipts or a material never received.
    std::optional<double> lastPurchasePrice(const QString& category, const QString& name, const QString& spec,
                                            const QDate& onOrBefore);

    std::optional<PurchasePlan> load(const QString& number);
    PlanDisplay display(const PurchasePlan& plan);
    int siteLevel(const QString& site);

private:
    platform::Db& db_;
    const common::Session& session_;
    common::FlatDocuments documents_;
};

} // namespace purchasing
