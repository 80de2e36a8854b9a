#pragma once

#include "common/messages.h"
#include "common/names.h"
#include "dialogs/document_finder_dialog.h"
#include "materials/issue_posting.h"
#include "ui/document_frame.h"
#include "ui/header_fields.h"
#include "ui/printing.h"

#include <functional>
#include <optional>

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

namespace materials {

// The dialogs an issue register opens. An empty function means the dialog is not
// in this program yet, and the window says so.
struct IssueLinks {
    // 银行帐号查询 over the user's sites: the chosen site, nothing when closed.
    std::function<std::optional<QString>(QWidget& window)> pickSite;
    // 批量选取New over the stock rows of the window's class in the user's
    // stores that hold something: writes the ticked rows into the free lines
    // (store, sub-class, name, 规格, unit, quantity on hand, average price).
    std::function<void(QWidget& window, common::LineSink& lines)> pickMaterials;
    // 原材料单据查询: lists the issues found in this window's list.
    dialogs::DocumentFinder findIssues;
};

// What tells one issue register from another besides its store's kind.
struct IssueWindowSpec {
    QString name;            // the window's name (objectName)
    QString caption;         // its caption
    QString title;           // the title over the entry panel
    QString notes;           // the note under the line grid
    int finderCode = 0;      // its code in 原材料单据查询
    QString voucherReport;   // the voucher's template, without the paper's twin
    QString priceMask;       // a looked-up price shows in its cell so; empty: plain
    QString amountMask;      // the amount the cell is given on entry shows so; empty: plain
};

// The voucher: the stored issue's lines (by number, in entry order) in the
// work table, an empty copy of the issue table. An issue of another user's
// sites is not copied.
enum class IssueVoucher { Filled, NoLines, Failed };
IssueVoucher FillIssueVoucherTable(platform::Db& db, const common::Session& session, const IssueKind& kind,
                                   const QString& number);

inline const QString kNoIssuePrintData = QStringLiteral("没有查询的数据系统无法打印！");
inline const QString kIssuePrintDataError = common::kPrintDataError;

// Prints the stored issue's voucher on the chosen paper (the template or its
// dot-matrix twin): filled from the database by the issue's number, never
// from what a window shows. True when the report was shown or written.
bool PrintIssueVoucher(platform::Db& db, platform::Prompter& prompter, const common::Session& session,
                       const IssueKind& kind, const QString& reportName, const QString& number,
                       common::PaperChoice paper, const common::ReportOutput& output = {},
                       const common::PrinterProbe& probe = common::systemHasPrinter, QWidget* parent = nullptr);

// An issue register: issues materials from the user's stores to a site's
// requisitioning department; finds, shows, changes and deletes issues and
// prints their vouchers. The store does every check that matters (rights at
// the moment of writing, stock, numbers); the document frame runs the
// toolbar, the list and the save; this window declares its fields, lines
// and lists and offers each new line what its stock row holds. The bulk and
// the sundry registers are two configurations of it.
class IssueRegister : public common::DocumentWindow {
    Q_OBJECT
public:
    IssueRegister(platform::Db& db, platform::Prompter& prompter, const common::Session& session,
                  const IssueKind& kind, IssueWindowSpec spec, IssueLinks links, QWidget* parent,
                  common::PrinterProbe printerProbe);
    ~IssueRegister() override;

    static inline const QString kAskPrint = QStringLiteral("是否打印出库单");
    static inline const QString kChooseSite = QStringLiteral("请选择工地名称！");
    static inline const QString kChooseSiteAndDepartment = QStringLiteral("请选择工地名称和领料部门");
    static inline const QString kChooseIssueStore = QStringLiteral("请选择出库库房名称!");
    static inline const QString kChooseName = QStringLiteral("请选择品名!");
    static inline const QString kChooseSpec = QStringLiteral("请选择规格!");
    static inline const QString kChooseStore = QStringLiteral("请选择库房名称！");
    static inline const QString kChooseNameOrSpec = QStringLiteral("请选择品名或规格！");
    static inline const QString kChooseStoreNameOrSpec = QStringLiteral("请选择库房名称、品名或规格！");
    static inline const QString kEnterQuantityOrPrice = QStringLiteral("请输入数量或单价！");
    static inline const QString kDigitsOnly = QStringLiteral("必须为数字!");
    static inline const QString kQuantityNotPositive = QStringLiteral("出库数量不能为0或负数！");
    static inline const QString kDateRequired = QStringLiteral("出库日期不能为空！");
    static inline const QString kDateFormat = QStringLiteral("日期格式输入不正确，正确格式\r\n应为( ####-##-##)。");

    // Line grid columns.
    enum Column { kColStore = 0, kColSubclass, kColName, kColSpec, kColUnit, kColQuantity, kColPrice, kColAmount, kColumnCount };
    static constexpr int kLineRows = 50;

    // Where 打印 sends the voucher: the preview, or a PDF file.
    void setPrintOutput(const common::ReportOutput& output) { printOutput_ = output; }

    // A click on a line cell: the checks, then the editor over the cell.
    void placeEditor(int row, int column);
    // The editor now over the line grid, if any (TxtIn or CmbIn).
    QWidget* lineEditor() const;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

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
    Issue issueOnScreen() const;
    void showLines(const std::vector<IssueLine>& lines);
    void pickSite();
    void pickMaterials();
    void fillHeaderList(QObject* field);

    common::LineGridSetup lineGridSetup();
    bool lineMayBeEdited(int row, int column);
    std::optional<QString> offer(int row, int column);
    QStringList lineList(int row, int column);
    void lineCommitted(int row, int column);
    void takeStockSubclass(int row);
    void takeStockUnit(int row);

    platform::Db& db_;   // the clock and the voucher's report; every query is the store's
    const common::Session& session_;
    IssueWindowSpec spec_;
    IssueLinks links_;
    common::PrinterProbe printerProbe_;
    common::ReportOutput printOutput_;
    IssueStore store_;
    common::PaperChoice paper_ = common::PaperChoice::StandardA4;

    common::HeaderFields<Issue> header_;
    common::LineGrid* grid_ = nullptr;
    QTableWidget* lines_ = nullptr;
    // The cell whose list editor the user opened, with what it held then:
    // a changed store or name empties what depended on it.
    struct OpenedCell {
        int row = -1;
        int column = -1;
        QString text;
    } opened_;
    // The header list a click just entered: its press then opens a list
    // that entering filled already.
    QObject* enteredByClick_ = nullptr;
};

} // namespace materials
