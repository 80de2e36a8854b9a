#pragma once

// The shape both settlement windows share (供应商结算管理 for a supplier at
// a site over a period, 供销合同结算管理 for one purchase contract): a
// toolbar over a heading, the window's own fields and the review frame of a
// stored settlement; a settlement found through the query shown with its
// review state, deleted after the user's confirmations, saved through the
// check → (an earlier save settled) → refusal → confirm → settle →
// print-or-await-review steps, and the voucher
// printed from the stored rows. A window declares its fields, its store's
// steps and what its buttons are.

#include "common/outcome.h"
#include "common/save_protocol.h"
#include "common/session.h"
#include "suppliers/settlement_query.h"

#include <QDialog>
#include <array>
#include <functional>
#include <optional>

class QGroupBox;
class QLineEdit;
class QToolBar;

namespace platform {
class Db;
class Prompter;
}

namespace suppliers {

struct SettlementFormShape {
    QString name;          // objectName: how the registry finds it
    QString caption;
    QString toolbarName;
    QStringList tools;     // toolbar captions; their ids count from 1
    QString heading;
    // Its entry starts by 添加 (or a stored one shown): the fields take no
    // typing between the end of one entry and the start of the next.
    bool entryStartsByAdd = false;
};

// What a save runs, in order; an empty step is skipped.
struct SettleSteps {
    std::function<std::optional<common::Refusal>()> check;
    // A refusal found before the question (documents awaiting review).
    std::function<std::optional<QString>()> pending;
    // After the check, before the question.
    std::function<void()> checked;
    // What is stored refuses (a settlement that would take nothing), known
    // before the question: asked once an earlier save of the entry whose
    // answer was lost is settled, so that a save found stored is told as
    // stored, not refused.
    std::function<std::optional<common::Refusal>()> beforeQuestion;
    QString confirm;
    std::function<common::SaveOutcome()> settle;
    // The number the save drew, shown.
    std::function<void(const QString& number)> numbered;
    QString awaitReview;
    // Asked before an effective settlement's voucher prints; empty: it prints.
    QString askPrint;
};

class SettlementForm : public QDialog {
    Q_OBJECT
public:
    ~SettlementForm() override;

    // Shows a stored settlement (the query, the review centre).
    virtual void load(const ListedSettlement& row) = 0;

protected:
    SettlementForm(const SettlementFormShape& shape, platform::Db& db, platform::Prompter& prompter,
                   const common::Session& session, QWidget* parent);

    // Toolbar, heading, the fields (stretched or not), the review frame and
    // the note under it.
    void layOut(QWidget* fields, int fieldsStretch, const QString& note = {});
    // A toolbar command; the review frame is hidden already.
    virtual void command(const QString& caption) = 0;
    // The field at fault takes the focus without its own focus checks.
    virtual void focusField(const QString& field) = 0;
    // After a save, a delete or a reset: nothing shown.
    virtual void clearWindow() = 0;
    // An entry ends (saved, deleted, reset): nothing shown, and the fields
    // closed where entries start by 添加.
    void endEntry();
    // An entry started or a stored one shown: the fields take typing.
    void openEntry();

    // The review state of a stored settlement: the buttons review locks go
    // off while it is locked, those a shown settlement has no use for are
    // off whatever its state, and the voucher prints once it is effective.
    void showStored(const ListedSettlement& row, const QList<int>& lockedByReview, const QList<int>& offWhileShown,
                    int printTool);
    void clearReview();
    void hideReview();
    // 查询 in the window's mode; the settlement chosen is shown.
    void query(const std::function<std::optional<ListedSettlement>(QWidget& window)>& querySettlement);
    void settleBy(const SettleSteps& steps);
    // The confirmations, then the removal of the settlement shown; true
    // when it is gone (the page then empty).
    bool removeBy(const QStringList& confirmations, const std::function<common::WriteOutcome()>& remove);
    // The user's focus checks stand aside while the window moves the focus.
    void focusQuietly(QWidget* field);
    // What 打印 prints (the voucher of the number), or nothing.
    virtual void printVoucher() = 0;

    void resizeEvent(QResizeEvent* event) override;

    platform::Db& db_;
    platform::Prompter& prompter_;
    const common::Session& session_;
    QToolBar* toolbar_ = nullptr;
    bool refocusing_ = false;
    std::optional<QString> shownOpenRows_;   // of the figures shown
    QString shownNumber_;                    // of the stored settlement shown
    QString shownVersion_;                   // of the stored settlement shown
    QString voucherNumber_;                  // what 打印 prints

private:
    QGroupBox* buildReviewFrame();
    void tellAndFocus(const common::Refusal& refusal);

    QString heading_;
    bool entryStartsByAdd_ = false;
    QWidget* fields_ = nullptr;
    QGroupBox* reviewFrame_ = nullptr;
    std::array<QLineEdit*, 4> txtSh_{};
};

} // namespace suppliers
