#pragma once

#include "platform/progress.h"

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

// Shown while start-up builds the schema (seconds on a server far away),
// so that the screen is not left empty meanwhile: what is done and how far
// it got, the files run of those to run. It asks nothing and takes no
// input; gone with start-up's step.
class SchemaBuildWindow : public QDialog {
    Q_OBJECT
public:
    static inline const QString kName = QStringLiteral("建立数据库");
    static inline const QString kBuilding = QStringLiteral("正在建立数据库，请稍候……");
    static inline const QString kUpdating = QStringLiteral("正在更新数据库结构，请稍候……");

    // `fresh`: no file of the schema has run on this database yet.
    explicit SchemaBuildWindow(bool fresh, QWidget* parent = nullptr);
    // Moves the bar and repaints the window (no user input is handled).
    platform::Progress progress();

private:
    QProgressBar* bar_;
};

} // namespace app
