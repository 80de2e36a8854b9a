#pragma once

// 工资表登记: single wage slips entered, found and shown one at a time on
// the document frame. 查找 opens the query dialog 工资表查询, which fills
// the list; every listed row carries its 行ID, so a header sort never mixes
// rows up, and the rows of a batch sheet show read-only. Choosing a name
// fills the department, base wage and open debt; entering 天数 reads the
// attendance, entering 付款金额 proposes the pay. The store decides every
// write: the level, the maker, the stale screen and the ledger row.

#include "common/names.h"
#include "employees/employee_accounts.h"
#include "employees/wage_store.h"
#include "ui/document_frame.h"
#include "ui/printing.h"

#include <array>
#include <functional>
#include <optional>
#include <utility>

class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;

namespace platform { class Db; }

namespace employees {

// The dialogs and windows the register opens, given by its registration.
struct WageWindowLinks {
    std::function<void(QWidget& window)> pickSite;   // writes Cmb3
    std::function<std::optional<std::pair<QString, QString>>(QWidget& window)> pickBankAccount;
    // 查找: the query dialog, which fills the list MSH with the names given.
    std::function<void(QWidget& window, const QStringList& names, const QStringList& departments)> query;
    std::function<void(QWidget& window)> openBatchSheets;   // 批量生成
};

class WageSlipWindow : public common::DocumentWindow {
    Q_OBJECT
public:
    WageSlipWindow(platform::Db& db, platform::Prompter& prompter, const common::Session& session,
                   WageWindowLinks links = {}, QWidget* parent = nullptr,
                   common::PrinterProbe printerProbe = common::systemHasPrinter);

    static inline const QString kName = names::window::kWageSheets;
    static inline const QString kBatchCaption = QStringLiteral("批量生成");
    static inline const QString kDigitsOnly = QStringLiteral("必须为数字!");
    static inline const QString kChooseSite = QStringLiteral("请选择工地名称！");
    static inline const QString kFieldEmpty = QStringLiteral("填写项目不能为空！");
    static inline const QString kNameEmpty = QStringLiteral("姓名不能为空！");
    static inline const QString kNoAttendance = QStringLiteral("该月份没有该员工的考勤记录！请核实！或自行填写天数。");
    // A month a settlement settled whole: named as the save's refusal
    // names it (employees::kMonthSettledBy).
    static inline const QString& kMonthSettled = employees::kMonthSettledNoPay;
    static inline const QString kPrintOffer = QStringLiteral("是否打印工资单");

    void setPrintOutput(const common::ReportOutput& output) { printOutput_ = output; }

protected:
    void clearDocument() override;
    void startDocument() override;
    void pickOnStart() override;
    void findDocuments() override;
    std::optional<common::ShownDocument> loadDocument(const QString& rowId) override;
    std::optional<common::Refusal> checkEntry() override;
    common::SaveOutcome saveDocument(const common::Answers& answers) override;
    QString storedNumber(const common::SaveOutcome& saved) const override;
    QString storedKey(const QString& number) override;
    QString shownDocumentNumber() const override;
    common::WriteOutcome deleteDocument(const QString& rowId, const QVariant& version) override;
    void printDocument(const QString& rowId) override;
    void focusProblem(const common::Refusal& refusal) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QWidget* buildEntryPanel();
    void addBatchButton();
    void enteredField(QObject* watched);
    void leftField(QObject* watched);
    void fillNames();
    void payMonthChosen();
    // 应付年份/应付月份 as the boxes stand.
    QString payMonth() const;
    void presetEmployee();
    void applyWayRule();
    void readAttendanceDays();
    void showAttendanceDays();
    struct PayMonth {
        int year = 0;
        int month = 0;
    };
    std::optional<PayMonth> chosenPayMonth() const;
    std::optional<MonthPay> monthPay();
    void proposePay();
    void pickSite();
    void enableDays(bool on);
    WageSlip slipOnPanel() const;

    platform::Db& db_;
    const common::Session& session_;
    WageWindowLinks links_;
    common::PrinterProbe printerProbe_;
    common::ReportOutput printOutput_;
    WageSlipStore store_;
    common::PaperChoice paper_ = common::PaperChoice::StandardA4;
    // The wage type of the employee chosen last in the name field: a shown
    // slip keeps it, so only a choice changes how its days count.
    // The pay month the days and the pay on the form were figured for.
    QString figuredMonth_;
    QString selectedWageType_;
    double presetWage_ = 0;   // 基本工资 of the employee chosen last
    double presetDebt_ = 0;   // what he owes, of which 借款归还 proposes what the pay covers
    QString savedNumber_;   // the wage number the last save stored (the frame keys slips by row id)

    std::array<QLineEdit*, 13> txt_{};
    std::array<QComboBox*, 6> cmb_{};
    QLineEdit* days_ = nullptr;
    QLabel* daysLabel_ = nullptr;
    QPushButton* findBank_ = nullptr;
};

} // namespace employees
