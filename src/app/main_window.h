#pragma once

#include <QMainWindow>

class QLabel;

namespace common { class Session; }

namespace app {

// The frame that stays open until exit.
class MainWindow : public QMainWindow {
    Q_OBJECT
public:
    explicit MainWindow(QWidget* parent = nullptr);
    // Shows who works: "操作员：" and his name in the first status panel.
    void showOperator(const common::Session& session);
    QString operatorText() const;

private:
    QLabel* operator_;
};

} // namespace app
