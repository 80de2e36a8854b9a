#include "materials/bulk_receipt_review_window.h"

#include "common/grid_helper.h"
#include "common/number_format.h"
#include "common/paper_choice_dialog.h"
#include "common/session.h"
#include "common/widgets.h"
#include "materials/bulk_receipt_reports.h"
#include "platform/db/db.h"
#include "platform/prompter.h"
#include "review/review_kinds.h"

#include <QAction>
#include <QComboBox>
#include <QDateEdit>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QTabWidget>
#include <QTableWidget>
#include <QToolBar>
#include <QVBoxLayout>

#include "common/enter_walk.h"

namespace materials {

namespace {

const QStringList kListHeaders = {"序号", "编号", "工地名称"};
const QList<int> kListWidths = {300, 1400, 2000};
const QStringList kLineHeaders = {"序号", "二级类别", "品名", "规格", "单位", "数量", "单价(元)", "金额(元)", "库房"};
const QList<int> kLineWidths = {600, 1400, 1500, 600, 1000, 1200, 1400, 1000, 1000};

// The receipt's boxes: index and label (13 to 15 do not exist; 16 is the
// remark, several lines).
const std::pair<int, const char*> kBoxes[] = {
    {0, "原始单号："},  {1, "单据编号："}, {2, "工地名称："},   {3, "采购计划编号："}, {4, "入库日期："},
    {5, "供应商名称："}, {6, "供销合同："}, {7, "付款标志："},   {8, "银行："},         {9, "银行帐号："},
    {10, "付款方式："}, {11, "采购经办人："}, {12, "金额合计："}, {17, "制单人"}};


} // namespace

BulkReceiptReview::BulkReceiptReview(platform::Db& db, platform::Prompter& prompter, const common::Session& session,
                                     QWidget* parent, common::PrinterProbe printerProbe)
    : QDialog(parent)
    , db_(db)
    , prompter_(prompter)
    , session_(session)
    , printerProbe_(std::move(printerProbe))
    , store_(db, session)
{
    setObjectName(kName);
    setWindowTitle(kCaption);
    resize(1100, 680);
    build();
    clearReceiptView();
    fillReviewLists();
    common::installEnterWalk(this);
}

void BulkReceiptReview::build()
{
    toolbar1_ = common::makeToolbar(QStringLiteral("Toolbar1"), {"审核", "反审核", "打印", "重置", "退出"},
                                      [this](const QString& caption) { command(caption); });
    auto* toolbar2 = new QToolBar;
    toolbar2->setObjectName(QStringLiteral("Toolbar2"));
    toolbar2->addAction(QStringLiteral("查询结果"))->setEnabled(false);

    tabs_ = new QTabWidget;
    tabs_->setObjectName(QStringLiteral("SSTab"));
    const char* notes[] = {"注：待审核显示本用户有权限审核的单据", "注：已审核显示由本用户所审核的的单据"};
    const char* titles[] = {"待审核", "已审核"};
    for (int i = 0; i < 2; ++i) {
        lists_[i] = common::makeListGrid(QStringLiteral("MSF%1").arg(i), kListHeaders, kListWidths);
        common::attachGridBehaviour(lists_[i], common::GridBehaviours(common::GridBehaviour::SortOnHeaderClick) |
                                                   common::GridBehaviour::WheelByRow);
        connect(lists_[i], &QTableWidget::cellClicked, this, [this, i](int row, int) { showListedReceipt(i, row); });
        auto* page = new QWidget;
        auto* layout = new QVBoxLayout(page);
        layout->addWidget(lists_[i]);
        auto* note = new QLabel(QString::fromUtf8(notes[i]));
        note->setObjectName(QStringLiteral("Label3%1").arg(i));
        layout->addWidget(note);
        tabs_->addTab(page, QString::fromUtf8(titles[i]));
    }

    auto* receipt = new QGridLayout;
    auto* title = new QLabel(QStringLiteral("<b>大材入库单</b>"));
    title->setAlignment(Qt::AlignCenter);
    receipt->addWidget(title, 0, 0, 1, 6);
    int position = 0;
    for (const auto& [index, label] : kBoxes) {
        txt_[index] = new QLineEdit;
        txt_[index]->setObjectName(QStringLiteral("Txt%1").arg(index));
        txt_[index]->setReadOnly(true);
        receipt->addWidget(new QLabel(QString::fromUtf8(label)), 1 + position / 3, (position % 3) * 2);
        receipt->addWidget(txt_[index], 1 + position / 3, (position % 3) * 2 + 1);
        ++position;
    }
    remark_ = new QPlainTextEdit;
    remark_->setObjectName(QStringLiteral("Txt16"));
    remark_->setReadOnly(true);
    remark_->setMaximumHeight(50);
    const int remarkRow = 2 + position / 3;
    receipt->addWidget(new QLabel(QStringLiteral("备注：")), remarkRow, 0);
    receipt->addWidget(remark_, remarkRow, 1, 1, 5);

    lines_ = common::makeListGrid(QStringLiteral("MSH"), kLineHeaders, kLineWidths);
    common::attachGridBehaviour(lines_, common::GridBehaviours(common::GridBehaviour::WheelByRow) |
                                            common::GridBehaviour::Stripes);

    reviewFrame_ = new QGroupBox;
    reviewFrame_->setObjectName(QStringLiteral("FrmSh"));
    decision_ = new QComboBox;
    decision_->setObjectName(QStringLiteral("CmbSh"));
    decision_->setEditable(true);
    decision_->setInsertPolicy(QComboBox::NoInsert);
    decision_->addItems({review::kPassed, review::kRejected});
    // The reviewer is the logged-in user and the date the server's: both
    // are shown, neither is typed.
    reviewer_ = new QLineEdit;
    reviewer_->setObjectName(QStringLiteral("TxtSh1"));
    reviewer_->setReadOnly(true);
    reviewDate_ = new QLineEdit;
    reviewDate_->setObjectName(QStringLiteral("TxtSh2"));
    reviewDate_->setReadOnly(true);
    picker_ = new QDateEdit;
    picker_->setObjectName(QStringLiteral("DTP"));
    picker_->setEnabled(false);
    opinion_ = new QPlainTextEdit;
    opinion_->setObjectName(QStringLiteral("TxtSh3"));
    opinion_->setMaximumHeight(60);
    auto* frame = new QGridLayout(reviewFrame_);
    frame->addWidget(new QLabel(QStringLiteral("审核状态：")), 0, 0);
    frame->addWidget(decision_, 0, 1);
    frame->addWidget(new QLabel(QStringLiteral("审核人")), 0, 2);
    frame->addWidget(reviewer_, 0, 3);
    frame->addWidget(new QLabel(QStringLiteral("审核日期")), 0, 4);
    frame->addWidget(reviewDate_, 0, 5);
    frame->addWidget(picker_, 0, 6);
    frame->addWidget(new QLabel(QStringLiteral("审核意见：")), 1, 0);
    frame->addWidget(opinion_, 1, 1, 1, 6);

    auto* right = new QVBoxLayout;
    right->addLayout(receipt);
    right->addWidget(lines_, 1);
    right->addWidget(reviewFrame_);
    auto* body = new QHBoxLayout;
    body->addWidget(tabs_, 1);
    body->addLayout(right, 3);
    auto* top = new QHBoxLayout;
    top->addWidget(toolbar1_);
    top->addStretch();
    top->addWidget(toolbar2);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(top);
    layout->addLayout(body);
}

void BulkReceiptReview::resizeEvent(QResizeEvent* event)
{
    QDialog::resizeEvent(event);
    common::centreOnScreen(*this);
}

void BulkReceiptReview::command(const QString& caption)
{
    if (caption == QStringLiteral("审核")) {
        review();
    } else if (caption == QStringLiteral("反审核")) {
        undoReview();
    } else if (caption == QStringLiteral("打印")) {
        printReceipt();
    } else if (caption == QStringLiteral("重置")) {
        clearReceiptView();
        fillReviewLists();
    } else if (caption == QStringLiteral("退出")) {
        reject();
    }
}

void BulkReceiptReview::fillList(QTableWidget* list, const std::vector<ReviewListRow>& rows)
{
    list->setRowCount(int(rows.size()));
    for (int r = 0; r < int(rows.size()); ++r) {
        list->setItem(r, 0, new QTableWidgetItem(QString::number(r + 1)));
        list->setItem(r, 1, new QTableWidgetItem(rows[size_t(r)].number));
        list->setItem(r, 2, new QTableWidgetItem(rows[size_t(r)].site));
    }
}

void BulkReceiptReview::fillReviewLists()
{
    for (QTableWidget* list : lists_)
        list->setRowCount(0);
    try {
        fillList(lists_[0], store_.pendingList());
        fillList(lists_[1], store_.reviewedList());
    } catch (const platform::DbError&) {
        // The lists stay as far as they were filled.
    }
}

void BulkReceiptReview::clearReceiptView()
{
    for (QLineEdit* box : txt_)
        if (box)
            box->clear();
    remark_->clear();
    decision_->setEditText(QString());
    reviewer_->clear();
    reviewDate_->clear();
    opinion_->clear();
    lines_->setRowCount(0);
    shownNumber_.clear();
}

void BulkReceiptReview::showListedReceipt(int list, int row)
{
    clearReceiptView();
    QTableWidget* grid = lists_[list];
    if (row < 0 || row >= grid->rowCount())
        return;
    const QString number = grid->item(row, 1)->text().trimmed();
    txt_[1]->setText(number);
    txt_[2]->setText(grid->item(row, 2)->text());
    std::optional<BulkReceipt> receipt;
    try {
        receipt = store_.load(number);
    } catch (const platform::DbError&) {
        return;
    }
    if (!receipt)
        return;   // gone since the list was made: nothing counts as shown
    shownNumber_ = number;
    txt_[0]->setText(receipt->sourceNumber);
    txt_[2]->setText(receipt->site);
    txt_[3]->setText(receipt->planNumber);
    txt_[4]->setText(receipt->date.toString(Qt::ISODate));
    txt_[5]->setText(receipt->supplier);
    txt_[6]->setText(receipt->contractNumber);
    txt_[7]->setText(receipt->paidFlag);
    txt_[8]->setText(receipt->bank);
    txt_[9]->setText(receipt->bankAccount);
    txt_[10]->setText(receipt->paymentWay);
    txt_[11]->setText(receipt->buyer);
    txt_[12]->setText(common::plainNumber(receipt->total()));
    remark_->setPlainText(receipt->remark);
    txt_[17]->setText(receipt->maker);
    const BulkReceiptState& state = receipt->state;
    decision_->setEditText(state.reviewState);
    reviewer_->setText(state.reviewer);
    reviewDate_->setText(state.reviewDate.toString(Qt::ISODate));
    opinion_->setPlainText(state.opinion);

    lines_->setRowCount(int(receipt->lines.size()));
    for (int r = 0; r < int(receipt->lines.size()); ++r) {
        const BulkReceiptLine& line = receipt->lines[size_t(r)];
        const QStringList cells = {QString::number(r + 1),
                                   line.subclass,
                                   line.name,
                                   line.spec,
                                   line.unit.isEmpty() ? QStringLiteral("无") : line.unit,
                                   common::plainNumber(line.quantity),
                                   common::plainNumber(line.price),
                                   common::plainNumber(line.amount),
                                   line.storeName};
        for (int c = 0; c < cells.size(); ++c)
            lines_->setItem(r, c, new QTableWidgetItem(cells.at(c)));
    }
    common::StripeGridRows(lines_);

    const bool passed = state.reviewState.trimmed() == review::kPassed;
    const QList<QAction*> actions = toolbar1_->actions();
    actions.at(0)->setEnabled(!passed);
    actions.at(1)->setEnabled(passed);
    reviewFrame_->setEnabled(!passed);
    if (!passed) {
        reviewer_->setText(session_.personName);
        reviewDate_->setText(db_.serverToday().toString(Qt::ISODate));
        picker_->setDate(db_.serverToday());
    }
}

bool BulkReceiptReview::checkReviewEntry()
{
    if (decision_->currentText().trimmed().isEmpty()) {
        prompter_.tell(kDecisionRequired);
        decision_->setFocus(Qt::OtherFocusReason);
        return false;
    }
    if (reviewer_->text().trimmed().isEmpty()) {
        prompter_.tell(kReviewerRequired);
        return false;
    }
    if (reviewDate_->text().trimmed().isEmpty()) {
        prompter_.tell(kDateRequired);
        return false;
    }
    return true;
}

void BulkReceiptReview::review()
{
    if (shownNumber_.isEmpty()) {
        prompter_.tell(kChooseReceipt);
        return;
    }
    if (!checkReviewEntry())
        return;
    const QString decision = decision_->currentText().trimmed();
    const QString opinion = opinion_->toPlainText().trimmed();
    common::WriteOutcome result = common::WriteOutcome::done();
    if (decision == review::kPassed)
        result = store_.pass(shownNumber_, opinion);
    else if (decision == review::kRejected)
        result = store_.reject(shownNumber_, opinion);
    // Any other decision writes nothing: the receipt stays pending.
    if (!result.ok) {
        if (!result.refusal.message.isEmpty())
            prompter_.tell(result.refusal.message);
        return;   // the receipt stays shown
    }
    clearReceiptView();
    fillReviewLists();
}

void BulkReceiptReview::undoReview()
{
    if (shownNumber_.isEmpty())
        return;
    if (!prompter_.ask(kUndoTitle, kAskUndo))
        return;
    const common::WriteOutcome result = store_.undo(shownNumber_);
    if (!result.ok) {
        if (!result.refusal.message.isEmpty())
            prompter_.tell(result.refusal.message);
        return;
    }
    clearReceiptView();
    fillReviewLists();
}

// Prints the shown receipt's voucher, which the voucher print allows only
// once the receipt is effective.
void BulkReceiptReview::printReceipt()
{
    if (shownNumber_.isEmpty()) {
        prompter_.tell(kNoPrintDataMessage);
        return;
    }
    paper_ = common::ChoosePaper(prompter_, paper_, this);
    PrintReceiptVoucher(db_, prompter_, session_, shownNumber_, paper_, printOutput_, printerProbe_, this);
}

} // namespace materials
