/*
 * Runs the search dialog of the return and loan windows: it gathers the typed conditions, has
 * ReturnSearchStore run them and passes the lines found to the caller's sink.
 * ReturnSearchDialog::pick is the way in and builds the dialog from the caller code's row. An
 * event filter on the fields reloads a list when the user enters it, so its content follows the
 * site and department chosen at that moment. Each press of 确定 searches anew with the dialog still
 * open. The caller row, the sink and the database are held by reference and must outlive the
 * dialog.
 */
#include "dialogs/return_search_dialog.h"

#include "common/read_or.h"
#include "platform/db/db.h"
#include "platform/prompter.h"
#include "ui/date_dialog.h"
#include "ui/widgets.h"
#include "ui/window_registry.h"

#include <QComboBox>
#include <QEvent>
#include <QFocusEvent>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

namespace dialogs {

// Builds the form from the caller's row, which supplies the title, the labels of the department
// and person lists and whether the department can be used. Widgets are created without a parent;
// adding their layouts to the dialog's own layout hands them over to the dialog, which then
// deletes them.
ReturnSearchDialog::ReturnSearchDialog(platform::Db& db, platform::Prompter& prompter, const common::Session& session,
                                       const ReturnSearchCaller& caller, ReturnSearchSink& sink, QWidget* parent)
    : QDialog(parent), db_(db), prompter_(prompter), store_(db, session, caller), caller_(caller), sink_(sink)
{
    setObjectName(kName);
    setWindowTitle(caller.caption);
    number_ = common::makeTextBox(QStringLiteral("Txt0"));
    from_ = common::makeTextBox(QStringLiteral("Txt1"));
    to_ = common::makeTextBox(QStringLiteral("Txt2"));
    site_ = common::makeComboBox(QStringLiteral("Cmb0"));
    // A site can only be picked, not typed. That is why fillList and clearFields handle this list
    // by its index, while the other lists are handled through their edit text.
    site_->setEditable(false);
    department_ = common::makeComboBox(QStringLiteral("Cmb1"));
    // The store also leaves the department out of the search when it is locked, so the two must go
    // by the same flag.
    department_->setEnabled(!caller.departmentLocked);
    name_ = common::makeComboBox(QStringLiteral("Cmb2"));
    person_ = common::makeComboBox(QStringLiteral("Cmb3"));
    // Without this, pressing Enter in an editable list would add the typed text to its items.
    for (QComboBox* list : {department_, name_, person_})
        list->setInsertPolicy(QComboBox::NoInsert);

    const auto label = [](const char* objectName, const QString& text) {
        auto* l = new QLabel(text);
        l->setObjectName(QString::fromLatin1(objectName));
        return l;
    };
    QPushButton* fromButton = common::makeButton(QStringLiteral("Command10"), QStringLiteral("…"));
    QPushButton* toButton = common::makeButton(QStringLiteral("Command11"), QStringLiteral("…"));
    QPushButton* ok = common::makeButton(QStringLiteral("cmd10"), QStringLiteral("确定"));
    QPushButton* clear = common::makeButton(QStringLiteral("cmd11"), QStringLiteral("重置"));
    QPushButton* quit = common::makeButton(QStringLiteral("cmd12"), QStringLiteral("退出"));

    auto* grid = new QGridLayout;
    grid->addWidget(label("Label21", QStringLiteral("单据编号：")), 0, 0);
    grid->addWidget(number_, 0, 1);
    grid->addWidget(label("Label13", QStringLiteral("工地名称")), 0, 2);
    grid->addWidget(site_, 0, 3);
    grid->addWidget(label("Label11", caller.departmentLabel), 1, 0);
    grid->addWidget(department_, 1, 1);
    grid->addWidget(label("Label14", QStringLiteral("品名")), 1, 2);
    grid->addWidget(name_, 1, 3);
    grid->addWidget(label("Label10", QStringLiteral("开始日期")), 2, 0);
    auto* fromRow = new QHBoxLayout;
    fromRow->addWidget(from_);
    fromRow->addWidget(fromButton);
    grid->addLayout(fromRow, 2, 1);
    grid->addWidget(label("Label12", QStringLiteral("结束日期")), 2, 2);
    auto* toRow = new QHBoxLayout;
    toRow->addWidget(to_);
    toRow->addWidget(toButton);
    grid->addLayout(toRow, 2, 3);
    grid->addWidget(label("Label15", caller.personLabel), 3, 0);
    grid->addWidget(person_, 3, 1);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(ok);
    buttons->addWidget(clear);
    buttons->addWidget(quit);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(grid);
    layout->addLayout(buttons);

    connect(ok, &QPushButton::clicked, this, &ReturnSearchDialog::search);
    connect(clear, &QPushButton::clicked, this, &ReturnSearchDialog::clearFields);
    // Closing with accept carries no meaning, since pick ignores the outcome; the lines have
    // already gone to the sink.
    connect(quit, &QPushButton::clicked, this, &QDialog::accept);
    connect(fromButton, &QPushButton::clicked, this, [this] { chooseDate(from_); });
    connect(toButton, &QPushButton::clicked, this, [this] { chooseDate(to_); });
    // Shading, list loading and text selection all hang on this filter, so a new input field must
    // be added here as well.
    for (QWidget* field : std::initializer_list<QWidget*>{number_, from_, to_, site_, department_, name_, person_})
        field->installEventFilter(this);

    // A search at once finds today's lines.
    const QString today = common::DateDialog::shortDateText(db_.serverToday());
    // The day comes from the database server, not from this computer's clock. The same day in both
    // boxes covers that one whole day, because the store counts the end day in full.
    from_->setText(today);
    to_->setText(today);
}

// The dialog lives on the stack, so runDialog has to return only once it is closed. Results reach
// the caller through the sink during that time, not through a return value.
void ReturnSearchDialog::pick(app::WindowContext& context, int callerCode, ReturnSearchSink& sink)
{
    const ReturnSearchCaller* caller = returnSearchCaller(callerCode);
    if (!caller || !caller->windowBuilt)
        return;
    ReturnSearchDialog dialog(context.db, context.prompter, context.session, *caller, sink, context.parent);
    context.prompter.runDialog(dialog);
}

// Adds to the normal handling and does not replace it: the event is passed on in every case, so
// the field still gets its focus.
bool ReturnSearchDialog::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() == QEvent::FocusIn || event->type() == QEvent::FocusOut)
        common::shadeForFocus(qobject_cast<QWidget*>(watched), event->type() == QEvent::FocusIn);
    if (event->type() == QEvent::FocusIn) {
        // Not every gain of focus reloads a list; isUsersFocusMove decides, which spares a
        // database read when focus merely comes back.
        if (common::isUsersFocusMove(*event))
            fillList(watched);
        // Only the plain text boxes match this cast. Their text is selected on entry, so typing
        // replaces it.
        if (auto* box = qobject_cast<QLineEdit*>(watched))
            box->selectAll();
    }
    return QDialog::eventFilter(watched, event);
}

// Each list follows what the fields above it hold when it is entered; what
// the list held is replaced, a typed text kept.
void ReturnSearchDialog::fillList(QObject* field)
{
    // The new items are read before the list is touched, so a failed read leaves the old items in
    // place, without a message. The typed text is saved first because replacing the items can
    // change it.
    const auto fill = [&](QComboBox* list, const std::function<QStringList()>& read) {
        const QString typed = list->currentText();
        common::tryDb([&] { common::replaceItems(list, read()); });
        if (list->isEditable())
            list->setEditText(typed);
    };
    const QString site = site_->currentText().trimmed();
    if (field == site_) {
        // Remembered by text, because the site may stand at another index in the new list. If it
        // is no longer there, findText gives -1 and nothing is selected.
        const QString chosen = site_->currentText();
        fill(site_, [&] { return store_.sites(); });
        site_->setCurrentIndex(site_->findText(chosen));
    } else if (field == department_) {
        // Departments belong to a site, so without one the user is told and sent to the site list,
        // and the department list stays as it was.
        if (site.isEmpty()) {
            prompter_.tell(kSiteFirst);
            site_->setFocus(Qt::OtherFocusReason);
            return;
        }
        fill(department_, [&] { return store_.departments(site); });
    } else if (field == name_) {
        fill(name_, [&] { return store_.materialNames(); });
    } else if (field == person_) {
        // Needs both site and department. If either is blank the store returns an empty list, so
        // the old names disappear without a message.
        fill(person_, [&] { return store_.people(site, department_->currentText()); });
    }
}

// Passes the fields on as typed; trimming and date checks are the store's work. There are three
// ways out: a failed read, a refused date, or a finished search, and only the last reaches the
// sink.
void ReturnSearchDialog::search()
{
    ReturnSearchConditions c;
    c.number = number_->text();
    c.site = site_->currentText();
    c.department = department_->currentText();
    c.name = name_->currentText();
    c.from = from_->text();
    c.to = to_->text();
    c.person = person_->currentText();
    ReturnSearchResult result;
    // The caller's lines change only when the whole search succeeded.
    if (!common::tryDb([&] { result = store_.search(c); })) {
        common::tellReadFailure(prompter_, db_, kSearchFailed);
        return;
    }
    // A refusal is an input error found before the query ran. Its field name is either "from" or
    // "to", and the cursor goes to that box.
    if (result.refusal) {
        prompter_.tell(result.refusal->message);
        (result.refusal->field == QStringLiteral("from") ? from_ : to_)->setFocus(Qt::OtherFocusReason);
        return;
    }
    // Called for an empty result too, so the caller's old lines are cleared before the message
    // appears. Row and version at the same index belong together.
    sink_.showSearchResults(result.rows, result.versions);
    if (result.rows.empty())
        prompter_.tell(kNothingFound);
}

// Empties the dates instead of putting today back, so a search right after it has no period at
// all. The caller's lines and the items in the lists stay as they are.
void ReturnSearchDialog::clearFields()
{
    for (QLineEdit* box : {number_, from_, to_})
        box->clear();
    site_->setCurrentIndex(-1);
    for (QComboBox* list : {department_, name_, person_})
        list->setEditText(QString());
}

// The calendar starts from the server's day, whatever the box holds. It is asked for its date
// after it has closed and while it still exists as a local.
void ReturnSearchDialog::chooseDate(QLineEdit* box)
{
    common::DateDialog calendar(db_.serverToday(), this);
    prompter_.runDialog(calendar);
    calendar.catchDate(*box);
}

} // namespace dialogs
