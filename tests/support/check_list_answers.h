#pragma once

// The site check list answered as its user answers it: shown, its first row
// ticked by a click, then 确定 (Cmd0). A list that never comes on the screen
// is refused, so the test fails where it waited for it.

#include "common/names.h"
#include "dialogs/check_list_dialog.h"
#include "scripted_prompter.h"
#include "user_input.h"

#include <QPushButton>
#include <QTableView>
#include <QTest>

inline void tickFirstRowWhenAsked(ScriptedPrompter& prompter)
{
    prompter.expectDialog(names::window::kCheckList, [](QDialog& dialog) {
        auto& list = static_cast<dialogs::CheckListDialog&>(dialog);
        list.show();
        if (!QTest::qWaitForWindowExposed(&list))
            return int(QDialog::Rejected);
        clickTick(list.list(), 0);
        QTest::mouseClick(list.findChild<QPushButton*>(QStringLiteral("Cmd0")), Qt::LeftButton);
        return list.result();
    });
}
