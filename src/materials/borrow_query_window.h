#pragma once

#include "common/names.h"
#include "materials/borrow_query_store.h"
#include "ui/grid_helper.h"

#include <QDialog>
#include <functional>

class QComboBox;
class QLineEdit;
class QTableWidget;

namespace common { class Session; }
namespace platform {
class Db;
class Prompter;
}

class QTimer;

namespace materials {

struct BorrowQueryLinks {
    // 批量选取Person over the user's sites: the first ticked one into Cmb0.
    std::function<void(QWidget& window)> pickSite;
};

// 借用查询 (借(领)用查询): lists the loan lines of the user's sites by up to
// ten exact conditions, sorts them by any column and exports them to a
// workbook. It only reads.
class BorrowQueryWindow : public QDialog {
    Q_OBJECT
public:
    BorrowQueryWindow(platform::Db& db, platform::Prompter& prompter, const common::Session& session,
                      BorrowQueryLinks links = {}, QWidget* parent = nullptr);
    ~BorrowQueryWindow() override;

    static inline const QString kName = names::window::kBorrowingQuery;
    static inline const QString kCaption = QStringLiteral("借(领)用查询");
    static inline const QString kQueryFailed = QStringLiteral("显示明细表出错，请稍后在试！");
    static inline const QString kExported = common::kGridExported;
    static inline const QString kExportFailed = common::kGridExportFailed;

    enum Column {
        kColRow = 0, kColNumber, kColDate, kColName, kColSpec, kColQuantity, kColReturned, kColPerson,
        kColReturnedBy, kColFlag, kColSite, kColDepartment, kColMaker, kColumnCount
    };

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void command(const QString& caption);
    bool runQuery();
    void clearConditions();
    void resetGrid();
    void exportGrid();
    void fillLists();
    void offerNumbers();

    platform::Db& db_;
    platform::Prompter& prompter_;
    BorrowQueryStore store_;
    BorrowQueryLinks links_;
    QComboBox* cmb_[8] = {};
    QLineEdit* txt_[3] = {};
    QTableWidget* grid_ = nullptr;
    QTimer* numberDelay_ = nullptr;
};

} // namespace materials
