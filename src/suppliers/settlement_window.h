#pragma once

// FrmGysJS (供应商结算管理): one supplier settled at one site over a
// period, outside purchase contracts. The site's review level is stored
// with the settlement; a settlement shown again through the query may be
// deleted by its maker until a review passes it.

#include "suppliers/settlement_form.h"
#include "suppliers/supplier_settlement_store.h"

#include <array>
#include <functional>
#include <optional>

class QComboBox;
class QDateEdit;
class QGroupBox;
class QLineEdit;
class QPushButton;
class QTimer;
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

class SupplierSettlementWindow : public SettlementForm {
    Q_OBJECT
public:
    SupplierSettlementWindow(platform::Db& db, platform::Prompter& prompter, const common::Session& session,
                             SettlementWindowLinks links, QWidget* parent = nullptr);

    void load(const ListedSettlement& row) override;

    static inline const QString kConfirmSettle = QStringLiteral("您确认结算吗？");
    static inline const QString kConfirmDelete = QStringLiteral("您确认删除该结算吗,请慎重操作？");
    static inline const QString kChooseSupplier = QStringLiteral("请选择供应商名称！");
    static inline const QString kBadDate = QStringLiteral("日期格式不正确，正确的格式应该为：yyyy-mm-dd");
    static inline const QString kDeleted = QStringLiteral("删除成功！");

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QWidget* buildFields();
    void command(const QString& caption) override;
    void focusField(const QString& field) override;
    void clearWindow() override;
    void printVoucher() override;
    void pickSite();
    void periodLeft(int index);
    void computeAmounts();
    void showSupplierKind();
    void periodTyped();
    void periodFiguresDue();
    void paymentFieldsFollowChoice();
    SettlementFields fields() const;
    SupplierSettlement settlementShown() const;
    void settle();
    void deleteSettlement();
    void refresh();
    void printDetail(int which);

    SettlementWindowLinks links_;

    std::array<QComboBox*, 5> cmbJs_{};
    std::array<QLineEdit*, 6> txtJs_{};
    std::array<QLineEdit*, 2> txtRq_{};
    std::array<QDateEdit*, 2> dtpsj_{};
    QDateEdit* dtpjs_ = nullptr;
    QLineEdit* txtBh_ = nullptr;
    QLineEdit* bank_ = nullptr;
    QLineEdit* bankNo_ = nullptr;
    QLineEdit* rentTo_ = nullptr;
    QPushButton* pickBank_ = nullptr;
    // A period typed or picked reads the figures once the user pauses.
    QTimer* periodFigures_ = nullptr;
};

} // namespace suppliers
