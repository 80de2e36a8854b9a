#pragma once

#include "common/names.h"
#include "dialogs/return_search_store.h"

#include <QDialog>

class QComboBox;
class QLabel;
class QLineEdit;

namespace app { struct WindowContext; }
namespace platform { class Prompter; }

namespace dialogs {

// Where 租赁材料查询 hands the lines it finds: the caller's grid, replaced
// by each search (cell 0 the row number, then the caller code's columns),
// each row with the version of its document read with it.
class ReturnSearchSink {
public:
    virtual ~ReturnSearchSink() = default;
    virtual void showSearchResults(const std::vector<QStringList>& rows, const std::vector<QString>& versions) = 0;
};

// 租赁材料查询: the search behind 查找 of the return and loan windows. The
// caller code's row labels it and says what it searches; every 确定 replaces
// the caller's lines with the lines found, ordered by date, and the dialog
// stays open until 退出. It hands back nothing else.
class ReturnSearchDialog : public QDialog {
    Q_OBJECT
public:
    ReturnSearchDialog(platform::Db& db, platform::Prompter& prompter, const common::Session& session,
                       const ReturnSearchCaller& caller, ReturnSearchSink& sink, QWidget* parent = nullptr);

    static inline const QString kName = names::window::kReturnSearch;
    static inline const QString kNothingFound = QStringLiteral("对不起，没有您要查询的结果！");
    static inline const QString kSiteFirst = QStringLiteral("工地名称不能为空!");
    static inline const QString kSearchFailed = QStringLiteral("查询信息出错！");

    // Shows the dialog for the caller code over the window until 退出; a
    // code no built window calls with opens nothing.
    static void pick(app::WindowContext& context, int callerCode, ReturnSearchSink& sink);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void search();
    void clearFields();
    void chooseDate(QLineEdit* box);
    void fillList(QObject* field);

    platform::Db& db_;
    platform::Prompter& prompter_;
    ReturnSearchStore store_;
    const ReturnSearchCaller& caller_;
    ReturnSearchSink& sink_;
    QLineEdit* number_ = nullptr;
    QLineEdit* from_ = nullptr;
    QLineEdit* to_ = nullptr;
    QComboBox* site_ = nullptr;
    QComboBox* department_ = nullptr;
    QComboBox* name_ = nullptr;
    QComboBox* person_ = nullptr;
};

} // namespace dialogs
