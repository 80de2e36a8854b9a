/*
 * Asks for search conditions on one of four pages, runs the query of the caller's code and writes
 * the result into the window that opened it. Construction builds the fields of all pages first and
 * then loads their starting contents, while the code's spec decides which page is visible. Some
 * lists are filled at load, and others are read again when their field gains focus, so that they
 * follow the values chosen before them. On a query, fields() gathers the inputs, the store runs
 * them, and land() writes the outcome through the caller interface. The dialog accepts only after
 * that writing succeeded, or when the store does not know the code.
 */
#include "dialogs/query_conditions_dialog.h"
#include "common/names.h"
#include "ui/widgets.h"

#include "common/session.h"
#include "dialogs/caller_window.h"
#include "dialogs/check_list_dialog.h"
#include "dialogs/pick_list_dialog.h"
#include "platform/db/db.h"
#include "platform/prompter.h"
#include "ui/date_dialog.h"
#include "ui/fill_from_sql.h"
#include "ui/window_registry.h"
#include "common/read_or.h"
#include "common/save_protocol.h"

#include <QComboBox>
#include <QEvent>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QStackedWidget>
#include <QTimer>
#include <QVBoxLayout>

namespace dialogs {

namespace {

// The width is measured from two ellipses plus 8 pixels, so the button stays narrow but follows
// the font in use.
QPushButton* smallButton(const QString& name)
{
    QPushButton* b = common::makeButton(name, QStringLiteral("…"));
    b->setFixedWidth(b->fontMetrics().horizontalAdvance(QStringLiteral("……")) + 8);
    return b;
}

// Reloads a list from the database and keeps what the user has in the box:
// a site just picked stays picked when he clicks into the field.
void reloadKeepingText(platform::Db& db, QComboBox& combo, const QString& sql, const QVariantList& params)
{
    // The text must be read before the refill and put back after it, since filling a list can
    // change what the box shows.
    const QString typed = combo.currentText();
    common::FillComboFromSql(db, sql, params, combo);
    combo.setEditText(typed);
}

} // namespace

QueryConditionsDialog::QueryConditionsDialog(app::WindowContext& context, int callerCode, CallerWindow& caller,
                                             const app::WindowRegistry& registry)
    : QDialog(context.parent), context_(context), code_(callerCode), spec_(queryCallerSpec(callerCode)),
      caller_(caller), registry_(registry)
{
    setObjectName(kName);
    // build() has to come first, because load() writes into the boxes and combos it creates.
    build();
    load();
}

QueryConditionsDialog::~QueryConditionsDialog() = default;

bool QueryConditionsDialog::query(app::WindowContext& context, int callerCode, CallerWindow& caller,
                                  const app::WindowRegistry& registry, const QStringList& firstList,
                                  const QStringList& secondList)
{
    QueryConditionsDialog dialog(context, callerCode, caller, registry);
    // Lists are set after the constructor, so they replace what load() put there. An empty list
    // changes nothing: receipts, for example, keep the names load() read from the database.
    if (!firstList.isEmpty())
        dialog.setFirstListItems(firstList);
    if (!secondList.isEmpty())
        dialog.setSecondListItems(secondList);
    return context.prompter.runDialog(dialog) == QDialog::Accepted;
}

void QueryConditionsDialog::setFirstListItems(const QStringList& items)
{
    combos_[0]->clear();
    combos_[0]->addItems(items);
    // Adding items to an empty combo makes the first one current. Blanking the text keeps that
    // item from becoming a condition the user never chose.
    combos_[0]->setEditText(QString());
}

void QueryConditionsDialog::setSecondListItems(const QStringList& items)
{
    combos_[1]->clear();
    combos_[1]->addItems(items);
    combos_[1]->setEditText(QString());
}

// Creates every field before the pages, because the page builders only place existing ones. Each
// box and combo goes into exactly one page, which then owns it, so a new field must also be added
// to a page.
void QueryConditionsDialog::build()
{
    for (int i = 0; i <= 5; ++i) {
        QLineEdit* box = nullptr;
        // Index 4 holds a null entry so that a list position still equals the number in the object
        // name: boxes_[5] is Txt5. Code that walks boxes_ must check for null.
        if (i != 4) {
            box = new QLineEdit;
            box->setObjectName(QStringLiteral("Txt%1").arg(i));
            box->installEventFilter(this);
        }
        boxes_ << box;
    }
    for (int i = 0; i <= 9; ++i) {
        QComboBox* combo = common::makeComboBox(QStringLiteral("Cmb%1").arg(i));
        combo->setMinimumWidth(200);
        combo->installEventFilter(this);
        combos_ << combo;
    }
    // This is the one fixed list. Its first item becomes current here, and load() blanks it again.
    combos_[5]->addItems({QStringLiteral("大材"), QStringLiteral("零星材料"), QStringLiteral("租赁材料")});

    pages_ = new QStackedWidget;
    // The order of these calls must match the numeric values of QueryPage, since the page value is
    // used directly as the stack index. A code without a spec shows the first page.
    pages_->addWidget(buildGeneralPage());
    pages_->addWidget(buildStockPage());
    pages_->addWidget(buildClaimItemPage());
    pages_->addWidget(buildPartyPage());
    pages_->setCurrentIndex(spec_ ? int(spec_->page) : 0);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(pages_);

    setWindowTitle(spec_ && !spec_->caption.isEmpty() ? spec_->caption : kName);
    if (spec_ && !spec_->firstCaption.isEmpty())
        firstCaption_->setText(spec_->firstCaption);
    if (spec_ && !spec_->secondCaption.isEmpty())
        secondCaption_->setText(spec_->secondCaption);
}

// The three numbers only form object names: 11, 10 and 9 give cmd111, cmd110 and cmd19. Every
// page's row is connected to the same handlers, which tell the pages apart by the spec, not by the
// button pressed.
QWidget* QueryConditionsDialog::buttonRow(int query, int reset, int quit)
{
    auto* row = new QWidget;
    auto* layout = new QHBoxLayout(row);
    layout->setContentsMargins(0, 0, 0, 0);
    QPushButton* run = common::makeButton(QStringLiteral("cmd1%1").arg(query), QStringLiteral("查询"));
    QPushButton* clear = common::makeButton(QStringLiteral("cmd1%1").arg(reset), QStringLiteral("重置"));
    QPushButton* leave = common::makeButton(QStringLiteral("cmd1%1").arg(quit), QStringLiteral("退出"));
    connect(run, &QPushButton::clicked, this, &QueryConditionsDialog::runQuery);
    connect(clear, &QPushButton::clicked, this, &QueryConditionsDialog::resetPage);
    connect(leave, &QPushButton::clicked, this, &QDialog::reject);
    layout->addStretch();
    layout->addWidget(run);
    layout->addWidget(clear);
    layout->addWidget(leave);
    return row;
}

QWidget* QueryConditionsDialog::buildGeneralPage()
{
    auto* page = new QWidget;
    page->setObjectName(QStringLiteral("PictQt"));
    auto* grid = new QGridLayout(page);
    firstCaption_ = new QLabel(QStringLiteral("姓名"));
    firstCaption_->setObjectName(QStringLiteral("Label13"));
    secondCaption_ = new QLabel(QStringLiteral("部门"));
    secondCaption_->setObjectName(QStringLiteral("Label11"));
    QPushButton* site = smallButton(QStringLiteral("cmdgd"));
    connect(site, &QPushButton::clicked, this, &QueryConditionsDialog::pickSite);
    QPushButton* start = smallButton(QStringLiteral("Command10"));
    // The box is looked up when the button is clicked; index 1 is the start date and index 2 the
    // end date.
    connect(start, &QPushButton::clicked, this, [this] { pickDate(boxes_[1]); });
    QPushButton* end = smallButton(QStringLiteral("Command11"));
    connect(end, &QPushButton::clicked, this, [this] { pickDate(boxes_[2]); });

    grid->addWidget(new QLabel(QStringLiteral("编号：")), 0, 0);
    grid->addWidget(boxes_[0], 0, 1);
    grid->addWidget(firstCaption_, 1, 0);
    grid->addWidget(combos_[0], 1, 1);
    grid->addWidget(new QLabel(QStringLiteral("工地名称")), 2, 0);
    grid->addWidget(combos_[9], 2, 1);
    grid->addWidget(site, 2, 2);
    grid->addWidget(secondCaption_, 3, 0);
    grid->addWidget(combos_[1], 3, 1);
    grid->addWidget(new QLabel(QStringLiteral("开始日期")), 4, 0);
    grid->addWidget(boxes_[1], 4, 1);
    grid->addWidget(start, 4, 2);
    grid->addWidget(new QLabel(QStringLiteral("结束日期")), 5, 0);
    grid->addWidget(boxes_[2], 5, 1);
    grid->addWidget(end, 5, 2);
    grid->addWidget(buttonRow(0, 1, 2), 6, 0, 1, 3);
    return page;
}

QWidget* QueryConditionsDialog::buildStockPage()
{
    auto* page = new QWidget;
    page->setObjectName(QStringLiteral("PicKf"));
    auto* grid = new QGridLayout(page);
    QPushButton* store = smallButton(QStringLiteral("Cmdkf"));
    connect(store, &QPushButton::clicked, this, &QueryConditionsDialog::pickStore);
    grid->addWidget(new QLabel(QStringLiteral("类别：")), 0, 0);
    grid->addWidget(combos_[5], 0, 1);
    grid->addWidget(new QLabel(QStringLiteral("品名：")), 1, 0);
    grid->addWidget(combos_[6], 1, 1);
    grid->addWidget(new QLabel(QStringLiteral("规格：")), 2, 0);
    grid->addWidget(combos_[7], 2, 1);
    grid->addWidget(new QLabel(QStringLiteral("所属库房：")), 3, 0);
    grid->addWidget(combos_[8], 3, 1);
    grid->addWidget(store, 3, 2);
    grid->addWidget(buttonRow(11, 10, 9), 4, 0, 1, 3);
    return page;
}

QWidget* QueryConditionsDialog::buildClaimItemPage()
{
    auto* page = new QWidget;
    page->setObjectName(QStringLiteral("PictSpXm"));
    auto* grid = new QGridLayout(page);
    grid->addWidget(new QLabel(QStringLiteral("项目编号：")), 0, 0);
    grid->addWidget(boxes_[3], 0, 1);
    grid->addWidget(new QLabel(QStringLiteral("项目名称：")), 1, 0);
    grid->addWidget(combos_[4], 1, 1);
    grid->addWidget(buttonRow(8, 7, 6), 2, 0, 1, 2);
    return page;
}

QWidget* QueryConditionsDialog::buildPartyPage()
{
    auto* page = new QWidget;
    page->setObjectName(QStringLiteral("PicFbs"));
    auto* grid = new QGridLayout(page);
    QPushButton* party = smallButton(QStringLiteral("CmdLoad"));
    connect(party, &QPushButton::clicked, this, &QueryConditionsDialog::pickParty);
    grid->addWidget(new QLabel(QStringLiteral("分包商编号：")), 0, 0);
    grid->addWidget(boxes_[5], 0, 1);
    grid->addWidget(new QLabel(QStringLiteral("分包商名称：")), 1, 0);
    grid->addWidget(combos_[3], 1, 1);
    grid->addWidget(party, 1, 2);
    grid->addWidget(new QLabel(QStringLiteral("法人代表：")), 2, 0);
    grid->addWidget(combos_[2], 2, 1);
    grid->addWidget(buttonRow(3, 4, 5), 3, 0, 1, 3);
    return page;
}

// Blanks all fields and then sets the defaults, in that order, or the dates would be wiped. Only
// codes whose lists depend on nothing else in the dialog are filled here; the rest wait for focus
// in reloadOnFocus().
void QueryConditionsDialog::load()
{
    for (QLineEdit* box : boxes_) {
        if (box)
            box->clear();
    }
    for (QComboBox* combo : combos_)
        combo->setEditText(QString());
    // Both dates start as the database server's day, not the workstation's. They are set whichever
    // page is visible, so fields() carries them for every code until they are changed.
    const QString today = common::DateDialog::shortDateText(context_.db.serverToday());
    boxes_[1]->setText(today);
    boxes_[2]->setText(today);

    platform::Db& db = context_.db;
    namespace Q = names::query_conditions;
    switch (code_) {
    case Q::kContractParties:
        common::FillComboFromSql(db, QStringLiteral("SELECT 分包商名称 FROM 分包商 ORDER BY 编号"), {}, *combos_[3]);
        common::FillComboFromSql(db, QStringLiteral("SELECT 法人代表 FROM 分包商 ORDER BY 编号"), {}, *combos_[2]);
        break;
    case Q::kClaimItems:
        common::FillComboFromSql(db, QStringLiteral("SELECT 项目名称 FROM 项目表 ORDER BY 编号"), {}, *combos_[4]);
        break;
    case Q::kReceipts:
    // Both codes share the query and differ in the bound category: receipts bind 入帐, other
    // expenses bind 其它支出.
    case Q::kOtherExpenses:
        common::FillComboFromSql(db, QStringLiteral("SELECT 名称 FROM 综合项目表 WHERE 类别 = ? ORDER BY 编号"),
                                 {code_ == Q::kReceipts ? QStringLiteral("入帐") : QStringLiteral("其它支出")}, *combos_[0]);
        break;
    default:
        break;
    }
}

// Serves the fields build() registered: it shades them on gaining and losing focus, selects a
// box's text and refreshes a combo's list. The event is passed on in each case, so the field still
// handles its own focus change.
bool QueryConditionsDialog::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() != QEvent::FocusIn && event->type() != QEvent::FocusOut)
        return QDialog::eventFilter(watched, event);
    // The cast relies on the filter being installed on widgets only.
    auto* field = static_cast<QWidget*>(watched);
    const bool focused = event->type() == QEvent::FocusIn;
    common::shadeForFocus(field, focused);
    if (focused) {
        if (auto* box = qobject_cast<QLineEdit*>(field))
            // After the click that gave the focus has placed the cursor.
            QTimer::singleShot(0, box, &QLineEdit::selectAll);
        else
            reloadOnFocus(field);
    }
    return QDialog::eventFilter(watched, event);
}

// Refills the list that just gained focus; combos without a branch keep theirs. Category, name and
// spec form a chain in which each list is restricted by the earlier choices. Focus can also return
// without a click, for instance when the window becomes active again, which is why the typed text
// is preserved.
void QueryConditionsDialog::reloadOnFocus(QWidget* field)
{
    platform::Db& db = context_.db;
    const common::Session& session = context_.session;
    if (field == combos_[0] && code_ == names::query_conditions::kTeamAttendance) {
        reloadKeepingText(db, *combos_[0], QStringLiteral("SELECT 分包商名称 FROM 分包商 ORDER BY 编号"), {});
    } else if (field == combos_[6]) {
        // Without a category there is nothing to bind, so the user is sent back a step. If the
        // spec field is entered with both earlier fields empty, the name is asked for first;
        // moving focus there comes back to this branch, which then asks for the category.
        if (combos_[5]->currentText().isEmpty()) {
            context_.prompter.tell(QStringLiteral("请选择类别！"), platform::MessageIcon::None);
            combos_[5]->setFocus();
            return;
        }
        reloadKeepingText(db, *combos_[6],
                          QStringLiteral("SELECT 品名 FROM 材料品名表 WHERE 类别 = ? ORDER BY 编号"),
                          {combos_[5]->currentText().trimmed()});
    } else if (field == combos_[7]) {
        if (combos_[6]->currentText().isEmpty()) {
            context_.prompter.tell(QStringLiteral("请选择品名！"), platform::MessageIcon::None);
            combos_[6]->setFocus();
            return;
        }
        reloadKeepingText(db, *combos_[7],
                          QStringLiteral("SELECT 规格 FROM 材料规格表 WHERE 类别 = ? AND 品名 = ? ORDER BY 编号"),
                          {combos_[5]->currentText().trimmed(), combos_[6]->currentText().trimmed()});
    } else if (field == combos_[8]) {
        // The scope's SQL is joined directly to WHERE, so it must start with its own separator and
        // be a complete condition; an empty one would leave invalid SQL. Its parameters have to be
        // passed along with it.
        const common::SqlFragment stores = session.storeScope(QStringLiteral("编号"));
        reloadKeepingText(db, *combos_[8],
                          QStringLiteral("SELECT 名称 FROM 库房信息表 WHERE") + stores.sql + QStringLiteral(" ORDER BY 编号"),
                          stores.params);
    } else if (field == combos_[9]) {
        // Uses the same joining rule as the stores, here restricting the list by site name.
        const common::SqlFragment sites = session.siteScope(QStringLiteral("工地名称"));
        reloadKeepingText(db, *combos_[9],
                          QStringLiteral("SELECT 工地名称 FROM 工地名称 WHERE") + sites.sql +
                              QStringLiteral(" ORDER BY 工地编号"),
                          sites.params);
    }
}

void QueryConditionsDialog::pickDate(QLineEdit* box)
{
    common::DateDialog calendar(context_.db.serverToday(), this);
    // The dialog's result is not examined here; catchDate() alone decides what the box receives.
    context_.prompter.runDialog(calendar);
    calendar.catchDate(*box);
}

void QueryConditionsDialog::pickSite()
{
    app::WindowContext here{context_.session, context_.db, context_.prompter, this};
    // The adapter wraps this dialog, not the window behind caller_, so the picked site lands among
    // the conditions and the opening window stays untouched.
    WidgetCallerWindow self(*this);
    CheckListDialog::pick(here, names::check_list::kQueryConditionsSite, &self);
}

void QueryConditionsDialog::pickStore()
{
    app::WindowContext here{context_.session, context_.db, context_.prompter, this};
    WidgetCallerWindow self(*this);
    CheckListDialog::pick(here, names::check_list::kQueryConditionsStore, &self);
}

void QueryConditionsDialog::pickParty()
{
    app::WindowContext here{context_.session, context_.db, context_.prompter, this};
    PickListRequest request;
    request.mode = names::pick_list::kContractParties;
    request.caption = QStringLiteral("分包商选取");
    request.addVisible = true;
    // No caller is passed, since the choice is read from the returned row. The registry lets the
    // list's add button open its register.
    const std::optional<PickedRow> picked = PickListDialog::pick(here, request, nullptr, &registry_);
    // Leaving the list without a choice empties the field.
    combos_[3]->setEditText(picked ? picked->value() : QString());
}

// Collects the raw text of all pages, hidden ones included. The indexes here must agree with the
// placement in the page builders: combos_[3] is the party name and combos_[2] the legal
// representative.
QueryFields QueryConditionsDialog::fields() const
{
    QueryFields f;
    f.number = boxes_[0]->text();
    f.first = combos_[0]->currentText();
    f.second = combos_[1]->currentText();
    f.site = combos_[9]->currentText();
    f.start = boxes_[1]->text();
    f.end = boxes_[2]->text();
    f.category = combos_[5]->currentText();
    f.name = combos_[6]->currentText();
    f.spec = combos_[7]->currentText();
    f.store = combos_[8]->currentText();
    f.itemNumber = boxes_[3]->text();
    f.itemName = combos_[4]->currentText();
    f.partyNumber = boxes_[5]->text();
    f.partyName = combos_[3]->currentText();
    f.legalRepresentative = combos_[2]->currentText();
    return f;
}

// Runs the store inside tryDb, so a database failure becomes a message and the conditions remain
// for another try. Missing conditions and bad dates also keep the dialog open, with focus moved to
// the offending date. Finding nothing still counts as a completed query: it goes through land(),
// closes the dialog and returns true.
bool QueryConditionsDialog::runQuery()
{
    QueryResult result;
    const bool ran = common::tryDb([&] {
        QueryConditionsStore store(context_.db, context_.session);
        result = store.run(code_, fields());
    });
    if (!ran) {
        context_.prompter.tell(QStringLiteral("查询失败：") + common::kReadFailed, platform::MessageIcon::Warning);
        return false;
    }
    switch (result.status) {
    case QueryResult::Status::NoCondition:
        context_.prompter.tell(kNoCondition, platform::MessageIcon::None);
        return false;
    case QueryResult::Status::BadStartDate:
        context_.prompter.tell(QStringLiteral("开始日期不是有效的日期！"), platform::MessageIcon::None);
        boxes_[1]->setFocus();
        return false;
    case QueryResult::Status::BadEndDate:
        context_.prompter.tell(QStringLiteral("结束日期不是有效的日期！"), platform::MessageIcon::None);
        boxes_[2]->setFocus();
        return false;
    // Closes as accepted without calling land(), so nothing is written to the caller.
    case QueryResult::Status::UnknownCode:
        accept();
        return true;
    case QueryResult::Status::Found:
    case QueryResult::Status::NothingFound:
        break;
    }
    // An unknown store is only reported; the result is still written below.
    if (result.unknownStore)
        context_.prompter.tell(QStringLiteral("数据库中不存在信息，请核实！"), platform::MessageIcon::None);
    // Writing comes before accept(), so a window that lacks the expected control leaves the dialog
    // open.
    if (!land(result)) {
        qWarning("query conditions: %s cannot show the result of code %d", qPrintable(caller_.windowName()), code_);
        context_.prompter.tell(QStringLiteral("查询结果无法显示在窗口中！"), platform::MessageIcon::Warning);
        return false;
    }
    accept();
    return true;
}

// Writes the result the way the spec's landing prescribes and stops with false at the first write
// the caller refuses. It reads spec_ without a null check, so it may only be called for a code
// that has a spec.
bool QueryConditionsDialog::land(const QueryResult& result)
{
    const bool found = result.status == QueryResult::Status::Found;
    switch (spec_->landing) {
    case QueryLanding::ReplaceList:
        // This landing clears the grid even when nothing was found, so an empty result shows as an
        // empty list. ReplaceListIfFound below keeps the old lines in that case.
        if (!caller_.clearGrid(spec_->grid))
            return false;
        break;
    case QueryLanding::ReplaceListIfFound:
        if (found && !caller_.clearGrid(spec_->grid))
            return false;
        break;
    case QueryLanding::EntryBoxes:
        break;
    }
    if (!found) {
        context_.prompter.tell(kNothingFound, platform::MessageIcon::None);
    } else if (spec_->landing == QueryLanding::EntryBoxes) {
        // Only the first record is used, and Found must mean at least one line, because front()
        // needs one.
        const QStringList& record = result.lines.front();
        for (qsizetype i = 0; i < spec_->entryBoxes.size(); ++i) {
            // value() yields an empty string past the end of the record. With five entry boxes and
            // three cells, the last two boxes are blanked instead of keeping old text.
            if (!caller_.setText(spec_->entryBoxes.at(i), record.value(i)))
                return false;
        }
    } else {
        for (const QStringList& line : result.lines) {
            if (!caller_.appendGridRow(spec_->grid, line))
                return false;
        }
    }
    // The panels are shown after an empty result too, since this step does not depend on what was
    // found.
    for (const QString& panel : spec_->shownAfter) {
        if (!caller_.showControl(panel))
            return false;
    }
    return true;
}

// Empties only the visible page's fields, with index lists that must match its builder. Only the
// combo text is removed; the loaded items stay available.
void QueryConditionsDialog::resetPage()
{
    const auto empty = [this](std::initializer_list<int> boxes, std::initializer_list<int> combos) {
        for (int i : boxes)
            boxes_[i]->clear();
        for (int i : combos)
            combos_[i]->setEditText(QString());
    };
    switch (spec_ ? spec_->page : QueryPage::General) {
    case QueryPage::General:
        // The dates become blank here and do not return to today's date as load() set them.
        empty({0, 1, 2}, {0, 1, 9});
        break;
    case QueryPage::Stock:
        empty({}, {5, 6, 7, 8});
        break;
    case QueryPage::ClaimItem:
        empty({3}, {4});
        break;
    case QueryPage::Party:
        empty({5}, {3, 2});
        break;
    }
}

} // namespace dialogs
