#pragma once

#include "common/names.h"
#include "masterdata/catalogue_store.h"

#include <QDialog>
#include <functional>
#include <optional>
#include <vector>

class QAction;
class QComboBox;
class QLineEdit;
class QPushButton;
class QTabWidget;
class QTableWidget;
class QToolBar;
class QTreeWidget;
class QTreeWidgetItem;

namespace common {
class Session;
}
namespace platform {
class Db;
class Prompter;
}

namespace masterdata {

// The shared pick lists and the query dialog this window opens. Each one
// writes what the user chose straight into this window's controls, found by
// their object names (CmbSL2, CmbSL0/CmbSL3/CmbSL1, MSFSL). An empty function
// means the dialog is not available in this program, and the window says so.
struct CatalogueLinks {
    // 批量选取Person over the user's stores, into CmbSL2.
    std::function<void(QWidget& window)> pickStore;
    // 批量选取 as "单一选取" over the material names, into CmbSL0, CmbSL3, CmbSL1.
    std::function<void(QWidget& window)> pickName;
    // 工资表查询 as "库存信息查询": the matching stock rows into MSFSL.
    std::function<void(QWidget& window)> queryStockItems;
    // 数据库恢复 in its import role: the workbook chosen, "" when none.
    std::function<QString(QWidget& window)> chooseImportFile;
};

// 原材料参数设置: the material catalogue. A store tree on the left lists the
// user's stores with the classes and sub-classes of their stock rows; three
// pages on the right maintain the stores, the material names and the stock
// rows. Each page keeps its own edit mode.
class CatalogueWindow : public QDialog {
    Q_OBJECT
public:
    CatalogueWindow(platform::Db& db, platform::Prompter& prompter, common::Session& session,
                    CatalogueLinks links = {}, QWidget* parent = nullptr);

    static inline const QString kName = names::window::kCatalogue;
    static inline const QString kGoOnAdding = QStringLiteral("保存成功，是否继续添加下一条记录?");
    static inline const QString kChooseCategory = QStringLiteral("请选择材料类别！");
    static inline const QString kImported = QStringLiteral("数据导入成功！");
    static inline const QString kConfirmStoreDeletion =
        QStringLiteral("您确认删除该库房吗,确认后将连同该库房材料库信息也一同被删除，请慎重操作？");
    static inline const QString kManageNewStore = QStringLiteral("是否让当前用户管理该库房物资？");
    static QStringList units();

    // Rebuilds the tree, the names and stores grids and every field.
    void InitCatalogueWindow();
    // Fills the stock list (a tree click, the stock query).
    void FillStockItemsGrid(const std::vector<StockItemRow>& rows);
    // The click on a tree node.
    void selectTreeNode(QTreeWidgetItem* node);

    // The page toolbar buttons, by their captions.
    void stockPageCommand(const QString& caption);
    void namesPageCommand(const QString& caption);
    void storesPageCommand(const QString& caption);

    CatalogueEditMode stockMode() const { return stockMode_; }
    CatalogueEditMode namesMode() const { return namesMode_; }
    CatalogueEditMode storesMode() const { return storesMode_; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    QWidget* buildStoresPage();
    QWidget* buildNamesPage();
    QWidget* buildStockPage();
    QToolBar* pageToolbar(const QString& name, const QStringList& captions,
                          void (CatalogueWindow::*handler)(const QString&));
    QLineEdit* lineEdit(const QString& name);
    QComboBox* comboBox(const QString& name, const QStringList& items = {});
    void showProblem(const common::Refusal& problem);
    // True when the write went through; else tells the refusal (focusing
    // its field) or "<failedPrefix><plain message>" for a failure.
    bool written(const common::SaveOutcome& outcome, const QString& failedPrefix);
    bool written(const common::WriteOutcome& outcome, const QString& failedPrefix);
    void tellUnwritten(const common::Refusal& refusal, bool failed, const QString& failedPrefix);
    void focusField(const QString& name);

    void fillTree();
    void fillNamesGrid();
    void fillStoresGrid();
    void fillStoreCombo();
    void clearStockFields();

    // Stock page.
    void loadStockRow();
    void addStockItem();
    void saveStockItem();
    void deleteStockItem();
    void importStockItems();
    void queryStockItems();
    void openStoreCopy(bool clearing);
    void pickStore();
    void pickName();
    void pickSymbol();
    void updateAmount();
    QString amountProduct() const;
    void openStockFields(bool open);
    StockItemFields stockFields() const;

    // Names page.
    void loadNameRow();
    void addName();
    void saveName();
    void refreshNamesPage();
    NameFields nameFields() const;

    // Stores page.
    void loadStoreRow();
    void addStore();
    void saveStore();
    void deleteStore();
    StoreFields storeFields() const;

    void enteredField(QWidget* field);

    platform::Db& db_;
    platform::Prompter& prompter_;
    common::Session& session_;
    CatalogueLinks links_;
    CatalogueStore store_;
    // Each page's fields, open only while an entry is added or shown there.
    QWidget* storesFields_ = nullptr;
    QWidget* namesFields_ = nullptr;
    QPushButton* symbolButton_ = nullptr;
    CatalogueEditMode stockMode_ = CatalogueEditMode::None;
    CatalogueEditMode namesMode_ = CatalogueEditMode::None;
    CatalogueEditMode storesMode_ = CatalogueEditMode::None;
    bool loading_ = false;

    QTreeWidget* tree_ = nullptr;
    QTabWidget* tabs_ = nullptr;
    QToolBar* stockBar_ = nullptr;
    QToolBar* namesBar_ = nullptr;
    QToolBar* storesBar_ = nullptr;
    QTableWidget* stockGrid_ = nullptr;
    QTableWidget* namesGrid_ = nullptr;
    QTableWidget* storesGrid_ = nullptr;
    QLineEdit* txtSL_[5] = {};
    QComboBox* cmbSL_[5] = {};
    QLineEdit* txtPm_[2] = {};
    QComboBox* cmbPM_[2] = {};
    QLineEdit* txtKF_[2] = {};
};

} // namespace masterdata
