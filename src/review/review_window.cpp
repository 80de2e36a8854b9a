/*
 * Runs the review window of one document kind at one review level, laid out from a
 * ReviewWindowConfig. The window holds a pending and a reviewed list; a click on a row reads that
 * document into the boxes, the lines and the decision panel and sets shownKey_. Deciding, undoing
 * and printing all work on shownKey_, and an empty one means that no document is shown. Decisions
 * and undos run through the config's actions, and their outcome goes to the unsettled-write guard
 * before the user is told. Once one is written, the view is cleared and both lists are read again.
 */
#include "review/review_window.h"

#include "review/review_service.h"

#include "ui/enter_walk.h"
#include "ui/grid_helper.h"
#include "common/number_format.h"
#include "common/session.h"
#include "ui/widgets.h"
#include "platform/db/db.h"
#include "platform/prompter.h"
#include "common/read_or.h"
#include "ui/header_fields.h"
#include "ui/search_box.h"
#include "common/unsettled_write.h"
#include "ui/window_registry.h"
#include "common/text_checks.h"

#include <QAction>
#include <QComboBox>
#include <QDateEdit>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QScrollBar>
#include <QSignalBlocker>
#include <QTabWidget>
#include <QTableWidget>
#include <QToolBar>
#include <QVBoxLayout>
#include <algorithm>

namespace review {

namespace {

// shownSheetRows sends the decision panel under these four names, and fillShownSheet adds columns
// of the same names to its work table. They have to change together, or the insert meets an
// unknown column.
const QString kReviewState = QStringLiteral("审核状态");
const QString kReviewer = QStringLiteral("审核人");
const QString kReviewDate = QStringLiteral("审核日期");
const QString kOpinion = QStringLiteral("审核意见");

// Each column as wide as its design, its heading and its longest cell; a
// list also keeps the room for all its columns, so none is cut off.
void fitColumns(QTableWidget* grid, const QList<int>& twips, bool keepRoom)
{
    // Size hints depend on the font and style, which are applied on polishing. Measured before the
    // first show without this, the columns could come out too narrow.
    grid->ensurePolished();
    QHeaderView* header = grid->horizontalHeader();
    header->ensurePolished();
    int total = 0;
    for (int c = 0; c < grid->columnCount(); ++c) {
        // QTableView makes this method protected while the base class has it public, hence the
        // call through QAbstractItemView.
        const int content = static_cast<QAbstractItemView*>(grid)->sizeHintForColumn(c);
        // 15 twips are one pixel at 96 dpi, so a design width of 1500 gives 100 pixels. A column
        // without a design width reads 0, and its heading and cells decide.
        const int width = std::max({int(twips.value(c) / 15), content, header->sectionSizeHint(c)});
        grid->setColumnWidth(c, width);
        total += width;
    }
    // A short list shows whole; a long one (every column of the document)
    // scrolls sideways.
    constexpr int kWidestList = 640;
    // The room counts the columns, the frame on both sides and the vertical scroll bar. Columns
    // adding up to 900 still ask for no more than 640.
    if (keepRoom)
        grid->setMinimumWidth(
            std::min(kWidestList, total + 2 * grid->frameWidth() + grid->verticalScrollBar()->sizeHint().width()));
}

QList<int> lineTwips(const std::vector<ReviewLineColumn>& columns)
{
    QList<int> twips;
    for (const ReviewLineColumn& column : columns)
        twips << column.twips;
    return twips;
}

// Without a line table the document's own rows are its lines, and a single read serves the boxes
// and the grid.
bool linesOfTheirOwn(const ReviewWindowConfig& config)
{
    return !config.lineTable.isEmpty();
}

// A name's position in the finished list is also its value's position in a row read with it, which
// is how showDocument finds values. Boxes and lines sharing a column therefore share one entry,
// and a column without a stored name takes none.
void addOnce(QStringList& columns, const QString& column)
{
    if (!column.isEmpty() && !columns.contains(column))
        columns << column;
}

// The columns one read of the document takes: the boxes' and, when the
// document's rows are its lines, the lines', each once. The decision is
// read at the window's level on its own.
QStringList readColumns(const ReviewWindowConfig& config)
{
    QStringList columns;
    for (const ReviewBox& box : config.boxes)
        addOnce(columns, box.column);
    if (!linesOfTheirOwn(config))
        for (const ReviewLineColumn& line : config.lineColumns)
            addOnce(columns, line.column);
    return columns;
}

// Has to name the columns of the very read that supplied the lines, in its order: the document's
// read when the rows are the lines, otherwise the line table's own.
QStringList lineReadColumns(const ReviewWindowConfig& config)
{
    if (!linesOfTheirOwn(config))
        return readColumns(config);
    QStringList columns;
    for (const ReviewLineColumn& line : config.lineColumns)
        addOnce(columns, line.column);
    return columns;
}

} // namespace

ReviewWindow::ReviewWindow(ReviewWindowConfig config, platform::Db& db, platform::Prompter& prompter,
                           const common::Session& session, QWidget* parent, common::PrinterProbe printerProbe)
    : QDialog(parent)
    , config_(std::move(config))
    , db_(db)
    , prompter_(prompter)
    , session_(session)
    , printerProbe_(std::move(printerProbe))
{
    setObjectName(config_.name);
    setWindowTitle(config_.caption);
    // Everything below writes into widgets that build creates, so it has to come first.
    build();
    // The guard calls this back to bring the window up to date: what is shown may no longer match
    // the database, so the view is emptied and the lists are read again.
    unsettled_ = new common::UnsettledWrite(*this, prompter_, [this](const QString&) {
        clearDocumentView();
        fillReviewLists();
    });
    resize(1280, 760);
    clearDocumentView();
    fillReviewLists();
    common::installEnterWalk(this);
}

void ReviewWindow::build()
{
    toolbar1_ = common::makeToolbar(QStringLiteral("Toolbar1"),
                                    {QStringLiteral("审核"), QStringLiteral("反审核"), QStringLiteral("打印"),
                                     QStringLiteral("重置"), QStringLiteral("退出")},
                                    [this](const QString& caption) { command(caption); });
    // A kind without a review sheet has nothing to print: no button that does nothing.
    if (config_.sheetTemplate.isEmpty())
        if (auto* print = toolbar1_->findChild<QAction*>(QStringLiteral("打印")))
            print->setVisible(false);
    auto* toolbar2 = new QToolBar;
    toolbar2->setObjectName(QStringLiteral("Toolbar2"));
    toolbar2->addAction(QStringLiteral("查询结果"))->setEnabled(false);

    auto* right = new QVBoxLayout;
    // buildDocumentView also creates lines_, which is placed separately a few lines down; the
    // calls cannot change places.
    right->addWidget(buildDocumentView());
    if (!config_.linesCaption.isEmpty())
        right->addWidget(new QLabel(config_.linesCaption));
    right->addWidget(lines_, 1);
    if (!config_.listedValue.objectName.isEmpty()) {
        listedValue_ = new QLabel;
        listedValue_->setObjectName(config_.listedValue.objectName);
        right->addWidget(listedValue_);
    }
    if (!config_.documentNote.isEmpty())
        right->addWidget(new QLabel(config_.documentNote));
    right->addWidget(buildReviewFrame());
    auto* body = new QHBoxLayout;
    body->addWidget(buildLists());
    body->addLayout(right, 1);
    auto* top = new QHBoxLayout;
    top->addWidget(toolbar1_);
    top->addStretch();
    top->addWidget(toolbar2);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(top);
    layout->addLayout(body);
}

QWidget* ReviewWindow::buildLists()
{
    tabs_ = new QTabWidget;
    tabs_->setObjectName(QStringLiteral("SSTab"));
    const QString titles[] = {QStringLiteral("待审核"), QStringLiteral("已审核")};
    // Index 0 is the pending list and 1 the reviewed one, here and in filters_, searchBoxes_,
    // searchOptions_ and searched_.
    for (int i = 0; i < 2; ++i) {
        lists_[i] = common::makeListGrid(QStringLiteral("MSF%1").arg(i), config_.listHeaders, config_.listTwips);
        common::attachGridBehaviour(lists_[i], common::GridBehaviours(common::GridBehaviour::SortOnHeaderClick) |
                                                   common::GridBehaviour::WheelByRow);
        connect(lists_[i], &QTableWidget::cellClicked, this, [this, i](int row, int) { showListed(i, row); });
        auto* page = new QWidget;
        auto* layout = new QVBoxLayout(page);
        // Without filter columns the list gets no search box; listShape and the reset command both
        // test the pointer for that.
        if (!config_.listFilterColumns.isEmpty()) {
            filters_[i] = new common::SearchBox(QStringLiteral("TxtMh%1").arg(i));
            // A typed filter reads only its own list again and leaves the other as it is.
            connect(filters_[i], &common::SearchBox::searchRequested, this, [this, i] { fillFilteredList(i); });
            auto* row = new QHBoxLayout;
            row->addWidget(new QLabel(config_.listFilterLabels.value(i)));
            row->addWidget(filters_[i], 1);
            layout->addLayout(row);
        }
        if (!config_.searchChoices[i].options.isEmpty())
            layout->addWidget(buildSearchChoice(i));
        if (!config_.searchFields[i].empty())
            layout->addLayout(buildSearchRows(i));
        if (!config_.listCaptions.value(i).isEmpty())
            layout->addWidget(new QLabel(config_.listCaptions.value(i)));
        layout->addWidget(lists_[i]);
        auto* note = new QLabel(config_.listNotes.value(i));
        note->setObjectName(QStringLiteral("Label3%1").arg(i));
        note->setWordWrap(true);
        note->setVisible(!note->text().isEmpty());
        layout->addWidget(note);
        tabs_->addTab(page, titles[i]);
    }
    return tabs_;
}

// Builds the radio buttons that narrow one list. None is checked at first, and until the user
// picks one the choice adds no condition to the search.
QWidget* ReviewWindow::buildSearchChoice(int list)
{
    const ReviewWindowConfig::SearchChoice& choice = config_.searchChoices[list];
    auto* frame = new QGroupBox(choice.caption);
    frame->setObjectName(QStringLiteral("Frm%1").arg(list));
    auto* row = new QHBoxLayout(frame);
    for (int i = 0; i < choice.options.size(); ++i) {
        auto* option = new QRadioButton(choice.options.at(i).first);
        // The numbering runs on from list to list: list 0 has Opt0 to Opt2 and list 1 starts at
        // Opt3. More than three options in a list would repeat names.
        option->setObjectName(QStringLiteral("Opt%1").arg(3 * list + i));
        searchOptions_[list].push_back(option);
        row->addWidget(option);
    }
    row->addStretch();
    return frame;
}

QLayout* ReviewWindow::buildSearchRows(int list)
{
    auto* grid = new QGridLayout;
    int row = 0;
    for (const ReviewWindowConfig::SearchField& field : config_.searchFields[list]) {
        // Numbered three to a list like the options above, so the first box of list 1 is Txtfind3.
        const int index = 3 * list + row;
        QLineEdit* box = common::makeTextBox(QStringLiteral("Txtfind%1").arg(index));
        searchBoxes_[list].push_back(box);
        grid->addWidget(new QLabel(field.label), row, 0);
        grid->addWidget(box, row, 1);
        if (field.pick) {
            auto* button = common::makeButton(QStringLiteral("CmdLoad%1").arg(index), QStringLiteral("..."));
            // Inside a dialog a push button is an auto-default one, and Enter in a text box could
            // press it. Turning that off leaves Enter to the box.
            button->setAutoDefault(false);
            // Holds a reference into config_, so the search fields must not be moved or resized
            // once the window is built. A pick that returns nothing leaves the typed text alone.
            connect(button, &QPushButton::clicked, this, [this, box, &field] {
                if (const std::optional<QString> picked = field.pick(*this))
                    box->setText(*picked);
            });
            grid->addWidget(button, row, 2);
        }
        ++row;
    }
    auto* search = common::makeButton(QStringLiteral("VsNetBut1%1").arg(list), QStringLiteral("查询"));
    search->setAutoDefault(false);
    connect(search, &QPushButton::clicked, this, [this, list] {
        // Set before the fill, because listShape ignores the search rows and the options until a
        // search was asked for.
        searched_[list] = true;
        fillFilteredList(list);
    });
    grid->addWidget(search, row, 1);
    return grid;
}

// Lays out the title, the read-only boxes and the detail print buttons, and creates the line grid.
// Each box takes two grid columns, one for its label and one for its field.
QWidget* ReviewWindow::buildDocumentView()
{
    auto* view = new QWidget;
    auto* grid = new QGridLayout(view);
    grid->setContentsMargins(0, 0, 0, 0);
    auto* title = new QLabel(QStringLiteral("<b>%1</b>").arg(config_.documentTitle.toHtmlEscaped()));
    title->setAlignment(Qt::AlignCenter);
    // At least 1, since the position of a box is taken modulo this number.
    const int perRow = std::max(1, config_.boxesPerRow);
    grid->addWidget(title, 0, 0, 1, perRow * 2);
    int position = 0;
    int row = 1;
    for (const ReviewBox& box : config_.boxes) {
        auto* label = new QLabel(box.label);
        if (box.multiline) {
            auto* edit = new QPlainTextEdit;
            edit->setReadOnly(true);
            edit->setMaximumHeight(50);
            // boxes_ must stay parallel to config_.boxes, one widget for each box in the same
            // order: showBox and shownSheetRows find the widget by the box's index.
            boxes_.push_back(edit);
            // A multiline box starts on a row of its own, so a row already begun is closed first.
            // With three boxes per row the grid has six columns: the label takes one and the field
            // spans the other five.
            row += position > 0 ? 1 : 0;
            grid->addWidget(label, row, 0);
            grid->addWidget(edit, row, 1, 1, perRow * 2 - 1);
            position = 0;
            ++row;
        } else {
            auto* edit = new QLineEdit;
            edit->setReadOnly(true);
            boxes_.push_back(edit);
            // With three boxes per row, positions 0, 1 and 2 put the labels in columns 0, 2 and 4
            // and the fields in 1, 3 and 5; the next box opens a new row.
            grid->addWidget(label, row, (position % perRow) * 2);
            grid->addWidget(edit, row, (position % perRow) * 2 + 1);
            if (++position % perRow == 0) {
                position = 0;
                ++row;
            }
        }
        boxes_.back()->setObjectName(box.objectName);
    }

    if (!config_.detailPrints.empty()) {
        auto* buttons = new QHBoxLayout;
        for (const ReviewWindowConfig::DetailPrint& print : config_.detailPrints) {
            auto* button = new QPushButton(print.caption);
            button->setObjectName(print.objectName);
            button->setAutoDefault(false);
            // The button refers to its entry in config_, which therefore has to stay where it is
            // for the life of the window.
            connect(button, &QPushButton::clicked, this, [this, &print] { printDetail(print); });
            buttons->addWidget(button);
        }
        buttons->addStretch();
        // One row further down, because the current row may still hold boxes when the last one was
        // not filled up.
        grid->addLayout(buttons, row + 1, 0, 1, perRow * 2);
    }

    QStringList captions;
    for (const ReviewLineColumn& column : config_.lineColumns)
        captions << column.caption;
    lines_ = common::makeListGrid(QStringLiteral("MSH"), captions, lineTwips(config_.lineColumns));
    common::attachGridBehaviour(lines_, common::GridBehaviours(common::GridBehaviour::WheelByRow) |
                                            common::GridBehaviour::Stripes);
    lines_->setVisible(!config_.lineColumns.empty());
    return view;
}

QWidget* ReviewWindow::buildReviewFrame()
{
    reviewFrame_ = new QGroupBox;
    reviewFrame_->setObjectName(QStringLiteral("FrmSh"));
    // The box offers the two decisions but can also show other text, such as the state of a
    // document nobody has reviewed. That is why decide() reads its text through decisionOf and
    // does not go by the chosen index.
    decision_ = common::makeComboBox(QStringLiteral("CmbSh"), {kPassed, kRejected});
    // The reviewer is the logged-in user and the date the server's: both
    // are shown, neither is typed.
    reviewer_ = common::makeTextBox(QStringLiteral("TxtSh1"));
    reviewer_->setReadOnly(true);
    reviewDate_ = common::makeTextBox(QStringLiteral("TxtSh2"));
    reviewDate_->setReadOnly(true);
    picker_ = common::makeDatePicker(QStringLiteral("DTP"), reviewDate_);
    picker_->setEnabled(false);
    opinion_ = new QPlainTextEdit;
    opinion_->setObjectName(QStringLiteral("TxtSh3"));
    opinion_->setMaximumHeight(60);
    auto* frame = new QGridLayout(reviewFrame_);
    frame->addWidget(new QLabel(QStringLiteral("审核状态：")), 0, 0);
    frame->addWidget(decision_, 0, 1);
    frame->addWidget(new QLabel(QStringLiteral("审核人")), 0, 2);
    frame->addWidget(reviewer_, 0, 3);
    frame->addWidget(new QLabel(QStringLiteral("审核日期")), 0, 4);
    frame->addWidget(reviewDate_, 0, 5);
    frame->addWidget(picker_, 0, 6);
    frame->addWidget(new QLabel(QStringLiteral("审核意见：")), 1, 0);
    frame->addWidget(opinion_, 1, 1, 1, 6);
    return reviewFrame_;
}

// Centres the window again whenever its size changes, after the base class has handled the new
// size.
void ReviewWindow::resizeEvent(QResizeEvent* event)
{
    QDialog::resizeEvent(event);
    common::centreOnScreen(*this);
}

// The toolbar reports the caption of the pressed button, so these texts must equal the ones given
// to makeToolbar in build; a caption that matches none does nothing.
void ReviewWindow::command(const QString& caption)
{
    if (caption == QStringLiteral("审核")) {
        decide();
    } else if (caption == QStringLiteral("反审核")) {
        undoReview();
    } else if (caption == QStringLiteral("打印")) {
        printSheet();
    } else if (caption == QStringLiteral("重置")) {
        clearDocumentView();
        for (common::SearchBox* filter : filters_) {
            if (!filter)
                continue;
            // Clearing the filter would announce a search, and one may still be waiting from
            // earlier typing. Both are held back, since the lists are read again below in any
            // case.
            const QSignalBlocker quiet(filter);
            filter->clear();
            filter->cancelPending();
        }
        // The search boxes and options keep their entries here, but this call resets searched_, so
        // they do not count again until 查询 is pressed.
        fillReviewLists();
    } else if (caption == QStringLiteral("退出")) {
        QDialog::reject();
    }
}

void ReviewWindow::fillList(QTableWidget* list, const std::vector<ReviewListRow>& rows)
{
    list->setRowCount(int(rows.size()));
    for (int r = 0; r < int(rows.size()); ++r) {
        // The row number goes in first because the site's column may also be 0: the site set
        // further down then replaces this item.
        list->setItem(r, 0, new QTableWidgetItem(QString::number(r + 1)));
        // The row's whole key travels with its number through a header sort.
        auto* number = new QTableWidgetItem(rows[size_t(r)].number);
        number->setData(Qt::UserRole, rows[size_t(r)].key);
        list->setItem(r, config_.listNumberColumn, number);
        list->setItem(r, config_.listSiteColumn, new QTableWidgetItem(rows[size_t(r)].site));
        const QStringList& extra = rows[size_t(r)].extra;
        for (int c = 0; c < extra.size(); ++c)
            list->setItem(r, extraGridColumn(c), new QTableWidgetItem(extra.at(c)));
        for (int c = 0; config_.listCentred && c < list->columnCount(); ++c)
            if (QTableWidgetItem* item = list->item(r, c); item && !config_.listLeftAligned.contains(c))
                item->setTextAlignment(Qt::AlignCenter);
    }
    fitColumns(list, config_.listTwips, true);
}

// The extra columns fill the grid from column 1 on, around the number's
// and the site's (the site may also stand first, in the row number's place).
int ReviewWindow::extraGridColumn(int extra) const
{
    // With the number in column 2 and the site in column 0, extra 0 lands in column 1; extra 1
    // passes over column 2 and lands in 3. fillList and showListed both rely on this mapping, so a
    // value is read from where it was written.
    int column = 0;
    for (int left = extra + 1; left > 0;) {
        ++column;
        if (column != config_.listNumberColumn && column != config_.listSiteColumn)
            --left;
    }
    return column;
}

// Gathers what narrows a list: the config's fixed filter and the typed filter apply at each read,
// the search rows and the options only after the search button was pressed.
ReviewListShape ReviewWindow::listShape(int list) const
{
    ReviewListShape shape{config_.step, config_.listExtraColumns, config_.rowFilter, config_.listFilterColumns,
                          filters_[list] ? filters_[list]->text() : QString()};
    if (!searched_[list])
        return shape;
    for (size_t i = 0; i < searchBoxes_[list].size(); ++i) {
        const ReviewWindowConfig::SearchField& field = config_.searchFields[list][i];
        const QString text = searchBoxes_[list][i]->text();
        // A field without a condition of its own is compared with its column for equality; one
        // with a condition passes that condition along with the text.
        if (field.match.isEmpty())
            shape.equals << qMakePair(field.column, text);
        else
            shape.conditions << qMakePair(field.match, text);
    }
    const ReviewWindowConfig::SearchChoice& choice = config_.searchChoices[list];
    // The options of a list share one frame, so Qt keeps at most one of them checked and at most
    // one condition is added.
    for (size_t i = 0; i < searchOptions_[list].size(); ++i)
        if (searchOptions_[list][i]->isChecked())
            shape.equals << qMakePair(choice.column, choice.options.at(qsizetype(i)).second);
    return shape;
}

void ReviewWindow::fillFilteredList(int list)
{
    // Emptied before the read, so a failed one leaves an empty list and not rows that no longer
    // fit the filter.
    lists_[list]->setRowCount(0);
    common::tryDb([&] {
        ReviewListShape shape = listShape(list);
        // Only a typed filter or a search of the pending list can ask for rejected documents as
        // well; the plain load in fillReviewLists leaves this unset.
        shape.findsRejected = list == 0 && config_.pendingSearchFindsRejected;
        fillList(lists_[list], list == 0 ? pendingList(db_, session_, config_.kind, shape)
                                         : reviewedList(db_, session_, config_.kind, shape));
    });
}

void ReviewWindow::fillReviewLists()
{
    for (QTableWidget* list : lists_)
        list->setRowCount(0);
    // Has to come before listShape is called below, which would otherwise still apply the last
    // search.
    searched_[0] = searched_[1] = false;
    // The lists stay as far as they were filled.
    common::tryDb([&] {
        fillList(lists_[0], pendingList(db_, session_, config_.kind, listShape(0)));
        fillList(lists_[1], reviewedList(db_, session_, config_.kind, listShape(1)));
    });
}

void ReviewWindow::showBox(const ReviewBox& box, const QString& text)
{
    // The index comes from the box's address inside config_.boxes. A caller must pass an element
    // of that vector by reference; a copy would give a meaningless index.
    QWidget* widget = boxes_.at(size_t(&box - config_.boxes.data()));
    if (auto* line = qobject_cast<QLineEdit*>(widget))
        line->setText(text);
    else if (auto* edit = qobject_cast<QPlainTextEdit*>(widget))
        edit->setPlainText(text);
}

void ReviewWindow::clearDocumentView()
{
    for (const ReviewBox& box : config_.boxes)
        showBox(box, QString());
    decision_->setEditText(QString());
    reviewer_->clear();
    reviewDate_->clear();
    opinion_->clear();
    lines_->setRowCount(0);
    // The commands take an empty key for no document shown, so it is cleared together with the
    // fields. Otherwise a decision could go to a document the user no longer sees.
    shownKey_.clear();
}

void ReviewWindow::showListed(int list, int row)
{
    // Cleared before anything is read: when the click hits no row or the read finds nothing, no
    // earlier document is left open to a decision.
    clearDocumentView();
    QTableWidget* grid = lists_[list];
    if (row < 0 || row >= grid->rowCount())
        return;
    const QTableWidgetItem* numberItem = grid->item(row, config_.listNumberColumn);
    const QString number = platform::trimmedText(numberItem->text());
    DocumentKey key = numberItem->data(Qt::UserRole).toList();
    // A row that carries no key falls back on its number alone, which fits kinds whose key is just
    // the number.
    if (key.isEmpty())
        key = {number};
    auto cell = [grid, row](int column) {
        const QTableWidgetItem* item = grid->item(row, column);
        return item ? item->text() : QString();
    };
    // The listed value is taken from the clicked row and not from the database. Without a text
    // function of its own it is shown as a plain number, and text that is no number shows as 0.
    if (listedValue_)
        if (const int extra = int(config_.listExtraColumns.indexOf(config_.listedValue.column)); extra >= 0) {
            const QString listed = cell(extraGridColumn(extra));
            listedValue_->setText(config_.listedValue.text
                                      ? config_.listedValue.text(listed)
                                      : common::plainNumber(common::typedNumber(listed).value_or(0)));
        }
    // What the list holds shows even when the document is gone since.
    for (const ReviewBox& box : config_.boxes) {
        if (box.column == config_.kind.keyColumns.value(0))
            showBox(box, number);
        else if (box.column == config_.kind.siteColumn)
            showBox(box, cell(config_.listSiteColumn));
        else if (const int extra = int(config_.listExtraColumns.indexOf(box.column)); extra >= 0)
            showBox(box, cell(extraGridColumn(extra)));
    }
    // A kind with its own reader is asked by number only, all others by the whole key. A failed
    // read gives no rows and is treated like a document that is gone.
    const std::vector<QVariantList> rows =
        common::readOr([&] {
            return config_.readDocument ? config_.readDocument(db_, number, readColumns(config_))
                                        : documentRows(db_, config_.kind, key, readColumns(config_));
        }, {});
    if (rows.empty())
        return;   // nothing counts as shown
    // Set only once rows are at hand, and before showDocument, which reads the stored decision by
    // this key.
    shownKey_ = key;
    if (!linesOfTheirOwn(config_)) {
        showDocument(rows, rows);
        return;
    }
    // Here the lines come from a second read. Should it fail, the document still shows, with an
    // empty grid.
    showDocument(rows, common::readOr([&] {
        return lineRows(db_, config_.lineTable, config_.lineKeyColumn, number, lineReadColumns(config_));
    }, std::vector<QVariantList>{}));
}

void ReviewWindow::showDocument(const std::vector<QVariantList>& rows, const std::vector<QVariantList>& lines)
{
    const QStringList columns = readColumns(config_);
    const QStringList lineColumns = lineReadColumns(config_);
    const QVariantList& first = rows.front();
    // A column that was not read has index -1, for which value() returns a null QVariant, so its
    // box stays blank.
    auto value = [&columns](const QVariantList& row, const QString& column) { return row.value(columns.indexOf(column)); };

    for (const ReviewBox& box : config_.boxes) {
        // A total adds its column over all rows of the document, so 2 and 3.5 show as 5.5. The
        // other boxes take their value from the first row.
        if (box.show == ReviewBox::Show::Total) {
            double sum = 0;
            for (const QVariantList& row : rows)
                sum += value(row, box.column).toDouble();
            showBox(box, common::plainNumber(sum));
        } else if (!config_.listExtraColumns.contains(box.column)) {
            showBox(box, common::fieldText(value(first, box.column)));
        }
    }
    // The decision is read for this window's level on its own; without a stored one the panel
    // shows the state for not reviewed.
    StoredDecision stored = common::readOr(
        [&] { return storedDecision(db_, config_.kind, shownKey_, config_.step); }, StoredDecision{});
    if (!stored.found)
        stored.state = kNotReviewed;
    const QString state = stored.state;
    decision_->setEditText(state);
    reviewer_->setText(stored.reviewer);
    reviewDate_->setText(stored.date);
    opinion_->setPlainText(stored.opinion);

    lines_->setRowCount(int(lines.size()));
    for (int r = 0; r < int(lines.size()); ++r) {
        for (int c = 0; c < int(config_.lineColumns.size()); ++c) {
            const ReviewLineColumn& column = config_.lineColumns[size_t(c)];
            const QVariant cell = lines[size_t(r)].value(lineColumns.indexOf(column.column));
            // A line column without a stored name shows the running line number, starting at 1.
            // NULL shows the column's own substitute text, so it can be told from an empty value.
            const QString text = column.column.isEmpty() ? QString::number(r + 1)
                                 : cell.isNull()         ? column.nullText
                                                         : common::fieldText(cell);
            lines_->setItem(r, c, new QTableWidgetItem(text));
        }
    }
    fitColumns(lines_, lineTwips(config_.lineColumns), false);
    common::StripeGridRows(lines_);

    const bool passed = platform::trimmedText(state) == kPassed;
    // Actions are counted from 1 in the order build gives them: 1 is 审核 and 2 is 反审核. A passed
    // document can only be undone, any other state, a rejected one included, only decided.
    common::enableActions(toolbar1_, {passed ? 2 : 1}, {passed ? 1 : 2});
    reviewFrame_->setEnabled(!passed);
    // For a decision still to be made, the panel names the logged-in user and the server's current
    // date in place of the stored reviewer and date. The stored state and opinion stay as a
    // starting point.
    if (!passed) {
        const QDate today = db_.serverToday();
        reviewer_->setText(session_.personName);
        reviewDate_->setText(today.toString(Qt::ISODate));
        picker_->setDate(today);
    }
}

bool ReviewWindow::checkReviewEntry()
{
    if (common::isBlank(decision_->currentText())) {
        prompter_.tell(kDecisionRequired);
        decision_->setFocus(Qt::OtherFocusReason);
        return false;
    }
    if (common::isBlank(reviewer_->text())) {
        prompter_.tell(kReviewerRequired);
        return false;
    }
    if (common::isBlank(reviewDate_->text())) {
        prompter_.tell(kDateRequired);
        return false;
    }
    // Counted in whole characters after trimming, the form in which decide() sends the text. A
    // character outside the basic plane takes two QChars but counts once here; 200 characters pass
    // and 201 are refused.
    if (platform::trimmedText(opinion_->toPlainText()).toUcs4().size() > kOpinionWidth) {
        prompter_.tell(opinionTooLong());
        opinion_->setFocus(Qt::OtherFocusReason);
        return false;
    }
    return true;
}

// Shows the refusal, or what was done and the notices after the commit;
// true when written.
bool ReviewWindow::reportOutcome(const common::WriteOutcome& outcome, const QString& done)
{
    if (!outcome.ok) {
        if (!outcome.refusal.message.isEmpty())
            prompter_.tell(outcome.refusal.message);
        return false;
    }
    if (!done.isEmpty())
        prompter_.tell(done);
    for (const QString& notice : outcome.notices)
        prompter_.tell(notice);
    return true;
}

void ReviewWindow::decide()
{
    if (shownKey_.isEmpty()) {
        prompter_.tell(config_.chooseDocument);
        return;
    }
    if (!checkReviewEntry())
        return;
    const std::optional<ReviewDecision> decision = decisionOf(decision_->currentText());
    if (!decision) {
        prompter_.tell(kUnknownDecision);
        decision_->setFocus(Qt::OtherFocusReason);
        return;
    }
    // Asked last, when the entry is known to be complete and a write would really follow.
    if (!mayDecideAgain())
        return;
    const QString opinion = platform::trimmedText(opinion_->toPlainText());
    // decisionOf yields only Pass or Reject, so whatever is not Pass here is a rejection.
    const ReviewAction& action = *decision == ReviewDecision::Pass ? config_.pass : config_.reject;
    const common::WriteOutcome outcome = action(shownKey_, opinion);
    // Handed over whether it succeeded or not, and before the view is cleared, because
    // followDecision takes the document's number from shownKey_.
    followDecision(outcome);
    if (!reportOutcome(outcome, kReviewed))
        return;   // the document stays shown
    clearDocumentView();
    fillReviewLists();
}

void ReviewWindow::undoReview()
{
    using Without = ReviewWindowConfig::UndoWithoutDocument;
    // With no document shown the config decides: tell the user to choose one, do nothing, or, for
    // AskAndReload, go on to the question and merely refresh the window.
    if (shownKey_.isEmpty() && config_.undoWithoutDocument != Without::AskAndReload) {
        if (config_.undoWithoutDocument == Without::TellChoose)
            prompter_.tell(config_.chooseDocument);
        return;
    }
    if (!prompter_.ask(kUndoTitle, config_.askUndo.isEmpty() ? kAskUndo : config_.askUndo))
        return;
    if (!shownKey_.isEmpty()) {
        if (!mayDecideAgain())
            return;
        const common::WriteOutcome outcome = config_.undo(shownKey_, QString());
        followDecision(outcome);
        // reportUndoOutcome stands first in the condition so that the user is told in either case.
        // After a failed undo the document stays shown, unless the config wants a reload
        // regardless.
        if (!reportUndoOutcome(outcome) && !config_.undoAlwaysReloads)
            return;
    }
    clearDocumentView();
    fillReviewLists();
}

// A decision on the document shown whose outcome was not known is asked
// after before the next one; one on another document is no longer this
// entry's.
bool ReviewWindow::mayDecideAgain()
{
    QStringList key;
    for (const QVariant& part : shownKey_)
        key << part.toString();
    // The parts are joined with a control character that ordinary keys do not contain, so that "1"
    // with "23" and "12" with "3" remain two different documents.
    unsettled_->about(key.join(u'\x1f'));
    return unsettled_->mayWrite();
}

void ReviewWindow::followDecision(const common::WriteOutcome& outcome)
{
    unsettled_->follow(outcome, shownKey_.value(0).toString());
}

bool ReviewWindow::reportUndoOutcome(const common::WriteOutcome& outcome)
{
    if (outcome.ok)
        return reportOutcome(outcome, kReviewUndone);
    // A failed database is said in the window's own words when it has them.
    if (!outcome.failed || config_.undoFailedNotice.isEmpty())
        reportOutcome(outcome);
    // With a notice configured, a failed database shows the notice alone, while a refusal shows
    // its own message first and then the notice. Without one, only the outcome's message appears.
    if (!config_.undoFailedNotice.isEmpty())
        prompter_.tell(config_.undoFailedNotice);
    return false;
}

// The sheet of the shown document: read again from the database, or as
// the window shows it with the decision being prepared.
void ReviewWindow::printSheet()
{
    if (config_.sheetTemplate.isEmpty())
        return;
    if (shownKey_.isEmpty()) {
        prompter_.tell(kNothingToPrint, platform::MessageIcon::None);
        return;
    }
    // Only a filled sheet goes on to the report; each other result tells its reason and stops, so
    // an empty work table is not printed as if it were the document.
    switch (fillSheet()) {
    case ReviewSheet::Filled:
        break;
    case ReviewSheet::NothingFound:
        prompter_.tell(kNothingToPrint, platform::MessageIcon::None);
        return;
    case ReviewSheet::NotEffective:
        prompter_.tell(kPrintAfterPass, platform::MessageIcon::None);
        return;
    case ReviewSheet::Failed:
        common::tellReadFailure(prompter_, db_, kPrintDataError, platform::MessageIcon::None);
        return;
    }
    common::PrintRequest request;
    request.workTable = session_.userTempTable();
    request.reportFile = common::reportFileFor(config_.sheetTemplate, common::PaperChoice::StandardA4);
    request.formulas.insert(QStringLiteral("Title"), config_.sheetTitle);
    request.output = printOutput_;
    common::PrintDocumentReport(db_, prompter_, request, printerProbe_, this);
}

ReviewSheet ReviewWindow::fillSheet()
{
    // The stored route prints only an effective document. The shown route takes the window's
    // current texts and does not look at the stored state.
    if (!config_.printsShownView)
        return fillReviewSheet(db_, session_, config_.kind, shownKey_, config_.sheetFill);
    return fillShownSheet(db_, session_, config_.kind, shownSheetRows());
}

// One row per line down to the first line without its first value; the
// boxes and the decision panel repeat on every row.
std::vector<SheetRow> ReviewWindow::shownSheetRows() const
{
    using As = SheetValue::As;
    // fillShownSheet reads dates in ISO form only, so the shown text is converted first. Text that
    // is no date becomes an empty string and is stored as NULL.
    auto isoDate = [](const QString& text) { return common::dateFromText(text).toString(Qt::ISODate); };
    SheetRow header;
    for (size_t b = 0; b < config_.boxes.size(); ++b) {
        const ReviewBox& box = config_.boxes[b];
        // Such boxes have no column of their own to go to: one has no name, and a total would put
        // the sum where a single line's value belongs.
        if (box.column.isEmpty() || box.show == ReviewBox::Show::Total)
            continue;
        QString text;
        if (auto* line = qobject_cast<QLineEdit*>(boxes_[b]))
            text = line->text();
        else if (auto* edit = qobject_cast<QPlainTextEdit*>(boxes_[b]))
            text = edit->toPlainText();
        const bool date = box.show == ReviewBox::Show::Date;
        header.push_back({box.column, date ? isoDate(text) : text, date ? As::Date : As::Text});
    }
    header.push_back({kReviewState, decision_->currentText()});
    header.push_back({kReviewer, reviewer_->text()});
    header.push_back({kReviewDate, isoDate(reviewDate_->text()), As::Date});
    header.push_back({kOpinion, opinion_->toPlainText()});

    std::vector<SheetRow> rows;
    for (int r = 0; r < lines_->rowCount(); ++r) {
        auto cell = [this, r](int c) {
            const QTableWidgetItem* item = lines_->item(r, c);
            return item ? platform::trimmedText(item->text()) : QString();
        };
        // Column 1 is tested because column 0 may hold just the line number. With "A", an empty
        // cell and "C" in column 1, only the first line is printed. A grid of a single column is
        // not cut short.
        if (lines_->columnCount() > 1 && cell(1).isEmpty())
            break;
        // Each row starts from the same header values and adds the same line columns, so all rows
        // share one layout and fillShownSheet can insert them together.
        SheetRow row = header;
        for (int c = 0; c < int(config_.lineColumns.size()); ++c) {
            const ReviewLineColumn& column = config_.lineColumns[size_t(c)];
            // A line column without a stored name holds the running number and goes to the sheet
            // under 序号.
            if (column.column.isEmpty())
                row.push_back({QStringLiteral("序号"), cell(c), As::Number});
            else
                row.push_back({column.column, cell(c), column.number ? As::Number : As::Text});
        }
        rows.push_back(std::move(row));
    }
    return rows;
}

// The lists behind the document shown, read again from the database; a
// failed read prints nothing.
void ReviewWindow::printDetail(const ReviewWindowConfig::DetailPrint& print)
{
    QString table;
    // The fill returns the name of the table it has written, which the report then reads;
    // printSheet uses the session's own work table instead.
    if (!common::tryDb([&] { table = print.fill(db_, session_, shownNumber()); }))
        return;
    common::PrintRequest request;
    request.workTable = table;
    request.reportFile = print.reportFile;
    request.output = printOutput_;
    common::PrintDocumentReport(db_, prompter_, request, printerProbe_, this);
}

// Registers the same window class under two names, level1 for step 1 and level2 for step 2.
void registerReviewLevels(app::WindowRegistry& registry, const QString& level1, const QString& level2,
                          const StepConfig& config)
{
    // The factory runs long after this call has returned, so step and config are captured by
    // value. config is called anew at each opening, with the database and session of that window.
    for (int step : {1, 2})
        registry.add(step == 1 ? level1 : level2,
                     [step, config](app::WindowContext& context, const app::WindowProfile& profile) -> QWidget* {
                         return app::withProfile(new ReviewWindow(config(context.db, context.session, step), context.db,
                                                                  context.prompter, context.session, context.parent),
                                                 profile);
                     });
}

} // namespace review
