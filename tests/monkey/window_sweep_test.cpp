#include "app/application.h"
#include "every_window.h"
#include "scripted_prompter.h"
#include "test_db.h"
#include "test_registry.h"
#include "ui/window_registry.h"

#include <QAbstractItemView>
#include <QAbstractSpinBox>
#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QDialog>
#include <QDir>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPushButton>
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

bool typable(QWidget* widget, const QWidget& window)
{
    if (!widget->isVisibleTo(&window) || !widget->isEnabled() || widget->focusPolicy() == Qt::NoFocus)
        return false;
    for (QWidget* up = widget->parentWidget(); up && up != &window; up = up->parentWidget())
        if (qobject_cast<QAbstractSpinBox*>(up) || qobject_cast<QAbstractItemView*>(up))
            return false;   // a date box's text or a grid's floating editor
    if (auto* box = qobject_cast<QLineEdit*>(widget))
        return !box->isReadOnly() && box->echoMode() == QLineEdit::Normal;
    if (auto* edit = qobject_cast<QPlainTextEdit*>(widget))
        return !edit->isReadOnly();
    if (auto* edit = qobject_cast<QTextEdit*>(widget))
        return !edit->isReadOnly();
    return false;
}

// The first field, in the order Tab walks them, that takes typed text.
QWidget* firstEditableField(QWidget& window)
{
    QList<QWidget*> fields;
    for (QWidget* widget : window.findChildren<QWidget*>())
        if (typable(widget, window))
            fields << widget;
    for (QWidget* w = window.nextInFocusChain(); w && w != &window; w = w->nextInFocusChain()) {
        QWidget* target = w;
        if (auto* combo = qobject_cast<QComboBox*>(w); combo && combo->lineEdit())
            target = combo->lineEdit();
        if (fields.contains(target))
            return target;
    }
    return fields.value(0);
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

void dispose(QPointer<QWidget>& window)
{
    if (window) {
        window->hide();
        delete window.data();
    }
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

} // namespace

class WindowSweepTest : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void escAndCloseAskBeforeAnEntryIsDropped_data() { everyWindow(); }
    void escAndCloseAskBeforeAnEntryIsDropped();

private:
    static void everyWindow();
};

// One row per registered window.
void WindowSweepTest::everyWindow()
{
    QTest::addColumn<QString>("name");
    ScriptedPrompter unused;
    app::WindowRegistry registry;
    app::registerAllWindows(registry, unused);
    for (const QString& name : registry.names())
        QTest::newRow(name.toUtf8().constData()) << name;
}

// A window that can save what is typed into it (添加 pressed where it has
// one) asks before Esc or its close button drops the text; No keeps it.
void WindowSweepTest::escAndCloseAskBeforeAnEntryIsDropped()
{
    QFETCH(QString, name);
    TestDb t(TestDb::Content::Seeded);
    common::Session session = every_window::logInSuperuser(t.db());
    QTemporaryDir scratch;
    const QString oldCurrent = QDir::currentPath();
    QDir::setCurrent(scratch.path());
    ScriptedPrompter prompter;
    prompter.answerEveryQuestion(false);
    app::WindowRegistry registry;
    app::registerAllWindows(registry, prompter);
    app::WindowContext context{session, t.db(), prompter, nullptr};
    QPointer<QWidget> window = registry.create(name, context);
    if (!window) {
        QDir::setCurrent(oldCurrent);
        QSKIP("the window does not open for the superuser");
    }
    window->show();
    QVERIFY(QTest::qWaitForWindowExposed(window));
    QApplication::setActiveWindow(window);
    if (const QList<QWidget*> add = commands(*window, QStringLiteral("添加")); !add.isEmpty())
        QTest::mouseClick(add.first(), Qt::LeftButton);
    QWidget* field = window ? firstEditableField(*window) : nullptr;
    if (field) {
        field->setFocus(Qt::TabFocusReason);
        QTest::keyClicks(field, QStringLiteral("12"));
    }
    if (!window || !field || commands(*window, QStringLiteral("保存")).isEmpty()) {
        dispose(window);
        QDir::setCurrent(oldCurrent);
        QSKIP("nothing typed can be saved here");
    }
    const QString typed = fieldText(field);
    const QString where = name + u' ' + field->objectName();

    qsizetype from = prompter.transcript().size();
    QTest::keyClick(field, Qt::Key_Escape);
    QVERIFY2(window && window->isVisible(), qPrintable(where + QStringLiteral(": Esc dropped the entry")));
    QVERIFY2(asksAboutTheEntry(saidSince(prompter, from)),
             qPrintable(where + QStringLiteral(": Esc, no question; said: ") + saidSince(prompter, from).join(u'/')));
    QCOMPARE(fieldText(field), typed);

    from = prompter.transcript().size();
    window->close();
    QVERIFY2(window && window->isVisible(), qPrintable(where + QStringLiteral(": closing dropped the entry")));
    QVERIFY2(asksAboutTheEntry(saidSince(prompter, from)),
             qPrintable(where + QStringLiteral(": close, no question; said: ") + saidSince(prompter, from).join(u'/')));
    QCOMPARE(fieldText(field), typed);
    dispose(window);
    QDir::setCurrent(oldCurrent);
}

QUARROW_TEST(WindowSweepTest)
#include "window_sweep_test.moc"
