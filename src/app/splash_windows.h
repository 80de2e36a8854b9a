#pragma once

#include <QDialog>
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
