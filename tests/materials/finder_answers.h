#pragma once

#include "common/session.h"
#include "dialogs/document_finder_dialog.h"
#include "ui/window_registry.h"

#include <QDialog>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>

#include <functional>

// The real finder over a receipt window, on the test's database.
inline dialogs::DocumentFinder finderOver(platform::Db& db, common::Session& session, platform::Prompter& prompter)
{
    return [&db, &session, &prompter](QWidget& window, const dialogs::FinderTarget& target) {
        app::WindowContext context{session, db, prompter, &window};
        dialogs::DocumentFinderDialog::find(context, target, nullptr);
    };
}

// Answers the finder: types the dates by keys, then 确定 (a bad date keeps
// it open: then 退出).
inline std::function<int(QDialog&)> searchBetween(const QString& start, const QString& end)
{
    return [start, end](QDialog& finder) {
        finder.show();
        QTest::keyClicks(finder.findChild<QLineEdit*>("Txt1"), start);
        QTest::keyClicks(finder.findChild<QLineEdit*>("Txt2"), end);
        QTest::mouseClick(finder.findChild<QPushButton*>("Cmd0"), Qt::LeftButton);
        if (finder.isVisible())
            QTest::mouseClick(finder.findChild<QPushButton*>("Cmd2"), Qt::LeftButton);
        return finder.result();
    };
}
