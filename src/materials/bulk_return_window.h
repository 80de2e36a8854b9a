#pragma once

#include "common/names.h"
#include "dialogs/return_search_dialog.h"
#include "materials/bulk_return_store.h"
#include "ui/document_frame.h"
#include "ui/printing.h"

#include <functional>

class QComboBox;
class QLineEdit;
class QPushButton;
class QTableWidget;

namespace common { class Session; }
namespace platform {
class Db;
class Prompter;
}

namespace materials {

// The dialogs the register opens. An empty function means the dialog is not
// in this program yet, and the window says so.
struct BulkReturnLinks {
    // 批量选取Person: the chosen site into Cmb0 / the chosen store into Cmb7.
    std::function<void(QWidget& window)> pickSite;
    std::function<void(QWidget& window)> pickStore;
    // 批量选取New over the bulk stock rows of one store: the first ticked row
    // into 二级类别, 品名, 规格, 单位 and 单价.
    std::function<void(QWidget& window, const QString& store)> pickMaterial;
    // 租赁材料查询 with this window's caller code: each search replaces the
    // grid's lines.
    std::function<void(QWidget& window, dialogs::ReturnSearchSink& sink)> findReturns;
};

// 建材退库登记: bulk material a site department drew comes back into a
// store. Lines are typed one at a time in the entry panel and 确认 puts them
// into the grid MSH; 保存 saves the grid (a new return: one number per
// line; found lines: under their own numbers). 查找 loads saved lines through
// 租赁材料查询; a line clicked comes into the panel to be changed or deleted.
class BulkReturnRegister : public common::DocumentWindow, public dialogs::ReturnSearchSink {
    Q_OBJECT
public:
    BulkReturnRegister(platform::Db& db, platform::Prompter& prompter, const common::Session& session,
                       BulkReturnLinks links = {}, QWidget* parent = nullptr,
                       common::PrinterProbe printerProbe = common::systemHasPrinter);
    ~BulkReturnRegister() override;

    static inline const QString kName = names::window::kBulkReturns;
    static inline const QString kCaption = QStringLiteral("大材退库登记");
    static inline const QString kAskPrint = QStringLiteral("是否打印退库单");
    static inline const QString kAskContinue = QStringLiteral("是否继续添加?");
    static inline const QString kNoLines = QStringLiteral("列表中没有您要保存的记录！");
    static inline const QString kChooseSite = QStringLiteral("工地名称不能为空，请选择工地名称！");
    static inline const QString kChooseName = QStringLiteral("请选择品名");
    static inline const QString kChooseSiteAndDepartment = QStringLiteral("请选择工地名称和退库部门！");
    static inline const QString kChooseStore = QStringLiteral("请选择要退库的库房名称！");
    static inline const QString kUnknownStore = QStringLiteral("该库房名称不存在,请检查！");
    static inline const QString kDigitsOnly = QStringLiteral("必须为数字");

    // Grid columns (0 the row number).
    enum Column {
        kColRow = 0, kColNumber, kColDate, kColSite, kColDepartment, kColName, kColSpec, kColSecondQuantity,
        kColQuantity, kColStage, kColPerson, kColRemark, kColUnit, kColSubclass, kColStore, kColPrice, kColAmount,
        kColumnCount
    };

    void setPrintOutput(const common::ReportOutput& output) { printOutput_ = output; }

    // 租赁材料查询's hand-back: the found lines replace the grid's.
    void showSearchResults(const std::vector<QStringList>& rows) override;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

    void clearDocument() override;
    void startDocument() override;
    void findDocuments() override;
    std::optional<common::ShownDocument> loadDocument(const QString& number) override;
    std::optional<common::Refusal> checkEntry() override;
    common::SaveOutcome saveDocument(const common::Answers& answers) override;
    common::WriteOutcome deleteDocument(const QString& number, const QVariant& version) override;
    void printDocument(const QString& number) override;
    void focusProblem(const common::Refusal& refusal) override;
    common::DocumentState afterDelete() override;

private:
    enum class LineMode { None, Append, Rewrite };

    QWidget* buildEntryPanel();
    void fillList(QObject* field);
    void specChosen();
    void recomputeAmount();
    void confirmLine();
    void nextLine();
    void cancelLine();
    void clearLine();
    void loadRow(int row);
    void pickSite();
    void pickStore();
    void pickMaterial();
    void clearPanel();
    BulkReturnLine panelLine() const;
    BulkReturnLine gridLine(int row) const;
    std::vector<BulkReturnLine> gridLines() const;
    void writeRow(int row, const BulkReturnLine& line);
    QWidget* fieldControl(const QString& field) const;

    platform::Db& db_;
    const common::Session& session_;
    BulkReturnLinks links_;
    common::PrinterProbe printerProbe_;
    common::ReportOutput printOutput_;
    BulkReturnStore store_;
    common::PaperChoice paper_ = common::PaperChoice::StandardA4;

    QLineEdit* txt_[8] = {};
    QComboBox* cmb_[8] = {};
    QPushButton* confirm_ = nullptr;
    QPushButton* cancel_ = nullptr;
    QPushButton* clear_ = nullptr;
    QTableWidget* grid_ = nullptr;
    LineMode mode_ = LineMode::None;
    bool newReturn_ = false;
    // The version of each found line, by grid row, as the search read it.
    std::vector<QString> versions_;
    QStringList lastSaved_;   // the numbers the last save stored, for its voucher
};

} // namespace materials
