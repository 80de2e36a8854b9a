#pragma once

#include "common/number_format.h"
#include "common/outcome.h"
#include "common/read_or.h"
#include "dialogs/document_finder_dialog.h"
#include "materials/receipt_posting.h"
#include "platform/prompter.h"
#include "ui/document_frame.h"
#include "ui/header_fields.h"
#include "ui/line_grid.h"
#include "ui/printing.h"

#include <QComboBox>
#include <QLineEdit>
#include <QSize>
#include <QString>
#include <QStringList>
#include <QTableWidget>
#include <functional>
#include <memory>
#include <optional>
#include <utility>
#include <vector>

class QPushButton;
class QTableWidget;
class QWidget;

namespace common {
class PaymentFields;
class Session;
}
namespace platform { class Db; }

namespace materials {

struct ReceiptVoucher;

// The store's reads behind a receipt's site, plan and supplier fields.
struct ReceiptSourceReads {
    std::function<QString(const QString& site)> siteFlow;
    std::function<QStringList(const QString& site)> plans;
    std::function<QStringList(const QString& supplier)> contracts;
};

// The site, plan and supplier reads, from a receipt store that offers them
// under these names.
template <class Store>
ReceiptSourceReads sourceReadsFrom(Store& store)
{
    return {[&store](const QString& site) { return store.siteReceiptFlow(site); },
            [&store](const QString& site) { return store.planNumbers(site); },
            [&store](const QString& supplier) { return store.openContracts(supplier); }};
}

// The messages of the site, plan and contract choices, as each receipt
// window words them.
struct ReceiptSourceMessages {
    QString chooseSite;
    QString noPlans;
    QString planUsedUp;           // the plan has no open line left
    QString contractMissesPlan;   // the contract covers none of the plan's lines
};

// What choosing a plan does with the receipt on screen.
enum class PlanStart {
    NewReceipt,    // whatever was shown is let go and a new receipt begins
    SameReceipt,   // the receipt keeps its number, date, maker and site
};

// The plan and contract lines of one kind of receipt: the store's reads and
// the window's own way of writing them into its grid.
template <class Line>
struct ReceiptLineSources {
    PlanStart planStart = PlanStart::NewReceipt;
    // Clears the receipt for a chosen plan (for a new receipt: and starts it).
    std::function<void()> restart;
    std::function<std::vector<Line>(const QString& plan, QString* site)> planLines;
    std::function<std::vector<Line>(const QString& contract)> contractLines;
    std::function<std::vector<Line>(const QString& contract, const std::vector<Line>& shown)> linesOnContract;
    std::function<std::vector<Line>()> linesOnScreen;
    // A plan's or contract's lines over what the grid holds.
    std::function<void(const std::vector<Line>&)> writeSourceLines;
    // The shown lines a contract keeps, into the emptied grid.
    std::function<void(const std::vector<Line>&)> writeKeptLines;
};

// The plan and contract reads, from a receipt store that offers them under
// these names; the window adds how it restarts and writes its lines.
template <class Line, class Store>
ReceiptLineSources<Line> readLineSourcesFrom(Store& store)
{
    ReceiptLineSources<Line> sources;
    sources.planLines = [&store](const QString& plan, QString* site) { return store.planLines(plan, site); };
    sources.contractLines = [&store](const QString& contract) { return store.contractLines(contract); };
    sources.linesOnContract = [&store](const QString& contract, const std::vector<Line>& shown) {
        return store.linesOnContract(contract, shown);
    };
    return sources;
}

// What every receipt window does the same way with its header fields
// "site", "planNumber", "supplier" and "contractNumber": the site pick and
// the site's receipt flow (the plan field, the batch button, the plans
// offered), the supplier pick and its open contracts, and the batch button
// once the contract is left.
class ReceiptHeaderSources {
public:
    ReceiptHeaderSources(platform::Prompter& prompter, common::HeaderFieldSet& header, QPushButton& batchButton,
                         ReceiptSourceReads reads, ReceiptSourceMessages messages);

    // The receipt flow of the site picked or shown (its lines' lists follow it).
    const QString& siteFlow() const { return siteFlow_; }
    // The shown receipt's site flow; unreadable reads as none.
    void readSiteFlow(const QString& site);

    void showPlanField(bool shown);
    void pickSite(const std::function<void(QWidget& window)>& pick, QWidget& window);
    void pickSupplier(const std::function<std::optional<QString>(QWidget& window)>& pick, QWidget& window);
    // Without a contract the lines are typed freely again, and picked in
    // bulk where no plan is shown.
    void contractLeft(QWidget& lines);

    // A chosen plan restarts the receipt from the plan's open lines.
    template <class Line>
    void planChosen(const ReceiptLineSources<Line>& sources)
    {
        const std::optional<QString> plan = restartForPlan(sources.planStart, sources.restart);
        if (!plan)
            return;
        // A plan that cannot be read leaves what was written.
        common::tryDb([&] {
            QString site;
            const std::vector<Line> open = sources.planLines(*plan, &site);
            showPlanSite(site);
            sources.writeSourceLines(open);
            if (open.empty())
                prompter_.tell(messages_.planUsedUp);
        });
    }

    // Without a plan a contract's lines are offered; under a plan the
    // contract keeps only the plan lines it covers, and with none the lines
    // stay shut until another contract is chosen.
    template <class Line>
    void contractChosen(const ReceiptLineSources<Line>& sources, common::LineGrid& grid)
    {
        const QString contract = chosenContract();
        QWidget& lines = *grid.table();
        if (contract.isEmpty()) {
            lines.setEnabled(true);
            return;
        }
        // A contract that cannot be read leaves what was written.
        common::tryDb([&] {
            if (!planShown()) {
                lines.setEnabled(true);
                sources.writeSourceLines(sources.contractLines(contract));
                return;
            }
            const std::vector<Line> kept = sources.linesOnContract(contract, sources.linesOnScreen());
            grid.clear();
            sources.writeKeptLines(kept);
            if (kept.empty())
                prompter_.tell(messages_.contractMissesPlan);
            lines.setEnabled(!kept.empty());
        });
    }

private:
    // The trimmed plan chosen, once the receipt is restarted for it; none
    // while no site is picked.
    std::optional<QString> restartForPlan(PlanStart start, const std::function<void()>& restart);
    void showPlanSite(const QString& site);
    QString chosenContract() const;
    bool planShown() const;

    platform::Prompter& prompter_;
    common::HeaderFieldSet& header_;
    QPushButton& batchButton_;
    ReceiptSourceReads reads_;
    ReceiptSourceMessages messages_;
    QString siteFlow_;
};

// Where the receipt headers differ: the number's caption, the contract
// list's name, whether the total is typed, and the fields a row of the
// footer adds before the remark (a delivery's recipients).
template <class Doc>
struct ReceiptHeaderLook {
    QString numberCaption = QStringLiteral("入库单号：");
    QString contractName = QStringLiteral("Cmb4");
    common::FieldAccess totalAccess = common::FieldAccess::Editable;
    std::vector<common::HeaderField<Doc>> footerRow = {};
};

// The header (block 0) and the footer (block 1) under the lines. Number,
// site, supplier and maker come from the program or a picker, never from
// typing.
template <class Doc>
std::vector<common::HeaderField<Doc>> receiptHeaderFields(const ReceiptHeaderLook<Doc>& look = {})
{
    using common::FieldAccess;
    using common::FieldKind;
    std::vector<common::HeaderField<Doc>> fields = {
        {{.objectName = "Txt0", .caption = look.numberCaption, .member = "number", .access = FieldAccess::ReadOnly,
          .column = 3},
         &Doc::number},
        {{.objectName = "Cmb0", .caption = "工地名称：", .kind = FieldKind::List, .member = "site",
          .access = FieldAccess::Picked, .button = "cmdgd", .row = 1},
         &Doc::site},
        {{.objectName = "CmbJH", .caption = "采购计划编号：", .kind = FieldKind::List, .member = "planNumber",
          .captionName = "LabJh", .row = 1, .column = 1},
         &Doc::planNumber},
        {{.objectName = "Txt5", .caption = "原始单号：", .member = "sourceNumber", .row = 1, .column = 2},
         &Doc::sourceNumber},
        {{.objectName = "Cmb1", .caption = "供应商名称：", .kind = FieldKind::List, .member = "supplier",
          .access = FieldAccess::Picked, .button = "CmdGys", .row = 2},
         &Doc::supplier},
        {{.objectName = look.contractName, .caption = "供销合同：", .kind = FieldKind::List, .member = "contractNumber",
          .row = 2, .column = 1},
         &Doc::contractNumber},
        {{.objectName = "Txt1", .caption = "入库日期：", .kind = FieldKind::Date, .member = "date", .row = 2, .column = 3},
         &Doc::date},
        {{.objectName = "Cmb3", .caption = "采购经办人", .kind = FieldKind::List, .member = "buyer", .block = 1},
         &Doc::buyer},
        {{.objectName = "Txt2", .caption = "金额合计：", .member = "total", .access = look.totalAccess, .block = 1,
          .column = 1},
         {}},
    };
    fields.insert(fields.end(), look.footerRow.begin(), look.footerRow.end());
    const int below = look.footerRow.empty() ? 1 : 2;
    fields.push_back({{.objectName = "Txt3", .caption = "备注：", .member = "remark", .block = 1, .row = below, .span = 2},
                      &Doc::remark});
    fields.push_back({{.objectName = "Txt4", .caption = "制单人", .member = "maker", .access = FieldAccess::Picked,
                       .block = 1, .row = below + 1},
                      &Doc::maker});
    return fields;
}

// The dialogs a receipt window opens. An empty function means the dialog is
// not in this program yet, and the window says so.
struct ReceiptLinks {
    // 批量选取Person for a site: writes the ticked site into the window's Cmb0.
    std::function<void(QWidget& window)> pickSite;
    // 银行帐号查询 in the supplier mode: the chosen supplier, nothing when closed.
    std::function<std::optional<QString>(QWidget& window)> pickSupplier;
    // 银行帐号查询 in the account mode: (bank, account), nothing when closed.
    std::function<std::optional<std::pair<QString, QString>>(QWidget& window)> pickBankAccount;
    // 原材料单据查询: lists the documents found in the window's list.
    dialogs::DocumentFinder findReceipts;
    // 批量选取New over the stock rows of the user's stores: writes the ticked
    // rows into the free lines.
    std::function<void(QWidget& window, common::LineSink& lines)> pickMaterials;
};

// Where the receipt windows' own rules differ.
struct ReceiptWindowRules {
    QString title;                             // the document's title over its header
    QString notes;                             // the hints under the review panel
    int finderCode = 0;                        // the finder's list of this kind
    const ReceiptVoucher* voucher = nullptr;   // what 打印 prints
    // The payment's flag, bank and account close the line editor when
    // entered, and so does a new payment way.
    bool paymentClosesEditor = true;
    // Entering the plan list closes the line editor as well.
    bool planClosesEditor = false;
    // Leaving the plan list of a plan-flow receipt without a site asks for one.
    bool planLeftAsksSite = true;
    // A shown receipt with a plan shows the plan field (else it is only
    // hidden for a receipt without one).
    bool shownPlanShowsField = false;
    // 批量选取New: closes the line editor first, wants the supplier, and
    // shows the total once the picker is closed.
    bool pickClosesEditor = false;
    bool pickNeedsSupplier = false;
    bool pickShowsTotal = false;
};

// The frame every receipt window shares: the header with its payment, plan
// and contract, the line grid with its batch button, the total, the site
// and supplier pickers, the finder, the voucher and the frame's calls that
// do not depend on the kind of receipt. A window adds its header table, its
// line grid, its store and how its lines are read and written.
class ReceiptWindow : public common::DocumentWindow {
    Q_OBJECT
public:
    static inline const QString kAskDelete = QStringLiteral("您确认要删除该条记录吗！");
    static inline const QString kChoosePaidFlag = QStringLiteral("请选择付款标志！");
    static inline const QString kChooseNameOrSubclass = QStringLiteral("请选择品名或二级类别！");
    static inline const QString kChooseName = QStringLiteral("请选择品名");
    static inline const QString kChooseSupplier = QStringLiteral("请选择供应商！");
    static inline const QString kDigitsOnly = QStringLiteral("必须为数字!");
    static inline const QString kStoreRequired = QStringLiteral("库房名称不能为空，请选择库房名称！");
    static inline const QString kChooseSite = QStringLiteral("请选择工地名称！");
    static inline const QString kChoosePlan = QStringLiteral("请选择采购计划！");
    static inline const QString kNoPlans =
        QStringLiteral("该工地没有采购计划或者采购计划未审核通过，请检查或重新选择工地名称！");
    static inline const QString kPlanReceived = QStringLiteral("该采购计划已经入库完毕，请重新选择采购计划！");
    static inline const QString kContractMissesPlan =
        QStringLiteral("该供应商的该供销合同中的材料不在该采购计划中，请检查！");
    static inline const QString kDateRequired = QStringLiteral("入库日期不能为空！");
    // A typed date that is no day, told by the field's name.
    static inline const QString kDateFormat = QStringLiteral("入库日期格式输入不正确，正确格式\r\n应为( ####-##-##)。");
    static constexpr int kLineRows = 100;

    ReceiptWindow(platform::Db& db, platform::Prompter& prompter, const common::Session& session,
                  common::DocumentDeclaration declaration, ReceiptLinks links, ReceiptWindowRules rules,
                  QWidget* parent, common::PrinterProbe printerProbe);
    ~ReceiptWindow() override;

    // Where 打印 sends the voucher: the preview, or a PDF file.
    void setPrintOutput(const common::ReportOutput& output) { printOutput_ = output; }
    // A click on a line cell: the checks, then the editor over the cell.
    void placeEditor(int row, int column);
    // The editor now over the line grid, if any (TxtIn or CmbIn).
    QWidget* lineEditor() const;
    // The payment way a paid receipt needs (the same words in every window).
    static inline const QString kChoosePaymentWay = QStringLiteral("请选择付款方式！");

protected:
    // The list, toolbar and declaration every receipt window shares.
    struct ListLook {
        QString name;
        QString caption;
        QSize size;
        QStringList headers;
        QList<int> widths;
        QString note;
        QString askPrint;
        QString waitingNotice = common::kSavedAwaitingReview;
    };
    static common::DocumentDeclaration receiptDeclaration(const ListLook& look);

    // Builds the entry panel around the window's header table and line grid;
    // the members named are watched (entering them closes the line editor).
    template <class Line, class Store>
    QWidget* buildPanel(Store& store, common::HeaderFieldSet& header, common::LineGridSetup grid,
                        std::function<ReceiptLineSources<Line>()> lineSources,
                        std::initializer_list<const char*> watched)
    {
        previewNumber_ = [&store] { return store.previewNumber(); };
        buyersOf_ = [&store](const QString& site) { return store.buyers(site); };
        QWidget* panel = buildFields(header, sourceReadsFrom(store), watched);
        connect(plan_, &QComboBox::textActivated, this, [this, lineSources] { sources_->planChosen(lineSources()); });
        connect(contract_, &QComboBox::textActivated, this,
                [this, lineSources] { sources_->contractChosen(lineSources(), *grid_); });
        return buildLines(panel, std::move(grid));
    }

    // A plan starts a new receipt, whatever was shown before; a contract's
    // kept lines are written over the emptied grid as they are.
    template <class Line, class Store>
    ReceiptLineSources<Line> newReceiptSources(Store& store, std::function<std::vector<Line>()> onScreen,
                                               std::function<void(const std::vector<Line>&)> writeSourceLines,
                                               std::function<void(int row, const Line&)> writeLine)
    {
        auto sources = readLineSourcesFrom<Line>(store);
        sources.planStart = PlanStart::NewReceipt;
        sources.restart = [this] {
            forgetShownDocument();
            clearDocument();
            fillNewHeader();
        };
        sources.linesOnScreen = std::move(onScreen);
        sources.writeSourceLines = std::move(writeSourceLines);
        sources.writeKeptLines = [this, writeLine](const std::vector<Line>& lines) {
            for (int i = 0; i < int(lines.size()) && i < grid_->lineCount(); ++i)
                writeLine(i, lines[size_t(i)]);
        };
        return sources;
    }

    // Loads the stored receipt into the emptied panel; nothing when it went
    // since the search.
    template <class Document, class Store, class ShowLines>
    std::optional<common::ShownDocument> showStored(Store& store, common::HeaderFields<Document>& header,
                                                    const QString& number, ShowLines showLines)
    {
        const std::optional<Document> document = store.load(number);
        if (!document) {
            prompter().tell(common::kStaleDocument);   // deleted since the search
            return std::nullopt;
        }
        header.fill(*document);
        showHeaderParts(*document);
        showLines(document->lines);
        total_->setText(common::plainNumber(document->total()));
        return shownReceipt(*document, store.rightsFor(*document));
    }

    // The receipt on screen as the store takes it.
    template <class Document>
    void readOnScreen(const common::HeaderFields<Document>& header, Document& document) const
    {
        header.read(document);
        readHeaderParts(document);
    }

    // The store's entry checks over the receipt on screen, its total shown.
    template <class Document, class Store>
    std::optional<common::Refusal> checkOnScreen(const Store& store, const Document& document)
    {
        total_->setText(common::plainNumber(document.total()));
        std::optional<common::Refusal> problem = store.checkEntry(document);
        // A date that is typed but not a date is told as a format fault.
        if (problem && problem->field == QStringLiteral("date") && !document.date.isValid()
            && !header().text(QStringLiteral("date")).isEmpty())
            problem->message = kDateFormat;
        return problem;
    }

    bool eventFilter(QObject* watched, QEvent* event) override;

    // The grid columns a line is started from and the rules of opening one
    // of its cells.
    struct LineEntryRule {
        int name = 0;
        int subclass = 0;
        int spec = 0;
        int price = -1;                  // -1: entering the price asks for nothing
        bool needsPaymentWay = false;    // a paid receipt names its way first
    };
    // Whether the cell may be opened: the paid flag (and, where the rule
    // says so, the way of a paid receipt) comes first, a line starts with its
    // name or sub-class, and a 规格 follows its name. Tells why not.
    bool lineMayBeOpened(int row, int column, const LineEntryRule& rule);

    void clearDocument() override;
    void resetDocument() override;
    void startDocument() override;
    void pickOnStart() override;
    void findDocuments() override;
    void printDocument(const QString& number) override;
    void focusProblem(const common::Refusal& refusal) override;
    void finishEditing() override;

    // The number, date and maker of a new receipt.
    void fillNewHeader();
    void pickSite();
    void showTotal();
    // The total of the lines on screen.
    virtual double totalOnScreen() const = 0;
    // Fills the list the user enters from the site (the buyers); the
    // delivery adds its recipients.
    virtual void fillListOnEntry(QObject* field);

    const common::HeaderFieldSet& header() const { return *header_; }
    common::HeaderFieldSet& header() { return *header_; }
    const common::Session& session() const { return session_; }

    common::PaymentFields* payment_ = nullptr;
    QComboBox* plan_ = nullptr;
    QComboBox* contract_ = nullptr;
    QLineEdit* total_ = nullptr;
    QPushButton* batchButton_ = nullptr;
    common::LineGrid* grid_ = nullptr;
    QTableWidget* lines_ = nullptr;      // the grid's table
    std::unique_ptr<ReceiptHeaderSources> sources_;

private:
    QWidget* buildFields(common::HeaderFieldSet& header, ReceiptSourceReads reads,
                         std::initializer_list<const char*> watched);
    QWidget* buildLines(QWidget* panel, common::LineGridSetup grid);
    void showHeaderParts(const ReceiptHeader& receipt);
    void readHeaderParts(ReceiptHeader& receipt) const;
    static common::ShownDocument shownReceipt(const ReceiptHeader& receipt, const ReceiptRights& rights);
    void planLeft(bool noSite);
    void pickMaterials();

    platform::Db& db_;   // the clock and the voucher's report; every query is the store's
    const common::Session& session_;
    ReceiptLinks links_;
    ReceiptWindowRules rules_;
    common::PrinterProbe printerProbe_;
    common::ReportOutput printOutput_;
    common::PaperChoice paper_ = common::PaperChoice::StandardA4;
    common::HeaderFieldSet* header_ = nullptr;
    std::function<QString()> previewNumber_;
    std::function<QStringList(const QString& site)> buyersOf_;
};

} // namespace materials
