#pragma once

// Material budgets: a flat document of 材料预算表 (number YS + yymmdd +
// serial, the header on every line) whose review state is one row of
// 采购计划审核表, as for purchase plans. Only the maker (预算人) or the
// superuser changes or deletes a budget, and nobody once a review level
// passed it. The lines are grid rows as the user left them: texts, read as
// numbers where they are numbers.

#include "common/names.h"
#include "common/flat_document.h"
#include "common/outcome.h"
#include "common/text_checks.h"

#include <QDate>
#include <QString>
#include <optional>
#include <vector>

namespace common { class Session; }
namespace platform { class Db; }

namespace purchasing {

using names::material_class::kBulk;
using names::material_class::kSundry;
inline const QString kBudgetTable = QStringLiteral("材料预算表");
// The sheet a budget is imported from.
inline const QString kBudgetSheet = QStringLiteral("预算表");
inline const QString kBudgetPrefix = QStringLiteral("YS");
inline const QString kBudgetPrint = QStringLiteral("ys.rpt");
inline const QString kBudgetReviewPrint = QStringLiteral("yssh.rpt");
inline const QString kBudgetSaveOffer = QStringLiteral("是否打印材料预算单");
inline const QString kBudgetReviewFirst = QStringLiteral("审核通过后方可以打印预算单！");
inline const QString kBudgetDeleteQuestion = QStringLiteral("您确认要删除该条记录吗！");

// One grid line, its cells as the grid holds them.
struct BudgetLine {
    QString category;   // 类别
    QString subclass;   // 类别2, stored untrimmed
    QString name;       // 品名
    QString spec;       // 规格
    QString unit;       // 单位
    QString quantity;   // 预算数量
    QString price;      // 预算单价
    QString amount;     // 预算金额, as typed or computed: the save refuses one that is not 数量 × 单价

    bool filled() const { return !common::isBlank(category); }
};

struct Budget {
    QString number;     // empty for a new budget: the save draws one
    QString name;       // 预算名称
    QString date;       // 日期 as typed
    QString site;       // 工地名称
    QString maker;      // 预算人
    QString remark;     // 备注; a blank one is stored as "无"
    std::vector<BudgetLine> lines;   // every grid row, empty ones included
    QString version;    // of the stored rows, filled by load()

    bool isNew() const { return common::isBlank(number); }
};

// The review state as the register shows it and what it lets the user do.
struct BudgetReview {
    bool hasRow = false;
    QString stateText;  // "未审核", "", "通过", "一级审核通过", "二级审核未通过", ...
    QString reviewer;
    QString reviewDate; // yyyy-mm-dd or ""
    QString opinion;
    bool effective = false;
};
struct BudgetRights {
    bool canChange = false;   // 删除 and 保存
    bool canPrint = false;    // 打印: only an effective budget
};

struct LoadedBudget {
    Budget budget;
    BudgetReview review;
    BudgetRights rights;
};

// The text the review frame shows for a stored review row.
BudgetReview budgetReviewOf(bool hasRow, int level, const QString& state1, const QString& state2,
                            const QString& reviewer1, const QString& reviewer2, const QDate& date1,
                            const QDate& date2, const QString& opinion1, const QString& opinion2, bool effective);
// Maker or superuser, and not passed at some level.
BudgetRights budgetRights(const QString& maker, const BudgetReview& review, const common::Session& session);
// True when the review frame's text says a level passed the budget.
bool budgetPassed(const QString& stateText);

class BudgetStore {
public:
    BudgetStore(platform::Db& db, const common::Session& session);

    // Header, lines (in stored order), review state and rights of a stored
    // budget; nullopt when it has no line any more.
    std::optional<LoadedBudget> load(const QString& number);
    // The number 添加 shows: a preview, the save draws its own. Throws
    // DbError when the database fails.
    QString previewNumber();

    std::optional<common::Refusal> checkEntry(Budget& budget) const;
    // Replaces a stored budget as a whole (or writes a new one) with its
    // review row at the site's current level; the number and the level come
    // back in the outcome.
    common::SaveOutcome save(Budget budget);
    common::WriteOutcome remove(const QString& number, const QString& version);

    // The print work table of one stored budget, with the review columns
    // when the review frame shows. False when it has no line.
    bool fillPrintTable(const QString& number, bool withReview);

    // The sub-classes the lines offer for a class, in any store.
    QStringList subclasses(const QString& category);

private:
    void writeLines(const Budget& budget, const QString& number, const QString& maker);

    platform::Db& db_;
    const common::Session& session_;
    common::FlatDocuments documents_;
};

// The lines of sheet "预算表" of a workbook (row 1 holds the titles;
// columns 2 to 9 are 类别 .. 预算金额), up to the first row without 类别.
// nullopt when the file or the sheet cannot be read, with what is wrong
// in `problem`.
std::optional<std::vector<BudgetLine>> readBudgetSheet(const QString& path, QString* problem = nullptr);

// Reads the usable rows of a budget: the lines before the first one
// without 类别.
std::vector<BudgetLine> savedLines(const std::vector<BudgetLine>& lines);

} // namespace purchasing
