/*
 * Asks whether to print on A4 or 241 dot-matrix paper and turns the answer into a PaperChoice. The
 * radio buttons hold the only state, so the choice is read from them after the prompter has run
 * the dialog. Picking the dot-matrix paper also reveals a button that opens a local help page.
 */
#include "ui/paper_choice_dialog.h"

#include "platform/paths.h"
#include "platform/prompter.h"

#include <QFileInfo>
#include <QFrame>
#include <QHBoxLayout>
#include <QPushButton>
#include <QRadioButton>
#include <QUrl>
#include <QVBoxLayout>

namespace common {

PaperChoiceDialog::PaperChoiceDialog(platform::Prompter& prompter, QWidget* parent)
    : QDialog(parent), prompter_(prompter)
{
    setObjectName(kName);
    setWindowTitle(kName);

    // Sharing this frame as parent makes the two radio buttons exclude each other, so choice()
    // needs to read only one of them.
    auto* picture = new QFrame(this);
    picture->setObjectName(QStringLiteral("Picture1"));
    picture->setFrameShape(QFrame::StyledPanel);
    standard_ = new QRadioButton(QStringLiteral("标准A4纸张"), picture);
    standard_->setObjectName(QStringLiteral("Opt0"));
    standard_->setChecked(true);
    dotMatrix_ = new QRadioButton(QStringLiteral("针式241标准系列纸张"), picture);
    dotMatrix_->setObjectName(QStringLiteral("Opt1"));
    auto* options = new QVBoxLayout(picture);
    options->addWidget(standard_);
    options->addWidget(dotMatrix_);

    auto* ok = new QPushButton(QStringLiteral("确定"), this);
    ok->setObjectName(QStringLiteral("Cmd"));
    ok->setDefault(true);
    setupHelp_ = new QPushButton(QStringLiteral("设置针式241系列纸张方法"), this);
    setupHelp_->setObjectName(QStringLiteral("cmdSz"));
    // Matches the A4 button checked above: toggled fires only on a change, so the starting state
    // has to be set here.
    setupHelp_->setVisible(false);

    auto* buttons = new QHBoxLayout;
    buttons->addWidget(setupHelp_);
    buttons->addStretch();
    buttons->addWidget(ok);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(picture);
    layout->addLayout(buttons);

    // setVisible rather than show/hide: the button must say so before the
    // dialog itself is on screen.
    connect(dotMatrix_, &QRadioButton::toggled, setupHelp_, &QWidget::setVisible);
    connect(setupHelp_, &QPushButton::clicked, this, &PaperChoiceDialog::showHelp);
    connect(ok, &QPushButton::clicked, this, &QDialog::accept);
}

PaperChoice PaperChoiceDialog::choice() const
{
    return dotMatrix_->isChecked() ? PaperChoice::DotMatrix241 : PaperChoice::StandardA4;
}

QString PaperChoiceDialog::helpFile()
{
    return platform::AppPaths::shareFile(QStringLiteral("PrintPage.html"));
}

void PaperChoiceDialog::showHelp()
{
    const QString file = helpFile();
    // Without the help file on disk, the click does nothing.
    if (QFileInfo(file).isFile())
        prompter_.openUrl(QUrl::fromLocalFile(file));
}

PaperChoice ChoosePaper(platform::Prompter& prompter, PaperChoice last, QWidget* parent)
{
    // The dialog opens on A4 whatever `last` is. With `last` DotMatrix241, confirming at once
    // gives StandardA4, while dismissing the dialog gives DotMatrix241.
    PaperChoiceDialog dialog(prompter, parent);
    return prompter.runDialog(dialog) == QDialog::Accepted ? dialog.choice() : last;
}

} // namespace common
