#include "admin/operation_password.h"
#include "app/application.h"
#include "app/main_window.h"
#include "common/names.h"
#include "common/number_format.h"
#include "common/outcome_book.h"
#include "common/read_or.h"
#include "common/save_protocol.h"
#include "ui/figure_boxes.h"
#include "entry_dialogs.h"
#include "entry_filling.h"
#include "every_window.h"
#include "modal_prompter.h"
#include "pg_proxy.h"
#include "platform/db/commits_sent.h"
#include "platform/paths.h"
#include "review/review_window.h"
#include "siterecords/site_log_document.h"
#include "scripted_prompter.h"
#include "test_db.h"
#include "test_registry.h"
#include "ui/window_registry.h"
#include "ui/line_grid.h"
#include "ui/search_box.h"
#include "ui/widgets.h"
#include "user_input.h"
#include "window_driving.h"

#include <QAbstractItemView>
#include <QAbstractSpinBox>
#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDateTimeEdit>
#include <QDialog>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPushButton>
#include <QRadioButton>
#include <QStyle>
#include <QStyleOptionComboBox>
#include <QRegularExpression>
#include <QTabBar>
#include <QTabWidget>
#include <QTableView>
#include <QTableWidget>
#include <algorithm>
#include <functional>
#include <map>
#include <memory>
#include <QTemporaryDir>
#include <QTest>
#include <QTextEdit>
#include <QToolBar>

// Every window the program opens by name, walked the same way as a new user
// walks it: the tests below hold what every window must do.

namespace {

QString caption(QString text)
{
    return text.remove(u'&').trimmed();
}

// The commands that store what the user entered: most windows say 保存, a
// settlement 结算, the returns register 归还.
const QStringList kSavingCommands = {QStringLiteral("保存"), QStringLiteral("结算"), QStringLiteral("归还")};

// The enabled, shown commands of a window by caption: toolbar actions and
// buttons alike.
QList<QWidget*> commands(QWidget& window, const QString& wanted)
{
    QList<QWidget*> found;
    for (QToolBar* bar : window.findChildren<QToolBar*>()) {
        if (!bar->isVisibleTo(&window))
            continue;
        for (QAction* action : bar->actions())
            if (action->isVisible() && action->isEnabled() && caption(action->text()) == wanted)
                if (QWidget* button = bar->widgetForAction(action); button && button->isVisibleTo(&window))
                    found << button;
    }
    for (QPushButton* button : window.findChildren<QPushButton*>())
        if (button->isVisibleTo(&window) && button->isEnabled() && caption(button->text()) == wanted)
            found << button;
    return found;
}

QList<QWidget*> savingCommands(QWidget& window)
{
    QList<QWidget*> found;
    for (const QString& wanted : kSavingCommands)
        found << commands(window, wanted);
    return found;
}

// Whether the window has a command that stores an entry, on any page the
// user may open, offered now or not (a read-only profile hides it).
bool savesEntries(QWidget& window)
{
    for (QAction* action : window.findChildren<QAction*>())
        if (action->isVisible() && kSavingCommands.contains(caption(action->text())))
            for (QObject* associated : action->associatedObjects())
                if (auto* bar = qobject_cast<QToolBar*>(associated); bar && bar->isEnabled())
                    return true;
    for (QPushButton* button : window.findChildren<QPushButton*>())
        if (kSavingCommands.contains(caption(button->text())) && !button->isHidden() && button->parentWidget()->isEnabled())
            return true;
    return false;
}

// The kinds of field a user sets, each changed below as he changes it.
enum class Input { Text, List, Date, Number, Tick };
const Input kEveryInput[] = {Input::Text, Input::List, Input::Date, Input::Number, Input::Tick};

QString inputName(Input input)
{
    switch (input) {
    case Input::Text: return QStringLiteral("text box");
    case Input::List: return QStringLiteral("drop-down");
    case Input::Date: return QStringLiteral("date picker");
    case Input::Number: return QStringLiteral("spin box");
    case Input::Tick: return QStringLiteral("check box");
    }
    return {};
}

// Whether the user can set the field as one of this kind, now.
bool takesInput(QWidget* widget, const QWidget& window, Input input)
{
    if (!widget->isVisibleTo(&window) || !widget->isEnabled() || widget->focusPolicy() == Qt::NoFocus)
        return false;
    for (QWidget* up = widget->parentWidget(); up && up != &window; up = up->parentWidget())
        if (qobject_cast<QAbstractSpinBox*>(up) || qobject_cast<QAbstractItemView*>(up))
            return false;   // a date box's text or a grid's floating editor
    switch (input) {
    case Input::Text:
        if (auto* box = qobject_cast<QLineEdit*>(widget))
            return !box->isReadOnly() && box->echoMode() == QLineEdit::Normal;
        if (auto* edit = qobject_cast<QPlainTextEdit*>(widget))
            return !edit->isReadOnly();
        if (auto* edit = qobject_cast<QTextEdit*>(widget))
            return !edit->isReadOnly();
        return false;
    case Input::List: {
        // (A drop-down whose text only its picker fills is picked, not chosen.)
        auto* combo = qobject_cast<QComboBox*>(widget);
        return combo && combo->count() > 0 && !(combo->lineEdit() && combo->lineEdit()->isReadOnly());
    }
    case Input::Date: {
        auto* picker = qobject_cast<QDateTimeEdit*>(widget);
        return picker && !picker->isReadOnly();
    }
    case Input::Number: {
        auto* spin = qobject_cast<QAbstractSpinBox*>(widget);
        return spin && !qobject_cast<QDateTimeEdit*>(widget) && !spin->isReadOnly();
    }
    case Input::Tick:
        if (auto* option = qobject_cast<QRadioButton*>(widget))
            return !option->isChecked();
        return qobject_cast<QCheckBox*>(widget) != nullptr;
    }
    return false;
}

bool typable(QWidget* widget, const QWidget& window)
{
    return takesInput(widget, window, Input::Text);
}

// The first field of the entry of one of these kinds (the first kind
// first), in the order Tab walks them (not a query condition beside the
// entry).
QWidget* firstField(QWidget& window, const QList<Input>& inputs)
{
    for (Input input : inputs) {
        QList<QWidget*> fields;
        for (QWidget* widget : common::entryPanelOf(window).findChildren<QWidget*>())
            if (takesInput(widget, window, input))
                fields << widget;
        for (QWidget* w = window.nextInFocusChain(); w && w != &window; w = w->nextInFocusChain()) {
            QWidget* target = w;
            if (auto* combo = qobject_cast<QComboBox*>(w); combo && combo->lineEdit() && input == Input::Text)
                target = combo->lineEdit();
            if (fields.contains(target))
                return target;
        }
        if (!fields.isEmpty())
            return fields.first();
    }
    return nullptr;
}

// Whether any page of the window's entry has a field that takes typed
// text, enabled now or not.
bool anyTypableField(QWidget& window)
{
    for (QWidget* widget : common::entryPanelOf(window).findChildren<QWidget*>()) {
        if (auto* box = qobject_cast<QLineEdit*>(widget); box && box->echoMode() == QLineEdit::Normal && !box->isReadOnly()
            && !qobject_cast<QAbstractSpinBox*>(box->parentWidget()))
            return true;
        if (qobject_cast<QPlainTextEdit*>(widget) || qobject_cast<QTextEdit*>(widget))
            return true;
    }
    return false;
}

QString fieldText(QWidget* field)
{
    if (auto* box = qobject_cast<QLineEdit*>(field))
        return box->text();
    if (auto* edit = qobject_cast<QPlainTextEdit*>(field))
        return edit->toPlainText();
    if (auto* edit = qobject_cast<QTextEdit*>(field))
        return edit->toPlainText();
    return {};
}

// What a field of any kind shows the user.
QString fieldValue(QWidget* field)
{
    if (auto* picker = qobject_cast<QDateTimeEdit*>(field))
        return picker->dateTime().toString(Qt::ISODate);
    if (auto* spin = qobject_cast<QAbstractSpinBox*>(field))
        return spin->text();
    if (auto* combo = qobject_cast<QComboBox*>(field))
        return combo->currentText();
    if (auto* tick = qobject_cast<QAbstractButton*>(field))
        return tick->isChecked() ? QStringLiteral("ticked") : QStringLiteral("clear");
    return fieldText(field);
}

// Changes the field as a user does: "12" typed, a drop-down, date or
// number stepped by the down arrow (the up arrow where it goes no
// further), a tick or an option set by Space.
void changeField(QWidget* field, Input input)
{
    const QPointer<QWidget> alive(field);
    field->setFocus(Qt::TabFocusReason);
    const QString before = fieldValue(field);
    switch (input) {
    case Input::Text:
        QTest::keyClicks(field, QStringLiteral("12"));
        break;
    case Input::List:
    case Input::Date:
    case Input::Number:
        QTest::keyClick(field, Qt::Key_Down);
        if (alive && fieldValue(field) == before)
            QTest::keyClick(field, Qt::Key_Up);
        break;
    case Input::Tick:
        QTest::keyClick(field, Qt::Key_Space);
        break;
    }
}

QStringList saidSince(const ScriptedPrompter& prompter, qsizetype from)
{
    return prompter.transcript().mid(from);
}

bool asksAboutTheEntry(const QStringList& said)
{
    for (const QString& line : said)
        if (line.contains(QStringLiteral("未保存")))
            return true;
    return false;
}

// Fills what a new entry left empty as a hurried user does: "12" in each
// empty box, the first item of each empty drop-down (by its arrow key).
// What 添加 proposed (dates, numbers) stays.
void fillEmptyFields(QWidget& window)
{
    driving::activate(window);
    const QPointer<QWidget> alive(&window);
    for (QWidget* widget : common::entryPanelOf(window).findChildren<QWidget*>()) {
        if (!alive)
            return;
        if (auto* combo = qobject_cast<QComboBox*>(widget)) {
            if (combo->isVisibleTo(&window) && combo->isEnabled() && combo->count() > 0
                && combo->currentText().isEmpty() && !(combo->lineEdit() && combo->lineEdit()->isReadOnly())) {
                combo->setFocus(Qt::TabFocusReason);
                QTest::keyClick(combo, Qt::Key_Down);
            }
        } else if (typable(widget, window) && fieldText(widget).isEmpty()
                   && !qobject_cast<QComboBox*>(widget->parentWidget())) {
            widget->setFocus(Qt::TabFocusReason);
            QTest::keyClicks(widget, QStringLiteral("12"));
        }
    }
}

void clickAsAUser(QWidget* button, const ScriptedPrompter& prompter)
{
    driving::clickAsAUser(button, prompter.transcript());
}

// Where each transaction of a connection leaves its receipt: no document.
const QString kReceipts = QStringLiteral("提交凭据");

// Every row of every table: two equal prints mean nothing was written
// between them.
QString databasePrint(platform::Db& db)
{
    const QString sql = db.backend() == platform::Backend::SQLite
                            ? QStringLiteral("SELECT name FROM sqlite_master WHERE type = 'table' ORDER BY name")
                            : QStringLiteral("SELECT tablename FROM pg_tables WHERE schemaname = 'public' ORDER BY tablename");
    QStringList print;
    for (const QString& table : db.query(sql).texts()) {
        if (table.startsWith(QStringLiteral("sqlite_")) || table == kReceipts)
            continue;
        const platform::Rows rows = db.query(QStringLiteral("SELECT * FROM ") + platform::Db::checkedIdentifier(table));
        print << table;
        for (int r = 0; r < rows.size(); ++r)
            for (const QVariant& value : rows.row(r))
                print << value.toString();
    }
    return print.join(QChar(0x1f));
}

void dispose(QPointer<QWidget>& window)
{
    if (window) {
        window->hide();
        delete window.data();
    }
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

// Clicks the first row of every list the window shows, as a user picks
// the first document of each.
void clickFirstRows(QWidget& window)
{
    for (QAbstractItemView* view : window.findChildren<QAbstractItemView*>()) {
        if (!qobject_cast<QTableView*>(view) || !view->isVisible() || !view->model() || view->model()->rowCount() == 0)
            continue;
        const int column = view->model()->columnCount() > 1 ? 1 : 0;
        const QModelIndex first = view->model()->index(0, column);
        view->scrollTo(first);
        const QRect cell = view->visualRect(first);
        if (cell.isValid())
            QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, cell.center());
        QCoreApplication::processEvents();
    }
}

// The first row of every list, on every page, each looked at by `look`.
void showFirstOfEveryList(QPointer<QWidget>& window, const std::function<void(QWidget&)>& look = {})
{
    auto visit = [&] {
        if (!window)
            return;
        clickFirstRows(*window);
        if (window && look)
            look(*window);
    };
    visit();
    for (QTabWidget* tabs : window ? window->findChildren<QTabWidget*>() : QList<QTabWidget*>())
        for (int page = 0; window && page < tabs->count(); ++page)
            if (tabs->isTabEnabled(page) && tabs->isVisible()) {
                QTest::mouseClick(tabs->tabBar(), Qt::LeftButton, {}, tabs->tabBar()->tabRect(page).center());
                visit();
            }
}

// Texts the window shows that hold a number in exponent form, named by
// where they stand.
QStringList figuresWithExponent(QWidget& window)
{
    static const QRegularExpression exponent(QStringLiteral("^-?\\d+(\\.\\d+)?[eE][+-]?\\d+$"));
    QStringList found;
    for (QLineEdit* box : window.findChildren<QLineEdit*>())
        if (exponent.match(box->text().trimmed()).hasMatch())
            found << box->objectName() + u'=' + box->text();
    for (QTableWidget* grid : window.findChildren<QTableWidget*>())
        for (int r = 0; r < grid->rowCount(); ++r)
            for (int c = 0; c < grid->columnCount(); ++c)
                if (const QTableWidgetItem* item = grid->item(r, c); item && exponent.match(item->text().trimmed()).hasMatch())
                    found << QStringLiteral("%1(%2,%3)=%4").arg(grid->objectName()).arg(r).arg(c).arg(item->text());
    for (QTableView* view : window.findChildren<QTableView*>()) {
        if (qobject_cast<QTableWidget*>(view) || !view->model())
            continue;
        QAbstractItemModel* model = view->model();
        for (int r = 0; r < std::min(model->rowCount(), 50); ++r)
            for (int c = 0; c < model->columnCount(); ++c) {
                const QString text = model->index(r, c).data().toString().trimmed();
                if (exponent.match(text).hasMatch())
                    found << QStringLiteral("%1(%2,%3)=%4").arg(view->objectName()).arg(r).arg(c).arg(text);
            }
    }
    return found;
}

// Starts an entry on the page shown as a user does: 添加 where the page
// offers it, else a click on the first row of each list (a loan to return).
// The first field of these kinds that the entry then has, while a saving
// command is offered.
QWidget* startEntryOnPage(QPointer<QWidget>& window, const QList<Input>& inputs)
{
    if (const QList<QWidget*> add = commands(*window, QStringLiteral("添加")); !add.isEmpty())
        QTest::mouseClick(add.first(), Qt::LeftButton);
    else if (savingCommands(*window).isEmpty())
        clickFirstRows(*window);
    // The user looks at the new entry before he types.
    QCoreApplication::processEvents();
    if (!window || savingCommands(*window).isEmpty())
        return nullptr;
    return firstField(*window, inputs);
}

// On the page shown, else on the first of the other pages where one starts.
QWidget* startEntry(QPointer<QWidget>& window, const QList<Input>& inputs = {Input::Text})
{
    if (QWidget* field = startEntryOnPage(window, inputs))
        return field;
    for (QTabWidget* tabs : window ? window->findChildren<QTabWidget*>() : QList<QTabWidget*>())
        for (int page = 0; window && page < tabs->count(); ++page)
            if (tabs->isTabEnabled(page) && tabs->isVisible() && page != tabs->currentIndex()) {
                QTest::mouseClick(tabs->tabBar(), Qt::LeftButton, {}, tabs->tabBar()->tabRect(page).center());
                if (QWidget* field = window ? startEntryOnPage(window, inputs) : nullptr)
                    return field;
            }
    return nullptr;
}

using entry_dialogs::answerEntryDialog;
using entry_dialogs::answerPickingFirst;

// A header that names a sum of money.
bool namesMoney(const QString& header)
{
    // (A 付款限额 is a percentage of the goods' value, not money.)
    static const QStringList words = {QStringLiteral("金额"), QStringLiteral("单价"), QStringLiteral("余额"),
                                      QStringLiteral("工资"), QStringLiteral("已付"), QStringLiteral("应付"),
                                      QStringLiteral("未付")};
    for (const QString& word : words)
        if (header.contains(word))
            return true;
    return false;
}

// Lists whose money stands in the general number form ("1510558.3", "500"),
// as their windows are specified to show it.
bool showsMoneyInGeneralForm(const QString& window)
{
    static const QStringList general = {
        QStringLiteral("供销合同综合查询"),   // numbers written as text in their shortest plain form
        QStringLiteral("原材料库存查询"),     // every cell the plain text of its value, no format string
        QStringLiteral("结算查询"),           // the settlement's stored columns, as they are
        QStringLiteral("现金管理"),           // the journals: general form but for three marked totals
        QStringLiteral("银行帐管理"),
        QStringLiteral("frmDwWl"),            // a party's ledger: general number format, no trailing zeros
    };
    return general.contains(window);
}

// Figures under a money header of a list that show no two decimals
// ("1510558.3", "500"), named by where they stand.
QStringList moneyWithoutCents(QWidget& window)
{
    static const QRegularExpression figure(QStringLiteral("^-?(\\d+(\\.\\d*)?|\\.\\d+)$"));
    static const QRegularExpression cents(QStringLiteral("^-?\\d*\\.\\d\\d$"));
    QStringList found;
    const auto look = [&](const QString& where, const QString& header, const QString& text) {
        const QString t = text.trimmed();
        if (!t.isEmpty() && namesMoney(header) && figure.match(t).hasMatch() && !cents.match(t).hasMatch())
            found << QStringLiteral("%1 %2=%3").arg(where, header, t);
    };
    for (QTableView* view : window.findChildren<QTableView*>()) {
        if (!view->isVisibleTo(&window) || !view->model())
            continue;
        QAbstractItemModel* model = view->model();
        for (int r = 0; r < std::min(model->rowCount(), 50); ++r)
            for (int c = 0; c < model->columnCount(); ++c)
                look(view->objectName(), model->headerData(c, Qt::Horizontal).toString(), model->index(r, c).data().toString());
    }
    return found;
}

// Where a click opens a drop-down's list: its arrow (a click on the text of
// an editable one only places the cursor).
QPoint arrowOf(QComboBox& combo)
{
    QStyleOptionComboBox option;
    option.initFrom(&combo);
    option.editable = combo.isEditable();
    option.subControls = QStyle::SC_All;
    return combo.style()->subControlRect(QStyle::CC_ComboBox, &option, QStyle::SC_ComboBoxArrow, &combo).center();
}

// One registered window opened as the sweeps open it: on a fresh seeded
// database filled by `prepare`, for the superuser, in a scratch folder,
// every question answered No. The window goes, and the current folder
// comes back, whatever way the test ends.
// Where the window's connection goes: straight to the test database, or
// through the proxy that loses a COMMIT's answer when told.
enum class Link { Direct, ThroughProxy };

// One run of the program on the test database, as far as its windows see
// it: its connection (through the proxy where the window is reached so),
// the book of the outcomes its saves could not learn, its registry and,
// once it is to end, its main window.
struct ProgramRun {
    ProgramRun(TestDb& t, PgProxy* proxy, common::Session& session, platform::Prompter& prompter)
        : proxied(proxy ? std::make_unique<platform::Db>(proxy->target(t.target())) : nullptr)
        , db(proxied ? *proxied : t.db())
        , outcomes(db, prompter)
        , context{session, db, prompter, nullptr}
    {
        if (proxied && !proxied->open())
            qFatal("no connection through the proxy: %s", qPrintable(proxied->lastError()));
        registry.keepOutcomesIn(outcomes);
        app::registerAllWindows(registry, prompter);
    }
    std::unique_ptr<platform::Db> proxied;
    platform::Db& db;
    common::OutcomeBook outcomes;
    app::WindowRegistry registry;
    app::WindowContext context;
};

// The sweeps' prompter: a question may be answered Yes by what it asks
// (`yesTo`, which may also change the world as it is asked), else as every
// question is.
class SweepPrompter : public ModalPrompter {
public:
    bool ask(const QString& title, const QString& text, platform::MessageIcon icon) override
    {
        const bool yes = ModalPrompter::ask(title, text, icon);
        return yesTo && yesTo(text) ? true : yes;
    }
    std::function<bool(const QString& text)> yesTo;
};

struct SweptWindow {
    SweptWindow(const QString& name, const std::function<void(platform::Db&, common::Session&)>& prepare,
                std::function<int(QDialog&)> dialogs = {}, Link link = Link::Direct)
        : proxy(link == Link::ThroughProxy ? std::make_unique<PgProxy>(t.target().port) : nullptr)
    {
        session = every_window::logInSuperuser(t.db());
        prepare(t.db(), session);
        QDir::setCurrent(scratch.path());
        prompter.answerEveryQuestion(false, std::move(dialogs));
        run = std::make_unique<ProgramRun>(t, proxy.get(), session, prompter);
        window = run->registry.create(name, run->context);
    }
    // The window opened again on the same database, as it was at first.
    void reopen(const QString& name)
    {
        dispose(window);
        window = run->registry.create(name, run->context);
    }
    // The program ended and started again on the same database: a new
    // connection, book and registry, and no window open.
    void startAgain()
    {
        dispose(window);
        run.reset();
        run = std::make_unique<ProgramRun>(t, proxy.get(), session, prompter);
    }
    ~SweptWindow()
    {
        dispose(window);
        run.reset();
        QDir::setCurrent(oldCurrent);
    }
    // Shown and active; false when it did not open.
    bool show()
    {
        if (!window)
            return false;
        window->show();
        if (!QTest::qWaitForWindowExposed(window))
            return false;
        QApplication::setActiveWindow(window);
        return true;
    }

    TestDb t{TestDb::Content::Seeded};
    std::unique_ptr<PgProxy> proxy;
    common::Session session;
    QTemporaryDir scratch;
    const QString oldCurrent = QDir::currentPath();
    // Each message box takes the focus as a real one does.
    SweepPrompter prompter;
    std::unique_ptr<ProgramRun> run;
    QPointer<QWidget> window;
};

void withDocumentsOfEveryKind(platform::Db& db, common::Session&)
{
    every_window::addDocumentsOfEveryKind(db);
}

// Every page of every window, also those no function grants (the loan and
// repayment entry pages): no entry page goes unchecked.
void everyPageAndAnOpenLoan(platform::Db& db, common::Session& session)
{
    session.grantedPages.clear();
    for (int page = 1; page <= app::kGrantedPageCount; ++page)
        session.grantedPages << page;
    every_window::addOpenLoan(db);
}

// One field of an entry started as a user starts it, changed as he
// changes it: the first field of the first of the kinds given that the
// entry has; or why there is none (skip), or what went wrong (fault).
struct ChangedEntry {
    QPointer<QWidget> field;
    QString value;   // what it shows once changed
    QString skip;
    QString fault;
};

// Why the window takes no entry (skip), or what went wrong showing it
// (fault); neither when it is shown, ready for one.
struct Unfit {
    QString skip;
    QString fault;
};

const QString kSavesNothingTyped = QStringLiteral("the window saves nothing typed");

Unfit unfitForEntries(SweptWindow& w, const QString& name)
{
    if (!w.window)
        return {QStringLiteral("the window does not open for the superuser"), {}};
    if (!w.show())
        return {{}, name + QStringLiteral(": the window is not shown")};
    if (!savesEntries(*w.window))
        return {kSavesNothingTyped, {}};
    return {};
}

// Changes the entry's field as its user does (see changeField); a change
// the window first asked something for (a site to choose) is made again
// once answered, as the user makes it.
ChangedEntry changeEntryField(SweptWindow& w, const QString& name, QWidget* field, Input input)
{
    ChangedEntry entry;
    driving::activate(*w.window);
    entry.field = field;
    const QString before = fieldValue(field);
    const qsizetype said = w.prompter.transcript().size();
    changeField(field, input);
    if (entry.field && fieldValue(field) == before && w.prompter.transcript().size() > said)
        changeField(field, input);
    if (!w.window || !entry.field)
        entry.fault = name + QStringLiteral(": the window went away when its %1 was changed").arg(inputName(input));
    else if (fieldValue(field) == before)
        entry.skip = QStringLiteral("its %1 %2 refuses a change now").arg(inputName(input), field->objectName());
    else
        entry.value = fieldValue(field);
    return entry;
}

// The first field of an entry started as a user starts it (on whichever
// page offers one), of the first of the kinds given that it has, changed.
ChangedEntry changeNewEntry(SweptWindow& w, const QString& name, const QList<Input>& inputs)
{
    if (const Unfit unfit = unfitForEntries(w, name); !unfit.skip.isEmpty() || !unfit.fault.isEmpty())
        return {nullptr, {}, unfit.skip, unfit.fault};
    QPointer<QWidget>& window = w.window;
    QWidget* field = startEntry(window, inputs);
    if (!window)
        return {nullptr, {}, {}, name + QStringLiteral(": the window went away when its entry was started")};
    if (!field && anyTypableField(*window))
        return {nullptr, {}, {}, name + QStringLiteral(": no field takes typing once an entry is started")};
    if (!field)
        return {nullptr, {}, QStringLiteral("its entries are picked, not set (hidden passwords)"), {}};
    const Input input = *std::find_if(inputs.begin(), inputs.end(), [&](Input i) { return takesInput(field, *window, i); });
    return changeEntryField(w, name, field, input);
}

// Where and how an entry starts: on the page shown at opening or on one
// page of one of the window's tab controls, as a new entry (添加, or the
// row it is about where the page has no 添加) or as the first stored row
// of each list shown (and 修改 clicked, where the page has one).
struct EntryStart {
    int tabs = -1;   // which tab control, in the window's order; -1: none clicked
    int page = 0;
    bool stored = false;

    QString said() const
    {
        return QStringLiteral("%1 on %2").arg(stored ? QStringLiteral("a stored row shown") : QStringLiteral("a new entry"),
                                              tabs < 0 ? QStringLiteral("the first page") : QStringLiteral("page %1").arg(page));
    }
};

QList<EntryStart> everyEntryStart(QWidget& window)
{
    QList<EntryStart> starts = {{-1, 0, false}, {-1, 0, true}};
    const QList<QTabWidget*> tabs = window.findChildren<QTabWidget*>();
    for (int t = 0; t < tabs.size(); ++t)
        for (int page = 0; page < tabs[t]->count(); ++page)
            if (page != tabs[t]->currentIndex() && tabs[t]->isTabEnabled(page) && tabs[t]->isTabVisible(page))
                starts << EntryStart{t, page, false} << EntryStart{t, page, true};
    return starts;
}

// Goes to the start's page and starts there; true while the window then
// offers to save.
bool startAt(QPointer<QWidget>& window, const EntryStart& start)
{
    if (start.tabs >= 0) {
        const QList<QTabWidget*> tabs = window->findChildren<QTabWidget*>();
        if (start.tabs >= tabs.size() || !tabs[start.tabs]->isVisible() || !tabs[start.tabs]->isTabEnabled(start.page))
            return false;
        QTabBar* bar = tabs[start.tabs]->tabBar();
        QTest::mouseClick(bar, Qt::LeftButton, {}, bar->tabRect(start.page).center());
        if (!window)
            return false;
    }
    const QList<QWidget*> add = commands(*window, QStringLiteral("添加"));
    if (!start.stored && !add.isEmpty())
        QTest::mouseClick(add.first(), Qt::LeftButton);
    else if (start.stored || savingCommands(*window).isEmpty())
        clickFirstRows(*window);
    // A stored row is changed after 修改, where the page has one.
    if (const QList<QWidget*> change = window && start.stored ? commands(*window, QStringLiteral("修改")) : QList<QWidget*>();
        !change.isEmpty())
        QTest::mouseClick(change.first(), Qt::LeftButton);
    // The user looks at the entry before he changes it.
    QCoreApplication::processEvents();
    return window && !savingCommands(*window).isEmpty();
}

// Every field of the window's entry as it shows it, by name, grids cell by
// cell: two equal prints are the same entry on screen.
QStringList entryShown(QWidget& window)
{
    QStringList shown;
    int unnamed = 0;
    for (QWidget* widget : common::entryPanelOf(window).findChildren<QWidget*>()) {
        bool inside = false;
        for (QWidget* up = widget->parentWidget(); up && up != &window && !inside; up = up->parentWidget())
            inside = qobject_cast<QAbstractSpinBox*>(up) || qobject_cast<QAbstractItemView*>(up) || qobject_cast<QComboBox*>(up);
        if (inside)
            continue;
        const QString named = widget->objectName().isEmpty() ? QString::number(unnamed++) : widget->objectName();
        if (auto* grid = qobject_cast<QTableWidget*>(widget)) {
            for (int r = 0; r < grid->rowCount(); ++r)
                for (int c = 0; c < grid->columnCount(); ++c)
                    if (const QTableWidgetItem* item = grid->item(r, c); item && !item->text().isEmpty())
                        shown << QStringLiteral("%1(%2,%3)=%4").arg(named).arg(r).arg(c).arg(item->text());
        } else if (qobject_cast<QLineEdit*>(widget) || qobject_cast<QPlainTextEdit*>(widget) || qobject_cast<QTextEdit*>(widget)
                   || qobject_cast<QComboBox*>(widget) || qobject_cast<QAbstractSpinBox*>(widget)
                   || qobject_cast<QCheckBox*>(widget) || qobject_cast<QRadioButton*>(widget)) {
            shown << named + u'=' + fieldValue(widget);
        }
    }
    return shown;
}

// A new entry's own picker (the site check list, a pick list 添加 opens)
// closed without a choice: everything else answered as the entry sweeps do.
int declinePicks(QDialog& dialog)
{
    if (dialog.objectName() == names::window::kCheckList || dialog.objectName() == dialogs::PickListDialog::kName)
        return int(QDialog::Rejected);
    return entry_dialogs::answerEntryDialog(dialog);
}

// A search keyword, or a field of a part that runs a query (its 查询 or
// 统计 beside it, no 保存): a condition, not an entry.
bool isQueryCondition(const QWidget& field, const QWidget& window)
{
    if (qobject_cast<const common::SearchBox*>(&field))
        return true;
    const auto captioned = [](const QWidget& part, const QStringList& captions) {
        for (const QAbstractButton* button : part.findChildren<QAbstractButton*>())
            if (captions.contains(button->text().remove(u'&').trimmed()))
                return true;
        return false;
    };
    for (const QWidget* up = field.parentWidget(); up && up != &window; up = up->parentWidget())
        if (captioned(*up, {QStringLiteral("查询"), QStringLiteral("统计")}))
            return !captioned(*up, {QStringLiteral("保存")});
    return false;
}

// Types "12" into every field of the entry that takes typed text now: the
// fields it went into, each with what it then shows.
QList<std::pair<QPointer<QWidget>, QString>> typeIntoEveryField(QPointer<QWidget>& window)
{
    QList<std::pair<QPointer<QWidget>, QString>> typed;
    driving::activate(*window);
    const QList<QWidget*> fields = common::entryPanelOf(*window).findChildren<QWidget*>();
    for (const QPointer<QWidget> field : fields) {
        if (!window)
            break;
        if (!field || !typable(field, *window) || isQueryCondition(*field, *window))
            continue;
        const QString before = fieldText(field);
        field->setFocus(Qt::TabFocusReason);
        QTest::keyClicks(field, QStringLiteral("12"));
        if (field && fieldText(field) != before)
            typed << std::pair{field, fieldText(field)};
    }
    return typed;
}

// With no entry open (`after` says how the last one ended, or that none
// was started yet), the fields take no typing: what a user types there
// would go nowhere. A window that counts it as an entry all the same asks
// before closing drops it, and 添加 asks before it drops it.
QString typingWithNoEntryOpen(SweptWindow& w, const QString& name, const QString& after)
{
    QPointer<QWidget>& window = w.window;
    if (!window || !window->isVisible())
        return {};
    const QList<std::pair<QPointer<QWidget>, QString>> typed = typeIntoEveryField(window);
    if (typed.isEmpty() || !window)
        return {};
    QStringList fields;
    for (const auto& [field, text] : typed)
        if (field)
            fields << QStringLiteral("%1 (\"%2\")").arg(field->objectName(), text);
    const QString took = QStringLiteral("%1 %2: its fields took typing with no entry open: %3")
                             .arg(name, after, fields.join(QStringLiteral(", ")));
    qsizetype from = w.prompter.transcript().size();
    window->close();
    if (!window || !window->isVisible())
        return took + QStringLiteral("; closing then dropped it without a question");
    if (!asksAboutTheEntry(saidSince(w.prompter, from)))
        return took + QStringLiteral("; closing asked nothing; said: ") + saidSince(w.prompter, from).join(u'/');
    const QList<QWidget*> add = commands(*window, QStringLiteral("添加"));
    if (add.isEmpty())
        return {};
    from = w.prompter.transcript().size();
    clickAsAUser(add.first(), w.prompter);
    if (asksAboutTheEntry(saidSince(w.prompter, from)))
        return {};
    QStringList dropped;
    for (const auto& [field, text] : typed)
        if (field && fieldText(field) != text)
            dropped << QStringLiteral("%1 (\"%2\", now \"%3\")").arg(field->objectName(), text, fieldText(field));
    if (dropped.isEmpty())
        return {};
    return took + QStringLiteral("; 添加 dropped it without a question: ") + dropped.join(QStringLiteral(", "));
}

// An entry started and filled as a hurried user leaves it; false when the
// window offers no entry to start.
bool startFilledEntry(QPointer<QWidget>& window)
{
    if (!window || !startEntry(window, {Input::Text, Input::List, Input::Date, Input::Number, Input::Tick}))
        return false;
    fillEmptyFields(*window);
    return window && !savingCommands(*window).isEmpty();
}

// Leaves the window by `step` (Esc, close, 退出) with an entry unsaved,
// answering No: the window must stay, having asked about the entry, and
// keep it (`kept`). Empty, or what went wrong, said after `where`.
QString leavingAsksAndKeeps(SweptWindow& w, const QString& where, const QString& how, const std::function<void()>& step,
                            const std::function<bool()>& kept)
{
    const qsizetype from = w.prompter.transcript().size();
    step();
    if (!w.window || !w.window->isVisible())
        return where + QStringLiteral(": 否 to %1 dropped the entry").arg(how);
    if (!asksAboutTheEntry(saidSince(w.prompter, from)))
        return where + QStringLiteral(": %1 asked nothing; said: %2").arg(how, saidSince(w.prompter, from).join(u'/'));
    if (!kept())
        return where + QStringLiteral(": %1 undid the change").arg(how);
    return {};
}

// What a new entry's own picker fills as it starts (a site ticked in the
// check list 添加 opens, a party chosen in its pick list) is the user's
// entry, as anything he types: Esc and the close button ask before they
// drop it, and 否 keeps it. Seen as what the start shows with the pick made
// against the same start with the picker closed. Empty, or what went wrong.
QString pickOnStartAsks(SweptWindow& w, const QString& name, const EntryStart& start)
{
    const auto startWith = [&](std::function<int(QDialog&)> dialogs) -> std::optional<QStringList> {
        w.prompter.answerEveryQuestion(false, std::move(dialogs));
        w.reopen(name);
        if (!w.show() || !startAt(w.window, start))
            return std::nullopt;
        return entryShown(*w.window);
    };
    const std::optional<QStringList> declined = startWith(declinePicks);
    const std::optional<QStringList> picked = startWith(entry_dialogs::answerPickingFirst);
    w.prompter.answerEveryQuestion(false, entry_dialogs::answerEntryDialog);
    if (!declined || !picked || *declined == *picked)
        return {};
    QStringList filled;
    for (const QString& field : *picked)
        if (!declined->contains(field))
            filled << field;
    const QString where = QStringLiteral("%1, %2, picked on start: %3").arg(name, start.said(), filled.join(QStringLiteral(", ")));
    QPointer<QWidget>& window = w.window;
    const auto leave = [&](const QString& how, const std::function<void()>& step) {
        return leavingAsksAndKeeps(w, where, how, step, [&] { return entryShown(*window) == *picked; });
    };
    const QString fault = leave(QStringLiteral("Esc"), [&] {
        QWidget* focused = QApplication::focusWidget();
        QTest::keyClick(focused && window->isAncestorOf(focused) ? focused : window.data(), Qt::Key_Escape);
    });
    return fault.isEmpty() ? leave(QStringLiteral("close"), [&] { window->close(); }) : fault;
}

} // namespace

class WindowSweepTest : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void escAndCloseAskBeforeAnyChangeIsDropped_data() { everyWindow(); }
    void escAndCloseAskBeforeAnyChangeIsDropped();
    void quitAsksEachTimeAndYesClosesAtOnce_data() { everyWindow(); }
    void quitAsksEachTimeAndYesClosesAtOnce();
    void nothingUnsavedLeavesWithoutAQuestion_data() { everyWindow(); }
    void nothingUnsavedLeavesWithoutAQuestion();
    void mouseChoiceInEveryDropDownStays_data() { everyWindow(); }
    void mouseChoiceInEveryDropDownStays();
    void everyWindowListsAndShowsWithoutAFailedStatement_data() { everyWindow(); }
    void everyWindowListsAndShowsWithoutAFailedStatement();
    void noFigureShowsAnExponent_data() { everyWindow(); }
    void noFigureShowsAnExponent();
    void moneyInListsShowsTwoDecimals_data() { everyWindow(); }
    void moneyInListsShowsTwoDecimals();
    void readFailedOverABrokenLinkSaysSo_data() { everyWindow(); }
    void readFailedOverABrokenLinkSaysSo();

private:
    static void everyWindow();
};

// One row per registered window.
void WindowSweepTest::everyWindow()
{
    every_window::addEveryWindowRows();
}

// A window that can save what is entered into it asks before Esc or its
// close button drops a change of any kind of field (a text typed, an item
// chosen, a date or a number stepped, a box ticked, what the picker a new
// entry opens with filled), each changed alone, in a new entry and in a
// stored row shown, on every page; No keeps it.
void WindowSweepTest::escAndCloseAskBeforeAnyChangeIsDropped()
{
    QFETCH(QString, name);
    SweptWindow w(name, [](platform::Db& db, common::Session& session) {
        everyPageAndAnOpenLoan(db, session);
        every_window::addDocumentsOfEveryKind(db);
    }, answerEntryDialog);
    if (const Unfit unfit = unfitForEntries(w, name); !unfit.skip.isEmpty())
        QSKIP(qPrintable(unfit.skip));
    QPointer<QWidget>& window = w.window;
    int changed = 0;
    bool fresh = true;   // as opened, nothing done in it yet
    for (const EntryStart& start : everyEntryStart(*window)) {
        if (!start.stored) {
            const QString fault = pickOnStartAsks(w, name, start);
            QVERIFY2(fault.isEmpty(), qPrintable(fault));
            fresh = false;
        }
        for (bool started = false; const Input input : kEveryInput) {
            if (!fresh && !started)
                w.reopen(name);
            fresh = false;
            if (!started && (!w.show() || !startAt(window, start)))
                break;
            QWidget* field = firstField(*window, {input});
            started = field == nullptr;   // no field of the kind: the entry is as started
            if (!field)
                continue;
            const ChangedEntry entry = changeEntryField(w, name, field, input);
            QVERIFY2(entry.fault.isEmpty(), qPrintable(entry.fault));
            if (!entry.skip.isEmpty())
                continue;
            ++changed;
            const QString where =
                QStringLiteral("%1, %2, %3 %4").arg(name, start.said(), inputName(input), field->objectName());

            qsizetype from = w.prompter.transcript().size();
            QTest::keyClick(field, Qt::Key_Escape);
            QVERIFY2(window && window->isVisible(), qPrintable(where + QStringLiteral(": Esc dropped the entry")));
            QVERIFY2(asksAboutTheEntry(saidSince(w.prompter, from)),
                     qPrintable(where + QStringLiteral(": Esc, no question; said: ") + saidSince(w.prompter, from).join(u'/')));
            QCOMPARE(fieldValue(field), entry.value);

            from = w.prompter.transcript().size();
            window->close();
            QVERIFY2(window && window->isVisible(), qPrintable(where + QStringLiteral(": closing dropped the entry")));
            QVERIFY2(asksAboutTheEntry(saidSince(w.prompter, from)),
                     qPrintable(where + QStringLiteral(": close, no question; said: ") + saidSince(w.prompter, from).join(u'/')));
            QCOMPARE(fieldValue(field), entry.value);
        }
    }
    if (changed == 0)
        QSKIP("no field of its entries takes a change (levels chosen by a picker, hidden passwords)");
}

// 退出 clicked as a user clicks it asks about a changed entry every time
// (its first field changed, of whatever kind): No keeps the window and the
// entry, and the next 退出, Esc or close asks again; Yes closes the window
// at once, after that one question, wherever the question's box left the
// focus.
void WindowSweepTest::quitAsksEachTimeAndYesClosesAtOnce()
{
    QFETCH(QString, name);
    SweptWindow w(name, everyPageAndAnOpenLoan, answerEntryDialog);
    const ChangedEntry entry = changeNewEntry(w, name, QList<Input>(std::begin(kEveryInput), std::end(kEveryInput)));
    if (!entry.skip.isEmpty())
        QSKIP(qPrintable(entry.skip));
    QVERIFY2(entry.fault.isEmpty(), qPrintable(entry.fault));
    QPointer<QWidget>& window = w.window;
    const QList<QWidget*> quits = commands(*window, QStringLiteral("退出"));
    if (quits.isEmpty())
        QSKIP("the entry's page has no 退出: Esc and close leave it");
    const QPointer<QWidget> quit = quits.first();
    const QString where = name + u' ' + entry.field->objectName();
    const auto asksAndKeeps = [&](const QString& how, const std::function<void()>& leave) {
        return leavingAsksAndKeeps(w, where, how, leave,
                                   [&] { return entry.field && fieldValue(entry.field) == entry.value; });
    };
    const auto clickQuit = [&] {
        if (quit)
            clickAsAUser(quit, w.prompter);
    };
    QString fault = asksAndKeeps(QStringLiteral("退出"), clickQuit);
    QVERIFY2(fault.isEmpty(), qPrintable(fault));
    fault = asksAndKeeps(QStringLiteral("a second 退出"), clickQuit);
    QVERIFY2(fault.isEmpty(), qPrintable(fault));
    fault = asksAndKeeps(QStringLiteral("Esc after 否"), [&] { QTest::keyClick(entry.field, Qt::Key_Escape); });
    QVERIFY2(fault.isEmpty(), qPrintable(fault));
    fault = asksAndKeeps(QStringLiteral("close after 否"), [&] { window->close(); });
    QVERIFY2(fault.isEmpty(), qPrintable(fault));

    w.prompter.answerEveryQuestion(true, answerEntryDialog);
    const qsizetype from = w.prompter.transcript().size();
    QVERIFY2(quit, qPrintable(where + QStringLiteral(": 退出 went away")));
    clickAsAUser(quit, w.prompter);
    const QStringList said = saidSince(w.prompter, from);
    QVERIFY2(!window || !window->isVisible(),
             qPrintable(where + QStringLiteral(": 是 to 退出 kept the window open; said: ") + said.join(u'/')));
    QVERIFY2(said.size() == 1 && asksAboutTheEntry(said),
             qPrintable(where + QStringLiteral(": 退出 should ask once; said: ") + said.join(u'/')));
}

// Where nothing differs from what was last opened, shown, started, or
// saved, the window closes by its 退出 without a word: freshly opened, with
// the first row of its lists shown, with an entry started and nothing typed
// or picked, and after a save that went through.
void WindowSweepTest::nothingUnsavedLeavesWithoutAQuestion()
{
    QFETCH(QString, name);
    SweptWindow w(name, [](platform::Db& db, common::Session& session) {
        everyPageAndAnOpenLoan(db, session);
        every_window::addDocumentsOfEveryKind(db);
    }, answerEntryDialog);
    if (!w.window)
        QSKIP("the window does not open for the superuser");
    QPointer<QWidget>& window = w.window;
    // Leaves by 退出 (Esc where the page has none) and says what went
    // wrong: a word said, or the window kept.
    const auto leavesQuietly = [&](const QString& after) -> QString {
        if (!window || !window->isVisible())
            return {};   // the step itself closed it
        QCoreApplication::processEvents();
        const qsizetype from = w.prompter.transcript().size();
        if (const QList<QWidget*> quit = commands(*window, QStringLiteral("退出")); !quit.isEmpty())
            clickAsAUser(quit.first(), w.prompter);
        else
            QTest::keyClick(window, Qt::Key_Escape);
        const QStringList said = saidSince(w.prompter, from);
        if (!said.isEmpty())
            return name + QStringLiteral(" %1: 退出 said: %2").arg(after, said.join(u'/'));
        if (window && window->isVisible())
            return name + QStringLiteral(" %1: 退出 kept the window open").arg(after);
        return {};
    };

    QVERIFY(w.show());
    QString fault = leavesQuietly(QStringLiteral("freshly opened"));
    QVERIFY2(fault.isEmpty(), qPrintable(fault));

    QVERIFY(w.show());
    showFirstOfEveryList(window);
    fault = leavesQuietly(QStringLiteral("with the first row of each list shown"));
    QVERIFY2(fault.isEmpty(), qPrintable(fault));
    if (!window || !savesEntries(*window))
        return;

    // (Its picker closed without a choice: a site picked is an entry.)
    QVERIFY(w.show());
    w.prompter.answerEveryQuestion(false, declinePicks);
    startEntry(window);
    fault = leavesQuietly(QStringLiteral("with an entry started and nothing typed or picked"));
    QVERIFY2(fault.isEmpty(), qPrintable(fault));

    w.prompter.answerEveryQuestion(false, answerEntryDialog);
    QVERIFY(window && w.show());
    startEntry(window);
    if (!window || savingCommands(*window).isEmpty())
        return;
    fillEmptyFields(*window);
    if (!window)
        return;
    const QString before = databasePrint(w.t.db());
    const qsizetype from = w.prompter.transcript().size();
    clickAsAUser(savingCommands(*window).first(), w.prompter);
    if (databasePrint(w.t.db()) == before)
        return;   // refused: what was typed is still unsaved
    fault = leavesQuietly(QStringLiteral("saved (") + saidSince(w.prompter, from).join(u'/') + u')');
    QVERIFY2(fault.isEmpty(), qPrintable(fault));

    // What was saved is listed now: shown again, it is no new entry.
    QVERIFY(window && w.show());
    showFirstOfEveryList(window);
    fault = leavesQuietly(QStringLiteral("with the first row of each list shown after the save"));
    QVERIFY2(fault.isEmpty(), qPrintable(fault));
}

// Every drop-down of a window that offers entries when the user opens it
// keeps the entry he clicked, on each page of the window.
void WindowSweepTest::mouseChoiceInEveryDropDownStays()
{
    QFETCH(QString, name);
    SweptWindow w(name, withDocumentsOfEveryKind);
    const int doubleClick = QApplication::doubleClickInterval();
    QApplication::setDoubleClickInterval(20);
    QStringList undone;
    auto chooseInEach = [&] {
        for (QComboBox* combo : w.window ? w.window->findChildren<QComboBox*>() : QList<QComboBox*>()) {
            if (!w.window || !w.window->isVisible() || !combo->isVisible() || !combo->isEnabled())
                continue;
            if (qobject_cast<QAbstractItemView*>(combo->parentWidget()) || combo->parentWidget()->inherits("QAbstractItemView"))
                continue;
            QTest::mouseClick(combo, Qt::LeftButton, {}, arrowOf(*combo));
            QCoreApplication::processEvents();
            QAbstractItemView* view = combo->view();
            if (!view->isVisible() || combo->count() == 0) {
                combo->hidePopup();
                continue;
            }
            const qsizetype said = w.prompter.transcript().size();
            const int row = combo->count() - 1;
            const QString wanted = combo->itemText(row);
            const QModelIndex item = view->model()->index(row, combo->modelColumn());
            view->scrollTo(item);
            const QRect cell = view->visualRect(item);
            // A list takes no click too soon after the one that opened it.
            for (int attempt = 0; attempt < 5 && view->isVisible(); ++attempt) {
                QTest::qWait(QApplication::doubleClickInterval() + 10);
                QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, cell.center());
                QCoreApplication::processEvents();
            }
            if (view->isVisible()) {
                combo->hidePopup();   // the list took no click here: nothing was chosen
                continue;
            }
            // A choice refused with a word (no site chosen yet) is no fault.
            if (w.window && combo->currentText() != wanted && w.prompter.transcript().size() == said)
                undone << QStringLiteral("%1: chose %2, shows %3").arg(combo->objectName(), wanted, combo->currentText());
        }
    };
    if (w.show()) {
        chooseInEach();
        for (QTabWidget* tabs : w.window ? w.window->findChildren<QTabWidget*>() : QList<QTabWidget*>())
            for (int page = 1; w.window && page < tabs->count(); ++page)
                if (tabs->isTabEnabled(page) && tabs->isVisible()) {
                    QTest::mouseClick(tabs->tabBar(), Qt::LeftButton, {}, tabs->tabBar()->tabRect(page).center());
                    chooseInEach();
                }
    }
    QApplication::setDoubleClickInterval(doubleClick);
    QVERIFY2(undone.isEmpty(), qPrintable(undone.join(u'\n')));
}

// On a database holding documents of every reviewed kind, each window
// lists and shows the first document of each of its lists, on each of its
// pages, without a statement failing (a failure shows only in the log).
void WindowSweepTest::everyWindowListsAndShowsWithoutAFailedStatement()
{
    QFETCH(QString, name);
    QTest::failOnWarning(QRegularExpression(QStringLiteral("database read failed|write failed")));
    SweptWindow w(name, withDocumentsOfEveryKind);
    if (w.show())
        showFirstOfEveryList(w.window);
}

// On the same documents, whose amounts run to seven digits, no list, box or
// grid of a window shows a figure in exponent form ("5e+05").
void WindowSweepTest::noFigureShowsAnExponent()
{
    QFETCH(QString, name);
    SweptWindow w(name, withDocumentsOfEveryKind);
    QStringList exponents;
    if (w.show())
        showFirstOfEveryList(w.window, [&](QWidget& shown) { exponents << figuresWithExponent(shown); });
    exponents.removeDuplicates();
    QVERIFY2(exponents.isEmpty(), qPrintable(exponents.join(u'\n')));
}

// On the same documents (1510558.3 and 500 in every amount), each list
// shows its money in the two decimals the masks give.
void WindowSweepTest::moneyInListsShowsTwoDecimals()
{
    QFETCH(QString, name);
    SweptWindow w(name, withDocumentsOfEveryKind);
    if (w.window && (w.window->inherits("review::ReviewWindow") || showsMoneyInGeneralForm(name)))
        QSKIP("its lists show money in the general number form (a review list: each stored value as it converts)");
    QStringList plain;
    if (w.show()) {
        showFirstOfEveryList(w.window, [&](QWidget& shown) { plain << moneyWithoutCents(shown); });
        // A query window lists once asked: its 查询 or 统计 as it stands.
        for (const QString& ask : {QStringLiteral("查询"), QStringLiteral("统计")})
            for (QWidget* command : w.window ? commands(*w.window, ask) : QList<QWidget*>())
                if (w.window && command->isVisible() && command->isEnabled()) {
                    QTest::mouseClick(command, Qt::LeftButton);
                    if (w.window)
                        plain << moneyWithoutCents(*w.window);
                }
    }
    plain.removeDuplicates();
    QVERIFY2(plain.isEmpty(), qPrintable(plain.join(u'\n')));
}

QUARROW_TEST(WindowSweepTest)

// The entry states of every register, walked in shares as the window sweep
// is (QUARROW_MONKEY_SHARD).
class EntrySweepTest : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void fieldsTakeNoTypingWithoutAnOpenEntry_data();
    void fieldsTakeNoTypingWithoutAnOpenEntry();
};

void EntrySweepTest::fieldsTakeNoTypingWithoutAnOpenEntry_data()
{
    every_window::addEveryWindowRows();
}

// A register's fields take input only while an entry is open (added, or a
// stored one shown): as it opens, after a save (and 否 to going on with the
// next), after 重置 and after a delete, its fields take no typing, or the
// window counts what was typed as an entry (closing and 添加 ask first).
// The steps a window could not be brought to are named.
void EntrySweepTest::fieldsTakeNoTypingWithoutAnOpenEntry()
{
    QFETCH(QString, name);
    SweptWindow w(name, everyPageAndAnOpenLoan, answerEntryDialog);
    if (const Unfit unfit = unfitForEntries(w, name); !unfit.skip.isEmpty())
        QSKIP(qPrintable(unfit.skip));
    QPointer<QWidget>& window = w.window;
    QString fault = typingWithNoEntryOpen(w, name, QStringLiteral("as opened"));
    QVERIFY2(fault.isEmpty(), qPrintable(fault));
    QStringList unreached;

    // Saved, every question answered 否 (going on with the next one among them).
    w.reopen(name);
    QVERIFY(w.show());
    if (!startFilledEntry(window)) {
        unreached << QStringLiteral("after a save, after a delete (no entry starts)");
    } else {
        const QString before = databasePrint(w.t.db());
        const qsizetype from = w.prompter.transcript().size();
        clickAsAUser(savingCommands(*window).first(), w.prompter);
        if (databasePrint(w.t.db()) == before) {
            unreached << QStringLiteral("after a save, after a delete (the filled entry was not stored; said: %1)")
                             .arg(saidSince(w.prompter, from).join(u'/'));
        } else {
            fault = typingWithNoEntryOpen(w, name, QStringLiteral("after a save"));
            QVERIFY2(fault.isEmpty(), qPrintable(fault));
            // The saved entry shown again and deleted.
            w.reopen(name);
            QVERIFY(w.show());
            showFirstOfEveryList(window);
            const QList<QWidget*> remove = window ? commands(*window, QStringLiteral("删除")) : QList<QWidget*>();
            if (remove.isEmpty()) {
                unreached << QStringLiteral("after a delete (no 删除 offered for the stored entry)");
            } else {
                const QString stored = databasePrint(w.t.db());
                w.prompter.answerEveryQuestion(true, answerEntryDialog);
                const qsizetype asked = w.prompter.transcript().size();
                clickAsAUser(remove.first(), w.prompter);
                w.prompter.answerEveryQuestion(false, answerEntryDialog);
                if (databasePrint(w.t.db()) == stored) {
                    unreached << QStringLiteral("after a delete (nothing was deleted; said: %1)")
                                     .arg(saidSince(w.prompter, asked).join(u'/'));
                } else {
                    fault = typingWithNoEntryOpen(w, name, QStringLiteral("after a delete"));
                    QVERIFY2(fault.isEmpty(), qPrintable(fault));
                }
            }
        }
    }

    w.reopen(name);
    QVERIFY(w.show());
    if (startFilledEntry(window)) {
        if (const QList<QWidget*> reset = commands(*window, QStringLiteral("重置")); !reset.isEmpty()) {
            clickAsAUser(reset.first(), w.prompter);
            fault = typingWithNoEntryOpen(w, name, QStringLiteral("after 重置"));
            QVERIFY2(fault.isEmpty(), qPrintable(fault));
        }
    }
    if (!unreached.isEmpty())
        qWarning("%s: not reached: %s", qPrintable(name), qPrintable(unreached.join(QStringLiteral("; "))));
}

QUARROW_TEST(EntrySweepTest)

namespace {

// How many rows each table holds.
std::map<QString, int> rowCounts(platform::Db& db)
{
    std::map<QString, int> counts;
    const platform::Rows tables = db.query(
        QStringLiteral("SELECT tablename FROM pg_tables WHERE schemaname = 'public' ORDER BY tablename"));
    for (const QString& table : tables.texts())
        if (table != kReceipts)
            counts[table] = db.scalar(QStringLiteral("SELECT COUNT(*) FROM ") + platform::Db::checkedIdentifier(table)).toInt();
    // A loan's return adds no row: it books what came back on the loan.
    counts[QStringLiteral("借用表.已还数量")] = db.scalar(QStringLiteral("SELECT CAST(COALESCE(SUM(已还数量), 0) AS INTEGER) FROM 借用表")).toInt();
    return counts;
}

// The tables whose rows differ in number, with the difference.
std::map<QString, int> rowsAdded(const std::map<QString, int>& before, const std::map<QString, int>& after)
{
    std::map<QString, int> added;
    for (const auto& [table, count] : after)
        if (const int more = count - (before.count(table) ? before.at(table) : 0); more != 0)
            added[table] = more;
    return added;
}

QString describe(const std::map<QString, int>& added)
{
    QStringList parts;
    for (const auto& [table, more] : added)
        parts << QStringLiteral("%1 %2").arg(table).arg(more);
    return parts.isEmpty() ? QStringLiteral("nothing") : parts.join(QStringLiteral(", "));
}

bool saidAnyOf(const QStringList& said, const QStringList& wanted)
{
    for (const QString& line : said)
        for (const QString& text : wanted)
            if (line.contains(text))
                return true;
    return false;
}

// What a hurried entry of a window lacks to be stored (a partner chosen by
// name, a class that is held to no limit), typed over it as a user types.
struct Typed {
    const char* field;   // the object name of a box or an editable drop-down
    QString text;        // empty: the box cleared and entered again, its proposal taken
};

QList<Typed> entryTyping(const QString& name)
{
    if (name == names::window::kSupplierPayments)
        return {{"CmbFK4", QStringLiteral("一号工地")}, {"CmbFK1", QStringLiteral("宏达建材")},
                {"CmbFK3", QStringLiteral("预付")}, {"TxtFK1", QStringLiteral("3000")}};
    if (name == QStringLiteral("供销合同付款管理"))
        return {{"CmbFK0", QStringLiteral("宏达建材")}, {"CmbFK1", QStringLiteral("GXHT240301001")},
                {"CmbFK2", QStringLiteral("一号工地")}, {"CmbFK3", QStringLiteral("预付")},
                {"TxtFK2", QStringLiteral("3000")}};
    // A works contract's payment: its kind and contract chosen before its
    // amount, which then proposes what may be paid.
    if (name == names::window::kContractPayments)
        return {{"CmbFK0", QStringLiteral("预付")}, {"CmbFK1", QStringLiteral("FBHT240305901")},
                {"TxtFK2", QStringLiteral("3000")}};
    if (name == names::window::kSupplierSettlements)
        return {{"CmbJS0", QStringLiteral("大材")}, {"CmbJS1", QStringLiteral("宏达建材")},
                {"CmbJS3", QStringLiteral("一号工地")}, {"CmbJS4", QStringLiteral("未付")},
                {"TxtRq0", QStringLiteral("2024-01-01")}, {"TxtRq1", QDate::currentDate().toString(Qt::ISODate)}};
    if (name == names::window::kCatalogue)
        return {{"CmbSL0", QStringLiteral("大材")}, {"CmbSL1", QStringLiteral("钢筋")},
                {"CmbSL2", QStringLiteral("一号库")}, {"CmbSL4", QStringLiteral("吨")}};
    if (name == names::window::kSites)
        return {{"Txtxm0", QStringLiteral("GC12")}};
    // The buyer of a sundry receipt is typed into its list.
    if (name == QStringLiteral("零星材料入库管理") || name == QStringLiteral("零星材料直进直出管理") || name == QStringLiteral("FrmTh"))
        return {{"Cmb3", QStringLiteral("李四")}};
    if (name == QStringLiteral("建材入库登记") || name == QStringLiteral("大材直进直出管理"))
        return {{"Cmb3", QStringLiteral("李四")}};
    // An inspection's review day is a date typed as text.
    if (name == QStringLiteral("FrmAQ") || name == QStringLiteral("FrmZL"))
        return {{"TxtRq1", QDate::currentDate().toString(Qt::ISODate)}};
    if (name == QStringLiteral("员工登记"))
        return {{"Cmb0", QStringLiteral("木工")}, {"TxtYG5", QDate::currentDate().toString(Qt::ISODate)}};
    // The loss's amount is typed before its quantity by the hurried fill: the
    // clerk clears it and takes quantity × price as the box proposes.
    if (name == names::window::kLosses)
        return {{"TxtBs4", QString()}};
    // A works contract's days are dates typed as text.
    if (name == names::window::kContracts)
        return {{"TxtRq0", QDate::currentDate().toString(Qt::ISODate)},
                {"TxtRq1", QDate::currentDate().addDays(30).toString(Qt::ISODate)},
                {"TxtRq2", QDate::currentDate().toString(Qt::ISODate)}};
    if (name == QStringLiteral("库存盘点管理"))
        return {{"CmbPD1", QStringLiteral("李四")}};
    // A rent-in note: nothing is given back before it was taken in.
    if (name == names::window::kRentedMaterials)
        return {{"Cmb2", QStringLiteral("租")}};
    // Who brings the loan back is typed: the fixture's site lists nobody.
    if (name == QStringLiteral("归还登记"))
        return {{"Cmb6", QStringLiteral("王五")}};
    // A haulier and his vehicle are typed where no list of the fixture holds one.
    if (name == QStringLiteral("运输登记"))
        return {{"Cmb0", QStringLiteral("宏达运输")}, {"Cmb1", QStringLiteral("货车")}, {"Cmb3", QStringLiteral("5")}};
    if (name == QStringLiteral("大材出库登记") || name == QStringLiteral("零星材料出库管理"))
        return {{"Cmb1", QStringLiteral("水电班")}, {"Cmb2", QStringLiteral("基础")}, {"Cmb3", QStringLiteral("王五")}};
    return {};
}

// A register whose 保存 asks first whether to go on at all (结算).
bool confirmsBeforeSaving(const QString& name)
{
    return name == names::window::kSupplierSettlements || name == QStringLiteral("供销合同结算管理");
}

void typeEntry(QWidget& window, const QString& name)
{
    for (const auto& [field, text] : entryTyping(name)) {
        QWidget* box = window.findChild<QWidget*>(QString::fromLatin1(field));
        if (auto* combo = qobject_cast<QComboBox*>(box); combo && combo->lineEdit())
            box = combo->lineEdit();
        if (!box)
            continue;
        box->setFocus(Qt::TabFocusReason);
        if (auto* edit = qobject_cast<QLineEdit*>(box))
            edit->selectAll();
        QTest::keyClick(box, Qt::Key_Backspace);
        if (text.isEmpty()) {
            // Left empty and entered again: what the window proposes stays.
            box->clearFocus();
            box->setFocus(Qt::TabFocusReason);
            continue;
        }
        typeCommitted(box, text);
    }
    QCoreApplication::processEvents();
}

// The products a line grid's first line keeps (an amount of quantity ×
// price), each typed again where the correction left it behind.
void typeLineProductsAgain(QWidget& window, common::LineGrid& lines)
{
    if (lines.lineCount() == 0 || !entry_filling::typableNow(*lines.table(), window))
        return;
    std::vector<common::CellProduct> products;
    for (int c = 0; c < lines.columnCount(); ++c) {
        const common::LineColumn& column = lines.columnSpec(c);
        products.insert(products.end(), column.recomputes.begin(), column.recomputes.end());
        if (column.proposes)
            products.push_back(*column.proposes);
    }
    std::sort(products.begin(), products.end(), [](const auto& a, const auto& b) { return a.target < b.target; });
    for (const common::CellProduct& product : products) {
        if (lines.columnSpec(product.target).editor != common::CellEditor::Number)
            continue;
        const std::optional<double> left = common::typedNumber(lines.text(0, product.left), true);
        const std::optional<double> right = common::typedNumber(lines.text(0, product.right), true);
        const std::optional<double> shown = common::typedNumber(lines.text(0, product.target), true);
        if (left && right && shown && *shown != *left * *right)
            driving::typeIntoCell(lines.table(), 0, product.target, common::plainNumber(*left * *right));
    }
}

// What a clerk types after correcting a figure that another follows: the
// loss's amount, emptied by its quantity, entered again for its proposal;
// a line's products typed again.
void typeAfterCorrection(QWidget& window, const QString& name)
{
    if (name == names::window::kLosses)
        typeEntry(window, name);
    for (common::LineGrid* lines : window.findChildren<common::LineGrid*>())
        typeLineProductsAgain(window, *lines);
}

// A rented material in the store, whose lines a rent-in note picks from
// the catalogue of rented materials.
void addRentedMaterial(platform::Db& db)
{
    db.exec("INSERT INTO 材料规格表(编号, 类别, 类别2, 品名, 规格, 单位, 库房编号, 数量, 单位平均价格, 金额) VALUES "
            "(9004, '租赁材料', '架料', '钢管', '6', '米', 1, 0, 0, 0)");
}

// What the contracts' documents stand on: the works contract's work item,
// which a settlement settles (its 100,000), an item of the catalogue to
// claim, and the purchase contract's line with an unpaid effective delivery
// on it to settle.
void addContractWork(platform::Db& db)
{
    db.exec("INSERT INTO 供销合同明细表(合同编号, 材料类别, 类别2, 品名, 规格, 单位, 合同数量, 合同单价, 合同金额) "
            "VALUES ('GXHT240301001', '大材', '', '钢筋', 'Φ12', '吨', 10, 2.5, 25)");
    db.exec("INSERT INTO 材料入库表(编号, 日期, 姓名, 品名, 规格, 单位, 单价, 总量, 金额, 合同编号, 工地名称, 付款标志, 状态, 级别) "
            "VALUES ('RK240320901', ?, '宏达建材', '钢筋', 'Φ12', '吨', 2.5, 4, 10, 'GXHT240301001', '一号工地', '未付', 1, 0)",
            {QDate(2024, 3, 20)});
    db.exec("INSERT INTO 合同明细表(合同编号, 序号, 项目名称, 工作量, 单价, 单位, 金额) "
            "VALUES ('FBHT240305901', 1, '主体砌筑', 1000, 100, '平方米', 100000)");
    db.exec("INSERT INTO 项目表(编号, 项目名称, 计量单位, 成本单价) VALUES ('XM901', '误工费', '工日', 12.5)");
}

// Every page and an open loan, with the partners an entry picks (a
// purchase contract, a worker, a sundry material, a rented material) and
// the operation password a save asks for.
void everyPageAndPartners(platform::Db& db, common::Session& session)
{
    everyPageAndAnOpenLoan(db, session);
    every_window::addEntryPartners(db);
    addRentedMaterial(db);
    addContractWork(db);
    // Review levels are set only with their operation password typed.
    admin::setOperationPassword(db, admin::guarded::kSetReviewLevels, entry_dialogs::kSweepPassword);
}

// A second store the superuser looks after, which keeps 钢筋 and holds
// none: where a transfer goes. Only the transfer's entry gets it: in
// another window's lists it would be the first store picked.
void addTransferTarget(platform::Db& db, common::Session& session)
{
    // (Once: a fresh window's entry is started again on the same database.)
    if (session.stores.contains(2))
        return;
    db.exec("INSERT INTO 库房信息表(编号, 名称) VALUES (2, '二号库')");
    db.exec("INSERT INTO 材料规格表(编号, 类别, 类别2, 品名, 规格, 单位, 库房编号, 数量, 单位平均价格, 金额) VALUES "
            "(9005, '大材', '', '钢筋', 'Φ12', '吨', 2, 0, 2.5, 0)");
    db.exec("UPDATE 用户表 SET KfList = '1,2,' WHERE PersonID = ?", {session.personId});
    session.stores << 2;
}

// A partner a window needs other than the first one listed, picked again
// by its button: the row its list ticks, after what the fixture then
// needs is added.
struct Repick {
    const char* button;
    int row;
    void (*add)(platform::Db& db, common::Session& session);
};

// An unpaid receipt of the supplier outside contracts at the site, of
// today: what a settlement of his there takes over the period its window
// shows and over the one the entry types (one that would take nothing is
// refused). Only the settlement's entry gets it, with its site picked again.
void addSettledReceipt(platform::Db& db, common::Session&)
{
    // (Once: a fresh window's entry is started again on the same database.)
    if (db.scalar(QStringLiteral("SELECT 1 FROM 材料入库表 WHERE 编号 = 'RK240320902'")).isValid())
        return;
    db.exec("INSERT INTO 材料入库表(编号, 日期, 姓名, 品名, 规格, 单位, 单价, 总量, 金额, 工地名称, 付款标志, 状态, 级别) "
            "VALUES ('RK240320902', ?, '宏达建材', '钢筋', 'Φ12', '吨', 2.5, 2, 5, '一号工地', '未付', 1, 0)",
            {db.serverToday()});
}

QList<Repick> entryRepicks(const QString& name)
{
    // A transfer goes to another store than it comes from.
    if (name == QStringLiteral("材料调拨管理"))
        return {{"Cmdkf1", 1, addTransferTarget}};
    if (name == names::window::kSupplierSettlements)
        return {{"cmdgd1", 0, addSettledReceipt}};
    return {};
}

void repickPartners(SweptWindow& w, const QString& name)
{
    for (const auto& [button, row, add] : entryRepicks(name)) {
        add(w.t.db(), w.session);
        auto* click = w.window ? w.window->findChild<QPushButton*>(QString::fromLatin1(button)) : nullptr;
        if (!click)
            continue;
        w.prompter.answerEveryQuestion(false, [row = row](QDialog& dialog) {
            driving::showDialog(dialog);
            clickTick(driving::child<QAbstractItemView>(dialog, "List"), row);
            driving::click(dialog, "Cmd0");
            return int(QDialog::Accepted);
        });
        clickAsAUser(click, w.prompter);
        w.prompter.answerEveryQuestion(false, answerPickingFirst);
    }
}


// What each grid's first line still lacks: "2" in an empty figure, the
// first entry of an empty list (its store), typed into the editor a click
// lays over the cell.
void fillFirstLine(QPointer<QWidget>& window)
{
    for (common::LineGrid* lines : window ? window->findChildren<common::LineGrid*>() : QList<common::LineGrid*>())
        for (int c = 0; window && c < lines->columnCount(); ++c) {
            const common::CellEditor editor = lines->columnSpec(c).editor;
            if (!entry_filling::typableNow(*lines->table(), *window) || lines->lineCount() == 0
                || (editor != common::CellEditor::Number && editor != common::CellEditor::List)
                || !lines->text(0, c).trimmed().isEmpty())
                continue;
            // (An empty cell has no item of its own to click.)
            QTableWidget* grid = lines->table();
            const QModelIndex cell = grid->model()->index(0, c);
            grid->scrollTo(cell);
            QTest::mouseClick(grid->viewport(), Qt::LeftButton, {}, grid->visualRect(cell).center());
            QCoreApplication::processEvents();
            if (auto* list = qobject_cast<QComboBox*>(lines->editor())) {
                entry_filling::chooseFirst(*list);
                if (lines->editor() == list)
                    QTest::keyClick(list, Qt::Key_Return);
            } else if (auto* box = qobject_cast<QLineEdit*>(lines->editor()); box && lines->editorColumn() == c) {
                // A figure the editor proposes (quantity × price) is taken.
                if (box->text().isEmpty())
                    QTest::keyClicks(box, QStringLiteral("2"));
                QTest::keyClick(box, Qt::Key_Return);
            }
            if (window)
                lines->closeEditor();
            QCoreApplication::processEvents();
        }
}

// A line typed in the window's fields taken into its grid by 确认.
void takeTypedLine(SweptWindow& w)
{
    if (const QList<QWidget*> take = entry_filling::offered(*w.window, entry_filling::kLineCommit); !take.isEmpty())
        clickAsAUser(take.first(), w.prompter);
}

// The lists a window fills only as the user enters them (a department,
// then its people, a supplier of the kind), each entered in the order Tab
// walks them and given its first entry, as a user opens and picks it.
void chooseInListsFilledOnEntry(QPointer<QWidget>& window)
{
    QList<QPointer<QComboBox>> lists;
    for (QWidget* w = window->nextInFocusChain(); w && w != window; w = w->nextInFocusChain())
        if (auto* combo = qobject_cast<QComboBox*>(w); combo && !lists.contains(combo))
            lists << combo;
    for (const QPointer<QComboBox>& combo : lists) {
        if (!window)
            return;
        if (combo && entry_filling::typableNow(*combo, *window) && combo->focusPolicy() != Qt::NoFocus
            && combo->currentText().isEmpty() && !(combo->lineEdit() && combo->lineEdit()->isReadOnly())
            && common::entryPanelOf(*window).isAncestorOf(combo)) {
            driving::activate(*window);
            combo->setFocus(Qt::TabFocusReason);
            QCoreApplication::processEvents();
            if (!combo || combo->count() == 0)
                continue;
            // By the arrow keys, never the list's popup (closing it takes
            // the window's next focus move for a return from the popup).
            QTest::keyClick(combo, Qt::Key_Down);
            for (int up = 0; combo && combo->currentIndex() > 0 && up < combo->count(); ++up)
                QTest::keyClick(combo, Qt::Key_Up);
            // The one entry a refill left current without its text is typed.
            if (combo && combo->currentText().isEmpty() && combo->lineEdit()) {
                typeCommitted(combo->lineEdit(), combo->itemText(0));
                QTest::keyClick(combo->lineEdit(), Qt::Key_Return);
            }
            QCoreApplication::processEvents();
        }
    }
}

// The lists whose choice fills the entry (a settlement's contract brings
// its lines), chosen from their opened list as a user chooses: the list,
// the entry to choose.
QList<Typed> entryChoices(const QString& name)
{
    if (name == names::window::kContractSettlements)
        return {{"CmbJS", QStringLiteral("FBHT240305901")}};
    if (name == names::window::kPurchaseContractSettlements)
        return {{"CmbFK1", QStringLiteral("GXHT240301001")}};
    return {};
}

void chooseInOpenedLists(QPointer<QWidget>& window, const QString& name)
{
    for (const auto& [list, entry] : entryChoices(name)) {
        auto* combo = window ? window->findChild<QComboBox*>(QString::fromLatin1(list)) : nullptr;
        if (!combo)
            continue;
        driving::activate(*window);
        // Entered first: a list filled on entry is read then.
        combo->setFocus(Qt::TabFocusReason);
        QCoreApplication::processEvents();
        driving::chooseInList(*window, list, entry);
    }
}

// A hurried entry started, its partners picked by their buttons, its first
// line given a key and figures, the typing it lacks typed over it and a
// line typed in fields taken into the grid.
bool startEntryToStore(SweptWindow& w, const QString& name)
{
    QPointer<QWidget>& window = w.window;
    if (!startFilledEntry(window))
        return false;
    entry_filling::pickPartners(window);
    if (window)
        repickPartners(w, name);
    if (window)
        chooseInListsFilledOnEntry(window);
    chooseInOpenedLists(window, name);
    if (window)
        entry_filling::fillEntry(window);
    fillFirstLine(window);
    if (!window)
        return false;
    typeEntry(*window, name);
    if (window)
        takeTypedLine(w);
    if (window && confirmsBeforeSaving(name))
        w.prompter.answerEveryQuestion(true, answerPickingFirst);
    return window && !savingCommands(*window).isEmpty();
}

// The first save of a hurried entry, as a user makes it: what it stored,
// or why nothing (the reason the sweep then gives).
struct FirstSave {
    std::map<QString, int> added;
    QString none;
};

FirstSave saveHurriedEntry(SweptWindow& w, const QString& name)
{
    if (!startEntryToStore(w, name))
        return {{}, QStringLiteral("it offers no entry to start")};
    const QStringList filling = saidSince(w.prompter, 0);
    const std::map<QString, int> before = rowCounts(w.t.db());
    const qsizetype from = w.prompter.transcript().size();
    clickAsAUser(savingCommands(*w.window).first(), w.prompter);
    FirstSave first{rowsAdded(before, rowCounts(w.t.db())), {}};
    if (first.added.empty())
        first.none = QStringLiteral("a hurried entry stores nothing (told while filling: %1; at the save: %2)")
                         .arg(filling.join(QStringLiteral(" / ")), saidSince(w.prompter, from).join(QStringLiteral(" / ")));
    return first;
}

// The saving windows the sweep cannot bring to a stored entry, each with
// why. A saving window neither reached nor named here fails the sweep, and
// so does one named here that the sweep reaches.
const std::map<QString, QString> kSavingWindowsNotReached = {
};

// Windows whose corrected entry still falls short after a lost answer: each
// stores no second document, but does not yet show the stored one and keep
// the correction as its change. Listed, so that a window that comes to do
// it (an unexpected pass) fails the sweep until it leaves this list.
struct Shortfall {
    const char* reason;
    bool notShown;   // the stored document's number is not shown
    bool notKept;    // the correction is not kept as its change
};
const std::map<QString, Shortfall> kCorrectionFallsShort = {
    {QStringLiteral("借用登记"), {"the hurried loan lends all the store holds: one more is refused on its way back (出库数量不能大于库存!)", false, true}},
    {QStringLiteral("FrmGz"), {"the slip proposes withholding all he owes: one more is refused, no debt falls below nothing (此次减少欠款…超过…现欠款…)", false, true}},
};

// The windows that cannot show the stored document once a lost answer is
// found stored, or show one that takes no change, and so say that what was
// typed since was not kept: each with why. Any other window that says so
// fails the sweep, as does one named here that says otherwise or that the
// sweep cannot correct.
const std::map<QString, QString> kCorrectionNotKept = {
    {names::window::kBorrowingReturns, QStringLiteral("a booked return is no entry the window shows again")},
    {names::window::kPurchaseContractSettlements, QStringLiteral("a stored settlement is shown but takes no change")},
    {names::window::kContractSettlements, QStringLiteral("a stored settlement is shown but takes no change")},
    {names::window::kCatalogue,
     QStringLiteral("its pages save through saveEntry, which has no stored row to show: answered as if just saved")},
    {names::window::kSites,
     QStringLiteral("its pages save through saveEntry, which has no stored row to show: answered as if just saved")},
    {names::window::kClaimItems,
     QStringLiteral("it saves through saveEntry, which has no stored item to show: answered as if just saved")},
};

// The windows whose stored document leaves nothing to type again in a
// fresh window: the entry it was for is closed by it. Each with why; the
// sweep holds that nothing more is stored, and fails one named here that a
// fresh window saves again.
const std::map<QString, QString> kEntryClosedByItsDocument = {
    {QStringLiteral("施工日志管理"), QStringLiteral("one log a user, site and day: 添加 refuses the day's second")},
    {names::window::kBorrowingReturns, QStringLiteral("the loan returned whole leaves the list of loans to return")},
    {names::window::kPurchaseContractSettlements,
     QStringLiteral("the settled contract leaves the list of contracts to settle: the fresh entry names none")},
};

// The windows whose saves store no numbered document, each with what it
// is known by: once a lost answer is found stored, the notice names no
// number. Any other window's notice names the number its lost save stored,
// and one named here whose notice names one fails the sweep.
const std::map<QString, QString> kSavedWithoutANumber = {
    {names::window::kAttendance, QStringLiteral("a day's sheet, chosen again by its site and date")},
    {names::window::kSubjects, QStringLiteral("a subject of the list, known by its name")},
};

QString notKeptReason(const QString& name)
{
    const auto found = kCorrectionNotKept.find(name);
    return found == kCorrectionNotKept.end() ? QString() : found->second;
}

const Shortfall* correctionShortfall(const QString& name)
{
    const auto found = kCorrectionFallsShort.find(name);
    return found == kCorrectionFallsShort.end() ? nullptr : &found->second;
}

QString statedReason(const QString& name)
{
    const auto found = kSavingWindowsNotReached.find(name);
    return found == kSavingWindowsNotReached.end() ? QString() : found->second;
}

// What a saving window's one save stores, found on a database of its own;
// empty with `skip` set when the window saves nothing typed or the sweep
// stated why it cannot reach it, with `fault` set when it should have.
struct Reached {
    std::map<QString, int> once;
    QString skip;
    QString fault;
};

// The commands a drive leaves alone: they close the window or only print.
const QStringList kLeavingCommands = {QStringLiteral("退出"), QStringLiteral("关闭"), QStringLiteral("返回"),
                                      QStringLiteral("打印"), QStringLiteral("预览"), QStringLiteral("打印预览")};

// Every other enabled command the window shows now, each clicked once as a
// user clicks it, every question answered yes.
void clickEveryCommand(QPointer<QWidget>& window, const ScriptedPrompter& prompter)
{
    QList<QPointer<QWidget>> found;
    for (QToolBar* bar : window->findChildren<QToolBar*>())
        for (QAction* action : bar->actions())
            if (!kLeavingCommands.contains(caption(action->text())))
                if (QWidget* button = bar->widgetForAction(action))
                    found << button;
    for (QPushButton* button : window->findChildren<QPushButton*>())
        if (!kLeavingCommands.contains(caption(button->text())))
            found << button;
    for (const QPointer<QWidget>& button : found)
        if (window && button && button->isVisibleTo(window) && button->isEnabled())
            clickAsAUser(button, prompter);
}

// The transactions a window commits on its connection when a user walks
// it: the first row of every list shown, then every command, all said yes
// to. What writes is learnt from the connection, not from captions.
// The window is opened again over documents of every kind, as one to
// review or archive needs.
qint64 commitsWhenDriven(SweptWindow& w, const QString& name)
{
    every_window::addDocumentsOfEveryKind(w.t.db());
    w.reopen(name);
    if (!w.show())
        return 0;
    w.prompter.answerEveryQuestion(true, answerPickingFirst);
    const qint64 before = platform::commitsSent();
    showFirstOfEveryList(w.window, [&](QWidget&) { clickEveryCommand(w.window, w.prompter); });
    return platform::commitsSent() - before;
}

// The windows that write but save no entry the sweep sends through the
// proxy, each with why a lost answer stores nothing twice there. One that
// writes when driven, is not swept and is not named here fails the sweep;
// so does one named here that writes nothing when driven.
// Named so only of a window built on review::ReviewWindow.
const QString kReviewDecides = QStringLiteral(
    "a review window: ReviewWindow keeps a decision whose answer was lost and asks the server before the next one, "
    "and the service decides only on a document still not reviewed at that level, so a repeat is refused by its state");
const std::map<QString, QString> kWritersNotSwept = {
    {QStringLiteral("FrmDcRkSh"), kReviewDecides},
    {QStringLiteral("FrmDcZjZcSh"), kReviewDecides},
    {QStringLiteral("FrmFkSh1"), kReviewDecides},
    {QStringLiteral("FrmGzJsSh1"), kReviewDecides},
    {QStringLiteral("FrmGzSh1"), kReviewDecides},
    {QStringLiteral("FrmHkSh1"), kReviewDecides},
    {QStringLiteral("FrmJkSh1"), kReviewDecides},
    {QStringLiteral("FrmLxRkSh"), kReviewDecides},
    {QStringLiteral("FrmLxZjZcSh"), kReviewDecides},
    {QStringLiteral("供销合同付款审核管理"), kReviewDecides},
    {QStringLiteral("供销合同审核管理"), kReviewDecides},
    {QStringLiteral("供销合同结算审核管理"), kReviewDecides},
    {QStringLiteral("其它支出审核管理"), kReviewDecides},
    {QStringLiteral("工程合同结算审核管理"), kReviewDecides},
    {QStringLiteral("收款审核与反审核"), kReviewDecides},
    {QStringLiteral("材料预算审核管理"), kReviewDecides},
    {QStringLiteral("采购计划审核管理"), kReviewDecides},
    {names::window::kSiteCompletion,
     QStringLiteral("its flags go through saveEntry, which keeps a save whose answer was lost; setting them again "
                    "writes the same values")},
};

// Windows that write, but whose write the drive does not reach (it needs
// typing, a file or a server of its own), each with why a lost answer
// stores nothing twice there. One of them seen writing when driven fails
// the sweep: it belongs in kWritersNotSwept.
const std::map<QString, QString> kWritersNotDriven = {
    {names::window::kSafetyArchive, QStringLiteral("归档 needs its archive fields typed; it goes through runKeptWrite "
                                                   "(SiteRecordWindowTest::archiveWhoseAnswerWasLostIsFoundDone)")},
    {names::window::kQualityArchive, QStringLiteral("as FrmAqGd: the same SiteRecordWindow and runKeptWrite")},
    {names::window::kMeetingMinutesArchive, QStringLiteral("as FrmAqGd: the same SiteRecordWindow and runKeptWrite")},
    {names::window::kStoreCopy,
     QStringLiteral("its two stores must differ; a copy adds only the lines the target lacks and a clear deletes a "
                    "store's lines, so a repeat adds or deletes nothing more")},
    {names::window::kBackupRestore,
     QStringLiteral("a restore is pg_restore --clean --single-transaction on a connection of its own, not a "
                    "transaction of the program's; run again it lays the same dump over the same tables")},
    {names::window::kFtpSettings,
     QStringLiteral("its 确定 needs a host typed; it goes through saveEntry, and its one row is replaced whole")},
    {names::window::kPasswordChange,
     QStringLiteral("its 确定 needs the passwords typed; it goes through saveEntry, and the update holds only while the "
                    "old hash is the one verified, so a repeat is refused, never written twice")},
};

// Why a window that saves nothing typed is passed over, or what is wrong:
// it writes when driven and is not named in kWritersNotSwept, or is named
// and writes nothing.
Unfit writerNotSwept(SweptWindow& w, const QString& name)
{
    const qint64 commits = commitsWhenDriven(w, name);
    const auto named = kWritersNotSwept.find(name);
    if (commits > 0 && kWritersNotDriven.count(name))
        return {{}, QStringLiteral("%1 is named as not reached by the drive, yet driven it committed %2 transaction(s)")
                        .arg(name).arg(commits)};
    if (named != kWritersNotSwept.end() && named->second == kReviewDecides
        && !dynamic_cast<review::ReviewWindow*>(w.window.data()))
        return {{}, name + QStringLiteral(" is named as a review window, yet is not built on ReviewWindow")};
    if (commits > 0 && named == kWritersNotSwept.end())
        return {{}, QStringLiteral("%1 saves nothing typed, yet driven it committed %2 transaction(s): sweep it on the "
                                   "lost-answer path or name it with its reason").arg(name).arg(commits)};
    if (commits == 0 && named != kWritersNotSwept.end())
        return {{}, QStringLiteral("%1 is named as writing (%2), yet driven it committed nothing").arg(name, named->second)};
    if (commits > 0)
        return {QStringLiteral("it writes but saves nothing typed: ") + named->second, {}};
    if (const auto notDriven = kWritersNotDriven.find(name); notDriven != kWritersNotDriven.end())
        return {QStringLiteral("it writes, not reached by the drive: ") + notDriven->second, {}};
    return {QStringLiteral("the window saves nothing typed and, driven, wrote nothing"), {}};
}

Reached reachSavingWindow(const QString& name, bool lookForWrites = false)
{
    SweptWindow plain(name, everyPageAndPartners, answerPickingFirst);
    if (Unfit unfit = unfitForEntries(plain, name); !unfit.skip.isEmpty() || !unfit.fault.isEmpty()) {
        if (lookForWrites && plain.window && unfit.skip == kSavesNothingTyped)
            unfit = writerNotSwept(plain, name);
        return {{}, unfit.skip, unfit.fault};
    }
    const FirstSave first = saveHurriedEntry(plain, name);
    const QString stated = statedReason(name);
    if (!first.none.isEmpty() && stated.isEmpty())
        return {{}, {}, QStringLiteral("%1 saves, is not reached and has no stated reason: %2").arg(name, first.none)};
    if (!first.none.isEmpty())
        return {{}, QStringLiteral("not reached: ") + stated + QStringLiteral(" (") + first.none + u')', {}};
    if (!stated.isEmpty())
        return {{}, {}, QStringLiteral("%1 is reached, yet stated as not reached: %2").arg(name, stated)};
    return {first.added, {}, {}};
}

// What the saves of one entry told, in order: the name each gave the
// document (its number, or its key and the words it is known by).
const QRegularExpression kNotKnownNumber(QStringLiteral("暂时无法确认单据 (.+?) 是否"));
const QRegularExpression kStoredNumber(QStringLiteral("单据已保存为 (.+?)，"));
const QStringList kNotKnown = {QStringLiteral("暂时无法确认")};
const QStringList kStoredBefore = {QStringLiteral("上次保存已经存入数据库")};
// Told by a window that cannot show the stored document: what was typed
// since is not saved, as another document or at all.
const QStringList kCorrectionNotKeptSaid = {common::kEarlierSaveStoredChangeNotKept.section(u'：', 0, 0)};

// Whether a part of the name told (its number, or its key among the words
// it is known by) `holds`.
bool namesOneOf(const QString& told, const std::function<bool(const QString&)>& holds)
{
    const QStringList parts = told.split(u' ', Qt::SkipEmptyParts);
    return std::any_of(parts.begin(), parts.end(), holds);
}

QString numberTold(const QStringList& said, const QRegularExpression& pattern)
{
    for (const QString& line : said)
        if (const QRegularExpressionMatch m = pattern.match(line); m.hasMatch())
            return m.captured(1);
    return {};
}

// Each table's rows, each row its values joined; the number counter left
// out (a number's date and serial, never the number).
std::map<QString, QStringList> documentRows(platform::Db& db)
{
    std::map<QString, QStringList> rows;
    const platform::Rows tables = db.query(
        QStringLiteral("SELECT tablename FROM pg_tables WHERE schemaname = 'public' ORDER BY tablename"));
    for (const QString& table : tables.texts()) {
        if (table == kReceipts || table == QStringLiteral("编号计数表"))
            continue;
        const platform::Rows found = db.query(QStringLiteral("SELECT * FROM ") + platform::Db::checkedIdentifier(table));
        QStringList& printed = rows[table];
        for (int r = 0; r < found.size(); ++r) {
            QStringList values;
            for (const QVariant& value : found.row(r))
                values << value.toString();
            printed << values.join(QChar(0x1f));
        }
    }
    return rows;
}

// The values of the rows in `after` that `before` lacks.
QStringList valuesAdded(const std::map<QString, QStringList>& before, const std::map<QString, QStringList>& after)
{
    QStringList values;
    for (const auto& [table, rows] : after) {
        QStringList earlier = before.count(table) ? before.at(table) : QStringList();
        for (const QString& row : rows)
            if (!earlier.removeOne(row))
                values << row.split(QChar(0x1f));
    }
    return values;
}

// Whether the name told is the rows': each of its parts that carries a
// digit or a Latin letter (a number, a key, a serial) is among their values,
// and one part at least (a site known by its name).
bool namesTheRows(const QString& told, const QStringList& values)
{
    const QStringList parts = told.split(u' ', Qt::SkipEmptyParts);
    static const QRegularExpression coded(QStringLiteral("[0-9A-Za-z]"));
    const auto held = [&values](const QString& part) { return values.contains(part); };
    return std::any_of(parts.begin(), parts.end(), held)
           && std::all_of(parts.begin(), parts.end(),
                          [&](const QString& part) { return !part.contains(coded) || held(part); });
}

// The saving window reached through the proxy, its hurried entry started:
// its save's COMMIT answer lost and the server gone, once clicked.
struct LostSave {
    explicit LostSave(const QString& name) : w(name, everyPageAndPartners, answerPickingFirst, Link::ThroughProxy) {}

    // How the answer goes: its COMMIT reached the server (and committed
    // there), or never did (and the server rolled it back).
    enum class Loss { AnswerCut, CommitDropped };

    // The first save, its answer lost: false (the fault in `fault`) when it
    // was not sent through the proxy or not told as not known, or told with
    // a number (one the save drew is no document's yet).
    bool saveAndLoseTheAnswer(const QString& name, Loss loss = Loss::AnswerCut)
    {
        if (!w.show() || !startEntryToStore(w, name)) {
            fault = name + QStringLiteral(": the entry reached on its own database does not start through the proxy");
            return false;
        }
        before = rowCounts(w.t.db());
        rowsBefore = documentRows(w.t.db());
        command = savingCommands(*w.window).first();
        if (loss == Loss::AnswerCut)
            w.proxy->cutNextCommitAnswerAndGoDown();
        else
            w.proxy->dropNextCommitAndGoDown();
        const QStringList said = click();
        if (w.proxy->cuts() == 0) {
            fault = name + QStringLiteral(": its save sent no COMMIT through its window's connection (told: %1)")
                               .arg(said.join(QStringLiteral(" / ")));
            return false;
        }
        if (!saidAnyOf(said, kNotKnown)) {
            fault = name + QStringLiteral(": a lost COMMIT answer was told as: ") + said.join(QStringLiteral(" / "));
            return false;
        }
        if (const QString named = numberTold(said, kNotKnownNumber); !named.isEmpty()) {
            fault = name + QStringLiteral(": the save not known yet is told by the number %1: ").arg(named)
                    + said.join(QStringLiteral(" / "));
            return false;
        }
        told = said;
        return true;
    }
    // The save clicked again: what it told.
    QStringList click()
    {
        const qsizetype from = w.prompter.transcript().size();
        if (w.window && command)
            clickAsAUser(command, w.prompter);
        return saidSince(w.prompter, from);
    }
    QString added() { return describe(rowsAdded(before, rowCounts(w.t.db()))); }

    // Whether the "stored" notice among `said` names the document the lost
    // save stored: the number in the rows it added, or, for a window that
    // saves none, no number. What is wrong, or nothing.
    QString storedNumberFault(const QString& name, const QStringList& said)
    {
        const QString told = numberTold(said, kStoredNumber);
        const auto unnumbered = kSavedWithoutANumber.find(name);
        if (unnumbered != kSavedWithoutANumber.end())
            return told.isEmpty() ? QString()
                                  : QStringLiteral("%1 saves %2, yet was told stored as %3")
                                        .arg(name, unnumbered->second, told);
        const QStringList values = valuesAdded(rowsBefore, documentRows(w.t.db()));
        if (told.isEmpty())
            return QStringLiteral("%1: told stored under no number, where the lost save stored %2")
                .arg(name, values.join(u'/'));
        if (!namesTheRows(told, values))
            return QStringLiteral("%1: told stored as %2, where the lost save stored %3").arg(name, told, values.join(u'/'));
        return {};
    }

    SweptWindow w;
    std::map<QString, int> before;
    std::map<QString, QStringList> rowsBefore;
    QPointer<QWidget> command;
    QStringList told;  // what the first save told
    QString fault;
};

// The number a message told the document stored under, and whether the
// database holds it (a part of it, for a document known by more words).
struct StoredNumber {
    QString told;
    bool held = false;
};

StoredNumber storedNumberTold(platform::Db& db, const QStringList& said, const QRegularExpression& pattern)
{
    StoredNumber stored{numberTold(said, pattern)};
    const QStringList values = databasePrint(db).split(QChar(0x1f));
    stored.held = !stored.told.isEmpty()
                  && namesOneOf(stored.told, [&values](const QString& part) { return values.contains(part); });
    return stored;
}

// A figure of the entry corrected as a clerk corrects it: the first
// figure box that holds one (else the first figure of a grid's first
// line) given one more. What it now holds, and where; empty when the entry
// has no figure.
struct Correction {
    QString where;
    QString figure;
};

QString oneMore(const QString& figure)
{
    const std::optional<double> value = common::typedNumber(figure, true);
    return value ? common::plainNumber(*value + 1) : QString();
}

Correction correctAFigure(QWidget& window)
{
    for (QWidget* w = window.nextInFocusChain(); w && w != &window; w = w->nextInFocusChain()) {
        auto* box = qobject_cast<QLineEdit*>(w);
        if (!box || !common::declaredFigure(*box) || !entry_filling::typableNow(*box, window)
            || oneMore(box->text()).isEmpty())
            continue;
        const QString figure = oneMore(box->text());
        driving::activate(window);
        box->setFocus(Qt::TabFocusReason);
        box->selectAll();
        QTest::keyClicks(box, figure);
        return {box->objectName(), figure};
    }
    for (common::LineGrid* lines : window.findChildren<common::LineGrid*>())
        for (int c = 0; c < lines->columnCount(); ++c)
            if (entry_filling::typableNow(*lines->table(), window) && lines->lineCount() > 0
                && lines->columnSpec(c).editor == common::CellEditor::Number && !oneMore(lines->text(0, c)).isEmpty()) {
                const QString figure = oneMore(lines->text(0, c));
                driving::typeIntoCell(lines->table(), 0, c, figure);
                return {QStringLiteral("%1 %2").arg(lines->objectName(), lines->columnSpec(c).caption), figure};
            }
    return {};
}

// Whether a box, list or cell of the window shows the text.
bool shows(QWidget& window, const QString& text)
{
    for (QLineEdit* box : window.findChildren<QLineEdit*>())
        if (box->isVisibleTo(&window) && box->text().trimmed() == text)
            return true;
    for (QComboBox* combo : window.findChildren<QComboBox*>())
        if (combo->isVisibleTo(&window) && combo->currentText().trimmed() == text)
            return true;
    return false;
}

// Whether the window shows a 添加 of its own, enabled now or not.
bool hasAddCommand(QWidget& window)
{
    for (QToolBar* bar : window.findChildren<QToolBar*>())
        if (bar->isVisibleTo(&window))
            for (QAction* action : bar->actions())
                if (action->isVisible() && caption(action->text()) == QStringLiteral("添加"))
                    return true;
    for (QPushButton* button : window.findChildren<QPushButton*>())
        if (button->isVisibleTo(&window) && caption(button->text()) == QStringLiteral("添加"))
            return true;
    return false;
}

// A lost save found stored, nothing typed since: the window stands as after
// that save. Its 添加 begins the next entry, and the stored document is no
// entry to be typed over: a figure of it corrected where one still takes
// typing, then its saving command pressed (every question answered 否),
// leaves it as stored. What went wrong, or nothing.
QString storedDocumentIsNoEntryToTypeOver(LostSave& lost, const QString& name)
{
    if (!lost.w.window)
        return name + QStringLiteral(": found stored, the window closed");
    QWidget& window = *lost.w.window;
    if (hasAddCommand(window) && commands(window, QStringLiteral("添加")).isEmpty())
        return name + QStringLiteral(": found stored, its 添加 is off: the next entry cannot be begun");
    platform::Db& db = lost.w.t.db();
    const std::map<QString, int> counts = rowCounts(db);
    const std::map<QString, QStringList> shown = documentRows(db);
    lost.w.prompter.answerEveryQuestion(false, answerPickingFirst);
    const Correction typed = correctAFigure(window);
    const QStringList said = lost.click();
    if (rowCounts(db) == counts && documentRows(db) != shown)
        return QStringLiteral("%1: found stored, the stored document stayed open to be typed over: %2 given %3 and saved "
                              "changed it unasked; told %4")
            .arg(name, typed.where, typed.figure, said.join(u'/'));
    return {};
}

// The commands an entry whose answer was lost is walked through: all but
// those that store it, close the window, print or only count.
bool mayLeaveTheEntry(const QString& command)
{
    return !kSavingCommands.contains(command) && !kLeavingCommands.contains(command)
           && command != QStringLiteral("计算器");
}

// Every command of the toolbars and every button outside the entry panel
// (a list's 查询, a page's 刷新) clicked once, as a user clicks it, every
// question answered No and every dialog cancelled: one that leaves the
// entry must ask in the outcome's own words first, and the No keeps the
// entry. What went wrong, or nothing.
QString leavingCommandsAsk(SweptWindow& w, const QString& name)
{
    QPointer<QWidget>& window = w.window;
    QList<QPointer<QWidget>> found;
    for (QToolBar* bar : window->findChildren<QToolBar*>())
        for (QAction* action : bar->actions())
            if (mayLeaveTheEntry(caption(action->text())))
                if (QWidget* button = bar->widgetForAction(action))
                    found << button;
    QWidget& entry = common::entryPanelOf(*window);
    for (QPushButton* button : window->findChildren<QPushButton*>())
        if (mayLeaveTheEntry(caption(button->text())) && &entry != window.data() && !entry.isAncestorOf(button))
            found << button;
    w.prompter.answerEveryQuestion(false, [](QDialog&) { return int(QDialog::Rejected); });
    QString fault;
    for (const QPointer<QWidget>& button : found) {
        if (!window || !button || !button->isVisibleTo(window) || !button->isEnabled())
            continue;
        const QString what = caption(button->property("text").toString());
        const QString before = common::entryPrint(*window);
        const qsizetype from = w.prompter.transcript().size();
        clickAsAUser(button, w.prompter);
        const QStringList said = saidSince(w.prompter, from);
        if (!window || !window->isVisible()) {
            fault = QStringLiteral("%1: %2 after a lost answer closed the window; said: %3").arg(name, what, said.join(u'/'));
            break;
        }
        if (common::entryPrint(*window) == before)
            continue;
        fault = saidAnyOf(said, kNotKnown)
                    ? QStringLiteral("%1: %2 after a lost answer asked, and its 否 dropped the entry all the same").arg(name, what)
                    : QStringLiteral("%1: %2 after a lost answer left the entry without asking; said: %3")
                          .arg(name, what, said.join(u'/'));
        break;
    }
    w.prompter.answerEveryQuestion(false, answerPickingFirst);
    return fault;
}

} // namespace

namespace {

// The commands that read what they show or print: a query, a search, a
// refresh, a print, a report's 确定, a month or a detail of a list, the
// next notice.
const QStringList kReadingCommands = {
    QStringLiteral("查询"), QStringLiteral("查找"), QStringLiteral("刷新"), QStringLiteral("统计"),
    QStringLiteral("汇总"), QStringLiteral("显示"), QStringLiteral("预览"), QStringLiteral("打印预览"),
    QStringLiteral("打印"), QStringLiteral("确定"), QStringLiteral("上一条"), QStringLiteral("下一条"),
    QStringLiteral("一月"), QStringLiteral("二月"), QStringLiteral("三月"), QStringLiteral("四月"),
    QStringLiteral("五月"), QStringLiteral("六月"), QStringLiteral("七月"), QStringLiteral("八月"),
    QStringLiteral("九月"), QStringLiteral("十月"), QStringLiteral("十一月"), QStringLiteral("十二月")};

bool reads(const QString& command)
{
    return kReadingCommands.contains(command) || command.endsWith(QStringLiteral("明细"));
}

// The enabled, shown commands of a window that read, those that print the
// document shown first (a search would put another in its place).
QList<QWidget*> readingCommands(QWidget& window)
{
    QList<QWidget*> found;
    for (QToolBar* bar : window.findChildren<QToolBar*>()) {
        if (!bar->isVisibleTo(&window))
            continue;
        for (QAction* action : bar->actions())
            if (action->isVisible() && action->isEnabled() && reads(caption(action->text())))
                if (QWidget* button = bar->widgetForAction(action); button && button->isVisibleTo(&window))
                    found << button;
    }
    for (QPushButton* button : window.findChildren<QPushButton*>())
        if (button->isVisibleTo(&window) && button->isEnabled() && reads(caption(button->text())))
            found << button;
    std::stable_partition(found.begin(), found.end(), [](QWidget* command) {
        const auto* button = qobject_cast<QAbstractButton*>(command);
        return button && caption(button->text()).contains(QStringLiteral("打印"));
    });
    return found;
}

// A dialog a reading command opens is asked as it stands: its first
// command that reads, else as an entry's dialog is answered.
int answerByReading(QDialog& dialog)
{
    driving::showDialog(dialog);
    // A search asks for a condition: the fixture's site, where it is offered.
    for (QComboBox* combo : dialog.findChildren<QComboBox*>())
        if (combo->isVisibleTo(&dialog) && combo->isEnabled() && combo->currentText().isEmpty())
            if (const int site = combo->findText(QStringLiteral("一号工地")); site >= 0) {
                combo->setCurrentIndex(site);
                break;
            }
    if (const QList<QWidget*> found = readingCommands(dialog); !found.isEmpty()) {
        QTest::mouseClick(found.first(), Qt::LeftButton);
        QCoreApplication::processEvents();
        return dialog.isVisible() ? int(QDialog::Rejected) : dialog.result();
    }
    return answerPickingFirst(dialog);
}

// A message that says something failed (出错, 失败, 错误) names the link
// that broke, in the one text every reader shares or the plain words of a
// failed database call that say the network may have broken; unless what
// failed is no read (the site log's template, which the sweep's data root
// lacks).
bool failureNamesNoLink(const QString& line)
{
    static const QStringList failed = {QStringLiteral("出错"), QStringLiteral("失败"), QStringLiteral("错误")};
    static const QStringList link = {common::kServerLinkBroken, common::kReadFailed, common::kServerAway,
                                     siterecords::kSheetMissing};
    const auto has = [&line](const QString& word) { return line.contains(word); };
    return std::any_of(failed.begin(), failed.end(), has) && std::none_of(link.begin(), link.end(), has);
}

// Something to print in the window, then the link to the server broken:
// a stored document listed, or one saved here, its print offered after the
// save and the link breaking as that is asked (what was told from then on
// is returned), or one found by the window's search and shown, as a user
// finds one.
QStringList breakTheLinkOverSomethingToPrint(SweptWindow& w, const QString& name)
{
    std::optional<qsizetype> brokeAt;
    w.prompter.yesTo = [&](const QString& question) {
        if (brokeAt || !question.contains(QStringLiteral("打印")))
            return false;
        w.proxy->goDown();
        brokeAt = w.prompter.transcript().size();
        return true;
    };
    showFirstOfEveryList(w.window);
    if (w.window && savesEntries(*w.window) && startEntryToStore(w, name))
        clickAsAUser(savingCommands(*w.window).first(), w.prompter);
    w.prompter.yesTo = {};
    w.prompter.answerEveryQuestion(false, answerByReading);
    if (brokeAt)
        return saidSince(w.prompter, *brokeAt);
    for (const QString& find : {QStringLiteral("查找"), QStringLiteral("查询")})
        for (const QPointer<QWidget> button : w.window ? commands(*w.window, find) : QList<QWidget*>())
            if (w.window && button && button->isEnabled()) {
                clickAsAUser(button, w.prompter);
                showFirstOfEveryList(w.window);
            }
    w.proxy->goDown();
    return {};
}

// Every command that reads, on every page, and the first document of each
// list picked: what they told, and how many were clicked.
struct EveryRead {
    QStringList said;
    int clicked = 0;
};

EveryRead readEveryPage(SweptWindow& w)
{
    EveryRead read;
    const auto readPage = [&] {
        const qsizetype from = w.prompter.transcript().size();
        clickFirstRows(*w.window);
        QList<QPointer<QWidget>> found;
        for (QWidget* button : w.window ? readingCommands(*w.window) : QList<QWidget*>())
            found << button;
        for (const QPointer<QWidget>& button : found)
            if (w.window && button && button->isVisible() && button->isEnabled()) {
                ++read.clicked;
                clickAsAUser(button, w.prompter);
            }
        read.said << saidSince(w.prompter, from);
    };
    readPage();
    for (QTabWidget* tabs : w.window ? w.window->findChildren<QTabWidget*>() : QList<QTabWidget*>())
        for (int page = 0; w.window && page < tabs->count(); ++page)
            if (tabs->isTabEnabled(page) && tabs->isVisible()) {
                QTest::mouseClick(tabs->tabBar(), Qt::LeftButton, {}, tabs->tabBar()->tabRect(page).center());
                if (w.window)
                    readPage();
            }
    return read;
}

} // namespace

// With the link to the server broken, every command that reads (a query,
// a search, a refresh, a print of the document shown or just saved) on
// every page, and a document picked from each list, says why it failed:
// no "查询信息出错！" or "打印数据出错！" alone, which would read as a fault
// in what was asked.
void WindowSweepTest::readFailedOverABrokenLinkSaysSo()
{
    if (TestDb::backend() != platform::Backend::PostgreSQL)
        QSKIP("a link that breaks (WindowSweepTest_pg)");
    QFETCH(QString, name);
    SweptWindow w(name, [](platform::Db& db, common::Session& session) {
        everyPageAndPartners(db, session);
        every_window::addDocumentsOfEveryKind(db);
    }, answerPickingFirst, Link::ThroughProxy);
    if (!w.show())
        QSKIP("the window does not open for the superuser");
    const QStringList offered = breakTheLinkOverSomethingToPrint(w, name);
    if (!w.window)
        QSKIP("the window closed itself");
    const EveryRead read = readEveryPage(w);
    QStringList unsaid;
    for (const QString& line : offered + read.said)
        if (failureNamesNoLink(line))
            unsaid << line;
    unsaid.removeDuplicates();
    QVERIFY2(unsaid.isEmpty(), qPrintable(name + QStringLiteral(": told without the broken link: ") + unsaid.join(u'/')));
    if (read.clicked == 0 && offered.isEmpty())
        QSKIP("no command that reads");
}

// Every window that saves, on a server through the proxy: the answer to
// its save's COMMIT is lost and the server goes away. Each saving window
// of the registry is reached (opened with the site, supplier, contract,
// material and store a save needs) or named with the reason it is not;
// the windows reached are named in the output.
class SaveSweepTest : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void unchangedEntryIsStoredOnce_data() { every_window::addEveryWindowRows(); }
    void unchangedEntryIsStoredOnce();
    void correctedEntryChangesTheStoredDocument_data() { every_window::addEveryWindowRows(); }
    void correctedEntryChangesTheStoredDocument();
    void closedEntryIsTakenBackByAFreshWindow_data() { every_window::addEveryWindowRows(); }
    void closedEntryIsTakenBackByAFreshWindow();
    void choosingAnotherRecordAsksOnceFirst_data() { every_window::addEveryWindowRows(); }
    void choosingAnotherRecordAsksOnceFirst();
};

// The entry left as it was: 保存 again while the server is away and once
// it is back stores nothing more than one save stores, and the user is
// told the earlier save went in, under the number the database holds; the
// window is then as after that save, nothing of it to be typed over.
void SaveSweepTest::unchangedEntryIsStoredOnce()
{
    if (TestDb::backend() != platform::Backend::PostgreSQL)
        QSKIP("a commit on SQLite is a local call (SaveSweepTest_pg)");
    QFETCH(QString, name);
    const Reached reached = reachSavingWindow(name, true);
    QVERIFY2(reached.fault.isEmpty(), qPrintable(reached.fault));
    if (!reached.skip.isEmpty())
        QSKIP(qPrintable(reached.skip));
    LostSave lost(name);
    QVERIFY2(lost.saveAndLoseTheAnswer(name), qPrintable(lost.fault));
    QVERIFY2(lost.added() == describe(reached.once),
             qPrintable(QStringLiteral("%1: the save whose answer was lost stored %2, one save stores %3; told: %4")
                            .arg(name, lost.added(), describe(reached.once), lost.told.join(u'/'))));

    QStringList said = lost.click();
    QVERIFY2(saidAnyOf(said, kNotKnown), qPrintable(name + QStringLiteral(" 保存 with the server away: ") + said.join(u'/')));
    QCOMPARE(lost.added(), describe(reached.once));

    lost.w.proxy->comeUp();
    said = lost.click();
    QVERIFY2(saidAnyOf(said, kStoredBefore), qPrintable(name + QStringLiteral(" 保存 once it is back: ") + said.join(u'/')));
    QCOMPARE(lost.added(), describe(reached.once));
    // The number told is the one the lost save stored.
    const QString told = numberTold(said, kStoredNumber);
    const QString numberFault = lost.storedNumberFault(name, said);
    QVERIFY2(numberFault.isEmpty(), qPrintable(numberFault));
    const QString typedOver = storedDocumentIsNoEntryToTypeOver(lost, name);
    QVERIFY2(typedOver.isEmpty(), qPrintable(typedOver));
    qInfo("save sweep reaches %s: one save stores %s; a lost answer, 保存 away and back: told %s, stored once, "
          "left as after a save",
          qPrintable(name), qPrintable(describe(reached.once)),
          qPrintable(told.isEmpty() ? QStringLiteral("stored (no number)") : told));
}

// The entry corrected after the answer was lost (a figure given one more)
// and saved once the server is back: the window tells the earlier save
// went in and shows that document, its number; put back as its change and
// saved, the correction is that document's, and no second one is stored.
void SaveSweepTest::correctedEntryChangesTheStoredDocument()
{
    if (TestDb::backend() != platform::Backend::PostgreSQL)
        QSKIP("a commit on SQLite is a local call (SaveSweepTest_pg)");
    QFETCH(QString, name);
    const Reached reached = reachSavingWindow(name);
    QVERIFY2(reached.fault.isEmpty(), qPrintable(reached.fault));
    if (!reached.skip.isEmpty())
        QSKIP(qPrintable(reached.skip));
    LostSave lost(name);
    QVERIFY2(lost.saveAndLoseTheAnswer(name), qPrintable(lost.fault));
    const QString storedFirst = databasePrint(lost.w.t.db());
    QVERIFY(lost.w.window);
    const Correction correction = correctAFigure(*lost.w.window);
    if (correction.figure.isEmpty()) {
        QVERIFY2(notKeptReason(name).isEmpty(),
                 qPrintable(name + QStringLiteral(": named as saying the correction was not kept, yet its entry has "
                                                  "no figure to correct")));
        QSKIP("its entry has no figure to correct");
    }
    typeAfterCorrection(*lost.w.window, name);

    lost.w.proxy->comeUp();
    lost.w.prompter.answerEveryQuestion(true, answerPickingFirst);
    QStringList said = lost.click();
    lost.w.prompter.answerEveryQuestion(false, answerPickingFirst);
    const QString where = QStringLiteral("%1, %2 corrected to %3").arg(name, correction.where, correction.figure);
    QVERIFY2(saidAnyOf(said, kStoredBefore), qPrintable(where + QStringLiteral(": told ") + said.join(u'/')));
    QVERIFY2(lost.added() == describe(reached.once), qPrintable(where + QStringLiteral(": stored ") + lost.added()));
    const QString told = numberTold(said, kStoredNumber);
    const QString numberFault = lost.storedNumberFault(name, said);
    QVERIFY2(numberFault.isEmpty(), qPrintable(where + QStringLiteral(": ") + numberFault));
    const QString notKept = notKeptReason(name);
    if (saidAnyOf(said, kCorrectionNotKeptSaid)) {
        QVERIFY2(!notKept.isEmpty(),
                 qPrintable(where + QStringLiteral(": says the correction was not kept, yet it is not named as a window "
                                                   "that cannot show the stored document; told ")
                            + said.join(u'/')));
        qInfo("save sweep reaches %s: a lost answer, %s corrected, 保存 once back: it cannot show the stored "
              "document %s, stores no second one and tells the correction was not kept",
              qPrintable(name), qPrintable(correction.where), qPrintable(told));
        return;
    }
    QVERIFY2(notKept.isEmpty(),
             qPrintable(where + QStringLiteral(": named as saying the correction was not kept (%1), yet it told ").arg(notKept)
                        + said.join(u'/')));
    const Shortfall* shortfall = correctionShortfall(name);
    if (!told.isEmpty()) {
        if (shortfall && shortfall->notShown)
            QEXPECT_FAIL("", shortfall->reason, Continue);
        QVERIFY2(lost.w.window && namesOneOf(told, [&](const QString& part) { return shows(*lost.w.window, part); }),
                 qPrintable(where + QStringLiteral(": the stored document %1 is not shown; told ").arg(told)
                            + said.join(u'/')));
    }
    // Put back and saved again: a change of the stored document.
    said << lost.click();
    QVERIFY2(lost.added() == describe(reached.once),
             qPrintable(where + QStringLiteral(": a second document (%1); told %2").arg(lost.added(), said.join(u'/'))));
    const QString changed = databasePrint(lost.w.t.db());
    if (shortfall && shortfall->notKept)
        QEXPECT_FAIL("", shortfall->reason, Continue);
    QVERIFY2(changed != storedFirst && changed.split(QChar(0x1f)).contains(correction.figure),
             qPrintable(where + QStringLiteral(": the correction was not kept; told ") + said.join(u'/')));
    if (shortfall) {
        qInfo("save sweep reaches %s: a lost answer, %s corrected, 保存 once back: stores no second document, "
              "but falls short: %s", qPrintable(name), qPrintable(correction.where), shortfall->reason);
        return;
    }
    qInfo("save sweep reaches %s: a lost answer, %s corrected, 保存 once back: shown as %s, kept as its change",
          qPrintable(name), qPrintable(correction.where),
          qPrintable(told.isEmpty() ? QStringLiteral("stored (no number)") : told));
}

// After a lost answer every command that would leave the entry (a
// refresh, a query, a reset, a new entry) asks in the outcome's own words,
// and its 否 keeps the entry. Closed then while the server is away, the
// window leaves the outcome to the program: in a fresh window of its kind,
// the entry typed again and saved once the server is back is told the
// first save went in, and nothing more is stored than one save stores.
void SaveSweepTest::closedEntryIsTakenBackByAFreshWindow()
{
    if (TestDb::backend() != platform::Backend::PostgreSQL)
        QSKIP("a commit on SQLite is a local call (SaveSweepTest_pg)");
    QFETCH(QString, name);
    const Reached reached = reachSavingWindow(name);
    QVERIFY2(reached.fault.isEmpty(), qPrintable(reached.fault));
    if (!reached.skip.isEmpty())
        QSKIP(qPrintable(reached.skip));
    LostSave lost(name);
    QVERIFY2(lost.saveAndLoseTheAnswer(name), qPrintable(lost.fault));
    const QString walked = leavingCommandsAsk(lost.w, name);
    QVERIFY2(walked.isEmpty(), qPrintable(walked));

    lost.w.prompter.answerEveryQuestion(true, answerPickingFirst);
    qsizetype from = lost.w.prompter.transcript().size();
    lost.w.window->close();
    QStringList said = saidSince(lost.w.prompter, from);
    QVERIFY2(!lost.w.window->isVisible(), qPrintable(name + QStringLiteral(": 是 to closing kept the window")));
    QVERIFY2(saidAnyOf(said, kNotKnown),
             qPrintable(name + QStringLiteral(": closing after a lost answer asked: ") + said.join(u'/')));
    dispose(lost.w.window);

    lost.w.proxy->comeUp();
    lost.w.prompter.answerEveryQuestion(false, answerPickingFirst);
    lost.w.reopen(name);
    from = lost.w.prompter.transcript().size();
    const bool started = lost.w.show() && startEntryToStore(lost.w, name);
    if (started) {
        lost.command = savingCommands(*lost.w.window).first();
        said = lost.click();
    } else {
        said = saidSince(lost.w.prompter, from);
    }
    const auto closed = kEntryClosedByItsDocument.find(name);
    if (closed != kEntryClosedByItsDocument.end() && !saidAnyOf(said, kStoredBefore)) {
        QVERIFY2(lost.added() == describe(reached.once),
                 qPrintable(QStringLiteral("%1: stored %2, one save stores %3").arg(name, lost.added(), describe(reached.once))));
        qInfo("save sweep reaches %s: a lost answer, its leaving commands ask, closed away: a fresh window takes no "
              "second entry (%s)", qPrintable(name), qPrintable(closed->second));
        return;
    }
    QVERIFY2(closed == kEntryClosedByItsDocument.end(),
             qPrintable(name + QStringLiteral(" is named as taking no second entry (%1), yet a fresh window's told ")
                                   .arg(closed->second) + said.join(u'/')));
    QVERIFY2(started, qPrintable(name + QStringLiteral(": the fresh window takes no entry; told ") + said.join(u'/')));
    QVERIFY2(saidAnyOf(said, kStoredBefore),
             qPrintable(name + QStringLiteral(": the fresh window's 保存 told ") + said.join(u'/')));
    QVERIFY2(lost.added() == describe(reached.once),
             qPrintable(QStringLiteral("%1: the fresh window's save stored %2, one save stores %3; told %4")
                            .arg(name, lost.added(), describe(reached.once), said.join(u'/'))));
    const QString told = numberTold(said, kStoredNumber);
    const QString numberFault = lost.storedNumberFault(name, said);
    QVERIFY2(numberFault.isEmpty(), qPrintable(numberFault));
    qInfo("save sweep reaches %s: a lost answer, its leaving commands ask, closed away, a fresh window's 保存 once "
          "back: told %s, stored once",
          qPrintable(name), qPrintable(told.isEmpty() ? QStringLiteral("stored (no number)") : told));
}

namespace {

// How many lines of what was said ask or tell about a save not known.
qsizetype notKnownLines(const QStringList& said)
{
    return std::count_if(said.begin(), said.end(), [](const QString& line) { return saidAnyOf({line}, kNotKnown); });
}

// One way of choosing a row of a list: a click on it, or the key that
// moves to the next one.
void chooseRow(QAbstractItemView& view, int row, bool byKey)
{
    if (byKey) {
        view.setFocus(Qt::MouseFocusReason);
        QTest::keyClick(&view, Qt::Key_Down);
        return;
    }
    const QModelIndex at = view.model()->index(row, 0);
    view.scrollTo(at);
    if (const QRect cell = view.visualRect(at); cell.isValid())
        QTest::mouseClick(view.viewport(), Qt::LeftButton, {}, cell.center());
}

} // namespace

// After a lost answer, a row chosen in any list of the window (a click on
// each of its first rows, the key to the next) that would show another
// record in the entry asks in the outcome's own words first, once, and its
// 否 keeps the entry and the list as they were.
void SaveSweepTest::choosingAnotherRecordAsksOnceFirst()
{
    if (TestDb::backend() != platform::Backend::PostgreSQL)
        QSKIP("a commit on SQLite is a local call (SaveSweepTest_pg)");
    QFETCH(QString, name);
    const Reached reached = reachSavingWindow(name);
    QVERIFY2(reached.fault.isEmpty(), qPrintable(reached.fault));
    if (!reached.skip.isEmpty())
        QSKIP(qPrintable(reached.skip));
    LostSave lost(name);
    QVERIFY2(lost.saveAndLoseTheAnswer(name), qPrintable(lost.fault));
    QSet<QAbstractItemView*> lines;
    for (common::LineGrid* grid : lost.w.window->findChildren<common::LineGrid*>())
        lines.insert(grid->table());
    lost.w.prompter.answerEveryQuestion(false, [](QDialog&) { return int(QDialog::Rejected); });
    int chosen = 0;
    for (const QPointer<QAbstractItemView> view : lost.w.window->findChildren<QAbstractItemView*>()) {
        for (int row = 0; row < 3; ++row) {
            if (!lost.w.window || !view || lines.contains(view) || !view->isVisibleTo(lost.w.window)
                || !view->isEnabled() || !view->model() || row >= view->model()->rowCount())
                break;
            const bool byKey = row == 2;
            const QString how = byKey ? QStringLiteral("the key to the next row") : QStringLiteral("a click on row %1").arg(row);
            const QString before = common::entryPrint(*lost.w.window);
            const qsizetype from = lost.w.prompter.transcript().size();
            chooseRow(*view, row, byKey);
            QCoreApplication::processEvents();
            const QStringList said = saidSince(lost.w.prompter, from);
            QVERIFY2(lost.w.window, qPrintable(QStringLiteral("%1: %2 of %3 closed the window").arg(name, how, view->objectName())));
            QVERIFY2(notKnownLines(said) <= 1,
                     qPrintable(QStringLiteral("%1: %2 of %3 after a lost answer asked more than once: %4")
                                    .arg(name, how, view->objectName(), said.join(u'/'))));
            QVERIFY2(common::entryPrint(*lost.w.window) == before,
                     qPrintable(QStringLiteral("%1: %2 of %3 after a lost answer %4 the entry; said: %5")
                                    .arg(name, how, view->objectName(),
                                         notKnownLines(said) ? QStringLiteral("asked, and its 否 dropped")
                                                             : QStringLiteral("dropped without asking"),
                                         said.join(u'/'))));
            ++chosen;
        }
    }
    qInfo("save sweep reaches %s: a lost answer, %d rows chosen in its lists: each asked first, once, and 否 kept the entry",
          qPrintable(name), chosen);
}

QUARROW_TEST(SaveSweepTest)

namespace {

// The windows the program's end is swept through: a payment window, one
// on the document frame, the wage slips and a works contract's payments
// (numbered within the contract), each with its save's COMMIT stored and
// rolled back.
void addEndOfProgramRows()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<bool>("committed");
    for (const QString& name : {names::window::kSupplierPayments, names::window::kReceipts, names::window::kWageSheets,
                                names::window::kContractPayments})
        for (const bool committed : {true, false})
            QTest::newRow(qPrintable(name + (committed ? QStringLiteral(", stored") : QStringLiteral(", rolled back"))))
                << name << committed;
}

// What a program killed at this moment leaves in the data root of what it
// kept for the next run: those files as they stand now. Put back once the
// run is gone, the data root is as if the run had ended there, none of its
// windows, book or quit having run its end.
class LeftByAKill {
public:
    LeftByAKill()
    {
        const QDir root(platform::AppPaths::dataRoot());
        for (const QString& name : root.entryList(kKept, QDir::Files)) {
            QFile file(root.filePath(name));
            if (file.open(QIODevice::ReadOnly))
                files_.emplace(name, file.readAll());
        }
    }
    void putBack() const
    {
        const QDir root(platform::AppPaths::dataRoot());
        for (const QString& name : root.entryList(kKept, QDir::Files))
            QFile::remove(root.filePath(name));
        for (const auto& [name, content] : files_) {
            QFile file(root.filePath(name));
            if (!file.open(QIODevice::WriteOnly) || file.write(content) != content.size())
                qFatal("%s not put back", qPrintable(name));
        }
    }
    bool keepsTheFile() const
    {
        return files_.count(QFileInfo(common::OutcomeBook::nextRunFile()).fileName()) > 0;
    }

private:
    inline static const QStringList kKept = {QStringLiteral("unsettled-writes*")};
    std::map<QString, QByteArray> files_;
};

// Started again with the server back, the login is told what became of the
// save: stored, under a number the database holds (one document, nothing
// typed again); rolled back, with its new number to come, and the entry
// typed again is stored once.
void toldOnceAtTheStart(LostSave& lost, const QString& name, const Reached& reached, bool committed)
{
    const qsizetype from = lost.w.prompter.transcript().size();
    app::MainWindow again(lost.w.run->db, lost.w.prompter, lost.w.run->registry, [] {});
    again.tellWhatTheLastRunLeft();
    QStringList said = saidSince(lost.w.prompter, from);
    QVERIFY(!QFile::exists(common::OutcomeBook::nextRunFile()));
    QCOMPARE(said.size(), 1);
    QVERIFY2(said.first().contains(QStringLiteral("上次退出程序前")), qPrintable(said.first()));
    if (committed) {
        const StoredNumber stored = storedNumberTold(lost.w.t.db(), said, QRegularExpression(QStringLiteral("单据已保存为 (.+?)，")));
        QVERIFY2(said.first().contains(QStringLiteral("已经存入数据库")) && stored.held, qPrintable(said.first()));
        // A payment numbered within its contract is named by both.
        if (name == names::window::kContractPayments)
            QVERIFY2(stored.told.startsWith(QStringLiteral("FBHT240305901 序号 ")), qPrintable(said.first()));
        QCOMPARE(lost.added(), describe(reached.once));
        return;
    }
    QVERIFY2(said.first().contains(QStringLiteral("没有存入数据库")), qPrintable(said.first()));
    QCOMPARE(lost.added(), describe({}));
    lost.w.prompter.answerEveryQuestion(false, answerPickingFirst);
    lost.w.reopen(name);
    QVERIFY(lost.w.show() && startEntryToStore(lost.w, name));
    lost.command = savingCommands(*lost.w.window).first();
    said = lost.click();
    QVERIFY2(!saidAnyOf(said, kNotKnown + kStoredBefore), qPrintable(said.join(u'/')));
    QCOMPARE(lost.added(), describe(reached.once));
}

} // namespace

// What a lost answer leaves not known outlives the program: quitting asks,
// a program killed leaves it too, and the next run asks the server after
// the login and tells; and a notice never names a number another
// workstation may hold.
class KeptOutcomeTest : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void init() { QFile::remove(common::OutcomeBook::nextRunFile()); }
    void quitProgramIsToldWhatBecameOfTheSaveAtTheNextStart_data() { addEndOfProgramRows(); }
    void quitProgramIsToldWhatBecameOfTheSaveAtTheNextStart();
    void killedProgramIsToldWhatBecameOfTheSaveAtTheNextStart_data() { addEndOfProgramRows(); }
    void killedProgramIsToldWhatBecameOfTheSaveAtTheNextStart();
    void programStillRunningKeepsItsOwnOutcome();
    void numberAnotherWorkstationTookIsNeverNamedAsTheEntrys();
    void closedWindowsSaveIsToldOnceTheServerIsBack();
    void refreshOrQueryAfterALostSettleAsksFirst_data();
    void refreshOrQueryAfterALostSettleAsksFirst();
};

// The answer lost and the server away, the program is quit: the program
// asks once, in the outcome's words, the window closing on its way no more. Started again with the
// server back, the login is told what became of the save: stored, under a
// number the database holds (one document, nothing typed again); rolled
// back, with its new number to come, and the entry typed again is stored
// once.
void KeptOutcomeTest::quitProgramIsToldWhatBecameOfTheSaveAtTheNextStart()
{
    if (TestDb::backend() != platform::Backend::PostgreSQL)
        QSKIP("a commit on SQLite is a local call (KeptOutcomeTest_pg)");
    QFETCH(QString, name);
    QFETCH(bool, committed);
    const Reached reached = reachSavingWindow(name);
    QVERIFY2(reached.fault.isEmpty() && reached.skip.isEmpty(), qPrintable(reached.fault + reached.skip));
    LostSave lost(name);
    QVERIFY2(lost.saveAndLoseTheAnswer(name, committed ? LostSave::Loss::AnswerCut : LostSave::Loss::CommitDropped),
             qPrintable(lost.fault));

    bool ended = false;
    lost.w.prompter.answerEveryQuestion(true, answerPickingFirst);
    qsizetype from = lost.w.prompter.transcript().size();
    {
        app::MainWindow main(lost.w.run->db, lost.w.prompter, lost.w.run->registry, [&ended] { ended = true; });
        main.unloadAllWindows();
    }
    QStringList said = saidSince(lost.w.prompter, from);
    QVERIFY2(ended, qPrintable(name + QStringLiteral(": the program did not end; said ") + said.join(u'/')));
    QVERIFY2(saidAnyOf(said, {common::kEndWhileNotKnown.section(u'\n', 2, 2)}),
             qPrintable(name + QStringLiteral(": quitting asked: ") + said.join(u'/')));
    // Asked once, by the program: the window closing on its way asks nothing more of the same save.
    QVERIFY2(std::count_if(said.begin(), said.end(), [](const QString& line) { return saidAnyOf({line}, kNotKnown); }) == 1,
             qPrintable(name + QStringLiteral(": quitting asked: ") + said.join(u'/')));
    // A new entry's save drew its number: no document's yet, it is named by none.
    QVERIFY2(!saidAnyOf(said, {QStringLiteral("对单据")}),
             qPrintable(name + QStringLiteral(": quitting named a number the save drew: ") + said.join(u'/')));
    QVERIFY(QFile::exists(common::OutcomeBook::nextRunFile()));

    lost.w.proxy->comeUp();
    lost.w.startAgain();
    toldOnceAtTheStart(lost, name, reached, committed);
}

// The answer lost and the server away, the program is killed with the
// window open: nothing of it asks or ends. Started again with the server
// back, the login is told what became of the save, as after a quit.
void KeptOutcomeTest::killedProgramIsToldWhatBecameOfTheSaveAtTheNextStart()
{
    if (TestDb::backend() != platform::Backend::PostgreSQL)
        QSKIP("a commit on SQLite is a local call (KeptOutcomeTest_pg)");
    QFETCH(QString, name);
    QFETCH(bool, committed);
    const Reached reached = reachSavingWindow(name);
    QVERIFY2(reached.fault.isEmpty() && reached.skip.isEmpty(), qPrintable(reached.fault + reached.skip));
    LostSave lost(name);
    QVERIFY2(lost.saveAndLoseTheAnswer(name, committed ? LostSave::Loss::AnswerCut : LostSave::Loss::CommitDropped),
             qPrintable(lost.fault));
    const LeftByAKill left;
    QVERIFY2(left.keepsTheFile(), qPrintable(name + QStringLiteral(": a kill now leaves nothing for the next run")));

    lost.w.proxy->comeUp();
    lost.w.startAgain();
    left.putBack();
    toldOnceAtTheStart(lost, name, reached, committed);
}

// Another program started on the same data root while the first still
// holds a save not known leaves it to the first: it tells nothing of it,
// and a start once the first has ended does.
void KeptOutcomeTest::programStillRunningKeepsItsOwnOutcome()
{
    if (TestDb::backend() != platform::Backend::PostgreSQL)
        QSKIP("a commit on SQLite is a local call (KeptOutcomeTest_pg)");
    const QString name = names::window::kSupplierPayments;
    LostSave lost(name);
    QVERIFY2(lost.saveAndLoseTheAnswer(name), qPrintable(lost.fault));
    lost.w.proxy->comeUp();

    qsizetype from = lost.w.prompter.transcript().size();
    {
        ProgramRun beside(lost.w.t, nullptr, lost.w.session, lost.w.prompter);
        app::MainWindow second(beside.db, lost.w.prompter, beside.registry, [] {});
        second.tellWhatTheLastRunLeft();
    }
    QVERIFY2(saidSince(lost.w.prompter, from).isEmpty(), qPrintable(saidSince(lost.w.prompter, from).join(u'/')));
    QVERIFY(lost.w.window);

    lost.w.startAgain();
    from = lost.w.prompter.transcript().size();
    app::MainWindow again(lost.w.run->db, lost.w.prompter, lost.w.run->registry, [] {});
    again.tellWhatTheLastRunLeft();
    const QStringList said = saidSince(lost.w.prompter, from);
    QVERIFY2(said.size() == 1 && said.first().contains(QStringLiteral("已经存入数据库")), qPrintable(said.join(u'/')));
    QCOMPARE(lost.w.t->scalar(QStringLiteral("SELECT COUNT(*) FROM 供应商帐目明细")).toInt(), 1);
}

// The save's COMMIT never reaches the server, which rolls it back and frees
// the number it drew; another workstation then saves a payment and takes
// that number. What this workstation is told after (保存 while the server is
// away, and once it is back) never names that number as its own; found not
// stored, it says so and stores the payment under a new number.
void KeptOutcomeTest::numberAnotherWorkstationTookIsNeverNamedAsTheEntrys()
{
    if (TestDb::backend() != platform::Backend::PostgreSQL)
        QSKIP("a commit on SQLite is a local call (KeptOutcomeTest_pg)");
    const QString name = names::window::kSupplierPayments;
    LostSave lost(name);
    QVERIFY2(lost.saveAndLoseTheAnswer(name, LostSave::Loss::CommitDropped), qPrintable(lost.fault));
    QStringList said = lost.told;

    // The other workstation: straight to the server, a program of its own.
    app::WindowRegistry elsewhere;
    app::registerAllWindows(elsewhere, lost.w.prompter);
    app::WindowContext direct{lost.w.session, lost.w.t.db(), lost.w.prompter, nullptr};
    QPointer<QWidget> mine = elsewhere.create(name, direct);
    std::swap(lost.w.window, mine);
    QVERIFY(lost.w.show() && startEntryToStore(lost.w, name));
    clickAsAUser(savingCommands(*lost.w.window).first(), lost.w.prompter);
    dispose(lost.w.window);
    std::swap(lost.w.window, mine);
    const QStringList taken = lost.w.t->query(QStringLiteral("SELECT 工资编号 FROM 供应商帐目明细 ORDER BY 行ID")).texts();
    QCOMPARE(taken.size(), 1);
    const QString theirs = taken.first();

    said << lost.click();
    lost.w.proxy->comeUp();
    const QStringList back = lost.click();
    said << back;
    QVERIFY2(saidAnyOf(back, {common::kEarlierSaveNotStoredSavingAnew}), qPrintable(back.join(u'/')));
    const QStringList stored = lost.w.t->query(QStringLiteral("SELECT 工资编号 FROM 供应商帐目明细 ORDER BY 行ID")).texts();
    QCOMPARE(stored.size(), 2);
    QVERIFY(stored.at(1) != theirs);
    // Named only as another document's: the number 添加 showed, taken.
    for (const QString& line : said)
        QVERIFY2(!line.contains(theirs) || line.endsWith(common::kSavedUnderAnotherNumber.arg(stored.at(1), theirs)),
                 qPrintable(QStringLiteral("%1 is the other workstation's, yet told: %2").arg(theirs, line)));
}

// The payment window closed while its save is not known: once the
// connection is made again (any read of the program), the clerk is told
// that the payment went in, by the window, the hour and the number, once,
// with no window of its kind open.
void KeptOutcomeTest::closedWindowsSaveIsToldOnceTheServerIsBack()
{
    if (TestDb::backend() != platform::Backend::PostgreSQL)
        QSKIP("a commit on SQLite is a local call (KeptOutcomeTest_pg)");
    const QString name = names::window::kSupplierPayments;
    LostSave lost(name);
    QVERIFY2(lost.saveAndLoseTheAnswer(name), qPrintable(lost.fault));
    const QString caption = lost.w.window->windowTitle();
    lost.w.prompter.answerEveryQuestion(true, answerPickingFirst);
    lost.w.window->close();
    dispose(lost.w.window);
    const qsizetype from = lost.w.prompter.transcript().size();
    lost.w.proxy->comeUp();
    lost.w.run->db.ensureConnection();
    const auto told = [&] { return saidSince(lost.w.prompter, from); };
    QTRY_VERIFY_WITH_TIMEOUT(!told().isEmpty(), 5000);
    QTest::qWait(2 * common::OutcomeBook::kLookMs);
    QCOMPARE(told().size(), 1);
    const QString stored = lost.w.t->scalar(QStringLiteral("SELECT 工资编号 FROM 供应商帐目明细")).toString();
    QVERIFY2(told().first().contains(QStringLiteral("「%1」中 ").arg(caption))
                 && told().first().contains(QStringLiteral("已经存入数据库，单据已保存为 ") + stored),
             qPrintable(told().first()));
    QCOMPARE(lost.w.t->scalar(QStringLiteral("SELECT COUNT(*) FROM 供应商帐目明细")).toInt(), 1);
}

void KeptOutcomeTest::refreshOrQueryAfterALostSettleAsksFirst_data()
{
    QTest::addColumn<QString>("command");
    QTest::newRow("刷新") << QStringLiteral("刷新");
    QTest::newRow("查询") << QStringLiteral("查询");
}

// A settlement whose answer was lost, then 刷新 or 查询 in
// 供应商(无合同)结算管理: asked in the settlement's own words; 否 keeps the
// settlement on screen, 是 goes on with the command, asked once.
void KeptOutcomeTest::refreshOrQueryAfterALostSettleAsksFirst()
{
    if (TestDb::backend() != platform::Backend::PostgreSQL)
        QSKIP("a commit on SQLite is a local call (KeptOutcomeTest_pg)");
    QFETCH(QString, command);
    const QString name = names::window::kSupplierSettlements;
    LostSave lost(name);
    QVERIFY2(lost.saveAndLoseTheAnswer(name), qPrintable(lost.fault));
    const QList<QWidget*> found = commands(*lost.w.window, command);
    QCOMPARE(found.size(), 1);
    const QPointer<QWidget> button = found.first();
    const QString entry = common::entryPrint(*lost.w.window);
    const QString question = common::kLeavingSaveNotKnown.arg(command);

    lost.w.prompter.answerEveryQuestion(false, [](QDialog&) { return int(QDialog::Rejected); });
    qsizetype from = lost.w.prompter.transcript().size();
    clickAsAUser(button, lost.w.prompter);
    QStringList said = saidSince(lost.w.prompter, from);
    QVERIFY2(said.size() == 1 && said.first().endsWith(question), qPrintable(said.join(u'/')));
    QCOMPARE(common::entryPrint(*lost.w.window), entry);

    lost.w.prompter.answerEveryQuestion(true, [](QDialog&) { return int(QDialog::Rejected); });
    from = lost.w.prompter.transcript().size();
    clickAsAUser(button, lost.w.prompter);
    said = saidSince(lost.w.prompter, from);
    QVERIFY2(std::count_if(said.begin(), said.end(), [&](const QString& line) { return line.endsWith(question); }) == 1
                 && !saidAnyOf(said, {QStringLiteral("未保存")}),
             qPrintable(said.join(u'/')));
}

QUARROW_TEST(KeptOutcomeTest)
#include "window_sweep_test.moc"
