#pragma once

#include "common/names.h"
#include "dialogs/query_conditions_store.h"

#include <QDialog>
#include <QList>
#include <QStringList>

class QComboBox;
class QLabel;
class QLineEdit;
class QStackedWidget;

namespace app {
class WindowRegistry;
struct WindowContext;
}

namespace dialogs {

class CallerWindow;

// 工资表查询: the query-conditions dialog of ten registration windows. The
// caller code picks the page, the captions and the query; on 查询 the
// dialog runs it and writes the result into the opening window: the lines
// into its list grid, or (codes 6 and 7) the first record into its entry
// boxes, as queryCallerSpec(code) names them. A window opens it in one call:
//
//     dialogs::WidgetCallerWindow caller(*this);
//     dialogs::QueryConditionsDialog::query(context, names::query_conditions::kWageSheets, caller, registry,
//                                           employeeNames, trades);
//
// An error in a query is shown and the dialog stays open; 退出 and the close
// box leave the opening window as it was.
class QueryConditionsDialog : public QDialog {
    Q_OBJECT
public:
    // The registry serves the pick lists the dialog opens (their 添加).
    QueryConditionsDialog(app::WindowContext& context, int callerCode, CallerWindow& caller,
                          const app::WindowRegistry& registry);
    ~QueryConditionsDialog() override;

    static inline const QString kName = names::window::kQueryConditions;
    static inline const QString kNothingFound = QStringLiteral("对不起，没有您要查询的结果！");
    static inline const QString kNoCondition = QStringLiteral("请输入或选择查询条件！");

    // Shows the dialog modally with the lists the caller fills (the first
    // and second list of the general page); true when a query ran.
    static bool query(app::WindowContext& context, int callerCode, CallerWindow& caller,
                      const app::WindowRegistry& registry, const QStringList& firstList = {},
                      const QStringList& secondList = {});

    void setFirstListItems(const QStringList& items);
    void setSecondListItems(const QStringList& items);

    // 查询 of the visible page: true when the query ran and the dialog closed.
    bool runQuery();
    // 重置 of the visible page.
    void resetPage();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void build();
    QWidget* buildGeneralPage();
    QWidget* buildStockPage();
    QWidget* buildClaimItemPage();
    QWidget* buildPartyPage();
    QWidget* buttonRow(int query, int reset, int quit);
    void load();
    void reloadOnFocus(QWidget* field);
    void pickDate(QLineEdit* box);
    void pickSite();
    void pickStore();
    void pickParty();
    QueryFields fields() const;
    bool land(const QueryResult& result);

    app::WindowContext& context_;
    int code_;
    const QueryCallerSpec* spec_;
    CallerWindow& caller_;
    const app::WindowRegistry& registry_;
    QStackedWidget* pages_ = nullptr;
    QList<QLineEdit*> boxes_;      // Txt0 to Txt5 (no Txt4)
    QList<QComboBox*> combos_;     // Cmb0 to Cmb9
    QLabel* firstCaption_ = nullptr;
    QLabel* secondCaption_ = nullptr;
};

} // namespace dialogs
