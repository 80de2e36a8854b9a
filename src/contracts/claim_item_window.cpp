/*
 * Shows the catalogue as a list above which one item at a time is added or edited. Toolbar
 * captions arrive in command(), a chosen row is copied into the boxes, and save reads the boxes
 * back into an item for the store. Two members carry the state between these steps: mode_ tells
 * whether the boxes hold nothing, a new item or a stored one, and version_ is the version the
 * stored one was read with. After a save or a delete the list is read again and the boxes emptied.
 */
#include "contracts/claim_item_window.h"

#include "common/messages.h"
#include "common/read_or.h"
#include "common/save_protocol.h"
#include "contracts/contract_numbers.h"
#include "platform/prompter.h"
#include "ui/enter_walk.h"
#include "ui/entry_layout.h"
#include "ui/figure_boxes.h"
#include "ui/grid_helper.h"
#include "ui/widgets.h"
#include "platform/db/db.h"

#include <QComboBox>
#include <QGridLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QTableWidget>
#include <QToolBar>
#include <QVBoxLayout>

namespace contracts {

namespace {

// The order must match ClaimItemButton below: command() turns a caption into its button by
// position, so 保存 at index 2 becomes 3, kItemSave.
const QStringList kClaimItemCommands = {"添加", "删除", "保存", "查询", "刷新", "退出"};
enum ClaimItemButton { kItemAdd = 1, kItemDelete, kItemSave, kItemQuery, kItemRefresh, kItemExit };

} // namespace

ClaimItemWindow::ClaimItemWindow(platform::Db& db, platform::Prompter& prompter, const common::Session& session,
                                 ClaimItemWindowLinks links, QWidget* parent)
    : QDialog(parent), db_(db), prompter_(prompter), session_(session), links_(std::move(links)), store_(db, session)
{
    setObjectName(kName);
    setWindowTitle(kCaption);
    build();
    common::installEnterWalk(this);
    loadList();
    clearForm();
    // Comes after clearForm, which enables save and query; at opening both stay off until an item
    // is added or chosen.
    common::enableActions(toolbar_, {kItemAdd, kItemRefresh, kItemExit}, {kItemDelete, kItemSave, kItemQuery});
}

void ClaimItemWindow::build()
{
    toolbar_ = common::makeToolbar(QStringLiteral("Tobar1"), kClaimItemCommands, [this](const QString& c) { command(c); });
    auto* title = new QLabel(QStringLiteral("<b>合同索赔项目设置</b>"));
    title->setAlignment(Qt::AlignCenter);
    const char* captions[3] = {"项目编号：", "索赔项目名称：", "成本单价："};
    auto* form = new QGridLayout;
    for (int i = 0; i < 3; ++i) {
        fields_[i] = common::makeTextBox(QStringLiteral("Txt2%1").arg(i));
        form->addWidget(new QLabel(QString::fromUtf8(captions[i])), i, 0);
        form->addWidget(fields_[i], i, 1);
    }
    // The number is only displayed: it comes from the preview, a listed row or the query.
    fields_[0]->setEnabled(false);
    fields_[1]->setMaxLength(30);
    fields_[2]->installEventFilter(this);
    // Uses the same caption and field name as the store's price check, so both speak of the box
    // alike.
    common::declareFigure(*fields_[2], {QStringLiteral("成本单价"), QStringLiteral("price"), false,
                                        kNotANumber.arg(QStringLiteral("成本单价"))});
    unit_ = common::makeComboBox(QStringLiteral("Cmb3"), {QStringLiteral("平方米"), QStringLiteral("立方米")});
    // The two units are suggestions; another one can be typed.
    unit_->setEditable(true);
    form->addWidget(new QLabel(QStringLiteral("计量单位：")), 3, 0);
    form->addWidget(unit_, 3, 1);
    list_ = common::makeListGrid(QStringLiteral("MSFXM"),
                                 {QStringLiteral(" 编号"), QStringLiteral("索赔项目名称"), QStringLiteral("计量单位"),
                                  QStringLiteral("成本单价")},
                                 {900, 2500, 1800, 2500});
    common::declareRecordList(*list_);
    // Both signals are needed: moving by keyboard changes the current cell without a click, and
    // clicking the row that is already current changes no cell but should still load it again.
    connect(list_, &QTableWidget::cellClicked, this, [this](int row, int) { showRow(row); });
    connect(list_, &QTableWidget::currentCellChanged, this, [this](int row, int) { showRow(row); });
    auto* note = new QLabel(QStringLiteral("注：可以将罚款作为一个索赔项目，在此登记，便于在索赔管理中登记罚款。"));
    note->setStyleSheet(QStringLiteral("color: red;"));

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(toolbar_);
    layout->addWidget(title);
    // The boxes get a common parent so that setMode can open or close them together while the list
    // and toolbar stay usable.
    form_ = common::makeEntryFields(form);
    layout->addWidget(form_);
    layout->addWidget(new QLabel(QStringLiteral("索赔项目列表")));
    layout->addWidget(list_, 1);
    layout->addWidget(note);
    resize(700, 520);
}

void ClaimItemWindow::resizeEvent(QResizeEvent* event)
{
    QDialog::resizeEvent(event);
    common::centreOnScreen(*this);
}

// The cost price takes digits and the point; anything else is dropped with a word.
bool ClaimItemWindow::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == fields_[2] && event->type() == QEvent::KeyPress) {
        const auto* key = static_cast<QKeyEvent*>(event);
        const QString text = key->text();
        // Keys that produce no text, such as the arrows, pass so the cursor can still move. A
        // digit or point must also be accepted by refusesFigureKey for what the box already holds;
        // a letter is told and dropped.
        const bool passes = key->key() == Qt::Key_Backspace || key->key() == Qt::Key_Return
                            || key->key() == Qt::Key_Enter || key->key() == Qt::Key_Tab || text.isEmpty()
                            || ((text == QStringLiteral(".") || (text.size() == 1 && text.at(0).isDigit()))
                                && !common::refusesFigureKey(*fields_[2], *key));
        if (!passes) {
            prompter_.tell(kDigitsOnly);
            return true;
        }
    }
    return QDialog::eventFilter(watched, event);
}

void ClaimItemWindow::command(const QString& caption)
{
    // An unknown caption has index -1, which becomes 0 and falls to the default, as the buttons
    // count from 1.
    switch (int(kClaimItemCommands.indexOf(caption)) + 1) {
    case kItemAdd: return add();
    case kItemDelete: return remove();
    case kItemSave: return save();
    case kItemQuery: return query();
    case kItemRefresh:
        loadList();
        return clearForm();
    case kItemExit: return void(reject());
    default: return;
    }
}

void ClaimItemWindow::loadList()
{
    const std::vector<ClaimItem> items = common::readOr([&] { return store_.list(); }, std::vector<ClaimItem>());
    // Emptying and refilling the grid can move the current cell, and each move would call showRow
    // and overwrite the boxes in the middle of the load.
    const QSignalBlocker quiet(list_);
    list_->setRowCount(0);
    list_->setRowCount(int(items.size()));
    for (int r = 0; r < int(items.size()); ++r) {
        const ClaimItem& item = items[size_t(r)];
        const QString cells[4] = {item.number, item.name, item.unit, item.price};
        for (int c = 0; c < 4; ++c)
            list_->setItem(r, c, new QTableWidgetItem(cells[c]));
        // The version travels unseen on the number cell, where showRow picks it up.
        list_->item(r, 0)->setData(Qt::UserRole, item.version);
    }
    // No row is left current, so the list does not suggest an item that the boxes do not hold.
    list_->setCurrentCell(-1, -1);
}

void ClaimItemWindow::clearForm()
{
    for (QLineEdit* field : fields_)
        field->clear();
    unit_->setEditText(QString());
    // A version left from the previous item must not go along with the next one.
    version_.clear();
    common::enableActions(toolbar_, {kItemAdd, kItemSave, kItemQuery, kItemRefresh}, {kItemDelete});
    common::markEntryUnchanged(*this);
}

void ClaimItemWindow::showRow(int row)
{
    // Row -1 arrives when the grid has no current cell; the boxes then keep what they hold.
    if (row < 0 || row >= list_->rowCount())
        return;
    const auto text = [&](int c) {
        return list_->item(row, c) ? platform::trimmedText(list_->item(row, c)->text()) : QString();
    };
    fields_[0]->setText(text(0));
    fields_[1]->setText(text(1));
    unit_->setEditText(text(2));
    fields_[2]->setText(text(3));
    version_ = list_->item(row, 0)->data(Qt::UserRole).toString();
    common::enableActions(toolbar_, {kItemAdd, kItemDelete, kItemSave, kItemQuery, kItemRefresh, kItemExit}, {});
    setMode(Editing);
    common::markEntryUnchanged(*this);
}

void ClaimItemWindow::add()
{
    // Has to come first: it empties the number box that the preview fills next, and it enables 添加,
    // which is switched off again below.
    clearForm();
    fields_[0]->setText(common::previewNumberOrTell(prompter_, [this] { return store_.previewNumber(); }));
    setMode(Adding);
    fields_[1]->setFocus(Qt::OtherFocusReason);
    common::enableActions(toolbar_, {kItemQuery}, {kItemAdd});
    common::markEntryUnchanged(*this);
}

ClaimItem ClaimItemWindow::itemOnScreen() const
{
    // The price sits in the third box but is the fourth member, after the unit.
    ClaimItem item{fields_[0]->text(), fields_[1]->text(), unit_->currentText(), fields_[2]->text()};
    // A new item's number is only a preview: the save draws its own.
    if (mode_ == Adding)
        item.number.clear();
    item.version = version_;
    return item;
}

void ClaimItemWindow::remove()
{
    const QString number = platform::trimmedText(fields_[0]->text());
    if (mode_ != Editing || number.isEmpty())
        return;
    // Spares the user a question that would end in a refusal. If the read fails the item counts as
    // not in use here, and the store's own check decides.
    if (common::readOr([&] { return store_.inUse(number); }, false)) {
        prompter_.tell(ClaimItemStore::kInUse);
        return;
    }
    if (prompter_.confirm(kAskDelete)) {
        const common::WriteOutcome outcome = store_.remove(number, version_);
        if (!outcome.ok) {
            prompter_.tell(outcome.refusal.message);
            prompter_.tell(kDeleteFailed);
        }
    }
    // Reached after a no and after a failed delete as well, so the window always ends with a fresh
    // list and empty boxes.
    loadList();
    clearForm();
    setMode(Idle);
}

void ClaimItemWindow::save()
{
    if (mode_ == Idle || !common::figuresRead(prompter_, *this))
        return;
    // Taken before the save, because the store draws its own number: with XM004 previewed but used
    // meanwhile by another workstation, the item may become XM005, and finishSave receives both.
    const QString previewed = mode_ == Adding ? platform::trimmedText(fields_[0]->text()) : QString();
    const common::SaveOutcome outcome = common::saveEntry(*this, prompter_, [&] { return store_.save(itemOnScreen()); });
    if (!outcome.saved()) {
        // An earlier save asked after has told its own word.
        if (outcome.refusal.message.isEmpty())
            return;
        prompter_.tell(outcome.refusal.message);
        if (outcome.refusal.field == QStringLiteral("name"))
            fields_[1]->setFocus(Qt::OtherFocusReason);
        else if (outcome.refusal.field == QStringLiteral("price"))
            fields_[2]->setFocus(Qt::OtherFocusReason);
        // A missing name is told with its own message alone; other refusals are followed by the
        // general failure notice.
        if (outcome.refusal.message != ClaimItemStore::kNameRequired)
            prompter_.tell(kSaveFailed);
        return;
    }
    common::finishSave(prompter_, outcome, {.waitingNotice = {}, .previewedNumber = previewed});
    loadList();
    clearForm();
    if (prompter_.confirm(kAskNext)) {
        // Asks for a new preview, as the number just saved is now taken.
        add();
        return;
    }
    setMode(Idle);
}

void ClaimItemWindow::query()
{
    if (!links_.query) {
        prompter_.tell(common::kNotAvailable);
        return;
    }
    links_.query(*this);
    // The query writes straight into the boxes and returns nothing, so the number box tells
    // whether there is an item to edit.
    const QString number = platform::trimmedText(fields_[0]->text());
    if (number.isEmpty())
        return;
    // The query brings no version, and without one the store could not compare the item at the
    // next save or delete.
    version_ = common::readOr([&] { return store_.versionOf(number); }, QString());
    common::enableActions(toolbar_, {kItemAdd, kItemDelete, kItemSave, kItemQuery, kItemRefresh}, {});
    setMode(Editing);
    common::markEntryUnchanged(*this);
}

// After construction mode_ changes only here, which keeps the boxes' open state in step with it.
void ClaimItemWindow::setMode(Mode mode)
{
    mode_ = mode;
    common::openEntryFields(*form_, mode != Idle);
}

} // namespace contracts
