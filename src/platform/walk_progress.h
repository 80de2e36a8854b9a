#pragma once

#include "platform/progress.h"

#include <QObject>
#include <QString>
#include <functional>

class QFrame;
class QLabel;
class QProgressBar;
class QPushButton;
class QWidget;

namespace platform {

// A long walk (over sites, over months) followed on a progress bar with
// 取消 over the foot of its window. While it walks the window takes no other
// input (a click, a key, its close box: 取消 is the one way out), the rest
// of the program does; a click on 取消 stops the walk at its next step. One
// for each walk; gone with it.
class WalkProgress : public QObject {
    Q_OBJECT
public:
    static inline const QString kName = QStringLiteral("进度");
    static inline const QString kCancel = QStringLiteral("取消");

    // What takes no input while it walks: its own window, or every window
    // of the program (a walk that writes under the one connection's open
    // transaction: another window's save would run inside it).
    enum class Holds { Window, Program };

    explicit WalkProgress(QWidget* window, Holds holds = Holds::Window);
    ~WalkProgress() override;

    // What the walk reports to: each step moves the bar and lets the user
    // press 取消; false once he did.
    Progress progress();
    // The steps said in words beside the bar ("第 12 / 3637 页") in place of
    // its percentage: `text` of the steps done and of all (0 while their
    // number is not known yet).
    using StepsText = std::function<QString(int done, int total)>;
    void sayStepsAs(StepsText text);
    bool cancelled() const { return cancelled_; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void place();

    QWidget* window_;
    QFrame* strip_;
    QLabel* steps_;
    QProgressBar* bar_;
    StepsText stepsText_;
    QPushButton* cancel_;
    Holds holds_;
    bool cancelled_ = false;
};

} // namespace platform
