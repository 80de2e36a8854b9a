#pragma once

#include <QDialog>
#include <QPixmap>
#include <QWidget>

class QProgressBar;

namespace app {

// 封面: a full-screen picture behind the login window. 背景.jpg in the share
// folder replaces the built-in picture.
class CoverWindow : public QWidget {
    Q_OBJECT
public:
    explicit CoverWindow(QWidget* parent = nullptr);
};

// The cover's picture control. It reads and draws its picture when it is
// first painted, so the login window in front of it is not kept waiting for
// a screen-sized picture to be decoded and scaled.
class CoverPicture : public QWidget {
    Q_OBJECT
public:
    explicit CoverPicture(QWidget* parent = nullptr);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QPixmap picture_;
    bool loaded_ = false;
};

// 加载: shown for a moment between a good password and the main window.
class LoadingWindow : public QDialog {
    Q_OBJECT
public:
    static constexpr int kSteps = 1000;
    explicit LoadingWindow(QWidget* parent = nullptr);
    // Runs the bar from 0 to the end, letting the interface repaint, then
    // closes the window.
    void runProgress();

protected:
    void showEvent(QShowEvent* event) override;

private:
    QProgressBar* bar_;
    bool ran_ = false;
};

} // namespace app
