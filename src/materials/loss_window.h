#pragma once

#include "common/names.h"
#include "common/outcome.h"
#include "materials/loss_store.h"
#include "ui/printing.h"

#include <QDialog>
#include <QList>
#include <functional>
#include <optional>

class QComboBox;
class QDateEdit;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class QTabWidget;
class QTableWidget;
class QToolBar;
class QTreeWidget;
class QTreeWidgetItem;

namespace common {
class EntryGuard;
class Session;
class UnsettledWrite;
}
namespace platform {
class Db;
class Prompter;
}

namespace materials {

// The pickers the loss window opens; an empty one says it is not in the
// program yet.
struct LossLinks {
    std::function<void(QWidget& window)> pickSite;        // 批量选取Person into CmbBS0
    std::function<void(QWidget& window)> pickQuerySite;   // 批量选取Person into CmbTj0
    std::function<void(QWidget& window)> pickStore;       // 批量选取Person into CmbBS5
    // 批量选取 (单一选取) over the class's stock rows of one store: 品名,
    // 规格, 单位, 单位平均价格 and 数量 into the entry fields.
    std::function<void(QWidget& window, const QString& category, const QString& store)> pickMaterial;
    // 批量选取 over the class's stock rows of the user's stores: 品名 and
    // 规格 into the query conditions.
    std::function<void(QWidget& window, const QString& category)> pickQueryMaterial;
};

// 材料报损管理: the entry page (材料报损登记) composes one write-off and lists
// those of the user's sites; the query page (材料报损查询) finds write-offs,
// prints the detail report and hands one to the entry page. Each page opens
// only when the user's functions grant it.
class LossWindow : public QDialog {
    Q_OBJECT
public:
    LossWindow(platform::Db& db, platform::Prompter& prompter, const common::Session& session, LossLinks links,
               QList<int> pages, int selectedPage, QWidget* parent = nullptr,
               common::PrinterProbe printerProbe = common::systemHasPrinter);
    ~LossWindow() override;

    static inline const QString kName = names::window::kLosses;
    static inline const QString kCaption = QStringLiteral("材料报损管理");
    static inline const QString kAskPrint = QStringLiteral("您已成功保存该数据！是否打印报损单");
    static inline const QString kNumberRequired = QStringLiteral("报损编号不能为空！");
    static inline const QString kFieldRequired = QStringLiteral("填写项目不能为空：%1！");
    static inline const QString kChooseCategory = QStringLiteral("请选择材料类别！");
    static inline const QString kChooseName = QStringLiteral("请选择材料名称！");
    static inline const QString kNoSuchStore = QStringLiteral("该库房名称不存在,请检查！");
    static inline const QString kDigitsOnly = QStringLiteral("必须为数字!");
    static inline const QString kStartDate = QStringLiteral("开始日期格式不正确，正确格式应为( ####-##-##)。");
    static inline const QString kEndDate = QStringLiteral("结束日期格式不正确，正确格式应为( ####-##-##)。");
    static inline const QStringList kCategories = {QStringLiteral("大材"), QStringLiteral("零星材料"),
                                                   QStringLiteral("租赁材料")};

    enum class Mode { Idle = 0, Adding = 1, Editing = 2, Deleting = 3 };
    Mode mode() const { return mode_; }

    void setPrintOutput(const common::ReportOutput& output) { printOutput_ = output; }

    // Esc, 退出 and the close button ask first while the entry holds unsaved input.
    void reject() override;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    QWidget* buildEntryPage();
    QWidget* buildQueryPage();
    void entryCommand(const QString& caption);
    void switchPage(QTreeWidgetItem* node);
    void showPage(int page);

    void add();
    void remove();
    void save();
    void showStored(const QString& number);
    void holdStoredAsSaved();
    void refresh();
    void resetEntry();
    void fillList();
    std::optional<common::Refusal> entryProblem() const;
    void focusProblem(const common::Refusal& problem);
    Loss lossOnScreen() const;
    void showLoss(const Loss& loss);
    bool openLoss(const QString& number);
    bool mayOpenAnother(const QString& number);
    void printVoucher(const QString& number);

    void fillEntryList(QObject* field);
    void specChosen();
    void pickMaterial();
    void pickQueryMaterial();

    void runQuery();
    void clearQuery();
    void printQuery();
    void openQueryRow(int row);
    void fillQueryList(QObject* field);

    platform::Db& db_;
    platform::Prompter& prompter_;
    const common::Session& session_;
    LossLinks links_;
    common::PrinterProbe printerProbe_;
    common::ReportOutput printOutput_;
    LossStore store_;
    common::PaperChoice paper_ = common::PaperChoice::StandardA4;
    QList<int> pages_;

    Mode mode_ = Mode::Idle;
    std::optional<int> storeId_;   // the store resolved by the material button or a load
    QString shownVersion_;         // of the write-off loaded for editing
    common::EntryGuard* guard_ = nullptr;   // owned by the window
    common::UnsettledWrite* unsettled_ = nullptr;   // a save whose outcome is not known yet; owned by the window
    std::vector<Loss> found_;      // MSFMX rows

    QWidget* entryPage_ = nullptr;
    // The write-off's fields: open only while one is added or loaded.
    QWidget* fields_ = nullptr;
    QTreeWidget* tree_ = nullptr;
    QTabWidget* tabs_ = nullptr;
    QToolBar* entryBar_ = nullptr;
    QLineEdit* txt_[5] = {};
    QPlainTextEdit* remark_ = nullptr;
    QComboBox* cmb_[6] = {};
    QDateEdit* date_ = nullptr;
    QPushButton* storeButton_ = nullptr;
    QTableWidget* list_ = nullptr;
    QComboBox* conditions_[6] = {};
    QLineEdit* dates_[2] = {};
    QDateEdit* datePickers_[2] = {};
    QTableWidget* results_ = nullptr;
};

} // namespace materials
