#pragma once

#include "app/find_items.h"
#include "app/find_results.h"

#include <QFrame>
#include <QMap>
#include <functional>
#include <memory>

class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QTableWidget;
class QToolButton;

namespace platform { class Db; class Prompter; }

namespace app {

// The main window's query area: condition fields, 查询, 导出, the pages of
// the result and its totals. A tree click prepares one item; the item then
// runs any number of times with other conditions.
class FindPanel : public QFrame {
    Q_OBJECT
public:
    FindPanel(platform::Db& db, const common::Session& session, platform::Prompter& prompter, QWidget* parent = nullptr);

    static inline const QString kQuerying = QStringLiteral("系统正在查询，请稍后。。。。。。。。");

    // Empties the fields and the grid and forgets the prepared item.
    void reset();
    // Lays out the fields, lists and header of the item.
    void prepare(const find::FindItem& item);
    const find::FindItem* item() const { return item_; }
    // After a window item whose window queries and exports by itself.
    void hideRunButtons();

protected:
    // A dependent list is built when its field receives the focus.
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void buildStrip();
    QComboBox* addCombo(find::Field field, const QString& name, const QString& caption);
    QLineEdit* addDate(find::Field field, const QString& name, const QString& caption, const QString& buttonName);
    void showField(find::Field field, bool shown, const QString& caption = {});
    void showFields(const find::FindItem& item);
    void fillLists(const find::FindItem& item);
    bool fillList(const find::FindList& list);
    QStringList offeredPeople(find::FindList::People people) const;
    void layOutGrid(bool listed);
    void pickDate(find::Field field);
    QComboBox* combo(find::Field field) const;
    find::FindFields fields() const;
    QString text(find::Field field) const;

    void cascade(QObject* field);
    void fillUnits();
    void fillPickers();
    void fillSpecs();
    void fillStages();
    void fillTradeNames();
    bool requireFilled(find::Field field, const QString& message, find::Field focus);
    int siteNumber() const;

    void run();
    void showRunning(bool running);
    void showPage();
    void nextPage();
    void previousPage();
    void turnPage(const std::function<void()>& read);
    void exportResult();
    void updateButtons();
    void appendRow(const QVariantList& values);

    platform::Db& db_;
    const common::Session& session_;
    platform::Prompter& prompter_;
    const find::FindItem* item_ = nullptr;
    std::unique_ptr<find::FindResult> result_;
    bool running_ = false;

    QMap<find::Field, QLabel*> labels_;
    QMap<find::Field, QWidget*> inputs_;
    QMap<find::Field, QWidget*> cells_;          // what the layout holds per field
    QMap<find::Field, QToolButton*> dateButtons_;
    QPushButton* run_ = nullptr;
    QPushButton* export_ = nullptr;
    QPushButton* banner_ = nullptr;
    QPushButton* next_ = nullptr;
    QPushButton* previous_ = nullptr;
    QTableWidget* grid_ = nullptr;
};

} // namespace app
