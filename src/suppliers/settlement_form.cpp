/*
 * Carries a settlement window from an empty entry to a settlement that is saved, shown again,
 * printed or deleted. A derived window passes its fields to layOut, and its toolbar clicks then
 * come back to it through command(). settleBy and removeBy run the steps that window hands in,
 * stop at the first one that refuses, and after success close the entry through endEntry. A stored
 * settlement comes in through query and load; the number showStored keeps from it is the one
 * removeBy later deletes.
 */
#include "suppliers/settlement_form.h"

#include "platform/prompter.h"
#include "suppliers/settlement_fields.h"
#include "ui/enter_walk.h"
#include "ui/figure_boxes.h"
#include "ui/widgets.h"

#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QToolBar>
#include <QVBoxLayout>

namespace suppliers {

SettlementForm::SettlementForm(const SettlementFormShape& shape, platform::Db& db, platform::Prompter& prompter,
                               const common::Session& session, QWidget* parent)
    : QDialog(parent)
    , db_(db)
    , prompter_(prompter)
    , session_(session)
    , heading_(shape.heading)
    , entryStartsByAdd_(shape.entryStartsByAdd)
{
    setObjectName(shape.name);
    setWindowTitle(shape.caption);
    // The frame goes before each command runs, so a command that shows a stored settlement again
    // has showStored bring it back.
    toolbar_ = common::makeToolbar(shape.toolbarName, shape.tools, [this](const QString& caption) {
        hideReview();
        command(caption);
    });
}

// A box that holds the focus as the window is deleted (on the desktop the
// window system tells of the focus leaving a hidden window only later, so
// the registry deletes the window first) hears it lost the focus while the
// window takes its children down, the window no longer whole: its reactions
// (a typed 付款标志 switching the payment fields, a period picker's checks)
// must not reach the window then. Taken apart here, before any child goes.
SettlementForm::~SettlementForm()
{
    // The search is recursive, so boxes nested inside the fields and the review frame are reached
    // too. The derived part of the window is already destroyed here, so a reaction that called a
    // virtual such as focusField would find no override.
    const QList<QObject*> children = findChildren<QObject*>();
    for (QObject* child : children) {
        child->disconnect(this);
        child->removeEventFilter(this);
    }
}

// Has to run before any entry is opened, ended or shown: it sets fields_, which openEntry and
// endEntry use untested, and builds the boxes that showStored and clearReview write to.
void SettlementForm::layOut(QWidget* fields, int fieldsStretch, const QString& note)
{
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(toolbar_);
    auto* title = new QLabel(QStringLiteral("<b>%1</b>").arg(heading_));
    title->setAlignment(Qt::AlignCenter);
    layout->addWidget(title);
    fields_ = fields;
    layout->addWidget(fields, fieldsStretch);
    layout->addWidget(buildReviewFrame());
    if (!note.isEmpty())
        layout->addWidget(new QLabel(note));
    common::installEnterWalk(this);
}

QGroupBox* SettlementForm::buildReviewFrame()
{
    reviewFrame_ = new QGroupBox;
    reviewFrame_->setObjectName(QStringLiteral("FrmSh"));
    auto* form = new QGridLayout(reviewFrame_);
    const char* labels[] = {"审核状态：", "审核人", "审核日期", "审核意见："};
    for (int i = 0; i < 4; ++i) {
        txtSh_[size_t(i)] = common::makeTextBox(QStringLiteral("TxtSh%1").arg(i));
        txtSh_[size_t(i)]->setReadOnly(true);
        // Three label and box pairs fill row 0, in columns 0 to 5. The fourth (i = 3) starts row 1
        // at column 0, and its box spans five columns to end level with the row above.
        form->addWidget(new QLabel(QString::fromUtf8(labels[i])), i / 3, (i % 3) * 2);
        form->addWidget(txtSh_[size_t(i)], i / 3, (i % 3) * 2 + 1, 1, i == 3 ? 5 : 1);
    }
    reviewFrame_->hide();
    return reviewFrame_;
}

void SettlementForm::endEntry()
{
    clearWindow();
    fields_->setEnabled(!entryStartsByAdd_);
}

void SettlementForm::openEntry()
{
    fields_->setEnabled(true);
}

void SettlementForm::resizeEvent(QResizeEvent* event)
{
    QDialog::resizeEvent(event);
    common::centreOnScreen(*this);
}

void SettlementForm::showStored(const ListedSettlement& row, const QList<int>& lockedByReview,
                                const QList<int>& offWhileShown, int printTool)
{
    // With lockedByReview {3, 4} and offWhileShown {2}, a locked settlement turns 3, 4 and 2 off;
    // an unlocked one turns 3 and 4 on and only 2 off. The print tool is set by a second call,
    // because it follows printable and not the lock.
    const LoadedReview review = loadedReview(row, session_);
    for (int i = 0; i < 4; ++i)
        txtSh_[size_t(i)]->setText(review.texts.value(i));
    reviewFrame_->show();
    common::enableActions(toolbar_, review.locked ? QList<int>{} : lockedByReview,
                          review.locked ? lockedByReview + offWhileShown : offWhileShown);
    common::enableActions(toolbar_, review.printable ? QList<int>{printTool} : QList<int>{},
                          review.printable ? QList<int>{} : QList<int>{printTool});
    shownNumber_ = row.cell(settlement_cell::Number);
    shownVersion_ = row.version;
    // Open rows belong to the figures of a new settlement, so those of an earlier entry must not
    // stay beside a stored one.
    shownOpenRows_.reset();
    voucherNumber_ = review.printable ? row.cell(settlement_cell::Number) : QString();
}

// Forgets which settlement is shown, but leaves voucherNumber_ as it is.
void SettlementForm::clearReview()
{
    for (QLineEdit* field : txtSh_)
        field->clear();
    reviewFrame_->hide();
    shownNumber_.clear();
    shownVersion_.clear();
    shownOpenRows_.reset();
}

// Hides the frame only. shownNumber_ and shownVersion_ stay, since the command that follows may be
// the delete that needs them.
void SettlementForm::hideReview()
{
    reviewFrame_->hide();
}

void SettlementForm::query(const std::function<std::optional<ListedSettlement>(QWidget& window)>& querySettlement)
{
    if (!querySettlement)
        return;
    if (const std::optional<ListedSettlement> row = querySettlement(*this)) {
        load(*row);
        common::markEntryUnchanged(*this);
    }
}

void SettlementForm::tellAndFocus(const common::Refusal& refusal)
{
    common::tellRefusal(prompter_, refusal);
    if (!refusal.field.isEmpty())
        focusField(refusal.field);
}

void SettlementForm::settleBy(const SettleSteps& steps)
{
    // The cheap refusals come first: a failed check or a pending document ends the save before
    // checked() runs and before the user is asked anything.
    if (const auto refusal = common::figuresFirst(*this, steps.check)()) {
        tellAndFocus(*refusal);
        return;
    }
    if (const auto pending = steps.pending ? steps.pending() : std::nullopt) {
        prompter_.tell(*pending);
        return;
    }
    if (steps.checked)
        steps.checked();
    const common::SaveOutcome outcome = common::saveEntry(
        *this, prompter_, [&] { return settleOnceAsked(prompter_, steps.beforeQuestion, steps.confirm, steps.settle); });
    if (!outcome.saved()) {
        tellAndFocus(outcome.refusal);
        return;
    }
    steps.numbered(outcome.number);
    voucherNumber_.clear();
    // A level other than 0 means the settlement still waits for review, so no voucher is printed
    // and voucherNumber_ stays empty. At level 0 an empty askPrint prints without asking, and a no
    // leaves voucherNumber_ empty too.
    if (outcome.level != 0) {
        prompter_.tell(steps.awaitReview);
    } else if (steps.askPrint.isEmpty() || prompter_.confirm(steps.askPrint)) {
        voucherNumber_ = outcome.number;
        printVoucher();
    }
    endEntry();
    common::markEntryUnchanged(*this);
}

// Through the one delete path: a delete of the settlement shown whose
// answer was lost is asked after first, and one found done goes as done,
// before any confirmation.
bool SettlementForm::removeBy(const QStringList& confirmations, const std::function<common::WriteOutcome()>& remove)
{
    const common::WriteOutcome outcome = common::runDelete(*this, prompter_, shownNumber_, {}, [&] {
        // The first no ends the delete with a default outcome; the remaining questions and
        // remove() are not run, and the settlement stays on screen.
        for (const QString& question : confirmations)
            if (!prompter_.confirm(question))
                return common::WriteOutcome{};
        return remove();
    });
    if (!outcome.ok)
        return false;
    endEntry();
    common::markEntryUnchanged(*this);
    return true;
}

void SettlementForm::focusQuietly(QWidget* field)
{
    if (!field)
        return;
    // The flag is up only for the duration of setFocus, so focus checks that consult it skip this
    // move and still apply to the user's own.
    refocusing_ = true;
    field->setFocus();
    refocusing_ = false;
}

} // namespace suppliers
