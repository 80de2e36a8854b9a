#pragma once

#include "common/ftp_settings.h"

#include <QDialog>

class QCheckBox;
class QLineEdit;
class QPushButton;

namespace common { class Session; }
namespace platform {
class Db;
class Prompter;
}

namespace app {

// FrmFTP: shows and replaces the installation's FTP host. Nobody keeps a
// copy for the run: every transfer reads the stored row. Only the
// superuser gets the stored values and a working "确定"; the password is
// always masked. A host without TLS is reached only when he ticks that a
// plain connection is allowed.
class FtpSettingsWindow : public QDialog {
    Q_OBJECT
public:
    FtpSettingsWindow(platform::Db& db, platform::Prompter& prompter, const common::Session& session,
                      QWidget* parent = nullptr);

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    void save();
    QLineEdit* field(int index) const;

    platform::Db& db_;
    platform::Prompter& prompter_;
    const common::Session& session_;
    QLineEdit* fields_[4];
    QCheckBox* allowPlain_;
    QPushButton* ok_;
};

} // namespace app
