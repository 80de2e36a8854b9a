#pragma once

#include "scripted_prompter.h"

#include <QApplication>
#include <QDialog>
#include <QLineEdit>
#include <QTest>
#include <QTimer>

// A ScriptedPrompter whose messages and questions behave as real message
// boxes do: each opens a window of its own that takes the focus and runs its
// own event loop (deferred deletes included) before it answers. What a
// window does around a message then happens in the test as it does for a
// user.
class ModalPrompter : public ScriptedPrompter {
public:
    void inform(const QString& title, const QString& text, platform::MessageIcon icon) override
    {
        runBox();
        ScriptedPrompter::inform(title, text, icon);
    }

    bool ask(const QString& title, const QString& text, platform::MessageIcon icon) override
    {
        runBox();
        return ScriptedPrompter::ask(title, text, icon);
    }

    platform::Answer askYesNoCancel(const QString& title, const QString& text) override
    {
        runBox();
        return ScriptedPrompter::askYesNoCancel(title, text);
    }

    // A modal dialog, once closed, gives the activation back to the window
    // it was over, as the desktop does.
    int runDialog(QDialog& dialog) override
    {
        QWidget* before = QApplication::activeWindow();
        const int result = ScriptedPrompter::runDialog(dialog);
        dialog.hide();
        reactivate(before);
        return result;
    }

private:
    static void reactivate(QWidget* window)
    {
        if (!window)
            return;
        window->activateWindow();
        // A window hidden meanwhile is never reported active: waiting for it
        // would only spend the whole timeout.
        if (window->isVisible())
            (void)QTest::qWaitForWindowActive(window);
    }

    static void runBox()
    {
        QWidget* before = QApplication::activeWindow();
        QDialog box;
        box.setObjectName(QStringLiteral("messageBoxStandIn"));
        new QLineEdit(&box);   // something that takes the focus, as the box's button does
        // Offscreen, activation may never be reported (another modal window
        // holds it): the box closes either way, after a moment rather than
        // the whole default timeout.
        QTimer::singleShot(0, &box, [&box] {
            (void)QTest::qWaitForWindowActive(&box, 1000);
            box.accept();
        });
        box.exec();
        reactivate(before);
    }
};
