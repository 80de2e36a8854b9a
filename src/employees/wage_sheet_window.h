#pragma once

// FrmGz, 员工工资批量生成: the wage sheet of one site for one month on the
// document frame. Choosing the month lays out a line per employee not yet
// paid for it; a line can be set by hand through its 部门 and 姓名 lists; a
// changed figure pays the line again by the one pay rule. 查找 opens the
// query dialog 工资表查询 (code 11), which fills the list, one row per
// sheet. The store decides every write: the level, the maker, the stale
// screen and the ledger rows; 打印 prints the stored lines of an effective
// sheet.

#include "common/names.h"
#include "employees/employee_accounts.h"
#include "employees/wage_sheet_store.h"
#include "ui/document_frame.h"
#include "ui/printing.h"

#include <array>
#include <functional>
#include <optional>
#include <utility>

class QComboBox;
class QLineEdit;
class QPushButton;

namespace platform { class Db; }
namespace common { class LineGrid; struct LineGridSetup; }

namespace employees {

// The dialogs the window opens, given by its registration.
struct WageSheetWindowLinks {
    std::function<void(QWidget& window)> pickSite;   // writes Cmb1
    std::function<std::optional<std::pair<QString, QString>>(QWidget& window)> pickBankAccount;
    // 查找: the query dialog, which fills the list MSF with the names given.
    std::function<void(QWidget& window, const QStringList& names, const QStringList& departments)> query;
};

class WageSheetWindow : public common::DocumentWindow {
    Q_OBJECT
public:
    WageSheetWindow(platform::Db& db, platform::Prompter& prompter, const common::Session& session,
                    WageSheetWindowLinks links = {}, QWidget* parent = nullptr,
                    common::PrinterProbe printerProbe = common::systemHasPrinter);

    static inline const QString kName = names::window::kBatchWageSheets;
    static inline const QString kPrintOffer = QStringLiteral("是否打印工资单");
    static inline const QString kChooseDepartment = QStringLiteral("请选择部门");
    // A line chosen by hand for a month a settlement of his settled whole.
    static inline const QString& kMonthSettled = employees::kMonthSettledNoPay;
    static inline const QString kAmountIsComputed =
        QStringLiteral("付款金额由系统自动计算(基本工资*出勤天数-欠款金额+奖金-扣款)，该行应为%1！");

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

private:
    QWidget* buildEntryPanel();
    common::LineGridSetup lineGridSetup();
    QStringList lineList(int row, int column);
    bool lineMayBeOpened(int row, int column);
    void personChosen(int row);
    std::vector<ChosenPerson> peopleOf(int row);
    void linesEdited();
    QString amountRefusal(int row) const;
    WageSheetLine lineAt(int row) const;
    void fillMonth();
    void writeLine(int row, const WageSheetLine& line);
    void applyWayRule();
    void pickSite();
    WageSheet sheetOnPanel() const;

    platform::Db& db_;
    const common::Session& session_;
    WageSheetWindowLinks links_;
    common::PrinterProbe printerProbe_;
    common::ReportOutput printOutput_;
    WageSheetStore store_;

    std::array<QLineEdit*, 3> txt_{};    // 编号, 付款日期, 经办人
    std::array<QComboBox*, 5> cmb_{};    // [1] 工地名称, [2] 应付年份, [3] 应付月份, [4] 付款方式
    QLineEdit* bank_ = nullptr;
    QLineEdit* account_ = nullptr;
    QPushButton* findBank_ = nullptr;
    common::LineGrid* grid_ = nullptr;
};

} // namespace employees
