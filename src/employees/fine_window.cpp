/*
 * Puts the fine slip, its query panel and its result list on the shared document window, and
 * leaves the rules and the database writes to the fine store. The base window drives the work
 * through the overridden methods: it clears, starts or loads a slip, checks and saves it, deletes
 * or prints it. Loading copies a stored fine into the boxes, and saving gathers the boxes back
 * into one record. The version handed over at loading comes back with a save or deletion, so the
 * store can tell an outdated screen. Entering certain boxes refills them from what stands in the
 * ones before.
 */
#include "employees/fine_window.h"

#include "employees/person_choice.h"

#include "common/chinese_amount.h"
#include "common/number_format.h"
#include "common/save_protocol.h"
#include "common/read_or.h"
#include "common/session.h"
#include "platform/db/db.h"
#include "platform/prompter.h"
#include "ui/date_pick.h"
#include "ui/entry_layout.h"
#include "ui/figure_boxes.h"
#include "ui/widgets.h"
#include "common/text_checks.h"

#include <algorithm>
#include <QComboBox>
#include <QDateEdit>
#include <QEvent>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTableWidget>
#include <QVBoxLayout>

namespace employees {

namespace {

using DC = common::DocumentCommand;
namespace FF = fine_field;

// Shared by the slip and the query panel. The slip's box cannot be typed into, so a way found
// there is one of these two or empty.
const QStringList kFineWays = {kCashNow, kFromPay};

// Runs while the base class is being constructed, before any member of the window exists, so it
// may use only constants.
common::DocumentDeclaration fineDeclaration()
{
    common::DocumentDeclaration d;
    d.name = FineWindow::kName;
    d.caption = QStringLiteral("罚款单");
    d.size = QSize(1000, 560);
    d.toolbar = common::standardToolbar({DC::Find, DC::Add, DC::Delete, DC::Save, DC::Print, DC::Reset, DC::Calculator, DC::Exit});
    d.resultsCaption = QStringLiteral("查询结果");
    d.states.opened = {DC::Find, DC::Add, DC::Print};
    // The order must follow the columns the store's query returns after the leading 序号.
    d.listHeaders = {"序号",     "编号",     "工地名称", "部门",      "姓名",      "备注",      "罚款金额",
                     "大写",     "付款方式", "日期",     "经办制单人", "审核状态", "审核人",    "审核日期",
                     "审核意见", "审核状态2", "审核人2", "审核日期2", "审核意见2", "状态",      "级别"};
    d.listWidths = {1000, 1800, 1900, 1500, 1500, 1500, 3500, 2500, 2000, 2000};
    // Counted from 0: column 0 is 序号, so 1 is 编号, the value by which a listed fine is opened.
    d.numberColumn = 1;
    d.listNote = QStringLiteral("注意：用鼠标双击想要查看的单据，系统将自动显示单据的明细");
    d.printOffer = FineWindow::kPrintOffer;
    d.waitingNotice = FineWindow::kWaitingNotice;
    return d;
}

} // namespace

// The store keeps references to the database and the session, so both must outlive the window.
// Both panels are built in the body, because building them already reads the server's date and
// uses the prompter held by the base.
FineWindow::FineWindow(platform::Db& db, platform::Prompter& prompter, const common::Session& session,
                       FineWindowLinks links, QWidget* parent)
    : DocumentWindow(prompter, fineDeclaration(), parent), db_(db), session_(session), links_(std::move(links)),
      store_(db, session)
{
    setListConditions(buildQueryPanel());
    install(buildEntryPanel());
}

QWidget* FineWindow::buildEntryPanel()
{
    auto* panel = new QGroupBox(QStringLiteral("罚款单"));
    panel->setObjectName(QStringLiteral("Picture10"));
    // The index is the only link between a box and its meaning, here and in all methods below.
    // Text boxes 0 to 4 are number, reason, amount, capitals and date; combos 0 to 4 are site,
    // department, person, way and maker. Moving one means changing loading, gathering, refilling
    // and the focus table together.
    for (int i = 0; i < 5; ++i) {
        txt_[size_t(i)] = common::makeTextBox(QStringLiteral("Txt%1").arg(i));
        cmb_[size_t(i)] = common::makeEditableCombo(QStringLiteral("Cmb%1").arg(i), i == 3 ? kFineWays : QStringList());
        // Without the filter a box would get neither its focus shading nor its refill on entry.
        txt_[size_t(i)]->installEventFilter(this);
        cmb_[size_t(i)]->installEventFilter(this);
    }
    cmb_[3]->setEditable(false);
    // The maker is the logged-in user: the store writes him, whatever is shown.
    cmb_[4]->setEnabled(false);
    common::showCapitalsOf(txt_[2], txt_[3], prompter());
    common::declareFigure(*txt_[2], {QStringLiteral("罚款金额"), fine_field::kAmount, false, FineStore::kAmountNotANumber});
    auto* pickSite = common::makeButton(QStringLiteral("CmdLoad"), QStringLiteral("..."));
    const auto pickEntrySite = [this] {
        if (links_.pickSite)
            links_.pickSite(*this);
    };
    connect(pickSite, &QPushButton::clicked, this, pickEntrySite);
    // The arrow of the site box opens the same picker as the button beside it; when no picker is
    // linked, both do nothing.
    common::openPickerFromArrow(cmb_[0], pickEntrySite);
    auto* pickDay = common::makeButton(QStringLiteral("Command10"), QStringLiteral("..."));
    connect(pickDay, &QPushButton::clicked, this, [this] { pickDate(); });

    auto* grid = new QGridLayout;
    common::putField(grid, 0, 0, "工地名称", common::besideButton(cmb_[0], pickSite));
    common::putField(grid, 0, 1, "编号：", txt_[0]);
    common::putField(grid, 1, 0, "部门：", cmb_[1]);
    common::putField(grid, 1, 1, "被罚款人：", cmb_[2]);
    common::putField(grid, 2, 0, "罚款事由：", txt_[1]);
    common::putField(grid, 3, 0, "罚款金额：", txt_[2]);
    common::putField(grid, 3, 1, "大写：", txt_[3]);
    common::putField(grid, 4, 0, "罚款支付方式：", cmb_[3]);
    common::putField(grid, 4, 1, "罚款日期：", common::besideButton(txt_[4], pickDay));
    common::putField(grid, 5, 1, "经办制单人：", cmb_[4]);
    auto* layout = new QVBoxLayout(panel);
    layout->addLayout(grid);
    layout->addWidget(reviewPanel());
    layout->addStretch();
    // Each call links one pair, so the second box of a call must be the first of the next. The
    // order also serves the lists: site comes before department and department before person,
    // because each list is read from the boxes already filled.
    setTabOrder(cmb_[0], cmb_[1]);
    setTabOrder(cmb_[1], cmb_[2]);
    setTabOrder(cmb_[2], txt_[1]);
    setTabOrder(txt_[1], txt_[2]);
    setTabOrder(txt_[2], txt_[3]);
    setTabOrder(txt_[3], cmb_[3]);
    setTabOrder(cmb_[3], txt_[4]);
    return panel;
}

QWidget* FineWindow::buildQueryPanel()
{
    // The order of the conditions fixes the combo indexes used elsewhere: site is 0, then
    // department 1, person 2, way 3 and maker 4. A condition inserted in the middle would shift
    // those after it. Passing this window as the filter brings the panel's focus events to
    // eventFilter as well.
    const common::QueryPanel made = common::buildQueryPanel(
        {.objectName = QStringLiteral("FineQuery"),
         .conditions = {{QStringLiteral("部门"), {}},
                        {QStringLiteral("被罚款人："), {}},
                        {QStringLiteral("罚款支付方式："), kFineWays},
                        {QStringLiteral("经办制单人："), {}}},
         .perRow = 3,
         .runColumn = 7,
         .today = db_.serverToday(),
         .filter = this,
         .pickSite = [this] { if (links_.pickSearchSite) links_.pickSearchSite(*this); },
         .run = [this] { runQuery(); }});
    // The copy does not check the room in the target, which must hold the site and each declared
    // condition.
    std::copy(made.conditions.begin(), made.conditions.end(), cmbFind_.begin());
    txtFind_ = {made.from, made.to};
    queryPanel_ = made.panel;
    return queryPanel_;
}

bool FineWindow::eventFilter(QObject* watched, QEvent* event)
{
    // A key refused for the amount is swallowed here by returning true, so it does not reach the
    // box. The store's check tests the amount again before a save.
    if (watched == txt_[2] && event->type() == QEvent::KeyPress) {
        if (common::refuseFigureKey(prompter(), *txt_[2], *static_cast<QKeyEvent*>(event), kDigitsOnly)) {
            return true;
        }
    }
    // Only focus moves made by the user count, so other focus changes neither shade a box nor read
    // the lists again. Leaving a box just removes the shading; the refill belongs to entering.
    if ((event->type() == QEvent::FocusIn || event->type() == QEvent::FocusOut) && common::isUsersFocusMove(*event)) {
        const bool in = event->type() == QEvent::FocusIn;
        if (auto* field = qobject_cast<QWidget*>(watched); field && field != listGrid())
            common::shadeForFocus(field, in);
        if (in)
            refillOnFocus(watched);
    }
    return DocumentWindow::eventFilter(watched, event);
}

// The lists follow the site and department typed above them.
void FineWindow::refillOnFocus(QObject* watched)
{
    // Serves both the slip and the query panel. With a blank site the list is still filled, from a
    // read without a site, and then the user is told that the site is missing. An empty list
    // stands in when the read fails, and the text already in the box is kept.
    const auto departmentsOf = [this](QComboBox* site, QComboBox* into) {
        if (common::isBlank(site->currentText())) {
            common::refillKeepingText(into, common::readOr([&] { return store_.departments({}); }, QStringList()));
            prompter().tell(kNoSite);
            return;
        }
        common::refillKeepingText(into, common::readOr([&] { return store_.departments(site->currentText()); }, QStringList()));
    };
    if (watched == cmb_[1])
        departmentsOf(cmb_[0], cmb_[1]);
    else if (watched == cmb_[2])
        // Namesakes are offered with their numbers, and the one chosen is fined by his.
        offerPeople(*cmb_[2], common::readOr([&] { return store_.people(cmb_[0]->currentText(), cmb_[1]->currentText()); },
                                             std::vector<ChosenPerson>()));
    else if (watched == cmbFind_[1])
        departmentsOf(cmbFind_[0], cmbFind_[1]);
    else if (watched == cmbFind_[2] || watched == cmbFind_[4])
        common::refillKeepingText(static_cast<QComboBox*>(watched),
               common::readOr([&] { return store_.peopleInScope(cmbFind_[1]->currentText()); }, QStringList()));
    else if (watched == txt_[3])
        txt_[3]->setText(common::AmountInChineseCapitals(platform::trimmedText(txt_[2]->text()), prompter())
                         + QStringLiteral("元整"));
}

void FineWindow::pickDate()
{
    common::pickDateInto(prompter(), db_.serverToday(), this, *txt_[4]);
}

void FineWindow::clearDocument()
{
    // A print after this point no longer counts as following a save.
    justSaved_ = false;
    for (QLineEdit* field : txt_)
        field->clear();
    for (QComboBox* combo : cmb_)
        combo->setEditText(QString());
    // The way box is not editable, so setEditText leaves it unchanged; index -1 is what empties
    // it.
    cmb_[3]->setCurrentIndex(-1);
    // Undoes the locking done by loadDocument. The number stays read-only: it can be selected and
    // copied but not typed.
    txt_[0]->setEnabled(true);
    txt_[0]->setReadOnly(true);
    cmb_[3]->setEnabled(true);
}

void FineWindow::startDocument()
{
    // The day comes from the server, so a wrong clock on the workstation does not matter. ISO form
    // gives, for example, 2024-03-05.
    txt_[4]->setText(db_.serverToday().toString(Qt::ISODate));
    // Only a preview: the save draws the real number, and saveDocument then puts that one into the
    // box.
    txt_[0]->setText(previewNumber([this] { return store_.previewNumber(); }));
    cmb_[4]->setEditText(session_.personName);
    cmb_[0]->setFocus(Qt::OtherFocusReason);
}

void FineWindow::findDocuments()
{
    for (QComboBox* combo : cmbFind_)
        combo->setEditText(QString());
    // Index -1 leaves no way chosen, so the next query is not narrowed by it.
    cmbFind_[3]->setCurrentIndex(-1);
    cmbFind_[3]->setEditText(QString());
    for (QLineEdit* date : txtFind_)
        date->clear();
    showList();
}

void FineWindow::runQuery()
{
    FineQuery q;
    q.site = cmbFind_[0]->currentText();
    q.department = cmbFind_[1]->currentText();
    q.person = cmbFind_[2]->currentText();
    q.way = cmbFind_[3]->currentText();
    q.maker = cmbFind_[4]->currentText();
    // A blank box gives an invalid date, which the store takes as an open end. With 2024-03-01
    // here and nothing in the second box, the query covers 1 March and all later days.
    q.from = QDate::fromString(platform::trimmedText(txtFind_[0]->text()), Qt::ISODate);
    q.to = QDate::fromString(platform::trimmedText(txtFind_[1]->text()), Qt::ISODate);
    showQueried([&] { return store_.query(q); }, kNothingFound);
}

std::optional<common::ShownDocument> FineWindow::loadDocument(const QString& number)
{
    // Nothing on the panel is touched until the read has succeeded, so a fine that is gone leaves
    // the boxes as they were.
    const std::optional<ShownFine> shown = store_.shown(number);
    if (!shown) {
        prompter().tell(common::kStaleDocument);
        return std::nullopt;
    }
    const Fine& f = shown->fine;
    txt_[0]->setText(f.number);
    txt_[1]->setText(f.reason);
    txt_[2]->setText(f.amount);
    txt_[3]->setText(f.capitals);
    txt_[4]->setText(f.date);
    cmb_[0]->setEditText(f.site);
    cmb_[1]->setEditText(f.department);
    cmb_[2]->setEditText(f.person);
    // findText gives -1 for a way outside the list, and the box then shows nothing.
    cmb_[3]->setCurrentIndex(cmb_[3]->findText(f.way));
    cmb_[4]->setEditText(f.maker);
    // A saved fine keeps its number and its payment way.
    txt_[0]->setEnabled(false);
    cmb_[3]->setEnabled(false);
    common::ShownDocument document;
    document.rights.canChange = shown->canChange;
    document.rights.canPrint = shown->canPrint;
    document.review = {shown->level, shown->frameState, shown->reviewer, shown->reviewDate, shown->opinion};
    // The panel gets levels 0 to 2 as stored and anything higher as 0; a stored 3 arrives as 0,
    // while the state text still comes from the store.
    if (shown->level > 2)
        document.review.level = 0;
    document.version = f.version;
    return document;
}

Fine FineWindow::fineOnPanel() const
{
    Fine f;
    // Number and version come from the base window, not from the number box, which holds a mere
    // preview on a new fine.
    f.number = shownNumber();
    f.version = shownVersion().toString();
    f.site = cmb_[0]->currentText();
    f.department = cmb_[1]->currentText();
    // Where namesakes were offered, the choice carries the employee number as well as the name;
    // with an empty number the store finds the person by department and name.
    const ChosenPerson person = chosenPerson(*cmb_[2]);
    f.person = person.name;
    f.employee = person.number;
    f.reason = txt_[1]->text();
    f.amount = txt_[2]->text();
    f.capitals = txt_[3]->text();
    f.way = cmb_[3]->currentText();
    f.date = txt_[4]->text();
    f.maker = cmb_[4]->currentText();
    return f;
}

std::optional<common::Refusal> FineWindow::checkEntry()
{
    // The check is static and sees only the gathered fields, in the same form in which
    // saveDocument hands them over.
    return FineStore::check(fineOnPanel());
}

common::SaveOutcome FineWindow::saveDocument(const common::Answers&)
{
    const common::SaveOutcome outcome = store_.save(fineOnPanel());
    if (outcome.saved())
        txt_[0]->setText(outcome.number);
    // Set on failure too, so a refused save clears the mark of an earlier one.
    justSaved_ = outcome.saved();
    return outcome;
}

common::WriteOutcome FineWindow::deleteDocument(const QString& number, const QVariant& version)
{
    return store_.remove(number, version.toString());
}

void FineWindow::printDocument(const QString& number)
{
    // The mark is read and cleared before anything else, so it serves one print only. The first
    // print after a save passes false as the third argument, and a second print of the same fine
    // passes true.
    const bool afterSave = justSaved_;
    justSaved_ = false;
    if (common::isBlank(number)) {
        prompter().tell(kNoData);
        return;
    }
    if (links_.printVoucher)
        links_.printVoucher(*this, number, !afterSave, printOutput_);
}

void FineWindow::focusProblem(const common::Refusal& refusal)
{
    // Ties the field names used in refusals to the boxes. Disabled boxes are passed over: a
    // refusal about the maker, or about the way of a loaded fine, leaves the focus where it is, as
    // does a name not listed here.
    const std::pair<QString, QWidget*> fields[] = {
        {FF::kNumber, txt_[0]},     {FF::kReason, txt_[1]},  {FF::kAmount, txt_[2]},  {FF::kCapitals, txt_[3]},
        {FF::kDate, txt_[4]},       {FF::kSite, cmb_[0]},    {FF::kDepartment, cmb_[1]}, {FF::kPerson, cmb_[2]},
        {FF::kWay, cmb_[3]},        {FF::kMaker, cmb_[4]}};
    for (const auto& [name, widget] : fields)
        if (name == refusal.field && widget->isEnabled())
            widget->setFocus(Qt::OtherFocusReason);
}

} // namespace employees
