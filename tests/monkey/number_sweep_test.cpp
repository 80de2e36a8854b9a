#include "app/application.h"
#include "common/names.h"
#include "common/number_format.h"
#include "entry_dialogs.h"
#include "entry_filling.h"
#include "every_window.h"
#include "scripted_prompter.h"
#include "test_db.h"
#include "test_registry.h"
#include "ui/figure_boxes.h"
#include "ui/line_grid.h"
#include "ui/widgets.h"
#include "ui/window_registry.h"
#include "window_driving.h"

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QComboBox>
#include <QContextMenuEvent>
#include <QDir>
#include <QLineEdit>
#include <QMenu>
#include <QPointer>
#include <QPushButton>
#include <QTabBar>
#include <QTabWidget>
#include <QTableWidget>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QToolBar>

#include <map>

// Every stored figure of every registered window, typed and pasted as a
// user gives it wrongly: a second point ("3.4563.456", a price typed over
// the proposed one), a unit after it ("12abc") and a thousands separator
// ("1,000"). The window finds its figures where it declares them: the
// figure boxes of its fields and the number columns of its line grids.
// Whatever a box then shows is either one number as a whole (its keys
// refused what would break it) or is refused by the command that takes
// the entry, with a message naming the figure, the focus in its box and
// nothing stored.

namespace number_sweep {

using namespace entry_filling;

const QStringList kWrongFigures = {QStringLiteral("3.4563.456"), QStringLiteral("12abc"), QStringLiteral("1,000")};

// Every row of every table, as one text.
QString databasePrint(platform::Db& db)
{
    const QString sql = db.backend() == platform::Backend::SQLite
                            ? QStringLiteral("SELECT name FROM sqlite_master WHERE type = 'table' ORDER BY name")
                            : QStringLiteral("SELECT tablename FROM pg_tables WHERE schemaname = 'public' ORDER BY tablename");
    QStringList print;
    for (const QString& table : db.query(sql).texts()) {
        if (table.startsWith(QStringLiteral("sqlite_")))
            continue;
        const platform::Rows rows = db.query(QStringLiteral("SELECT * FROM ") + platform::Db::checkedIdentifier(table));
        print << table;
        for (int r = 0; r < rows.size(); ++r)
            for (const QVariant& value : rows.row(r))
                print << value.toString();
    }
    return print.join(QChar(0x1f));
}

// An effective bulk receipt of the fixture's supplier at its site, not
// paid yet: a payment of it is offered what may be paid, and a small
// figure typed over that is within it.
void addOwedGoods(platform::Db& db)
{
    db.exec("INSERT INTO 材料入库表(编号, 日期, 姓名, 品名, 金额, 付款标志, 工地名称, 状态, 级别) "
            "VALUES ('DC240301001', ?, '宏达建材', '钢筋', 5000, '未付', '一号工地', 1, 0)",
            {db.serverToday()});
}

// One registered window for the superuser on a seeded database with an
// open loan, goods owed to a supplier and the partners an entry picks,
// every page granted, every
// question answered No, every pick list and material picker answered by
// its first entry.
struct OpenWindow {
    explicit OpenWindow(const QString& name)
    {
        session = every_window::logInSuperuser(t.db());
        session.grantedPages.clear();
        for (int page = 1; page <= app::kGrantedPageCount; ++page)
            session.grantedPages << page;
        every_window::addOpenLoan(t.db());
        every_window::addEntryPartners(t.db());
        addOwedGoods(t.db());
        QDir::setCurrent(scratch.path());
        prompter.answerEveryQuestion(false, entry_dialogs::answerPickingFirst);
        app::registerAllWindows(registry, prompter);
        window = registry.create(name, context);
        if (window) {
            window->show();
            if (QTest::qWaitForWindowExposed(window))
                QApplication::setActiveWindow(window);
        }
    }
    ~OpenWindow()
    {
        if (window) {
            window->hide();
            delete window.data();
        }
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QDir::setCurrent(oldCurrent);
    }

    TestDb t{TestDb::Content::Seeded};
    common::Session session;
    QTemporaryDir scratch;
    const QString oldCurrent = QDir::currentPath();
    ScriptedPrompter prompter;
    app::WindowRegistry registry;
    app::WindowContext context{session, t.db(), prompter, nullptr};
    QPointer<QWidget> window;
};

// A figure the window declares and the user may type in now.
struct Figure {
    QPointer<QLineEdit> box;            // a figure box, or
    QPointer<QTableWidget> grid;        // a number column of a line grid
    common::LineGrid* lines = nullptr;
    int column = -1;
    QString caption;
    QString where;
};

QList<Figure> figuresOnScreen(QWidget& window)
{
    QList<Figure> found;
    for (QLineEdit* box : window.findChildren<QLineEdit*>())
        if (const common::FigureSpec* spec = common::declaredFigure(*box); spec && typableNow(*box, window))
            found << Figure{box, {}, nullptr, -1, spec->caption, box->objectName() + u' ' + spec->caption};
    for (common::LineGrid* lines : window.findChildren<common::LineGrid*>()) {
        QTableWidget* grid = lines->table();
        if (!typableNow(*grid, window) || grid->rowCount() == 0)
            continue;
        for (int c = 0; c < lines->columnCount(); ++c)
            if (lines->columnSpec(c).editor == common::CellEditor::Number)
                found << Figure{{}, grid, lines, c, lines->columnSpec(c).caption,
                                grid->objectName() + u' ' + lines->columnSpec(c).caption};
    }
    return found;
}

// Starts an entry as a user does: 添加 where it is offered, else the first
// row of each list (a loan to return).
void startEntry(QWidget& window)
{
    if (const QList<QWidget*> add = offered(window, {QStringLiteral("添加")}); !add.isEmpty()) {
        QTest::mouseClick(add.first(), Qt::LeftButton);
    } else if (offered(window, kSaving).isEmpty()) {
        for (QTableWidget* list : window.findChildren<QTableWidget*>())
            if (list->isVisible() && list->rowCount() > 0 && list->item(0, 0))
                driving::clickCell(list, 0, 0);
    }
    QCoreApplication::processEvents();
}

bool readsWhole(const QString& text)
{
    return text.trimmed().isEmpty() || common::typedNumber(text, true).has_value();
}

bool focusedIn(const QLineEdit& box)
{
    const QWidget* focused = QApplication::focusWidget();
    return focused == &box || (focused && focused == box.parentWidget() && qobject_cast<const QComboBox*>(focused));
}

// The text put into a figure box as the user does: key by key over its
// whole text, or pasted over it. What the box then shows; nullopt when the
// window sent the focus elsewhere as the box was entered (a check of the
// field left, with its message): the box takes no typing now.
std::optional<QString> enter(QLineEdit& box, const QString& text, bool pasted)
{
    // (A pick list closed just now took the activation with it.)
    if (!box.window()->isActiveWindow())
        driving::activate(*box.window());
    box.setFocus(Qt::TabFocusReason);
    QCoreApplication::processEvents();
    if (!focusedIn(box))
        return std::nullopt;
    box.selectAll();
    if (pasted) {
        QApplication::clipboard()->setText(text);
        QTest::keyClick(&box, Qt::Key_V, Qt::ControlModifier);
    } else {
        QTest::keyClick(&box, Qt::Key_Backspace);
        QTest::keyClicks(&box, text);
    }
    return box.text();
}

// The box's own context menu, its 粘贴 (Paste) chosen.
void pasteByContextMenu(QLineEdit& box)
{
    QTimer::singleShot(0, [] {
        if (auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget())) {
            if (QAction* paste = menu->findChild<QAction*>(QStringLiteral("edit-paste")))
                paste->trigger();
            menu->close();
        }
    });
    const QPoint centre = box.rect().center();
    QContextMenuEvent menu(QContextMenuEvent::Mouse, centre, box.mapToGlobal(centre));
    QApplication::sendEvent(&box, &menu);
    QCoreApplication::processEvents();
}

// The same into the first line's cell: the floating editor its click
// opens, then Enter. What the cell then holds; nullopt when no editor
// opened (the line takes no figure yet).
std::optional<QString> enterCell(const Figure& figure, const QString& text, bool pasted)
{
    driving::clickCell(figure.grid, 0, figure.column);
    auto* editor = qobject_cast<QLineEdit*>(figure.lines->editor());
    if (!editor || figure.lines->editorColumn() != figure.column)
        return std::nullopt;
    if (!enter(*editor, text, pasted))
        return std::nullopt;
    QTest::keyClick(editor, Qt::Key_Return);
    return figure.lines->text(0, figure.column);
}

// The command the entry is taken by: 确认 for a line typed in fields, else
// the window's save.
QWidget* takingCommand(QWidget& window)
{
    QList<QWidget*> commands = offered(window, kLineCommit);
    if (commands.isEmpty())
        commands = offered(window, kSaving);
    return commands.value(0);
}

// One wrong figure in one box, taken as the entry: what went wrong; empty
// when the keys kept it a number or the command refused it as it must.
QString takeWrongFigure(OpenWindow& w, const Figure& figure, const QString& wrong, bool pasted, int& entered)
{
    const QString how = QStringLiteral("%1 %2 \"%3\"").arg(figure.where, pasted ? "pasted" : "typed", wrong);
    const qsizetype saidBefore = w.prompter.transcript().size();
    std::optional<QString> typedIn = enter(*figure.box, wrong, pasted);
    if (!typedIn)
        return {};
    // A box whose key filter refuses Ctrl+V takes the paste of its own
    // context menu.
    if (pasted && w.prompter.transcript().size() > saidBefore && figure.box) {
        driving::activate(*w.window);
        figure.box->setFocus(Qt::TabFocusReason);
        figure.box->selectAll();
        pasteByContextMenu(*figure.box);
        if (!figure.box || !w.window)
            return {};
        driving::activate(*w.window);
        typedIn = figure.box->text();
    }
    ++entered;
    if (readsWhole(*typedIn))
        return {};
    const QString shown = *typedIn;
    QWidget* command = takingCommand(*w.window);
    if (!command)
        return how + QStringLiteral(": shown as \"%1\", and nothing takes the entry").arg(shown);
    const QString before = databasePrint(w.t.db());
    const qsizetype from = w.prompter.transcript().size();
    driving::clickAsAUser(command, w.prompter.transcript());
    QCoreApplication::processEvents();
    const QStringList said = w.prompter.transcript().mid(from);
    if (databasePrint(w.t.db()) != before)
        return how + QStringLiteral(": stored; said: ") + said.join(u'/');
    if (!w.window || !figure.box)
        return how + QStringLiteral(": the window went away");
    if (said.isEmpty() || !said.first().contains(figure.caption))
        return how + QStringLiteral(": not refused naming %1; said: %2").arg(figure.caption, said.join(u'/'));
    if (!focusedIn(*figure.box))
        return how + QStringLiteral(": the focus is not in the box but in ")
               + (QApplication::focusWidget() ? QApplication::focusWidget()->objectName() : QStringLiteral("nothing"));
    return {};
}

QString enterWrongFigures(OpenWindow& w, const Figure& figure, int& entered)
{
    for (const QString& wrong : kWrongFigures)
        for (bool pasted : {false, true}) {
            if (!w.window)
                return figure.where + QStringLiteral(": the window went away");
            if (figure.grid) {
                const std::optional<QString> held = enterCell(figure, wrong, pasted);
                entered += held ? 1 : 0;
                if (held && !readsWhole(*held))
                    return QStringLiteral("%1 %2 \"%3\": the cell holds \"%4\"")
                        .arg(figure.where, pasted ? "pasted" : "typed", wrong, *held);
                continue;
            }
            if (QString fault = takeWrongFigure(w, figure, wrong, pasted, entered); !fault.isEmpty())
                return fault;
        }
    // What the rest of the sweep types next is the only wrong figure.
    if (figure.box)
        enter(*figure.box, QStringLiteral("12"), false);
    return {};
}

// The figures of the page shown, after an entry was started there; each
// wrong figure entered counts in `entered`.
QStringList sweepPage(OpenWindow& w, int& entered)
{
    QStringList faults;
    startEntry(*w.window);
    if (!w.window || offered(*w.window, kSaving).isEmpty())
        return faults;
    fillEntry(w.window);
    QList<Figure> figures = w.window ? figuresOnScreen(*w.window) : QList<Figure>();
    if (w.window && (figures.isEmpty() || lineWithoutKey(*w.window))) {
        // Its figures open once its partners are picked.
        pickPartners(w.window);
        fillEntry(w.window);
        figures = w.window ? figuresOnScreen(*w.window) : QList<Figure>();
    }
    for (const Figure& figure : figures) {
        if (!w.window)
            break;
        if ((figure.box && !typableNow(*figure.box, *w.window)) || (figure.grid && !figure.grid->isVisible()))
            continue;   // an earlier step closed its part of the entry
        if (QString fault = enterWrongFigures(w, figure, entered); !fault.isEmpty()) {
            faults << fault;
            break;   // what the window holds now is no longer known
        }
    }
    return faults;
}

// ------------------------------------------------------------ proposals

// The declared figure boxes the user may type in now, in the order Tab
// walks them.
QList<QLineEdit*> figureBoxesInTabOrder(QWidget& window)
{
    QList<QLineEdit*> boxes;
    for (QWidget* w = window.nextInFocusChain(); w && w != &window; w = w->nextInFocusChain())
        if (auto* box = qobject_cast<QLineEdit*>(w);
            box && common::declaredFigure(*box) && typableNow(*box, window) && !boxes.contains(box))
            boxes << box;
    return boxes;
}

// How the user enters a box: by Tab from the field before it, or by a
// click into it.
enum class Reach { Tab, Click };

QString reachName(Reach reach)
{
    return reach == Reach::Tab ? QStringLiteral("reached by Tab") : QStringLiteral("clicked into");
}

// What the sweep itself typed into each figure box: a figure a box shows
// otherwise was written by the window, a proposal.
using TypedFigures = std::map<const QLineEdit*, QString>;

bool sameFigure(const QString& a, const QString& b)
{
    const std::optional<double> x = common::typedNumber(a, true);
    const std::optional<double> y = common::typedNumber(b, true);
    return x && y ? *x == *y : a.trimmed() == b.trimmed();
}

// The field Tab leaves for the box: the stop before it in the focus chain.
QWidget* tabStopBefore(QLineEdit& box, QWidget& window)
{
    QWidget* target = qobject_cast<QComboBox*>(box.parentWidget()) ? box.parentWidget() : &box;
    for (QWidget* w = target->previousInFocusChain(); w && w != target; w = w->previousInFocusChain()) {
        if (w == &window)
            return nullptr;
        if ((w->focusPolicy() & Qt::TabFocus) && w->isVisibleTo(&window) && w->isEnabled() && !w->focusProxy()
            && !qobject_cast<QComboBox*>(w->parentWidget()))
            return w;
    }
    return nullptr;
}

// Enters the box as the user does; false when the focus went elsewhere
// (the window asked for something first).
bool reach(QLineEdit& box, Reach how, OpenWindow& w)
{
    driving::activate(*w.window);
    if (how == Reach::Click) {
        QTest::mouseClick(&box, Qt::LeftButton, {}, box.rect().center());
    } else if (QWidget* before = tabStopBefore(box, *w.window)) {
        before->setFocus(Qt::TabFocusReason);
        QCoreApplication::processEvents();
        if (w.window && QApplication::focusWidget())
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
    } else {
        box.setFocus(Qt::TabFocusReason);
    }
    QCoreApplication::processEvents();
    return w.window && focusedIn(box);
}

// Whether the box shows its whole text selected, so that what the user
// types replaces it.
bool wholeTextSelected(const QLineEdit& box)
{
    return box.hasSelectedText() && box.selectedText() == box.text();
}

bool isFigureBox(const QLineEdit& box)
{
    return common::declaredFigure(box) != nullptr;
}

// The fields of the window in the order Tab walks them.
QList<QPointer<QWidget>> fieldsInTabOrder(QWidget& window)
{
    QList<QPointer<QWidget>> fields;
    for (QWidget* w = window.nextInFocusChain(); w && w != &window; w = w->nextInFocusChain())
        if (!fields.contains(w))
            fields << w;
    return fields;
}

// Walks the entry in Tab order as the user fills it: each field left empty
// is filled as he comes to it (fillIfEmpty), and each figure box is entered
// before anything after it is typed. A box that shows a figure the sweep
// did not type there (written as another field changed, or as the box was
// entered) proposes it: it must be selected, and a figure typed ("7")
// replaces it. An empty box that proposes nothing gets "12", so that what
// later boxes propose from it (quantity × price) is made. Last, the first
// tick of each check list left unticked. What went wrong; each proposal met
// counts in `proposed`.
QString typeOverEveryProposal(OpenWindow& w, Reach how, const QString& after, TypedFigures& typed, int& proposed)
{
    for (const QPointer<QWidget> field : fieldsInTabOrder(*w.window)) {
        if (!w.window)
            return {};
        auto* raw = qobject_cast<QLineEdit*>(field.data());
        if (field && (!raw || !isFigureBox(*raw))) {
            fillIfEmpty(*field, *w.window, isFigureBox);
            continue;
        }
        const QPointer<QLineEdit> box(raw);
        if (!box || !typableNow(*box, *w.window))
            continue;
        const QString before = box->text();
        const bool reached = reach(*box, how, w);
        if (!reached || !box)
            continue;
        const QString shown = box->text();
        const auto own = typed.find(box);
        const QString where = QStringLiteral("%1 %2%3: %4").arg(box->objectName(), common::declaredFigure(*box)->caption,
                                                                 after, reachName(how));
        if (!shown.isEmpty() && (own == typed.end() || !sameFigure(own->second, shown))) {
            ++proposed;
            if (!wholeTextSelected(*box))
                return QStringLiteral("%1, it proposes \"%2\" (showing \"%3\" before), not selected (\"%4\" is)")
                    .arg(where, shown, before, box->selectedText());
            QTest::keyClicks(box, QStringLiteral("7"));
            if (box && box->text() != QStringLiteral("7"))
                return QStringLiteral("%1, it proposes \"%2\" (showing \"%3\" before); 7 typed over it gives \"%4\"")
                    .arg(where, shown, before, box->text());
        } else if (shown.isEmpty()) {
            QTest::keyClicks(box, QStringLiteral("12"));
        }
        if (box)
            typed[box] = box->text();
    }
    if (w.window)
        tickFirstOfUntickedLists(*w.window);
    return {};
}

// Enters each figure box again as before, typing nothing: a figure the
// user typed there stays, whatever the box would propose now.
QString typedFiguresStay(OpenWindow& w, Reach how, const QString& after, const TypedFigures& typed)
{
    for (QLineEdit* raw : figureBoxesInTabOrder(*w.window)) {
        const QPointer<QLineEdit> box(raw);
        if (!w.window)
            return {};
        const auto own = typed.find(raw);
        // (A figure the program wrote since, as another field changed, is
        // no longer the user's.)
        if (own == typed.end() || !box || !typableNow(*box, *w.window) || !sameFigure(box->text(), own->second))
            continue;
        if (!reach(*box, how, w) || !box)
            continue;
        if (!sameFigure(box->text(), own->second))
            return QStringLiteral("%1 %2%3: %4 again, the typed \"%5\" became \"%6\"")
                .arg(box->objectName(), common::declaredFigure(*box)->caption, after, reachName(how), own->second,
                     box->text());
    }
    return {};
}

// The figures the sweep typed, cleared as the user clears a box before he
// chooses another kind of entry: what the box proposes for that kind is
// then offered as he enters it.
void clearTypedFigures(OpenWindow& w, TypedFigures& typed)
{
    for (auto it = typed.begin(); it != typed.end();) {
        const QPointer<QLineEdit> box(const_cast<QLineEdit*>(it->first));
        if (w.window && w.window->findChildren<QLineEdit*>().contains(box.data()) && typableNow(*box, *w.window)) {
            driving::activate(*w.window);
            box->setFocus(Qt::TabFocusReason);
            box->selectAll();
            QTest::keyClick(box, Qt::Key_Backspace);
        }
        it = box && box->text().isEmpty() ? typed.erase(it) : std::next(it);
    }
}

// The drop-downs of the entry that choose among a few fixed kinds (a
// payment's class, its way): what a box proposes may depend on them.
QList<QComboBox*> kindChoices(QWidget& window)
{
    QList<QComboBox*> found;
    for (QComboBox* combo : common::entryPanelOf(window).findChildren<QComboBox*>())
        if (typableNow(*combo, window) && combo->count() >= 2 && combo->count() <= 6
            && !qobject_cast<QAbstractItemView*>(combo->parentWidget()->parentWidget()))
            found << combo;
    return found;
}

// On the page shown, an entry started and filled: every proposal typed
// over, then again with each kind of each kind drop-down chosen, from the
// first.
QString typeOverProposalsOnPage(OpenWindow& w, Reach how, TypedFigures& typed, int& proposed)
{
    startEntry(*w.window);
    if (!w.window || offered(*w.window, kSaving).isEmpty())
        return {};
    pickPartners(w.window);
    if (!w.window)
        return {};
    for (common::LineGrid* lines : w.window ? w.window->findChildren<common::LineGrid*>() : QList<common::LineGrid*>())
        if (w.window && typableNow(*lines->table(), *w.window) && lines->lineCount() > 0)
            fillFirstLineKey(*lines);
    if (!w.window)
        return {};
    if (QString fault = typeOverEveryProposal(w, how, {}, typed, proposed); !fault.isEmpty())
        return fault;
    if (QString fault = typedFiguresStay(w, how, {}, typed); !fault.isEmpty())
        return fault;
    for (QComboBox* raw : w.window ? kindChoices(*w.window) : QList<QComboBox*>()) {
        const QPointer<QComboBox> choice(raw);
        for (int step = 0; w.window && choice && step < choice->count(); ++step) {
            if (!typableNow(*choice, *w.window) || (step > 0 && choice->currentIndex() + 1 >= choice->count()))
                break;
            clearTypedFigures(w, typed);
            if (!w.window || !choice)
                break;
            driving::activate(*w.window);
            choice->setFocus(Qt::TabFocusReason);
            // From the first kind (Home would only move an editable one's cursor).
            if (step > 0)
                QTest::keyClick(choice, Qt::Key_Down);
            for (int up = 0; step == 0 && choice && choice->currentIndex() != 0 && up < choice->count(); ++up)
                QTest::keyClick(choice, Qt::Key_Up);
            QCoreApplication::processEvents();
            if (!w.window || !choice)
                break;
            const QString after = QStringLiteral(" (%1 %2)").arg(choice->objectName(), choice->currentText());
            if (QString fault = typeOverEveryProposal(w, how, after, typed, proposed); !fault.isEmpty())
                return fault;
            if (QString fault = typedFiguresStay(w, how, after, typed); !fault.isEmpty())
                return fault;
        }
    }
    return {};
}

} // namespace number_sweep

class NumberSweepTest : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void everyStoredFigureIsReadWhole_data();
    void everyStoredFigureIsReadWhole();
    void everyProposalIsTypedOver_data() { everyStoredFigureIsReadWhole_data(); }
    void everyProposalIsTypedOver();
};

// One row per registered window; QUARROW_MONKEY_SHARD=k/n takes the k-th
// of n shares, as the other sweeps do.
void NumberSweepTest::everyStoredFigureIsReadWhole_data()
{
    every_window::addEveryWindowRows();
}

// On every page of the window where an entry starts, each stored figure
// typed or pasted wrongly is kept a number by its keys or refused naming
// it, with nothing stored.
void NumberSweepTest::everyStoredFigureIsReadWhole()
{
    using namespace number_sweep;
    QFETCH(QString, name);
    OpenWindow w(name);
    if (!w.window || !w.window->isVisible())
        QSKIP("the window does not open for the superuser");
    int entered = 0;
    QStringList faults = sweepPage(w, entered);
    for (QTabWidget* tabs : w.window ? w.window->findChildren<QTabWidget*>() : QList<QTabWidget*>())
        for (int page = 0, first = tabs->currentIndex(); w.window && faults.isEmpty() && page < tabs->count(); ++page)
            if (tabs->isVisible() && tabs->isTabEnabled(page) && page != first) {
                QTest::mouseClick(tabs->tabBar(), Qt::LeftButton, {}, tabs->tabBar()->tabRect(page).center());
                if (w.window)
                    faults << sweepPage(w, entered);
            }
    QVERIFY2(faults.isEmpty(), qPrintable(faults.join(u'\n')));
    if (entered == 0)
        QSKIP("no stored figure takes typing on any page");
}

// Wherever a figure box proposes a figure (a payable amount, quantity ×
// price, days from the attendance), written as another field changed or
// as the box is entered, the proposal is selected when the box is entered
// by Tab and by a click: what the user types replaces it, on every page
// where an entry starts, whatever kind of entry is chosen.
void NumberSweepTest::everyProposalIsTypedOver()
{
    using namespace number_sweep;
    QFETCH(QString, name);
    int proposed = 0;
    for (const Reach how : {Reach::Tab, Reach::Click}) {
        OpenWindow w(name);
        if (!w.window || !w.window->isVisible())
            QSKIP("the window does not open for the superuser");
        TypedFigures typed;   // on any of its pages
        QString fault = typeOverProposalsOnPage(w, how, typed, proposed);
        for (QTabWidget* tabs : w.window ? w.window->findChildren<QTabWidget*>() : QList<QTabWidget*>())
            for (int page = 0, first = tabs->currentIndex(); w.window && fault.isEmpty() && page < tabs->count(); ++page)
                if (tabs->isVisible() && tabs->isTabEnabled(page) && page != first) {
                    QTest::mouseClick(tabs->tabBar(), Qt::LeftButton, {}, tabs->tabBar()->tabRect(page).center());
                    if (w.window)
                        fault = typeOverProposalsOnPage(w, how, typed, proposed);
                }
        QVERIFY2(fault.isEmpty(), qPrintable(name + u' ' + fault));
    }
    if (proposed == 0)
        QSKIP("no figure box proposes a figure");
}

QUARROW_TEST(NumberSweepTest)
#include "number_sweep_test.moc"
