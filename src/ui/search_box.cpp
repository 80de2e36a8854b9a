/*
 * Any change of the text, by code too, restarts one single-shot timer, so searchRequested comes
 * once, kDelayMs after the last change; cancelPending stops that timer.
 */
#include "ui/search_box.h"

#include <QTimer>

namespace common {

SearchBox::SearchBox(const QString& objectName, QWidget* parent)
    : QLineEdit(parent)
    , delay_(new QTimer(this))
{
    setObjectName(objectName);
    delay_->setSingleShot(true);
    delay_->setInterval(kDelayMs);
    connect(delay_, &QTimer::timeout, this, &SearchBox::searchRequested);
    connect(this, &QLineEdit::textChanged, delay_, qOverload<>(&QTimer::start));
}

void SearchBox::cancelPending()
{
    delay_->stop();
}

} // namespace common
