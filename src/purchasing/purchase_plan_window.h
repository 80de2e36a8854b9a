#pragma once

#include "common/names.h"
#include "dialogs/document_finder_dialog.h"
#include "purchasing/purchase_plan_store.h"
#include "ui/document_frame.h"
#include "ui/header_fields.h"
#include "ui/printing.h"

#include <functional>
#include <optional>

class QPushButton;
class QTableWidget;

namespace common {
class LineGrid;
struct LineGridSetup;
class LineSink;
class Session;
}
namespace platform {
class Db;
class Prompter;
}

namespace purchasing {

// The dialogs the plan window opens; an empty one is not in the program yet,
// and the window says so.
struct PurchasePlanLinks {
    // 批量选取Person under 40: writes the ticked site into Cmb0.
    std::function<void(QWidget& window)> pickSite;
    dialogs::DocumentFinder findPlans;
    // 批量选取New under 1 over the catalogue of the category: ticked rows
    // into the free lines.
    std::function<void(QWidget& window, const QString& category, common::LineSink& lines)> pickMaterials;
    // The chooser of an Excel workbook; empty when none was chosen.
    std::function<QString(QWidget& window)> chooseWorkbook;
};

// 采购计划管理: draws up purchase plans, finds, shows, changes, deletes and
// prints them. The store checks the rights under the plan's lock; the frame
// runs the toolbar, the list and the save.
class PurchasePlanWindow : public common::DocumentWindow {
    Q_OBJECT
public:
    PurchasePlanWindow(platform::Db& db, platform::Prompter& prompter, const common::Session& session,
                       PurchasePlanLinks links = {}, QWidget* parent = nullptr,
                       common::PrinterProbe printerProbe = common::systemHasPrinter);
    ~PurchasePlanWindow() override;

    static inline const QString kName = names::window::kPurchasePlans;
    static inline const QString kCaption = QStringLiteral("采购计划管理");
    static inline const QString kChooseCategory = QStringLiteral("请选择材料类别！");
    static inline const QString kChooseSite = QStringLiteral("请选择工地名称！");
    static inline const QString kChooseNameOrSubclass = QStringLiteral("请选择品名或二级类别！");
    static inline const QString kChooseName = QStringLiteral("请选择品名");
    static inline const QString kImported = QStringLiteral("数据导入成功！");
    static inline const QString kSheetName = QStringLiteral("计划表");
    static inline const QString kDateRequired = QStringLiteral("入库日期不能为空！");
    static inline const QString kDateFormat = QStringLiteral("日期格式输入不正确，正确格式\r\n应为( ####-##-##)。");

    enum Column { kColSerial = 0, kColName, kColSpec, kColUnit, kColQuantity, kColPrice, kColAmount, kColSubclass, kColumnCount };
    static constexpr int kLineRows = 99;

    void setPrintOutput(const common::ReportOutput& output) { printOutput_ = output; }
    common::LineGrid& lineGrid() const { return *grid_; }

    // EXCEL数据导入 after the chooser: the sheet 计划表 of the workbook, from
    // the first free line on, up to the first row without 品名.
    bool importWorkbook(const QString& path);

protected:
    void clearDocument() override;
    void resetDocument() override;
    void startDocument() override;
    void findDocuments() override;
    std::optional<common::ShownDocument> loadDocument(const QString& number) override;
    std::optional<common::Refusal> checkEntry() override;
    common::SaveOutcome saveDocument(const common::Answers& answers) override;
    common::WriteOutcome deleteDocument(const QString& number, const QVariant& version) override;
    void printDocument(const QString& number) override;
    void focusProblem(const common::Refusal& refusal) override;
    void finishEditing() override;

private:
    QWidget* buildEntryPanel();
    common::LineGridSetup lineGridSetup();
    QStringList lineList(int row, int column);
    bool lineMayBeEdited(int row, int column);
    void specChosen(int row);
    void specLeft(int row);
    PurchasePlan planOnScreen() const;
    void showLines(const std::vector<PlanLine>& lines);
    void deleteLine();
    void pickSite();
    void refillSites();
    void pickMaterials();
    void importBudget();
    void importExcel();

    platform::Db& db_;
    const common::Session& session_;
    PurchasePlanLinks links_;
    common::PrinterProbe printerProbe_;
    common::ReportOutput printOutput_;
    PurchasePlanStore store_;
    common::HeaderFields<PurchasePlan> header_;
    common::LineGrid* grid_ = nullptr;
};

} // namespace purchasing
