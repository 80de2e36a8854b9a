#include "ui/server_wait_dialog.h"

#include <QDialog>
#include <QGuiApplication>
#include <QLabel>
#include <QPushButton>
#include <QTimer>
#include <QVBoxLayout>

namespace common {

namespace {

QString waitedText(const platform::ServerWait& wait)
{
    if (!wait.canGiveUp())
        return QStringLiteral("保存已经提交给数据库服务器，正在等待它的回应（已等待 %1 秒）……\n"
                              "提交已经发出，放弃等待也撤不回：这次保存的结果要等服务器回应后才能知道，"
                              "知道后会告诉您。已输入的内容仍保留。")
            .arg(wait.waitedMs() / 1000);
    return QStringLiteral("正在等待数据库服务器的回应（已等待 %1 秒）……\n"
                          "服务器繁忙或网络中断时可以放弃等待：本次操作不会完成，已输入的内容仍保留。")
        .arg(wait.waitedMs() / 1000);
}

// Closing it (Esc, the title bar) gives up as the button does: the dialog
// cannot go while the call is still out, or the window would freeze after all.
// Where giving up cannot stop the work (a COMMIT out), nothing gives up: the
// wait ends when the server answers or the call's bound is reached.
class ServerWaitDialog final : public QDialog {
public:
    explicit ServerWaitDialog(platform::ServerWait& wait)
        : wait_(wait)
    {
        setObjectName(QString::fromLatin1(kServerWaitDialog));
        setWindowTitle(QStringLiteral("Velkan提示"));
        setWindowModality(Qt::ApplicationModal);
        auto* layout = new QVBoxLayout(this);
        text_ = new QLabel(waitedText(wait), this);
        text_->setObjectName(QStringLiteral("LblWaited"));
        layout->addWidget(text_);
        if (wait.canGiveUp()) {
            giveUp_ = new QPushButton(QStringLiteral("放弃等待"), this);
            giveUp_->setObjectName(QString::fromLatin1(kGiveUpWaiting));
            // Enter gives up as the click does: the one thing to do here.
            giveUp_->setDefault(true);
            layout->addWidget(giveUp_, 0, Qt::AlignRight);
            connect(giveUp_, &QPushButton::clicked, this, [this] { reject(); });
        }
        auto* tick = new QTimer(this);
        connect(tick, &QTimer::timeout, this, [this] { look(); });
        tick->start(100);
    }

    void reject() override
    {
        if (wait_.done()) {
            QDialog::reject();
            return;
        }
        if (!giveUp_)
            return;
        wait_.giveUp();
        giveUp_->setEnabled(false);
        text_->setText(QStringLiteral("已放弃等待，正在断开与数据库服务器的连接……"));
    }

private:
    void look()
    {
        if (wait_.done())
            accept();
        else if (!giveUp_ || giveUp_->isEnabled())
            text_->setText(waitedText(wait_));
    }

    platform::ServerWait& wait_;
    QLabel* text_ = nullptr;
    QPushButton* giveUp_ = nullptr;
};

} // namespace

void showServerWait(platform::ServerWait& wait)
{
    if (wait.done())
        return;
    // A busy cursor set around the work would hide that the button works.
    QGuiApplication::setOverrideCursor(Qt::ArrowCursor);
    ServerWaitDialog dialog(wait);
    dialog.exec();
    QGuiApplication::restoreOverrideCursor();
}

} // namespace common
