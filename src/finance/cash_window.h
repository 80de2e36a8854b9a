#pragma once

// 现金管理: the opening cash balance of each site (page 0) and the cash
// journal of a site (page 1). The main window grants the pages and brings
// one to the front.

#include "finance/journal_page_window.h"

#include <QDialog>
#include <functional>
#include <optional>

class QComboBox;
class QLineEdit;
class QTabWidget;
class QTableWidget;
class QToolBar;

namespace app { struct WindowProfile; }
namespace common { class Session; }
namespace platform {
class Db;
class Prompter;
}

namespace finance {

struct CashLinks {
    std::function<void(QWidget& window)> pickOpeningSite;   // writes CmbGdName
    std::function<void(QWidget& window)> pickJournalSite;   // writes Cmbgd
    // Asks for the operation password of 删除现金期初余额: the accepted
    // password, which the store checks again; nothing when cancelled.
    std::function<std::optional<QString>(QWidget& window)> deletionPassword;
    JournalPrint print;
};

class CashWindow : public QDialog {
    Q_OBJECT
public:
    CashWindow(platform::Db& db, platform::Prompter& prompter, const common::Session& session, CashLinks links,
               QWidget* parent = nullptr);

    void applyProfile(const app::WindowProfile& profile);

    static inline const QString kDigitsOnly = QStringLiteral("必须为数字!");
    static inline const QString kConfirmDelete = QStringLiteral("您确认删除该工地的现金期初余额,？");
    static inline const QString kNoJournalSite = QStringLiteral("请选择工地名称！");

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QWidget* buildOpeningPage();
    QWidget* buildJournalPage();
    void loadOpeningBalances();
    void takeOpeningRow(int row);
    void openingToolbar(const QString& caption);
    void addOpening();
    void saveOpening();
    void deleteOpening();

    platform::Db& db_;
    platform::Prompter& prompter_;
    const common::Session& session_;
    CashLinks links_;
    QTabWidget* tabs_ = nullptr;
    QComboBox* openingSite_ = nullptr;
    QLineEdit* openingAmount_ = nullptr;
    QToolBar* openingBar_ = nullptr;
    QTableWidget* openingList_ = nullptr;
    QComboBox* journalSite_ = nullptr;
    int editMode_ = 0;   // 0 at rest, 1 adding, 2 changing the row taken from the list
    bool loading_ = false;
};

} // namespace finance
