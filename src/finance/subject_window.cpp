/*
 * Lets the user browse, add, rename and delete the subjects of one kind, with mode_ deciding what
 * saving and deleting mean. Loading fills the list and returns to Browsing; choosing a row or
 * pressing 修改 leads to Changing, 添加 to Adding. Saving passes the fields to the store as an add or
 * a rename, and a successful write loads everything afresh. The box number_ has two roles: a
 * proposed number while adding, the chosen subject's stored name while changing.
 */
#include "finance/subject_window.h"

#include "common/names.h"
#include "common/read_or.h"
#include "common/save_protocol.h"
#include "platform/prompter.h"
#include "ui/entry_layout.h"
#include "ui/grid_helper.h"
#include "ui/header_fields.h"
#include "ui/widgets.h"
#include "platform/db/db.h"

#include <QComboBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTableWidget>
#include <QVBoxLayout>

namespace finance {

SubjectWindow::SubjectWindow(platform::Db& db, platform::Prompter& prompter, const common::Session& session,
                             const MoneyDocumentKind& kind, QWidget* parent)
    : QDialog(parent), prompter_(prompter), store_(db, session, kind)
{
    setObjectName(names::window::kSubjects);
    setWindowTitle(kind.subjectKind == receiptKind().subjectKind ? QStringLiteral("收款类别登记")
                                                                 : QStringLiteral("其它支出科目登记"));
    number_ = common::makeTextBox(QStringLiteral("Txt0"));
    name_ = common::makeTextBox(QStringLiteral("Txt1"));
    category_ = new QComboBox;
    category_->setObjectName(QStringLiteral("CmbLb"));
    category_->setEditable(true);
    // The casts give the braced list one element type; the loop could not deduce it from QLineEdit
    // and QComboBox pointers.
    for (QWidget* field : {static_cast<QWidget*>(number_), static_cast<QWidget*>(name_), static_cast<QWidget*>(category_)})
        common::installFocusShade(field);
    grid_ = common::makeListGrid(QStringLiteral("MSF"),
                                 {QStringLiteral("编号"), QStringLiteral("所属类别"), QStringLiteral("科目名称")},
                                 {800, 1500, 2000});
    common::attachGridBehaviour(grid_, common::GridBehaviours(common::GridBehaviour::SortOnHeaderClick));
    common::declareRecordList(*grid_);
    // Both signals are needed: moving by keyboard changes the current cell without a click, and
    // clicking the cell that is already current reports only the click. A click on another row
    // calls choose() twice, with the same result.
    connect(grid_, &QTableWidget::cellClicked, this, [this](int row, int) { choose(row); });
    connect(grid_, &QTableWidget::currentCellChanged, this, [this](int row, int) { choose(row); });

    auto* fields = new QGridLayout;
    fields->addWidget(new QLabel(QStringLiteral("编号")), 0, 0);
    fields->addWidget(number_, 0, 1);
    fields->addWidget(new QLabel(QStringLiteral("科目名称")), 1, 0);
    fields->addWidget(name_, 1, 1);
    fields->addWidget(new QLabel(QStringLiteral("所属类别")), 2, 0);
    fields->addWidget(category_, 2, 1);
    // The position is the button's identity: it gives the object name Cmd0 to Cmd5 and is the
    // index used by the connections below and by add() and change(). Reordering the captions alone
    // would put a caption on another button's action.
    const char* captions[] = {"添加", "删除", "修改", "保存", "退出", "取消"};
    auto* row = new QHBoxLayout;
    for (int i = 0; i < 6; ++i) {
        buttons_[i] = common::makeButton(QStringLiteral("Cmd%1").arg(i), QString::fromUtf8(captions[i]));
        row->addWidget(buttons_[i]);
    }
    connect(buttons_[0], &QPushButton::clicked, this, [this] { add(); });
    connect(buttons_[1], &QPushButton::clicked, this, [this] { removeChosen(); });
    connect(buttons_[2], &QPushButton::clicked, this, [this] { change(); });
    connect(buttons_[3], &QPushButton::clicked, this, [this] { save(); });
    connect(buttons_[4], &QPushButton::clicked, this, [this] { reject(); });
    connect(buttons_[5], &QPushButton::clicked, this, [this] { load(); });
    // Installing the layout on the dialog makes it the parent of the widgets created above without
    // one, so they are deleted with it.
    auto* layout = new QVBoxLayout(this);
    fields_ = common::makeEntryFields(fields);
    layout->addWidget(fields_);
    layout->addWidget(grid_);
    layout->addLayout(row);
    resize(520, 460);
    // Last, because it uses the grid, the category box, the buttons and, through setMode(),
    // fields_.
    load();
}

void SubjectWindow::load()
{
    const std::vector<Subject> subjects = common::readOr([&] { return store_.subjects(); }, std::vector<Subject>());
    // Blocked until the function returns: emptying the grid and resetting its current cell would
    // otherwise report cell changes to choose() while the list is being rebuilt.
    const QSignalBlocker block(grid_);
    grid_->setRowCount(0);
    grid_->setRowCount(int(subjects.size()));
    for (int r = 0; r < int(subjects.size()); ++r) {
        // Shows the position in the list, not the stored 编号: subjects numbered 3 and 7 appear as 1
        // and 2.
        grid_->setItem(r, 0, new QTableWidgetItem(QString::number(r + 1)));
        grid_->setItem(r, 1, new QTableWidgetItem(subjects[size_t(r)].category));
        grid_->setItem(r, 2, new QTableWidgetItem(subjects[size_t(r)].name));
    }
    // No subject is chosen until the user chooses one: the grid taking the
    // focus (the fields are closed) must not choose its first row for him.
    grid_->setCurrentCell(-1, -1);
    // Clearing the box drops its text, and adding items to an empty box selects the first one. The
    // text is therefore kept aside and put back.
    const QString typed = category_->currentText();
    category_->clear();
    category_->addItems(common::readOr([&] { return store_.categories(); }, QStringList()));
    category_->setCurrentText(typed);
    // Undoes what add() and change() switched off, and the next line but one the read-only state
    // set by change(). This is how 取消 ends an entry.
    for (QPushButton* button : buttons_)
        button->setEnabled(true);
    number_->setReadOnly(false);
    setMode(Mode::Browsing);
    common::markEntryUnchanged(*this);
}

void SubjectWindow::choose(int row)
{
    // The current row is -1 when no cell is current, so this is an ordinary case.
    if (row < 0 || row >= grid_->rowCount())
        return;
    // Reads the grid's own text, not the store's order, so the right subject is taken after the
    // list was sorted by a header. A cell without an item counts as empty.
    const auto cell = [&](int column) {
        return grid_->item(row, column) ? platform::trimmedText(grid_->item(row, column)->text()) : QString();
    };
    // The name goes into both boxes: number_ keeps the old one as the key, name_ is there to be
    // edited. Choosing 税金 and typing 税费 makes save() call rename with 税金 as the old name.
    number_->setText(cell(2));
    name_->setText(cell(2));
    category_->setCurrentText(cell(1));
    setMode(Mode::Changing);
    common::markEntryUnchanged(*this);
}

void SubjectWindow::add()
{
    number_->clear();
    name_->clear();
    category_->setCurrentText(QString());
    // For display only: save() does not pass it on, and the store draws its own number. If 18 is
    // shown and another workstation adds first, this subject is stored as 19.
    number_->setText(common::previewNumberOrTell(prompter_, [&] { return QString::number(store_.nextNumber()); }));
    setMode(Mode::Adding);
    name_->setFocus();
    // Deleting and changing refer to a chosen subject, which a new entry is not. Both buttons stay
    // off until load().
    buttons_[1]->setEnabled(false);
    buttons_[2]->setEnabled(false);
    common::markEntryUnchanged(*this);
}

void SubjectWindow::change()
{
    // The box holds the old name by which the rename finds its row, so it is closed to typing.
    number_->setReadOnly(true);
    setMode(Mode::Changing);
    name_->setFocus();
    buttons_[0]->setEnabled(false);
    buttons_[1]->setEnabled(false);
}

void SubjectWindow::setMode(Mode mode)
{
    mode_ = mode;
    common::openEntryFields(*fields_, mode != Mode::Browsing);
}

bool SubjectWindow::tellOutcome(const common::WriteOutcome& outcome)
{
    // Reports a refusal and passes the result back, so that callers only decide between reloading
    // and staying.
    if (!outcome.ok)
        common::tellRefusal(prompter_, outcome.refusal);
    return outcome.ok;
}

// Only a chosen subject is deleted, after the user said so; the store
// refuses one in use or protected.
void SubjectWindow::removeChosen()
{
    // Only while changing does number_ hold a subject's name; while adding it holds a proposed
    // number, which must not be taken for one.
    const QString chosen = mode_ == Mode::Changing ? platform::trimmedText(number_->text()) : QString();
    if (chosen.isEmpty()) {
        prompter_.tell(SubjectStore::kNothingChosen);
        return;
    }
    if (!prompter_.confirm(kAskDelete))
        return;
    if (tellOutcome(store_.remove(chosen)))
        load();
}

void SubjectWindow::save()
{
    // No entry is open, so there is nothing to store and the list is merely refreshed.
    if (mode_ == Mode::Browsing) {
        load();
        return;
    }
    // The store answers with a WriteOutcome while saveEntry() works on save outcomes, hence the
    // conversion in both directions.
    const common::WriteOutcome outcome = common::writeOutcomeOf(common::saveEntry(*this, prompter_, [&] {
        return common::saveOutcomeOf(mode_ == Mode::Adding
                                         ? store_.add(name_->text(), category_->currentText())
                                         : store_.rename(number_->text(), name_->text(), category_->currentText()));
    }));
    // After a refusal neither the mode nor the fields are reset here, so the user can correct the
    // name and save again; a rename still has its old name in number_.
    if (!tellOutcome(outcome)) {
        name_->setFocus();
        return;
    }
    load();
}

void SubjectWindow::resizeEvent(QResizeEvent* event)
{
    // The base class handles the new size first, then the window is centred again, after every
    // resize and not only on opening.
    QDialog::resizeEvent(event);
    common::centreOnScreen(*this);
}

} // namespace finance
