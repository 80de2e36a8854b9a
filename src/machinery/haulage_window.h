#pragma once

#include "common/messages.h"
#include "common/names.h"
#include "dialogs/caller_window.h"
#include "machinery/haulage_store.h"
#include "ui/line_entry_window.h"
#include "ui/printing.h"

#include <functional>
#include <optional>

class QComboBox;
class QLineEdit;
class QPushButton;

namespace common { class Session; }
namespace platform {
class Db;
class Prompter;
}

namespace machinery {

// The dialogs the haulage window opens; an empty one says it is not there yet.
struct HaulageLinks {
    std::function<void(QWidget& window)> pickSite;                        // 批量选取Person, code 81
    std::function<std::optional<QString>(QWidget& window)> pickHaulier;   // 银行帐号查询, mode 16
    // 工资表查询 with code 5: its rows go to `caller`; the two lists are its
    // haulier and vehicle boxes.
    std::function<void(QWidget& window, dialogs::CallerWindow& caller, const QStringList& hauliers,
                       const QStringList& vehicles)>
        query;
};

// 运输登记: haulage lines typed one at a time in the fields and confirmed
// into the grid MSH; 保存 saves the grid (new lines draw consecutive
// numbers, found lines are updated in place). 查找 hands the query dialog's
// lines back here, each with the version it was read at; a line clicked
// comes into the fields to be changed or deleted.
class HaulageWindow : public common::LineEntryWindow {
    Q_OBJECT
public:
    HaulageWindow(platform::Db& db, platform::Prompter& prompter, const common::Session& session,
                  HaulageLinks links = {}, QWidget* parent = nullptr,
                  common::PrinterProbe printerProbe = common::systemHasPrinter);
    ~HaulageWindow() override;

    static inline const QString kName = names::window::kHaulage;
    static inline const QString kCaption = QStringLiteral("运输登记");
    static inline const QString kAskPrint = QStringLiteral("是否打印运输单");
    static inline const QString kAskContinue = QStringLiteral("是否继续增加?");
    static inline const QString kNoPrintData = QStringLiteral("没有查询的数据系统无法打印！");
    static inline const QString kPrintDataError = common::kPrintDataError;
    static inline const QString kDigitsOnly = QStringLiteral("必须为数字");
    static inline const QString kAskDiscard = QStringLiteral("您添加的数据未保存，确认放弃保存吗?");

    enum Column { kColRow = 0, kColNumber, kColDate, kColHaulier, kColOrigin, kColDestination, kColQuantity,
                  kColVehicle, kColRemark, kColSite, kColPrice, kColAmount, kColPaid, kColUnit, kColumnCount };

    void setPrintOutput(const common::ReportOutput& output) { printOutput_ = output; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void loadRow(int row) override;
    void clearDocument() override;
    void startDocument() override;
    void findDocuments() override;
    std::optional<common::Refusal> checkEntry() override;
    common::SaveOutcome saveDocument(const common::Answers& answers) override;
    common::WriteOutcome deleteDocument(const QString& number, const QVariant& version) override;
    common::DocumentState afterDelete() override;
    void printDocument(const QString& number) override;
    void focusProblem(const common::Refusal& refusal) override;

private:
    // What the query dialog hands back: the numbers of the lines it found.
    bool clearGrid(const QString& grid);
    bool appendGridRow(const QString& grid, const QStringList& cells);

    QWidget* buildEntryPanel();
    void fillList(QObject* field);
    void recomputeAmount();
    std::optional<RequiredField> firstEmptyField() const;
    void confirmLine() override;
    bool showStoredLines(const QStringList& numbers) override;
    void showLines(const std::vector<HaulageLine>& lines);
    void nextLine();
    void cancelLine();
    void clearLine();
    void clearFields();
    void pickSite();
    void pickHaulier();
    HaulageLine fieldLine() const;
    HaulageLine gridLine(int row) const;
    std::vector<HaulageLine> gridLines() const;
    void writeRow(int row, const HaulageLine& line);

    enum class LineMode { None, Append, Rewrite };

    platform::Db& db_;
    const common::Session& session_;
    HaulageLinks links_;
    common::PrinterProbe printerProbe_;
    HaulageStore store_;
    QLineEdit* txt_[7] = {};
    QComboBox* cmb_[6] = {};
    QPushButton* cmd_[5] = {};
    LineMode mode_ = LineMode::None;
    QStringList found_;
    QStringList lastSaved_;
    common::PaperChoice paper_ = common::PaperChoice::StandardA4;
    common::ReportOutput printOutput_;
};

} // namespace machinery
