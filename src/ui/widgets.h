#pragma once

#include "common/unsettled_write.h"

#include "common/outcome.h"

#include <QDate>
#include <QList>
#include <QString>
#include <QStringList>
#include <QObject>
#include <QPointer>
#include <functional>
#include <map>
#include <vector>

class QAbstractButton;
class QAbstractItemView;
class QComboBox;
class QDateEdit;
class QLineEdit;
class QPushButton;
class QTableWidget;
class QEvent;
class QToolBar;
class QWidget;
class QLayout;
class QPoint;
class QDialog;

namespace platform { class Prompter; }

// The parts every entry and list window is built from, made one way.
namespace common {

// A command button of an entry window: named for the window's code and tests,
// and never taking Enter by itself (Enter walks on through the fields; the
// window's one default button, if any, is set where it is made).
QPushButton* makeButton(const QString& objectName, const QString& text);

// A part that comes and goes (a review stamp, the step buttons) keeps its
// place while hidden: the fields below stay where they were, and a click by
// position lands in the same field whether it shows or not.
void keepPlaceWhenHidden(QWidget& widget);

// An editable drop-down field that only offers its items (typing adds none),
// starting empty.
QComboBox* makeComboBox(const QString& objectName, const QStringList& items = {});
// Replaces a drop-down field's items and empties its text.
void replaceItems(QComboBox* combo, const QStringList& items);
// A list drops down as wide as its widest entry, however narrow its box (a
// grid cell, a query strip): two namesakes' entries differ only at their
// end. Every fill of a list calls it once its items are in.
void fitListToEntries(QComboBox* combo);
QLineEdit* makeTextBox(const QString& objectName);

// A window toolbar: one action per caption, each named by its caption (the
// windows' code and tests find them so) and reporting its caption when
// triggered.
QToolBar* makeToolbar(const QString& objectName, const QStringList& captions,
                      const std::function<void(const QString&)>& onTriggered);

// Enables and disables toolbar buttons by their 1-based position.
void enableActions(QToolBar* bar, const QList<int>& on, const QList<int>& off);

// A grid with its headers and column widths given in twips (15 to a pixel),
// no row numbers.
QTableWidget* makeGrid(const QString& objectName, const QStringList& headers, const QList<int>& twipWidths);
// The same for a list of records: read-only, a click selects the whole row.
QTableWidget* makeListGrid(const QString& objectName, const QStringList& headers, const QList<int>& twipWidths);
// Each row's cells as the grid shows them, in grid order.
std::vector<QStringList> shownRows(const QTableWidget& grid);

// A date as typed: yyyy-MM-dd, also with single digits and / or . between.
QDate dateFromText(const QString& text);

// The drop-down calendar beside a date field, showing yyyy-MM-dd. Given the
// box it serves, it always shows the box's date: it follows the box whenever
// its text becomes a date (today at load, a shown document, a clicked site,
// a typed date), enabled or not, and shows nothing while the box holds no
// date (empty, or typed as no day is: 2026-02-30), never a day of its own.
// A day chosen in its calendar goes into the box; what a step or a set date
// writes there stays with the window, which knows when a date counts. A
// blank picker starts at today when the user opens its calendar or steps it.
QDateEdit* makeDatePicker(const QString& objectName, QLineEdit* box = nullptr);
// Whether a picker shows no date.
bool isBlankDate(const QDateEdit& picker);
// Keeps a date box at least as wide as a whole "yyyy-MM-dd" date, so a
// squeezed row never cuts the year or the month off.
void fitWholeDate(QLineEdit& box);

// Everything a user sets on a panel, field by field: its boxes, its
// multi-line boxes, its date pickers and spin boxes, its drop-downs, check
// boxes and option buttons, and its grids' cells (floating cell editors
// and calendars only mirror those). Two equal snapshots mean nothing was
// entered between them.
using EntryParts = std::map<const QWidget*, QString>;

inline const QString kAskDiscardEntry = QStringLiteral("单据尚未保存，确定要退出吗？");
// Before 重置 drops an unsaved entry (the window stays).
inline const QString kAskResetEntry = QStringLiteral("单据尚未保存，确定要重置吗？");
// The steps that leave an entry other than by their command's own word, as
// a save of it not known yet is asked about (UnsettledWrite::leaving).
inline const QString kAddEntryStep = QStringLiteral("添加新单据");
inline const QString kOpenAnotherEntryStep = QStringLiteral("打开另一张单据");

// Whether a window's entry is unsaved, and the one question before Esc, 退出
// or the close button drop it. An entry is unsaved while the window holds
// one (by default: while one of its 保存 commands — a settlement's 结算, the
// returns register's 归还 — is shown and enabled) and its snapshot differs
// from the one taken when it was last shown, saved, loaded, started or
// reset (`markUnchanged`; a window that does not mark these itself gets a
// new snapshot when it is shown and whenever a 保存 comes on or goes off).
// The question comes when 退出 is clicked (its release, or Space let go),
// never on its press: a message box opened under a held button takes the
// mouse, and the click would never happen. Yes clicks 退出 itself (the box
// has taken the focus, and the button's press with it), lets the leaving
// step run and ends there; No keeps the window and the entry, and the next 退出, Esc
// or close asks again. The window registry gives one to every window that
// does not build its own (`asksBeforeDroppingEntry`).
class EntryGuard : public QObject {
    Q_OBJECT
public:
    // A frame or window that guards itself builds its own, with its own
    // question where it has one.
    EntryGuard(QDialog& window, platform::Prompter& prompter, QString question = kAskDiscardEntry);

    // The entry as the clerk knows it again, for a notice about it once its
    // window is gone: who it is for and how much, as its fields captioned so
    // show them ("供应商 张三建材，付款金额 1200"); empty where none are. Of
    // the fields inside `part` (a page of the window) where it is one of the
    // window's widgets, else of the window's entry. Asked through the
    // meta-object by what keeps a save not known (common/unsettled_write.h).
    Q_INVOKABLE QString describeEntry(QObject* part) const;

    void setHoldsEntry(std::function<bool()> holdsEntry);
    // A window that marks every save, load, start and reset itself: 保存
    // coming on or off then takes no new snapshot.
    void marksItself();
    // What the fields hold now is no new entry (shown, saved, loaded,
    // started, reset).
    void markUnchanged();
    // These fields now show a stored or listed record (a row chosen into
    // them): what they hold is no change, whatever else is unsaved.
    void markShown(const QList<QWidget*>& fields);
    bool isUnsaved() const;
    // True when the window may drop what it holds: nothing unsaved, or the
    // user agreed just now (his answer lets this one leaving step through).
    // A save of the entry whose outcome is not known yet is asked about
    // first, in its own words (UnsettledWrite::leaving), never as unsaved.
    bool mayLeave();
    // The same for a step that drops the entry and stays (重置): asked in its
    // own words, since nothing is left; `step` as its command names it.
    bool mayDrop(const QString& question, const QString& step = kResetStep);
    static inline const QString kLeaveStep = QStringLiteral("退出");
    static inline const QString kResetStep = QStringLiteral("重置");
    // Whether a 保存 of the window is shown and enabled.
    bool saveOffered() const;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    enum class Answer { NothingToLose, Agreed, Refused };
    Answer ask() { return ask(question_, kLeaveStep); }
    Answer ask(const QString& question, const QString& step);
    Answer askUnsaved(const QString& question, const QString& step);
    bool hold(QObject* target, QEvent* event);
    bool holdQuitClick(QAbstractButton& button, QEvent* event);
    bool holdLeavingClick(QAbstractButton& button, const QString& step, QEvent* event);
    // A list declared a record list, and the part of it that takes the
    // mouse: both kept apart, so that an event of a list being destroyed
    // finds its own without a call into it.
    struct RecordList {
        QPointer<QObject> list;
        QPointer<QObject> rows;
    };
    bool holdRecordChoice(const RecordList& list, QObject* watched, QEvent* event);
    bool passAgreed(QObject* target, QEvent* event);
    void runAgreed(const std::function<void()>& step);
    void markUnchangedSoon();
    void leaveForClosedField(const QPoint& at);

    QDialog& window_;
    QWidget* panel_;
    platform::Prompter& prompter_;
    QString question_;
    std::function<bool()> holdsEntry_;
    EntryParts unchanged_;
    std::vector<QObject*> quitButtons_;
    std::vector<std::pair<QObject*, QString>> leavingButtons_;   // 添加, 刷新, ... and the step each is
    std::vector<RecordList> recordLists_;
    QPointer<QObject> answeredPress_;  // the list's rows whose press was asked about: its release is no click
    bool choosing_ = false;            // a choice agreed to is delivered
    bool marksItself_ = false;
    bool asking_ = false;
    bool agreed_ = false;   // only while the step the user agreed to runs
};

// What the entry part of `window` holds now, as one text: equal prints are
// the same entry. The save path keeps the print of a save whose outcome was
// not known, so that only the entry it sent is answered by it later.
QString entryPrint(QWidget& window);

// What the entry part of `window` holds, for a save whose outcome was lost
// (common/unsettled_write.h): its print, and what is typed taken to be put
// back, later, into the fields that then take typing.
common::UnsettledWrite::TypedEntry typedEntryOf(QWidget& window);

// The save of a window that checks, asks and tells for itself, through the
// one save path (common/save_protocol.h), its entry the window's fields: an
// earlier save of the entry whose outcome was lost is asked after first and
// may answer this one (told, and Saved with its number); nothing is stored twice.
SaveOutcome saveEntry(QWidget& window, platform::Prompter& prompter, const std::function<SaveOutcome()>& save);

// What the window, or the part of it given (a page), shows now is no new
// entry (just saved, loaded, started or cleared): the question of its
// guard starts again from here. Nothing happens for a window without one.
void markEntryUnchanged(QWidget& part);

// The part of a window its entry is typed on, where that is not all of it
// (a list or query conditions beside it hold no entry): the guard the
// registry gives the window watches that part only.
void declareEntryPanel(QWidget& window, QWidget& panel);
// The part declared, else the whole window.
QWidget& entryPanelOf(QWidget& window);

// A list whose rows, chosen by a click or a key, each open a record in the
// entry in place of the one shown: while a save of that entry is not known
// yet, the window's guard asks before the choice, once, in the outcome's
// words, and its No leaves the list and the entry as they were. Declared
// as the list is built (the guard finds it as it is made).
void declareRecordList(QAbstractItemView& list);

// A window whose own Esc, 退出 and close ask about its entry says so here;
// the registry then gives it no second question.
void declareOwnEntryQuestion(QWidget& window);
bool asksBeforeDroppingEntry(const QWidget& window);
void guardEntry(QWidget& window, platform::Prompter& prompter);

// Moves a top-level window to the middle of the primary screen.
void centreOnScreen(QWidget& window);
// Keeps a top-level window in the middle of the screen: when it is shown and
// after every resize.
void keepCentredOnScreen(QWidget& window);

// The field with the focus shows light grey, the others white; a field that
// takes no typing (closed, or read-only) keeps the grey of the window
// around it, as its caption does.
void shadeForFocus(QWidget* field, bool focused);
// The same, as the style sheet of a window whose text boxes are coloured by
// one.
inline const QString kEntryFieldStyle = QStringLiteral(
    "QLineEdit, QComboBox { background: #FFFFFF; } "
    "QLineEdit:focus, QComboBox:focus { background: #EFEFEF; } "
    "QLineEdit:disabled, QLineEdit:read-only, QComboBox:disabled { background: palette(window); }");

// A focus change the user made himself. The focus coming back from a message
// box or a drop-down is no new entry into a field: refilling a list then
// would drop the item just chosen, and a check would ask twice. Any other
// event is no focus move.
bool isUsersFocusMove(const QEvent& event);
// The same for a field: the field losing the focus to its own drop-down
// list (a window of its own, a child of the field) is not left.
bool isUsersFocusMove(const QEvent& event, const QObject& field);

// Starts the desktop's calculator; false when none is installed.
bool openCalculator();
inline const QString kNoCalculator = QStringLiteral("没有找到计算器程序！");

} // namespace common
