#pragma once

#include <QLocale>

namespace platform {

// The program speaks Chinese whatever locale the machine runs under:
// calendars, date pickers and number formats follow the default locale,
// which start-up sets once, before the first window.
inline void useChineseLocale()
{
    QLocale::setDefault(QLocale(QLocale::Chinese, QLocale::SimplifiedChineseScript, QLocale::China));
}

} // namespace platform
