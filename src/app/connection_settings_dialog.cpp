/*
 * Lets the user point the program at a PostgreSQL server or a local SQLite file and saves that
 * choice; it opens no connection itself. The constructor wires the signals first and then loads
 * the current settings, so loading drives the same slots as the user's own edits. Each later edit
 * recomputes whether the stored password still applies. On OK the entries are checked, the guard
 * and the password question come next, and the dialog accepts only after the file is written.
 * stored_ stays as the dialog was opened and is what entries are compared with; settings_ takes
 * the saved result.
 */
#include "app/connection_settings_dialog.h"
#include "common/names.h"
#include "ui/widgets.h"

#include "ui/enter_walk.h"
#include "platform/prompter.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFontMetrics>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>
#include <algorithm>

namespace app {

namespace {

// The list gets no items here, so the box serves as a text field: it is read with currentText()
// and filled with setEditText().
QComboBox* editableField(const QString& name)
{
    auto* box = new QComboBox;
    box->setEditable(true);
    box->setObjectName(name);
    return box;
}

} // namespace

ConnectionSettingsDialog::ConnectionSettingsDialog(const ServerSettings& current, QString settingsPath,
                                                   QString keyFile, platform::Prompter& prompter, QWidget* parent)
    : QDialog(parent)
    , settings_(current)
    , stored_(current)
    , settingsPath_(std::move(settingsPath))
    , keyFile_(std::move(keyFile))
    , prompter_(prompter)
{
    setObjectName(names::window::kConnectionSettings);
    setWindowTitle(QStringLiteral("服务器数据库参数设置"));

    optServer_ = new QRadioButton(QStringLiteral("数据库服务器(PostgreSQL)"));
    optServer_->setObjectName(QStringLiteral("OptServer"));
    optSqlite_ = new QRadioButton(QStringLiteral("本机数据库文件(SQLite)"));
    optSqlite_->setObjectName(QStringLiteral("OptSqlite"));
    databaseName_ = editableField(QStringLiteral("cmb1"));
    login_ = editableField(QStringLiteral("cmb2"));
    password_ = new QLineEdit;
    password_->setObjectName(QStringLiteral("TxtPassword"));
    password_->setEchoMode(QLineEdit::Password);
    server_ = editableField(QStringLiteral("cmb4"));
    forcePort_ = new QCheckBox(QStringLiteral("强制端口号"));
    forcePort_->setObjectName(QStringLiteral("Check1"));
    port_ = new QLineEdit;
    port_->setObjectName(QStringLiteral("TxtDKH"));
    port_->installEventFilter(this);
    sqliteFile_ = new QLineEdit;
    sqliteFile_->setObjectName(QStringLiteral("TxtFile"));
    failure_ = new QLabel;
    failure_->setObjectName(QStringLiteral("LblFailure"));
    failure_->setWordWrap(true);
    failure_->setStyleSheet(QStringLiteral("color: #b00000"));
    failure_->hide();

    auto* portRow = new QHBoxLayout;
    portRow->addWidget(forcePort_);
    portRow->addWidget(port_);
    auto* form = new QFormLayout;
    form->addRow(optServer_);
    form->addRow(QStringLiteral("服务器数据库名称"), databaseName_);
    form->addRow(QStringLiteral("服务器数据库用户名称"), login_);
    form->addRow(QStringLiteral("服务器数据库登陆密码"), password_);
    form->addRow(QStringLiteral("服务器的IP地址或域名"), server_);
    form->addRow(portRow);
    form->addRow(optSqlite_);
    form->addRow(QStringLiteral("数据库文件"), sqliteFile_);

    auto* ok = common::makeButton(QStringLiteral("Command1"), QStringLiteral("确定"));
    ok->setDefault(true);
    auto* cancel = common::makeButton(QStringLiteral("Command2"), QStringLiteral("取消"));
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(ok);
    buttons->addWidget(cancel);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(failure_);
    layout->addLayout(form);
    layout->addLayout(buttons);

    // Slots run in the order they are connected: portToggled() has put the port box right before
    // the password note is worked out from it.
    connect(forcePort_, &QCheckBox::toggled, this, &ConnectionSettingsDialog::portToggled);
    connect(optServer_, &QRadioButton::toggled, this, &ConnectionSettingsDialog::backendToggled);
    connect(server_->lineEdit(), &QLineEdit::editingFinished, this, &ConnectionSettingsDialog::followPortInHostLine);
    for (QComboBox* box : {databaseName_, login_, server_})
        connect(box, &QComboBox::editTextChanged, this, &ConnectionSettingsDialog::showWhetherPasswordKept);
    connect(port_, &QLineEdit::textChanged, this, &ConnectionSettingsDialog::showWhetherPasswordKept);
    connect(forcePort_, &QCheckBox::toggled, this, &ConnectionSettingsDialog::showWhetherPasswordKept);
    connect(optServer_, &QRadioButton::toggled, this, &ConnectionSettingsDialog::showWhetherPasswordKept);
    connect(ok, &QPushButton::clicked, this, &ConnectionSettingsDialog::confirm);
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
    common::installEnterWalk(this);
    // Has to come after the connections, because load() relies on toggled signals to fill or clear
    // the port box.
    load(current);
    // Left to its layout the window opened too narrow for the password box's
    // note and a usual server address.
    const QFontMetrics metrics = password_->fontMetrics();
    // Measured after load(), which has set the placeholder; before it the note would count as
    // empty. The wider of the two texts decides, plus four average characters.
    const int text = std::max(metrics.horizontalAdvance(password_->placeholderText()),
                              metrics.horizontalAdvance(QStringLiteral("192.168.100.100,5432")));
    password_->setMinimumWidth(text + 4 * metrics.averageCharWidth());
}

// The stored password is never put into its box: the box stays empty and the placeholder says
// whether one is kept.
void ConnectionSettingsDialog::load(const ServerSettings& current)
{
    databaseName_->setEditText(current.dbName);
    login_->setEditText(current.dbUser);
    password_->clear();
    forcePort_->setChecked(true);
    if (current.usesSqliteFile()) {
        // No server line, so no port: the box follows the line.
        optSqlite_->setChecked(true);
        // Strips the prefix that enteredServer() puts back in front of the path.
        sqliteFile_->setText(current.dbServer.mid(ServerSettings::kSqlitePrefix.size()));
        forcePort_->setChecked(false);
    } else {
        optServer_->setChecked(true);
        const ServerAddress address = splitServerAddress(current.dbServer);
        server_->setEditText(address.host);
        forcePort_->setChecked(address.hasPort);
        // Called directly because the box is already checked from above, so checking it again
        // emits nothing. At that earlier signal the server option was not yet chosen, which left
        // the port box disabled.
        portToggled(address.hasPort);
        if (address.hasPort)
            port_->setText(address.port >= 0 ? QString::number(address.port) : QString());
    }
    // Both options start unchecked, so choosing SQLite does not toggle optServer_ and no signal
    // would disable the server fields.
    backendToggled();
    showWhetherPasswordKept();
}

// The stored password was typed for one login on one server: sent to any
// other server, it would reach whoever answers there; it is no other
// login's. Another database there changes nothing of who receives it, nor
// whose it is, and keeps it.
QString ConnectionSettingsDialog::keptPassword(const ServerSettings& entered) const
{
    return entered.sameLoginOn(stored_) ? stored_.dbPassword : QString();
}

// A stored password the entered server does not get.
bool ConnectionSettingsDialog::passwordLeftBehind(const ServerSettings& entered) const
{
    // False for a SQLite file, which needs no password, and when nothing was stored, so neither
    // case raises a warning.
    return !entered.usesSqliteFile() && !stored_.dbPassword.isEmpty() && keptPassword(entered).isEmpty();
}

void ConnectionSettingsDialog::showWhetherPasswordKept()
{
    const ServerSettings now = entered();
    // On the same server only the login can have made the password unusable, so the note speaks of
    // the login; otherwise it speaks of the server.
    const QString retype = now.sameServer(stored_) ? kRetypeForLogin : kRetypePassword;
    password_->setPlaceholderText(passwordLeftBehind(now)        ? retype
                                  : keptPassword(now).isEmpty() ? QString()
                                                                : QStringLiteral("已保存（不修改请留空）"));
}

// An empty reason hides the label, as when the settings are asked for before any connection was
// tried.
void ConnectionSettingsDialog::showFailure(const QString& why)
{
    failure_->setText(why);
    failure_->setVisible(!why.isEmpty());
}

// "host,port" as the server's set-up prints it: the port of the line wins,
// and goes into the port box, so that it is never followed by a second one.
void ConnectionSettingsDialog::followPortInHostLine()
{
    const ServerAddress address = splitServerAddress(server_->currentText());
    if (!address.hasPort || address.port < 0)
        return;
    // The order matters: checking the box can fire portToggled(), which writes the default port,
    // so the line's own port goes in last. With the box unchecked, "dbhost,6000" becomes "dbhost",
    // then the default port, then 6000. A second run finds no port in the line and changes
    // nothing.
    server_->setEditText(address.host);
    forcePort_->setChecked(true);
    port_->setText(QString::number(address.port));
}

void ConnectionSettingsDialog::portToggled(bool forced)
{
    port_->setEnabled(forced && optServer_->isChecked());
    // Replaces whatever was typed: unchecking and checking again brings back the default port, not
    // the earlier one. Callers with a port of their own set it afterwards.
    port_->setText(forced ? QString::number(kDefaultPort) : QString());
}

// Only enables and disables; the text of the other choice stays, so switching back and forth loses
// no entry.
void ConnectionSettingsDialog::backendToggled()
{
    const bool server = optServer_->isChecked();
    for (QWidget* field : {static_cast<QWidget*>(databaseName_), static_cast<QWidget*>(login_),
                           static_cast<QWidget*>(password_), static_cast<QWidget*>(server_),
                           static_cast<QWidget*>(forcePort_)})
        field->setEnabled(server);
    port_->setEnabled(server && forcePort_->isChecked());
    sqliteFile_->setEnabled(!server);
}

bool ConnectionSettingsDialog::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == port_ && event->type() == QEvent::KeyPress) {
        auto* key = static_cast<QKeyEvent*>(event);
        const QString text = key->text();
        // Keys without text, such as the arrows or Shift, must pass, as must those whose text is a
        // control character, such as Esc, or the dialog would stop answering to them. A digit or a
        // dot passes; "a" is refused.
        const bool passes = key->key() == Qt::Key_Backspace || key->key() == Qt::Key_Return
            || key->key() == Qt::Key_Enter || key->key() == Qt::Key_Tab || key->key() == Qt::Key_Delete
            || key->key() == Qt::Key_Left || key->key() == Qt::Key_Right || text.isEmpty()
            || (text.size() == 1 && (text.at(0).isDigit() || text.at(0) == u'.'))
            // A shortcut (Ctrl+A, Ctrl+V, Ctrl+Z) types no character of its own.
            || key->modifiers().testAnyFlags(Qt::ControlModifier | Qt::MetaModifier)
            || (text.size() == 1 && text.at(0).category() == QChar::Other_Control);
        if (!passes) {
            prompter_.tell(QStringLiteral("必须为数字!"));
            // Consumes the key, so the refused character never reaches the port box.
            return true;
        }
    }
    return QDialog::eventFilter(watched, event);
}

QString ConnectionSettingsDialog::enteredServer() const
{
    if (optSqlite_->isChecked())
        return ServerSettings::kSqlitePrefix + sqliteFile_->text().trimmed();
    QString server = server_->currentText();
    if (forcePort_->isChecked())
        server += u',' + port_->text().trimmed();
    return server;
}

ServerSettings ConnectionSettingsDialog::entered() const
{
    return {databaseName_->currentText(), login_->currentText(), password_->text(), enteredServer()};
}

void ConnectionSettingsDialog::confirm()
{
    // Moves a port typed in the address line before the port box is tested, without relying on the
    // field having reported the end of editing.
    if (optServer_->isChecked())
        followPortInHostLine();
    if (optServer_->isChecked() && forcePort_->isChecked() && port_->text().trimmed().isEmpty()) {
        prompter_.tell(QStringLiteral("您选择强制端口号，请输入服务器数据库端口号！"));
        return;
    }
    if (optSqlite_->isChecked() && sqliteFile_->text().trimmed().isEmpty()) {
        prompter_.tell(QStringLiteral("数据库文件不能为空！"));
        return;
    }
    // Asked after the field checks, so nobody is questioned over an entry that is refused anyway,
    // and before anything is written. Without a guard set, the change goes ahead.
    if (mayChange_ && !mayChange_())
        return;
    ServerSettings entered = this->entered();
    const QString why = entered.sameServer(stored_)
                            ? QStringLiteral("服务器数据库用户已更改：保存的密码是原来的用户的，不会用于新的用户。\n"
                                             "不输入密码就保存吗？选“否”回去为新的用户输入密码。")
                            : QStringLiteral("服务器的地址或端口已更改：保存的密码只发往输入它时的服务器，不会发往新的服务器。\n"
                                             "不输入密码就保存吗？选“否”回去为新的服务器输入密码。");
    // Asked only when the password box is empty and the stored password does not carry over. With
    // a password stored for "anna", entering "ben" on the same server asks; typing a password or
    // changing only the database does not. Answering yes saves an empty password.
    if (entered.dbPassword.isEmpty() && passwordLeftBehind(entered) && !prompter_.ask(QStringLiteral("提示"), why)) {
        password_->setFocus();
        return;
    }
    // An empty box means unchanged: the same login on the same server gets its stored password
    // back, any other stays empty.
    if (entered.dbPassword.isEmpty())
        entered.dbPassword = keptPassword(entered);
    // On failure the dialog stays open with its entries, and settings_ still holds the previous
    // values.
    if (!writeServerSettings(settingsPath_, keyFile_, entered)) {
        prompter_.tell(QStringLiteral("无法写入数据库参数文件 %1").arg(settingsPath_), platform::MessageIcon::Warning);
        return;
    }
    // Set before accept(), since callers read settings() as soon as the dialog reports acceptance.
    settings_ = {entered.dbName.trimmed(), entered.dbUser.trimmed(), entered.dbPassword.trimmed(), entered.dbServer};
    accept();
}

} // namespace app
