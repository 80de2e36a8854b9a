#include "materials/borrow_return_window.h"

#include "common/messages.h"
#include "common/number_format.h"
#include "common/read_or.h"
#include "common/save_protocol.h"
#include "common/session.h"
#include "common/unsettled_write.h"
#include "materials/borrow_store.h"
#include "platform/db/db.h"
#include "platform/prompter.h"
#include "ui/date_dialog.h"
#include "ui/date_pick.h"
#include "ui/enter_walk.h"
#include "ui/figure_boxes.h"
#include "ui/grid_helper.h"
#include "ui/header_fields.h"
#include "ui/paper_choice_dialog.h"
#include "ui/widgets.h"
#include "ui/window_registry.h"
#include "common/text_checks.h"

#include <QAction>
#include <QComboBox>
#include <QEvent>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSignalBlocker>
#include <QTableWidget>
#include <QToolBar>
#include <QVBoxLayout>
#include <cmath>

namespace materials {

namespace {

using Back = BorrowReturnWindow;

// Which box shows each list column: Txt<n> or Cmb<n>; 已还数量 has no box.
struct ReturnBox {
    bool textBox;
    int index;
};
constexpr ReturnBox kReturnBoxes[Back::kColumnCount] = {
    {true, -1},                                          // 序号
    {true, 0},  {true, 1},  {false, 0}, {false, 1},      // 编号, 日期, 品名, 规格
    {true, 2},  {false, 5}, {true, 4},  {false, 2},      // 未还数量, 借用人, 制单人, 归还标志
    {true, 5},  {false, 3}, {false, 4}, {false, 6},      // 备注, 工地名称, 归还部门, 归还人
    {true, 3},  {false, 7}, {true, 6},  {true, 7},       // 归还日期, 单位, 库房名称, 类别
};

// Toolbar positions.
enum ReturnTool { kFindLoans = 1, kReturnLoan, kPrintReturn };

// The refusals' field names, by the list column of their box.
constexpr std::pair<const char*, int> kReturnRefusalFields[] = {
    {"quantity", Back::kColOutstanding}, {"flag", Back::kColFlag},         {"returnedBy", Back::kColReturnedBy},
    {"returnDate", Back::kColReturnDate}, {"remark", Back::kColRemark},
};

} // namespace

BorrowReturnWindow::BorrowReturnWindow(platform::Db& db, platform::Prompter& prompter, const common::Session& session,
                                       BorrowReturnLinks links, QWidget* parent, common::PrinterProbe printerProbe)
    : QDialog(parent)
    , db_(db)
    , prompter_(prompter)
    , session_(session)
    , store_(db, session)
    , links_(std::move(links))
    , printerProbe_(std::move(printerProbe))
{
    setObjectName(kName);
    setWindowTitle(kCaption);
    resize(1100, 720);
    toolbar_ = common::makeToolbar(QStringLiteral("Toolbar1"), {"查找", "归还", "打印", "重置", "计算器", "退出"},
                                   [this](const QString& caption) { command(caption); });
    for (int i = 0; i < 8; ++i) {
        txt_[i] = common::makeTextBox(QStringLiteral("Txt%1").arg(i));
        txt_[i]->installEventFilter(this);
        cmb_[i] = common::makeComboBox(QStringLiteral("Cmb%1").arg(i));
        cmb_[i]->installEventFilter(this);
    }
    // A return changes only what comes back, the flag, who returned it,
    // when and the remark; the rest shows the loan as lent.
    for (int i : {0, 1, 4, 6, 7})
        txt_[i]->setReadOnly(true);
    for (int i : {0, 1, 3, 4, 5, 7})
        cmb_[i]->setEnabled(false);
    cmb_[2]->setEditable(false);
    common::replaceItems(cmb_[2], {kLoanOpen, kLoanClosed});
    txt_[5]->setMaxLength(100);
    common::declareFigure(*txt_[2], {QStringLiteral("数量"), QStringLiteral("quantity")});
    connect(txt_[2], &QLineEdit::textEdited, this, &BorrowReturnWindow::proposeFlag);
    dateButton_ = common::makeButton(QStringLiteral("Command11"), QStringLiteral("…"));
    connect(dateButton_, &QPushButton::clicked, this, [this] {
        common::pickDateInto(prompter_, db_.serverToday(), this, *txt_[3]);
    });

    struct Place {
        const char* caption;
        int column;
    };
    const Place places[][4] = {
        {{"品名", kColName}, {"规格", kColSpec}, {"单位", kColUnit}, {"数量", kColOutstanding}},
        {{"工地名称", kColSite}, {"归还部门", kColDepartment}, {"借用人", kColPerson}, {"制单人", kColMaker}},
        {{"归还标志", kColFlag}, {"归还人", kColReturnedBy}, {"归还日期", kColReturnDate}, {"库房名称", kColStore}},
    };
    auto* rows = new QGridLayout;
    rows->addWidget(new QLabel(QStringLiteral("机器编号：")), 0, 0);
    rows->addWidget(txt_[0], 0, 1);
    rows->addWidget(new QLabel(QStringLiteral("借用日期：")), 0, 2);
    rows->addWidget(txt_[1], 0, 3);
    for (int r = 0; r < 3; ++r)
        for (int c = 0; c < 4; ++c) {
            rows->addWidget(new QLabel(QString::fromUtf8(places[r][c].caption)), r + 1, c * 2);
            QWidget* field = fieldOf(places[r][c].column);
            if (places[r][c].column == kColReturnDate) {
                auto* withButton = new QHBoxLayout;
                withButton->setSpacing(0);
                withButton->addWidget(field, 1);
                withButton->addWidget(dateButton_);
                rows->addLayout(withButton, r + 1, c * 2 + 1);
            } else {
                rows->addWidget(field, r + 1, c * 2 + 1);
            }
        }
    rows->addWidget(new QLabel(QStringLiteral("材料类别")), 4, 0);
    rows->addWidget(txt_[7], 4, 1);
    rows->addWidget(new QLabel(QStringLiteral("备注：")), 5, 0);
    rows->addWidget(txt_[5], 5, 1, 1, 7);

    grid_ = common::makeListGrid(QStringLiteral("MSH"),
                                 {"序号", "编号", "日期", "品名", "规格", "数量", "借用人", "制单人", "归还标志", "备注",
                                  "工地名称", "归还部门", "归还人", "归还日期", "单位", "库房名称", "类别"},
                                 {1000, 1300, 1400, 1000, 1000, 1400, 1400, 1300, 1300, 1300, 1500, 2000, 1500, 2000,
                                  1500, 1500, 1500});
    common::attachGridBehaviour(grid_, common::GridBehaviours(common::GridBehaviour::SortOnHeaderClick) |
                                           common::GridBehaviour::WheelByRow);
    common::declareRecordList(*grid_);
    connect(grid_, &QTableWidget::cellClicked, this, [this](int row, int) { selectRow(row); });
    connect(grid_, &QTableWidget::currentCellChanged, this, [this](int row, int, int previous, int) {
        if (row != previous)
            selectRow(row);
    });

    auto* title = new QLabel(QStringLiteral("<b>归还登记</b>"));
    title->setAlignment(Qt::AlignCenter);
    auto* note = new QLabel(
        QStringLiteral("注：如果一次没有还清，则‘归还标志’仍然选择为‘未还’;借用管理只限于零星材料"));
    note->setObjectName(QStringLiteral("Label20"));
    auto* listCaption = new QLabel(QStringLiteral("未还列表(归还时在此列表中选择要归还的物品)"));
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(toolbar_);
    layout->addWidget(title);
    layout->addLayout(rows);
    layout->addWidget(note);
    layout->addWidget(listCaption);
    layout->addWidget(grid_, 1);
    common::keepCentredOnScreen(*this);
    common::installEnterWalk(this);
    // Found booked after all: the loan goes from the list as after a return.
    unsettled_ = new common::UnsettledWrite(*this, prompter_, [this](const QString& number) { showReturned(number); });
    // A booked return is no entry this window shows again: what was typed
    // after its save went out is told not kept, never dropped unsaid.
    common::UnsettledWrite::TypedEntry typed = common::typedEntryOf(*this);
    typed.takesChange = [] { return false; };
    unsettled_->keepsTyping(std::move(typed));
    reload();
}

BorrowReturnWindow::~BorrowReturnWindow() = default;

QWidget* BorrowReturnWindow::fieldOf(int column) const
{
    const ReturnBox f = kReturnBoxes[column];
    return f.textBox ? static_cast<QWidget*>(txt_[f.index]) : static_cast<QWidget*>(cmb_[f.index]);
}

void BorrowReturnWindow::setText(int column, const QString& text)
{
    const ReturnBox f = kReturnBoxes[column];
    if (f.textBox)
        txt_[f.index]->setText(text);
    else if (cmb_[f.index]->isEditable())
        cmb_[f.index]->setEditText(text);
    else
        cmb_[f.index]->setCurrentIndex(cmb_[f.index]->findText(text));
}

bool BorrowReturnWindow::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() == QEvent::FocusIn || event->type() == QEvent::FocusOut)
        if (auto* control = qobject_cast<QWidget*>(watched))
            common::shadeForFocus(control, event->type() == QEvent::FocusIn);
    if (watched == txt_[2]) {
        if (event->type() == QEvent::FocusIn && common::isUsersFocusMove(*event)
            && (common::isBlank(cmb_[0]->currentText()) || common::isBlank(cmb_[1]->currentText())))
            prompter_.tell(kNeedsMaterial);
        // What is still out is proposed: typing replaces it.
        if (event->type() == QEvent::FocusIn && common::isUsersFocusMove(*event))
            common::selectForTyping(*txt_[2]);
        if (event->type() == QEvent::KeyPress && common::refuseFigureKey(prompter_, *txt_[2], *static_cast<QKeyEvent*>(event), kDigitsOnly)) {
            return true;
        }
    }
    return QDialog::eventFilter(watched, event);
}

void BorrowReturnWindow::command(const QString& caption)
{
    if (caption == QStringLiteral("查找")) {
        if (!links_.findLoans)
            return prompter_.tell(app::WindowRegistry::kNotAvailable);
        links_.findLoans(*this, *this);
    } else if (caption == QStringLiteral("归还")) {
        returnLoan();
    } else if (caption == QStringLiteral("打印")) {
        print();
    } else if (caption == QStringLiteral("重置")) {
        // A return not known yet stays the entry's: asked about, never dropped.
        if (unsettled_->mayLeave(caption))
            reload();
    } else if (caption == QStringLiteral("计算器")) {
        if (!common::openCalculator())
            prompter_.tell(common::kNoCalculator);
    } else if (caption == QStringLiteral("退出")) {
        reject();
    }
}

void BorrowReturnWindow::enableCommands(bool returnable)
{
    // What a return changes takes input only while a loan is chosen: typed
    // with none, it would go nowhere.
    for (int i : {2, 3, 5})
        txt_[i]->setReadOnly(!returnable);
    for (int i : {2, 6})
        cmb_[i]->setEnabled(returnable);
    dateButton_->setEnabled(returnable);
    common::enableActions(toolbar_, returnable ? QList<int>{kReturnLoan} : QList<int>{},
                          returnable ? QList<int>{} : QList<int>{kReturnLoan});
    common::enableActions(toolbar_, lastReturn_ ? QList<int>{kPrintReturn} : QList<int>{},
                          lastReturn_ ? QList<int>{} : QList<int>{kPrintReturn});
}

// The open loans of the user's sites, afresh.
void BorrowReturnWindow::reload()
{
    clearFields();
    std::vector<QStringList> loans;
    common::tryDb([&] { loans = store_.openLoans(); });
    showSearchResults(loans, {});
}

void BorrowReturnWindow::showSearchResults(const std::vector<QStringList>& rows, const std::vector<QString>&)
{
    {
        // No loan is selected until the user selects one.
        const QSignalBlocker quiet(grid_);
        grid_->setSortingEnabled(false);
        grid_->setRowCount(0);
        for (const QStringList& cells : rows) {
            const int row = grid_->rowCount();
            grid_->insertRow(row);
            for (int c = 0; c < kColumnCount; ++c)
                grid_->setItem(row, c, new QTableWidgetItem(cells.value(c)));
        }
        grid_->setCurrentCell(-1, -1);
    }
    clearFields();
    enableCommands(false);
}

// The loan selected comes into the fields with what is still out as the
// quantity returned now.
void BorrowReturnWindow::selectRow(int row)
{
    if (row < 0 || row >= grid_->rowCount())
        return;
    for (int c = 1; c < kColumnCount; ++c)
        setText(c, grid_->item(row, c) ? grid_->item(row, c)->text() : QString());
    outstanding_ = common::typedFigure(txt_[2]->text());
    if (common::isBlank(txt_[3]->text()))
        txt_[3]->setText(common::DateDialog::shortDateText(db_.serverToday()));
    proposeFlag();
    enableCommands(true);
}

// A return of all that is out closes the loan; less keeps it open. The
// user may choose otherwise: closing with less asks at 归还.
void BorrowReturnWindow::proposeFlag()
{
    const bool whole = common::typedFigure(txt_[2]->text()) >= outstanding_ - 1e-9;
    cmb_[2]->setCurrentIndex(cmb_[2]->findText(whole ? kLoanClosed : kLoanOpen));
}

BorrowReturn BorrowReturnWindow::entry() const
{
    BorrowReturn e;
    e.number = txt_[0]->text();
    e.quantity = common::typedNumber(txt_[2]->text());
    e.flag = cmb_[2]->currentText();
    e.returnedBy = cmb_[6]->currentText();
    e.returnDate = common::dateFromText(platform::trimmedText(txt_[3]->text()));
    e.remark = txt_[5]->text();
    return e;
}

void BorrowReturnWindow::returnLoan()
{
    const BorrowReturn e = entry();
    BorrowReturnVoucher voucher;
    // The same loan chosen again after a return whose outcome was not known
    // is asked after first; another loan is a return of its own.
    unsettled_->about(platform::trimmedText(e.number));
    const common::SaveOutcome outcome = common::runSave(
        *this, prompter_, {common::figuresFirst(*this, [&] { return BorrowReturnStore::check(e); }),
                    [&](const common::Answers& answers) { return store_.save(e, answers, &voucher); }, QString(), {},
                    [this] { return common::entryPrint(*this); }});
    if (!outcome.saved()) {
        for (const auto& [name, column] : kReturnRefusalFields)
            if (outcome.refusal.field == QString::fromLatin1(name))
                fieldOf(column)->setFocus(Qt::OtherFocusReason);
        return;
    }
    lastReturn_ = voucher;
    showReturned(e.number);
    common::finishSave(prompter_, outcome, {kAskPrint, [this](const QString&) { print(); }});
}

// The loan leaves the list, even when some of it is still out: it comes
// back with what is left at the next 重置.
void BorrowReturnWindow::showReturned(const QString& loanNumber)
{
    {
        // By its number: a sort since the selection moved the rows.
        const QSignalBlocker quiet(grid_);
        for (int r = grid_->rowCount() - 1; r >= 0; --r)
            if (grid_->item(r, kColNumber)
                && platform::trimmedText(grid_->item(r, kColNumber)->text()) == platform::trimmedText(loanNumber))
                grid_->removeRow(r);
        grid_->setCurrentCell(-1, -1);
    }
    clearFields();
    enableCommands(false);
}

// The voucher of the last return booked here, as it was committed.
void BorrowReturnWindow::print()
{
    if (!lastReturn_) {
        prompter_.tell(kNothingToPrint, platform::MessageIcon::None);
        return;
    }
    if (!common::tryDb([&] { store_.fillVoucherTable(*lastReturn_); })) {
        common::tellReadFailure(prompter_, db_, common::kPrintDataError, platform::MessageIcon::None);
        return;
    }
    paper_ = common::ChoosePaper(prompter_, paper_, this);
    common::PrintRequest request;
    request.workTable = session_.userTempTable();
    request.reportFile = common::reportFileFor(QStringLiteral("gh"), paper_);
    request.output = printOutput_;
    common::PrintDocumentReport(db_, prompter_, request, printerProbe_, this);
}

// Who returns stays for the next return.
void BorrowReturnWindow::clearFields()
{
    for (QLineEdit* box : txt_)
        box->clear();
    for (int i : {0, 1, 3, 4, 5, 7})
        cmb_[i]->setEditText(QString());
    cmb_[2]->setCurrentIndex(cmb_[2]->findText(kLoanOpen));
    outstanding_ = 0;
}

} // namespace materials
