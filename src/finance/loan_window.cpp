#include "finance/loan_window.h"

#include "common/fund_ledger.h"
#include "common/number_format.h"
#include "common/read_or.h"
#include "common/save_protocol.h"
#include "common/session.h"
#include "finance/loan_store.h"
#include "platform/db/db.h"
#include "platform/prompter.h"
#include "ui/entry_layout.h"
#include "ui/payment_fields.h"
#include "ui/report_frame.h"
#include "ui/widgets.h"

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

const QStringList& kLoanWays = common::kPaymentWays;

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
    d.listHeaders = {"序号",      "编号",       w + "日期", w + "类别", "部门",      w + "人",    w + "金额",  "大写",
                     w + "方式",  "经办人",     "工地名称", "备注",     "银行",      "银行帐号",  "审核状态",  "审核人",
                     "审核日期",  "审核意见",   "审核状态2", "审核人2",  "审核日期2", "审核意见2", "状态",      "级别"};
    d.listWidths = {500, 1500, 1200, 1000, 1500, 1200, 1200, 2500, 1000, 1000, 2000, 2500, 1500, 2000};
    d.numberColumn = 1;
    d.listNote = QStringLiteral("注意：用鼠标双击想要查看的单据，系统将自动显示单据的明细");
    d.printOffer = QStringLiteral("是否打印") + w + QStringLiteral("单");
    d.waitingNotice = LoanWindow::kWaitingNotice;
    return d;
}

QByteArray loanUtf8(const QString& text)
{
    return text.toUtf8();
}

} // namespace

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
    listGrid()->setObjectName(QStringLiteral("MSF"));
    setListConditions(buildQueryPanel());
    install(buildEntryPanel());
    common::refillKeepingText(cmb_[1], common::readOr([&] { return store_.departments(); }, QStringList()));
}

QWidget* LoanWindow::buildEntryPanel()
{
    const QString& w = spec_.word;
    auto* panel = new QGroupBox(w + QStringLiteral("单"));
    panel->setObjectName(QStringLiteral("Picture10"));
    for (int i = 0; i < 5; ++i) {
        txt_[size_t(i)] = common::makeTextBox(QStringLiteral("TxtJK%1").arg(i));
        txt_[size_t(i)]->installEventFilter(this);
    }
    cmb_[0] = common::makeEditableCombo(QStringLiteral("CmbJK0"), spec_.kind->person->categories);
    cmb_[1] = common::makeEditableCombo(QStringLiteral("CmbJK1"));
    cmb_[2] = common::makeEditableCombo(QStringLiteral("CmbJK2"));
    cmb_[3] = common::makeEditableCombo(QStringLiteral("CmbJK3"), kLoanWays);
    cmb_[4] = common::makeEditableCombo(QStringLiteral("CmbJK4"));
    cmb_[0]->setEditable(false);
    cmb_[3]->setEditable(false);
    for (QComboBox* combo : cmb_)
        combo->installEventFilter(this);
    txt_[0]->setReadOnly(true);
    txt_[2]->setReadOnly(true);
    // The maker is the logged-in user, or the stored maker: the store decides.
    txt_[4]->setReadOnly(true);
    common::showCapitalsOf(txt_[1], txt_[2], prompter());
    bank_ = common::makeEditableCombo(QStringLiteral("CmbJkBank"));
    account_ = common::makeTextBox(QStringLiteral("TxtJkBankNo"));
    date_ = common::makeTextBox(QStringLiteral("TxtRq"));
    datePicker_ = new QDateEdit(db_.serverToday());
    datePicker_->setObjectName(QStringLiteral("DTPJK"));
    datePicker_->setCalendarPopup(true);
    datePicker_->setDisplayFormat(QStringLiteral("yyyy-MM-dd"));
    connect(datePicker_, &QDateEdit::dateChanged, this,
            [this](const QDate& date) { date_->setText(date.toString(Qt::ISODate)); });
    auto* pickSite = common::makeButton(QStringLiteral("cmdgd0"), QStringLiteral("..."));
    connect(pickSite, &QPushButton::clicked, this, [this] {
        if (links_.pickSite)
            links_.pickSite(*this);
    });
    auto* findBank = common::makeButton(QStringLiteral("CmdFind"), QStringLiteral("..."));
    findBank_ = findBank;
    connect(findBank, &QPushButton::clicked, this, [this] {
        // An unconfirmed pick empties both fields, as the list hands back nothing.
        const auto picked = links_.pickBankAccount ? links_.pickBankAccount(*this) : std::nullopt;
        bank_->setEditText(picked ? picked->first : QString());
        account_->setText(picked ? picked->second : QString());
    });
    connect(cmb_[0], &QComboBox::activated, this, [this] { chooseCategory(); });
    connect(cmb_[1], &QComboBox::activated, this, [this] { chooseDepartment(); });
    connect(cmb_[3], &QComboBox::activated, this, [this] { applyWayRule(); });

    personLabel_ = new QLabel(w + QStringLiteral("人"));
    personLabel_->setObjectName(QStringLiteral("Lab"));
    auto* grid = new QGridLayout;
    common::putField(grid, 0, 0, "编号：", txt_[0]);
    common::putField(grid, 0, 1, loanUtf8(w + QStringLiteral("日期：")).constData(), common::besideButton(date_, datePicker_));
    common::putField(grid, 0, 2, "工地名称：", common::besideButton(cmb_[4], pickSite));
    common::putField(grid, 1, 0, loanUtf8(w + QStringLiteral("类别：")).constData(), cmb_[0]);
    common::putField(grid, 1, 1, "部门：", cmb_[1]);
    grid->addWidget(personLabel_, 1, 4);
    grid->addWidget(cmb_[2], 1, 5);
    common::putField(grid, 2, 0, loanUtf8(w + QStringLiteral("金额：")).constData(), txt_[1]);
    common::putField(grid, 2, 1, "大写：", txt_[2]);
    common::putField(grid, 2, 2, loanUtf8(w + QStringLiteral("方式：")).constData(), cmb_[3]);
    common::putField(grid, 3, 0, "银行：", common::besideButton(bank_, findBank));
    common::putField(grid, 3, 1, "银行帐号：", account_);
    common::putField(grid, 3, 2, "经办人：", txt_[4]);
    common::putField(grid, 4, 0, "备注：", txt_[3]);
    auto* layout = new QVBoxLayout(panel);
    layout->addLayout(grid);
    layout->addWidget(reviewPanel());
    layout->addStretch();
    setTabOrder(cmb_[0], cmb_[1]);
    setTabOrder(cmb_[1], cmb_[2]);
    setTabOrder(cmb_[2], txt_[1]);
    setTabOrder(txt_[1], cmb_[3]);
    setTabOrder(cmb_[3], bank_);
    setTabOrder(bank_, account_);
    setTabOrder(account_, txt_[3]);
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
    std::copy(made.conditions.begin(), made.conditions.end(), cmbFind_.begin());
    txtFind_ = {made.from, made.to};
    return made.panel;
}

bool LoanWindow::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == txt_[1] && event->type() == QEvent::KeyPress
        && common::isNonNumberKey(*static_cast<QKeyEvent*>(event))) {
        prompter().tell(kDigitsOnly);
        return true;
    }
    if (event->type() == QEvent::FocusIn && common::isUsersFocusMove(*event)) {
        if (auto* field = qobject_cast<QWidget*>(watched); field && field != listGrid())
            common::shadeForFocus(field, true);
        if (watched == cmb_[1] && cmb_[0]->currentText().trimmed().isEmpty()) {
            prompter().tell(QStringLiteral("请选择") + spec_.word + QStringLiteral("类别"));
            cmb_[0]->setFocus(Qt::OtherFocusReason);
        } else if (watched == cmbFind_[1]) {
            common::refillKeepingText(cmbFind_[1], common::readOr([&] { return store_.namedPeople(); }, QStringList()));
        }
    }
    return DocumentWindow::eventFilter(watched, event);
}

// The person is an employee for the debt category, a party typed freely
// for the other.
void LoanWindow::showPersonLabel(const QString& category)
{
    const bool party = !category.isEmpty() && category != spec_.kind->person->debtCategory;
    personLabel_->setText(spec_.word + (party ? QStringLiteral("对象") : QStringLiteral("人")));
}

void LoanWindow::chooseCategory()
{
    if (cmb_[4]->currentText().trimmed().isEmpty()) {
        prompter().tell(kChooseSite);
        if (links_.pickSite)
            links_.pickSite(*this);
        return;
    }
    const QString category = cmb_[0]->currentText().trimmed();
    if (category.isEmpty()) {
        prompter().tell(QStringLiteral("请选择") + spec_.word + QStringLiteral("类别"));
        cmb_[0]->setFocus(Qt::OtherFocusReason);
        return;
    }
    showPersonLabel(category);
    if (category != spec_.kind->person->debtCategory) {
        cmb_[2]->clear();
        cmb_[2]->setEditText(QString());
    }
}

void LoanWindow::chooseDepartment()
{
    if (personLabel_->text() != spec_.word + QStringLiteral("人"))
        return;
    const QString department = cmb_[1]->currentText().trimmed();
    if (department.isEmpty()) {
        prompter().tell(QStringLiteral("请选择") + spec_.word + QStringLiteral("人所属部门"));
        return;
    }
    common::refillKeepingText(
        cmb_[2], common::readOr([&] { return store_.people(cmb_[4]->currentText(), department); }, QStringList()));
}

// Cash needs no bank: its fields are greyed (their text stays; the save
// empties them).
void LoanWindow::applyWayRule()
{
    common::enableBankFields(cmb_[3]->currentText(), {bank_, account_, findBank_});
}

void LoanWindow::clearDocument()
{
    justSaved_ = false;
    for (QLineEdit* field : txt_)
        field->clear();
    for (QComboBox* combo : cmb_) {
        combo->setCurrentIndex(-1);
        if (combo->isEditable())
            combo->setEditText(QString());
    }
    cmb_[2]->clear();
    bank_->setEditText(QString());
    account_->clear();
    date_->clear();
    for (QWidget* field : {static_cast<QWidget*>(bank_), static_cast<QWidget*>(account_), findBank_})
        field->setEnabled(true);
    showPersonLabel({});
}

void LoanWindow::startDocument()
{
    txt_[0]->setText(common::previewNumberOrTell(prompter(), [this] { return store_.previewNumber(); }));
    datePicker_->setDate(db_.serverToday());
    date_->setText(db_.serverToday().toString(Qt::ISODate));
    txt_[4]->setText(session_.personName);
    if (links_.pickSite)
        links_.pickSite(*this);
    cmb_[0]->setFocus(Qt::OtherFocusReason);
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
        const QString text = txtFind_[i]->text().trimmed();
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
    const MoneyDocument& d = shown->document;
    txt_[0]->setText(d.number);
    txt_[1]->setText(d.amount);
    txt_[2]->setText(shown->capitals);
    txt_[3]->setText(d.remark);
    txt_[4]->setText(shown->maker);
    cmb_[0]->setCurrentIndex(cmb_[0]->findText(d.category));
    cmb_[1]->setEditText(d.department);
    cmb_[2]->setEditText(d.person);
    cmb_[3]->setCurrentIndex(cmb_[3]->findText(d.way));
    cmb_[4]->setEditText(d.site);
    bank_->setEditText(d.bank);
    account_->setText(d.account);
    date_->setText(d.date.toString(Qt::ISODate));
    showPersonLabel(d.category);
    common::ShownDocument document;
    document.rights.canChange = shown->canChange;
    document.rights.canPrint = shown->canPrint;
    document.review = {shown->level, shown->reviewText, shown->reviewer,
                       QDate::fromString(shown->reviewDate, Qt::ISODate), shown->opinion};
    document.version = d.version;
    return document;
}

MoneyDocument LoanWindow::documentOnScreen() const
{
    MoneyDocument d;
    d.number = shownNumber();
    d.version = shownVersion().toString();
    d.date = common::recognisedDate(date_->text()).value_or(QDate());
    d.amount = txt_[1]->text();
    d.remark = txt_[3]->text();
    d.category = cmb_[0]->currentText();
    d.department = cmb_[1]->currentText();
    d.person = cmb_[2]->currentText();
    d.way = cmb_[3]->currentText();
    d.site = cmb_[4]->currentText();
    d.bank = bank_->currentText();
    d.account = account_->text();
    return d;
}

std::optional<common::Refusal> LoanWindow::checkEntry()
{
    MoneyDocument d = documentOnScreen();
    return store_.check(d);
}

common::SaveOutcome LoanWindow::saveDocument(const common::Answers&)
{
    const common::SaveOutcome outcome = store_.save(documentOnScreen());
    if (outcome.saved())
        txt_[0]->setText(outcome.number);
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
    const bool afterSave = justSaved_;
    justSaved_ = false;
    if (number.trimmed().isEmpty() || !links_.printVoucher)
        return;
    links_.printVoucher(*this, number, !afterSave, printOutput_);
}

void LoanWindow::focusProblem(const common::Refusal& refusal)
{
    const std::pair<QString, QWidget*> fields[] = {
        {F::kAmount, txt_[1]},   {F::kRemark, txt_[3]},     {F::kCategory, cmb_[0]}, {F::kDepartment, cmb_[1]},
        {F::kPerson, cmb_[2]},   {F::kWay, cmb_[3]},        {F::kSite, cmb_[4]},     {F::kDate, date_}};
    for (const auto& [name, widget] : fields)
        if (name == refusal.field && widget->isEnabled())
            widget->setFocus(Qt::OtherFocusReason);
}

} // namespace finance
