/*
 * Runs the entry form for a single employee wage slip on top of the shared document frame: it
 * builds the boxes, proposes figures as the user moves through them, and hands finished slips to
 * the store. Most of the behaviour hangs on focus and choice events: eventFilter routes a focus
 * move to enteredField or leftField, and choosing a name, pay month or payment way refreshes what
 * depends on it. Figures the window proposed are told apart from typed ones, so a later
 * recalculation replaces only its own. The frame calls the overridden methods to clear, start,
 * load, check, save, delete and print, keying slips by row id while people see the wage number.
 * selectedWageType_, figuredMonth_ and presetDebt_ carry the chosen employee's terms from one
 * event to the next.
 */
#include "employees/wage_window.h"

#include "employees/person_choice.h"

#include "common/chinese_amount.h"
#include "common/messages.h"
#include "common/number_format.h"
#include "common/read_or.h"
#include "common/save_protocol.h"
#include "common/session.h"
#include "employees/wage_rules.h"
#include "platform/db/db.h"
#include "platform/prompter.h"
#include "ui/date_pick.h"
#include "ui/entry_layout.h"
#include "ui/figure_boxes.h"
#include "ui/form_picks.h"
#include "ui/paper_choice_dialog.h"
#include "ui/widgets.h"
#include "common/text_checks.h"

#include <QAction>
#include <QComboBox>
#include <QEvent>
#include <QGridLayout>
#include <QGroupBox>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTableWidget>
#include <QToolBar>
#include <QVBoxLayout>

namespace employees {

namespace {

using DC = common::DocumentCommand;
namespace WF = wage_field;

// The list's 31 columns as the query dialog and the review centre fill
// them, then each row's 行ID, hidden: the key a row is opened by.
constexpr int kRowIdColumn = 31;

common::DocumentDeclaration wageDeclaration()
{
    common::DocumentDeclaration d;
    d.name = WageSlipWindow::kName;
    d.caption = QStringLiteral("工资表登记");
    d.size = QSize(1000, 620);
    d.toolbar = common::standardToolbar({DC::Find, DC::Add, DC::Delete, DC::Save, DC::Print, DC::Reset, DC::Calculator, DC::Exit});
    d.resultsCaption = QStringLiteral("查询结果");
    // After a save the slip is gone from the panel: nothing is left to print.
    d.states.saved = {DC::Find, DC::Add};
    // Thirty-two headers with indexes 0 to 31, so 行ID sits at kRowIdColumn. A header added before
    // it moves the row id, and the constant must move with it.
    d.listHeaders = {"序号",     "编号",      "发生日期", "姓名",     "工种",     "付款方式", "支取金额", "备注",
                     "大写",     "银行",      "银行帐号", "票据号码", "工地名称", "应付年份", "应付月份", "未还借款",
                     "基本工资", "奖金",      "扣款",     "天数",     "经办人",   "审核状态", "审核人",   "审核日期",
                     "审意见",   "审核状态2", "审核人2",  "审核日期2", "审核意见2", "状态",    "级别",     "行ID"};
    d.listWidths = {1000, 1800, 1900, 1500, 1500, 1500, 3500, 2500, 2000, 2000,
                    2000, 2000, 1500, 1000, 1000, 2000, 2000, 1500, 1500, 1500};
    // The frame's document key is the row id and not the 编号 in column 1. loadDocument,
    // deleteDocument and printDocument therefore parse their key as an integer, and saveDocument
    // and storedKey return one.
    d.numberColumn = kRowIdColumn;
    d.listNote = QStringLiteral("注意：用鼠标双击想要查看的单据，系统将自动显示单据的明细");
    d.printOffer = WageSlipWindow::kPrintOffer;
    return d;
}

// Blank text, or text that yields no number, counts as 0, so a pay can be figured while some
// amounts are still empty.
double fieldNumber(const QLineEdit* field)
{
    return common::typedNumber(field->text(), true).value_or(0);
}

} // namespace

// The database and the session are held by reference and must outlive the window. The database is
// already asked for the server's date while the panel is being built.
WageSlipWindow::WageSlipWindow(platform::Db& db, platform::Prompter& prompter, const common::Session& session,
                               WageWindowLinks links, QWidget* parent, common::PrinterProbe printerProbe)
    : DocumentWindow(prompter, wageDeclaration(), parent), db_(db), session_(session), links_(std::move(links)),
      printerProbe_(std::move(printerProbe)), store_(db, session)
{
    // The query dialog and the review centre fill the list as MSH.
    listGrid()->setObjectName(QStringLiteral("MSH"));
    listGrid()->setColumnHidden(kRowIdColumn, true);
    install(buildEntryPanel());
    addBatchButton();
}

// The index of a box in txt_ and cmb_ is its identity: loadDocument, slipOnPanel, focusProblem and
// the focus handlers address fields by the same numbers. Renumbering a box here means changing all
// of them together.
QWidget* WageSlipWindow::buildEntryPanel()
{
    auto* panel = new QWidget;
    panel->setObjectName(QStringLiteral("Picture1"));
    for (int i = 0; i < 13; ++i) {
        txt_[size_t(i)] = common::makeTextBox(QStringLiteral("Txt%1").arg(i));
        txt_[size_t(i)]->installEventFilter(this);
    }
    // Names, departments and sites start empty and are read when their box is entered. The years
    // are worked out once from the server's date when the window is built and are not refreshed
    // later.
    const QStringList lists[6] = {{}, kWagePaymentWays, {}, {}, wagePayYears(db_.serverToday().year()), wagePayMonths()};
    for (int i = 0; i < 6; ++i) {
        cmb_[size_t(i)] = i == 0 ? common::makeEditableCombo(QStringLiteral("Cmb0")) : common::makeComboBox(QStringLiteral("Cmb%1").arg(i), lists[i]);
        cmb_[size_t(i)]->installEventFilter(this);
    }
    days_ = common::makeTextBox(QStringLiteral("TxtDay"));
    days_->installEventFilter(this);
    // These are the same six boxes that eventFilter treats as number fields. A new figure box has
    // to be added in both places, or it gets the declaration without the key check.
    for (const auto& [box, caption, field] :
         {std::tuple{txt_[2], "付款金额", &WF::kAmount}, std::tuple{txt_[8], "欠款归还", &WF::kRepayment},
          std::tuple{txt_[9], "基本工资", &WF::kBaseWage}, std::tuple{days_, "天数", &WF::kDays},
          std::tuple{txt_[10], "奖金", &WF::kBonus}, std::tuple{txt_[11], "扣款", &WF::kDeductions}})
        common::declareFigure(*box, {QString::fromUtf8(caption), *field, false,
                                     WageSlipStore::kNotANumber.arg(QString::fromUtf8(caption))});
    daysLabel_ = new QLabel(QStringLiteral("天数"));
    daysLabel_->setObjectName(QStringLiteral("LabDay"));
    // The number is drawn at save and the maker is the logged-in user.
    txt_[0]->setReadOnly(true);
    txt_[12]->setReadOnly(true);
    // activated comes from a choice by the user and not from setEditText, so loading a stored slip
    // does not overwrite its department, wage and repayment with the employee's present ones.
    connect(cmb_[0], &QComboBox::activated, this, [this] { presetEmployee(); });
    // Chosen from the list or typed: what the user does, not a slip shown.
    for (int i : {4, 5}) {
        connect(cmb_[size_t(i)], &QComboBox::activated, this, [this] { payMonthChosen(); });
        // lineEdit() is null on a combo that is not editable, so the year and month boxes must
        // stay editable for typed months to be noticed.
        connect(cmb_[size_t(i)]->lineEdit(), &QLineEdit::textEdited, this, [this] { payMonthChosen(); });
    }
    connect(cmb_[1], &QComboBox::activated, this, [this] { applyWayRule(); });

    auto* pickSiteButton = common::makeButton(QStringLiteral("cmdgd"), QStringLiteral("..."));
    connect(pickSiteButton, &QPushButton::clicked, this, [this] { pickSite(); });
    findBank_ = common::makeButton(QStringLiteral("CmdFind"), QStringLiteral("..."));
    connect(findBank_, &QPushButton::clicked, this,
            [this] { common::pickBankAccountInto(links_.pickBankAccount, *this, *txt_[4], *txt_[5]); });
    auto* pickDay = common::makeButton(QStringLiteral("Command10"), QStringLiteral("..."));
    connect(pickDay, &QPushButton::clicked, this, [this] {
        common::pickDateInto(prompter(), db_.serverToday(), this, *txt_[1]);
    });

    auto* title = new QLabel(QStringLiteral("<b>员工工资单</b>"));
    title->setAlignment(Qt::AlignCenter);
    auto* grid = new QGridLayout;
    common::putField(grid, 0, 0, "工地名称", common::besideButton(cmb_[3], pickSiteButton));
    common::putField(grid, 0, 2, "工资编号：", txt_[0]);
    common::putField(grid, 1, 0, "姓名", cmb_[0]);
    common::putField(grid, 1, 1, "部门", cmb_[2]);
    auto* payMonth = new QHBoxLayout;
    payMonth->addWidget(cmb_[4]);
    payMonth->addWidget(new QLabel(QStringLiteral("年")));
    payMonth->addWidget(cmb_[5]);
    payMonth->addWidget(new QLabel(QStringLiteral("月")));
    common::putField(grid, 1, 2, "应付年月", payMonth);
    common::fitWholeDate(*txt_[1]);
    common::putField(grid, 1, 3, "付款日期：", common::besideButton(txt_[1], pickDay));
    common::putField(grid, 2, 0, "付款方式", cmb_[1]);
    common::putField(grid, 2, 1, "欠款归还", txt_[8]);
    common::putField(grid, 2, 2, "基本工资", txt_[9]);
    // enableDays greys this label together with its box, so the label is kept as a member and
    // placed directly in the grid.
    grid->addWidget(daysLabel_, 3, 4);
    grid->addWidget(days_, 3, 5);
    common::putField(grid, 3, 0, "奖金", txt_[10]);
    common::putField(grid, 3, 1, "扣款", txt_[11]);
    common::putField(grid, 4, 0, "付款金额", txt_[2]);
    common::putField(grid, 4, 1, "大写", txt_[3]);
    common::putField(grid, 4, 2, "银行", common::besideButton(txt_[4], findBank_));
    common::putField(grid, 5, 0, "银行帐号", txt_[5]);
    common::putField(grid, 5, 1, "票据号码", txt_[6]);
    common::putField(grid, 5, 2, "经办人：", txt_[12]);
    common::putField(grid, 6, 0, "备注：", txt_[7]);
    grid->addWidget(txt_[7], 6, 1, 1, 7);

    auto* notes = new QLabel(QStringLiteral("说明：1、欠款归还包括：借款+罚款;\n2、天数栏，对于基层工人并按天结算系统会自动调用考勤模块中的数据"
                                            "自动显示(天数包含正常出勤天数加上加班)"));
    notes->setObjectName(QStringLiteral("Label3"));
    notes->setWordWrap(true);
    auto* layout = new QVBoxLayout(panel);
    layout->addWidget(title);
    layout->addLayout(grid);
    layout->addWidget(reviewPanel());
    layout->addWidget(notes);
    layout->addStretch();

    // The register's order: site, name, department, pay month, date, way,
    // then the amounts from which the pay is proposed.
    const QList<QWidget*> order = {cmb_[3], cmb_[0], cmb_[2], cmb_[4], cmb_[5], txt_[1], cmb_[1], txt_[8], txt_[9],
                                   days_,   txt_[10], txt_[11], txt_[2], txt_[3], txt_[4], txt_[5], txt_[6], txt_[7]};
    // Qt wants both widgets of a tab pair in the same window. The chain is therefore built after
    // the grid has joined the panel's layout, which gives the boxes their common parent.
    for (int i = 1; i < order.size(); ++i)
        setTabOrder(order[i - 1], order[i]);
    return panel;
}

void WageSlipWindow::addBatchButton()
{
    auto* bar = findChild<QToolBar*>(QStringLiteral("Toolbar1"));
    // The exit action is looked up by its caption. If it is not found, insertAction receives null
    // and Qt appends the batch button at the end of the bar.
    QAction* exit = bar ? bar->findChild<QAction*>(common::commandCaption(DC::Exit)) : nullptr;
    if (!bar)
        return;
    auto* batch = new QAction(kBatchCaption, bar);
    batch->setObjectName(kBatchCaption);
    bar->insertAction(exit, batch);
    connect(batch, &QAction::triggered, this, [this] {
        // The links default to empty functions, and calling an empty std::function throws. The
        // test at click time turns a missing link into a message.
        if (links_.openBatchSheets)
            links_.openBatchSheets(*this);
        else
            prompter().tell(common::kNotAvailable);
    });
}

bool WageSlipWindow::eventFilter(QObject* watched, QEvent* event)
{
    // True only for QLineEdit boxes, which the static_cast below relies on. The event type is
    // tested before the cast to QKeyEvent for the same reason.
    const bool numberField = watched == txt_[2] || watched == txt_[8] || watched == txt_[9] || watched == txt_[10]
                             || watched == txt_[11] || watched == days_;
    if (numberField && event->type() == QEvent::KeyPress
        && common::refuseFigureKey(prompter(), *static_cast<QLineEdit*>(watched), *static_cast<QKeyEvent*>(event), kDigitsOnly)) {
        // Returning true swallows the refused key, so the box never receives it and its text stays
        // as it was.
        return true;
    }
    // Shading and proposals run beside the normal handling: the focus event still goes on to the
    // base class afterwards and is not consumed here.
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

// What entering a field proposes; it replaces what the field held.
void WageSlipWindow::enteredField(QObject* watched)
{
    // Departments and sites are read again at each entry, while the text already in the box is
    // kept. The capitals are made from 付款金额 as it stands, which is why that box comes just before
    // 大写 in the tab order.
    if (watched == cmb_[0])
        fillNames();
    else if (watched == cmb_[2])
        common::refillKeepingText(cmb_[2], common::readOr([&] { return store_.departments(); }, QStringList()));
    else if (watched == cmb_[3])
        common::refillKeepingText(cmb_[3], store_.sites());
    else if (watched == days_)
        readAttendanceDays();
    else if (watched == txt_[2])
        proposePay();
    else if (watched == txt_[3])
        txt_[3]->setText(common::AmountInChineseCapitals(platform::trimmedText(txt_[2]->text()), prompter())
                         + QStringLiteral("元整"));
}

// Blank bank fields read "无", blank figures 0.
void WageSlipWindow::leftField(QObject* watched)
{
    // Defaults belong to a slip being entered or shown. In the other states, tabbing through an
    // empty panel must not leave 无 and 0 behind.
    if (state() != common::DocumentState::New && state() != common::DocumentState::Shown)
        return;
    auto* field = qobject_cast<QLineEdit*>(watched);
    // The cast gives null for a combo, so blank choices stay blank. 付款金额 and 天数 get no default
    // either, since they appear in neither list below.
    if (!field || !common::isBlank(field->text()))
        return;
    if (field == txt_[4] || field == txt_[5] || field == txt_[6])
        field->setText(QStringLiteral("无"));
    else if (field == txt_[8] || field == txt_[9] || field == txt_[10] || field == txt_[11])
        common::proposeFigure(*field, QStringLiteral("0"));
}

void WageSlipWindow::fillNames()
{
    // People are looked up by site, so without one the site picker opens instead and the names are
    // left unfilled. Entering the name box again, with a site set, fills them.
    if (common::isBlank(cmb_[3]->currentText())) {
        prompter().tell(kChooseSite);
        pickSite();
        return;
    }
    // Namesakes are offered with their numbers, and the one chosen is paid
    // by his; a department typed offers its own people.
    offerPeople(*cmb_[0], common::readOr([&] { return store_.people(cmb_[3]->currentText(), cmb_[2]->currentText()); },
                                         std::vector<ChosenPerson>()));
}

QString WageSlipWindow::payMonth() const
{
    // Serves only to compare months as text, for example 2024/5. Trimming keeps a stray blank from
    // looking like a new month. Nothing is validated: two blank boxes give a lone slash.
    return platform::trimmedText(cmb_[4]->currentText()) + u'/' + platform::trimmedText(cmb_[5]->currentText());
}

// Another pay month: the days and the pay proposed for the last one are
// not this one's; the chosen employee's days of this one are shown.
void WageSlipWindow::payMonthChosen()
{
    // Typing reports each keystroke, so a year entered digit by digit passes through here several
    // times, each time as a different month. Choosing the same month again returns at once and
    // leaves the figures alone.
    const QString chosen = payMonth();
    if (chosen == figuredMonth_)
        return;
    figuredMonth_ = chosen;
    // What the user typed stays: only what the window proposed goes.
    for (QLineEdit* figure : {days_, txt_[2]})
        if (common::holdsProposal(*figure))
            figure->clear();
    // The capitals spell out the amount, so they must not outlive it. When a typed amount was kept
    // above, its capitals stay too.
    if (txt_[2]->text().isEmpty())
        txt_[3]->clear();
    if (paidForDays(selectedWageType_) && !common::isBlank(cmb_[0]->currentText()))
        showAttendanceDays();
}

void WageSlipWindow::presetEmployee()
{
    std::optional<WagePresets> presets;
    const ChosenPerson person = chosenPerson(*cmb_[0]);
    // A failed read is reported and changes nothing. An employee without presets is passed over
    // silently, and the form then keeps the values and wage type it had.
    if (!common::tryDb([&] { presets = store_.presets(cmb_[3]->currentText(), person.name, person.number); })) {
        prompter().tell(common::kReadFailed);
        return;
    }
    if (!presets)
        return;
    // The department has to be in its box before showAttendanceDays runs below, because monthPay
    // reads it from there to find the employee's month.
    cmb_[2]->setEditText(presets->department);
    presetWage_ = presets->baseWage;
    presetDebt_ = presets->openDebt;
    common::proposeFigure(*txt_[9], common::plainNumber(presetWage_));
    common::proposeFigure(*txt_[8], common::plainNumber(presetDebt_));
    selectedWageType_ = presets->wageType;
    // Marks the month now in the boxes as already figured, so choosing that same month again does
    // not clear the days and pay proposed for this employee.
    figuredMonth_ = payMonth();
    // The days are the chosen employee's: another's never stay behind.
    days_->clear();
    enableDays(paidByTheDay(selectedWageType_));
    if (paidForDays(selectedWageType_))
        showAttendanceDays();
}

// His days of the month chosen that nothing has paid, without a word when
// the month is not chosen yet or he has none: entering 天数 says why. They
// are paid at his wage now, whatever priced the days paid before them.
void WageSlipWindow::showAttendanceDays()
{
    std::optional<MonthPay> month;
    if (!common::tryDb([&] { month = monthPay(); }) || !month)
        return;
    // paidForDays and paidByTheDay are separate tests: a wage type that passes only the first gets
    // this far, but its 天数 stays empty. A month with nothing left also leaves the box empty
    // instead of showing 0.
    if (paidByTheDay(selectedWageType_) && month->daysLeft() > 0)
        common::offerFigure(*days_, common::plainNumber(month->daysLeft()));
}

std::optional<WageSlipWindow::PayMonth> WageSlipWindow::chosenPayMonth() const
{
    // toInt reports failure for blank or non-numeric text, which tells an unreadable box from a
    // real 0. A half-typed year that isPayYear rejects gives no month, so callers skip the lookup.
    bool yearRead = false, monthRead = false;
    const PayMonth chosen{platform::trimmedText(cmb_[4]->currentText()).toInt(&yearRead),
                          platform::trimmedText(cmb_[5]->currentText()).toInt(&monthRead)};
    if (!yearRead || !monthRead || !isPayYear(chosen.year) || !isPayMonth(chosen.month))
        return std::nullopt;
    return chosen;
}

// The chosen pay month as his account has it: what it leaves to pay, the
// shown slip paying none of it yet.
std::optional<MonthPay> WageSlipWindow::monthPay()
{
    const std::optional<PayMonth> chosen = chosenPayMonth();
    if (!chosen)
        return std::nullopt;
    const ChosenPerson person = chosenPerson(*cmb_[0]);
    // The shown slip's own row id goes along so that its days are not taken as already paid when
    // it is opened again. Text that is no number converts to 0.
    return store_.monthPay(cmb_[3]->currentText(), cmb_[2]->currentText(), person.name, chosen->year, chosen->month,
                           person.number, shownNumber().toLongLong());
}

// Cash goes through no bank: its fields are greyed, their text stays.
void WageSlipWindow::applyWayRule()
{
    // Cash is recognised by its place as the first entry of kWagePaymentWays. Reordering that list
    // would change which payment way greys the bank fields.
    const bool cash = platform::trimmedText(cmb_[1]->currentText()) == kWagePaymentWays.first();
    for (QWidget* w : {static_cast<QWidget*>(txt_[4]), static_cast<QWidget*>(txt_[5]), static_cast<QWidget*>(findBank_)})
        w->setEnabled(!cash);
}

void WageSlipWindow::readAttendanceDays()
{
    // The lookup needs all of these, so the first blank one is named and given the focus. The name
    // is checked afterwards because it has its own message.
    for (QComboBox* required : {cmb_[2], cmb_[3], cmb_[4], cmb_[5]}) {
        if (common::isBlank(required->currentText())) {
            prompter().tell(kFieldEmpty);
            required->setFocus(Qt::OtherFocusReason);
            return;
        }
    }
    if (common::isBlank(cmb_[0]->currentText())) {
        prompter().tell(kNameEmpty);
        cmb_[0]->setFocus(Qt::OtherFocusReason);
        return;
    }
    const int year = platform::trimmedText(cmb_[4]->currentText()).toInt();
    const int month = platform::trimmedText(cmb_[5]->currentText()).toInt();
    std::optional<double> days;
    std::optional<QString> noDayLeft;
    // Both reads share one tryDb, so a failure in either ends in the same read error and is not
    // mistaken for missing attendance.
    if (!common::tryDb([&] {
            const ChosenPerson person = chosenPerson(*cmb_[0]);
            const qint64 ownRow = shownNumber().toLongLong();
            days = store_.attendanceDays(cmb_[3]->currentText(), cmb_[2]->currentText(), person.name, year, month,
                                         person.number, ownRow);
            // Asked only when no days came back, to tell a month already paid out from a month
            // with no attendance at all. The two cases get different messages below.
            if (!days)
                noDayLeft = store_.noDayLeft(cmb_[3]->currentText(), cmb_[2]->currentText(), person.name, year, month,
                                             person.number, ownRow);
        })) {
        prompter().tell(common::kReadFailed);
        return;
    }
    if (days)
        common::proposeFigure(*days_, common::plainNumber(*days));
    else if (noDayLeft)
        // No day is left to pay: a settlement or earlier pay paid them all.
        prompter().tell(*noDayLeft);
    else
        prompter().tell(kNoAttendance);
}

void WageSlipWindow::proposePay()
{
    PayFigures figures;
    figures.wageType = selectedWageType_;
    figures.days = fieldNumber(days_);
    figures.baseWage = fieldNumber(txt_[9]);
    figures.bonus = fieldNumber(txt_[10]);
    // What he owes, while 借款归还 shows what the window proposed of it:
    // the slip withholds only what its pay covers, so that it saves as
    // proposed. A figure the clerk typed stays his.
    figures.repaymentTyped = !common::isBlank(txt_[8]->text()) && !common::holdsProposal(*txt_[8]);
    // Starts from the whole debt and not from the part shown. With a debt of 500 of which the box
    // proposes 300, entering 付款金额 again begins at 500, so a raised wage can raise the repayment as
    // well.
    figures.repayment = figures.repaymentTyped ? fieldNumber(txt_[8]) : presetDebt_;
    figures.deductions = fieldNumber(txt_[11]);
    // A failed read is not reported here. The month simply stays empty, and proposedSlipPay
    // decides from the remaining figures whether there is anything to propose.
    if (paidForDays(selectedWageType_))
        common::tryDb([&] { figures.month = monthPay(); });
    // Nothing proposed (no day recorded, or all paid) leaves the box for
    // the clerk: what he types is asked about at the save.
    const std::optional<SlipProposal> proposal = proposedSlipPay(figures);
    // The repayment is written back together with the pay because the two were figured as a pair.
    // A repayment typed by the clerk was an input to the sum and is left as it is.
    if (proposal && !figures.repaymentTyped)
        common::proposeFigure(*txt_[8], common::plainNumber(proposal->repayment));
    common::offerFigure(*txt_[2], proposal ? common::plainNumber(proposal->pay) : QString());
}

void WageSlipWindow::pickSite()
{
    common::openPick(prompter(), links_.pickSite, *this);
}

void WageSlipWindow::enableDays(bool on)
{
    days_->setEnabled(on);
    daysLabel_->setEnabled(on);
}

void WageSlipWindow::clearDocument()
{
    for (QLineEdit* field : txt_)
        field->clear();
    // Only the text is emptied. QComboBox::clear would drop the items too, and the payment ways,
    // years and months are filled just once, in buildEntryPanel.
    for (QComboBox* combo : cmb_)
        combo->setEditText(QString());
    // setEditText leaves the current index alone, so the last payment way would still be selected
    // behind an empty text.
    cmb_[1]->setCurrentIndex(-1);
    days_->clear();
    figuredMonth_.clear();
    presetDebt_ = 0;
    enableDays(false);
    // With no payment way chosen there is no cash rule to apply. Without this, the greying from a
    // cash slip would carry over to the next one.
    for (QWidget* w : {static_cast<QWidget*>(txt_[4]), static_cast<QWidget*>(txt_[5]), static_cast<QWidget*>(findBank_)})
        w->setEnabled(true);
}

void WageSlipWindow::startDocument()
{
    // The date comes from the database server, so a workstation with a wrong clock does not
    // misdate the slip.
    txt_[1]->setText(db_.serverToday().toString(Qt::ISODate));
    txt_[12]->setText(session_.personName);
    // Only a preview: the number finally stored comes back from the save and may differ from this
    // one.
    txt_[0]->setText(previewNumber([this] { return store_.previewNumber(); }));
}

void WageSlipWindow::pickOnStart()
{
    pickSite();
}

void WageSlipWindow::findDocuments()
{
    if (!links_.query) {
        prompter().tell(common::kNotAvailable);
        return;
    }
    // A failed read of either list still opens the query dialog, with that list empty.
    links_.query(*this, common::readOr([&] { return store_.queryPeople(); }, QStringList()),
                 common::readOr([&] { return store_.departments(); }, QStringList()));
}

std::optional<common::ShownDocument> WageSlipWindow::loadDocument(const QString& rowId)
{
    const std::optional<ShownWageSlip> shown = store_.shown(rowId.toLongLong());
    // The row may have gone since the list was filled. Returning nothing before any box is touched
    // leaves the panel as it was.
    if (!shown) {
        prompter().tell(common::kStaleDocument);
        return std::nullopt;
    }
    const WageSlip& s = shown->slip;
    const std::pair<QLineEdit*, QString> texts[] = {
        {txt_[0], s.number},     {txt_[1], s.date},      {txt_[2], s.amount},     {txt_[3], s.capitals},
        {txt_[4], s.bank},       {txt_[5], s.account},   {txt_[6], s.voucher},    {txt_[7], s.remark},
        {txt_[8], s.repayment},  {txt_[9], s.baseWage},  {txt_[10], s.bonus},     {txt_[11], s.deductions},
        {txt_[12], s.maker},     {days_, s.days}};
    for (const auto& [field, text] : texts)
        field->setText(text);
    const std::pair<QComboBox*, QString> choices[] = {{cmb_[0], s.person}, {cmb_[1], s.way},  {cmb_[2], s.department},
                                                      {cmb_[3], s.site},   {cmb_[4], s.year}, {cmb_[5], s.month}};
    // setEditText does not emit textEdited, so filling the year and month does not run
    // payMonthChosen, which could clear the stored days and pay.
    for (const auto& [combo, text] : choices)
        combo->setEditText(text);
    // Loading does not set selectedWageType_, so the slip's own stored days decide whether the box
    // is open.
    enableDays(!s.days.isEmpty());
    // Must follow the filling of the combos, since payMonth reads them. Only a later change away
    // from the stored month then counts as a new one.
    figuredMonth_ = payMonth();
    // Filling the payment way raised no activated signal, so the bank fields are set to match it
    // here.
    applyWayRule();
    common::ShownDocument document;
    document.rights.canChange = shown->canChange;
    document.rights.canPrint = shown->canPrint;
    document.review = {shown->level, shown->frameState, shown->reviewer, shown->reviewDate, shown->opinion};
    // The version travels with the shown slip and comes back through slipOnPanel and
    // deleteDocument, so the store can tell which state of the row the user was looking at.
    document.version = s.version;
    return document;
}

WageSlip WageSlipWindow::slipOnPanel() const
{
    WageSlip s;
    // A key that is no number converts to 0, so a slip without a row yet carries row id 0.
    s.rowId = shownNumber().toLongLong();
    s.version = shownVersion().toString();
    s.number = txt_[0]->text();
    s.date = txt_[1]->text();
    s.amount = txt_[2]->text();
    s.capitals = txt_[3]->text();
    s.bank = txt_[4]->text();
    s.account = txt_[5]->text();
    s.voucher = txt_[6]->text();
    s.remark = txt_[7]->text();
    s.repayment = txt_[8]->text();
    s.baseWage = txt_[9]->text();
    s.bonus = txt_[10]->text();
    s.deductions = txt_[11]->text();
    s.maker = txt_[12]->text();
    s.days = days_->text();
    // The name box can stand for a person with a number, so it is split in two. The number is what
    // keeps namesakes apart in the store.
    const ChosenPerson person = chosenPerson(*cmb_[0]);
    s.person = person.name;
    s.employee = person.number;
    s.way = cmb_[1]->currentText();
    s.department = cmb_[2]->currentText();
    s.site = cmb_[3]->currentText();
    s.year = cmb_[4]->currentText();
    s.month = cmb_[5]->currentText();
    return s;
}

std::optional<common::Refusal> WageSlipWindow::checkEntry()
{
    return WageSlipStore::check(slipOnPanel());
}

// The frame goes on with the saved row's 行ID: what 打印 then prints.
common::SaveOutcome WageSlipWindow::saveDocument(const common::Answers& answers)
{
    WageSlip slip = slipOnPanel();
    common::SaveOutcome outcome = store_.save(slip, answers);
    if (outcome.saved()) {
        // The wage number is put aside before the outcome is overwritten with the row id. If the
        // store drew number N for row 57, savedNumber_ holds N and the frame receives 57. A save
        // that fails leaves savedNumber_ unchanged.
        savedNumber_ = outcome.number;
        outcome.number = QString::number(slip.rowId);
    }
    return outcome;
}

QString WageSlipWindow::storedNumber(const common::SaveOutcome&) const
{
    return savedNumber_;
}

// A save whose answer was lost knows its slip by the number it drew; the
// frame shows it by its 行ID, as a listed one.
QString WageSlipWindow::storedKey(const QString& number)
{
    return QString::number(store_.rowOf(number));
}

QString WageSlipWindow::shownDocumentNumber() const
{
    return platform::trimmedText(txt_[0]->text());
}

common::WriteOutcome WageSlipWindow::deleteDocument(const QString& rowId, const QVariant& version)
{
    // The version seen on the panel goes with the row id, so the store judges the deletion against
    // what the user saw and not just against the key.
    return store_.remove(rowId.toLongLong(), version.toString());
}

// From the stored row at print time, and only while it is effective.
void WageSlipWindow::printDocument(const QString& rowId)
{
    if (common::isBlank(rowId)) {
        prompter().tell(QStringLiteral("没有查询的数据系统无法打印！"));
        return;
    }
    QString table;
    // The voucher data has to be in its work table before a paper is chosen. A refusal is told in
    // the store's own words, a database error as a read failure, and both end the print here.
    try {
        table = store_.fillVoucher(rowId.toLongLong());
    } catch (const common::Refused& refused) {
        prompter().tell(refused.text());
        return;
    } catch (const platform::DbError&) {
        common::tellReadFailure(prompter(), db_, common::kPrintDataError);
        return;
    }
    // The last choice is handed in and the new one kept, so it carries over to the next print from
    // this window. The paper also decides which report file is used.
    paper_ = common::ChoosePaper(prompter(), paper_, this);
    common::PrintRequest request;
    request.workTable = table;
    request.reportFile = common::reportFileFor(QStringLiteral("fkdgz"), paper_);
    request.output = printOutput_;
    if (!common::PrintDocumentReport(db_, prompter(), request, printerProbe_, this))
        prompter().tell(common::kPrintFailed);
}

void WageSlipWindow::focusProblem(const common::Refusal& refusal)
{
    const std::pair<QString, QWidget*> fields[] = {
        {WF::kNumber, txt_[0]},   {WF::kDate, txt_[1]},      {WF::kAmount, txt_[2]},      {WF::kCapitals, txt_[3]},
        {WF::kBank, txt_[4]},     {WF::kAccount, txt_[5]},   {WF::kVoucher, txt_[6]},     {WF::kRemark, txt_[7]},
        {WF::kRepayment, txt_[8]}, {WF::kBaseWage, txt_[9]}, {WF::kBonus, txt_[10]},      {WF::kDeductions, txt_[11]},
        {WF::kDays, days_},       {WF::kPerson, cmb_[0]},    {WF::kWay, cmb_[1]},         {WF::kDepartment, cmb_[2]},
        {WF::kSite, cmb_[3]},     {WF::kYear, cmb_[4]},      {WF::kMonth, cmb_[5]}};
    // A field name not in the table moves no focus. Neither does a greyed box, such as the bank on
    // a cash slip, since Qt gives no focus to a disabled widget.
    for (const auto& [name, widget] : fields)
        if (name == refusal.field && widget->isEnabled())
            widget->setFocus(Qt::OtherFocusReason);
}

} // namespace employees
