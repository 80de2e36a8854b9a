#pragma once

// 工资结算: final wage settlements entered, found and shown one at a time on
// the document frame. 查找 opens the query dialog 工资表查询, which fills the
// list MSH; choosing an employee fills his base wage and debt, and
// 出勤天数, 应付金额, 已付金额, 结算金额 and 大写 show what the store computes
// from the attendance and wage rows since his last settlement at the site,
// again whenever what they follow changes (entering one computes it too).
// The store decides every write: the figures, the level, the maker, the
// stale screen, the ledger row and the debt.

#include "common/names.h"
#include "employees/person_choice.h"
#include "employees/wage_settlement_store.h"
#include "ui/document_frame.h"
#include "ui/printing.h"

#include <array>
#include <functional>
#include <optional>
#include <utility>

class QComboBox;
class QLineEdit;
class QLabel;
class QPushButton;

namespace platform { class Db; }

namespace employees {

// The dialogs the window opens, given by its registration.
struct WageSettlementWindowLinks {
    std::function<void(QWidget& window)> pickSite;   // writes Cmb0
    std::function<std::optional<std::pair<QString, QString>>(QWidget& window)> pickBankAccount;
    // 查找: the query dialog, which fills the list MSH with the names given.
    std::function<void(QWidget& window, const QStringList& names, const QStringList& departments)> query;
};

class WageSettlementWindow : public common::DocumentWindow {
    Q_OBJECT
public:
    WageSettlementWindow(platform::Db& db, platform::Prompter& prompter, const common::Session& session,
                         WageSettlementWindowLinks links = {}, QWidget* parent = nullptr,
                         common::PrinterProbe printerProbe = common::systemHasPrinter);

    static inline const QString kName = names::window::kWageSettlements;
    static inline const QString kDigitsOnly = QStringLiteral("必须为数字!");
    static inline const QString kChooseSite = QStringLiteral("请选择工地名称！");
    static inline const QString kRequired = QStringLiteral("必填项目，不能为空！");
    static inline const QString kPrintOffer = QStringLiteral("是否打印工资结算单");
    static inline const QString kNoData = QStringLiteral("没有查询的数据系统无法打印！");
    // Beside 欠款金额 (his debt): what the settlement withholds of it and
    // what stays his debt for a later settlement.
    // A person of the list whose name another shares: by his number too.
    static inline const QString& kNamesakeEntry = employees::kNamesakeEntry;
    static inline const QString kDebtWithheld = QStringLiteral("本次扣回%1，仍欠%2");
    // Drawn beyond what the period earned: %1 becomes his debt, %2 what he
    // owes then.
    static inline const QString kOverpaidToDebt = QStringLiteral("已付超出应付%1，转为欠款，结算后欠%2");

    void setPrintOutput(const common::ReportOutput& output) { printOutput_ = output; }

protected:
    void clearDocument() override;
    void startDocument() override;
    void pickOnStart() override;
    common::DocumentState afterDelete() override;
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
    void enteredField(QObject* watched);
    void leftField(QObject* watched);
    void fillPeople();
    void loadEmployee();
    void clearFigures();
    void applyWayRule();
    void showFigure(QLineEdit* field);
    void showFigures();
    void showRuleFigure(QLineEdit& field, bool byRule, double value);
    void showDebt(const SettlementFigures& f);
    std::optional<SettlementFigures> readFigures();
    void pickSite();
    WageSettlement settlementOnPanel() const;

    platform::Db& db_;
    const common::Session& session_;
    WageSettlementWindowLinks links_;
    common::PrinterProbe printerProbe_;
    common::ReportOutput printOutput_;
    WageSettlementStore store_;

    std::array<QLineEdit*, 16> txt_{};
    std::array<QComboBox*, 4> cmb_{};
    QPushButton* findBank_ = nullptr;
    QLabel* debtWithheld_ = nullptr;
};

} // namespace employees
