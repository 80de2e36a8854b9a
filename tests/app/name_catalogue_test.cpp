/*
 * Flattens the tables that mention windows or controls by name and holds them against the name
 * catalogue and against windows that are really built. A small collector per table returns
 * References, and windowTables() maps a label to its collector so that one data-driven test runs
 * per label. handBackTargets() gathers, per window, the controls that get written into, and
 * reaches() tries them on a window created through the registry. The remaining tests compare
 * review labels and run the SQL of the review queues and reopen specs on a test database.
 */
#include "app/application.h"
#include "app/main_window_commands.h"
#include "common/names.h"
#include "common/session.h"
#include "dialogs/caller_window.h"
#include "dialogs/check_list_table.h"
#include "dialogs/document_finder_store.h"
#include "dialogs/pick_list_table.h"
#include "dialogs/material_pick_table.h"
#include "dialogs/query_conditions_store.h"
#include "dialogs/return_search_table.h"
#include "review/reopen_handlers.h"
#include "review/review_kinds.h"
#include "review/review_queues.h"
#include "ui/window_registry.h"
#include "scripted_prompter.h"
#include "test_db.h"
#include "test_registry.h"

#include <QPointer>
#include <QSet>
#include <QTest>
#include <functional>
#include <map>
#include <memory>
#include <vector>

// The tables that open windows by name or write into their controls hold
// each other to one catalogue: a misspelt name or a control a window does
// not have would otherwise fail only when a user reaches that corner.

namespace {

// Where a table names a window, for the failure message.
struct Reference {
    QString origin;
    QString window;
};

using References = std::vector<Reference>;

// One hand-back may serve several windows. A code that lists three gives three references with the
// same origin, so a bad name is reported with the code it stands under.
References checkListWindows()
{
    References out;
    for (const dialogs::CheckListHandBack& handBack : dialogs::checkListHandBacks())
        for (const QString& window : handBack.windows)
            out.push_back({QStringLiteral("code %1").arg(handBack.code), window});
    return out;
}

// Modes run from 0 to kPickListModeCount - 1, and the returned pointer is used without a check, so
// each mode in that range must have a spec.
References pickListWindows()
{
    References out;
    for (int mode = 0; mode < dialogs::kPickListModeCount; ++mode) {
        const dialogs::PickListSpec* spec = dialogs::pickListSpec(mode);
        // The add window is optional. An empty name means the mode has none, and collecting it
        // would report an empty string as an unknown window.
        if (!spec->addWindow.isEmpty())
            out.push_back({QStringLiteral("mode %1, 添加").arg(mode), spec->addWindow});
        for (const QString& window : spec->windows)
            out.push_back({QStringLiteral("mode %1").arg(mode), window});
    }
    return out;
}

References finderWindows()
{
    References out;
    for (const dialogs::FinderCode& code : dialogs::finderCodes())
        out.push_back({QStringLiteral("code %1").arg(code.code), code.window});
    return out;
}

References materialPickerWindows()
{
    References out;
    for (const dialogs::MaterialHandBack& handBack : dialogs::materialHandBacks())
        out.push_back({QStringLiteral("code %1").arg(handBack.code), handBack.window});
    return out;
}

References returnSearchWindows()
{
    References out;
    for (const dialogs::ReturnSearchCaller& caller : dialogs::returnSearchCallers())
        out.push_back({QStringLiteral("code %1").arg(caller.code), caller.window});
    return out;
}

References queryConditionWindows()
{
    References out;
    for (const dialogs::QueryCallerSpec& spec : dialogs::queryCallerSpecs())
        out.push_back({QStringLiteral("code %1").arg(spec.code), spec.window});
    return out;
}

References reviewQueueWindows()
{
    References out;
    for (const review::ReviewQueue& queue : review::reviewQueues())
        if (queue.type != review::QueueType::Rejected)
            out.push_back({queue.label, queue.window});
    return out;
}

References reopenWindows()
{
    References out;
    for (const review::ReopenSpec& spec : review::reopenSpecs())
        out.push_back({spec.label, spec.window});
    return out;
}

References mainCommandWindows()
{
    References out;
    // Only commands that open a window are collected; the window field of a command with another
    // action is not looked at.
    for (const app::MainCommand& command : app::mainCommands())
        if (command.action == app::CommandAction::Open)
            out.push_back({command.name, command.window});
    return out;
}

References registeredWindows()
{
    // Registration asks for a prompter, but no window is created here, so nothing is scripted on
    // it. The names are copied into the result and outlive both locals.
    ScriptedPrompter unused;
    app::WindowRegistry registry;
    app::registerAllWindows(registry, unused);
    References out;
    for (const QString& name : registry.names())
        out.push_back({QStringLiteral("registered"), name});
    return out;
}

const std::map<QString, std::function<References()>>& windowTables()
{
    // Built on the first call and kept. It stores the collectors, not their results, so a table is
    // read only when its own test row calls it. The keys double as row names and as the lookup key
    // in tablesNameOnlyCataloguedWindows().
    static const std::map<QString, std::function<References()>> tables = {
        {QStringLiteral("check list"), checkListWindows},
        {QStringLiteral("pick list"), pickListWindows},
        {QStringLiteral("material pickers"), materialPickerWindows},
        {QStringLiteral("document finder"), finderWindows},
        {QStringLiteral("query conditions"), queryConditionWindows},
        {QStringLiteral("return search"), returnSearchWindows},
        {QStringLiteral("review queues"), reviewQueueWindows},
        {QStringLiteral("reopened documents"), reopenWindows},
        {QStringLiteral("main window commands"), mainCommandWindows},
        {QStringLiteral("window registry"), registeredWindows},
    };
    return tables;
}

// A control a table writes into, and what it does there: the same calls the
// dialogs make, so a control of the wrong kind fails as well as a missing one.
struct Target {
    // Selects the call reaches() makes: set a text, append a grid row, show the control, or merely
    // find it by name for a button that gets hidden.
    enum class Use { Text, Grid, Shown, Hidden };
    QString origin;
    QString control;
    Use use;
};

void addTarget(std::map<QString, std::vector<Target>>& out, const QString& window, const QString& origin,
               const QString& control, Target::Use use)
{
    // The first target of a window creates its entry, so a window without an entry has nothing to
    // write into. Repeated controls are kept, because each origin that names a missing control
    // should appear in the failure message.
    out[window].push_back({origin, control, use});
}

// Turns the tables inside out, from "code to windows and controls" to "window to controls". A pick
// list mode with two windows and three controls adds six targets, three under each window.
std::map<QString, std::vector<Target>> handBackTargets()
{
    using Use = Target::Use;
    std::map<QString, std::vector<Target>> out;
    for (const dialogs::CheckListHandBack& handBack : dialogs::checkListHandBacks())
        for (const QString& window : handBack.windows)
            addTarget(out, window, QStringLiteral("check list code %1").arg(handBack.code), handBack.control,
                      handBack.intoGrid ? Use::Grid : Use::Text);
    for (int mode = 0; mode < dialogs::kPickListModeCount; ++mode) {
        const dialogs::PickListSpec* spec = dialogs::pickListSpec(mode);
        for (const QString& window : spec->windows)
            for (const QString& control : spec->controls)
                addTarget(out, window, QStringLiteral("pick list mode %1").arg(mode), control, Use::Text);
    }
    for (const dialogs::QueryCallerSpec& spec : dialogs::queryCallerSpecs()) {
        const QString origin = QStringLiteral("query conditions code %1").arg(spec.code);
        // Results land either in the named entry boxes, one target per box, or as rows in the
        // single grid. The controls shown afterwards are added for both cases.
        if (spec.landing == dialogs::QueryLanding::EntryBoxes) {
            for (const QString& box : spec.entryBoxes)
                addTarget(out, spec.window, origin, box, Use::Text);
        } else {
            addTarget(out, spec.window, origin, spec.grid, Use::Grid);
        }
        for (const QString& control : spec.shownAfter)
            addTarget(out, spec.window, origin, control, Use::Shown);
    }
    for (const review::ReopenSpec& spec : review::reopenSpecs()) {
        if (spec.windowFillsList)
            continue;   // the window's own loader fills it: nothing is written from outside
        const QString origin = QStringLiteral("reopening ") + spec.label;
        // Only the control name, the first half of the pair, matters here: reaches() writes an
        // empty text and not the preset value.
        for (const auto& preset : spec.presets)
            addTarget(out, spec.window, origin, preset.first, Use::Text);
        addTarget(out, spec.window, origin, spec.list, Use::Grid);
        // Clearing a control is tried as writing an empty text, so a cleared control has to accept
        // setText() just as a preset one does.
        for (const QString& control : spec.clearedControls)
            addTarget(out, spec.window, origin, control, Use::Text);
        for (const QString& control : spec.shownControls)
            addTarget(out, spec.window, origin, control, Use::Shown);
    }
    for (const app::MainCommand& command : app::mainCommands())
        for (const QString& control : command.profile.hiddenButtons)
            addTarget(out, command.window, QStringLiteral("command ") + command.name, control, Use::Hidden);
    return out;
}

// Goes through WidgetCallerWindow and returns its answer, so the window is really changed: rows
// added and controls shown for one target are still there when the next one is tried.
bool reaches(QWidget& window, const Target& target)
{
    dialogs::WidgetCallerWindow caller(window);
    switch (target.use) {
    case Target::Use::Text: return caller.setText(target.control, QString());
    // One cell is enough, since the test looks only at whether the grid took the row.
    case Target::Use::Grid: return caller.appendGridRow(target.control, {QStringLiteral("1")});
    case Target::Use::Shown: return caller.showControl(target.control);
    case Target::Use::Hidden: return window.findChild<QWidget*>(target.control) != nullptr;
    }
    // Reached only if use holds a value outside the enum. The switch has no default, which lets a
    // compiler warn when a new use is added without a case.
    return false;
}

// The superuser at one site: every window opens for him, and every list
// statement carries a scope with one bound site.
common::Session superuser()
{
    common::Session session;
    session.personId = QStringLiteral("010001");
    session.personName = common::Session::kSuperuserName;
    // A '1' in each of the 166 positions, so no function is withheld.
    session.functionList = QString(166, u'1');
    session.sites = {QStringLiteral("一号工地")};
    session.stores = {1};
    return session;
}

} // namespace

// Qt Test pairs each slot ending in _data with the slot of the same name and runs the latter once
// per row. The tests share no members: each builds the registry, session or database it needs.
class NameCatalogueTest : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void catalogueNamesEachWindowAndKindOnce();
    void tablesNameOnlyCataloguedWindows_data();
    void tablesNameOnlyCataloguedWindows();
    void reviewKindsAndReopenedQueuesAgree();
    void registeredWindowsCarryTheirNameAndHandBackControls_data();
    void registeredWindowsCarryTheirNameAndHandBackControls();
    void reviewQueueStatementsRun();
    void reopenStatementsRun();
};

void NameCatalogueTest::catalogueNamesEachWindowAndKindOnce()
{
    // Taking the address works because all() returns a reference to a list that lives on, not a
    // temporary.
    for (const QStringList* list : {&names::window::all(), &names::review_kind::all()}) {
        QStringList repeated;
        QSet<QString> seen;
        for (const QString& name : *list) {
            QVERIFY(!name.isEmpty());
            // Repeats are collected instead of failing at the first one, so a single run names
            // them all. A name that occurs three times is listed twice.
            if (seen.contains(name))
                repeated << name;
            seen.insert(name);
        }
        QVERIFY2(repeated.isEmpty(), qPrintable(QStringLiteral("named twice: ") + repeated.join(QStringLiteral(", "))));
    }
}

void NameCatalogueTest::tablesNameOnlyCataloguedWindows_data()
{
    QTest::addColumn<QString>("table");
    // The collectors are not called while rows are made; an empty or wrong table therefore fails
    // in the row that carries its label.
    for (const auto& [table, references] : windowTables())
        QTest::newRow(table.toUtf8().constData()) << table;
}

void NameCatalogueTest::tablesNameOnlyCataloguedWindows()
{
    QFETCH(QString, table);
    // begin() and end() come from two separate calls, which is valid only while all() returns the
    // same list each time. Returned by value, the iterators would belong to two different
    // temporaries.
    const QSet<QString> catalogue(names::window::all().begin(), names::window::all().end());
    const References references = windowTables().at(table)();
    // An empty table would leave the loop below nothing to compare and pass, so it counts as a
    // failure.
    QVERIFY(!references.empty());
    QStringList unknown;
    for (const Reference& reference : references)
        if (!catalogue.contains(reference.window))
            unknown << reference.origin + QStringLiteral(": \"") + reference.window + u'"';
    QVERIFY2(unknown.isEmpty(), qPrintable(QStringLiteral("not in the catalogue: ") + unknown.join(QStringLiteral("; "))));
}

// The review service finds a kind by its name and the review centre finds
// how to reopen a rejected document by its queue's label: both must match.
void NameCatalogueTest::reviewKindsAndReopenedQueuesAgree()
{
    // The comparison covers order as well as content: both lists must hold the same kinds in the
    // same sequence.
    QCOMPARE(review::reviewKindNames(), names::review_kind::all());

    // The check runs from spec to queue: each reopen spec needs a rejected queue with its label,
    // while a rejected queue without a spec is not reported.
    QSet<QString> rejectedQueues;
    for (const review::ReviewQueue& queue : review::reviewQueues())
        if (queue.type == review::QueueType::Rejected)
            rejectedQueues.insert(queue.label);
    QStringList unknown;
    for (const review::ReopenSpec& spec : review::reopenSpecs())
        if (!rejectedQueues.contains(spec.label))
            unknown << spec.label;
    QVERIFY2(unknown.isEmpty(), qPrintable(QStringLiteral("no such rejected queue: ") + unknown.join(QStringLiteral(", "))));
}

void NameCatalogueTest::registeredWindowsCarryTheirNameAndHandBackControls_data()
{
    QTest::addColumn<QString>("window");
    // The registry behind these names is gone once the rows exist; the test registers the windows
    // anew for each row.
    for (const Reference& registered : registeredWindows())
        QTest::newRow(registered.window.toUtf8().constData()) << registered.window;
}

void NameCatalogueTest::registeredWindowsCarryTheirNameAndHandBackControls()
{
    QFETCH(QString, window);
    TestDb t(TestDb::Content::Seeded);
    common::Session session = superuser();
    ScriptedPrompter prompter;
    app::WindowRegistry registry;
    app::registerAllWindows(registry, prompter);
    app::WindowContext context{session, t.db(), prompter, nullptr};
    // Declared after the database, session, prompter and registry, and so destroyed before them.
    // The window must not outlive what its context refers to.
    std::unique_ptr<QWidget> built(registry.create(window, context));
    // When create() returns null, the reason is most likely in what the window told the user, so
    // the prompter's transcript becomes the failure message.
    QVERIFY2(built, qPrintable(prompter.transcript().join(QStringLiteral(" / "))));

    // The hand-back tables and findOpenWindow find a window by this name.
    QCOMPARE(built->objectName(), window);
    const auto targets = handBackTargets();
    const auto found = targets.find(window);
    // No table writes into this window, so carrying the right name is all that is asked of it.
    if (found == targets.end())
        return;
    QStringList missing;
    for (const Target& target : found->second)
        if (!reaches(*built, target))
            missing << target.origin + QStringLiteral(": ") + target.control;
    QVERIFY2(missing.isEmpty(), qPrintable(QStringLiteral("cannot write into: ") + missing.join(QStringLiteral("; "))));
}

// The review centre passes over a queue whose statement fails (a table not
// built yet): here every queue over a table of the schema has to run.
void NameCatalogueTest::reviewQueueStatementsRun()
{
    TestDb t;
    const common::Session session = superuser();
    QStringList failed;
    QStringList ran;
    for (const review::ReviewQueue& queue : review::reviewQueues()) {
        if (!t->tableExists(queue.table))
            continue;
        const review::QueueStatement statement = review::queueStatement(queue, session);
        try {
            // The rows are not examined: the statement only has to be accepted with the parameters
            // built for this session.
            t->query(statement.sql, statement.params);
            ran << queue.label;
        } catch (const platform::DbError& e) {
            // A database error is noted and the loop goes on, so one run lists all failing queues
            // with their messages.
            failed << queue.label + QStringLiteral(": ") + e.text();
        }
    }
    // If no queue's table were found, every queue would be skipped and the failure list would be
    // empty too. This keeps such a run from passing.
    QVERIFY(!ran.isEmpty());
    QVERIFY2(failed.isEmpty(), qPrintable(failed.join(u'\n')));
}

// Reopening treats a statement that fails as "not found": the same check
// for every kind whose table the schema has.
void NameCatalogueTest::reopenStatementsRun()
{
    TestDb t;
    QStringList failed;
    QStringList ran;
    for (const review::ReopenSpec& spec : review::reopenSpecs()) {
        // Takes the text after the last " from " as the table name: "select a, b from t " gives
        // "t". The spec's SQL must therefore write it in lower case and end with the table name;
        // with anything more behind it, the text matches no table and the spec is skipped.
        const QString table = spec.sql.section(QStringLiteral(" from "), -1).trimmed();
        if (!t->tableExists(table))
            continue;
        // The two key values need not exist in the table, because an empty result counts as a
        // successful run.
        const auto statement = review::reopenStatement(spec, QStringLiteral("X001"), QStringLiteral("1"));
        QVERIFY(statement.has_value());
        try {
            t->query(statement->sql, statement->params);
            ran << spec.label;
        } catch (const platform::DbError& e) {
            failed << spec.label + QStringLiteral(": ") + e.text();
        }
    }
    // Guards against a run in which every spec was skipped, as in reviewQueueStatementsRun().
    QVERIFY(!ran.isEmpty());
    QVERIFY2(failed.isEmpty(), qPrintable(failed.join(u'\n')));
}

// The .moc include that follows is needed because the Q_OBJECT class is defined in a .cpp file;
// without it the meta-object code would be missing at link time.
QUARROW_TEST(NameCatalogueTest)
#include "name_catalogue_test.moc"
