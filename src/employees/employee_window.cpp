/*
 * Builds and runs the dialog that lists employees and edits one at a time, passing reads and
 * writes to EmployeeStore. editMode_ carries the state: 0 with no entry open, 1 for a new
 * employee, 2 for one chosen from the list, whose version is then in chosenVersion_. Toolbar
 * clicks arrive in command and list moves in choose; employeeOnForm gathers the fields again for a
 * save. clearForm empties the form and rereads the list, so a finished save, delete or import
 * shows what is stored. It leaves editMode_ alone, so its callers set that themselves.
 */
#include "employees/employee_window.h"

#include "common/number_format.h"
#include "common/read_or.h"
#include "common/save_protocol.h"
#include "common/session.h"
#include "common/unsettled_write.h"
#include "platform/db/db.h"
#include "platform/prompter.h"
#include "ui/entry_layout.h"
#include "ui/enter_walk.h"
#include "ui/figure_boxes.h"
#include "ui/walk_progress.h"
#include "ui/widgets.h"

#include <QAction>
#include <QComboBox>
#include <QDateEdit>
#include <QEvent>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTableWidget>
#include <QToolBar>
#include <QVBoxLayout>

namespace employees {

namespace {

namespace EF = employee_field;

// The order matters: command switches on position plus one, so 保存 at index 3 is case 4, and the
// enableActions lists use the same numbers.
const QStringList kEmployeeCaptions = {QStringLiteral("添加"), QStringLiteral("导入"), QStringLiteral("删除"),
                               QStringLiteral("保存"), QStringLiteral("查询"), QStringLiteral("刷新"),
                               QStringLiteral("退出"), QStringLiteral("打印")};
// Same order as the first twelve columns of EmployeeStore::list(); loadList and choose go by
// position, so a column moved here must move there too.
const QStringList kEmployeeHeaders = {"员工编号", "姓名", "身份证", "部门", "电话", "住址", "到岗日期",
                              "工资类型", "基本工资", "欠款金额", "备注", "工地名称"};
const QList<int> kEmployeeTwips = {1500, 1500, 2300, 1800, 1500, 1800, 1800, 1200, 1500, 1800, 2000, 2000};

} // namespace

// The order of building counts at the end: clearForm uses the toolbar, the entry fields and the
// list, so it can run only once they exist. It also reads the list, so opening the window already
// queries the database.
EmployeeWindow::EmployeeWindow(platform::Db& db, platform::Prompter& prompter, const common::Session& session,
                               EmployeeWindowLinks links, QWidget* parent)
    : QDialog(parent), db_(db), prompter_(prompter), session_(session), links_(std::move(links)), store_(db, session)
{
    setObjectName(kName);
    setWindowTitle(QStringLiteral(" 员工登记"));
    unsettled_ = new common::UnsettledWrite(*this, prompter_, [this](const QString& number) { showStored(number); });
    common::UnsettledWrite::TypedEntry typed = common::typedEntryOf(*this);
    typed.asSaved = [this] { holdStoredAsSaved(); };
    unsettled_->keepsTyping(std::move(typed));
    toolbar_ = common::makeToolbar(QStringLiteral("TobarYG"), kEmployeeCaptions, [this](const QString& c) { command(c); });
    toolbar_->actions().at(4)->setVisible(false);   // 查询 has no action
    for (int i = 0; i < 10; ++i) {
        txt_[size_t(i)] = common::makeTextBox(QStringLiteral("TxtYG%1").arg(i));
        txt_[size_t(i)]->installEventFilter(this);
    }
    cmb_[0] = common::makeComboBox(QStringLiteral("Cmb0"));
    cmb_[1] = common::makeComboBox(QStringLiteral("Cmb1"), {QStringLiteral("月工资"), QStringLiteral("年工资"),
                                                          QStringLiteral("日工资")});
    for (QComboBox* combo : cmb_) {
        combo->setEditable(true);
        combo->installEventFilter(this);
    }
    txt_[0]->setAlignment(Qt::AlignCenter);
    txt_[6]->setAlignment(Qt::AlignRight);
    common::declareFigure(*txt_[6], {QStringLiteral("基本工资"), EF::kBaseWage, false, EmployeeStore::kBadBaseWage});
    // The site is not typed: its text comes from the chosen list row or through the pickSite link.
    txt_[9]->setReadOnly(true);
    picker_ = common::makeDatePicker(QStringLiteral("DTP"), txt_[5]);
    // Writes the picked day as ISO text, such as 2024-03-05, the form kBadDate asks for. The box
    // still takes typed text, so the date can also arrive unformed.
    connect(picker_, &QDateEdit::dateChanged, this,
            [this](const QDate& date) { txt_[5]->setText(date.toString(Qt::ISODate)); });
    auto* pickSite = common::makeButton(QStringLiteral("CmdLoad2"), QStringLiteral("..."));
    connect(pickSite, &QPushButton::clicked, this, [this] {
        if (links_.pickSite)
            links_.pickSite(*this);
    });

    auto* grid = new QGridLayout;
    // Each logical column takes three grid columns: label, field and an optional extra. So put(2,
    // 1, ...) sets its label in grid column 3 and its field in 4, leaving 5 for a button or
    // picker.
    const auto put = [grid](int row, int column, const char* label, QWidget* field, QWidget* extra = nullptr) {
        grid->addWidget(new QLabel(QString::fromUtf8(label)), row, column * 3);
        grid->addWidget(field, row, column * 3 + 1);
        if (extra)
            grid->addWidget(extra, row, column * 3 + 2);
    };
    put(0, 0, "员工编号", txt_[0]);
    put(0, 1, "姓名", txt_[1]);
    put(0, 2, "身份证号码", txt_[2]);
    put(1, 0, "部门：", cmb_[0]);
    put(1, 1, "电话", txt_[3]);
    put(1, 2, "住址", txt_[4]);
    put(2, 0, "到岗日期", txt_[5], picker_);
    put(2, 1, "工资类型", cmb_[1]);
    put(2, 2, "基本工资", txt_[6]);
    put(3, 0, "工地名称", txt_[9], pickSite);
    put(3, 1, "备注：", txt_[8]);
    txt_[7]->hide();   // the debt shows only in the list

    msf_ = common::makeListGrid(QStringLiteral("MSF"), kEmployeeHeaders, kEmployeeTwips);
    common::declareRecordList(*msf_);
    // The signal also comes when the current cell moves sideways within a row; the test keeps that
    // from refilling the form over typed text.
    connect(msf_, &QTableWidget::currentCellChanged, this, [this](int row, int, int previous, int) {
        if (row != previous)
            choose(row);
    });
    // Clicking the cell that is already current raises no currentCellChanged, so the click is
    // needed to open that row again.
    connect(msf_, &QTableWidget::cellClicked, this, [this](int row, int) { choose(row); });

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(toolbar_);
    auto* title = new QLabel(QStringLiteral("员工信息登记"));
    layout->addWidget(title);
    fields_ = common::makeEntryFields(grid);
    layout->addWidget(fields_);
    layout->addWidget(new QLabel(QStringLiteral("员工列表：")));
    layout->addWidget(msf_, 1);
    setTabOrder(txt_[1], txt_[2]);
    setTabOrder(txt_[2], cmb_[0]);
    setTabOrder(cmb_[0], txt_[3]);
    setTabOrder(txt_[3], txt_[4]);
    setTabOrder(txt_[4], txt_[5]);
    setTabOrder(txt_[5], cmb_[1]);
    setTabOrder(cmb_[1], txt_[6]);
    setTabOrder(txt_[6], txt_[8]);
    resize(1000, 600);
    common::installEnterWalk(this);
    clearForm();
    editMode_ = 0;
}

void EmployeeWindow::resizeEvent(QResizeEvent* event)
{
    QDialog::resizeEvent(event);
    common::centreOnScreen(*this);
}

bool EmployeeWindow::eventFilter(QObject* watched, QEvent* event)
{
    // A refused key is swallowed here, before the base wage box sees it.
    if (watched == txt_[6] && event->type() == QEvent::KeyPress) {
        const auto* key = static_cast<QKeyEvent*>(event);
        if (common::refuseFigureKey(prompter_, *txt_[6], *key, kDigitsOnly)) {
            return true;
        }
    }
    if ((event->type() == QEvent::FocusIn || event->type() == QEvent::FocusOut) && common::isUsersFocusMove(*event)) {
        const bool in = event->type() == QEvent::FocusIn;
        if (auto* field = qobject_cast<QWidget*>(watched))
            common::shadeForFocus(field, in);
        if (in && watched == cmb_[0]) {
            // The departments are read afresh each time the box gains focus. The typed text is
            // kept aside and put back, since replacing the items may change it; a failed read
            // falls back to an empty list.
            const QString text = cmb_[0]->currentText();
            common::replaceItems(cmb_[0], common::readOr([&] { return store_.departments(); }, QStringList()));
            cmb_[0]->setEditText(text);
        }
    }
    return QDialog::eventFilter(watched, event);
}

// 添加 and 刷新 would empty the form, so they first ask whether an unsettled save may be left. An
// unknown caption gives index -1, hence case 0, and does nothing.
void EmployeeWindow::command(const QString& caption)
{
    // A save not known yet stays the entry's: the steps that leave it ask.
    if ((caption == QStringLiteral("添加") || caption == QStringLiteral("刷新")) && !unsettled_->mayLeave(caption))
        return;
    switch (kEmployeeCaptions.indexOf(caption) + 1) {
    case 1: add(); break;
    case 2: import(); break;
    case 3: removeChosen(); break;
    case 4: save(); break;
    case 6: refresh(); break;
    case 7: reject(); break;
    case 8:
        if (links_.openStaffReport)
            links_.openStaffReport(*this);
        break;
    default: break;
    }
}

void EmployeeWindow::clearForm()
{
    for (QLineEdit* field : txt_)
        field->clear();
    for (QComboBox* combo : cmb_)
        combo->setEditText(QString());
    txt_[0]->setEnabled(false);
    common::openEntryFields(*fields_, false);
    chosenVersion_.clear();
    common::enableActions(toolbar_, {1, 2, 5, 6, 7, 8}, {3, 4});
    loadList();
}

void EmployeeWindow::loadList()
{
    // Without the blocker, emptying and refilling the table could raise currentCellChanged and run
    // choose on rows whose items are not set yet.
    const QSignalBlocker quiet(msf_);
    msf_->setRowCount(0);
    // The table is already empty at this point, so a failed read leaves no stale rows to choose
    // from.
    const std::optional<platform::Rows> read = common::readListOrTell(prompter_, [&] { return store_.list(); });
    if (!read)
        return;
    const platform::Rows& rows = *read;
    msf_->setRowCount(rows.size());
    for (int r = 0; r < rows.size(); ++r) {
        for (int c = 0; c < EmployeeStore::kVersionColumn; ++c)
            msf_->setItem(r, c, new QTableWidgetItem(common::fieldText(rows.at(r, c))));
        // The version travels with its row through any header sort.
        msf_->item(r, 0)->setData(Qt::UserRole, rows.at(r, EmployeeStore::kVersionColumn));
    }
    // With no current row, the next pick counts as a change of row, even when it is the first one.
    msf_->setCurrentCell(-1, -1);
}

// Fills the form from the list's cells, without reading the store again, and opens it for a change
// in mode 2.
void EmployeeWindow::choose(int row)
{
    if (row < 0 || row >= msf_->rowCount())
        return;
    // Choosing the row whose number is already on the form is not leaving the entry, so only a
    // different number asks.
    if (common::cellText(msf_, row, 0) != platform::trimmedText(txt_[0]->text())
        && !unsettled_->mayLeave(common::kOpenAnotherEntryStep))
        return;
    // Maps list column to text box; negative entries have none. Column 8 (基本工资) goes to txt_[6],
    // while columns 3 and 7 go to the combo boxes below and column 9, the debt, is not copied.
    const int fields[] = {0, 1, 2, -1, 3, 4, 5, -2, 6, -3, 8, 9};
    for (int c = 0; c < 12; ++c) {
        if (fields[c] >= 0)
            txt_[size_t(fields[c])]->setText(common::cellText(msf_, row, c));
    }
    cmb_[0]->setEditText(common::cellText(msf_, row, 3));
    cmb_[1]->setEditText(common::cellText(msf_, row, 7));
    // The version is taken from the same row as the fields, so a save or delete names the employee
    // exactly as he was shown.
    chosenVersion_ = msf_->item(row, 0)->data(Qt::UserRole).toString();
    // In a change the number is what remove passes to the store to find him, so its box is
    // switched off.
    txt_[0]->setEnabled(false);
    common::openEntryFields(*fields_, true);
    common::enableActions(toolbar_, {1, 2, 3, 4, 6}, {});
    editMode_ = 2;
}

void EmployeeWindow::add()
{
    editMode_ = 1;
    // Must come before the number is proposed, because it empties the boxes and switches the
    // number box off.
    clearForm();
    editMode_ = 1;
    txt_[0]->setText(common::previewNumberOrTell(prompter_, [this] { return store_.previewNumber(); }));
    common::enableActions(toolbar_, {4, 6}, {1, 2, 3});
    txt_[0]->setEnabled(true);
    common::openEntryFields(*fields_, true);
    txt_[1]->setFocus(Qt::OtherFocusReason);
}

Employee EmployeeWindow::employeeOnForm() const
{
    Employee e;
    e.number = txt_[0]->text();
    e.name = txt_[1]->text();
    e.idCard = txt_[2]->text();
    e.department = cmb_[0]->currentText();
    e.phone = txt_[3]->text();
    e.address = txt_[4]->text();
    e.arrival = txt_[5]->text();
    e.wageType = cmb_[1]->currentText();
    e.baseWage = txt_[6]->text();
    e.remark = txt_[8]->text();
    e.site = txt_[9]->text();
    // The empty version is what makes the store treat the entry as a new employee, so a version
    // left from an earlier choice must not slip in.
    e.version = editMode_ == 2 ? chosenVersion_ : QString();
    return e;
}

// A field name that matches none of these, such as an empty one, leaves the focus where it is.
void EmployeeWindow::focusField(const QString& field)
{
    const std::pair<QString, QWidget*> fields[] = {
        {EF::kNumber, txt_[0]},  {EF::kName, txt_[1]},      {EF::kIdCard, txt_[2]},  {EF::kDepartment, cmb_[0]},
        {EF::kPhone, txt_[3]},   {EF::kAddress, txt_[4]},   {EF::kArrival, txt_[5]}, {EF::kWageType, cmb_[1]},
        {EF::kBaseWage, txt_[6]}, {EF::kRemark, txt_[8]},   {EF::kSite, txt_[9]}};
    for (const auto& [name, widget] : fields)
        if (name == field)
            widget->setFocus(Qt::OtherFocusReason);
}

// Takes one copy of the form and uses it for the check, for each attempt with the user's answers
// and for the notice afterwards. If nothing was saved, the form and mode stay as they are for
// correction.
void EmployeeWindow::save()
{
    if (editMode_ != 1 && editMode_ != 2)
        return;
    const Employee e = employeeOnForm();
    const common::SaveOutcome outcome =
        common::runSave(*this, prompter_, {common::figuresFirst(*this, [&] { return EmployeeStore::check(e); }),
                                    [&](const common::Answers& answers) { return store_.save(e, answers); }, {}, {},
                                    [this] { return common::entryPrint(*this); }});
    if (!outcome.saved()) {
        focusField(outcome.refusal.field);
        return;
    }
    // Has to run before showSaved, which sets editMode_ to 0; only a new entry has a previewed
    // number to pass on.
    common::finishSave(
        prompter_, outcome,
        {.waitingNotice = {}, .previewedNumber = editMode_ == 1 ? platform::trimmedText(e.number) : QString()});
    showSaved();
}

// The form is emptied, and another employee may be added at once.
void EmployeeWindow::showSaved()
{
    editMode_ = 0;
    clearForm();
    if (prompter_.confirm(kAskNext))
        add();
}

// A save whose answer was lost, found stored: the form shows that employee,
// as the list reads him now, for the next save to change him. One stored
// without a number goes on as after any save.
void EmployeeWindow::showStored(const QString& number)
{
    if (number.isEmpty()) {
        showSaved();
        return;
    }
    editMode_ = 0;
    clearForm();
    for (int row = 0; row < msf_->rowCount(); ++row)
        if (common::cellText(msf_, row, 0) == number) {
            // Moving the current cell already reaches choose through the signal when the row
            // changes; the direct call covers the case where it does not.
            msf_->setCurrentCell(row, 0);
            choose(row);
            return;
        }
}

// Shown, nothing typed put back over it: the employee stays on the form as
// a save leaves the window, the form closed and 添加 on.
void EmployeeWindow::holdStoredAsSaved()
{
    // Mode 2 means choose really opened the employee; if he was not found in the list, there is
    // nothing to hold.
    if (editMode_ != 2)
        return;
    editMode_ = 0;
    // The fields keep their text, but with the version gone and mode 0, save and removeChosen do
    // nothing until a row is chosen again.
    chosenVersion_.clear();
    common::openEntryFields(*fields_, false);
    common::enableActions(toolbar_, {1, 2, 5, 6, 7, 8}, {3, 4});
    common::markEntryUnchanged(*this);
}

void EmployeeWindow::removeChosen()
{
    // Remembered now, because clearForm reloads the list and leaves no current row.
    const int row = msf_->currentRow();
    if (editMode_ != 2 || row < 0 || !prompter_.confirm(kAskDelete))
        return;
    const common::WriteOutcome outcome = store_.remove(txt_[0]->text(), chosenVersion_);
    if (!outcome.ok) {
        common::tellRefusal(prompter_, outcome.refusal);
        return;
    }
    editMode_ = 0;
    clearForm();
    if (msf_->rowCount() == 0)
        return;
    // The row that moved up into the gap is chosen next, or the new last one. Deleting row 4 of 0
    // to 4 leaves four rows, so min(4, 3) gives 3.
    const int next = std::min(row, msf_->rowCount() - 1);
    msf_->setCurrentCell(next, 0);
    choose(next);
}

void EmployeeWindow::refresh()
{
    editMode_ = 0;
    clearForm();
    common::enableActions(toolbar_, {1, 4, 5, 6}, {2, 3});
}

void EmployeeWindow::import()
{
    // No link and a dialog closed without a file both give an empty path, and the form stays
    // untouched.
    const QString path = links_.chooseImportFile ? links_.chooseImportFile(*this) : QString();
    if (path.isEmpty())
        return;
    common::SaveOutcome outcome;
    // The outcome is filled inside the callback, so it is looked at only when readWithProgress
    // returns true.
    if (!common::readWithProgress(this, [&](const common::Progress& progress) {
            outcome = store_.importWorkbook(path, progress);
        }))
        return;
    if (outcome.saved())
        prompter_.inform(QString(), kImported);
    else
        common::tellRefusal(prompter_, outcome.refusal);
    // Reached after a refusal as well as a success: either way the form is emptied and the list
    // reread.
    editMode_ = 0;
    clearForm();
}

} // namespace employees
