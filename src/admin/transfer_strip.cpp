/*
 * Drives a status strip through a file transfer and builds the drop-down that starts such
 * transfers. A stage reported by the transfer reaches the strip through a callback, which sets the
 * caption and shows it, or hides it on completion. The menu's entries share one set of window
 * callbacks and end in a single command runner. A separate helper stacks the parts of a contract
 * panel.
 */
#include "admin/transfer_strip.h"

#include "ui/widgets.h"

#include <QAction>
#include <QGridLayout>
#include <QLabel>
#include <QMenu>
#include <QPushButton>
#include <QToolBar>
#include <QToolButton>
#include <QVBoxLayout>

#include <memory>

namespace admin {

namespace {

// A strip standing on a toolbar shows and hides by its action there: the
// toolbar's layout shows its widgets again whatever they were told.
void showStrip(QWidget* strip, bool shown)
{
    // The cast gives null for a strip with no parent or another kind of parent; the plain
    // setVisible below then does the work.
    if (auto* bar = qobject_cast<QToolBar*>(strip->parentWidget()))
        for (QAction* action : bar->actions())
            if (bar->widgetForAction(action) == strip) {
                action->setVisible(shown);
                return;
            }
    strip->setVisible(shown);
}

// A template because QLabel and QPushButton both have setText but share no base class that
// declares it.
template <class Strip>
TransferStatus statusOf(Strip* strip)
{
    // The callback keeps the bare pointer, so the strip must live as long as stages can be
    // reported.
    return [strip](platform::FtpStage stage) {
        if (stage == platform::FtpStage::Completed) {
            showStrip(strip, false);
            return;
        }
        strip->setText(transferStageCaption(stage));
        showStrip(strip, true);
    };
}

// Runs one menu entry, told apart by its caption. Opening returns early and leaves the strip
// alone; a caption that matches nothing ends with done false.
void runTextCommand(ContractTextFiles& text, QPushButton* strip, const ContractTextCommands& commands,
                    const QString& entry)
{
    if (commands.beforeCommand)
        commands.beforeCommand();
    // Asked for after beforeCommand, so it is the number on screen once editing has been put away.
    const QString number = commands.number();
    if (entry == kOpenText) {
        commands.openText(number);
        return;
    }
    bool done = false;
    if (entry == kUploadText)
        done = text.upload(number, commands.maker());
    else if (entry == kDownloadText)
        done = text.download(number);
    strip->setText(done ? kUploaded : QString());
    // Hidden on success and failure alike, so a transfer that stopped midway leaves no stage
    // caption standing.
    showStrip(strip, false);
}

} // namespace

TransferStatus statusOn(QLabel* strip)
{
    return statusOf(strip);
}

TransferStatus statusOn(QPushButton* strip)
{
    return statusOf(strip);
}

QAction* ContractTextMenu::entry(const QString& caption) const
{
    // Finds the action by object name, which the builder below sets to the caption; null when no
    // entry has it.
    return button->menu()->findChild<QAction*>(caption);
}

ContractTextMenu makeContractTextMenu(ContractTextFiles& text, ContractTextCommands commands)
{
    ContractTextMenu made;
    made.strip = common::makeButton(QStringLiteral("Cd"), QString());
    made.strip->hide();
    text.setStatus(statusOn(made.strip));

    made.button = new QToolButton;
    made.button->setObjectName(kTextMenu);
    made.button->setText(kTextMenu);
    made.button->setPopupMode(QToolButton::MenuButtonPopup);
    auto* menu = new QMenu(made.button);
    // Shared by the entry handlers and the click handler, so the callbacks live as long as a
    // connection needs them.
    const auto shared = std::make_shared<ContractTextCommands>(std::move(commands));
    QPushButton* strip = made.strip;
    for (const QString& entry : shared->entries) {
        QAction* action = menu->addAction(entry);
        action->setObjectName(entry);
        // The text object is captured by reference and must outlive the button; the button as
        // context ends the connection when it is destroyed.
        QObject::connect(action, &QAction::triggered, made.button,
                         [&text, strip, shared, entry] { runTextCommand(text, strip, *shared, entry); });
    }
    made.button->setMenu(menu);
    if (shared->clicked)
        QObject::connect(made.button, &QToolButton::clicked, made.button, [shared] { shared->clicked(); });
    return made;
}

void layOutContractPanel(QWidget* panel, const ContractPanelParts& parts)
{
    // The header's row 0, columns 0 to 3, must be free: the state takes the first, the title the
    // other three.
    parts.header->addWidget(parts.state, 0, 0);
    auto* title = new QLabel(QStringLiteral("<b>%1</b>").arg(parts.title));
    title->setAlignment(Qt::AlignCenter);
    parts.header->addWidget(title, 0, 1, 1, 3);
    auto* note = new QLabel(QStringLiteral("(此处填写，不能超过250个字符，如果确实很多，可以在保存后word合同中填写)"));
    auto* layout = new QVBoxLayout(panel);
    layout->addLayout(parts.header);
    layout->addLayout(parts.lineButtons);
    layout->addWidget(parts.lines, 1);
    layout->addLayout(parts.below);
    layout->addWidget(note);
    layout->addWidget(parts.review);
}

} // namespace admin
