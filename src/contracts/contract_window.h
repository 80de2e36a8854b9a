/*
 * Keeps one contract on screen and answers the document frame, which calls the protected overrides
 * to clear, load, check, save or delete it. Header fields, the work-item grid and two party codes
 * hold the screen state, with a store and a text object as separate members beside them. The
 * pickers come in as callbacks, so this class never has to know the window registry.
 */
#pragma once

// 工程合同: the register of main contracts and sub-contracts on the document
// frame (ui/document_frame.h), which runs the toolbar states, the list of
// found contracts, 上一条/下一条, the review panel and the save protocol.
// This window declares its header fields and work-item grid, its pickers,
// its query panel, the 扫描件 drop-down of the contract's Word text and
// 模板修复.

#include "admin/transfer_strip.h"
#include "common/names.h"
#include "contracts/contract_query_dialog.h"
#include "contracts/contract_store.h"
#include "contracts/contract_text.h"
#include "ui/document_frame.h"
#include "ui/header_fields.h"

#include <functional>
#include <optional>

class QAction;
class QLineEdit;
class QPushButton;
class QTableWidget;
class QToolButton;

namespace common {
// Forward declarations are enough in this header: the grid is held by pointer, and lineGridSetup()
// only names its return type. The source that defines or calls that method needs the complete
// type.
class LineGrid;
struct LineGridSetup;
}

namespace contracts {

// With the constructor's default argument every callback here is empty. Calling an empty
// std::function throws std::bad_function_call, so each must be tested before use.
struct ContractLinks {
    // 批量选取Person over the user's sites: writes the ticked site into Cmb1.
    std::function<void(QWidget& window)> pickSite;
    // 银行帐号查询 in the modes that write a party's block (Cmb2/Txt8..12,
    // Cmb3/Txt13..17): the chosen party's 编号, nothing when closed.
    std::function<std::optional<QString>(QWidget& window)> pickPartyA;
    std::function<std::optional<QString>(QWidget& window)> pickPartyB;
    ContractQueryPickers queryPickers;
};

class ContractRegister : public common::DocumentWindow {
    Q_OBJECT
public:
    // db and session are kept as references and must outlive the window. The access defaults to
    // Write, so a caller that opens the register for looking only has to pass LookOnly itself.
    ContractRegister(platform::Db& db, platform::Prompter& prompter, const common::Session& session,
                     ContractLinks links = {}, QWidget* parent = nullptr, QString dataRoot = {},
                     QString shareRoot = {}, common::StoreAccess access = common::StoreAccess::Write);
    ~ContractRegister() override;

    // Also the key under which registerContractWindows() files the factory of this window.
    static inline const QString kName = names::window::kContracts;
    static inline const QString kCaption = QStringLiteral("工程合同登记");
    static inline const QString kDigitsOnly = QStringLiteral("必须为数字");
    // Bound by reference to the admin strings, so a changed wording there shows here without a
    // second edit.
    static inline const QString& kTextMenu = admin::kTextMenu;
    static inline const QString& kOpenText = admin::kOpenText;
    static inline const QString& kDownloadText = admin::kDownloadText;
    static inline const QString& kUploadText = admin::kUploadText;
    static inline const QString& kUploaded = admin::kUploaded;
    static inline const QString kRepair = QStringLiteral("模板修复");
    static inline const QString kAskRepair = QStringLiteral("这是修复扫描件或生成的合同文本显示不正常，您确认要修复吗？");
    static inline const QString kRepaired = QStringLiteral("修复成功！");
    static inline const QString kWarning = QStringLiteral("警告");
    static inline const QString kAskScan = QStringLiteral("是否增加对应的合同扫描件？");
    static inline const QString kAskRegenerate = QStringLiteral("该合同的合同文本已经存在，是否按当前内容重新生成？");
    static inline const QString kTextFailed = QStringLiteral("合同生成失败，请删除该合同重新填写！");
    static inline const QString kAskOpenText = QStringLiteral("合同文本已生成，是否打开该合同文本？");
    static inline const QString kSaved = common::kSaved;
    static inline const QString kSavedForReview = QStringLiteral("保存成功，审核通过后合同方可生效！");

    // The values are column indexes, so their order is the grid's order. A new column goes before
    // kColumnCount, which then counts it: seven columns now, 0 to 6.
    enum Column { kColSerial = 0, kColName, kColQuantity, kColPrice, kColUnit, kColAmount, kColRemark, kColumnCount };
    static constexpr int kLineRows = 19;

    // Dereferences grid_, which starts as null, so it may be called only once the grid has been
    // built.
    common::LineGrid& lineGrid() const { return *grid_; }
    ContractText& text() { return text_; }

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
    void printDocument(const QString&) override {}
    void focusProblem(const common::Refusal& refusal) override;
    void finishEditing() override;

private:
    QWidget* buildEntryPanel();
    void buildTextMenu();
    QLayout* buildLineButtons();
    void pickParty(bool partyA);
    void openText(const QString& number);
    void repairTemplate();
    void textAfterSave(const QString& number);
    bool generateText();

    Contract contractOnScreen() const;
    ContractTextFields textFields() const;
    void showLines(const std::vector<ContractLine>& lines);
    common::LineGridSetup lineGridSetup();
    void showTotal();

    // Members are initialised in the order declared here. db_ and session_ stand before store_ and
    // text_, so those two can be built from them.
    platform::Db& db_;
    const common::Session& session_;
    ContractLinks links_;
    ContractStore store_;
    ContractText text_;
    QString proposedNumber_;
    QString partyACode_, partyBCode_;

    common::HeaderFields<Contract> header_;
    QLineEdit* total_ = nullptr;
    common::LineGrid* grid_ = nullptr;
    QTableWidget* lines_ = nullptr;
    admin::ContractTextMenu textMenu_;
    QAction* uploadEntry_ = nullptr;
};

} // namespace contracts
