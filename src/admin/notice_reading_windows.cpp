/*
 * Builds two dialogs that let a user page through the notices addressed to him, marking each one
 * read when it reaches the panel. The shared base creates the grid and the panel but queries
 * nothing; the derived constructors read the store, hand the rows to fillList and then call
 * showRow(1). Grid clicks and the two paging buttons also go through showRow, so panel, selection,
 * currentRow_ and read mark move together. A search repeats the fill and show steps with
 * conditions, and printing works from the texts on the panel, not from a new query of the notice.
 */
#include "admin/notice_reading_windows.h"
#include "common/messages.h"
#include "common/names.h"
#include "common/read_or.h"
#include "ui/widgets.h"

#include "ui/grid_helper.h"
#include "common/session.h"
#include "platform/db/db.h"
#include "platform/prompter.h"
#include "common/text_checks.h"

#include <QComboBox>
#include <QDateEdit>
#include <QEvent>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QStyle>
#include <QTableWidget>
#include <QVBoxLayout>

namespace admin {

namespace {

// The first line of a notice's content is indented by four blanks.
const QString kIndent = QStringLiteral("    ");
const QString kPrintFailed = QStringLiteral("打印失败！");

// The values are grid column indexes. The header labels, the widths and the cells array in
// fillList follow the same order, so a column moved here has to move there too.
enum Column { RowNumber, Number, Title, Publisher, Date };

} // namespace

// The database, prompter and session are kept as references and must outlive the window. The list
// stays empty here; a derived constructor fills it once this one has returned.
NoticeViewer::NoticeViewer(platform::Db& db, platform::Prompter& prompter, const common::Session& session,
                           bool keepFirstReadingDay, QWidget* parent)
    : QDialog(parent)
    , db_(db)
    , prompter_(prompter)
    , session_(session)
    , keepFirstReadingDay_(keepFirstReadingDay)
{
    grid_ = new QTableWidget(0, 5);
    grid_->setObjectName(QStringLiteral("MSF"));
    grid_->setHorizontalHeaderLabels({QStringLiteral("序号"), QStringLiteral("信息编号"), QStringLiteral("信息名称"),
                                      QStringLiteral("发布人"), QStringLiteral("登记日期")});
    const int widths[] = {33, 87, 133, 60, 80};
    for (int column = 0; column < 5; ++column)
        grid_->setColumnWidth(column, widths[column]);
    grid_->verticalHeader()->hide();
    grid_->setEditTriggers(QAbstractItemView::NoEditTriggers);
    grid_->setSelectionBehavior(QAbstractItemView::SelectRows);
    grid_->setSelectionMode(QAbstractItemView::SingleSelection);
    // These lists keep the order they were read in: no header sort.
    common::attachGridBehaviour(grid_, common::GridBehaviours(common::GridBehaviour::WheelByRow)
                                           | common::GridBehaviour::Stripes);
    // The grid counts rows from 0 and showRow from 1: a click on the top row arrives as 0 and
    // shows row 1.
    connect(grid_, &QTableWidget::cellClicked, this, [this](int row, int) { showRow(row + 1); });

    auto field = [](const QString& name) {
        auto* edit = new QLineEdit;
        edit->setObjectName(name);
        edit->setReadOnly(true);
        return edit;
    };
    // Slot 2 of boxes_ stays null, because the content has its own multi-line box. Code that walks
    // the array must test for it, as clearBoxes does.
    boxes_[0] = field(QStringLiteral("TxtNews_0"));
    boxes_[1] = field(QStringLiteral("TxtNews_1"));
    QFont bold = boxes_[1]->font();
    bold.setBold(true);
    boxes_[1]->setFont(bold);
    content_ = new QPlainTextEdit;
    content_->setObjectName(QStringLiteral("TxtNews_2"));
    content_->setReadOnly(true);
    content_->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    boxes_[3] = field(QStringLiteral("TxtNews_3"));
    boxes_[4] = field(QStringLiteral("TxtNews_4"));

    auto* panel = new QWidget;
    panel->setObjectName(QStringLiteral("Picture1"));
    auto* panelLayout = new QVBoxLayout(panel);
    auto* top = new QFormLayout;
    top->addRow(QStringLiteral("信息编号："), boxes_[0]);
    panelLayout->addLayout(top);
    panelLayout->addWidget(boxes_[1]);
    panelLayout->addWidget(content_, 1);
    auto* bottom = new QFormLayout;
    bottom->addRow(QStringLiteral("信息发布人："), boxes_[3]);
    bottom->addRow(QStringLiteral("发布日期："), boxes_[4]);
    panelLayout->addLayout(bottom);
    panelButtons_ = new QHBoxLayout;
    QPushButton* previous = common::makeButton(QStringLiteral("Cmd_0"), QStringLiteral("上一条"));
    QPushButton* next = common::makeButton(QStringLiteral("Cmd_1"), QStringLiteral("下一条"));
    panelButtons_->addStretch();
    panelButtons_->addWidget(previous);
    panelButtons_->addWidget(next);
    panelLayout->addLayout(panelButtons_);
    // On row 1 the number stays 1 and the same notice is shown again. With nothing shown it stays
    // 0, which showRow ignores.
    connect(previous, &QPushButton::clicked, this, [this] {
        if (currentRow_ > 1)
            --currentRow_;
        showRow(currentRow_);
    });
    // With three rows, 2 becomes 3 and a further click stays at 3. In an empty list 0 < 0 is
    // false, so the number stays 0.
    connect(next, &QPushButton::clicked, this, [this] {
        if (currentRow_ < grid_->rowCount())
            ++currentRow_;
        showRow(currentRow_);
    });

    // This column and panelButtons_ are members so that a derived window can insert its own
    // controls into them after the base is built.
    leftColumn_ = new QVBoxLayout;
    leftColumn_->addWidget(grid_, 1);
    auto* layout = new QHBoxLayout(this);
    layout->addLayout(leftColumn_, 1);
    layout->addWidget(panel, 1);
    resize(947, 626);
}

void NoticeViewer::resizeEvent(QResizeEvent* event)
{
    QDialog::resizeEvent(event);
    centre();
}

void NoticeViewer::centre()
{
    // A minimised or maximised window stays where the desktop put it.
    if (isMinimized() || isMaximized())
        return;
    common::centreOnScreen(*this);
}

void NoticeViewer::clearBoxes()
{
    for (QLineEdit* box : boxes_) {
        if (box)
            box->clear();
    }
    content_->clear();
}

void NoticeViewer::fillList(const QList<ReceivedNotice>& notices)
{
    // Shrinking the row count deletes the surplus items and setItem deletes the item it replaces,
    // so a refill needs no clearing first.
    grid_->setRowCount(int(notices.size()));
    for (int row = 0; row < notices.size(); ++row) {
        const ReceivedNotice& n = notices.at(row);
        const QString cells[] = {QString::number(row + 1), n.number, n.title, n.publisher,
                                 n.date.toString(Qt::ISODate)};
        for (int column = 0; column < 5; ++column) {
            auto* item = new QTableWidgetItem(cells[column]);
            if (column != Title)
                item->setTextAlignment(Qt::AlignCenter);
            grid_->setItem(row, column, item);
        }
        // The content travels with its row, out of sight.
        grid_->item(row, Title)->setData(Qt::UserRole, n.content);
    }
    common::StripeGridRows(grid_);
    // No row of the new list is shown yet. The panel is not touched here, so callers clear it
    // before and call showRow(1) after.
    currentRow_ = 0;
}

// Takes a row counted from 1. Anything outside the list, including row 1 of an empty list, leaves
// panel, selection and read mark as they were, so callers need not check for rows first.
void NoticeViewer::showRow(int row)
{
    if (grid_->rowCount() == 0 || row < 1 || row > grid_->rowCount())
        return;
    // Moving the current cell from code does not emit cellClicked, so this does not call showRow a
    // second time.
    grid_->setCurrentCell(row - 1, Number);
    currentRow_ = row;
    // The number has to be in its box before the end of this method, where markRead takes it from
    // there.
    boxes_[0]->setText(grid_->item(row - 1, Number)->text());
    boxes_[1]->setText(grid_->item(row - 1, Title)->text());
    content_->setPlainText(kIndent + grid_->item(row - 1, Title)->data(Qt::UserRole).toString());
    boxes_[3]->setText(grid_->item(row - 1, Publisher)->text());
    boxes_[4]->setText(grid_->item(row - 1, Date)->text());
    // Shown all the same when this fails; it stays unread and comes again.
    common::tryDb([&] { NoticeReadingStore(db_, session_).markRead(boxes_[0]->text(), keepFirstReadingDay_); });
}

// Rebuilds the notice from the panel's texts, so the content comes back with the four blanks that
// showRow put in front. An empty panel gives an empty number and an invalid date.
ReceivedNotice NoticeViewer::shownNotice() const
{
    return ReceivedNotice{boxes_[0]->text(), boxes_[1]->text(), content_->toPlainText(), boxes_[3]->text(),
                          QDate::fromString(platform::trimmedText(boxes_[4]->text()), Qt::ISODate)};
}

// ------------------------------------------------------------------ 信息

UnreadNoticesWindow::UnreadNoticesWindow(platform::Db& db, platform::Prompter& prompter,
                                         const common::Session& session, QWidget* parent)
    : NoticeViewer(db, prompter, session, false, parent)
{
    setObjectName(names::window::kUnreadNotices);
    setWindowTitle(QStringLiteral("信息"));
    clearBoxes();
    // The unread list is read once, on opening. Notices marked read while paging stay in the grid,
    // so "上一条" can still return to them.
    if (common::tryDb([&] { fillList(NoticeReadingStore(db_, session_).unread()); }))
        showRow(1);
}

// -------------------------------------------------------------- 我的消息

MyMessagesWindow::MyMessagesWindow(platform::Db& db, platform::Prompter& prompter, const common::Session& session,
                                   QWidget* parent)
    : NoticeViewer(db, prompter, session, true, parent)
{
    setObjectName(names::window::kMyMessages);
    setWindowTitle(QStringLiteral("我的消息"));

    publisher_ = new QComboBox;
    publisher_->setObjectName(QStringLiteral("Cmb"));
    publisher_->setEditable(true);
    publisher_->installEventFilter(this);
    const QString names[] = {QStringLiteral("Txtfind_%1"), QStringLiteral("DTP_%1")};
    auto* search = new QFormLayout;
    search->addRow(QStringLiteral("发布人："), publisher_);
    const QString labels[] = {QStringLiteral("开始日期："), QStringLiteral("结束日期：")};
    for (int i = 0; i < 2; ++i) {
        dates_[i] = new QLineEdit;
        dates_[i]->setObjectName(names[0].arg(i));
        pickers_[i] = common::makeDatePicker(names[1].arg(i), dates_[i]);
        pickers_[i]->setDate(db_.serverToday());
        // Only a date the user picks fills its box; today set above does not.
        QLineEdit* box = dates_[i];
        connect(pickers_[i], &QDateEdit::userDateChanged, this,
                [box](const QDate& date) { box->setText(date.toString(Qt::ISODate)); });
        auto* row = new QHBoxLayout;
        row->addWidget(dates_[i], 1);
        row->addWidget(pickers_[i]);
        search->addRow(labels[i], row);
    }
    QPushButton* find = common::makeButton(QStringLiteral("Button1"), QStringLiteral("查询"));
    connect(find, &QPushButton::clicked, this, &MyMessagesWindow::search);
    // Search fields go to index 0 and the button to index 1, which pushes the grid below both.
    leftColumn_->insertLayout(0, search);
    leftColumn_->insertWidget(1, find, 0, Qt::AlignRight);

    QPushButton* printButton = common::makeButton(QStringLiteral("Cmd_2"), QString());
    printButton->setIcon(style()->standardIcon(QStyle::SP_FileIcon));
    printButton->setToolTip(QStringLiteral("打印"));
    // Index 0 lies before the stretch, so this button stands at the left edge, apart from the
    // paging buttons.
    panelButtons_->insertWidget(0, printButton);
    connect(printButton, &QPushButton::clicked, this, &MyMessagesWindow::print);

    clearBoxes();
    if (common::tryDb([&] { fillList(NoticeReadingStore(db_, session_).received()); }))
        showRow(1);
}

bool MyMessagesWindow::eventFilter(QObject* watched, QEvent* event)
{
    // The publisher list is read afresh whenever the field is entered.
    if (watched == publisher_ && event->type() == QEvent::FocusIn && common::isUsersFocusMove(*event)) {
        // Clearing an editable combo box also empties its text, and adding items to an empty one
        // selects the first. The typed text is therefore saved here and put back last.
        const QString typed = publisher_->currentText();
        publisher_->clear();
        // If the names cannot be read the list is just empty; the user can still type a publisher.
        publisher_->addItems(common::readOr([&] { return NoticeReadingStore(db_, session_).publisherNames(); }, {}));
        publisher_->setCurrentText(typed);
    }
    return NoticeViewer::eventFilter(watched, event);
}

void MyMessagesWindow::search()
{
    NoticeSearch conditions{publisher_->currentText(), {}, {}};
    const QString labels[] = {QStringLiteral("开始日期"), QStringLiteral("结束日期")};
    // The pointers let one loop fill both bounds: index 0 writes conditions.from, index 1
    // conditions.to.
    QDate* bounds[] = {&conditions.from, &conditions.to};
    for (int i = 0; i < 2; ++i) {
        const QString text = platform::trimmedText(dates_[i]->text());
        // An empty box leaves its bound an invalid QDate, which the store takes as no limit on
        // that side.
        if (text.isEmpty())
            continue;
        *bounds[i] = QDate::fromString(text, Qt::ISODate);
        // A text such as 2024-02-30 gives an invalid date. The search then stops before anything
        // is cleared, so the former list and notice stay, with the focus in the box to correct.
        if (!bounds[i]->isValid()) {
            prompter_.tell(labels[i] + QStringLiteral("不是有效的日期（年-月-日）！"));
            dates_[i]->setFocus();
            return;
        }
    }
    // Cleared before the query, so a search that finds nothing does not leave the former notice on
    // the panel.
    clearBoxes();
    if (common::tryDb([&] { fillList(NoticeReadingStore(db_, session_).received(conditions)); }))
        showRow(1);
}

void MyMessagesWindow::print()
{
    const ReceivedNotice shown = shownNotice();
    // A blank number means the panel shows no notice, so the button does nothing and gives no
    // message.
    if (common::isBlank(shown.number))
        return;
    QString workTable;
    // Only the copy into the work table is guarded here; its failure is reported as a data error,
    // while a report that does not go out gets kPrintFailed below.
    if (!common::tryDb([&] { workTable = NoticeReadingStore(db_, session_).fillPrintTable(shown); })) {
        common::tellReadFailure(prompter_, db_, common::kPrintDataError);
        return;
    }
    if (workTable.isEmpty())
        return;
    common::PrintRequest request{workTable, common::reportFileFor(QStringLiteral("MyNews"), common::PaperChoice::StandardA4),
                                 {}, printOutput_};
    if (!common::PrintDocumentReport(db_, prompter_, request, common::systemHasPrinter, this))
        prompter_.tell(kPrintFailed);
}

} // namespace admin
