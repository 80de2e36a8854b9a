/*
 * Shows a progress strip over a window during a long walk and holds back user input until the walk
 * is done. The walk calls the function from progress() at each step, which updates the bar and
 * runs the event loop. Events handled there pass through eventFilter(), which is installed on the
 * whole application. The cancel button and a close of the window both set cancelled_, which the
 * next step returns as false.
 */
#include "platform/walk_progress.h"

#include <QCoreApplication>
#include <QEvent>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>

namespace platform {

namespace {

bool isUserInput(QEvent::Type type)
{
    switch (type) {
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonRelease:
    case QEvent::MouseButtonDblClick:
    case QEvent::KeyPress:
    case QEvent::KeyRelease:
    case QEvent::ShortcutOverride:
    case QEvent::Wheel:
    case QEvent::ContextMenu:
        return true;
    default:
        return false;
    }
}

} // namespace

WalkProgress::WalkProgress(QWidget* window, Holds holds)
    : window_(window)
    , strip_(new QFrame(window))
    , steps_(new QLabel)
    , bar_(new QProgressBar)
    , cancel_(new QPushButton(kCancel))
    , holds_(holds)
{
    strip_->setObjectName(kName);
    strip_->setFrameShape(QFrame::StyledPanel);
    strip_->setAutoFillBackground(true);
    auto* layout = new QHBoxLayout(strip_);
    steps_->setObjectName(QStringLiteral("LblSteps"));
    steps_->hide();
    layout->addWidget(steps_);
    layout->addWidget(bar_, 1);
    layout->addWidget(cancel_);
    // An equal minimum and maximum make QProgressBar show a busy indicator, which lasts until a
    // step reports a total other than 0.
    bar_->setRange(0, 0);
    connect(cancel_, &QPushButton::clicked, this, [this] { cancelled_ = true; });
    place();
    strip_->show();
    strip_->raise();
    QCoreApplication::instance()->installEventFilter(this);
}

WalkProgress::~WalkProgress()
{
    QCoreApplication::instance()->removeEventFilter(this);
    // The layout made the label, bar and button children of the strip, so they go with it.
    delete strip_;
}

// Centred over the foot of the window, half its width.
void WalkProgress::place()
{
    // A window 1000 wide gets a strip of 500 at x 250; one 400 wide gets the minimum of 240 at x
    // 80.
    const int width = qMax(240, window_->width() / 2);
    const int height = strip_->sizeHint().height();
    strip_->setGeometry((window_->width() - width) / 2, window_->height() - height - 8, width, height);
}

void WalkProgress::sayStepsAs(StepsText text)
{
    stepsText_ = std::move(text);
    bar_->setTextVisible(!stepsText_);
    steps_->setVisible(bool(stepsText_));
    place();
}

Progress WalkProgress::progress()
{
    return [this](int done, int total) {
        if (bar_->maximum() != total)
            bar_->setMaximum(total);
        bar_->setValue(done);
        if (stepsText_)
            steps_->setText(stepsText_(done, total));
        // Without this a click on the button would not be handled while the walk runs, so
        // cancelled_ must be read after it. The function captures this and must not be called once
        // the object is gone.
        QCoreApplication::processEvents();
        return !cancelled_;
    };
}

// The window's own input waits for the walk, but for 取消; a close asked
// for meanwhile stops the walk instead.
bool WalkProgress::eventFilter(QObject* watched, QEvent* event)
{
    auto* widget = qobject_cast<QWidget*>(watched);
    if (!widget || (holds_ == Holds::Window && widget->window() != window_))
        return false;
    if (event->type() == QEvent::Close && widget == window_) {
        cancelled_ = true;
        // A close event starts out accepted, so swallowing it without this would still let the
        // window close.
        event->ignore();
        return true;
    }
    // Another window closed meanwhile would ask and save as it goes.
    if (event->type() == QEvent::Close && widget->isWindow()) {
        event->ignore();
        return true;
    }
    return isUserInput(event->type()) && widget != cancel_;
}

} // namespace platform
