#pragma once

// FrmGysJS (供应商结算管理): one supplier settled at one site over a
// period, outside purchase contracts. The site's review level is stored
// with the settlement; a settlement shown again through the query may be
// deleted by its maker until a review passes it.

#include "common/session.h"
#include "suppliers/settlement_query.h"
#include "suppliers/supplier_settlement_store.h"

#include <QDialog>
#include <array>
#include <functional>
#include <optional>

class QComboBox;
class QDateEdit;
class QGroupBox;
class QLineEdit;
class QPushButton;
class QToolBar;

namespace platform {
class Db;
class Prompter;
}

namespace suppliers {

struct SettlementFields;

struct SettlementWindowLinks {
    std::function<std::optional<QString>(QWidget& window)> pickSupplier;
    std::function<void(QWidget& window)> pickSite;   // writes CmbJS3
    std::function<std::optional<std::pair<QString, QString>>(QWidget& window)> pickBankAccount;
    // 结算查询 in the settlement window's mode.
    std::function<std::optional<ListedSettlement>(QWidget& window)> querySettlement;
    std::function<void(const QString& workTable, const QString& reportFile)> print;
};

class SupplierSettlementWindow : public QDialog {
    Q_OBJECT
public:
    SupplierSettlementWindow(platform::Db& db, platform::Prompter& prompter, const common::Session& session,
                             SettlementWindowLinks links, QWidget* parent = nullptr);

    // Shows a stored settlement (the query, the review centre).
    void load(const ListedSettlement& row);

    static inline const QString kConfirmSettle = QStringLiteral("您确认结算吗？");
    static inline const QString kConfirmDelete = QStringLiteral("您确认删除该结算吗,请慎重操作？");
    static inline const QString kChooseSupplier = QStringLiteral("请选择供应商名称！");
    static inline const QString kBadDate = QStringLiteral("日期格式不正确，正确的格式应该为：yyyy-mm-dd");

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    QWidget* buildFields();
    QGroupBox* buildReviewFrame();
    void command(const QString& caption);
    void pickSite();
    void periodLeft(int index);
    void computeAmounts();
    void paymentFlagChosen();
    void paymentWayChosen();
    SettlementFields fields() const;
    SupplierSettlement settlementShown() const;
    void settle();
    void deleteSettlement();
    void query();
    void refresh();
    void printVoucher();
    void printDetail(int which);
    void clearFields();

    platform::Db& db_;
    platform::Prompter& prompter_;
    const common::Session& session_;
    SettlementWindowLinks links_;
    bool refocusing_ = false;
    std::optional<QString> shownOpenRows_;   // the figures' open rows
    QString shownVersion_;                   // of the stored settlement shown
    QString voucherNumber_;                  // what 打印 prints

    QToolBar* toolbar_ = nullptr;
    std::array<QComboBox*, 5> cmbJs_{};
    std::array<QLineEdit*, 6> txtJs_{};
    std::array<QLineEdit*, 2> txtRq_{};
    std::array<QDateEdit*, 2> dtpsj_{};
    QDateEdit* dtpjs_ = nullptr;
    QLineEdit* txtBh_ = nullptr;
    QLineEdit* bank_ = nullptr;
    QLineEdit* bankNo_ = nullptr;
    QPushButton* pickBank_ = nullptr;
    QGroupBox* reviewFrame_ = nullptr;
    std::array<QLineEdit*, 4> txtSh_{};
};

} // namespace suppliers
