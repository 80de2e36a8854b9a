/*
 * Lets a user choose a site and set a review level for each document kind there. Each kind has a
 * read-only box, which holds the value to save, and a combo that fills it; both lists are indexed
 * like reviewKinds(). Choosing a site loads its stored levels, and a batch choice or a reset
 * writes all boxes through showLevel. save() reads the boxes, checks them, asks for the operation
 * password and hands the list to ReviewLevelsStore. loadedSite_ tells choices made before the
 * first site from later ones.
 */
#include "review/review_levels_window.h"

#include "common/names.h"
#include "admin/operation_password_dialog.h"
#include "common/read_or.h"
#include "common/save_protocol.h"
#include "ui/entry_layout.h"
#include "ui/widgets.h"
#include "dialogs/caller_window.h"
#include "dialogs/check_list_dialog.h"
#include "platform/db/db.h"
#include "platform/prompter.h"
#include "review/review_kinds.h"
#include "review/review_levels_store.h"

#include <QComboBox>
#include <QEvent>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QToolButton>
#include <QVBoxLayout>

namespace review {

namespace {
// Kinds in one block of the grid before the next block starts to its right.
constexpr int kRowsPerColumn = 12;
} // namespace

ReviewLevelsWindow::ReviewLevelsWindow(app::WindowContext& context)
    : QDialog(context.parent), context_(context)
{
    setObjectName(kName);
    setWindowTitle(QStringLiteral("系统功能审核级别设置"));
    // The widgets must exist before centring, which would otherwise work on an empty window.
    build();
    common::centreOnScreen(*this);
}

void ReviewLevelsWindow::build()
{
    auto* layout = new QVBoxLayout(this);
    auto* title = new QLabel(QStringLiteral("系统功能审核级别设置"));
    title->setObjectName(QStringLiteral("Label2"));
    layout->addWidget(title);

    auto* siteRow = new QHBoxLayout;
    siteRow->addWidget(new QLabel(QStringLiteral("工地名称")));
    siteBox_ = new QComboBox;
    siteBox_->setObjectName(QStringLiteral("Cmbgd"));
    // Editable although nobody types here: a combo has a lineEdit() only when editable, and the
    // next line needs it.
    siteBox_->setEditable(true);
    siteBox_->lineEdit()->setReadOnly(true);   // filled by the site picker only
    siteBox_->setMinimumWidth(200);
    siteRow->addWidget(siteBox_);
    auto* pick = new QToolButton;
    pick->setObjectName(QStringLiteral("cmdgd"));
    pick->setText(QStringLiteral("…"));
    connect(pick, &QToolButton::clicked, this, &ReviewLevelsWindow::chooseSite);
    common::openPickerFromArrow(siteBox_, [this] { chooseSite(); });
    siteRow->addWidget(pick);
    siteRow->addStretch();
    layout->addLayout(siteRow);

    auto* grid = new QGridLayout;
    const std::vector<ReviewKind>& kinds = reviewKinds();
    for (int i = 0; i < int(kinds.size()); ++i) {
        const int row = i % kRowsPerColumn;
        // Each kind takes four grid columns: name, box, combo and suffix. Kind 13 goes to row 1
        // (13 % 12) and starts at column 4 (13 / 12 = 1, times 4).
        const int column = (i / kRowsPerColumn) * 4;
        auto* name = new QLabel(kinds.at(size_t(i)).name);
        name->setObjectName(QStringLiteral("Lab%1").arg(i));
        auto* box = new QLineEdit;
        box->setObjectName(QStringLiteral("Txt%1").arg(i));
        box->setReadOnly(true);   // set by its combo, the batch setting or a load
        box->setMaximumWidth(40);
        auto* choice = new QComboBox;
        choice->setObjectName(QStringLiteral("Cmb%1").arg(i));
        // The combo offers just the levels the kind allows, 0 and 1 for a kind whose maxLevel is
        // 1, so a choice made here passes the range check.
        for (int level = 0; level <= kinds.at(size_t(i)).maxLevel; ++level)
            choice->addItem(QString::number(level));
        // Adding the first item to an empty combo selects it; without this the combo would show 0
        // beside an empty box.
        choice->setCurrentIndex(-1);
        // Lets eventFilter() see a key before the combo acts on it.
        choice->installEventFilter(this);
        // activated comes from the user's choice, also when the same item is chosen again, and not
        // from setCurrentIndex, so showLevel() does not trigger it.
        connect(choice, &QComboBox::activated, this, [box, choice] { box->setText(choice->currentText()); });
        auto* suffix = new QLabel(QStringLiteral("级审核"));
        // Suffix labels are numbered on from the name labels: with 24 kinds, Lab0 to Lab23 are
        // names and Lab24 to Lab47 suffixes.
        suffix->setObjectName(QStringLiteral("Lab%1").arg(i + int(kinds.size())));
        grid->addWidget(name, row, column);
        grid->addWidget(box, row, column + 1);
        grid->addWidget(choice, row, column + 2);
        grid->addWidget(suffix, row, column + 3);
        levelBoxes_ << box;
        levelChoices_ << choice;
    }
    layout->addLayout(grid);

    auto* batchRow = new QHBoxLayout;
    batchRow->addWidget(new QLabel(QStringLiteral("批量设置：")));
    batch_ = new QComboBox;
    batch_->setObjectName(QStringLiteral("CmbPl"));
    // applyBatch() takes the index of the entry as the level, so these must stay in the order 0,
    // 1, 2.
    batch_->addItems({QStringLiteral("全部设置为：0级审核"), QStringLiteral("全部设置为：1级审核"),
                      QStringLiteral("全部设置为：2级审核")});
    batch_->setCurrentIndex(-1);
    connect(batch_, &QComboBox::activated, this, &ReviewLevelsWindow::applyBatch);
    batchRow->addWidget(batch_);
    batchRow->addStretch();
    layout->addLayout(batchRow);

    auto* note = new QLabel(QStringLiteral(
        "注意：这里审核级别一旦设置，系统中开始录入数据后，请不要轻易修改流程设置否则会造成数据混乱"));
    note->setObjectName(QStringLiteral("Label1"));
    note->setWordWrap(true);
    layout->addWidget(note);

    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    const QStringList captions = {QStringLiteral("保存"), QStringLiteral("重置"), QStringLiteral("退出")};
    for (int i = 0; i < captions.size(); ++i) {
        auto* button = new QPushButton(captions.at(i));
        button->setObjectName(QStringLiteral("Cmd%1").arg(i));
        // Push buttons in a dialog are auto-default, so Enter could otherwise press one of them,
        // such as the save.
        button->setAutoDefault(false);
        buttons->addWidget(button);
        if (i == 0)
            connect(button, &QPushButton::clicked, this, &ReviewLevelsWindow::save);
        else if (i == 1)
            connect(button, &QPushButton::clicked, this, &ReviewLevelsWindow::reset);
        else
            connect(button, &QPushButton::clicked, this, &QDialog::reject);
    }
    layout->addLayout(buttons);
}

QString ReviewLevelsWindow::site() const
{
    return platform::trimmedText(siteBox_->currentText());
}

void ReviewLevelsWindow::chooseSite()
{
    dialogs::WidgetCallerWindow caller(*this);
    dialogs::CheckListDialog::pick(context_, names::check_list::kReviewLevelsSite, &caller);
    // The choice is read back from the site box, not from pick(). With the box still empty nothing
    // is loaded and levels already chosen stay.
    if (!site().isEmpty())
        loadLevels();
}

void ReviewLevelsWindow::showLevel(int kind, const QString& level)
{
    // The box is what a save writes; its combo shows the same, so that
    // choosing the level the combo shows is never a choice left unmade.
    levelBoxes_.at(kind)->setText(level);
    // findText gives -1 for an empty text and for a level the combo does not offer, which clears
    // the combo. A stored 2 for a kind that allows 1 thus stays visible in the box, and check()
    // refuses it at save.
    levelChoices_.at(kind)->setCurrentIndex(levelChoices_.at(kind)->findText(level));
}

void ReviewLevelsWindow::loadLevels()
{
    // Levels chosen (one by one or by 批量设置) before any site was are
    // meant for the site chosen now: they stay over what it has stored, an
    // entry not saved yet.
    QStringList chosen;
    // Must be read before reset() empties the boxes. Once a site has been loaded the list stays
    // empty, and levels left unsaved give way to those of the next site.
    if (loadedSite_.isEmpty())
        for (QLineEdit* box : levelBoxes_)
            chosen << box->text();
    reset();
    // A failed load leaves the boxes empty; the save then asks for them.
    const QList<int> levels = common::readOr([&] { return ReviewLevelsStore(context_.db, context_.session).load(site()); }, {});
    // A kind without a stored level keeps the empty box that reset() gave it.
    for (int i = 0; i < levels.size() && i < levelBoxes_.size(); ++i)
        if (levels.at(i) != ReviewLevelsStore::kNoLevel)
            showLevel(i, QString::number(levels.at(i)));
    // Comes between the stored levels and the ones put back below, so that just the stored ones
    // are marked as unchanged. With 1 stored and 2 chosen earlier, the box ends at 2.
    common::markEntryUnchanged(*this);
    loadedSite_ = site();
    for (int i = 0; i < chosen.size(); ++i)
        if (!chosen.at(i).isEmpty())
            showLevel(i, chosen.at(i));
}

void ReviewLevelsWindow::applyBatch(int item)
{
    const std::vector<ReviewKind>& kinds = reviewKinds();
    // Capped per kind: the batch entry for level 2 gives 2 where maxLevel is 2, and 1 where it is
    // 1.
    for (int i = 0; i < levelBoxes_.size(); ++i)
        showLevel(i, QString::number(std::min(item, kinds.at(size_t(i)).maxLevel)));
}

void ReviewLevelsWindow::reset()
{
    // Clears the window alone: the site, loadedSite_ and the stored rows stay, and a save right
    // after this is refused at the first empty level.
    for (int i = 0; i < levelBoxes_.size(); ++i)
        showLevel(i, QString());
    common::markEntryUnchanged(*this);
}

void ReviewLevelsWindow::save()
{
    QList<int> levels;
    for (QLineEdit* box : levelBoxes_) {
        bool ok = false;
        const int level = platform::trimmedText(box->text()).toInt(&ok);
        // Empty text fails the conversion and becomes kNoLevel; taken as 0 it would pass for a
        // real level.
        levels << (ok ? level : ReviewLevelsStore::kNoLevel);
    }
    // Checked here so that nobody is asked for a password for levels that would be refused; the
    // store runs the same check again.
    if (const std::optional<common::Refusal> refusal = ReviewLevelsStore::check(site(), levels)) {
        context_.prompter.tell(refusal->message);
        bool isKind = false;
        const int kind = refusal->field.toInt(&isKind);
        // A refusal about a level carries the index of its kind, and the focus goes to that combo
        // because the box is read-only. A field that is no number moves no focus.
        if (isKind && kind >= 0 && kind < levelChoices_.size())
            levelChoices_.at(kind)->setFocus();
        return;
    }
    // The password is asked once an earlier save of the levels is settled:
    // while the server cannot say, it could not be checked, and a save
    // found stored needs none.
    const common::SaveOutcome outcome = common::saveEntry(*this, context_.prompter, [&] {
        // The prompt tells each wrong password itself; left, it says no more.
        const std::optional<QString> password =
            admin::askOperationPasswordText(context_.db, context_.prompter, admin::guarded::kSetReviewLevels, this);
        if (!password)
            return common::SaveOutcome::refused({});
        // The store checks the password itself once more, so its rule does not depend on this
        // dialog.
        return ReviewLevelsStore(context_.db, context_.session).save(site(), levels, *password);
    });
    // A failure is told as a warning with its cause; other unsaved outcomes go through
    // tellRefusal. Both return before the entry is marked unchanged.
    if (outcome.status == common::SaveOutcome::Status::Failed) {
        context_.prompter.tell(QStringLiteral("保存失败：") + outcome.refusal.message, platform::MessageIcon::Warning);
        return;
    }
    if (!outcome.saved()) {
        common::tellRefusal(context_.prompter, outcome.refusal);
        return;
    }
    common::markEntryUnchanged(*this);
    context_.prompter.tell(QStringLiteral("设置成功！"));
}

bool ReviewLevelsWindow::eventFilter(QObject* watched, QEvent* event)
{
    // Typing into a level combo before a site is chosen leads to the site choice.
    if (event->type() == QEvent::KeyPress && levelChoices_.contains(watched) && site().isEmpty()) {
        context_.prompter.tell(ReviewLevelsStore::kSiteMissing);
        chooseSite();
        return true;
    }
    return QDialog::eventFilter(watched, event);
}

void ReviewLevelsWindow::resizeEvent(QResizeEvent* event)
{
    QDialog::resizeEvent(event);
    // Showing the window or a change of its layout can alter the size after the constructor
    // centred it, so it is centred again at each resize.
    common::centreOnScreen(*this);
}


} // namespace review
