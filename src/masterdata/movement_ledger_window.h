#pragma once

#include "common/names.h"
#include "masterdata/movement_ledger.h"
#include "ui/grid_helper.h"

#include <QDialog>

class QPushButton;
class QScrollBar;
class QTableView;

namespace common {
class Session;
}
namespace platform {
class Db;
class Prompter;
}

namespace masterdata {

class LedgerModel;

// 原材料库存明细: the movements of one material, listed by ViewJg (in a
// store) or ViewJg1 (at a site) before the caller shows the window. The list
// only reads; 数据导出 writes it to a workbook.
class MovementLedgerWindow : public QDialog {
    Q_OBJECT
public:
    MovementLedgerWindow(platform::Db& db, platform::Prompter& prompter, const common::Session& session,
                         QWidget* parent = nullptr);
    ~MovementLedgerWindow() override;

    static inline const QString kName = names::window::kMovementLedger;
    static inline const QString kListFailed = QStringLiteral("显示明细出错！");
    static inline const QString& kExporting = common::kExportingGrid;
    static inline const QString& kExported = common::kGridExported;
    static inline const QString& kExportFailed = common::kGridExportFailed;
    // The rows the grid holds at a time: a longer listing is scrolled by
    // the bar "RowScroll" over all its rows.
    static constexpr int kGridRows = 5000;

    void ViewJg(const QString& category, const QString& name, const QString& spec, const QString& storeName);
    void ViewJg1(const QString& category, const QString& name, const QString& spec, const QString& siteName);

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    void showListing(LedgerListing listing);
    void showTop(int top);
    void followGrid(int value);
    void command(const QString& caption);
    void exportList();

    platform::Db& db_;
    platform::Prompter& prompter_;
    MovementLedger ledger_;
    LedgerModel* model_ = nullptr;
    QTableView* grid_ = nullptr;
    QPushButton* status_ = nullptr;
    QScrollBar* rows_ = nullptr;
    bool following_ = false;   // the grid and the bar are being put in step

    // How near the stretch's edge the top row may come before it moves.
    static constexpr int kStretchMargin = 1000;
};

} // namespace masterdata
