#include "admin/notice_publishing_window.h"

#include "common/names.h"
#include "admin/notice_store.h"
#include "common/read_or.h"
#include "common/save_protocol.h"
#include "ui/enter_walk.h"
#include "ui/entry_layout.h"
#include "ui/grid_helper.h"
#include "common/session.h"
#include "common/unsettled_write.h"
#include "ui/widgets.h"
#include "platform/db/db.h"
#include "platform/prompter.h"

#include <QAction>
#include <QComboBox>
#include <QDateEdit>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QTabWidget>
#include <QTableWidget>
#include <QToolBar>
#include <QVBoxLayout>

namespace admin {

namespace {

const QString kChooseNotice = QStringLiteral("请在左边的信息列表中选择要操作的信息！");

} // namespace

NoticePublishingWindow::NoticePublishingWindow(platform::Db& db, platform::Prompter& prompter,
                                               const common::Session& session, QWidget* parent)
    : QDialog(parent)
    , db_(db)
    , prompter_(prompter)
    , session_(session)
{
    setObjectName(names::window::kNoticePublishing);
    setWindowTitle(QStringLiteral("信息发布管理"));
    auto* unsettled = new common::UnsettledWrite(*this, prompter_, [this](const QString& number) { showStored(number); });
    common::UnsettledWrite::TypedEntry typed = common::typedEntryOf(*this);
    typed.asSaved = [this] { holdStoredAsSaved(); };
    unsettled->keepsTyping(std::move(typed));
    buildLayout();
    common::installEnterWalk(this);

    clearFields();
    fillRecipients();
    editMode_ = 0;
    loadNoticeLists();
    // Setting today is no choice of the user's: the date box stays empty.
    picker_->setDate(db_.serverToday());
    connect(picker_, &QDateEdit::userDateChanged, this,
            [this](const QDate& date) { date_->setText(date.toString(Qt::ISODate)); });
    // Nothing to save before "添加" or a click on a notice.
    setButtons(true, false, true);
}

QTableWidget* NoticePublishingWindow::makeGrid(int index)
{
    auto* grid = new QTableWidget(0, 4);
    grid->setObjectName(QStringLiteral("MSF_%1").arg(index));
    grid->setHorizontalHeaderLabels(
        {QStringLiteral("序号"), QStringLiteral("信息编号"), QStringLiteral("信息名称"), QStringLiteral("登记日期")});
    // Twips of the original layout at 15 to a pixel.
    const int widths[] = {33, 87, 133, 60};
    for (int column = 0; column < 4; ++column)
        grid->setColumnWidth(column, widths[column]);
    grid->verticalHeader()->hide();
    grid->setEditTriggers(QAbstractItemView::NoEditTriggers);
    grid->setSelectionBehavior(QAbstractItemView::SelectRows);
    grid->setSelectionMode(QAbstractItemView::SingleSelection);
    common::attachGridBehaviour(grid);
    connect(grid, &QTableWidget::cellClicked, this, [this, index](int, int) {
        if (mayLeaveEntry(common::kOpenAnotherEntryStep))
            rowClicked(index);
    });
    return grid;
}

void NoticePublishingWindow::buildLayout()
{
    auto* bar = new QToolBar;
    bar->setObjectName(QStringLiteral("Toolbar1"));
    bar->setToolButtonStyle(Qt::ToolButtonTextOnly);
    const QString captions[] = {QStringLiteral("添加"), QStringLiteral("保存"), QStringLiteral("删除"),
                                QStringLiteral("刷新"), QStringLiteral("退出")};
    for (int i = 0; i < 5; ++i) {
        buttons_[i] = bar->addAction(captions[i]);
        buttons_[i]->setObjectName(QStringLiteral("Toolbar1_%1").arg(i + 1));
    }
    connect(buttons_[Add], &QAction::triggered, this, &NoticePublishingWindow::add);
    connect(buttons_[Save], &QAction::triggered, this, &NoticePublishingWindow::save);
    connect(buttons_[Delete], &QAction::triggered, this, &NoticePublishingWindow::remove);
    connect(buttons_[Refresh], &QAction::triggered, this, &NoticePublishingWindow::refresh);
    connect(buttons_[Quit], &QAction::triggered, this, &QDialog::reject);

    tabs_ = new QTabWidget;
    tabs_->setObjectName(QStringLiteral("SSTab"));
    grids_[0] = makeGrid(0);
    grids_[1] = makeGrid(1);
    tabs_->addTab(grids_[0], QStringLiteral("正在发布"));
    tabs_->addTab(grids_[1], QStringLiteral("待发布"));

    auto field = [](const QString& name) {
        auto* edit = new QLineEdit;
        edit->setObjectName(name);
        return edit;
    };
    number_ = field(QStringLiteral("TxtNews_0"));
    number_->setReadOnly(true);
    title_ = field(QStringLiteral("TxtNews_1"));
    content_ = new QPlainTextEdit;
    content_->setObjectName(QStringLiteral("TxtNews_2"));
    content_->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    state_ = new QComboBox;
    state_->setObjectName(QStringLiteral("CmbNews"));
    state_->addItems({notice::kPublished, notice::kPending});
    recipients_ = new QListWidget;
    recipients_->setObjectName(QStringLiteral("List"));
    publisher_ = field(QStringLiteral("TxtNews_3"));
    publisher_->setReadOnly(true);
    date_ = field(QStringLiteral("TxtNews_4"));
    picker_ = common::makeDatePicker(QStringLiteral("DTP_2"), date_);
    auto* dateRow = new QHBoxLayout;
    dateRow->setContentsMargins(0, 0, 0, 0);
    dateRow->addWidget(date_, 1);
    dateRow->addWidget(picker_);

    auto* form = new QFormLayout;
    form->addRow(QStringLiteral("信息编号："), number_);
    form->addRow(QStringLiteral("信息名称："), title_);
    form->addRow(QStringLiteral("信息内容："), content_);
    form->addRow(QStringLiteral("信息状态："), state_);
    form->addRow(QStringLiteral("信息发布给："), recipients_);
    form->addRow(QStringLiteral("信息发布人："), publisher_);
    form->addRow(QStringLiteral("填写日期："), dateRow);

    auto* body = new QHBoxLayout;
    body->addWidget(tabs_, 1);
    fields_ = common::makeEntryFields(form);
    body->addWidget(fields_, 1);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(bar);
    layout->addLayout(body, 1);
    setStyleSheet(common::kEntryFieldStyle);
    resize(944, 673);
}

void NoticePublishingWindow::resizeEvent(QResizeEvent* event)
{
    QDialog::resizeEvent(event);
    common::centreOnScreen(*this);
}


void NoticePublishingWindow::setButtons(bool add, bool save, bool remove)
{
    buttons_[Add]->setEnabled(add);
    buttons_[Save]->setEnabled(save);
    buttons_[Delete]->setEnabled(remove);
    buttons_[Refresh]->setEnabled(true);
    buttons_[Quit]->setEnabled(true);
}

void NoticePublishingWindow::clearFields()
{
    for (QLineEdit* box : {number_, title_, publisher_, date_})
        box->clear();
    content_->clear();
    state_->setCurrentIndex(-1);
    for (int i = 0; i < recipients_->count(); ++i)
        recipients_->item(i)->setCheckState(Qt::Unchecked);
}

void NoticePublishingWindow::fillRecipients()
{
    recipients_->clear();
    for (const Recipient& recipient : common::readOr([&] { return NoticeStore(db_, session_).recipients(); }, {})) {
        auto* item = new QListWidgetItem(recipient.personName, recipients_);
        item->setData(Qt::UserRole, recipient.personId);
        item->setFlags(Qt::ItemIsUserCheckable | Qt::ItemIsEnabled | Qt::ItemIsSelectable);
        item->setCheckState(Qt::Unchecked);
    }
}

void NoticePublishingWindow::loadNoticeLists()
{
    const QString states[] = {notice::kPublished, notice::kPending};
    for (int g = 0; g < 2; ++g) {
        QTableWidget* grid = grids_[g];
        grid->setRowCount(0);
        const QList<NoticeListRow> rows =
            common::readOr([&] { return NoticeStore(db_, session_).ownNotices(states[g]); }, {});
        grid->setRowCount(int(rows.size()));
        for (int row = 0; row < rows.size(); ++row) {
            const QString cells[] = {QString::number(row + 1), rows.at(row).number, rows.at(row).title,
                                     rows.at(row).date.toString(Qt::ISODate)};
            for (int column = 0; column < 4; ++column) {
                auto* item = new QTableWidgetItem(cells[column]);
                if (column != 2)
                    item->setTextAlignment(Qt::AlignCenter);
                grid->setItem(row, column, item);
            }
        }
        common::StripeGridRows(grid);
    }
}

NoticeEntry NoticePublishingWindow::entry() const
{
    NoticeEntry out{number_->text(), title_->text(),    content_->toPlainText(), date_->text(),
                    state_->currentText(), publisher_->text(), {}};
    for (int i = 0; i < recipients_->count(); ++i) {
        const QListWidgetItem* item = recipients_->item(i);
        if (item->checkState() == Qt::Checked)
            out.recipients.append({item->data(Qt::UserRole).toString(), item->text()});
    }
    return out;
}

void NoticePublishingWindow::rowClicked(int index)
{
    editMode_ = 2;
    clearFields();
    common::openEntryFields(*fields_, false);   // open again once a notice is shown
    QTableWidget* grid = grids_[index];
    const int row = grid->currentRow();
    if (row < 0 || !grid->item(row, 1))
        return;
    number_->setText(grid->item(row, 1)->text());
    title_->setText(grid->item(row, 2)->text());
    date_->setText(grid->item(row, 3)->text());
    std::optional<NoticeEntry> stored;
    if (!common::tryDb([&] { stored = NoticeStore(db_, session_).ownNotice(number_->text()); }))
        return;
    if (stored) {
        content_->setPlainText(stored->content);
        state_->setCurrentText(stored->state);
        publisher_->setText(stored->publisher);
        for (const Recipient& recipient : stored->recipients) {
            for (int i = 0; i < recipients_->count(); ++i) {
                if (recipients_->item(i)->data(Qt::UserRole).toString() == recipient.personId)
                    recipients_->item(i)->setCheckState(Qt::Checked);
            }
        }
    }
    setButtons(false, true, true);
    common::openEntryFields(*fields_, true);
}

void NoticePublishingWindow::showStored(const QString& number)
{
    loadNoticeLists();
    for (int g = 0; g < 2; ++g)
        for (int row = 0; row < grids_[g]->rowCount(); ++row)
            if (grids_[g]->item(row, 1) && grids_[g]->item(row, 1)->text() == number) {
                tabs_->setCurrentIndex(g);
                grids_[g]->setCurrentCell(row, 1);
                rowClicked(g);
                return;
            }
}

// Shown, nothing typed put back over it: as after a save, the notice on
// screen takes no typing and 添加 begins the next.
void NoticePublishingWindow::holdStoredAsSaved()
{
    if (editMode_ != 2)
        return;
    editMode_ = 0;
    setButtons(true, false, false);
    common::openEntryFields(*fields_, false);
    common::markEntryUnchanged(*this);
}

// A save not known yet stays the entry's: the steps that leave it ask.
bool NoticePublishingWindow::mayLeaveEntry(const QString& step)
{
    return common::UnsettledWrite::of(*this, prompter_).mayLeave(step);
}

void NoticePublishingWindow::add()
{
    if (!mayLeaveEntry(QStringLiteral("添加")))
        return;
    editMode_ = 1;
    setButtons(true, true, false);
    common::openEntryFields(*fields_, true);
    clearFields();
    publisher_->setText(session_.personName);
    number_->setText(common::previewNumberOrTell(prompter_, [&] { return NoticeStore(db_, session_).previewNumber(); }));
    date_->setText(db_.serverToday().toString(Qt::ISODate));
    title_->setFocus();
}

void NoticePublishingWindow::save()
{
    if (editMode_ != 1 && editMode_ != 2)
        return;
    const common::SaveOutcome outcome =
        common::saveEntry(*this, prompter_, [&] { return NoticeStore(db_, session_).save(entry(), editMode_ == 1); });
    if (outcome.status == common::SaveOutcome::Status::Failed) {
        // Rolled back: the fields, buttons and mode stay for another try.
        prompter_.tell(outcome.refusal.message);
        return;
    }
    if (!outcome.saved()) {
        const QString& field = outcome.refusal.field;
        prompter_.tell(outcome.refusal.message, platform::MessageIcon::None);
        if (field == notice_field::kTitle)
            title_->setFocus();
        else if (field == notice_field::kContent)
            content_->setFocus();
        else if (field == notice_field::kDate)
            date_->setFocus();
        else if (field == notice_field::kState)
            state_->setFocus();
        return;
    }
    loadNoticeLists();
    clearFields();
    setButtons(true, false, false);
    common::openEntryFields(*fields_, false);
}

void NoticePublishingWindow::remove()
{
    editMode_ = 3;
    if (number_->text().isEmpty()) {
        prompter_.tell(kChooseNotice);
        return;
    }
    const QString number = number_->text();
    const common::WriteOutcome outcome =
        common::runDelete(*this, prompter_, number, {}, [&] { return NoticeStore(db_, session_).remove(number); });
    if (!outcome.ok)
        return;   // told there
    loadNoticeLists();
    clearFields();
    setButtons(true, false, false);
    common::openEntryFields(*fields_, false);
}

void NoticePublishingWindow::refresh()
{
    if (!mayLeaveEntry(QStringLiteral("刷新")))
        return;
    clearFields();
    editMode_ = 0;
    setButtons(true, false, false);
    common::openEntryFields(*fields_, false);
}

} // namespace admin
