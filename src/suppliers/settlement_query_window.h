#pragma once

// 结算查询 (caption "供应商结算查询"): the settlements of the user's sites,
// and the settlement picker of the windows that pay, settle or reopen a
// settlement. Moving the list's current cell to a row picks it; what the
// pick does is the mode the opener gives (names::settle_query_mode). The
// picked settlement is the window's result: the opener writes it into its
// own fields.

#include "common/session.h"
#include "suppliers/settlement_query.h"

#include <QDialog>
#include <array>
#include <functional>
#include <optional>

class QComboBox;
class QDateEdit;
class QLineEdit;
class QTableWidget;
class QToolBar;
class QWidget;

namespace platform {
class Db;
class Prompter;
}

namespace suppliers {

// What a pick hands back: the listed row, and for the payment modes the
// settlement to pay.
struct PickedSettlement {
    ListedSettlement row;
    SettlementToPay toPay;
};

struct SettlementQueryLinks {
    std::function<void(QWidget& window)> pickSite;                                  // writes Cmb0
    std::function<void(const QString& workTable, const QString& reportFile)> print;
    // Mode 6: the settlement window loaded with the row, shown modally.
    std::function<void(const ListedSettlement& row)> openInSettlementWindow;
    // Mode 7: the contract settlement window loaded with the row.
    std::function<void(const ListedSettlement& row)> openInContractSettlementWindow;
};

class SettlementQueryWindow : public QDialog {
    Q_OBJECT
public:
    SettlementQueryWindow(platform::Db& db, platform::Prompter& prompter, const common::Session& session,
                          SettlementQueryLinks links, int mode, PaymentCaller caller = {}, QWidget* parent = nullptr);

    const std::optional<PickedSettlement>& picked() const { return picked_; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    QWidget* buildFilters();
    QWidget* buildPanel();
    void query();
    void fillList(const std::vector<ListedSettlement>& rows);
    QStringList filterChoices(int index);
    void refillFilterList(int index);
    ListedSettlement rowAt(int row) const;
    void pick(int row);
    void showInPanel(const ListedSettlement& row);
    void printPanel();

    platform::Db& db_;
    platform::Prompter& prompter_;
    const common::Session& session_;
    SettlementQueryLinks links_;
    int mode_;
    PaymentCaller caller_;
    std::optional<PickedSettlement> picked_;

    QToolBar* toolbar_ = nullptr;
    std::array<QComboBox*, 3> cmb_{};
    std::array<QDateEdit*, 2> dtp_{};
    std::array<QLineEdit*, 2> txtRq_{};
    QTableWidget* grid_ = nullptr;
    QWidget* panel_ = nullptr;        // PicMX
    std::array<QLineEdit*, 11> txtJs_{};
    std::array<QComboBox*, 4> cmbJs_{};
    QLineEdit* txtBh_ = nullptr;
    QLineEdit* bank_ = nullptr;
    QLineEdit* bankNo_ = nullptr;
    QLineEdit* rentTo_ = nullptr;     // the day the settlement counted rent to
};

} // namespace suppliers
