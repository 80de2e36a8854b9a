#pragma once

// The first start of an empty data root as a customer who joins another
// database answers it: the superuser's dialog, its button to the connection
// settings window (which `fill` fills before 确定), then, on the database
// the program connects to at once, the superuser made there.

#include "common/names.h"
#include "scripted_prompter.h"
#include "window_driving.h"

#include <functional>

// The superuser's dialog answered with a password typed twice, and the
// number to log in with told.
inline void expectFirstSuperuser(ScriptedPrompter& prompter)
{
    using namespace driving;
    prompter.expectDialog(names::window::kFirstRun, [](QDialog& dialog) {
        showDialog(dialog);
        QTest::keyClicks(child<QLineEdit>(dialog, "TxtPassword"), "secret");
        QTest::keyClicks(child<QLineEdit>(dialog, "TxtRepeat"), "secret");
        click(dialog, "CmdOk");
        return dialog.result();
    });
    prompter.expectInform("010001");
}

inline void expectFirstStartJoining(ScriptedPrompter& prompter, std::function<void(QDialog&)> fill)
{
    using namespace driving;
    prompter.expectDialog(names::window::kFirstRun, [](QDialog& dialog) {
        showDialog(dialog);
        click(dialog, "CmdServer");
        return dialog.result();
    });
    prompter.expectDialog(names::window::kConnectionSettings, [fill = std::move(fill)](QDialog& dialog) {
        showDialog(dialog);
        fill(dialog);
        click(dialog, "Command1");
        return dialog.result();
    });
    expectFirstSuperuser(prompter);
}
