#pragma once

#include "common/names.h"
#include "dialogs/document_finder_dialog.h"
#include "purchasing/plan_queries.h"
#include "purchasing/purchase_plan_store.h"
#include "ui/document_frame.h"
#include "ui/printing.h"

#include <functional>
#include <optional>

class QLabel;
class QLineEdit;
class QPushButton;
class QTableWidget;

namespace common { class Session; }
namespace platform {
class Db;
class Prompter;
}

namespace purchasing {

enum class PlanQueryKind {
    Execution,       // 采购计划执行情况查询: received and outstanding per line
    Comprehensive,   // 采购计划综合查询: also amounts, average price and the merge
};

struct PlanQueryLinks {
    dialogs::DocumentFinder findPlans;
    // 批量选取Person under 41: writes the ticked site into the merge dialog's Cmb0.
    std::function<void(QWidget& dialog)> pickMergeSite;
};

// The two read-only plan queries: the finder lists the effective plans, a
// double-click (or 上一条/下一条) shows one plan's lines beside what has
// arrived against each; lines received beyond the plan show red. 打印
// prints the plan on screen.
class PlanQueryWindow : public common::DocumentWindow {
    Q_OBJECT
public:
    PlanQueryWindow(platform::Db& db, platform::Prompter& prompter, const common::Session& session, PlanQueryKind kind,
                    PlanQueryLinks links = {}, QWidget* parent = nullptr,
                    common::PrinterProbe printerProbe = common::systemHasPrinter);
    ~PlanQueryWindow() override;

    static inline const QString kAskPrintMerged = QStringLiteral("是否打印合并单据？");
    static inline const QString kNoMergeSite = QStringLiteral("请选择要合并的工地（或项目）名称！");
    static inline const QString kNoMergeCategory = QStringLiteral("请选择要合并的材料类别！");
    static inline const QString kReviewPassed = QStringLiteral("审核通过");
    static inline const QString kReviewNotPassed = QStringLiteral("未审核或未通过审核");
    static inline const QString kNothingToMerge = QStringLiteral("系统中没有发生您所选择的工地名称和材料类别，请核实！");

    void setPrintOutput(const common::ReportOutput& output) { printOutput_ = output; }
    QTableWidget* lines() const { return lines_; }

    // What the merge dialog writes: the merged view of a site and category.
    void showMerged(const QString& site, const QString& category, const std::vector<MergedPlanLine>& lines);

protected:
    void clearDocument() override;
    void startDocument() override {}
    void findDocuments() override;
    std::optional<common::ShownDocument> loadDocument(const QString& number) override;
    common::SaveOutcome saveDocument(const common::Answers&) override { return common::SaveOutcome::failed({}); }
    void printDocument(const QString& number) override;
    void focusProblem(const common::Refusal&) override {}

private:
    QWidget* buildEntryPanel();
    void addMergeCommand();
    void showProgress(const std::vector<PlanProgressLine>& lines);
    void merge();
    void printMerged();
    void showPlanFields(bool shown);

    platform::Db& db_;
    const common::Session& session_;
    PlanQueryKind kind_;
    PlanQueryLinks links_;
    common::PrinterProbe printerProbe_;
    common::ReportOutput printOutput_;
    PurchasePlan shown_;                       // the plan on screen
    std::vector<PlanProgressLine> shownLines_;
    std::vector<MergedPlanLine> merged_;
    QString mergedSite_, mergedCategory_;
    QList<QLineEdit*> fields_;                 // Txt0..Txt4, Cmb0, Cmb1 as boxes
    QList<QLabel*> captions_;
    QTableWidget* lines_ = nullptr;            // MSH
    QLabel* reviewState_ = nullptr;            // LabSh: the comprehensive query's review state
};

} // namespace purchasing
