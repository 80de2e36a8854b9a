#pragma once

// The register of claims, rewards and changes: one window on the document
// frame, configured per kind (its voucher fields, list columns, query
// conditions, messages and voucher). The site comes from the site pick, the
// contract from the site's effective contracts; the serial shown on the
// contract's choice is a preview, the save draws its own. A listed document
// opens by its contract and serial; the store decides every write.
//
// Opened as a query (the query tree's read-only profile) its store is
// look-only and the profile hides 添加, 删除 and 保存.

#include "common/names.h"
#include "contracts/adjustment_store.h"
#include "ui/document_frame.h"
#include "ui/printing.h"

#include <functional>
#include <map>
#include <optional>
#include <vector>

class QComboBox;
class QLineEdit;
class QPlainTextEdit;

namespace common { class Session; }
namespace platform { class Db; }

namespace contracts {

// One field of a kind's voucher, in layout order.
struct VoucherField {
    enum class Entry { Text, Digits, Lines, List, CatalogueItems };
    QString objectName;     // cmbSp1, TxtSp2, ...
    QString caption;
    QString column;         // the store's field it holds
    Entry entry = Entry::Text;
    QStringList items = {}; // List: the fixed entries
};

// One condition of the query panel after 工地名称 and 合同编号.
struct QueryCondition {
    QString caption;
    QStringList items = {}; // empty: the claim item catalogue
    bool reviewState = false;   // else the kind's first field
};

struct AdjustmentWindowConfig {
    AdjustmentKind kind;
    QString name;
    QString caption;
    QString title;                       // over the voucher
    std::vector<VoucherField> fields = {};    // the kind's, between 流水号 and 备注
    QString remarkBox = {};                   // the remark's TxtSp
    QString makerBox = {};
    QString dateBox = {};
    QStringList listHeaders = {};
    QList<int> listWidths = {};
    QStringList listColumns = {};             // as the review centre's reopen writes them
    std::vector<QueryCondition> conditions = {};
    QString askDelete = {};
    QString deleted = {};
    QString reportBase = {};                  // fbhtsp, fbhtjl, fbhtbg
};

const AdjustmentWindowConfig& claimWindowConfig();
const AdjustmentWindowConfig& rewardWindowConfig();
const AdjustmentWindowConfig& changeWindowConfig();

// Prints the voucher of a stored effective document, on the paper the user
// chooses.
using AdjustmentVoucherPrint = std::function<void(QWidget& window, const AdjustmentWindowConfig& config,
                                                  const QString& contract, int serial, const common::ReportOutput& output)>;

struct AdjustmentWindowLinks {
    // The site pick: the chosen site, nothing when closed without one.
    std::function<std::optional<QString>(QWidget& window)> pickSite;
    AdjustmentVoucherPrint printVoucher;
};

class AdjustmentWindow : public common::DocumentWindow {
    Q_OBJECT
public:
    AdjustmentWindow(const AdjustmentWindowConfig& config, platform::Db& db, platform::Prompter& prompter,
                     const common::Session& session, AdjustmentWindowLinks links,
                     common::StoreAccess access = common::StoreAccess::Write, QWidget* parent = nullptr);

    static inline const QString kChooseSite = QStringLiteral("请选择工地名称！");
    static inline const QString kChooseContract = QStringLiteral("请选择合同号");
    static inline const QString kNoPartyB = QStringLiteral("合同主体不存在，请核实！");
    static inline const QString kSiteRequired = QStringLiteral("工地名称不能为空！");
    static inline const QString kDigitsOnly = QStringLiteral("必须为数字!");
    static inline const QString kSaved = QStringLiteral("您已成功保存该数据！");
    static inline const QString kNoRecord = QStringLiteral("系统没有查询到记录！");
    static inline const QString kQueryFirst = QStringLiteral("请先查询要打印的单据！");

    void setPrintOutput(const common::ReportOutput& output) { printOutput_ = output; }

protected:
    void clearDocument() override;
    void startDocument() override;
    void pickOnStart() override;
    void findDocuments() override;
    std::optional<common::ShownDocument> loadDocument(const QString& number) override;
    std::optional<common::Refusal> checkEntry() override;
    common::SaveOutcome saveDocument(const common::Answers& answers) override;
    common::WriteOutcome deleteDocument(const QString& number, const QVariant& version) override;
    void printDocument(const QString& number) override;
    void focusProblem(const common::Refusal& refusal) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QWidget* buildEntryPanel();
    QWidget* buildQueryPanel();
    QWidget* makeField(const VoucherField& field);
    void pickSite(QComboBox* into);
    void chooseContract();
    void chooseItem();
    void followAmount();
    void runQuery();
    void refillOnFocus(QObject* watched);
    QObject* justEntered_ = nullptr;   // the field whose entry read its list this turn
    QString text(const QString& objectName) const;
    void setText(const QString& objectName, const QString& text);
    Adjustment adjustmentOnPanel() const;

    const AdjustmentWindowConfig& config_;
    platform::Db& db_;
    const common::Session& session_;
    AdjustmentWindowLinks links_;
    AdjustmentStore store_;
    common::ReportOutput printOutput_;

    QComboBox* site_ = nullptr;      // CmbSpGd
    QComboBox* contract_ = nullptr;  // cmbSp0
    QLineEdit* partyB_ = nullptr;    // TxtSp0
    QLineEdit* serial_ = nullptr;    // TxtSp1
    std::map<QString, QWidget*> fields_;   // every voucher box by object name
    QComboBox* findSite_ = nullptr;
    QComboBox* findContract_ = nullptr;
    std::vector<QComboBox*> findConditions_;
    QLineEdit* from_ = nullptr;
    QLineEdit* to_ = nullptr;
    // The document on screen, by its contract and serial; serial 0: a new one.
    QString shownContract_;
    int shownSerial_ = 0;
    // The contract the last save named: the serial it drew is on it.
    QString savedContract_;
    // The document 打印 prints: the one shown, or the one just saved (the
    // frame's print number then is its serial, the panel already emptied).
    QString printContract_;
    int printSerial_ = 0;
};

} // namespace contracts
