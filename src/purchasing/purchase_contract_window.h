#pragma once

// 供销合同: the register of purchase contracts. The frame (ui/document_frame.h)
// runs the toolbar, the list of found contracts, 上一条/下一条, the review
// panel and the save protocol; this window declares its header fields and
// line grid, its pickers and imports, and the 扫描件 drop-down of the
// contract's Word text.

#include "admin/transfer_strip.h"
#include "common/names.h"
#include "dialogs/document_finder_dialog.h"
#include "purchasing/purchase_contract_store.h"
#include "purchasing/purchase_contract_text.h"
#include "ui/document_frame.h"
#include "ui/header_fields.h"

#include <functional>
#include <memory>
#include <optional>

class QAction;
class QLineEdit;
class QPushButton;
class QTableWidget;
class QToolButton;

namespace common {
class LineGrid;
class LineSink;
struct LineGridSetup;
enum class ImportMode;
}

namespace purchasing {

struct PurchaseContractLinks {
    // 批量选取Person over the user's sites: writes the ticked site into Cmb1.
    std::function<void(QWidget& window)> pickSite;
    // 银行帐号查询 over the contract parties (甲方) and the suppliers (乙方):
    // each writes the chosen row into its block of boxes.
    std::function<std::optional<QString>(QWidget& window)> pickPartyA;
    std::function<std::optional<QString>(QWidget& window)> pickPartyB;
    // 原材料单据查询 for purchase contracts.
    dialogs::DocumentFinder findContracts;
    // 批量选取New: writes the ticked materials into the free lines.
    std::function<void(QWidget& window, common::LineSink& lines)> pickMaterials;
    // 导入 of a plan's or a budget's lines of the site into the free lines.
    std::function<void(QWidget& window, common::ImportMode mode, const QString& site, common::LineGrid& lines)>
        importLines;
};

class PurchaseContractRegister : public common::DocumentWindow {
    Q_OBJECT
public:
    PurchaseContractRegister(platform::Db& db, platform::Prompter& prompter, const common::Session& session,
                             PurchaseContractLinks links = {}, QWidget* parent = nullptr, QString dataRoot = {});
    ~PurchaseContractRegister() override;

    static inline const QString kName = names::window::kPurchaseContracts;
    static inline const QString kCaption = QStringLiteral("供销合同");
    static inline const QString kChooseSubclassFirst = QStringLiteral("请选择材料一级类别");
    static inline const QString kChooseName = QStringLiteral("请选择品名");
    static inline const QString kDigitsOnly = QStringLiteral("必须为数字");
    static inline const QString kChooseSite = QStringLiteral("请选择工地名称！");
    static inline const QString& kTextMenu = admin::kTextMenu;
    static inline const QString& kOpenText = admin::kOpenText;
    static inline const QString& kUploadText = admin::kUploadText;
    static inline const QString& kDownloadText = admin::kDownloadText;
    static inline const QString& kUploaded = admin::kUploaded;

    enum Column {
        kColNumber = 0, kColCategory, kColSubclass, kColName, kColSpec, kColUnit, kColQuantity, kColPrice, kColAmount,
        kColumnCount
    };
    static constexpr int kLineRows = 100;

    common::LineGrid& lineGrid() const { return *grid_; }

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
    void printDocument(const QString& number) override {}
    void focusProblem(const common::Refusal& refusal) override;
    void finishEditing() override;

private:
    QWidget* buildEntryPanel();
    void buildTextMenu();
    void enableTextMenu(bool on);
    QLayout* buildLineButtons();
    void pickParty(const std::function<std::optional<QString>(QWidget&)>& picker);
    void pickMaterials();
    void importLines(common::ImportMode mode);

    PurchaseContract contractOnScreen() const;
    void showLines(const std::vector<PurchaseContractLine>& lines);

    common::LineGridSetup lineGridSetup();
    bool lineMayBeEdited(int row, int column);
    QStringList lineList(int row, int column);
    void lineChosen(int row, int column, const QString& text);
    void showTotal();

    platform::Db& db_;
    const common::Session& session_;
    PurchaseContractLinks links_;
    PurchaseContractStore store_;
    PurchaseContractText text_;
    bool newContract_ = false;

    common::HeaderFields<PurchaseContract> header_;
    QLineEdit* total_ = nullptr;
    common::LineGrid* grid_ = nullptr;
    QTableWidget* lines_ = nullptr;
    admin::ContractTextMenu textMenu_;
    QAction* downloadEntry_ = nullptr;
};

} // namespace purchasing
