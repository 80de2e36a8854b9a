/*
 * Puts up the windows seen while the program starts and keeps them painted while the interface
 * thread is busy. The cover holds one picture widget, which draws either the picture file or a
 * built-in gradient. The loading dialog runs its own bar once shown and then accepts itself,
 * whereas the schema window's bar is moved from outside, through the callback that progress()
 * returns. Both dialogs pump the event queue by hand, as nothing would be repainted during their
 * work otherwise.
 */
#include "app/splash_windows.h"

#include "common/names.h"
#include "platform/paths.h"

#include <QApplication>
#include <QGuiApplication>
#include <QLabel>
#include <QPaintEvent>
#include <QLinearGradient>
#include <QPainter>
#include <QProgressBar>
#include <QScreen>
#include <QTimer>
#include <QVBoxLayout>

namespace app {

namespace {

void paintBuiltInCover(QPainter& painter, const QRect& area)
{
    QLinearGradient gradient(0, 0, 0, area.height());
    gradient.setColorAt(0, QColor(32, 74, 135));
    gradient.setColorAt(1, QColor(12, 30, 60));
    painter.fillRect(area, gradient);
    painter.setPen(Qt::white);
    QFont font = painter.font();
    font.setPointSize(36);
    painter.setFont(font);
    painter.drawText(area, Qt::AlignCenter, QStringLiteral("Quarrow管理系统"));
}

} // namespace

CoverPicture::CoverPicture(QWidget* parent)
    : QWidget(parent)
{
    setObjectName(QStringLiteral("Picture1"));
    // Qt no longer clears the background before a paint, so both branches of paintEvent must cover
    // the whole of rect().
    setAttribute(Qt::WA_OpaquePaintEvent);
}

void CoverPicture::paintEvent(QPaintEvent*)
{
    // The flag is set whatever the load gives: after a failure picture_ stays null, and later
    // paints draw the built-in cover without going back to the file.
    if (!loaded_) {
        loaded_ = true;
        picture_.load(platform::AppPaths::shareFile(QStringLiteral("背景.jpg")));
    }
    QPainter painter(this);
    if (picture_.isNull())
        paintBuiltInCover(painter, rect());
    else
        painter.drawPixmap(rect(), picture_);
}

CoverWindow::CoverWindow(QWidget* parent)
    : QWidget(parent, Qt::FramelessWindowHint)
{
    setObjectName(names::window::kCover);
    const QSize screen = QApplication::primaryScreen() ? QApplication::primaryScreen()->size() : QSize(1024, 768);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(new CoverPicture(this));
    resize(screen);
}

LoadingWindow::LoadingWindow(QWidget* parent)
    : QDialog(parent)
{
    setObjectName(names::window::kLoading);
    setWindowTitle(QStringLiteral("系统初始化.........."));
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(new QLabel(QStringLiteral("正在进行系统初始化，请稍候......")));
    bar_ = new QProgressBar;
    bar_->setRange(0, kSteps);
    layout->addWidget(bar_);
    if (QScreen* screen = QApplication::primaryScreen()) {
        const QRect area = screen->availableGeometry();
        // The size must be settled before width() and height() are read. In an area 1040 high, a
        // dialog 100 high is placed int(0.38 * 940) = 357 below the top.
        adjustSize();
        move(area.left() + int(0.5 * (area.width() - width())), area.top() + int(0.38 * (area.height() - height())));
    }
}

void LoadingWindow::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    // The zero timer puts the run off until control is back in the event loop; a direct call would
    // reach accept() while the dialog is still being shown.
    QTimer::singleShot(0, this, &LoadingWindow::runProgress);
}

void LoadingWindow::runProgress()
{
    // A further show or a direct call can lead here again; only the first run moves the bar and
    // reaches accept().
    if (ran_)
        return;
    ran_ = true;
    bar_->setVisible(true);
    for (int value = 0; value <= kSteps; ++value) {
        bar_->setValue(value);
        QCoreApplication::processEvents();
    }
    bar_->setVisible(false);
    bar_->setValue(0);
    accept();
}

SchemaBuildWindow::SchemaBuildWindow(bool fresh, QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint)
{
    setObjectName(kName);
    setWindowTitle(QGuiApplication::applicationDisplayName());
    auto* layout = new QVBoxLayout(this);
    auto* text = new QLabel(fresh ? kBuilding : kUpdating);
    text->setObjectName(QStringLiteral("LblBuilding"));
    layout->addWidget(text);
    bar_ = new QProgressBar;
    // An empty range shows a busy bar until the first progress call brings a total.
    bar_->setRange(0, 0);
    bar_->setTextVisible(false);
    layout->addWidget(bar_);
    setMinimumWidth(360);
    if (QScreen* screen = QApplication::primaryScreen()) {
        const QRect area = screen->availableGeometry();
        adjustSize();
        move(area.left() + (area.width() - width()) / 2, area.top() + int(0.38 * (area.height() - height())));
    }
    show();
    raise();
    QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
}

platform::Progress SchemaBuildWindow::progress()
{
    // The callback holds a bare pointer to this window, so it must not be called once the window
    // is gone.
    return [this](int done, int total) {
        // The maximum goes before the value because QProgressBar ignores a value outside its
        // range.
        if (bar_->maximum() != total)
            bar_->setMaximum(total);
        bar_->setValue(done);
        QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
        return true;
    };
}

} // namespace app
