#include "app/main_window.h"

#include "app/version.h"
#include "common/session.h"

#include <QLabel>
#include <QStatusBar>

namespace app {

MainWindow::MainWindow(QWidget* parent)
    : QMainWindow(parent)
{
    setObjectName(QStringLiteral("Quarrow管理系统"));
    setWindowTitle(kMainCaption + kEditionText);
    operator_ = new QLabel;
    operator_->setObjectName(QStringLiteral("StatusOperator"));
    statusBar()->addWidget(operator_);
    resize(1024, 720);
}

void MainWindow::showOperator(const common::Session& session)
{
    operator_->setText(QStringLiteral("操作员：") + session.personName);
}

QString MainWindow::operatorText() const
{
    return operator_->text();
}

} // namespace app
