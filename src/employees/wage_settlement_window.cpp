#include "employees/wage_settlement_window.h"

#include "common/fund_ledger.h"
#include "common/messages.h"
#include "common/number_format.h"
#include "common/read_or.h"
#include "common/rounding.h"
#include "common/save_protocol.h"
#include "common/session.h"
#include "platform/db/db.h"
#include "platform/prompter.h"
#include "ui/date_pick.h"
#include "ui/entry_layout.h"
#include "ui/figure_boxes.h"
#include "ui/form_picks.h"
#include "ui/payment_fields.h"
#include "ui/widgets.h"
#include "common/text_checks.h"

#include <QComboBox>
#include <QEvent>
#include <QGroupBox>
#include <QGridLayout>
#include <QKeyEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTableWidget>
#include <QVBoxLayout>

#include <algorithm>

namespace employees {

namespace {

using DC = common::DocumentCommand;
namespace SetF = settlement_field;

const QStringList& kSettlementWays = common::kPaymentWays;

common::DocumentDeclaration settlementDeclaration()
{
    common::DocumentDeclaration d;
    d.name = WageSettlementWindow::kName;
    d.caption = QStringLiteral("工资结算");
    d.size = QSize(1000, 660);
    d.toolbar = common::standardToolbar({DC::Find, DC::Add, DC::Delete, DC::Save, DC::Print, DC::Reset, DC::Calculator, DC::Exit});
    d.resultsCaption = QStringLiteral("查询结果");
    d.states.opened = {DC::Find, DC::Add, DC::Print};
    // After a save the settlement is gone from the form: nothing is left to print.
    d.states.saved = {DC::Find, DC::Add};
    d.listHeaders = {"序号",     "编号",     "工地名称", "部门",     "姓名",     "基本工资",  "欠款金额", "出勤天数",
                     "应付金额", "已付金额", "结算扣款", "结算奖励", "结算金额", "大写",      "付款方式", "银行",
                     "银行帐号", "票据号码", "备注",     "结算日期", "经办人",   "审核状态",  "审核人",   "审核日期",
                     "审核意见", "审核状态2", "审核人2", "审核日期2", "审核意见2", "状态",    "级别"};
    d.listWidths = {1000, 1800, 1900, 1500, 1500, 1500, 3500, 2500, 2000, 2000, 2000,
                    2000, 1500, 1000, 1000, 2000, 2000, 1500, 1500, 1500, 1500};
    d.numberColumn = 1;
    d.listNote = QStringLiteral("注意：用鼠标双击想要查看的单据，系统将自动显示单据的明细");
    d.printOffer = WageSettlementWindow::kPrintOffer;
    d.waitingNotice = WageSettlementStore::kNotEffective;
    return d;
}

// The amount fields: digits and the point only, "0" when left empty.
bool isAmountField(int index)
{
    return index >= 1 && index <= 8;
}

} // namespace

WageSettlementWindow::WageSettlementWindow(platform::Db& db, platform::Prompter& prompter, const common::Session& session,
                                           WageSettlementWindowLinks links, QWidget* parent,
                                           common::PrinterProbe printerProbe)
    : DocumentWindow(prompter, settlementDeclaration(), parent), db_(db), session_(session), links_(std::move(links)),
      printerProbe_(std::move(printerProbe)), store_(db, session)
{
    // The query dialog and the review centre fill the list as MSH.
    listGrid()->setObjectName(QStringLiteral("MSH"));
    install(buildEntryPanel());
}

QWidget* WageSettlementWindow::buildEntryPanel()
{
    auto* panel = new QWidget;
    panel->setObjectName(QStringLiteral("Picture1"));
    for (int i = 0; i < 16; ++i) {
        txt_[size_t(i)] = common::makeTextBox(QStringLiteral("Txt%1").arg(i));
        txt_[size_t(i)]->installEventFilter(this);
    }
    for (int i = 0; i < 4; ++i) {
        cmb_[size_t(i)] = common::makeEditableCombo(QStringLiteral("Cmb%1").arg(i), i == 3 ? kSettlementWays : QStringList());
        cmb_[size_t(i)]->installEventFilter(this);
    }
    // The site comes from its picker; the number is drawn at save, the maker
    // is the logged-in user, and 基本工资 and 欠款金额 are the employee's.
    cmb_[0]->setEnabled(false);
    for (int i : {0, 1, 2, 14})
        txt_[size_t(i)]->setReadOnly(true);
    txt_[2]->setEnabled(false);
    txt_[15]->setMaxLength(60);
    connect(cmb_[2], &QComboBox::activated, this, [this] { loadEmployee(); });
    // A name typed is another person: nothing read for the last one stays.
    connect(cmb_[2]->lineEdit(), &QLineEdit::textEdited, this, [this] { clearFigures(); });
    // The figures follow what they are computed from; the user never types
    // 已付金额, 结算金额 or 大写, nor 出勤天数 and 应付金额 where the rules give them.
    for (int i : {5, 8, 9})
        txt_[size_t(i)]->setReadOnly(true);
    for (int i : {3, 4, 6, 7, 13})
        connect(txt_[size_t(i)], &QLineEdit::textEdited, this, [this] { showFigures(); });
    for (const auto& [i, caption, field] : {std::tuple{3, "出勤天数", &SetF::kDays}, std::tuple{4, "应付金额", &SetF::kPayable},
                                            std::tuple{6, "结算扣款", &SetF::kDeduction},
                                            std::tuple{7, "结算奖励金额", &SetF::kBonus}})
        common::declareFigure(*txt_[size_t(i)], {QString::fromUtf8(caption), *field, false,
                                                 WageSettlementStore::kNotANumber.arg(QString::fromUtf8(caption))});
    connect(cmb_[3], &QComboBox::activated, this, [this] { applyWayRule(); });

    auto* pickSiteButton = common::makeButton(QStringLiteral("cmdgd"), QStringLiteral("..."));
    connect(pickSiteButton, &QPushButton::clicked, this, [this] { pickSite(); });
    findBank_ = common::makeButton(QStringLiteral("CmdFind"), QStringLiteral("..."));
    connect(findBank_, &QPushButton::clicked, this,
            [this] { common::pickBankAccountInto(links_.pickBankAccount, *this, *txt_[10], *txt_[11]); });
    auto* pickDay = common::makeButton(QStringLiteral("Command1"), QStringLiteral("..."));
    connect(pickDay, &QPushButton::clicked, this, [this] {
        common::pickDateInto(prompter(), db_.serverToday(), this, *txt_[13]);
        showFigures();
    });

    auto* title = new QLabel(QStringLiteral("<b>员工工资结算单</b>"));
    title->setAlignment(Qt::AlignCenter);
    auto* grid = new QGridLayout;
    common::putField(grid, 0, 0, "工地名称", common::besideButton(cmb_[0], pickSiteButton));
    common::putField(grid, 0, 1, "部门", cmb_[1]);
    common::putField(grid, 0, 2, "员工姓名", cmb_[2]);
    common::putField(grid, 1, 0, "结算日期：", common::besideButton(txt_[13], pickDay));
    common::putField(grid, 1, 2, "编号", txt_[0]);
    common::putField(grid, 2, 0, "基本工资", txt_[1]);
    debtWithheld_ = new QLabel;
    debtWithheld_->setObjectName(QStringLiteral("LabDebt"));
    auto* debt = new QWidget;
    auto* debtLayout = new QHBoxLayout(debt);
    debtLayout->setContentsMargins(0, 0, 0, 0);
    debtLayout->addWidget(txt_[2], 1);
    debtLayout->addWidget(debtWithheld_);
    common::putField(grid, 2, 1, "欠款金额", debt);
    common::putField(grid, 2, 2, "出勤天数", txt_[3]);
    common::putField(grid, 3, 0, "应付金额", txt_[4]);
    common::putField(grid, 3, 1, "已付金额", txt_[5]);
    common::putField(grid, 3, 2, "结算扣款", txt_[6]);
    common::putField(grid, 4, 0, "结算奖励金额", txt_[7]);
    common::putField(grid, 4, 1, "结算金额", txt_[8]);
    common::putField(grid, 4, 2, "大写", txt_[9]);
    common::putField(grid, 5, 0, "付款方式", cmb_[3]);
    common::putField(grid, 5, 1, "银行", common::besideButton(txt_[10], findBank_));
    common::putField(grid, 5, 2, "银行帐号", txt_[11]);
    common::putField(grid, 6, 0, "票据号码", txt_[12]);
    common::putField(grid, 6, 1, "经办人", txt_[14]);
    common::putField(grid, 7, 0, "备注：", txt_[15]);
    grid->addWidget(txt_[15], 7, 1, 1, 5);

    auto* notes = new QLabel(
        QStringLiteral("说明：1.天数栏，对于基层工人并按天结算系统会自动调用考勤模块中的数据自动显示(天数包含正常出勤天数加上加班)\n"
                       "2.应付工资(系统自动计算)=基本工资*出勤天数-欠款金额；如果工资类型是月工资则系统将基本工资/30取整\n"
                       "3.结算金额(系统自动计算)=应付工资-已付金额-结算扣款+计算奖励金额\n"
                       "4.一个员工在一个工地可以进行多次结算，系统根据最近一次结算日期以后录入的数据进行结算"));
    notes->setObjectName(QStringLiteral("Label3"));
    notes->setWordWrap(true);
    auto* layout = new QVBoxLayout(panel);
    layout->addWidget(title);
    layout->addLayout(grid);
    layout->addWidget(reviewPanel());
    layout->addWidget(notes);
    layout->addStretch();

    // Moving on computes in order: days, payable, paid, (deduction, bonus),
    // amount, capitals.
    const QList<QWidget*> order = {cmb_[1],  cmb_[2],  txt_[13], txt_[1],  txt_[3],  txt_[4],  txt_[5],
                                   txt_[6],  txt_[7],  txt_[8],  txt_[9],  cmb_[3],  txt_[10], txt_[11],
                                   txt_[12], txt_[15]};
    for (int i = 1; i < order.size(); ++i)
        setTabOrder(order[i - 1], order[i]);
    return panel;
}

bool WageSettlementWindow::eventFilter(QObject* watched, QEvent* event)
{
    const auto index = std::find(txt_.begin(), txt_.end(), watched) - txt_.begin();
    if (isAmountField(int(index)) && event->type() == QEvent::KeyPress) {
        const auto& key = *static_cast<QKeyEvent*>(event);
        if (common::refuseFigureKey(prompter(), *txt_[size_t(index)], key, kDigitsOnly)) {
            return true;
        }
    }
    if (common::isUsersFocusMove(*event)) {
        const bool in = event->type() == QEvent::FocusIn;
        if (auto* field = qobject_cast<QWidget*>(watched); field && field != listGrid())
            common::shadeForFocus(field, in);
        if (in)
            enteredField(watched);
        else
            leftField(watched);
    }
    return DocumentWindow::eventFilter(watched, event);
}

// What entering a field shows; it replaces what the field held.
void WageSettlementWindow::enteredField(QObject* watched)
{
    if (watched == cmb_[1])
        common::refillKeepingText(cmb_[1], common::readOr([&] { return store_.departments(); }, QStringList()));
    else if (watched == cmb_[2])
        fillPeople();
    else if (auto* field = qobject_cast<QLineEdit*>(watched);
             field == txt_[3] || field == txt_[4] || field == txt_[5] || field == txt_[8] || field == txt_[9])
        showFigure(field);
}

// Blank figures read 0, blank bank and remark fields "无".
void WageSettlementWindow::leftField(QObject* watched)
{
    if (state() != common::DocumentState::New && state() != common::DocumentState::Shown)
        return;
    auto* field = qobject_cast<QLineEdit*>(watched);
    if (!field || !common::isBlank(field->text()) || field->isReadOnly())
        return;
    const auto index = std::find(txt_.begin(), txt_.end(), field) - txt_.begin();
    if (isAmountField(int(index)))
        common::proposeFigure(*field, QStringLiteral("0"));
    else if (index == 10 || index == 11 || index == 12 || index == 15)
        field->setText(QStringLiteral("无"));
}

void WageSettlementWindow::fillPeople()
{
    if (common::isBlank(cmb_[0]->currentText())) {
        prompter().tell(kChooseSite);
        pickSite();
        return;
    }
    const std::vector<SettlementPerson> people = common::readOr(
        [&] { return store_.people(cmb_[0]->currentText(), cmb_[1]->currentText()); }, std::vector<SettlementPerson>());
    // Namesakes are offered with their numbers, and the one chosen is
    // settled by his.
    offerPeople(*cmb_[2], people);
}

void WageSettlementWindow::loadEmployee()
{
    std::optional<SettlementEmployee> employee;
    if (!common::tryDb([&] { employee = store_.employee(settlementOnPanel()); })) {
        prompter().tell(common::kReadFailed);
        return;
    }
    clearFigures();
    if (!employee)
        return;
    txt_[1]->setText(common::plainNumber(employee->baseWage));
    txt_[2]->setText(common::plainNumber(employee->debt));
    showFigures();
}

// What was read or typed for the last person chosen is not the next one's.
void WageSettlementWindow::clearFigures()
{
    for (int i : {1, 2, 3, 4, 5, 8, 9})
        txt_[size_t(i)]->clear();
    debtWithheld_->clear();
    txt_[3]->setReadOnly(false);
    txt_[4]->setReadOnly(false);
}

// Every figure the store computes for the form as it stands, without a
// word: a form not yet complete shows what it can. A field the rules give
// cannot be typed over.
void WageSettlementWindow::showFigures()
{
    if (state() != common::DocumentState::New && state() != common::DocumentState::Shown)
        return;
    std::optional<SettlementFigures> f;
    try {
        f = store_.figures(settlementOnPanel());
    } catch (const common::Refused&) {
        // Not complete yet (no employee, no date): nothing to show.
    } catch (const platform::DbError& error) {
        common::logDbFailure(error);
    }
    if (!f)
        return;
    showDebt(*f);
    showRuleFigure(*txt_[3], f->attendanceFound, f->days);
    showRuleFigure(*txt_[4], f->payableByRule, f->payable);
    txt_[5]->setText(common::plainNumber(f->paid));
    txt_[8]->setText(common::plainNumber(f->amount));
    txt_[9]->setText(f->capitals);
}

// A figure the rules give is shown and cannot be typed over; where they
// give none for the choice shown, one they gave for an earlier choice goes
// and the field waits for the user's figure.
void WageSettlementWindow::showRuleFigure(QLineEdit& field, bool byRule, double value)
{
    if (byRule)
        field.setText(common::plainNumber(value));
    else if (field.isReadOnly())
        field.clear();
    field.setReadOnly(byRule);
}

// 欠款金额 is what he owes; beside it, what the settlement's figures cover
// of it (or what was drawn beyond the pay, which he comes to owe) and what
// he owes after it.
void WageSettlementWindow::showDebt(const SettlementFigures& f)
{
    txt_[2]->setText(common::plainNumber(f.owed));
    const QString owedAfter = common::plainNumber(common::roundCents(f.owed - f.debt + f.overpaid));
    debtWithheld_->setText(f.overpaid > 0 ? kOverpaidToDebt.arg(common::plainNumber(f.overpaid), owedAfter)
                                          : kDebtWithheld.arg(common::plainNumber(f.debt), owedAfter));
}

// Cash goes through no bank: its fields are greyed, their text stays.
void WageSettlementWindow::applyWayRule()
{
    common::enableBankFields(cmb_[3]->currentText(), {txt_[10], txt_[11], findBank_});
}

std::optional<SettlementFigures> WageSettlementWindow::readFigures()
{
    std::optional<SettlementFigures> figures;
    try {
        figures = store_.figures(settlementOnPanel());
    } catch (const common::Refused& refused) {
        prompter().tell(refused.text());
    } catch (const platform::DbError&) {
        prompter().tell(common::kReadFailed);
    }
    return figures;
}

// The figure the store computes for the field entered; the days ask for
// the site, department and name first and keep what was typed when there
// is no attendance.
void WageSettlementWindow::showFigure(QLineEdit* field)
{
    if (field == txt_[3]) {
        for (QComboBox* required : {cmb_[0], cmb_[1], cmb_[2]}) {
            if (common::isBlank(required->currentText())) {
                prompter().tell(kRequired);
                if (required->isEnabled())
                    required->setFocus(Qt::OtherFocusReason);
                return;
            }
        }
    }
    const std::optional<SettlementFigures> f = readFigures();
    if (!f)
        return;
    if (field == txt_[3]) {
        showRuleFigure(*field, f->attendanceFound, f->days);
        if (!f->attendanceFound)
            prompter().tell(WageSettlementStore::kNoAttendance);
    } else if (field == txt_[4]) {
        showRuleFigure(*field, f->payableByRule, f->payable);
    } else if (field == txt_[5]) {
        common::proposeFigure(*field, common::plainNumber(f->paid));
    } else if (field == txt_[8]) {
        common::proposeFigure(*field, common::plainNumber(f->amount));
    } else if (field == txt_[9]) {
        field->setText(f->capitals);
    }
}

void WageSettlementWindow::pickSite()
{
    common::openPick(prompter(), links_.pickSite, *this);
}

void WageSettlementWindow::clearDocument()
{
    // 备注 and 付款方式 keep what the last settlement had.
    for (int i = 0; i < 15; ++i)
        txt_[size_t(i)]->clear();
    debtWithheld_->clear();
    for (int i = 0; i < 3; ++i)
        cmb_[size_t(i)]->setEditText(QString());
    txt_[3]->setReadOnly(false);
    txt_[4]->setReadOnly(false);
    applyWayRule();
}

// A deleted settlement leaves nothing to print.
common::DocumentState WageSettlementWindow::afterDelete()
{
    clearDocument();
    return common::DocumentState::Saved;
}

void WageSettlementWindow::startDocument()
{
    txt_[13]->setText(db_.serverToday().toString(Qt::ISODate));
    txt_[14]->setText(session_.personName);
    txt_[0]->setText(previewNumber([this] { return store_.previewNumber(); }));
}

void WageSettlementWindow::pickOnStart()
{
    pickSite();
}

void WageSettlementWindow::findDocuments()
{
    if (!links_.query) {
        prompter().tell(common::kNotAvailable);
        return;
    }
    links_.query(*this, common::readOr([&] { return store_.queryPeople(); }, QStringList()),
                 common::readOr([&] { return store_.departments(); }, QStringList()));
}

std::optional<common::ShownDocument> WageSettlementWindow::loadDocument(const QString& number)
{
    std::optional<ShownSettlement> shown;
    if (!common::tryDb([&] { shown = store_.shown(number); })) {
        prompter().tell(common::kReadFailed);
        return std::nullopt;
    }
    if (!shown) {
        prompter().tell(common::kStaleDocument);
        return std::nullopt;
    }
    const WageSettlement& s = shown->settlement;
    const std::pair<QLineEdit*, QString> texts[] = {
        {txt_[0], s.number},    {txt_[1], s.baseWage},  {txt_[2], s.debt},    {txt_[3], s.days},
        {txt_[4], s.payable},   {txt_[5], s.paid},      {txt_[6], s.deduction}, {txt_[7], s.bonus},
        {txt_[8], s.amount},    {txt_[9], s.capitals},  {txt_[10], s.bank},   {txt_[11], s.account},
        {txt_[12], s.voucher},  {txt_[13], s.date},     {txt_[14], s.maker},  {txt_[15], s.remark}};
    for (const auto& [field, text] : texts)
        field->setText(text);
    const std::pair<QComboBox*, QString> choices[] = {{cmb_[0], s.site}, {cmb_[1], s.department}, {cmb_[3], s.way}};
    for (const auto& [combo, text] : choices)
        combo->setEditText(text);
    // A namesake shows, and is settled again, by his number.
    const bool namesake = !s.employee.isEmpty();
    offerPeople(*cmb_[2], {ChosenPerson{s.person, s.employee, namesake}});
    cmb_[2]->setEditText(personEntry(s.person, s.employee, namesake));
    // The debt it met as the settlement stands: what he owes now with what
    // it withholds, while it is effective, still his.
    debtWithheld_->clear();
    try {
        showDebt(store_.figures(s));
    } catch (const common::Refused&) {
        // Its employee is gone or no longer one: the stored figure stays.
    } catch (const platform::DbError& error) {
        common::logDbFailure(error);
    }
    applyWayRule();
    common::ShownDocument document;
    document.rights.canChange = shown->canChange;
    document.rights.canPrint = shown->canPrint;
    document.review = {shown->level, shown->frameState, shown->reviewer, shown->reviewDate, shown->opinion};
    document.version = s.version;
    return document;
}

WageSettlement WageSettlementWindow::settlementOnPanel() const
{
    WageSettlement s;
    s.number = shownNumber().isEmpty() ? txt_[0]->text() : shownNumber();
    s.version = shownVersion().toString();
    s.site = cmb_[0]->currentText();
    s.department = cmb_[1]->currentText();
    const ChosenPerson person = chosenPerson(*cmb_[2]);
    s.person = person.name;
    s.employee = person.number;
    s.date = txt_[13]->text();
    s.baseWage = txt_[1]->text();
    s.debt = txt_[2]->text();
    // A figure the rules gave is theirs to give again, never typed.
    s.days = txt_[3]->isReadOnly() ? QString() : txt_[3]->text();
    s.payable = txt_[4]->isReadOnly() ? QString() : txt_[4]->text();
    s.paid = txt_[5]->text();
    s.deduction = txt_[6]->text();
    s.bonus = txt_[7]->text();
    s.amount = txt_[8]->text();
    s.capitals = txt_[9]->text();
    s.way = cmb_[3]->currentText();
    s.bank = txt_[10]->text();
    s.account = txt_[11]->text();
    s.voucher = txt_[12]->text();
    s.remark = txt_[15]->text();
    s.maker = txt_[14]->text();
    return s;
}

std::optional<common::Refusal> WageSettlementWindow::checkEntry()
{
    return WageSettlementStore::check(settlementOnPanel());
}

common::SaveOutcome WageSettlementWindow::saveDocument(const common::Answers&)
{
    const common::SaveOutcome outcome = store_.save(settlementOnPanel());
    if (outcome.saved())
        txt_[0]->setText(outcome.number);
    return outcome;
}

common::WriteOutcome WageSettlementWindow::deleteDocument(const QString& number, const QVariant& version)
{
    return store_.remove(number, version.toString());
}

// From the stored row at print time, and only while it is effective.
void WageSettlementWindow::printDocument(const QString& number)
{
    if (common::isBlank(number)) {
        prompter().tell(kNoData);
        return;
    }
    QString table;
    try {
        table = store_.fillVoucherTable(number);
    } catch (const common::Refused& refused) {
        prompter().tell(refused.text());
        return;
    } catch (const platform::DbError&) {
        common::tellReadFailure(prompter(), db_, common::kPrintDataError);
        return;
    }
    common::PrintRequest request;
    request.workTable = table;
    request.reportFile = common::reportFileFor(QStringLiteral("ygjs"), common::PaperChoice::StandardA4);
    request.output = printOutput_;
    if (!common::PrintDocumentReport(db_, prompter(), request, printerProbe_, this))
        prompter().tell(common::kPrintFailed);
}

void WageSettlementWindow::focusProblem(const common::Refusal& refusal)
{
    const std::pair<QString, QWidget*> fields[] = {
        {SetF::kNumber, txt_[0]},    {SetF::kBaseWage, txt_[1]}, {SetF::kDebt, txt_[2]},      {SetF::kDays, txt_[3]},
        {SetF::kPayable, txt_[4]},   {SetF::kPaid, txt_[5]},     {SetF::kDeduction, txt_[6]}, {SetF::kBonus, txt_[7]},
        {SetF::kAmount, txt_[8]},    {SetF::kCapitals, txt_[9]}, {SetF::kBank, txt_[10]},     {SetF::kAccount, txt_[11]},
        {SetF::kVoucher, txt_[12]},  {SetF::kDate, txt_[13]},    {SetF::kMaker, txt_[14]},    {SetF::kRemark, txt_[15]},
        {SetF::kSite, cmb_[0]},      {SetF::kDepartment, cmb_[1]}, {SetF::kPerson, cmb_[2]},  {SetF::kWay, cmb_[3]}};
    for (const auto& [name, widget] : fields)
        if (name == refusal.field && widget->isEnabled())
            widget->setFocus(Qt::OtherFocusReason);
}

} // namespace employees
