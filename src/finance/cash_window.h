#pragma once

// 现金管理: the opening cash balance of each site (page 0) and the cash
// journal of a site (page 1). The main window grants the pages and brings
// one to the front.

#include "finance/journal_page_window.h"
#include "ui/book_frame.h"

#include <QDialog>
#include <functional>
#include <map>
#include <optional>

class QComboBox;
class QLineEdit;
class QTabWidget;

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
    // Said once an opening balance is written.
    static inline const QString kOpeningSaved = QStringLiteral("保存成功！");
    static inline const QString kNoJournalSite = QStringLiteral("请选择工地名称！");

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QWidget* buildOpeningPage();
    QWidget* buildJournalPage();
    common::BookPageHooks openingHooks();

    platform::Db& db_;
    platform::Prompter& prompter_;
    const common::Session& session_;
    CashLinks links_;
    QTabWidget* tabs_ = nullptr;
    QComboBox* openingSite_ = nullptr;
    QLineEdit* openingAmount_ = nullptr;
    common::BookPage* openingPage_ = nullptr;
    std::map<QString, QString> listedOpenings_;   // each listed site's balance, as shown
    QComboBox* journalSite_ = nullptr;
};

} // namespace finance
