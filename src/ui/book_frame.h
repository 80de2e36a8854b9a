#pragma once

// The book frame: what a window of entry pages shares around them (cash,
// bank, loans and repayments, fixed assets): the page tree on the left,
// 查询 and 退出 along the top, the pages the opener grants and the one it
// brings to the front, and the boxes that refill their list when they take
// the focus. An entry page of one-row entries with their list under the
// fields is a declaration on BookPage.

#include "common/outcome.h"
#include "ui/grid_helper.h"

#include <QList>
#include <QString>
#include <QStringList>
#include <QWidget>
#include <functional>
#include <optional>
#include <utility>
#include <vector>

class QComboBox;
class QDialog;
class QLayout;
class QTabWidget;
class QTableWidget;
class QToolBar;
class QTreeWidget;

namespace app { struct WindowProfile; }
namespace platform {
class Db;
class Prompter;
}

namespace common {

// Tree, toolbar and tabs laid out in the window; a tree node's key without
// its first two characters ("bh01" -> "01") is handed to `nodeClicked`.
// The toolbar's 查询 brings `queryPage` to the front when it is granted;
// without one (-1) it closes the window, as 退出 does. `underTree`, when
// given, stands under the tree (a list the pages share).
void layOutBookFrame(QDialog& window, const QString& title, const QString& rootKey, const QString& rootText,
                     const std::vector<std::pair<QString, QString>>& nodes, QTabWidget* tabs,
                     const std::function<void(const QString& code)>& nodeClicked, int queryPage = -1,
                     QWidget* underTree = nullptr);

// The pages the main window grants are enabled, the others not (none named:
// all); without a page to show (another window opened it) every page is
// offered. A page to show that is not granted gives way to the first that is.
void applyPages(QTabWidget* tabs, const app::WindowProfile& profile);

// Brings `page` to the front when the opener granted it.
void showPageIfAvailable(QTabWidget* tabs, int page);

// Fills the box's list from the statement's first column each time it takes
// the focus; what it shows stays.
void refillOnFocus(QComboBox* box, platform::Db& db, const QString& sql);

// An entry page's fields in a frame of their own (a titled group box).
QLayout* framedFields(QWidget* frame);

// A row of a list: its cells, the key it opens by, and whether it shows red.
struct BookRow {
    QStringList cells;
    QString key;
    bool red = false;
};

// One row per entry, cells centred; each row carries its key, so a header
// sort never mixes rows up.
void fillBookList(QTableWidget* grid, const std::vector<BookRow>& rows);
void appendBookRow(QTableWidget* grid, const BookRow& row);
// The key a row carries; empty for a row without one (a totals row).
QString bookRowKey(const QTableWidget* grid, int row);

// The tools of an entry page, in their order on its toolbar.
inline const QStringList kBookTools{QStringLiteral("添加"), QStringLiteral("修改"), QStringLiteral("删除"),
                                    QStringLiteral("保存"), QStringLiteral("查询"), QStringLiteral("打印"),
                                    QStringLiteral("刷新")};

// The tools each state of a page leaves on, by caption; the others are off.
// A listed entry shown turns every tool on (删除 off where it may not be
// deleted).
struct BookStates {
    QStringList idle{QStringLiteral("添加"), QStringLiteral("查询"), QStringLiteral("刷新")};
    QStringList entering{QStringLiteral("保存"), QStringLiteral("查询"), QStringLiteral("刷新")};
    // After 刷新; empty: the idle state. A 保存 it leaves on runs the
    // entry check only: there is nothing to save.
    QStringList refreshed;
};

struct BookPageDeclaration {
    QString code;            // the toolbar is Tobar<code>, the list MSF<code>
    QString title;           // the label over the fields; none when empty
    QString listCaption;     // the label over the list; none when empty
    QStringList listHeaders;
    QList<int> listWidths;   // twips
    QString askDelete;       // asked before 删除
    QStringList tools = kBookTools;
    BookStates states{};
    // Moving the list's current row by keys loads the row, as a click does.
    bool loadOnRowChange = false;
    GridBehaviours listBehaviours = GridBehaviours(GridBehaviour::SortOnHeaderClick) | GridBehaviour::WheelByRow;
};

// A listed entry loaded into the fields: the version its save and delete
// carry, and whether 删除 is offered.
struct BookShown {
    QString version;
    bool deletable = true;
};

// What a save or delete acts on: the shown entry, or nothing for a new one.
struct BookEntry {
    QString number;
    QString version;
};

// What the window answers for one page.
struct BookPageHooks {
    // The list as read now; none when the read failed (told): the list
    // shown stays, never an empty one in its place.
    std::function<std::optional<std::vector<BookRow>>()> rows;
    std::function<void()> clear;                      // empties the fields
    std::function<void()> start;                      // 添加: a new entry's number, date and focus
    // 添加, once the started entry is what is compared with: the picker it
    // opens with (its site), whose pick is the user's entry; may be empty.
    std::function<void()> pickOnStart;
    std::function<std::optional<BookShown>(const QString& key)> show;   // fills the fields from a listed row
    std::function<std::optional<Refusal>()> check;   // may be empty: the entry check before the save
    std::function<SaveOutcome(const BookEntry& entry)> save;
    std::function<WriteOutcome(const BookEntry& entry)> remove;
    std::function<void(const QString& number)> print;
    std::function<void(const Refusal& refusal)> focus;   // after the refusal was told
    std::function<void()> edit;    // 修改; may be empty
    std::function<void()> query;   // 查询; may be empty
    std::function<void(const SaveOutcome& saved)> afterSave;   // empty: the page is reloaded
    std::function<void()> afterRemove;                      // empty: the page is reloaded
};

class UnsettledWrite;

// An entry page of a book frame: its toolbar (添加 修改 删除 保存 查询 打印
// 刷新, or the tools it declares), the fields the window lays out, and the
// list of every entry under them. The page owns the toolbar states (idle,
// new, a listed entry shown, and after 刷新), loading a clicked row by its
// key, and the steps of 添加, 保存, 删除 (after its question), 打印 and 刷新;
// a refused save is told and its field focused.
class BookPage : public QWidget {
public:
    BookPage(platform::Prompter& prompter, BookPageDeclaration declaration, BookPageHooks hooks, QLayout* fields,
             QWidget* parent = nullptr);

    // Idle: the fields emptied and the list read again.
    void reload();
    // 添加.
    void startEntry();
    bool isNew() const { return mode_ == Mode::New; }
    bool isShown() const { return mode_ == Mode::Shown; }
    QTableWidget* list() const { return list_; }

protected:
    // For a page that builds its fields and hooks after itself: build()
    // completes it.
    BookPage(platform::Prompter& prompter, BookPageDeclaration declaration, QWidget* parent = nullptr);
    void build(BookPageHooks hooks, QLayout* fields);

private:
    enum class Mode { Idle, Refreshed, New, Shown };

    void command(const QString& caption);
    void showRow(int row);
    void showEntry(const QString& key);
    void showStored(const QString& number);
    void holdStoredAsSaved();
    void save();
    void afterSaved(const SaveOutcome& outcome);
    void remove();
    void refresh();
    const QStringList& toolsOn(Mode mode) const;
    bool toolOn(const QString& caption) const;
    void setMode(Mode mode, bool deletable = true);

    platform::Prompter& prompter_;
    BookPageDeclaration declaration_;
    BookPageHooks hooks_;
    Mode mode_ = Mode::Idle;
    BookEntry shown_;
    QToolBar* toolbar_ = nullptr;
    QTableWidget* list_ = nullptr;
    QWidget* fields_ = nullptr;   // what the window laid out, open while an entry is
    bool filling_ = false;
    UnsettledWrite* unsettled_ = nullptr;   // a save whose outcome is not known yet
};

} // namespace common
