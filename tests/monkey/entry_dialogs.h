#pragma once

// The dialogs a window opens while its user starts or fills an entry,
// answered as he answers them. The sweeps that walk every window share
// these: the site check list and a site log's day for any entry; the pick
// lists (a supplier, a site, a site's employees) and the material
// pickers for the sweeps that fill an entry's lines and figures.

#include "common/names.h"
#include "dialogs/material_picker_dialog.h"
#include "dialogs/pick_list_dialog.h"
#include "user_input.h"
#include "window_driving.h"

#include <QAbstractItemView>
#include <QDate>
#include <QDialog>
#include <QLineEdit>
#include <QPointer>
#include <QTableView>
#include <QTreeWidget>

namespace entry_dialogs {

// The password the sweeps' fixture sets for a guarded action, and what
// they type where a window hides what is typed (a password of its own).
inline const QString kSweepPassword = QStringLiteral("sweep123");

// A prompt for an operation password: the fixture's typed into its box, Enter.
inline int answerPasswordPrompt(QDialog& dialog)
{
    driving::showDialog(dialog);
    auto* box = dialog.findChild<QLineEdit*>();
    if (!box)
        return int(QDialog::Rejected);
    box->setFocus(Qt::TabFocusReason);
    QTest::keyClicks(box, kSweepPassword);
    QTest::keyClick(box, Qt::Key_Return);
    return dialog.result();
}

// The site check list: its first row ticked, 确定; a site log's day: its
// site ticked, today's date; an operation password's prompt: the
// fixture's password. Any other dialog is closed.
inline int answerEntryDialog(QDialog& dialog)
{
    if (dialog.objectName() == names::window::kCheckList) {
        driving::showDialog(dialog);
        clickTick(driving::child<QAbstractItemView>(dialog, "List"), 0);
        driving::click(dialog, "Cmd0");
        return int(QDialog::Accepted);
    }
    if (dialog.objectName() == names::window::kOperationPasswordPrompt)
        return answerPasswordPrompt(dialog);
    if (dialog.objectName() == names::window::kSiteLogDialog) {
        driving::showDialog(dialog);
        driving::click(dialog, "cmdgd");
        driving::typeText(dialog, "TxtRq", QDate::currentDate().toString(Qt::ISODate));
        driving::click(dialog, "Cmd0");
        return dialog.result();
    }
    return int(QDialog::Rejected);
}

// The row of a list that names one of the sweeps' partners (the fixture's
// supplier and site, and its works contract's party B, every_window.h),
// else its first.
inline int partnerRow(const QAbstractItemModel& model)
{
    static const QStringList partners = {QStringLiteral("宏达建材"), QStringLiteral("一号工地"), QStringLiteral("宏达劳务")};
    for (int r = 0; r < model.rowCount(); ++r)
        for (int c = 0; c < model.columnCount(); ++c)
            if (partners.contains(model.index(r, c).data().toString().trimmed()))
                return r;
    return 0;
}

// The single-choice pick list: the partner's row clicked, 确定.
inline int pickFirstListed(QDialog& dialog)
{
    driving::showDialog(dialog);
    QTableView* grid = static_cast<dialogs::PickListDialog&>(dialog).grid();
    if (!grid->model() || grid->model()->rowCount() == 0)
        return int(QDialog::Rejected);
    const QModelIndex first = grid->model()->index(partnerRow(*grid->model()), std::min(1, grid->model()->columnCount() - 1));
    grid->scrollTo(first);
    QTest::mouseClick(grid->viewport(), Qt::LeftButton, {}, grid->visualRect(first).center());
    driving::click(dialog, "cmd1");
    return dialog.result();
}

// A material picker: the first node of its tree that lists a material
// (none for the plain picker, which lists at once), that material ticked,
// 确定, then 退出.
inline int pickFirstMaterial(QDialog& dialog)
{
    driving::showDialog(dialog);
    QPointer<QDialog> alive(&dialog);
    auto* list = dialog.findChild<QTableView*>(QStringLiteral("List"));
    auto listed = [&] { return list && list->model() && list->model()->rowCount() > 0; };
    if (auto* tree = dialog.findChild<QTreeWidget*>(QStringLiteral("Tree")))
        for (QTreeWidgetItemIterator node(tree); *node && alive && !listed(); ++node) {
            tree->scrollToItem(*node);
            QTest::mouseClick(tree->viewport(), Qt::LeftButton, {}, tree->visualItemRect(*node).center());
        }
    if (alive && listed()) {
        clickTick(list, 0);
        driving::click(dialog, "Cmd0");
    }
    if (alive)
        driving::click(dialog, "Cmd1");
    return int(QDialog::Rejected);
}

// What the entry sweeps answer: the entry's own dialogs as above, a pick
// list's first row, a material picker's first material.
inline int answerPickingFirst(QDialog& dialog)
{
    const QString name = dialog.objectName();
    if (name == dialogs::PickListDialog::kName)
        return pickFirstListed(dialog);
    if (name == dialogs::MaterialPickerDialog::kTreeName || name == dialogs::MaterialPickerDialog::kPlainName)
        return pickFirstMaterial(dialog);
    return answerEntryDialog(dialog);
}

} // namespace entry_dialogs
