/*
 * Declares the budget window and the dialogs it is given from outside. BudgetRegister implements
 * the calls of common::DocumentWindow: the frame decides when one runs, and the register moves
 * data between header, grid and BudgetStore. The flags isNew_ and reviewShown_ carry state from
 * one call to the next. The dialogs arrive as callables in BudgetLinks, so the window can be
 * opened with none of them set.
 */
#pragma once

#include "common/names.h"
#include "dialogs/document_finder_dialog.h"
#include "purchasing/budget_store.h"
#include "ui/document_frame.h"
#include "ui/header_fields.h"
#include "ui/printing.h"

#include <functional>
#include <optional>

class QPushButton;
class QTableWidget;

namespace common {
// Names are enough here: LineGrid is held by pointer, and LineGridSetup is only the return type of
// a declared method.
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

// The dialogs the register opens; an empty one says it is not there yet.
struct BudgetLinks {
    std::function<void(QWidget& window)> pickSite;                               // 批量选取Person, code 117
    dialogs::DocumentFinder findBudgets;                                         // 原材料单据查询, code 20
    std::function<void(QWidget& window, common::LineSink& lines)> pickMaterials; // 批量选取New, code 40
    std::function<QString(QWidget& window)> chooseImportFile;                    // 数据库恢复; "" when none
};

// 材料预算管理: draws up, finds, shows, changes, deletes and prints material
// budgets. The frame runs the toolbar, list and save; the store decides who
// may change what at the moment of writing.
class BudgetRegister : public common::DocumentWindow {
    Q_OBJECT
public:
    // db and session are kept as references, here and in the store, so both must outlive the
    // window.
    BudgetRegister(platform::Db& db, platform::Prompter& prompter, const common::Session& session,
                   BudgetLinks links = {}, QWidget* parent = nullptr,
                   common::PrinterProbe printerProbe = common::systemHasPrinter);
    ~BudgetRegister() override;

    static inline const QString kName = names::window::kBudgets;
    static inline const QString kCaption = QStringLiteral("材料预算管理");
    static inline const QString kChooseCategory = QStringLiteral("请选择材料一级类别");
    static inline const QString kChooseName = QStringLiteral("请选择品名");
    static inline const QString kDigitsOnly = QStringLiteral("必须为数字!");
    static inline const QString kImported = QStringLiteral("数据导入成功！");
    static inline const QString kImportSheet = QStringLiteral("预算表");
    // A starting size and not a limit: showLines() and importSheet() add rows beyond it.
    static constexpr int kLineRows = 199;

    // The order is relied on: writeLine() walks from kColCategory to kColAmount and takes the
    // texts of a BudgetLine in the same sequence.
    enum Column { kColSerial = 0, kColCategory, kColSubclass, kColName, kColSpec, kColUnit, kColQuantity, kColPrice,
                  kColAmount, kColumnCount };

    // Read when a print is requested, so it affects later prints only.
    void setPrintOutput(const common::ReportOutput& output) { printOutput_ = output; }
    common::LineGrid& lineGrid() const { return *grid_; }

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
    Budget budgetOnScreen() const;
    void showLines(const std::vector<BudgetLine>& lines);
    void writeLine(int row, const BudgetLine& line);
    void importSheet();
    void pickMaterials();

    platform::Db& db_;
    const common::Session& session_;
    BudgetLinks links_;
    common::PrinterProbe printerProbe_;
    BudgetStore store_;
    common::HeaderFields<Budget> header_;
    // Set by buildEntryPanel() during construction, together with lines_, which is this grid's
    // table.
    common::LineGrid* grid_ = nullptr;
    QTableWidget* lines_ = nullptr;
    // True from startDocument() until a successful save, a load or a reset.
    bool isNew_ = false;
    // True from a load until the entry is cleared or successfully saved; printDocument() chooses
    // its template by it.
    bool reviewShown_ = false;
    common::ReportOutput printOutput_;
};

} // namespace purchasing
