#pragma once

// One review window for every kind reviewed in a window of its own: the
// documents waiting for the reviewer (MSF0) and those he decided (MSF1) in
// two tabs, the chosen document as stored (header boxes and line grid), the
// entry of one decision, 审核 / 反审核 / 打印 / 重置 / 退出. A kind's window is
// a configuration of it:
//
//   ReviewWindowConfig c;
//   c.name = names::window::kBulkReceiptReview;  c.caption = "大材入库审核管理";
//   c.kind = kindNamed(names::review_kind::kBulkReceipt);  c.documentTitle = "大材入库单";
//   c.boxes = {{"Txt0", "原始单号：", "原始单号"}, ..., {"Txt12", "金额合计：", "金额", ReviewBox::Show::Total}};
//   c.lineColumns = {{"序号", 600}, {"品名", 1500, "品名"}, {"单位", 1000, "单位", "无"}, ...};
//   c.pass = [store](const QString& number, const QString& opinion) { return store.pass(number, opinion); };
//   c.reject = ...;  c.undo = ...;
//   c.sheetTemplate = "rksh";  c.sheetTitle = "大材入库审核单";
//   new ReviewWindow(std::move(c), db, prompter, session, parent);
//
// A kind keyed on two columns (a contract's claims: 合同编号, 机器编号)
// names the shown document by both: each list row carries its whole key,
// and its actions take the key instead of the number:
//
//   c.pass = [store](const DocumentKey& key, const QString& opinion) {
//       return store.pass(key.value(0).toString(), key.value(1).toInt(), opinion); };
//
// The document's store decides: it checks the right, the state read and the
// settlement, writes the review with its effects in one transaction and
// answers with a WriteOutcome; the reviewer is the logged-in user and the
// date the server's. The window reads the lists and the stored document
// through review_lists.h and prints through review_sheet.h.

#include "common/outcome.h"
#include "ui/printing.h"
#include "review/review_kinds.h"
#include "review/review_lists.h"
#include "review/review_sheet.h"

#include <QDialog>
#include <QList>
#include <QPair>
#include <QStringList>
#include <functional>
#include <optional>
#include <type_traits>
#include <vector>

class QComboBox;
class QDateEdit;
class QGroupBox;
class QLabel;
class QLayout;
class QLineEdit;
class QPlainTextEdit;
class QRadioButton;
class QTabWidget;
class QTableWidget;
class QToolBar;
class QWidget;

namespace common {
class SearchBox;
class Session;
class UnsettledWrite;
}
namespace platform {
class Db;
class Prompter;
}
namespace app { class WindowRegistry; }

namespace review {

// One box of the document view, named as in the system's window.
struct ReviewBox {
    enum class Show { Value, Total, Date };   // Date: a value the sheet takes as a date
    QString objectName;
    QString label;
    QString column;              // the stored column it shows
    Show show = Show::Value;     // Total: the sum of the column over the lines
    bool multiline = false;
};

// One column of the line grid MSH.
struct ReviewLineColumn {
    QString caption;
    int twips = 1000;            // design width; content may widen it
    QString column = {};         // empty: the line's running number from 1
    QString nullText = {};       // what a NULL shows
    bool number = false;         // the sheet of the shown view takes it as a number
};

// A decision through the document's store on the shown document: given its
// key, or, for a kind keyed on its number alone, the number.
class ReviewAction {
public:
    using ByKey = std::function<common::WriteOutcome(const DocumentKey& key, const QString& opinion)>;

    ReviewAction() = default;
    template <typename F>
        requires std::is_invocable_r_v<common::WriteOutcome, F, const DocumentKey&, const QString&>
    ReviewAction(F action) : byKey_(std::move(action))
    {}
    template <typename F>
        requires(!std::is_invocable_v<F, const DocumentKey&, const QString&>
                 && std::is_invocable_r_v<common::WriteOutcome, F, const QString&, const QString&>)
    ReviewAction(F action)
        : byKey_([action = std::move(action)](const DocumentKey& key, const QString& opinion) {
            return action(key.value(0).toString(), opinion);
        })
    {}

    common::WriteOutcome operator()(const DocumentKey& key, const QString& opinion) const { return byKey_(key, opinion); }
    common::WriteOutcome operator()(const QString& number, const QString& opinion) const
    {
        return byKey_(DocumentKey{number}, opinion);
    }
    explicit operator bool() const { return bool(byKey_); }

private:
    ByKey byKey_;
};

struct ReviewWindowConfig {
    QString name;                // object name and registry name
    QString caption;
    ReviewKind kind;
    QString documentTitle;       // shown above the boxes
    int step = 1;                // the review level the window decides
    QStringList listHeaders = {QStringLiteral("序号"), QStringLiteral("编号"), QStringLiteral("工地名称")};
    QList<int> listTwips = {300, 1400, 2000};
    QStringList listExtraColumns = {};   // listed after the number; a box of that column shows the cell
    int listNumberColumn = 1;            // the grid column of the number
    int listSiteColumn = 2;              // the grid column of the site; the extra columns fill the others
    // The fuzzy filter boxes TxtMh0/TxtMh1 over the lists: the columns a
    // typed text is looked for in, and each page's label. No columns: no
    // boxes. A box searches once the user stops typing, not on every key.
    QStringList listFilterColumns = {};
    QStringList listFilterLabels = {};
    QStringList listNotes = {QStringLiteral("注：待审核显示本用户有权限审核的单据"),
                             QStringLiteral("注：已审核显示由本用户所审核的单据")};
    // The label over each page's list ("待审核列表："); an empty one: none.
    QStringList listCaptions = {};
    // The pending page's fuzzy search also finds the documents rejected at
    // the first level, which may be passed or rejected again from there.
    bool pendingSearchFindsRejected = false;
    // The lists' cells centred, but for these grid columns.
    bool listCentred = false;
    QList<int> listLeftAligned = {};
    std::vector<ReviewBox> boxes;
    int boxesPerRow = 3;
    std::vector<ReviewLineColumn> lineColumns;
    QString linesCaption = {};   // the label over the line grid; empty: none
    // The note at the foot of the document view; empty: none.
    QString documentNote = {};
    // A label of the document view that shows the numeric value of one
    // listed column of the row last clicked (a contract's 结算标志); it is
    // not emptied with the view. No object name: no label.
    struct ListedValue {
        QString objectName;
        QString column;   // one of listExtraColumns
        // The words shown for the listed cell; empty: its number.
        std::function<QString(const QString& cell)> text = {};
    };
    ListedValue listedValue = {};
    // Lines kept in a table of their own, under the document's number in
    // lineKeyColumn, in entry order; empty: the document's rows are its lines.
    QString lineTable = {};
    QString lineKeyColumn = {};
    QString chooseDocument;      // 审核 with no document shown
    QString askUndo = {};        // empty: kAskUndo
    // 反审核 with no document shown: does nothing, tells chooseDocument, or
    // asks askUndo all the same and reloads the lists (nothing is written).
    enum class UndoWithoutDocument { Ignored, TellChoose, AskAndReload };
    UndoWithoutDocument undoWithoutDocument = UndoWithoutDocument::Ignored;
    // A failed 反审核: told after the refusal's own message, and alone when
    // the database failed (empty: nothing more, and the plain text).
    QString undoFailedNotice = {};
    // Every 反审核 that was confirmed empties the view and reloads the
    // lists, a refused or failed one too; false: only one that was written.
    bool undoAlwaysReloads = false;
    ReviewAction pass;
    ReviewAction reject;
    ReviewAction undo;
    QString sheetTemplate;       // 打印: base name in the report folder; empty: no 打印
    QString sheetTitle;
    // What 打印 fills the sheet with, for a kind keyed on its number whose
    // own window prints more than its stored row says; empty: that row.
    SheetFill sheetFill = {};
    // 打印 takes the shown view with the decision as entered, in any review
    // state, instead of the stored rows of an effective document.
    bool printsShownView = false;
    QString rowFilter;           // which of the table's rows the kind's windows list (SQL from code)
    // How a document's rows are read, each with the asked columns in the
    // asked order: a kind whose lines live in a table of their own reads its
    // header and lines together (by its number: such a kind is keyed on one
    // column). Empty: the kind's table by the whole key (documentRows).
    std::function<std::vector<QVariantList>(platform::Db& db, const QString& number, const QStringList& columns)>
        readDocument = {};
    // Buttons of the document view ("打印明细"): each fills the work table
    // of the document shown and names its report file.
    struct DetailPrint {
        QString objectName;
        QString caption;
        std::function<QString(platform::Db& db, const common::Session& session, const QString& number)> fill;
        QString reportFile;
    };
    std::vector<DetailPrint> detailPrints;
    // Search rows over a page's list: boxes Txtfind<3 × page + i> with their
    // buttons CmdLoad<3 × page + i>, and 查询 (VsNetBut1<page>), which lists
    // the page's documents whose columns equal the filled boxes. A reload
    // shows the lists unsearched again; the boxes keep their text.
    struct SearchField {
        QString label;
        QString column;
        // The "..." button: the value the box takes, or none to leave it as
        // it is (a pick list that writes into the window itself). No pick:
        // no button.
        std::function<std::optional<QString>(QWidget& window)> pick = {};
        // How the box's text is matched: SQL from code with one bound
        // value (a name looked up in another table); empty: column = text.
        QString match = {};
    };
    std::vector<SearchField> searchFields[2];
    // Options above a page's search rows, in a frame Frm<page>: Opt<3 ×
    // page + i>, none chosen at first. 查询 lists the documents whose column
    // equals the chosen option's value; an empty value ("all") adds nothing.
    struct SearchChoice {
        QString caption;
        QString column;
        QList<QPair<QString, QString>> options = {};   // (caption, value)
    };
    SearchChoice searchChoices[2];
};

class ReviewWindow : public QDialog {
    Q_OBJECT
public:
    ReviewWindow(ReviewWindowConfig config, platform::Db& db, platform::Prompter& prompter,
                 const common::Session& session, QWidget* parent = nullptr,
                 common::PrinterProbe printerProbe = common::systemHasPrinter);

    static inline const QString kDecisionRequired = QStringLiteral("审核状态不能为空！");
    static inline const QString kReviewerRequired = QStringLiteral("审核人不能为空！");
    static inline const QString kDateRequired = QStringLiteral("审核日期不能为空！");
    static inline const QString kAskUndo = QStringLiteral("您确认要删除该条审核吗！");
    static inline const QString kUndoTitle = QStringLiteral("警告");
    // 审核意见 VARCHAR(200), counted in characters.
    static constexpr int kOpinionWidth = 200;
    static QString opinionTooLong() { return QStringLiteral("审核意见不能超过%1个字符！").arg(kOpinionWidth); }

    // Where 打印 sends the sheet: the preview, or a PDF file.
    void setPrintOutput(const common::ReportOutput& output) { printOutput_ = output; }

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    void build();
    QWidget* buildLists();
    QWidget* buildDocumentView();
    QWidget* buildReviewFrame();
    void command(const QString& caption);
    void fillReviewLists();
    void fillList(QTableWidget* list, const std::vector<ReviewListRow>& rows);
    void fillFilteredList(int list);
    QLayout* buildSearchRows(int list);
    QWidget* buildSearchChoice(int list);
    ReviewListShape listShape(int list) const;
    int extraGridColumn(int extra) const;
    void clearDocumentView();
    void showListed(int list, int row);
    void showDocument(const std::vector<QVariantList>& rows, const std::vector<QVariantList>& lines);
    void showBox(const ReviewBox& box, const QString& text);
    bool checkReviewEntry();
    void decide();
    void undoReview();
    void printSheet();
    ReviewSheet fillSheet();
    std::vector<SheetRow> shownSheetRows() const;
    void printDetail(const ReviewWindowConfig::DetailPrint& print);
    bool reportOutcome(const common::WriteOutcome& outcome, const QString& done = {});
    bool mayDecideAgain();
    void followDecision(const common::WriteOutcome& outcome);
    bool reportUndoOutcome(const common::WriteOutcome& outcome);

    ReviewWindowConfig config_;
    platform::Db& db_;
    platform::Prompter& prompter_;
    const common::Session& session_;
    common::PrinterProbe printerProbe_;
    common::ReportOutput printOutput_;

    QToolBar* toolbar1_ = nullptr;
    QTabWidget* tabs_ = nullptr;
    QTableWidget* lists_[2] = {};
    common::SearchBox* filters_[2] = {};
    std::vector<QLineEdit*> searchBoxes_[2];
    std::vector<QRadioButton*> searchOptions_[2];
    bool searched_[2] = {};
    std::vector<QWidget*> boxes_;   // in the order of config_.boxes
    QTableWidget* lines_ = nullptr;
    QGroupBox* reviewFrame_ = nullptr;
    QComboBox* decision_ = nullptr;
    QLineEdit* reviewer_ = nullptr;
    QLineEdit* reviewDate_ = nullptr;
    QDateEdit* picker_ = nullptr;
    QPlainTextEdit* opinion_ = nullptr;
    QLabel* listedValue_ = nullptr;
    DocumentKey shownKey_;   // empty: no document shown
    // A decision whose outcome was not known, and the document it was about.
    common::UnsettledWrite* unsettled_ = nullptr;
    QString shownNumber() const { return shownKey_.value(0).toString(); }
};

// Both review levels of a kind in the registry: each is the one review
// window with the kind's configuration for its step (1 or 2).
using StepConfig = std::function<ReviewWindowConfig(platform::Db& db, const common::Session& session, int step)>;
void registerReviewLevels(app::WindowRegistry& registry, const QString& level1, const QString& level2,
                          const StepConfig& config);

} // namespace review
