#pragma once

#include "dialogs/return_search_dialog.h"
#include "materials/return_posting.h"
#include "materials/return_reports.h"
#include "ui/grid_helper.h"
#include "ui/line_entry_window.h"
#include "ui/printing.h"

#include <QSize>
#include <array>
#include <functional>
#include <vector>

class QComboBox;
class QLineEdit;
class QPushButton;
class QTableWidget;

namespace common { class Session; }
namespace platform {
class Db;
class Prompter;
}

namespace materials {

// The dialogs a return register opens. An empty function means the dialog
// is not in this program yet, and the window says so.
struct ReturnLinks {
    // 批量选取Person: the chosen site / store into the panel's box.
    std::function<void(QWidget& window)> pickSite;
    std::function<void(QWidget& window)> pickStore;
    // 批量选取New over the stock rows of one store: the first ticked row
    // into 二级类别, 品名, 规格, 单位 and 单价.
    std::function<void(QWidget& window, const QString& store)> pickMaterial;
    // 租赁材料查询 with the window's caller code: each search replaces the
    // grid's lines.
    std::function<void(QWidget& window, dialogs::ReturnSearchSink& sink)> findReturns;
};

// The entry panel's fields, by the line member each holds.
enum class ReturnField {
    Number, Date, SecondQuantity, Quantity, Maker, Remark, Subclass, Price, Amount,   // text boxes
    Site, Department, Name, Spec, Stage, Person, Unit, Store,                        // lists
    Count
};

// One label and its field in the panel's rows.
struct ReturnPanelPlace {
    ReturnField field;
    const char* caption;
    int row;
    int column;          // of the label; the field follows it
    int columnSpan = 1;  // of the field
};

// How one return register differs from the others: names, layout, grid
// columns and its own texts. Everything else is ReturnRegister's.
struct ReturnWindowSpec {
    QString name;
    QString caption;
    QString title;                 // the bold line over the panel
    QStringList notes;             // below the panel buttons
    QSize size;
    // The object name of each field (Txt<i> / Cmb<i>), by ReturnField.
    std::array<const char*, size_t(ReturnField::Count)> objectNames{};
    std::vector<ReturnPanelPlace> places;
    std::vector<ReturnField> hidden;            // travel with the line unseen
    std::vector<ReturnField> gridColumns;       // after 序号, in order
    QStringList headers;                        // 序号 first
    QList<int> widths;
    std::vector<ReturnField> clearedOnNextLine; // the others keep their text
    ReturnField pickedOnStart = ReturnField::Site;
    const char* storeButton = "Cmdkf";
    bool amountTyped = false;       // 金额 may be typed over
    bool cancelFreesSite = false;   // after 取消 the site may be typed
    bool exportButton = false;      // 导出 the grid into a workbook
    QString askContinue;
    QString chooseSiteAndDepartment;
    QString unknownStoreOnLoad;
    // Said when 数量 is entered before 品名 and 规格; empty: nothing.
    QString quantityNeedsMaterial = {};
    ReturnVoucher voucher;
};

// A return register: lines are typed one at a time in the entry panel and
// 确认 puts them into the grid MSH; 保存 saves the grid (a new return: one
// number per line; found lines: under their own numbers). 查找 loads saved
// lines through 租赁材料查询; a line clicked comes into the panel to be
// changed or deleted.
class ReturnRegister : public common::LineEntryWindow, public dialogs::ReturnSearchSink {
    Q_OBJECT
public:
    ReturnRegister(ReturnWindowSpec spec, const ReturnKind& kind, platform::Db& db, platform::Prompter& prompter,
                   const common::Session& session, ReturnLinks links, QWidget* parent,
                   common::PrinterProbe printerProbe);
    ~ReturnRegister() override;

    static inline const QString kAskPrint = QStringLiteral("是否打印退库单");
    static inline const QString kQuantityNotPositive = QStringLiteral("退库数量不能为0或负数！");
    static inline const QString kChooseSite = QStringLiteral("工地名称不能为空，请选择工地名称！");
    static inline const QString kChooseName = QStringLiteral("请选择品名");
    static inline const QString kChooseStore = QStringLiteral("请选择要退库的库房名称！");
    static inline const QString kUnknownStore = QStringLiteral("该库房名称不存在,请检查！");
    static inline const QString kDigitsOnly = QStringLiteral("必须为数字");
    static inline const QString kExportCaption = common::kExportFileCaption;
    static inline const QString kExporting = common::kExportingGrid;
    static inline const QString kExported = common::kGridExported;
    static inline const QString kExportFailed = common::kGridExportFailed;

    void setPrintOutput(const common::ReportOutput& output) { printOutput_ = output; }

    // 租赁材料查询's hand-back: the found lines replace the grid's.
    void showSearchResults(const std::vector<QStringList>& rows, const std::vector<QString>& versions) override;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

    void clearDocument() override;
    void startDocument() override;
    void pickOnStart() override;
    void findDocuments() override;
    common::SaveOutcome saveDocument(const common::Answers& answers) override;
    common::WriteOutcome deleteDocument(const QString& number, const QVariant& version) override;
    void printDocument(const QString& number) override;
    void focusProblem(const common::Refusal& refusal) override;
    common::DocumentState afterDelete() override;

private:
    enum class LineMode { None, Append, Rewrite };

    QWidget* buildEntryPanel();
    void buildFields();
    QLayout* buildPanelRows(QPushButton* siteButton, QPushButton* storeButton, QPushButton* materialButton);
    QWidget* field(ReturnField f) const;
    QLineEdit* box(ReturnField f) const;
    QComboBox* list(ReturnField f) const;
    QString fieldText(ReturnField f) const;
    void setFieldText(ReturnField f, const QString& text);
    int gridColumn(ReturnField f) const;
    void fillList(QObject* field);
    void quantityEntered();
    void quantityLeft();
    void specChosen();
    void recomputeAmount();
    void confirmLine() override;
    bool showStoredLines(const QStringList& numbers) override;
    void nextLine();
    void cancelLine();
    void clearLine();
    void loadRow(int row) override;
    void pickSite();
    void pickStore();
    void pickMaterial();
    void exportGrid();
    void clearPanel();
    ReturnLine panelLine() const;
    ReturnLine gridLine(int row) const;
    std::vector<ReturnLine> gridLines() const;
    void writeRow(int row, const ReturnLine& line);

    ReturnWindowSpec spec_;
    platform::Db& db_;
    ReturnStore store_;
    const common::Session& session_;
    ReturnLinks links_;
    common::PrinterProbe printerProbe_;
    common::ReportOutput printOutput_;
    common::PaperChoice paper_ = common::PaperChoice::StandardA4;

    std::array<QWidget*, size_t(ReturnField::Count)> fields_{};
    QPushButton* confirm_ = nullptr;
    QPushButton* cancel_ = nullptr;
    QPushButton* clear_ = nullptr;
    QPushButton* banner_ = nullptr;
    LineMode mode_ = LineMode::None;
    bool newReturn_ = false;
    QStringList lastSaved_;   // the numbers the last save stored, for its voucher
};

} // namespace materials
