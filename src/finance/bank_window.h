#pragma once

// 银行帐管理: the bank accounts (page 0), the deposits and withdrawals of
// cash between a site and an account (page 1) and the bank journal of an
// account (page 2). Each editing page is an entry page of the book frame
// with its own state, so a row taken on one page never turns the other
// page's addition into a change.

#include "finance/bank_store.h"
#include "finance/journal_page_window.h"
#include "ui/book_frame.h"

#include <QDialog>
#include <array>
#include <map>
#include <functional>
#include <optional>

class QComboBox;
class QDateEdit;
class QLabel;
class QLineEdit;
class QTabWidget;

namespace app { struct WindowProfile; }
namespace platform {
class Db;
class Prompter;
}

namespace finance {

struct BankLinks {
    // 银行帐号查询 over the accounts: (bank, account), nothing when closed.
    std::function<std::optional<std::pair<QString, QString>>(QWidget& window)> pickAccount;
    std::function<void(QWidget& window)> pickSite;   // writes CmbCQK2
    JournalPrint print;
};

class BankWindow : public QDialog {
    Q_OBJECT
public:
    enum Page { AccountPage, MovementPage, JournalPageIndex };

    BankWindow(platform::Db& db, platform::Prompter& prompter, const common::Session& session, BankLinks links,
               QWidget* parent = nullptr);

    void applyProfile(const app::WindowProfile& profile);

    static inline const QString kDigitsOnly = QStringLiteral("必须为数字!");
    static inline const QString kSaveAnother = QStringLiteral("保存成功，是否继续添加下一条记录?");
    static inline const QString kNoAccount = QStringLiteral("请选择银行帐号！");

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QWidget* buildAccountPage();
    QWidget* buildMovementPage();
    QWidget* buildJournalPage();

    BankAccount accountInEditor() const;

    common::BookPageHooks movementHooks();
    void clearMovement();
    void showMovement(const QStringList& cells);
    BankMovement movementInEditor() const;
    void showKindLabel();

    void focusRefused(const common::Refusal& refusal, const std::map<QString, QWidget*>& fields);

    platform::Db& db_;
    platform::Prompter& prompter_;
    const common::Session& session_;
    BankLinks links_;
    QTabWidget* tabs_ = nullptr;

    std::array<QLineEdit*, 4> txtZh_{};
    common::BookPage* accountPage_ = nullptr;
    std::map<QString, QStringList> listedAccounts_;   // by number, as listed

    std::array<QLineEdit*, 5> txtCqk_{};
    std::array<QComboBox*, 3> cmbCqk_{};
    QLineEdit* date_ = nullptr;
    QDateEdit* datePicker_ = nullptr;
    QLabel* purposeLabel_ = nullptr;
    common::BookPage* movementPage_ = nullptr;
    std::map<QString, QStringList> listedMovements_;
    std::optional<BankMovement> shown_;   // the record taken from the list

    QLineEdit* journalBank_ = nullptr;
    QLineEdit* journalAccount_ = nullptr;
};

} // namespace finance
