#pragma once

#include "common/names.h"
#include "dialogs/document_finder_dialog.h"
#include "ui/document_frame.h"
#include "ui/header_fields.h"
#include "ui/printing.h"
#include "masterdata/stocktake_store.h"

#include <functional>
#include <optional>

class QComboBox;
class QPushButton;
class QRadioButton;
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

namespace masterdata {

// The dialogs the stocktake window opens. Each writes what the user chose
// straight into this window's controls, found by their object names. An
// empty function means the dialog is not available in this program, and
// the window says so.
struct StocktakeLinks {
    // 批量选取Person over the user's stores, into CmbPD2.
    std::function<void(QWidget& window)> pickStore;
    // 原材料单据查询 for stocktakes: lists the stocktakes of the user's
    // stores found (序号, 编号, 类别, 日期, 盘点人, 备注, 制单人, 库房名称).
    dialogs::DocumentFinder findStocktakes;
    // 批量选取 over the store's stock rows of the class: writes the chosen
    // rows into the line grid's free lines, by the names 品名, 规格, 单位 and
    // 原数量.
    std::function<void(QWidget& window, common::LineSink& lines, const QString& category, const QString& subclass,
                       const QString& storeName)>
        pickMaterials;
};

// 库存盘点管理: a new stocktake of one store and one class of materials, or
// a saved one found through the document finder, shown and printed. Saving
// sets each counted stock row to the counted quantity; a saved stocktake is
// never saved again. The document frame runs the toolbar, the list and the
// save; this window declares its fields and lines and keeps its own rules.
class StocktakeWindow : public common::DocumentWindow {
    Q_OBJECT
public:
    StocktakeWindow(platform::Db& db, platform::Prompter& prompter, const common::Session& session,
                    StocktakeLinks links = {}, QWidget* parent = nullptr,
                    common::PrinterProbe printerProbe = common::systemHasPrinter);
    ~StocktakeWindow() override;

    static inline const QString kName = names::window::kStocktake;
    static inline const QString kUpdateFailed = QStringLiteral("更新库存失败，请稍后再试！");
    static inline const QString kAskPrint = QStringLiteral("是否打印盘点单");
    static inline const QString kNothingToPrint = QStringLiteral("没有查询的数据系统无法打印！");
    static inline const QString kStartNew = QStringLiteral("请先点击“添加”新建盘点单！");
    static inline const QString kChooseStore = QStringLiteral("请选择库房名称！");
    static inline const QString kChooseCategory = QStringLiteral("请选择材料类别名称！");
    static inline const QString kChooseFirstCategory = QStringLiteral("请选择一级类别！");
    static inline const QString kChooseName = QStringLiteral("请选择品名");
    static inline const QString kFirstLine = common::DocumentWindow::kFirstDocument;
    static inline const QString kLastLine = common::DocumentWindow::kLastDocument;
    static constexpr int kInitialLines = 25;

    // Where 打印 sends the stocktake: the preview, or a PDF file.
    void setPrintOutput(const common::ReportOutput& output) { printOutput_ = output; }

    // A double-click on a line of the list MSF.
    void openListLine(int row) { openListed(row); }
    // The options 自定义 (0) and 所有所选类别 (1).
    void chooseOption(int option);
    // The line buttons.
    void zeroCounts();
    void addLine();
    void deleteLine();
    // The editor lists of a line (used by the grid's editors).
    QStringList namesForLines();
    QStringList specsForLine(int row);
    QStringList unitsForLine(int row);

    void LoadMsh();
    bool LoadAll();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

    void clearDocument() override;
    void resetDocument() override;
    void startDocument() override;
    void pickOnStart() override;
    void findDocuments() override;
    std::optional<common::ShownDocument> loadDocument(const QString& number) override;
    std::optional<common::Refusal> checkEntry() override;
    common::SaveOutcome saveDocument(const common::Answers& answers) override;
    void printDocument(const QString& number) override;
    void focusProblem(const common::Refusal& problem) override;
    void finishEditing() override;

private:
    QWidget* buildDocumentPanel();
    void pickStore();
    void pickMaterials();
    StocktakeDraft draft() const;
    std::optional<int> storeNumber();
    void setLineCells(int row, const StocktakeLine& line, bool numbered);
    common::LineGridSetup lineGridSetup();
    void lineCommitted(int row, int column);

    platform::Db& db_;   // the clock and the report; every query is the store's
    const common::Session& session_;
    StocktakeLinks links_;
    common::PrinterProbe printerProbe_;
    common::ReportOutput printOutput_;
    StocktakeStore store_;

    common::HeaderFields<StocktakeDraft> header_;
    QComboBox* category_ = nullptr;
    QComboBox* subclass_ = nullptr;
    QRadioButton* options_[2] = {};
    QPushButton* batch_ = nullptr;
    QPushButton* storeButton_ = nullptr;
    common::LineGrid* grid_ = nullptr;
    QTableWidget* lines_ = nullptr;   // the grid's table
};

} // namespace masterdata
