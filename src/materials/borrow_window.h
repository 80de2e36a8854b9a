#pragma once

#include "common/names.h"
#include "dialogs/return_search_dialog.h"
#include "materials/borrow_store.h"
#include "ui/line_entry_window.h"
#include "ui/printing.h"

#include <functional>

class QComboBox;
class QLineEdit;
class QPushButton;

namespace common { class Session; }
namespace platform {
class Db;
class Prompter;
}

namespace materials {

struct ReturnVoucher;
// What 打印 prints of stored loans (return_reports.h prints it).
ReturnVoucher loanVoucher();

// The dialogs the borrowing register opens. An empty function means the
// dialog is not in this program yet, and the window says so.
struct BorrowLinks {
    std::function<void(QWidget& window)> pickStore;   // 批量选取Person: the store into Cmb7
    std::function<void(QWidget& window)> pickSite;    // 批量选取Person: the site into Cmb3
    // 批量选取New over one store's stock rows: the first ticked row into
    // 品名, 规格, 单位, 数量 and 材料类别.
    std::function<void(QWidget& window, const QString& store)> pickMaterial;
    // 租赁材料查询 for loans: each search replaces the grid's lines.
    std::function<void(QWidget& window, dialogs::ReturnSearchSink& sink)> findLoans;
};

// 借用登记: a site department and one of its people borrow a quantity of
// one material of one store. Loans are typed one at a time in the panel,
// 确认 puts them into the grid MSH and 保存 saves the grid, each line a loan
// of its own. 查找 loads saved loans through 租赁材料查询; a line clicked
// comes into the panel to be changed or deleted.
class BorrowRegister : public common::LineEntryWindow, public dialogs::ReturnSearchSink {
    Q_OBJECT
public:
    BorrowRegister(platform::Db& db, platform::Prompter& prompter, const common::Session& session,
                   BorrowLinks links = {}, QWidget* parent = nullptr,
                   common::PrinterProbe printerProbe = common::systemHasPrinter);
    ~BorrowRegister() override;

    static inline const QString kName = names::window::kBorrowing;
    static inline const QString kCaption = QStringLiteral("借用登记");
    static inline const QString kAskContinue = QStringLiteral("是否继续添加?");
    static inline const QString kAskPrint = QStringLiteral("是否打印借用单");
    static inline const QString kChooseStore = QStringLiteral("请选择要出库的库房名称！");
    static inline const QString kUnknownStore = QStringLiteral("该库房名称不存在,请检查！");
    static inline const QString kChooseSite = QStringLiteral("工地名称不能为空，请选择工地名称！");
    static inline const QString kChooseSiteAndDepartment = QStringLiteral("请选择工地名称和借(领)用部门");
    static inline const QString kNeedsMaterial = QStringLiteral("借用物资的品名和规格不能为空！");
    static inline const QString kNoneAvailable = QStringLiteral("库存中没有该中物资或已借出，请核实！");
    static inline const QString kDigitsOnly = QStringLiteral("必须为数字");
    static inline const QString kOverStock = BorrowStore::kOverStock;

    // Grid columns (0 the row number).
    enum Column {
        kColRow = 0, kColNumber, kColDate, kColName, kColSpec, kColQuantity, kColPerson, kColMaker, kColFlag,
        kColRemark, kColSite, kColDepartment, kColUnit, kColStore, kColCategory, kColumnCount
    };

    void setPrintOutput(const common::ReportOutput& output) { printOutput_ = output; }

    // 租赁材料查询's hand-back: the found loans replace the grid's lines.
    void showSearchResults(const std::vector<QStringList>& rows, const std::vector<QString>& versions) override;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

    std::optional<common::Refusal> checkEntry() override;
    void clearDocument() override;
    void startDocument() override;
    void findDocuments() override;
    common::SaveOutcome saveDocument(const common::Answers& answers) override;
    common::WriteOutcome deleteDocument(const QString& number, const QVariant& version) override;
    void printDocument(const QString& number) override;
    void focusProblem(const common::Refusal& refusal) override;
    common::DocumentState afterDelete() override;

private:
    enum class LineMode { None, Append, Rewrite };

    QWidget* buildEntryPanel();
    QWidget* fieldOf(int column) const;
    QString text(int column) const;
    void setText(int column, const QString& text);
    void fillList(QObject* field);
    void specChosen();
    // What may be lent, offered as the quantity box is entered (a typed
    // quantity stays), or put over a quantity refused as too much.
    enum class Preset { Offer, OverRefused };
    void presetQuantity(Preset how);
    double availableNow();
    void confirmLine() override;
    bool showStoredLines(const QStringList& numbers) override;
    void nextLine();
    void cancelLine();
    void clearLine();
    void loadRow(int row) override;
    void pickMaterial();
    void exportGrid();
    void clearPanel();
    BorrowLine lineOf(const std::function<QString(int column)>& cell) const;
    std::vector<BorrowLine> gridLines() const;

    platform::Db& db_;
    BorrowStore store_;
    const common::Session& session_;
    BorrowLinks links_;
    common::PrinterProbe printerProbe_;
    common::ReportOutput printOutput_;
    common::PaperChoice paper_ = common::PaperChoice::StandardA4;

    QLineEdit* txt_[6] = {};
    QComboBox* cmb_[8] = {};
    QPushButton* confirm_ = nullptr;
    QPushButton* cancel_ = nullptr;
    QPushButton* clear_ = nullptr;
    QPushButton* banner_ = nullptr;
    QPushButton* storeButton_ = nullptr;
    LineMode mode_ = LineMode::None;
    bool newLoans_ = false;
    // The line last loaded from the grid: its stock counts as free again
    // for a change of that same material.
    double editedQuantity_ = 0;
    QStringList editedMaterial_;
    QStringList lastSaved_;   // the numbers the last save stored, for its voucher
};

} // namespace materials
