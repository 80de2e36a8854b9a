/*
 * Runs the search dialog that document windows share. The caller's code selects a FinderCode,
 * which decides the captions, the visible rows and the lists of the boxes; the store supplies the
 * lists and carries out the search. Construction creates the widgets first, then fills and adapts
 * them, since both later steps index into the widget lists. On confirmation the field texts go to
 * the store, and the dialog closes only after the rows have reached the caller's callback. Some
 * lists depend on earlier choices, so they are read when their field gets the focus, through the
 * event filter.
 */
#include "dialogs/document_finder_dialog.h"

#include "common/read_or.h"
#include "dialogs/caller_window.h"
#include "dialogs/check_list_dialog.h"
#include "dialogs/pick_list_dialog.h"
#include "platform/db/db.h"
#include "platform/prompter.h"
#include "ui/date_dialog.h"
#include "ui/widgets.h"
#include "ui/window_registry.h"

#include <optional>
#include <QComboBox>
#include <QEvent>
#include <QFocusEvent>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTimer>
#include <QVBoxLayout>

namespace dialogs {

namespace {

// Default captions, where the position is the number of the label: entry 7 becomes Lab7. The label
// numbers in FinderPresentation refer to these positions, so reordering the array would relabel or
// hide the wrong rows.
const char* const kDesignLabels[] = {"单据编号", "供应商名称", "付款标志", "经办(采购人)", "制单人",
                                     "开始日期", "结束日期", "工地名称", "计划编号", "供销采购合同编号"};

QPushButton* smallButton(const QString& objectName)
{
    QPushButton* button = common::makeButton(objectName, QStringLiteral("…"));
    button->setFixedWidth(28);
    return button;
}

} // namespace

// target is moved into target_ before code_ is looked up from target_.code, which relies on
// target_ being declared ahead of code_ in the class. The context is kept by reference and must
// outlive the dialog. An unknown code leaves code_ null: the dialog still opens, with empty lists
// and default captions, and search() answers with kReadFailed.
DocumentFinderDialog::DocumentFinderDialog(app::WindowContext& context, FinderTarget target,
                                           const app::WindowRegistry* registry)
    : QDialog(context.parent)
    , context_(context)
    , target_(std::move(target))
    , code_(finderCode(target_.code))
    , registry_(registry)
    , store_(context.db, context.session)
{
    setObjectName(kName);
    setWindowTitle(kName);
    build();
    fillLists();
    present();
    resize(355, 340);
    common::centreOnScreen(*this);
}

DocumentFinderDialog::~DocumentFinderDialog() = default;

// The dialog lives on the stack for the length of the modal run. It holds its own copy of the
// target, so the callback stays valid until the dialog has closed.
void DocumentFinderDialog::find(app::WindowContext& context, const FinderTarget& target,
                                const app::WindowRegistry* registry)
{
    DocumentFinderDialog dialog(context, target, registry);
    context.prompter.runDialog(dialog);
}

// The widgets are created without a parent; they become children of the dialog when the finished
// layouts are added to the outer one at the end.
void DocumentFinderDialog::build()
{
    for (int i = 0; i < 10; ++i) {
        auto* label = new QLabel(QString::fromUtf8(kDesignLabels[i]));
        label->setObjectName(QStringLiteral("Lab%1").arg(i));
        labels_ << label;
    }
    // The object names matter beyond this class: the check list table names "Cmb2" as the box that
    // receives a site picked for this dialog, so a new naming scheme has to be carried over there.
    for (int i = 0; i < 8; ++i) {
        QComboBox* combo = common::makeComboBox(QStringLiteral("Cmb%1").arg(i));
        combo->setMinimumWidth(180);
        combo->installEventFilter(this);
        combos_ << combo;
    }
    // The site comes from its picker unless a code lets it be typed.
    combos_[2]->setEnabled(false);
    start_ = common::makeTextBox(QStringLiteral("Txt1"));
    end_ = common::makeTextBox(QStringLiteral("Txt2"));
    for (QLineEdit* box : {start_, end_})
        box->installEventFilter(this);

    sitePicker_ = smallButton(QStringLiteral("cmdgd"));
    QPushButton* planPicker = smallButton(QStringLiteral("CmdBh0"));
    QPushButton* contractPicker = smallButton(QStringLiteral("CmdBh1"));
    QPushButton* startCalendar = smallButton(QStringLiteral("Command10"));
    QPushButton* endCalendar = smallButton(QStringLiteral("Command11"));
    connect(sitePicker_, &QPushButton::clicked, this, &DocumentFinderDialog::pickSite);
    connect(planPicker, &QPushButton::clicked, this,
            [this] { pickNumber(names::pick_list::kFinderPlan, QStringLiteral("计划单号查询")); });
    connect(contractPicker, &QPushButton::clicked, this,
            [this] { pickNumber(names::pick_list::kFinderPurchaseContract, QStringLiteral("供销采购合同编号查询")); });
    connect(startCalendar, &QPushButton::clicked, this, [this] { pickDate(start_); });
    connect(endCalendar, &QPushButton::clicked, this, [this] { pickDate(end_); });

    auto* grid = new QGridLayout;
    int row = 0;
    // Adds one grid row and returns its three widgets so that a whole row can be hidden or shown
    // together. The button entry is null for a row without one; the two rows whose lists are kept
    // both have a button, so the loops over them need no null test.
    const auto addRow = [&](QLabel* label, QWidget* field, QWidget* button) {
        grid->addWidget(label, row, 0);
        grid->addWidget(field, row, 1);
        if (button)
            grid->addWidget(button, row, 2);
        ++row;
        return QList<QWidget*>{label, field, button};
    };
    // Label and box numbers do not run in step. Lab7 belongs to Cmb2, and Lab2, Lab3 and Lab4
    // belong to Cmb3, Cmb4 and Cmb5. A presentation that renames Lab2 therefore describes Cmb3,
    // and hiddenLabels and disabledFields have to be read with different numbering.
    addRow(labels_[7], combos_[2], sitePicker_);
    planRow_ = addRow(labels_[8], combos_[6], planPicker);
    contractRow_ = addRow(labels_[9], combos_[7], contractPicker);
    addRow(labels_[0], combos_[0], nullptr);
    addRow(labels_[1], combos_[1], nullptr);
    addRow(labels_[2], combos_[3], nullptr);
    addRow(labels_[3], combos_[4], nullptr);
    addRow(labels_[4], combos_[5], nullptr);
    addRow(labels_[5], start_, startCalendar);
    addRow(labels_[6], end_, endCalendar);
    // Hidden explicitly, so these rows stay out of sight when the dialog is shown, until present()
    // shows them for a code with planRows.
    for (QWidget* w : planRow_ + contractRow_)
        w->hide();

    QPushButton* ok = common::makeButton(QStringLiteral("Cmd0"), QStringLiteral("确定"));
    QPushButton* reset = common::makeButton(QStringLiteral("Cmd1"), QStringLiteral("重置"));
    QPushButton* quit = common::makeButton(QStringLiteral("Cmd2"), QStringLiteral("退出"));
    connect(ok, &QPushButton::clicked, this, &DocumentFinderDialog::search);
    connect(reset, &QPushButton::clicked, this, &DocumentFinderDialog::resetFields);
    connect(quit, &QPushButton::clicked, this, &QDialog::reject);
    auto* buttons = new QHBoxLayout;
    buttons->addWidget(ok);
    buttons->addWidget(reset);
    buttons->addWidget(quit);

    auto* layout = new QVBoxLayout(this);
    layout->addLayout(grid);
    layout->addLayout(buttons);
}

// The caller's look of the dialog: captions, rows and fields of its code.
void DocumentFinderDialog::present()
{
    if (!code_)
        return;
    const FinderPresentation& p = code_->presentation;
    if (!p.caption.isEmpty())
        setWindowTitle(p.caption);
    // The keys index labels_ directly and must lie between 0 and 9; the field numbers further down
    // index combos_ and must lie between 0 and 7.
    for (auto it = p.labels.begin(); it != p.labels.end(); ++it)
        labels_[it.key()]->setText(it.value());
    for (int label : p.hiddenLabels)
        labels_[label]->hide();
    for (int field : p.disabledFields)
        combos_[field]->setEnabled(false);
    if (p.planRows)
        for (QWidget* w : planRow_ + contractRow_)
            w->show();
    // The stocktake code uses this: its Cmb2 holds the name of a counter and not a site, so the
    // site picker would offer the wrong list and the box has to accept input itself.
    if (p.siteTyped) {
        sitePicker_->hide();
        combos_[2]->setEnabled(true);
    }
}

// Each list is read by itself: one that cannot be read stays empty and the
// others are still offered.
void DocumentFinderDialog::fillLists()
{
    if (!code_)
        return;
    const auto fill = [](QComboBox* combo, auto read) { common::replaceItems(combo, common::readOr(read, QStringList())); };
    const FinderLists& lists = code_->lists;
    // Two boxes may offer the employees: read once for both.
    std::optional<QStringList> employees;
    const auto employeeNames = [&] {
        if (!employees)
            employees = common::readOr([&] { return store_.employees(); }, QStringList());
        return *employees;
    };
    fill(combos_[0], [&] { return store_.numbers(*code_); });
    // With the issue cascade, boxes 1, 3 and 4 depend on the chosen site, which is still unknown
    // here; enterField() fills them later.
    if (!lists.issueCascade) {
        fill(combos_[1], [&] { return store_.seconds(*code_); });
        common::replaceItems(combos_[3], lists.thirdItems);
        if (lists.fourthItems.isEmpty())
            common::replaceItems(combos_[4], employeeNames());
        else
            common::replaceItems(combos_[4], lists.fourthItems);
    }
    if (lists.counters)
        common::replaceItems(combos_[2], employeeNames());
    else
        fill(combos_[2], [&] { return store_.sites(); });
    // Boxes 6 and 7 get no list. Their text comes from the buttons next to them or from the user.
    fill(combos_[5], [&] { return store_.makers(); });
}

// Passes the texts on untrimmed and includes disabled and hidden boxes. Whether a field counts is
// decided in finderCondition, where a single blank is already a filled field.
FinderFields DocumentFinderDialog::fields() const
{
    FinderFields f;
    f.number = combos_[0]->currentText();
    f.second = combos_[1]->currentText();
    f.site = combos_[2]->currentText();
    f.third = combos_[3]->currentText();
    f.fourth = combos_[4]->currentText();
    f.maker = combos_[5]->currentText();
    f.start = start_->text();
    f.end = end_->text();
    f.plan = combos_[6]->currentText();
    f.contract = combos_[7]->currentText();
    return f;
}

// The names are those finderCondition puts into its refusals. Anything other than the two dates,
// such as "number", leads to the document number box.
QWidget* DocumentFinderDialog::fieldNamed(const QString& member) const
{
    if (member == QStringLiteral("start"))
        return start_;
    if (member == QStringLiteral("end"))
        return end_;
    return combos_[0];
}

// The rows go to the caller only once all of them were read: a refusal or a
// failure leaves the caller's list as it was and this dialog open.
bool DocumentFinderDialog::search()
{
    // Calling an empty std::function would throw, so a target without a callback is turned away
    // together with an unknown code.
    if (!code_ || !target_.show) {
        context_.prompter.tell(kReadFailed);
        return false;
    }
    std::variant<std::vector<QStringList>, common::Refusal> found = common::Refusal();
    if (!common::tryDb([&] { found = store_.find(*code_, fields()); })) {
        context_.prompter.tell(common::failedReadText(context_.db, kReadFailed));
        return false;
    }
    if (const auto* refusal = std::get_if<common::Refusal>(&found)) {
        context_.prompter.tell(refusal->message);
        fieldNamed(refusal->field)->setFocus(Qt::OtherFocusReason);
        return false;
    }
    // A search without matches is still a success: the callback gets an empty vector and the
    // dialog closes.
    target_.show(std::get<std::vector<QStringList>>(found));
    accept();
    return true;
}

void DocumentFinderDialog::resetFields()
{
    // Stops at Cmb5, so a plan or contract number in Cmb6 or Cmb7 survives the reset and takes
    // part in the next search of a code that uses them.
    for (int i = 0; i <= 5; ++i)
        combos_[i]->setEditText(QString());
    start_->clear();
    end_->clear();
}

// The cast below is valid because build() installs the filter on combo boxes and line edits and on
// nothing else. Shading follows both focus events, while enterField() runs just for a gain that
// isUsersFocusMove accepts. The event is then passed on to the base class, so the field still
// handles it.
bool DocumentFinderDialog::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() == QEvent::FocusIn || event->type() == QEvent::FocusOut) {
        auto* field = static_cast<QWidget*>(watched);
        const bool focused = event->type() == QEvent::FocusIn;
        common::shadeForFocus(field, focused);
        if (focused && common::isUsersFocusMove(*event))
            // After the focus change has settled: a message shown from here
            // would otherwise take the focus in the middle of it.
            QTimer::singleShot(0, this, [this, field] { enterField(field); });
    }
    return QDialog::eventFilter(watched, event);
}

// Lists that depend on what is already chosen are read again each time their
// field is entered, and entering empties the field.
void DocumentFinderDialog::enterField(QWidget* field)
{
    // The call arrives through a timer, and the focus may have moved on by then. Without this test
    // a message could appear for a field the user has already left.
    if (!code_ || !field->hasFocus())
        return;
    const auto fill = [](QComboBox* combo, auto read) { common::replaceItems(combo, common::readOr(read, QStringList())); };
    if (code_->lists.counters && field == combos_[2] && !countersAdded_) {
        // Set before the read, so the names are appended once at most. Adding them on every entry
        // would repeat them in the list, and a failed read is not tried again.
        countersAdded_ = true;
        combos_[2]->addItems(common::readOr([&] { return store_.counters(); }, QStringList()));
        return;
    }
    if (!code_->lists.issueCascade || (field != combos_[1] && field != combos_[3] && field != combos_[4]))
        return;
    const QString site = combos_[2]->currentText();
    if (site.isEmpty()) {
        context_.prompter.tell(kChooseSite);
        return;
    }
    if (field == combos_[3]) {
        // Stages need the site alone, whereas the names in Cmb4 also need the department. That is
        // why an empty Cmb1 matters only in the branch for Cmb4, which sends the user back there.
        fill(combos_[3], [&] { return store_.stages(site); });
    } else if (field == combos_[1]) {
        fill(combos_[1], [&] { return store_.departments(site); });
    } else if (combos_[1]->currentText().isEmpty()) {
        context_.prompter.tell(kChooseDepartment);
        combos_[1]->setFocus(Qt::OtherFocusReason);
    } else {
        const QString department = combos_[1]->currentText();
        fill(combos_[4], [&] { return store_.pickers(site, department); });
    }
}

// The check list opens over this dialog and not over the document window, hence a context of its
// own. The caller object lives on the stack and wraps this dialog; the table entry for the code
// makes the topmost ticked site the one that goes into Cmb2.
void DocumentFinderDialog::pickSite()
{
    app::WindowContext here{context_.session, context_.db, context_.prompter, this};
    WidgetCallerWindow caller(*this);
    CheckListDialog::pick(here, names::check_list::kDocumentFinderSite, &caller);
}

void DocumentFinderDialog::pickNumber(int mode, const QString& caption)
{
    app::WindowContext here{context_.session, context_.db, context_.prompter, this};
    WidgetCallerWindow caller(*this);
    PickListDialog::pick(here, PickListRequest{mode, caption, false}, &caller, registry_);
}

// The calendar starts from the server's date instead of the workstation clock. It is a local
// object, so the date must be taken from it here, after the modal run and before the function
// returns.
void DocumentFinderDialog::pickDate(QLineEdit* box)
{
    common::DateDialog calendar(context_.db.serverToday(), this);
    context_.prompter.runDialog(calendar);
    calendar.catchDate(*box);
}

} // namespace dialogs
