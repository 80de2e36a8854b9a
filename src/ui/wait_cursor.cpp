/*
 * Pushes a cursor onto Qt's override stack when built and pops it when destroyed.
 */
#include "ui/wait_cursor.h"

#include <QGuiApplication>

namespace common {

WaitCursor::WaitCursor(Kind kind)
{
    QGuiApplication::setOverrideCursor(kind == Kind::Busy ? Qt::BusyCursor : Qt::WaitCursor);
}

WaitCursor::~WaitCursor()
{
    QGuiApplication::restoreOverrideCursor();
}

} // namespace common
