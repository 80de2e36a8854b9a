/*
 * Shows the stored FTP settings for editing and hands the entry to FtpSettingsStore, which does
 * the checking and the writing. The constructor builds the form first and then asks the store
 * whether this user may edit: if not, everything but 退出 is disabled and no value is loaded. save
 * passes the raw texts on and reports the outcome. The window stays open after a save, whether it
 * succeeded or was refused.
 */
#include "app/ftp_settings_window.h"

#include "common/names.h"
#include "app/ftp_settings_store.h"
#include "ui/enter_walk.h"
#include "common/session.h"
#include "ui/widgets.h"
#include "platform/db/db.h"
#include "platform/prompter.h"
#include "common/text_checks.h"

#include <QCheckBox>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace app {

FtpSettingsWindow::FtpSettingsWindow(platform::Db& db, platform::Prompter& prompter, const common::Session& session,
                                     QWidget* parent)
    : QDialog(parent)
    , db_(db)
    , prompter_(prompter)
    , session_(session)
{
    setObjectName(names::window::kFtpSettings);
    setWindowTitle(QStringLiteral("FTP主机参数设置"));

    // Host, name, password, port: the loading below, field() and the focus search in save() all
    // count on this order.
    const QString labels[] = {QStringLiteral("FTP主机地址："), QStringLiteral("FTP主机用户名："),
                              QStringLiteral("FTP主机密码："), QStringLiteral("FTP主机端口号：")};
    auto* form = new QFormLayout;
    for (int i = 0; i < 4; ++i) {
        fields_[i] = new QLineEdit;
        fields_[i]->setObjectName(QStringLiteral("Txt%1").arg(i + 1));
        form->addRow(labels[i], fields_[i]);
    }
    // Masked, and with it copying and dragging the text out are off.
    field(3)->setEchoMode(QLineEdit::Password);
    allowPlain_ = new QCheckBox(QStringLiteral("FTP主机不支持加密时允许不加密的连接（密码将以明文发送）"));
    allowPlain_->setObjectName(QStringLiteral("ChkPlain"));
    form->addRow(allowPlain_);

    ok_ = new QPushButton(QStringLiteral("确定"));
    ok_->setObjectName(QStringLiteral("Command1"));
    // Without this, Enter in a text field would press the button, since a QDialog treats its push
    // buttons as automatic defaults.
    ok_->setAutoDefault(false);
    auto* quit = new QPushButton(QStringLiteral("退出"));
    quit->setObjectName(QStringLiteral("Command2"));
    quit->setAutoDefault(false);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(ok_);
    buttons->addWidget(quit);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(form);
    layout->addLayout(buttons);
    connect(ok_, &QPushButton::clicked, this, &FtpSettingsWindow::save);
    connect(quit, &QPushButton::clicked, this, &QDialog::reject);
    common::installEnterWalk(this);

    FtpSettingsStore store(db_, session_);
    if (!store.mayEdit()) {
        // Nothing of the host's account is loaded for anyone else.
        for (QLineEdit* f : fields_)
            f->setEnabled(false);
        allowPlain_->setEnabled(false);
        ok_->setEnabled(false);
        return;
    }
    const common::FtpSettings stored = store.current();
    field(1)->setText(stored.host);
    field(2)->setText(stored.name);
    field(3)->setText(stored.password);
    // A blank stored port is shown as 21, but that value reaches the table only when the user
    // saves.
    field(4)->setText(common::isBlank(stored.port) ? FtpSettingsStore::kDefaultPort : stored.port);
    allowPlain_->setChecked(stored.allowPlain);
}

// Counts from 1, as the object names Txt1 to Txt4 do: field(3) is fields_[2]. The index must be 1
// to 4, as nothing checks it.
QLineEdit* FtpSettingsWindow::field(int index) const
{
    return fields_[index - 1];
}

// Every change of size centres the window again, the first layout included.
void FtpSettingsWindow::resizeEvent(QResizeEvent* event)
{
    QDialog::resizeEvent(event);
    common::centreOnScreen(*this);
}


void FtpSettingsWindow::save()
{
    // The values stand in the order of the struct's members. The second, the url, is left empty
    // because the store derives it from the host.
    const common::FtpSettings entered{field(1)->text(), {},
                                      field(2)->text(), field(3)->text(),
                                      field(4)->text(), allowPlain_->isChecked()};
    const common::SaveOutcome outcome =
        common::saveEntry(*this, prompter_, [&] { return FtpSettingsStore(db_, session_).save(entered); });
    if (!outcome.saved()) {
        // A failure keeps the former row and the settings in use.
        prompter_.tell(outcome.refusal.message, platform::MessageIcon::None);
        const QString fields[] = {ftp_field::kHost, ftp_field::kName, ftp_field::kPassword, ftp_field::kPort};
        // The refused field gets the cursor: a refusal for the port matches at i = 3 and focuses
        // field(4). A refusal that names none of the four leaves the focus alone.
        for (int i = 0; i < 4; ++i)
            if (outcome.refusal.field == fields[i])
                field(i + 1)->setFocus();
        return;
    }
    prompter_.tell(FtpSettingsStore::kSaved, platform::MessageIcon::None);
}

} // namespace app
