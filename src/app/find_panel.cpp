/*
 * Runs the main window's queries from field set-up to paged grid and export. prepare() takes one
 * item, shows the fields it uses, fills their lists and lays out an empty grid; run() turns the
 * visible fields into a statement, opens a result over it and hands it to showPage(). Paging and
 * export then work on that held result, not on the fields. item_, result_ and running_ are the
 * shared state: they decide which buttons are enabled, and reset() drops the first two together.
 * Lists that depend on another field are filled when the user enters them, through the event
 * filter.
 */
#include "app/find_panel.h"

#include "ui/entry_layout.h"

#include "common/db_routines.h"
#include "common/lookups.h"
#include "common/names.h"
#include "common/number_format.h"
#include "common/read_or.h"
#include "platform/db/db.h"
#include "platform/prompter.h"
#include "dialogs/list_rows_model.h"
#include "ui/date_pick.h"
#include "ui/entry_layout.h"
#include "ui/fill_from_sql.h"
#include "ui/grid_helper.h"
#include "ui/wait_cursor.h"
#include "ui/widgets.h"
#include "common/text_checks.h"

#include <QComboBox>
#include <QCoreApplication>
#include <QEvent>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTableWidget>
#include <QToolButton>
#include <functional>

namespace app {

using find::Field;

namespace {

const QString kNoRecord = QStringLiteral("对不起，没有您要查询的信息！！");
const QString kNoSite = QStringLiteral("工地名称不能为空，请选择工地名称！");
const QString kNoSiteOrUnit = QStringLiteral("请选择工地名称和领(退)料部门");
// The issue strip uses this wording for a blank 品名, the standard strip the next one; fillSpecs
// picks between them.
const QString kNoMaterialName = QStringLiteral("品名不能为空，请选择品名！");
const QString kNoMaterial = QStringLiteral("请选择品名！");
const QString kNoStageSite = QStringLiteral("请选择工地名称！");

} // namespace

// Keeps references to the database, session and prompter, so all three must outlive the panel.
// buildStrip has to come before reset, which walks the field maps and uses the grid and the
// buttons.
FindPanel::FindPanel(platform::Db& db, const common::Session& session, platform::Prompter& prompter, QWidget* parent)
    : QFrame(parent)
    , db_(db)
    , session_(session)
    , prompter_(prompter)
{
    setObjectName(names::window::kQueryPanel);
    setAutoFillBackground(true);
    buildStrip();
    reset();
}

// Creates every field of both strips once. Items later only show, hide and recaption them, so a
// new field needs an entry here and a line in showFields.
void FindPanel::buildStrip()
{
    auto* layout = new QGridLayout(this);
    addCombo(Field::Name, "Combo10", "姓名");
    addCombo(Field::Trade, "Combo11", "部门");
    addCombo(Field::Site, "Combo13", "工地名称");
    addCombo(Field::Material, "Combo12", "品名");
    addCombo(Field::Spec, "Combo2", "规格");
    addCombo(Field::Second, "Cmbgd", "工地名称");
    addCombo(Field::Flag, "CmbFK", "付款标志");
    addCombo(Field::Number, "Txt0", "编号");
    addCombo(Field::Unit, "Cmb1", "领料部门");
    addCombo(Field::Picker, "Cmb2", "领料人");
    addCombo(Field::Stage, "Cmb5", "工程进度");
    addDate(Field::Start, "Text10", "开始日期", "Cd10");
    addDate(Field::End, "Text11", "结束日期", "Cd11");
    int cell = 0;
    // QMap iterates by key, so the fields are placed in the order of the Field enum, not of the
    // calls above. Five label and input pairs fill a row of ten grid columns: Number is the tenth
    // key, cell 9, and lands in row 1, columns 8 and 9. Reordering the enum moves the fields on
    // screen.
    for (auto it = labels_.cbegin(); it != labels_.cend(); ++it, ++cell) {
        layout->addWidget(it.value(), cell / 5, (cell % 5) * 2);
        layout->addWidget(cells_.value(it.key()), cell / 5, (cell % 5) * 2 + 1);
    }
    // Only these fields have lists that cascade() may build on entry; a further dependent field
    // must be added here as well as there.
    for (Field dependent : {Field::Site, Field::Unit, Field::Picker, Field::Spec, Field::Stage, Field::Name})
        inputs_.value(dependent)->installEventFilter(this);
    auto button = [&](const char* name, const char* caption, void (FindPanel::*slot)()) {
        auto* b = new QPushButton(QString::fromUtf8(caption));
        b->setObjectName(QString::fromUtf8(name));
        connect(b, &QPushButton::clicked, this, slot);
        return b;
    };
    run_ = button("Command10", "查询", &FindPanel::run);
    export_ = button("Command4", "导出", &FindPanel::exportResult);
    next_ = button("Command31", "下一页", &FindPanel::nextPage);
    previous_ = button("Command32", "上一页", &FindPanel::previousPage);
    auto* close = new QPushButton(QStringLiteral("关闭"));
    close->setObjectName(QStringLiteral("VsNetBut1"));
    // Closing only hides the panel: the item, the result and the field texts stay as they are.
    connect(close, &QPushButton::clicked, this, &QWidget::hide);
    // The first row below the fields, rounded up: 13 fields give (13 + 4) / 5 = 3, as they occupy
    // rows 0 to 2. The grid takes the row after the buttons.
    const int row = (cell + 4) / 5;
    int column = 0;
    for (QPushButton* b : {run_, previous_, next_, export_, close})
        layout->addWidget(b, row, column++);
    grid_ = new QTableWidget;
    grid_->setObjectName(QStringLiteral("MSH"));
    grid_->setEditTriggers(QAbstractItemView::NoEditTriggers);
    grid_->verticalHeader()->hide();
    layout->addWidget(grid_, row + 1, 0, 1, 10);
    layout->setRowStretch(row + 1, 1);
    // The banner over the grid says how an export goes.
    banner_ = new QPushButton;
    banner_->setObjectName(QStringLiteral("Cmd"));
    banner_->hide();
    // Shares the grid's cells, so it lies over the grid and takes no room of its own in the
    // layout.
    layout->addWidget(banner_, row + 1, 0, 1, 10, Qt::AlignCenter);
}

QComboBox* FindPanel::addCombo(Field field, const QString& name, const QString& caption)
{
    // As wide as a usual name: a namesake's entry reads whole once chosen.
    auto* combo = common::makeComboBox(name);
    auto* label = new QLabel(caption);
    label->setBuddy(combo);
    // Each field must be in all three maps, because showField, text and the layout loop use the
    // looked-up pointers directly. For a list field the input and the laid-out cell are the same
    // widget.
    labels_.insert(field, label);
    inputs_.insert(field, combo);
    cells_.insert(field, combo);
    return combo;
}

// A date box with its calendar button to the right.
QLineEdit* FindPanel::addDate(Field field, const QString& name, const QString& caption, const QString& buttonName)
{
    auto* cell = new QWidget;
    auto* row = new QHBoxLayout(cell);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(0);
    auto* edit = new QLineEdit;
    edit->setObjectName(name);
    edit->setPlaceholderText(QStringLiteral("yyyy-mm-dd"));
    auto* button = new QToolButton;
    button->setObjectName(buttonName);
    button->setText(QStringLiteral("…"));
    // The field is captured by value, since the connection lives on after this call returns.
    connect(button, &QToolButton::clicked, this, [this, field] { pickDate(field); });
    row->addWidget(edit, 1);
    row->addWidget(button);
    auto* label = new QLabel(caption);
    label->setBuddy(edit);
    labels_.insert(field, label);
    // Here the two differ: inputs_ holds the edit that is read and focused, cells_ the wrapper
    // that also carries the button.
    inputs_.insert(field, edit);
    cells_.insert(field, cell);
    dateButtons_.insert(field, button);
    return edit;
}

// Only for Start and End, whose inputs are line edits; the cast gives null for a list field. The
// day handed to the picker comes from the database object, not from this machine's clock.
void FindPanel::pickDate(Field field)
{
    common::pickDateInto(prompter_, db_.serverToday(), this, *qobject_cast<QLineEdit*>(inputs_.value(field)));
}

// Null for the two date fields, so callers pass list fields only.
QComboBox* FindPanel::combo(Field field) const
{
    return qobject_cast<QComboBox*>(inputs_.value(field));
}

// Brings the panel to the state without an item. The constructor ends with it and prepare starts
// with it, so nothing of the previous item's result or grid reaches the next one.
void FindPanel::reset()
{
    // Without an item, run() returns at once and the event filter builds no lists; both would
    // otherwise dereference the pointer.
    item_ = nullptr;
    result_.reset();
    for (auto it = inputs_.cbegin(); it != inputs_.cend(); ++it) {
        // The stage list stays as the last issue or return item left it.
        if (it.key() == Field::Stage)
            continue;
        if (auto* list = qobject_cast<QComboBox*>(it.value())) {
            list->clear();
            list->clearEditText();
        } else if (auto* edit = qobject_cast<QLineEdit*>(it.value())) {
            edit->clear();
        }
    }
    // The period fields stay as the last item left them: a group node
    // changes nothing the user sees there.
    for (auto it = labels_.cbegin(); it != labels_.cend(); ++it)
        if (it.key() != Field::Start && it.key() != Field::End)
            showField(it.key(), false);
    // Items may have changed these captions. showField leaves a label alone when it gets an empty
    // caption, so an item without a name caption relies on this default.
    labels_.value(Field::Name)->setText(QStringLiteral("姓名"));
    labels_.value(Field::Site)->setText(QStringLiteral("工地名称"));
    // clear() removes the cells and headers but keeps the table's dimensions, hence the two counts
    // after it.
    grid_->clear();
    grid_->setRowCount(0);
    grid_->setColumnCount(0);
    // Undoes hideRunButtons, whose effect lasts until this point.
    run_->show();
    export_->show();
    updateButtons();
}

void FindPanel::hideRunButtons()
{
    run_->hide();
    export_->hide();
}

// An empty caption keeps the label's present text. Visibility is more than looks: text() returns
// nothing for a hidden field, so hiding one also takes its condition out of the query.
void FindPanel::showField(Field field, bool shown, const QString& caption)
{
    labels_.value(field)->setVisible(shown);
    inputs_.value(field)->setVisible(shown);
    // Null for every field but the two dates.
    if (QToolButton* button = dateButtons_.value(field))
        button->setVisible(shown);
    if (!caption.isEmpty())
        labels_.value(field)->setText(caption);
}

// Fills one list from the first source that applies: people, then fixed entries when there is no
// statement, then the statement. The return value says whether there was anything to offer, which
// fillLists needs for required lists. Each branch clears the edit text afterwards, so that no
// entry stands as a condition the user did not choose.
bool FindPanel::fillList(const find::FindList& list)
{
    QComboBox* target = combo(list.field);
    if (list.people != find::FindList::People::None) {
        const QStringList people = common::readOr([&] { return offeredPeople(list.people); }, QStringList());
        common::replaceItems(target, people);
        target->clearEditText();
        return !people.isEmpty();
    }
    if (list.sql.isEmpty()) {
        common::replaceItems(target, list.entries);
        target->clearEditText();
        return !list.entries.isEmpty();
    }
    QString sql = list.sql;
    QVariantList params;
    // The scope is appended as the whole where clause, so a list with `sites` set must have a
    // statement without a where or order by of its own. Its parameters are the only ones bound.
    if (list.sites) {
        const common::SqlFragment scope = session_.siteScope();
        sql += QStringLiteral(" where ") + scope.sql;
        params = scope.params;
    }
    const bool found = common::FillComboFromSqlFound(db_, sql, params, *target);
    target->clearEditText();
    return found;
}

QStringList FindPanel::offeredPeople(find::FindList::People people) const
{
    using People = find::FindList::People;
    if (people == People::Trades)
        return common::EmployeeTrades(db_, session_);
    if (people == People::Entries)
        return common::EmployeeEntries(db_, session_);
    // EachEmployee takes the Repeated branch. None would end up here too, but fillList calls this
    // only for the other values.
    return common::EmployeeNames(db_, session_,
                                 people == People::EachName ? common::Namesakes::Once : common::Namesakes::Repeated);
}

// The order matters: reset() clears item_, so the item is stored after it and before layOutGrid,
// which reads it. Only the address is kept, so the item must live as long as it is prepared.
void FindPanel::prepare(const find::FindItem& item)
{
    reset();
    item_ = &item;
    showFields(item);
    fillLists(item);
    layOutGrid(false);
    updateButtons();
}

// Decides which conditions the item can have. An issue item shows number, unit, picker, stage,
// site, 品名 and 规格 whatever its other settings say; name, trade, second and flag are for the
// standard strip alone. The dates follow the item on both.
void FindPanel::showFields(const find::FindItem& item)
{
    const bool standard = !item.issueStrip;
    showField(Field::Number, item.issueStrip);
    showField(Field::Unit, item.issueStrip);
    showField(Field::Picker, item.issueStrip);
    showField(Field::Stage, item.issueStrip);
    showField(Field::Name, standard && !item.nameColumn.isEmpty(), item.nameCaption);
    showField(Field::Trade, standard && item.trade);
    // Off the issue strip the field needs siteFieldShown plus a use for it: either the user's
    // sites limit the item, or the field filters 业务类型 and is captioned so.
    showField(Field::Site, item.issueStrip || (item.siteFieldShown && (item.siteScoped || item.siteIsType)),
              item.siteIsType ? QStringLiteral("业务类型") : QStringLiteral("工地名称"));
    showField(Field::Material, item.issueStrip || item.material);
    showField(Field::Spec, item.issueStrip || item.material);
    showField(Field::Second, standard && item.second != find::SecondTerm::None, item.secondCaption);
    showField(Field::Flag, standard && item.flag != find::FlagTerm::None, item.flagCaption);
    showField(Field::Start, item.dates);
    showField(Field::End, item.dates);
}

// An empty required list ends the filling; the grid is still laid out so
// that the user sees what the item lists.
void FindPanel::fillLists(const find::FindItem& item)
{
    // fillList stands first in the condition so that it runs for every list reached; an empty list
    // that is not required does not stop the loop.
    for (const find::FindList& list : item.lists)
        if (!fillList(list) && list.required)
            return;
}

// Called with false when an item is prepared and with true after a page's rows are in. The second
// call must follow the rows, because appendRow creates cells without alignment and this is where
// they get it.
void FindPanel::layOutGrid(bool listed)
{
    const QList<find::FindColumn> columns = find::findColumns(*item_, listed);
    grid_->setColumnCount(int(columns.size()));
    for (int c = 0; c < columns.size(); ++c) {
        const find::FindColumn& column = columns.at(c);
        auto* header = new QTableWidgetItem(column.caption);
        header->setTextAlignment(column.headerAlignment | Qt::AlignVCenter);
        grid_->setHorizontalHeaderItem(c, header);
        if (column.twips > 0)
            grid_->setColumnWidth(c, dialogs::twipsToPixels(column.twips));
        // A row may have fewer values than the grid has columns, which leaves cells without an
        // item; those are skipped.
        for (int r = 0; r < grid_->rowCount(); ++r)
            if (QTableWidgetItem* cell = grid_->item(r, c))
                cell->setTextAlignment(column.alignment | Qt::AlignVCenter);
    }
}

QString FindPanel::text(Field field) const
{
    // isHidden() is true only for a widget hidden itself. isVisible() would also be false while
    // the panel or a parent is not on screen, and would drop conditions that are in use.
    QWidget* input = inputs_.value(field);
    if (input->isHidden())  // a field the item does not use adds no term
        return {};
    if (auto* combo = qobject_cast<QComboBox*>(input))
        return combo->currentText();
    return qobject_cast<QLineEdit*>(input)->text();
}

find::FindFields FindPanel::fields() const
{
    find::FindFields f;
    f.name = text(Field::Name);
    f.trade = text(Field::Trade);
    f.material = text(Field::Material);
    f.spec = text(Field::Spec);
    f.site = text(Field::Site);
    f.second = text(Field::Second);
    f.flag = text(Field::Flag);
    f.start = text(Field::Start);
    f.end = text(Field::End);
    f.number = text(Field::Number);
    f.unit = text(Field::Unit);
    f.picker = text(Field::Picker);
    f.stage = text(Field::Stage);
    return f;
}

// Runs the prepared item with the present field texts. The new result stays local until it has
// opened and proved non-empty, so after a failed or empty query result_ is null and export and
// paging are disabled.
void FindPanel::run()
{
    if (!item_ || running_)
        return;
    grid_->setRowCount(0);
    const auto built = find::buildFindStatement(*item_, fields(), session_);
    if (const auto* refusal = std::get_if<common::Refusal>(&built)) {
        prompter_.tell(refusal->message, platform::MessageIcon::Warning);
        // The refusal names its field as text; anything other than "start" is taken as the end
        // date.
        inputs_.value(refusal->field == QStringLiteral("start") ? Field::Start : Field::End)->setFocus(Qt::OtherFocusReason);
        return;
    }
    // Set before showRunning, which processes events: a run() reached from there returns at the
    // top, and the buttons are already disabled.
    running_ = true;
    updateButtons();
    showRunning(true);
    auto result = std::make_unique<find::FindResult>(db_, *item_, std::get<find::FindStatement>(built));
    try {
        // Lives inside the try block, so it is gone before either message below is shown.
        const common::WaitCursor waiting;
        result->open();
    } catch (const platform::DbError& error) {
        running_ = false;
        result_.reset();
        showRunning(false);
        updateButtons();
        prompter_.tell(error.text(), platform::MessageIcon::Critical);
        return;
    }
    running_ = false;
    if (result->isEmpty()) {
        result_.reset();
        showRunning(false);
        updateButtons();
        prompter_.tell(kNoRecord, platform::MessageIcon::Warning);
        return;
    }
    // Replaces the previous result only now. running_ is already false, so the updateButtons call
    // in showPage enables the buttons for the new one.
    result_ = std::move(result);
    showPage();
    showRunning(false);
}

// The banner says the query runs; it is painted before the query goes
// out (what the user clicks meanwhile waits for the result), and once the
// result is in it goes with its caption.
void FindPanel::showRunning(bool running)
{
    if (!running) {
        banner_->hide();
        banner_->setText(QString());
        return;
    }
    banner_->setText(kQuerying);
    banner_->show();
    QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
}

// Adds one listed or totals row at the bottom. Values beyond the last column are dropped, so the
// columns must have been laid out first, which prepare does.
void FindPanel::appendRow(const QVariantList& values)
{
    const int row = grid_->rowCount();
    grid_->insertRow(row);
    for (int c = 0; c < values.size() && c < grid_->columnCount(); ++c)
        grid_->setItem(row, c, new QTableWidgetItem(find::findCellText(*item_, c, values.at(c))));
}

// Rebuilds the grid from the result's current page. The totals are appended under every page, not
// just the last. Layout and shading come after both loops so that they cover the totals rows too.
void FindPanel::showPage()
{
    grid_->setRowCount(0);
    for (const QVariantList& row : result_->pageRows())
        appendRow(row);
    for (const QVariantList& row : result_->totalsRows())
        appendRow(row);
    layOutGrid(true);
    common::ShadeEvenGridRows(grid_);
    updateButtons();
}

void FindPanel::nextPage()
{
    if (result_ && result_->hasNext())
        turnPage([this] { result_->next(); });
}

void FindPanel::previousPage()
{
    if (result_ && result_->hasPrevious())
        turnPage([this] { result_->previous(); });
}

// Shared by both directions: `read` moves the result, and the grid is redrawn only if that
// succeeds. On a database error the page on screen stays.
void FindPanel::turnPage(const std::function<void()>& read)
{
    try {
        read();
    } catch (const platform::DbError& error) {
        prompter_.tell(error.text(), platform::MessageIcon::Critical);
        return;
    }
    showPage();
}

// Writes all rows of the held result, not just the page shown. Texts changed in the fields since
// the last run have no effect on it.
void FindPanel::exportResult()
{
    if (!result_)
        return;
    common::ExportShowingBanner(prompter_, banner_, [this](const QString& path) {
        try {
            // A database error while reading the rows becomes a plain false here, so it reports
            // failure the same way as the export itself and does not leave the callback as an
            // exception.
            return find::exportFindRows(path, *item_, result_->allRows());
        } catch (const platform::DbError&) {
            return false;
        }
    });
}

// The one place that derives the enabled state, to be called after each change of item_, result_
// or running_. The null test on result_ comes first because hasNext and hasPrevious are called
// through it.
void FindPanel::updateButtons()
{
    run_->setEnabled(item_ && !running_);
    export_->setEnabled(result_ && !running_);
    next_->setEnabled(result_ && !running_ && result_->hasNext());
    previous_->setEnabled(result_ && !running_ && result_->hasPrevious());
}

// ------------------------------------------------------------ cascades

bool FindPanel::eventFilter(QObject* watched, QEvent* event)
{
    // item_ is tested first because cascade dereferences it. The event is never swallowed: the
    // list is built, then the base class handles the focus as usual.
    if (item_ && event->type() == QEvent::FocusIn && common::isUsersFocusMove(*event))
        cascade(watched);
    return QFrame::eventFilter(watched, event);
}

// Maps the entered field to its list. 规格 depends on 品名 on both strips; the name list is narrowed
// only on the standard strip and only for items with a trade; site, unit, picker and stage are
// rebuilt only on the issue strip. Elsewhere the lists stay as prepare filled them.
void FindPanel::cascade(QObject* field)
{
    if (field == combo(Field::Spec)) {
        fillSpecs();
    } else if (!item_->issueStrip) {
        if (field == combo(Field::Name) && item_->trade)
            fillTradeNames();
    } else if (field == combo(Field::Site)) {
        fillList(find::userSites(Field::Site));
    } else if (field == combo(Field::Unit)) {
        fillUnits();
    } else if (field == combo(Field::Picker)) {
        fillPickers();
    } else if (field == combo(Field::Stage)) {
        fillStages();
    }
}

// False, with the message and the focus moved, when the field is blank.
bool FindPanel::requireFilled(Field field, const QString& message, Field focus)
{
    if (!common::isBlank(combo(field)->currentText()))
        return true;
    prompter_.tell(message, platform::MessageIcon::None);
    inputs_.value(focus)->setFocus(Qt::OtherFocusReason);
    return false;
}

// The site is read from the field as it stands now: a site changed after
// the unit was chosen still gives the new site's units and pickers.
int FindPanel::siteNumber() const
{
    // Matches the whole trimmed name, passed as a parameter, so a partly typed site is not
    // resolved to a similar one.
    return int(common::QueryScalar(db_, QStringLiteral("select 工地编号 from 工地名称 where 工地名称 = ?"),
                                   {platform::trimmedText(combo(Field::Site)->currentText())}));
}

// The site's requisition units, then every staff trade.
void FindPanel::fillUnits()
{
    if (!requireFilled(Field::Site, kNoSite, Field::Site))
        return;
    QComboBox* units = combo(Field::Unit);
    common::FillComboFromSql(db_, QStringLiteral("select 承包商名称 from 承包商 where 工地编号 = ?"), {siteNumber()},
                             *units);
    // Added to the list, not replacing it: the unit field offers contractors and trades side by
    // side, and fillPickers has to cope with either.
    common::AddComboItemsFromSql(db_, QStringLiteral("select 名称 from 工种"), {}, *units);
    units->clearEditText();
}

// The unit's pickers at the site, then the employees of a chosen trade.
void FindPanel::fillPickers()
{
    QComboBox* pickers = combo(Field::Picker);
    // Emptied before the check, so that pickers of an earlier site or unit do not remain when the
    // message ends the method.
    pickers->clear();
    pickers->clearEditText();
    if (combo(Field::Site)->currentText().isEmpty() || combo(Field::Unit)->currentText().isEmpty()) {
        prompter_.tell(kNoSiteOrUnit, platform::MessageIcon::None);
        return;
    }
    const int site = siteNumber();
    const QString unit = platform::trimmedText(combo(Field::Unit)->currentText());
    // Looked up by site and name together, so that a contractor of the same name at another site
    // is not taken.
    const int unitNumber = int(common::QueryScalar(
        db_, QStringLiteral("select 承包商编号 from 承包商 where 工地编号 = ? and 承包商名称 = ?"), {site, unit}));
    common::FillComboFromSql(db_, QStringLiteral("select 提货人姓名 from 提货人 where 工地编号 = ? and 承包商编号 = ?"),
                             {site, unitNumber}, *pickers);
    // The unit text may be a contractor or a trade, so it is tried as both: first as the
    // contractor's number above, then here as a 工种.
    common::AddComboItemsFromSql(db_, QStringLiteral("select 姓名 from 员工表 where 工种 = ?"), {unit}, *pickers);
    pickers->clearEditText();
}

void FindPanel::fillSpecs()
{
    if (!requireFilled(Field::Material, item_->issueStrip ? kNoMaterialName : kNoMaterial, Field::Material))
        return;
    common::FillComboFromSql(db_, QStringLiteral("select 规格 from 材料规格表 where 品名 = ?"),
                             {platform::trimmedText(combo(Field::Material)->currentText())}, *combo(Field::Spec));
    combo(Field::Spec)->clearEditText();
}

void FindPanel::fillStages()
{
    if (!requireFilled(Field::Site, kNoStageSite, Field::Site))
        return;
    // The site is resolved inside the statement from the field's present text, as the other issue
    // lists do through siteNumber. The list filled here is the one reset() leaves in place.
    common::FillComboFromSql(db_,
                             QStringLiteral("select 进度标志 from 工程进度表 where 工地编号 = "
                                            "(select 工地编号 from 工地名称 where 工地名称 = ?) order by 进度标志"),
                             {platform::trimmedText(combo(Field::Site)->currentText())}, *combo(Field::Stage));
    combo(Field::Stage)->clearEditText();
}

// With a trade chosen, the name list offers that trade's employees; what
// the user typed stays.
void FindPanel::fillTradeNames()
{
    // With a blank trade the name list is left as it stands, including one narrowed earlier by
    // another trade.
    const QString trade = platform::trimmedText(combo(Field::Trade)->currentText());
    if (trade.isEmpty())
        return;
    common::refillKeepingText(
        combo(Field::Name),
        common::readOr([&] { return common::EmployeeNames(db_, session_, common::Namesakes::Once, trade); }, QStringList()));
}

} // namespace app
