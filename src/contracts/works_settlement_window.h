#pragma once

// 工程合同结算管理: the one settlement of a main contract or sub-contract, on
// the document frame. 添加 picks the party, then the contract is chosen
// from the party's (or the site's) contracts; the store's choice checks
// run, the lines, the five effective sums and the settlement amount load,
// and the actual figures are typed over the lines grid, the line amounts,
// 合同实际金额 and the settlement amount following each edit. 结算 saves
// through the store, which checks everything again under the contract's
// lock. A listed settlement opens by its contract, read-only: it can be
// deleted by its maker while no level passed it, and printed (Fbjs) once
// effective. Beside the five sums 打印查看明细 prints the rows behind them.
//
// Opened as a query (the query tree's read-only profile) its store is
// look-only and the profile hides 添加, 删除 and 结算.

#include "contracts/works_settlement_store.h"
#include "ui/document_frame.h"
#include "ui/printing.h"

#include <array>
#include <functional>
#include <vector>
#include <optional>

class QComboBox;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;

namespace common {
class LineGrid;
class Session;
}
namespace platform { class Db; }

namespace contracts {

struct WorksSettlementLinks {
    std::function<std::optional<QString>(QWidget& window)> pickSite;
    std::function<std::optional<QString>(QWidget& window)> pickParty;
    std::function<std::optional<std::pair<QString, QString>>(QWidget& window)> pickBankAccount;
    std::function<void(QWidget& window, const common::PrintRequest& request)> print;
};

class WorksSettlementRegister : public common::DocumentWindow {
    Q_OBJECT
public:
    WorksSettlementRegister(platform::Db& db, platform::Prompter& prompter, const common::Session& session,
                            WorksSettlementLinks links, common::StoreAccess access = common::StoreAccess::Write,
                            QWidget* parent = nullptr);

    static inline const QString kAskDelete = QStringLiteral("您确定删除该合同结算吗？");
    static inline const QString kAwaitReview = QStringLiteral("审核通过方可打印结算单！");
    static inline const QString kAskPrint = QStringLiteral("是否打印结算单？");
    static inline const QString kNoRecord = QStringLiteral("系统没有查询到记录！");
    static inline const QString kDigitsOnly = QStringLiteral("必须为数字");
    static inline const QString kQueryFirst = QStringLiteral("请查询出您要打印的付款单！");
    static inline const QString kNotSettled = QStringLiteral("未结算");
    static constexpr int kLineRows = 19;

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
    void finishEditing() override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QWidget* buildEntryPanel();
    QWidget* buildQueryPanel();
    QWidget* buildLinesGrid();
    void pickInto(QWidget* field, bool party);
    void pickBank();
    void chooseContract();
    void showLines(const std::vector<WorksSettlementLine>& lines);
    std::vector<WorksSettlementLine> linesOnGrid() const;
    void linesEdited();
    void actualAmountChanged();
    void settlementAmountChanged();
    void paymentWayChosen();
    void setPaymentFieldsOpen(bool open);
    void runQuery();
    void printDetail(int index);
    void print(const QString& workTable, const QString& reportFile);
    WorksSettlement settlementOnPanel() const;
    QString box(int index) const;
    void setBox(int index, const QString& text);

    platform::Db& db_;
    const common::Session& session_;
    WorksSettlementLinks links_;
    WorksSettlementStore store_;
    common::ReportOutput printOutput_;

    QComboBox* site_ = nullptr;        // CmbJsGd
    QComboBox* contract_ = nullptr;    // CmbJS
    std::array<QLineEdit*, 15> txtJs_{};   // TxtJS0..14, but 11
    QPlainTextEdit* remark_ = nullptr; // TxtJS11
    QComboBox* paymentState_ = nullptr;   // Cmbfkzt
    QComboBox* paymentWay_ = nullptr;     // CmbFkFs
    QLineEdit* bank_ = nullptr;
    QLineEdit* account_ = nullptr;
    QPushButton* pickBank_ = nullptr;     // Command1
    common::LineGrid* lines_ = nullptr;   // MSH
    std::vector<qint64> lineKeys_;        // 合同明细表.行ID of each grid row with a line
    QComboBox* findSite_ = nullptr;       // Cmbfind0
    QComboBox* findParty_ = nullptr;      // Cmbfind1
    QComboBox* findContract_ = nullptr;   // Cmbfind2
    QComboBox* findState_ = nullptr;      // Cmbfind3
    QLineEdit* from_ = nullptr;
    QLineEdit* to_ = nullptr;
};

} // namespace contracts
