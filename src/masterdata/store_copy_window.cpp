/*
 * Shows a dialog of two stacked panels, one for copying a store's materials and one for clearing a
 * store, and leaves the database work to a StoreCopyStore made for each call. A press of 确定 reads
 * the boxes, describes the job in a common::DeleteOf and hands it with a callable to
 * common::runKeptWrite. The outcome goes to tell(), which turns it into messages. Neither job
 * closes the dialog, so another can follow.
 */
#include "masterdata/store_copy_window.h"
#include "ui/widgets.h"

#include "common/read_or.h"
#include "common/save_protocol.h"
#include "masterdata/store_copy_store.h"
#include "platform/db/db.h"
#include "platform/prompter.h"

#include <QComboBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QStackedLayout>

namespace masterdata {

StoreCopyWindow::StoreCopyWindow(platform::Db& db, platform::Prompter& prompter, const common::Session& session,
                                 QWidget* parent)
    : QDialog(parent)
    , db_(db)
    , prompter_(prompter)
    , session_(session)
{
    setObjectName(kName);
    setWindowTitle(QStringLiteral("库房物资复制"));
    // Unreadable, the boxes stay empty; names can still be typed.
    const QStringList stores = common::readOr([&] { return StoreCopyStore(db_, session_).storeNames(); }, {});
    // The boxes must exist before the two panels are built, as the builders put them into their
    // layouts. cmb_[2] is not filled and stays null, so code that walks the array has to test for
    // it.
    cmb_[0] = common::makeComboBox(QStringLiteral("Cmb0"), stores);
    cmb_[1] = common::makeComboBox(QStringLiteral("Cmb1"), stores);
    cmb_[3] = common::makeComboBox(QStringLiteral("Cmb3"), stores);
    // The order fixes the indexes: the copy panel is 0 and shows first, the clearing panel is 1,
    // which showClearPanel() relies on.
    panels_ = new QStackedLayout(this);
    panels_->addWidget(buildCopyPanel());
    panels_->addWidget(buildClearPanel());
}

QWidget* StoreCopyWindow::buildCopyPanel()
{
    auto* panel = new QWidget;
    panel->setObjectName(QStringLiteral("Picture10"));
    auto* ok = common::makeButton(QStringLiteral("Cmd"), QStringLiteral("确定"));
    auto* quit = common::makeButton(QStringLiteral("Button1"), QStringLiteral("退出"));
    connect(ok, &QPushButton::clicked, this, &StoreCopyWindow::CopyStoreItems);
    connect(quit, &QPushButton::clicked, this, &QDialog::reject);
    // Installed on the panel, the layout makes the widgets added to it children of the panel,
    // which frees them. The panel gets its own parent when panels_ takes it in.
    auto* layout = new QGridLayout(panel);
    layout->addWidget(new QLabel(QStringLiteral("复制源库房：")), 0, 0);
    layout->addWidget(cmb_[0], 0, 1);
    layout->addWidget(new QLabel(QStringLiteral("复制目的库房：")), 1, 0);
    layout->addWidget(cmb_[1], 1, 1);
    auto* buttons = new QHBoxLayout;
    buttons->addWidget(ok);
    buttons->addWidget(quit);
    layout->addLayout(buttons, 2, 0, 1, 2);
    return panel;
}

QWidget* StoreCopyWindow::buildClearPanel()
{
    auto* panel = new QWidget;
    panel->setObjectName(QStringLiteral("Picture11"));
    // Kept as a member because ClearStoreItems() reads it later; the buttons are needed only for
    // their connections and stay local.
    password_ = new QLineEdit;
    password_->setObjectName(QStringLiteral("TxtPassword"));
    password_->setEchoMode(QLineEdit::Password);
    auto* ok = common::makeButton(QStringLiteral("Cmd21"), QStringLiteral("确定"));
    auto* quit = common::makeButton(QStringLiteral("Cmd22"), QStringLiteral("退出"));
    connect(ok, &QPushButton::clicked, this, &StoreCopyWindow::ClearStoreItems);
    connect(quit, &QPushButton::clicked, this, &QDialog::reject);
    auto* layout = new QGridLayout(panel);
    layout->addWidget(new QLabel(QStringLiteral("要清除的库房名称：")), 0, 0);
    layout->addWidget(cmb_[3], 0, 1);
    layout->addWidget(new QLabel(QStringLiteral("清除密码：")), 1, 0);
    layout->addWidget(password_, 1, 1);
    auto* buttons = new QHBoxLayout;
    buttons->addWidget(ok);
    buttons->addWidget(quit);
    layout->addLayout(buttons, 2, 0, 1, 2);
    return panel;
}

void StoreCopyWindow::showClearPanel()
{
    // A stacked layout shows one page at a time, so this hides the copy panel and its buttons.
    panels_->setCurrentIndex(1);
}

void StoreCopyWindow::resizeEvent(QResizeEvent* event)
{
    // Resize events also come when the user drags an edge, so the dialog is centred again then,
    // not just on opening.
    QDialog::resizeEvent(event);
    common::centreOnScreen(*this);
}

void StoreCopyWindow::tell(const common::WriteOutcome& outcome, const QString& failedPrefix)
{
    // Tested before ok, so a failed write gives a single warning, such as 复制失败： followed by the
    // message, and no follow-up or notices.
    if (outcome.failed) {
        prompter_.tell(failedPrefix + outcome.refusal.message, platform::MessageIcon::Warning);
        return;
    }
    // A refusal can bring two texts, told one after the other; an empty one opens no box.
    if (!outcome.ok) {
        // (Empty: told already, or the user said No.)
        if (!outcome.refusal.message.isEmpty())
            prompter_.tell(outcome.refusal.message);
        if (!outcome.refusal.followUp.isEmpty())
            prompter_.tell(outcome.refusal.followUp);
        return;
    }
    for (const QString& notice : outcome.notices)
        prompter_.tell(notice);
}

// Nothing of a failed copy or clearing stays: each runs in one transaction.
// One whose answer was lost is asked after before the next one between the
// same stores, and told by them.
void StoreCopyWindow::CopyStoreItems()
{
    // Read once, so the key, the description and the write itself all speak of the same two
    // stores.
    const QString source = cmb_[0]->currentText();
    const QString target = cmb_[1]->currentText();
    // The key uses trimmed names, as copy() does, so a stray blank does not make it a different
    // job. The separator keeps A to BC apart from AB to C. Passing both names in one arg() call
    // matters: a name containing "%2" is not replaced again.
    const common::DeleteOf what{
        QStringLiteral("copy\x1f%1\x1f%2").arg(platform::trimmedText(source), platform::trimmedText(target)),
        {},
        QStringLiteral("从%1到%2的库房物资复制").arg(platform::trimmedText(source), platform::trimmedText(target))};
    tell(common::runKeptWrite(*this, prompter_, QStringLiteral("copy"), what,
                              [&] { return StoreCopyStore(db_, session_).copy(source, target).written; }),
         QStringLiteral("复制失败："));
}

void StoreCopyWindow::ClearStoreItems()
{
    const QString store = cmb_[3]->currentText();
    // Starts with "clear" where the other job's key starts with "copy"; both pass the same "copy"
    // name to runKeptWrite, so the key is what differs.
    const common::DeleteOf what{QStringLiteral("clear\x1f") + platform::trimmedText(store), {},
                                QStringLiteral("清空%1的物资").arg(platform::trimmedText(store))};
    // The question is asked inside the callable, so it appears only when runKeptWrite really goes
    // on to the write. A No returns a refusal without text, on which tell() stays silent. The
    // password is read after the Yes, the store name before it.
    tell(common::runKeptWrite(*this, prompter_, QStringLiteral("copy"), what,
                              [&] {
                                  if (!prompter_.ask(platform::kPromptTitle, StoreCopyStore::kClearQuestion,
                                                     platform::MessageIcon::Critical))
                                      return common::WriteOutcome::refused({});
                                  return StoreCopyStore(db_, session_).clear(store, password_->text());
                              }),
         QStringLiteral("清空失败："));
}

} // namespace masterdata
