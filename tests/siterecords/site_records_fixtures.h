#pragma once

// What the window tests of site records share: the user, his one site and
// the check list's answer that picks it.

#include "common/session.h"
#include "window_driving.h"

#include <QTableView>

namespace fx {

inline const QString kSite = QStringLiteral("一号工地");
inline const QString kUser = QStringLiteral("张三");

inline common::Session userOf(const QString& name)
{
    common::Session s;
    s.personId = QStringLiteral("7");
    s.personName = name;
    s.functionList = QString(300, u'1');
    s.sites = {kSite};
    return s;
}

inline int tickFirstListed(QDialog& dialog)
{
    driving::showDialog(dialog);
    clickTick(driving::child<QTableView>(dialog, "List"), 0);
    driving::click(dialog, "Cmd0");
    return int(QDialog::Accepted);
}

} // namespace fx
