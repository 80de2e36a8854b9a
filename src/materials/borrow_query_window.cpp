/*
 * Collects the conditions of a loan query, runs it through BorrowQueryStore and lists the lines
 * found in a grid that can be exported. Toolbar captions arrive in command(), which empties the
 * grid before a query and clears the conditions only after a successful one. Lists that do not
 * depend on other fields are filled once at opening; units and numbers are read again when the
 * user enters their boxes. Typing in the number box also starts a delayed lookup that feeds its
 * completer. Fields are addressed by index: cmb_[0] to cmb_[7] for texts, txt_[1] and txt_[2] for
 * the dates.
 */
#include "materials/borrow_query_window.h"

#include "common/read_or.h"
#include "materials/borrow_store.h"
#include "platform/db/db.h"
#include "platform/prompter.h"
#include "ui/date_dialog.h"
#include "ui/enter_walk.h"
#include "ui/grid_helper.h"
#include "ui/search_box.h"
#include "ui/widgets.h"
#include "ui/window_registry.h"

#include <QComboBox>
#include <QCompleter>
#include <QEvent>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QStringListModel>
#include <QTableWidget>
#include <QTimer>
#include <QToolBar>
#include <QVBoxLayout>

namespace materials {

namespace {

// The order is that of the texts in each row from BorrowQueryStore::find. Headers and widths both
// have thirteen entries; a new column needs a change in all three places.
const QStringList kQueryHeaders = {"序号", "编号", "借用日期", "品名", "规格", "借用数量", "已还数量", "借用人",
                              "最终归还人", "归还标志", "工地名称", "借(领)用部门", "制单人"};
const QList<int> kQueryWidths = {1000, 2000, 2400, 2000, 2500, 2000, 1300, 2500, 2000, 1500, 2000, 2000, 1500};

} // namespace

BorrowQueryWindow::BorrowQueryWindow(platform::Db& db, platform::Prompter& prompter, const common::Session& session,
                                     BorrowQueryLinks links, QWidget* parent)
    : QDialog(parent), db_(db), prompter_(prompter), store_(db, session), links_(std::move(links))
{
    setObjectName(kName);
    setWindowTitle(kCaption);
    resize(1100, 650);
    QToolBar* toolbar = common::makeToolbar(QStringLiteral("Toolbar1"), {"查询", "清空", "数据导出", "退出"},
                                            [this](const QString& caption) { command(caption); });
    for (int i = 0; i < 8; ++i) {
        cmb_[i] = common::makeComboBox(QStringLiteral("Cmb%1").arg(i));
        cmb_[i]->installEventFilter(this);
    }
    // The date boxes count from 1: txt_[1] is the loan date and txt_[2] the return date, and slot
    // 0 is not used here.
    for (int i : {1, 2}) {
        txt_[i] = common::makeTextBox(QStringLiteral("Txt%1").arg(i));
        txt_[i]->installEventFilter(this);
    }
    // The number box completes what is typed: a site's loans may run to
    // thousands of lines, too many to list as drop-down entries.
    auto* completer = new QCompleter(new QStringListModel(this), this);
    completer->setCaseSensitivity(Qt::CaseInsensitive);
    cmb_[2]->setCompleter(completer);
    // Each change of the text restarts this single-shot timer, so the database is asked once after
    // a pause in typing and not for every key.
    numberDelay_ = new QTimer(this);
    numberDelay_->setSingleShot(true);
    numberDelay_->setInterval(common::SearchBox::kDelayMs);
    connect(numberDelay_, &QTimer::timeout, this, &BorrowQueryWindow::offerNumbers);
    connect(cmb_[2], &QComboBox::editTextChanged, this, [this] {
        // Text set by code while the focus is elsewhere starts no lookup and opens no list of
        // suggestions.
        if (cmb_[2]->hasFocus())
            numberDelay_->start();
    });
    QPushButton* siteButton = common::makeButton(QStringLiteral("cmdgd"), QStringLiteral("…"));
    connect(siteButton, &QPushButton::clicked, this, [this] {
        // The site picker is an optional link supplied by the caller; without it the button only
        // gives a message.
        if (!links_.pickSite)
            return prompter_.tell(app::WindowRegistry::kNotAvailable);
        links_.pickSite(*this);
    });
    QPushButton* dateButtons[2];
    for (int i = 0; i < 2; ++i) {
        dateButtons[i] = common::makeButton(QStringLiteral("Cmd%1").arg(i), QStringLiteral("…"));
        connect(dateButtons[i], &QPushButton::clicked, this, [this, i] {
            common::DateDialog calendar(db_.serverToday(), this);
            prompter_.runDialog(calendar);
            // Button 0 serves txt_[1] and button 1 serves txt_[2], hence the shift by one.
            calendar.catchDate(*txt_[i + 1]);
        });
    }

    struct Place {
        const char* caption;
        QWidget* field;
        QWidget* button;
    };
    const Place places[] = {
        {"工地名称", cmb_[0], siteButton}, {"借(领)用部门", cmb_[1], nullptr}, {"借用单编号", cmb_[2], nullptr},
        {"品名", cmb_[3], nullptr},        {"规格", cmb_[4], nullptr},         {"借用人", cmb_[5], nullptr},
        {"归还人", cmb_[6], nullptr},      {"归还标志", cmb_[7], nullptr},     {"借用日期", txt_[1], dateButtons[0]},
        {"归还日期", txt_[2], dateButtons[1]},
    };
    auto* conditions = new QGridLayout;
    for (int i = 0; i < int(std::size(places)); ++i) {
        // Five conditions stand in a row, and each takes two grid columns, caption then field.
        // Entry 7 gives row 1 and column (7 % 5) * 2 = 4, so its field lies in column 5.
        const int row = i / 5;
        const int column = (i % 5) * 2;
        conditions->addWidget(new QLabel(QString::fromUtf8(places[i].caption)), row, column);
        if (places[i].button) {
            auto* withButton = new QHBoxLayout;
            withButton->setSpacing(0);
            withButton->addWidget(places[i].field, 1);
            withButton->addWidget(places[i].button);
            conditions->addLayout(withButton, row, column + 1);
        } else {
            conditions->addWidget(places[i].field, row, column + 1);
        }
    }
    auto* hint = new QLabel(QStringLiteral("如果不选择查询条件将查询所有借用单据"));
    hint->setObjectName(QStringLiteral("Label11"));
    grid_ = common::makeListGrid(QStringLiteral("MSF"), kQueryHeaders, kQueryWidths);
    common::attachGridBehaviour(grid_, common::GridBehaviours(common::GridBehaviour::SortOnHeaderClick) |
                                           common::GridBehaviour::WheelByRow);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(toolbar);
    layout->addLayout(conditions);
    layout->addWidget(hint);
    layout->addWidget(grid_, 1);
    common::keepCentredOnScreen(*this);
    common::installEnterWalk(this);
    resetGrid();
    fillLists();
}

BorrowQueryWindow::~BorrowQueryWindow() = default;

bool BorrowQueryWindow::eventFilter(QObject* watched, QEvent* event)
{
    // Shading follows every gain and loss of focus, whereas the refill below needs a move made by
    // the user.
    if (event->type() == QEvent::FocusIn || event->type() == QEvent::FocusOut)
        if (auto* control = qobject_cast<QWidget*>(watched))
            common::shadeForFocus(control, event->type() == QEvent::FocusIn);
    if (event->type() == QEvent::FocusIn && common::isUsersFocusMove(*event)) {
        // The units and numbers follow the site and unit shown now; a typed
        // text stays.
        const QString site = platform::trimmedText(cmb_[0]->currentText());
        const QString department = platform::trimmedText(cmb_[1]->currentText());
        const auto refill = [](QComboBox* combo, const std::function<QStringList()>& read) {
            // Replacing the items can change the text shown, so it is saved first and put back
            // afterwards, whether or not the read succeeded.
            const QString typed = combo->currentText();
            common::tryDb([&] { common::replaceItems(combo, read()); });
            combo->setEditText(typed);
        };
        // A blank site leaves the unit list as it stands. Numbers are read when a site or a unit
        // is given; with neither, the query would return the numbers of the user's whole scope.
        if (watched == cmb_[1] && !site.isEmpty())
            refill(cmb_[1], [&] { return store_.departments(site); });
        else if (watched == cmb_[2] && !(site.isEmpty() && department.isEmpty()))
            refill(cmb_[2], [&] { return store_.numbers(site, department); });
    }
    // The event is passed on in every case, so the boxes still handle their own focus.
    return QDialog::eventFilter(watched, event);
}

void BorrowQueryWindow::fillLists()
{
    const auto fill = [](QComboBox* combo, const std::function<QStringList()>& read) {
        // Each list is read on its own, so a failure leaves that box without new items and the
        // others are still filled.
        common::tryDb([&] { common::replaceItems(combo, read()); });
    };
    fill(cmb_[0], [&] { return store_.sites(); });
    fill(cmb_[1], [&] { return store_.departments(QString()); });
    fill(cmb_[3], [&] { return store_.materialNames(); });
    // The borrowers and those who returned are the same people: read once.
    const QStringList people = common::readOr([&] { return store_.people(); }, QStringList());
    common::replaceItems(cmb_[5], people);
    common::replaceItems(cmb_[6], people);
    // The constants come from the loan store, so the offered flags are the texts used there.
    common::replaceItems(cmb_[7], {kLoanOpen, kLoanClosed});
}

void BorrowQueryWindow::offerNumbers()
{
    const QString typed = cmb_[2]->currentText();
    // A failed read counts as no match. The completer's model is then emptied and no list opens.
    const QStringList numbers = common::readOr([&] { return store_.numbersStartingWith(typed); }, QStringList());
    QCompleter* completer = cmb_[2]->completer();
    // The cast relies on the constructor giving the completer a QStringListModel.
    static_cast<QStringListModel*>(completer->model())->setStringList(numbers);
    if (numbers.isEmpty())
        return;
    // The store trims the typed text before searching, so the prefix must be trimmed as well: with
    // " jy" left as typed, the completer would reject the very numbers just found. Case needs no
    // such step, as the completer ignores it.
    completer->setCompletionPrefix(platform::trimmedText(typed));
    completer->complete();
}

void BorrowQueryWindow::command(const QString& caption)
{
    // The captions compared here must equal those handed to makeToolbar in the constructor; an
    // unknown one does nothing.
    if (caption == QStringLiteral("查询")) {
        resetGrid();
        // runQuery returns false after a failed read or a refused date, and the conditions then
        // remain for another try. A query that finds no lines still counts as a success and clears
        // them.
        if (runQuery())
            clearConditions();
    } else if (caption == QStringLiteral("清空")) {
        clearConditions();
        resetGrid();
    } else if (caption == QStringLiteral("数据导出")) {
        exportGrid();
    } else if (caption == QStringLiteral("退出")) {
        reject();
    }
}

void BorrowQueryWindow::clearConditions()
{
    // Only the edit text goes; the items in the drop-down lists stay.
    for (QComboBox* combo : cmb_)
        combo->setEditText(QString());
    txt_[1]->clear();
    txt_[2]->clear();
}

void BorrowQueryWindow::resetGrid()
{
    // With sorting on, QTableWidget may move a row as soon as a cell in the sorted column is set,
    // and the remaining cells would land in the wrong line. runQuery therefore depends on this
    // having run first.
    grid_->setSortingEnabled(false);
    grid_->setRowCount(0);
    grid_->setHorizontalHeaderLabels(kQueryHeaders);
}

// The lines found, numbered from 1; a condition that cannot be read says
// which, and the conditions stay for the user to mend.
bool BorrowQueryWindow::runQuery()
{
    // The texts are passed on as typed; trimming, blank checks and date reading are done in
    // BorrowQueryStore::find.
    BorrowQueryConditions c;
    c.site = cmb_[0]->currentText();
    c.department = cmb_[1]->currentText();
    c.number = cmb_[2]->currentText();
    c.name = cmb_[3]->currentText();
    c.spec = cmb_[4]->currentText();
    c.person = cmb_[5]->currentText();
    c.returnedBy = cmb_[6]->currentText();
    c.flag = cmb_[7]->currentText();
    c.loanDate = txt_[1]->text();
    c.returnDate = txt_[2]->text();
    BorrowQueryResult result;
    if (!common::tryDb([&] { result = store_.find(c); })) {
        common::tellReadFailure(prompter_, db_, kQueryFailed);
        return false;
    }
    if (result.refusal) {
        prompter_.tell(result.refusal->message);
        // The refusal names its field: "loanDate" leads to txt_[1], any other name to txt_[2].
        txt_[result.refusal->field == QStringLiteral("loanDate") ? 1 : 2]->setFocus(Qt::OtherFocusReason);
        return false;
    }
    grid_->setRowCount(int(result.rows.size()));
    // The inner c is a column number and hides the conditions of the same name. value(c) yields an
    // empty text past the end of a row, so a short row gives blank cells.
    for (int r = 0; r < int(result.rows.size()); ++r)
        for (int c = 0; c < kColumnCount; ++c)
            grid_->setItem(r, c, new QTableWidgetItem(result.rows[size_t(r)].value(c)));
    return true;
}

void BorrowQueryWindow::exportGrid()
{
    const QString path = common::ChooseExportFile(prompter_, common::kExportFileCaption);
    // An empty path means no file was chosen, and the export ends without a message.
    if (path.isEmpty())
        return;
    prompter_.tell(common::ExportGridToExcel(grid_, path) ? kExported : kExportFailed);
}

} // namespace materials
