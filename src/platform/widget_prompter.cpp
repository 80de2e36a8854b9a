#include "platform/widget_prompter.h"

#include "platform/paths.h"

#include <QAbstractButton>
#include <QApplication>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPointer>
#include <QDesktopServices>
#include <QDialog>
#include <QFileDialog>
#include <QGridLayout>
#include <QGuiApplication>
#include <QMessageBox>
#include <QSpacerItem>

#include <vector>

namespace platform {

namespace {

QMessageBox::Icon boxIcon(MessageIcon icon)
{
    switch (icon) {
    case MessageIcon::Information: return QMessageBox::Information;
    case MessageIcon::Warning: return QMessageBox::Warning;
    case MessageIcon::Critical: return QMessageBox::Critical;
    case MessageIcon::Question: return QMessageBox::Question;
    case MessageIcon::None: break;
    }
    return QMessageBox::NoIcon;
}

// A box without a caption of its own, or captioned with the program's name,
// takes the caption every other box of the program has.
QString boxTitle(const QString& title)
{
    if (title.trimmed().isEmpty() || title == QGuiApplication::applicationDisplayName())
        return kPromptTitle;
    return title;
}

// A window manager cuts a caption wider than its window: the box of a short
// message would show "Velkan提示" as "V…". Its title bar's buttons and
// margins take about this much beside the caption.
constexpr int kTitleBarExtras = 160;

void fitTitle(QMessageBox& box)
{
    auto* grid = qobject_cast<QGridLayout*>(box.layout());
    if (!grid)
        return;
    const int wanted = box.fontMetrics().horizontalAdvance(box.windowTitle()) + kTitleBarExtras;
    grid->addItem(new QSpacerItem(wanted, 0, QSizePolicy::Minimum, QSizePolicy::Minimum), grid->rowCount(), 0, 1,
                  grid->columnCount());
}

// A message that comes up while the user types (a refused key) takes the
// characters he types on while it is up: the box has no use for them, they
// belong to the field he typed in and go there once the box is closed,
// however fast or slowly he typed (the box's own keys, Enter, Space, Esc,
// stay its own). What the field then holds never depends on typing speed.
class TypedAhead : public QObject {
public:
    explicit TypedAhead(QMessageBox& box)
        : box_(box)
        , typingIn_(QApplication::focusWidget())
    {
        if (typingIn_)
            qApp->installEventFilter(this);
    }
    ~TypedAhead() override
    {
        qApp->removeEventFilter(this);
    }
    // After the box has closed. A text box takes the characters as typed:
    // the user has had the message once, and a second refusal of a key he
    // typed behind it would drop it while the rest went in.
    void giveBack()
    {
        qApp->removeEventFilter(this);
        for (const Key& key : keys_) {
            if (!typingIn_)
                return;
            if (auto* edit = qobject_cast<QLineEdit*>(typingIn_.data())) {
                if (!edit->isReadOnly() && edit->isEnabled())
                    edit->insert(key.text);
                continue;
            }
            QKeyEvent press(QEvent::KeyPress, key.code, key.modifiers, key.text);
            QCoreApplication::sendEvent(typingIn_, &press);
            QKeyEvent release(QEvent::KeyRelease, key.code, key.modifiers, key.text);
            QCoreApplication::sendEvent(typingIn_, &release);
        }
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() != QEvent::KeyPress)
            return false;
        auto* widget = qobject_cast<QWidget*>(watched);
        if (!widget || (widget != &box_ && !box_.isAncestorOf(widget)))
            return false;
        const auto* key = static_cast<QKeyEvent*>(event);
        if ((key->modifiers() & (Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier)) || key->text().isEmpty()
            || !key->text().at(0).isPrint() || key->text().at(0).isSpace())
            return false;
        keys_.push_back({key->key(), key->modifiers(), key->text()});
        return true;
    }

private:
    struct Key {
        int code;
        Qt::KeyboardModifiers modifiers;
        QString text;
    };
    QMessageBox& box_;
    QPointer<QWidget> typingIn_;
    std::vector<Key> keys_;
};

int showBox(QWidget* parent, const QString& title, const QString& text, MessageIcon icon,
            QMessageBox::StandardButtons buttons)
{
    QMessageBox box(boxIcon(icon), boxTitle(title), text, buttons, parent);
    fitTitle(box);
    // The program speaks Chinese whatever translations the machine has.
    const std::pair<QMessageBox::StandardButton, const char*> captions[] = {
        {QMessageBox::Ok, "确定"}, {QMessageBox::Yes, "是"}, {QMessageBox::No, "否"}, {QMessageBox::Cancel, "取消"}};
    for (const auto& [which, caption] : captions)
        if (QAbstractButton* button = box.button(which))
            button->setText(QString::fromUtf8(caption));
    if (buttons != QMessageBox::Ok)
        return box.exec();
    TypedAhead typedAhead(box);
    const int answer = box.exec();
    typedAhead.giveBack();
    return answer;
}

} // namespace

void WidgetPrompter::inform(const QString& title, const QString& text, MessageIcon icon)
{
    showBox(parent_, title, text, icon, QMessageBox::Ok);
}

bool WidgetPrompter::ask(const QString& title, const QString& text, MessageIcon icon)
{
    return showBox(parent_, title, text, icon, QMessageBox::Yes | QMessageBox::No) == QMessageBox::Yes;
}

Answer WidgetPrompter::askYesNoCancel(const QString& title, const QString& text)
{
    switch (showBox(parent_, title, text, MessageIcon::Question,
                    QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel)) {
    case QMessageBox::Yes: return Answer::Yes;
    case QMessageBox::No: return Answer::No;
    default: return Answer::Cancel;
    }
}

int WidgetPrompter::runDialog(QDialog& dialog)
{
    return dialog.exec();
}

QString WidgetPrompter::chooseOpenFile(const QString& caption, const QString& folder, const QString& filter)
{
    return QFileDialog::getOpenFileName(parent_, caption, AppPaths::dialogStart(folder), filter);
}

QString WidgetPrompter::chooseSaveFile(const QString& caption, const QString& path, const QString& filter)
{
    return QFileDialog::getSaveFileName(parent_, caption, AppPaths::dialogStart(path), filter);
}

QString WidgetPrompter::chooseFolder(const QString& caption, const QString& folder)
{
    return QFileDialog::getExistingDirectory(parent_, caption, AppPaths::dialogStart(folder));
}

bool WidgetPrompter::openUrl(const QUrl& url)
{
    return QDesktopServices::openUrl(url);
}

} // namespace platform
