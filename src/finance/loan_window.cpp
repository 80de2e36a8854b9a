/*
 * Builds the register window for loans and repayments: an entry panel, a query panel over the
 * list, and the handlers the document frame calls. LoanFields turns a stored document into widgets
 * and back, while LoanWindow adds the department and the maker and hands each check, save and
 * deletion to the MoneyDocumentStore. A document travels from store_.shown() through fill() to the
 * screen, and from documentOnScreen() back to store_.save(), with the row's version carried along
 * by the frame. The text of the person label doubles as state, since it decides whether employees
 * are offered.
 */
#include "finance/loan_window.h"

#include "common/fund_ledger.h"
#include "common/names.h"
#include "common/number_format.h"
#include "common/read_or.h"
#include "common/save_protocol.h"
#include "common/session.h"
#include "employees/employee_accounts.h"
#include "employees/person_choice.h"
#include "finance/loan_store.h"
#include "platform/db/db.h"
#include "platform/prompter.h"
#include "ui/entry_layout.h"
#include "ui/figure_boxes.h"
#include "ui/payment_fields.h"
#include "ui/report_frame.h"
#include "ui/widgets.h"
#include "common/text_checks.h"

#include <algorithm>
#include <QComboBox>
#include <QDateEdit>
#include <QEvent>
#include <QGridLayout>
#include <QGroupBox>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTableWidget>
#include <QVBoxLayout>

namespace finance {

namespace {

using DC = common::DocumentCommand;
namespace F = money_field;

// Derives the window's texts from the one word of the spec: 借款 gives the title 借款管理, the header
// 借款日期 and the question 是否打印借款单.
common::DocumentDeclaration loanDeclaration(const LoanWindowSpec& spec)
{
    const QString& w = spec.word;
    common::DocumentDeclaration d;
    d.name = spec.name;
    d.caption = w + QStringLiteral("管理");
    d.size = QSize(1000, 560);
    d.toolbar = common::standardToolbar({DC::Find, DC::Add, DC::Delete, DC::Save, DC::Print, DC::Reset, DC::Calculator, DC::Exit});
    d.resultsCaption = QStringLiteral("查询结果");
    d.states.opened = {DC::Find, DC::Add};
    // 24 headers: 序号, then the 23 columns of MoneyDocumentStore::listColumns() in the same order.
    // A column added or moved in one place has to be added or moved in the other, or values appear
    // under the wrong header.
    d.listHeaders = {"序号",      "编号",       w + "日期", w + "类别", "部门",      w + "人",    w + "金额",  "大写",
                     w + "方式",  "经办人",     "工地名称", "备注",     "银行",      "银行帐号",  "审核状态",  "审核人",
                     "审核日期",  "审核意见",   "审核状态2", "审核人2",  "审核日期2", "审核意见2", "状态",      "级别"};
    d.listWidths = {500, 1500, 1200, 1000, 1500, 1200, 1200, 2500, 1000, 1000, 2000, 2500, 1500, 2000};
    // Counted from 0, so 1 is 编号, directly behind 序号.
    d.numberColumn = 1;
    d.listNote = QStringLiteral("注意：用鼠标双击想要查看的单据，系统将自动显示单据的明细");
    d.printOffer = QStringLiteral("是否打印") + w + QStringLiteral("单");
    d.waitingNotice = LoanWindow::kWaitingNotice;
    return d;
}

// The callers pass constData() of the returned temporary straight into putField. That temporary
// lives until the end of the full expression, so the pointer must not be kept beyond the call.
QByteArray loanUtf8(const QString& text)
{
    return text.toUtf8();
}

// CmbJK1 and TxtJK4 are not among these names because the department and maker boxes belong to
// LoanWindow, which makes them itself in buildEntryPanel().
LoanFieldNames registerFieldNames()
{
    LoanFieldNames n;
    n.number = QStringLiteral("TxtJK0");
    n.amount = QStringLiteral("TxtJK1");
    n.capitals = QStringLiteral("TxtJK2");
    n.remark = QStringLiteral("TxtJK3");
    n.category = QStringLiteral("CmbJK0");
    n.person = QStringLiteral("CmbJK2");
    n.way = QStringLiteral("CmbJK3");
    n.site = QStringLiteral("CmbJK4");
    n.bank = QStringLiteral("CmbJkBank");
    n.account = QStringLiteral("TxtJkBankNo");
    n.date = QStringLiteral("TxtRq");
    n.datePicker = QStringLiteral("DTPJK");
    n.bankButton = QStringLiteral("CmdFind");
    n.siteButton = QStringLiteral("cmdgd0");
    n.personLabel = QStringLiteral("Lab");
    n.fixedLists = true;
    return n;
}

} // namespace

// ---------------------------------------------------------------- fields

LoanFields::LoanFields(const MoneyDocumentKind& kind, QString word, const LoanFieldNames& names,
                       platform::Prompter& prompter, QWidget& page, std::function<void()> pickSite,
                       std::function<std::optional<std::pair<QString, QString>>(QWidget& window)> pickBankAccount)
    : QObject(&page), kind_(kind), word_(std::move(word)), prompter_(prompter)
{
    // Only this object receives the page as its parent here. The page still has to put the boxes
    // into its layout, as buildEntryPanel() does.
    number = common::makeTextBox(names.number);
    amount = common::makeTextBox(names.amount);
    capitals = common::makeTextBox(names.capitals);
    remark = common::makeTextBox(names.remark);
    number->setReadOnly(true);
    capitals->setReadOnly(true);
    // Sends the key presses of the amount box through eventFilter() below, which refuses keys that
    // do not fit a figure.
    amount->installEventFilter(this);
    common::declareFigure(*amount, {kind_.amountCaption, F::kAmount, false,
                                    MoneyDocumentStore::kBadAmount.arg(kind_.amountCaption), true});
    common::showCapitalsOf(amount, capitals, prompter_);
    category = common::makeEditableCombo(names.category, kind_.person->categories);
    person = common::makeEditableCombo(names.person);
    way = common::makeEditableCombo(names.way, common::kPaymentWays);
    site = common::makeEditableCombo(names.site);
    bank = common::makeEditableCombo(names.bank);
    // A list that takes no typing can only hold one of its items, so what read() returns for
    // category and way is an offered text or empty.
    if (names.fixedLists) {
        category->setEditable(false);
        way->setEditable(false);
    }
    account = common::makeTextBox(names.account);
    date = common::makeTextBox(names.date);
    datePicker = common::makeDatePicker(names.datePicker, date);
    // A day set in the picker by its keys is the document's day too.
    connect(datePicker, &QDateEdit::dateChanged, this, [this](const QDate& day) {
        // A picker standing on its blank date leaves the text box alone. The text box, not the
        // picker, is what read() takes the date from.
        if (!common::isBlankDate(*datePicker))
            date->setText(day.toString(Qt::ISODate));
    });
    bankButton = common::makeButton(names.bankButton, QStringLiteral("..."));
    // The captured page outlives the connection, because this object is the page's child and the
    // connection ends with it. Without a picker function a click counts as a list closed without a
    // choice.
    connect(bankButton, &QPushButton::clicked, this, [this, &page, pickBankAccount] {
        // A list closed without a choice empties both fields.
        const auto picked = pickBankAccount ? pickBankAccount(*page.window()) : std::nullopt;
        bank->setEditText(picked ? picked->first : QString());
        account->setText(picked ? picked->second : QString());
    });
    siteButton = common::makeButton(names.siteButton, QStringLiteral("..."));
    connect(siteButton, &QPushButton::clicked, this, [pickSite] {
        if (pickSite)
            pickSite();
    });
    // Qt sends activated for a choice made by the user, not for setCurrentIndex(), so fill() and
    // clear() do not run the bank rule.
    connect(way, &QComboBox::activated, this, [this] { applyWayRule(); });
    personLabel = new QLabel(word_ + QStringLiteral("人"));
    personLabel->setObjectName(names.personLabel);
}

void LoanFields::clear()
{
    for (QLineEdit* box : {number, amount, capitals, remark, account, date})
        box->clear();
    for (QComboBox* combo : {category, person, way, site, bank}) {
        // When the index is already -1, setting it again changes nothing and typed text would stay
        // in an editable list. That is why the text is emptied separately.
        combo->setCurrentIndex(-1);
        if (combo->isEditable())
            combo->setEditText(QString());
    }
}

void LoanFields::fill(const ShownMoneyDocument& shown)
{
    const MoneyDocument& d = shown.document;
    number->setText(d.number);
    amount->setText(d.amount);
    // Set after the amount, to which showCapitalsOf() ties this box, so that the stored text is
    // the one left on screen.
    capitals->setText(shown.capitals);
    remark->setText(d.remark);
    // findText() returns -1 for a stored category the list does not have. A fixed list then shows
    // no selection, and a save is refused until one is chosen.
    category->setCurrentIndex(category->findText(d.category));
    person->setEditText(d.person);
    way->setCurrentIndex(way->findText(d.way));
    site->setEditText(d.site);
    bank->setEditText(d.bank);
    account->setText(d.account);
    // An invalid date turns into an empty string, so a row without a readable date shows an empty
    // box.
    date->setText(d.date.toString(Qt::ISODate));
    showPersonLabel(d.category);
}

MoneyDocument LoanFields::read() const
{
    MoneyDocument d;
    // Text that is no date becomes a null QDate, which the store's check refuses; nothing is
    // reported here.
    d.date = common::recognisedDate(date->text()).value_or(QDate());
    d.amount = platform::trimmedText(amount->text());
    d.remark = remark->text();
    d.category = platform::trimmedText(category->currentText());
    // The chosen entry yields a name and an employee number. The number travels in d.employee so
    // the store can charge the right one of several people with the same name.
    const employees::ChosenPerson chosen = employees::chosenPerson(*person);
    d.person = platform::trimmedText(chosen.name);
    d.employee = chosen.number;
    d.way = platform::trimmedText(way->currentText());
    d.site = platform::trimmedText(site->currentText());
    d.bank = platform::trimmedText(bank->currentText());
    d.account = platform::trimmedText(account->text());
    return d;
}

// A disabled field still counts as found: the result is true though no focus moves, so the caller
// does not look further. A refusal about the debt leads to the amount, the figure that moves it.
bool LoanFields::focus(const QString& field) const
{
    const std::pair<QString, QWidget*> fields[] = {
        {F::kNumber, number}, {F::kAmount, amount}, {F::kRemark, remark}, {F::kCategory, category},
        {F::kPerson, person}, {F::kWay, way},       {F::kSite, site},     {F::kBank, bank},
        {F::kAccount, account}, {F::kDate, date}, {employees::kDebtField, amount}};
    for (const auto& [name, widget] : fields)
        if (name == field) {
            if (widget->isEnabled())
                widget->setFocus(Qt::OtherFocusReason);
            return true;
        }
    return false;
}

// Only a known category other than the debt category makes the person a party. For loans 借入 gives
// 借款对象, while 借出 gives 借款人, and so does an empty or unknown text.
void LoanFields::showPersonLabel(const QString& categoryText)
{
    const QString c = platform::trimmedText(categoryText);
    const bool party = kind_.person->categories.contains(c) && c != kind_.person->debtCategory;
    personLabel->setText(word_ + (party ? QStringLiteral("对象") : QStringLiteral("人")));
}

// Reads the answer back from the label, so it holds only as long as showPersonLabel() is the one
// place that changes the label's text.
bool LoanFields::personIsEmployee() const
{
    return personLabel->text() == word_ + QStringLiteral("人");
}

void LoanFields::applyWayRule()
{
    common::enableBankFields(way->currentText(), {bank, account, bankButton});
}

bool LoanFields::eventFilter(QObject* watched, QEvent* event)
{
    // Returning true swallows the key before the box sees it. All other events go on to the base
    // class.
    if (watched == amount && event->type() == QEvent::KeyPress
        && common::refuseFigureKey(prompter_, *amount, *static_cast<QKeyEvent*>(event), kDigitsOnly)) {
        return true;
    }
    return QObject::eventFilter(watched, event);
}

// ---------------------------------------------------------------- register

LoanWindowSpec loanWindowSpec()
{
    return {names::window::kLoans, QStringLiteral("借款"), QStringLiteral("jkd"), &loanKind()};
}

LoanWindow::LoanWindow(LoanWindowSpec spec, platform::Db& db, platform::Prompter& prompter,
                       const common::Session& session, LoanWindowLinks links, QWidget* parent)
    : DocumentWindow(prompter, loanDeclaration(spec), parent)
    , spec_(std::move(spec))
    , db_(db)
    , session_(session)
    , links_(std::move(links))
    , store_(db, session, *spec_.kind)
{
    // The base class has read spec by now and spec_ has taken it over by move, so from here on the
    // members are to be used, not the parameter.
    listGrid()->setObjectName(QStringLiteral("MSF"));
    setListConditions(buildQueryPanel());
    install(buildEntryPanel());
    // Has to follow buildEntryPanel(), which creates department_. An empty list is the fallback
    // when the departments cannot be read.
    common::refillKeepingText(department_, common::readOr([&] { return store_.departments(); }, QStringList()));
}

QWidget* LoanWindow::buildEntryPanel()
{
    const QString& w = spec_.word;
    auto* panel = new QGroupBox(w + QStringLiteral("单"));
    panel->setObjectName(QStringLiteral("Picture10"));
    // The fields object becomes a child of this window, so fields_ is never deleted by hand. The
    // site picker is looked up in links_ at each click, the bank picker is handed over as a copy.
    fields_ = new LoanFields(*spec_.kind, w, registerFieldNames(), prompter(), *this,
                             [this] { if (links_.pickSite) links_.pickSite(*this); }, links_.pickBankAccount);
    LoanFields& f = *fields_;
    department_ = common::makeEditableCombo(QStringLiteral("CmbJK1"));
    // The maker is the logged-in user, or the stored maker: the store decides.
    maker_ = common::makeTextBox(QStringLiteral("TxtJK4"));
    maker_->setReadOnly(true);
    // Qt runs the filter installed last first. On the amount box this window's filter therefore
    // sees an event before the one of LoanFields, and must pass key presses on for the figure
    // check to happen.
    for (QWidget* field : std::initializer_list<QWidget*>{f.number, f.amount, f.capitals, f.remark, maker_, f.category,
                                                          department_, f.person, f.way, f.site})
        field->installEventFilter(this);
    connect(f.category, &QComboBox::activated, this, [this] { chooseCategory(); });
    connect(department_, &QComboBox::activated, this, [this] { chooseDepartment(); });

    auto* grid = new QGridLayout;
    common::putField(grid, 0, 0, "编号：", f.number);
    common::putField(grid, 0, 1, loanUtf8(w + QStringLiteral("日期：")).constData(), common::besideButton(f.date, f.datePicker));
    common::putField(grid, 0, 2, "工地名称：", common::besideButton(f.site, f.siteButton));
    common::putField(grid, 1, 0, loanUtf8(w + QStringLiteral("类别：")).constData(), f.category);
    common::putField(grid, 1, 1, "部门：", department_);
    // The caption of the person changes with the category, so label and box are placed by hand in
    // columns 4 and 5, the third pair of the row, instead of through putField().
    grid->addWidget(f.personLabel, 1, 4);
    grid->addWidget(f.person, 1, 5);
    common::putField(grid, 2, 0, loanUtf8(w + QStringLiteral("金额：")).constData(), f.amount);
    common::putField(grid, 2, 1, "大写：", f.capitals);
    common::putField(grid, 2, 2, loanUtf8(w + QStringLiteral("方式：")).constData(), f.way);
    common::putField(grid, 3, 0, "银行：", common::besideButton(f.bank, f.bankButton));
    common::putField(grid, 3, 1, "银行帐号：", f.account);
    common::putField(grid, 3, 2, "经办人：", maker_);
    common::putField(grid, 4, 0, "备注：", f.remark);
    auto* layout = new QVBoxLayout(panel);
    layout->addLayout(grid);
    layout->addWidget(reviewPanel());
    layout->addStretch();
    // setTabOrder() links two widgets at a time, so the loop joins each one to its predecessor:
    // seven calls for these eight. The read-only boxes are left out of the chain.
    const QWidget* order[] = {f.category, department_, f.person, f.amount, f.way, f.bank, f.account, f.remark};
    for (size_t i = 1; i < std::size(order); ++i)
        setTabOrder(const_cast<QWidget*>(order[i - 1]), const_cast<QWidget*>(order[i]));
    return panel;
}

QWidget* LoanWindow::buildQueryPanel()
{
    const common::QueryPanel made = common::buildQueryPanel(
        {.objectName = QStringLiteral("LoanQuery"),
         .conditions = {{spec_.word + QStringLiteral("人："), {}}},
         .perRow = 2,
         .runColumn = 6,
         .today = db_.serverToday(),
         .filter = this,
         .pickSite = [this] { if (links_.pickSearchSite) links_.pickSearchSite(*this); },
         .run = [this] { runQuery(); }});
    // runQuery() expects the site at index 0 and the person at 1. std::copy does not check the
    // room, so the panel must not return more than these two lists.
    std::copy(made.conditions.begin(), made.conditions.end(), cmbFind_.begin());
    txtFind_ = {made.from, made.to};
    return made.panel;
}

// Acts when the user moves the focus into a field. Entering the department without a category
// sends him to the category first, because the category decides whether a person of that
// department is wanted at all.
bool LoanWindow::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() == QEvent::FocusIn && common::isUsersFocusMove(*event)) {
        if (auto* field = qobject_cast<QWidget*>(watched); field && field != listGrid())
            common::shadeForFocus(field, true);
        if (watched == department_ && common::isBlank(fields_->category->currentText())) {
            prompter().tell(QStringLiteral("请选择") + spec_.word + QStringLiteral("类别"));
            fields_->category->setFocus(Qt::OtherFocusReason);
        } else if (watched == cmbFind_[1]) {
            // Read again each time the field is entered, so people of documents saved since then
            // are offered too; what was typed stays.
            common::refillKeepingText(cmbFind_[1], common::readOr([&] { return store_.namedPeople(); }, QStringList()));
        }
    }
    return DocumentWindow::eventFilter(watched, event);
}

// Asks for the site before anything else, since employees are later looked up by site and
// department, and then lets label and person list follow the category.
void LoanWindow::chooseCategory()
{
    if (common::isBlank(fields_->site->currentText())) {
        prompter().tell(kChooseSite);
        if (links_.pickSite)
            links_.pickSite(*this);
        return;
    }
    const QString category = platform::trimmedText(fields_->category->currentText());
    if (category.isEmpty()) {
        prompter().tell(QStringLiteral("请选择") + spec_.word + QStringLiteral("类别"));
        fields_->category->setFocus(Qt::OtherFocusReason);
        return;
    }
    fields_->showPersonLabel(category);
    // A party is typed freely, so with 借入 the employees offered before and the name standing there
    // go. With the debt category the person is kept.
    if (category != spec_.kind->person->debtCategory) {
        fields_->person->clear();
        fields_->person->setEditText(QString());
    }
}

// Offers the employees of the chosen department. For a category whose person is an outside party
// there is no one to offer, so nothing happens.
void LoanWindow::chooseDepartment()
{
    if (!fields_->personIsEmployee())
        return;
    const QString department = platform::trimmedText(department_->currentText());
    if (department.isEmpty()) {
        prompter().tell(QStringLiteral("请选择") + spec_.word + QStringLiteral("人所属部门"));
        return;
    }
    const QString site = fields_->site->currentText();
    // Namesakes are offered with their numbers, and the one chosen is charged by his.
    employees::offerPeople(*fields_->person, common::readOr([&] { return store_.people(site, department); },
                                                            std::vector<employees::ChosenPerson>()));
}

void LoanWindow::clearDocument()
{
    // Forgets the last save, so printing another document later asks for the paper again.
    justSaved_ = false;
    fields_->clear();
    // A new document starts without a person list, its bank fields open.
    fields_->person->clear();
    for (QWidget* field : std::initializer_list<QWidget*>{fields_->bank, fields_->account, fields_->bankButton})
        field->setEnabled(true);
    // An empty category puts the label back to its 人 form, so choosing a department offers
    // employees again.
    fields_->showPersonLabel({});
    maker_->clear();
    department_->setCurrentIndex(-1);
    department_->setEditText(QString());
}

void LoanWindow::startDocument()
{
    // Only a preview: the store assigns the final number during the save, and saveDocument() then
    // writes it into this box.
    fields_->number->setText(previewNumber([this] { return store_.previewNumber(); }));
    fields_->date->setText(db_.serverToday().toString(Qt::ISODate));
    maker_->setText(session_.personName);
}

void LoanWindow::pickOnStart()
{
    if (links_.pickSite)
        links_.pickSite(*this);
    // Set after the site picker has returned, so typing continues at the category.
    fields_->category->setFocus(Qt::OtherFocusReason);
}

void LoanWindow::findDocuments()
{
    for (QComboBox* combo : cmbFind_)
        combo->setEditText(QString());
    for (QLineEdit* date : txtFind_)
        date->clear();
    showList();
}

void LoanWindow::runQuery()
{
    MoneyDocumentQuery q;
    q.site = cmbFind_[0]->currentText();
    q.person = cmbFind_[1]->currentText();
    // A date is read as the register reads it; one that is none is said,
    // not dropped from the conditions.
    for (int i = 0; i < 2; ++i) {
        // Box 0 is the start of the range and box 1 its end. An empty box sets no date on its
        // side.
        const QString text = platform::trimmedText(txtFind_[i]->text());
        if (text.isEmpty())
            continue;
        const std::optional<QDate> day = common::recognisedDate(text);
        if (!day) {
            prompter().tell(common::ReportFrame::kDateFormatMessage);
            txtFind_[i]->setFocus();
            return;
        }
        (i == 0 ? q.from : q.to) = *day;
    }
    showQueried([&] { return store_.find(q); }, kNothingFound);
}

// Tells two failures apart: a read that fails is reported as such, a row that is gone as a stale
// document. Until both are ruled out no field is touched, so the screen keeps its contents.
std::optional<common::ShownDocument> LoanWindow::loadDocument(const QString& number)
{
    std::optional<ShownMoneyDocument> shown;
    if (!common::tryDb([&] { shown = store_.shown(number); })) {
        prompter().tell(common::kReadFailed);
        return std::nullopt;
    }
    if (!shown) {
        prompter().tell(common::kStaleDocument);
        return std::nullopt;
    }
    fields_->fill(*shown);
    maker_->setText(shown->maker);
    department_->setEditText(shown->document.department);
    common::ShownDocument document;
    document.rights.canChange = shown->canChange;
    document.rights.canPrint = shown->canPrint;
    document.review = {shown->level, shown->reviewText, shown->reviewer,
                       QDate::fromString(shown->reviewDate, Qt::ISODate), shown->opinion};
    // The frame gives this version back through shownVersion() at the next save or deletion, where
    // the store compares it with the row to notice a change made in between.
    document.version = shown->document.version;
    return document;
}

MoneyDocument LoanWindow::documentOnScreen() const
{
    MoneyDocument d = fields_->read();
    // Number and version come from the frame, not from the number box, because that box may hold a
    // mere preview.
    d.number = shownNumber();
    d.version = shownVersion().toString();
    d.department = department_->currentText();
    return d;
}

std::optional<common::Refusal> LoanWindow::checkEntry()
{
    // check() trims the document in place, so it works on a copy here and leaves the screen as
    // typed. The save runs the same check again.
    MoneyDocument d = documentOnScreen();
    return store_.check(d);
}

common::SaveOutcome LoanWindow::saveDocument(const common::Answers&)
{
    const common::SaveOutcome outcome = store_.save(documentOnScreen());
    if (outcome.saved())
        fields_->number->setText(outcome.number);
    // Set on every attempt, so a refused save also clears the mark of an earlier one.
    justSaved_ = outcome.saved();
    return outcome;
}

common::WriteOutcome LoanWindow::deleteDocument(const QString& number, const QVariant& version)
{
    return store_.remove(number, version.toString());
}

// 打印 asks for the paper; the offer after a save prints the dot-matrix
// voucher at once. Either way from the stored row, and only while effective.
void LoanWindow::printDocument(const QString& number)
{
    // Read and reset ahead of the returns below, so the mark serves one print request at most,
    // even one that prints nothing.
    const bool afterSave = justSaved_;
    justSaved_ = false;
    if (common::isBlank(number) || !links_.printVoucher)
        return;
    links_.printVoucher(*this, number, !afterSave, printOutput_);
}

// LoanFields is tried first. The department belongs to this window, so a refusal that names it is
// handled here.
void LoanWindow::focusProblem(const common::Refusal& refusal)
{
    if (!fields_->focus(refusal.field) && refusal.field == F::kDepartment && department_->isEnabled())
        department_->setFocus(Qt::OtherFocusReason);
}

} // namespace finance
