#include "suppliers/supplier_payment_window.h"

#include "common/chinese_amount.h"
#include "common/messages.h"
#include "common/number_format.h"
#include "common/read_or.h"
#include "common/save_protocol.h"
#include "common/session.h"
#include "platform/db/db.h"
#include "platform/prompter.h"
#include "suppliers/owed_amounts.h"
#include "suppliers/supplier_records_store.h"
#include "suppliers/supplier_reports.h"
#include "ui/document_frame.h"
#include "ui/enter_walk.h"
#include "ui/widgets.h"

#include <QAction>
#include <QDateEdit>
#include <QEvent>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QStackedLayout>
#include <QTableWidget>
#include <QTimer>
#include <QToolBar>
#include <QVBoxLayout>
#include <QComboBox>
#include <algorithm>

namespace suppliers {

namespace {

const QString kCash = QStringLiteral("现金");
const QStringList kWays = {kCash, QStringLiteral("支票"), QStringLiteral("汇票"), QStringLiteral("网银")};
const QStringList kClasses = {kPayable, kPrepayment, kSettlementPayment};

const QStringList kListHeaders = {
    QStringLiteral("序号"),     QStringLiteral("编号"),     QStringLiteral("供应商名称"), QStringLiteral("工地名称"),
    QStringLiteral("付款类别"), QStringLiteral("结算编号"), QStringLiteral("付款方式"),   QStringLiteral("付款金额"),
    QStringLiteral("大写"),     QStringLiteral("银行名称"), QStringLiteral("银行账号"),   QStringLiteral("票据号码"),
    QStringLiteral("备注"),     QStringLiteral("经办制单人"), QStringLiteral("付款日期"), QStringLiteral("审核状态"),
    QStringLiteral("审核人"),   QStringLiteral("审核日期"), QStringLiteral("审核意见"),   QStringLiteral("审核状态2"),
    QStringLiteral("审核人2"),  QStringLiteral("审核日期2"), QStringLiteral("审核意见2"), QStringLiteral("状态"),
    QStringLiteral("级别")};
const QList<int> kListTwips = {1000, 1800, 1900, 1500, 1500, 1500, 3500, 2500, 2000, 2000, 1100};

QString toolbarCaption(int position)
{
    static const QStringList captions = {QStringLiteral("查找"), QStringLiteral("添加"), QStringLiteral("删除"),
                                         QStringLiteral("保存"), QStringLiteral("打印"), QStringLiteral("重置"),
                                         QStringLiteral("退出")};
    return captions.value(position - 1);
}

QComboBox* editableCombo(const QString& name, const QStringList& items = {})
{
    QComboBox* combo = common::makeComboBox(name, items);
    combo->setEditable(true);
    return combo;
}

QHBoxLayout* withButton(QWidget* field, QPushButton* button)
{
    auto* row = new QHBoxLayout;
    row->setContentsMargins(0, 0, 0, 0);
    row->addWidget(field, 1);
    row->addWidget(button);
    return row;
}

QString cell(const QTableWidget* grid, int row, int column)
{
    const QTableWidgetItem* item = grid->item(row, column);
    return item ? item->text().trimmed() : QString();
}

} // namespace

SupplierPaymentWindow::SupplierPaymentWindow(platform::Db& db, platform::Prompter& prompter,
                                             const common::Session& session, SupplierPaymentLinks links, QWidget* parent)
    : QDialog(parent), db_(db), prompter_(prompter), session_(session), links_(std::move(links)), store_(db, session)
{
    setObjectName(kName);
    setWindowTitle(QStringLiteral("供应商付款单"));
    tobarFk_ = common::makeToolbar(QStringLiteral("TobarFK"),
                                   {QStringLiteral("查找"), QStringLiteral("添加"), QStringLiteral("删除"),
                                    QStringLiteral("保存"), QStringLiteral("打印"), QStringLiteral("重置"),
                                    QStringLiteral("退出")},
                                   [this](const QString& caption) { command(caption); });
    toolbar2_ = common::makeToolbar(QStringLiteral("Toolbar2"), {QStringLiteral("查询结果")},
                                    [this](const QString&) { picture2_->show(); picture2_->raise(); });
    auto* top = new QHBoxLayout;
    top->addWidget(tobarFk_);
    top->addStretch();
    top->addWidget(toolbar2_);
    auto* panels = new QGridLayout;
    picture1_ = buildEntryPanel();
    picture2_ = buildListPanel();
    // The list panel lies over the entry panel while it is shown.
    panels->addWidget(picture1_, 0, 0);
    panels->addWidget(picture2_, 0, 0);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(top);
    layout->addLayout(panels, 1);

    toolbar2_->hide();
    picture2_->hide();
    common::enableActions(tobarFk_, {1, 2, 5, 6, 7}, {3, 4});
    const QDate today = db_.serverToday();
    dtpFk_->setDate(today);
    for (QDateEdit* picker : dtp_)
        picker->setDate(today);
    // Set after the first dates: the query starts without a date condition.
    for (int i = 0; i < 2; ++i)
        connect(dtp_[size_t(i)], &QDateEdit::dateChanged, this,
                [this, i](const QDate& date) { txtFind_[size_t(i)]->setText(date.toString(Qt::ISODate)); });
    resize(1100, 640);
    common::installEnterWalk(this);
}

QWidget* SupplierPaymentWindow::buildEntryPanel()
{
    auto* panel = new QGroupBox(QStringLiteral("供应商付款登记"));
    panel->setObjectName(QStringLiteral("Picture16"));
    for (int i = 0; i < 10; ++i)
        txtFk_[size_t(i)] = common::makeTextBox(QStringLiteral("TxtFK%1").arg(i));
    cmbFk_[1] = editableCombo(QStringLiteral("CmbFK1"));
    cmbFk_[2] = editableCombo(QStringLiteral("CmbFK2"), kWays);
    cmbFk_[3] = editableCombo(QStringLiteral("CmbFK3"), kClasses);
    cmbFk_[4] = editableCombo(QStringLiteral("CmbFK4"));
    dtpFk_ = common::makeDatePicker(QStringLiteral("DTPFK"), txtFk_[9]);
    txtFk_[0]->setReadOnly(true);
    txtFk_[7]->setReadOnly(true);
    txtFk_[8]->setReadOnly(true);
    txtFk_[9]->hide();   // lies behind the date picker
    connect(dtpFk_, &QDateEdit::dateChanged, this,
            [this](const QDate& date) { txtFk_[9]->setText(date.toString(Qt::ISODate)); });
    txtFk_[1]->installEventFilter(this);
    txtFk_[2]->installEventFilter(this);
    connect(txtFk_[1], &QLineEdit::textChanged, this, [this](const QString& text) {
        txtFk_[2]->setText(common::AmountInChineseCapitals(text.trimmed(), prompter_) + QStringLiteral("元整"));
    });
    for (QLineEdit* field : txtFk_)
        field->installEventFilter(this);
    connect(cmbFk_[2], &QComboBox::activated, this, [this](int) { chooseWay(); });
    connect(cmbFk_[3], &QComboBox::activated, this, [this](int) { chooseClass(); });

    auto* pickSite = common::makeButton(QStringLiteral("cmdgd"), QStringLiteral("..."));
    connect(pickSite, &QPushButton::clicked, this, [this] {
        if (links_.pickSite)
            links_.pickSite(*this);
    });
    auto* pickSupplier = common::makeButton(QStringLiteral("CmdGys1"), QStringLiteral("..."));
    connect(pickSupplier, &QPushButton::clicked, this, [this] {
        const std::optional<QString> name = links_.pickSupplier ? links_.pickSupplier(*this) : std::nullopt;
        cmbFk_[1]->setEditText(name.value_or(QString()));
    });
    cmdFind_ = common::makeButton(QStringLiteral("CmdFind"), QStringLiteral("..."));
    connect(cmdFind_, &QPushButton::clicked, this, [this] {
        const auto account = links_.pickBankAccount ? links_.pickBankAccount(*this) : std::nullopt;
        txtFk_[3]->setText(account ? account->first : QString());
        txtFk_[4]->setText(account ? account->second : QString());
    });
    cmdJsbh_ = common::makeButton(QStringLiteral("Cmdjsbh"), QStringLiteral("..."));
    cmdJsbh_->setEnabled(false);
    connect(cmdJsbh_, &QPushButton::clicked, this, [this] { pickSettlement(); });

    previous_ = common::makeButton(QStringLiteral("Command21"), QStringLiteral("上一条"));
    next_ = common::makeButton(QStringLiteral("Command22"), QStringLiteral("下一条"));
    previous_->hide();
    next_->hide();
    connect(previous_, &QPushButton::clicked, this, [this] { step(-1); });
    connect(next_, &QPushButton::clicked, this, [this] { step(1); });

    auto* grid = new QGridLayout;
    const auto put = [grid](int row, int column, const char* label, QWidget* field, QLayout* layout = nullptr) {
        grid->addWidget(new QLabel(QString::fromUtf8(label)), row, column * 2);
        if (layout)
            grid->addLayout(layout, row, column * 2 + 1);
        else
            grid->addWidget(field, row, column * 2 + 1);
    };
    put(0, 0, "工地名称：", nullptr, withButton(cmbFk_[4], pickSite));
    put(0, 1, "付款编号：", txtFk_[0]);
    put(1, 0, "供应商名称：", nullptr, withButton(cmbFk_[1], pickSupplier));
    put(1, 1, "付款类别：", cmbFk_[3]);
    put(2, 0, "结算编号：", nullptr, withButton(txtFk_[7], cmdJsbh_));
    put(2, 1, "付款方式：", cmbFk_[2]);
    put(3, 0, "支取金额：", txtFk_[1]);
    put(3, 1, "大写：", txtFk_[2]);
    put(4, 0, "银行：", nullptr, withButton(txtFk_[3], cmdFind_));
    put(4, 1, "银行帐号：", txtFk_[4]);
    put(5, 0, "票据编号：", txtFk_[5]);
    put(5, 1, "登记日期：", dtpFk_);
    put(6, 0, "备注：", txtFk_[6]);
    put(6, 1, "制单人：", txtFk_[8]);

    frmSh_ = new QGroupBox;
    frmSh_->setObjectName(QStringLiteral("FrmSh"));
    auto* review = new QGridLayout(frmSh_);
    const char* reviewLabels[] = {"审核状态：", "审核人", "审核日期", "审核意见："};
    for (int i = 0; i < 4; ++i) {
        txtSh_[size_t(i)] = common::makeTextBox(QStringLiteral("TxtSh%1").arg(i));
        txtSh_[size_t(i)]->setReadOnly(true);
        review->addWidget(new QLabel(QString::fromUtf8(reviewLabels[i])), i / 2, (i % 2) * 2);
        review->addWidget(txtSh_[size_t(i)], i / 2, (i % 2) * 2 + 1);
    }
    frmSh_->hide();
    labSh_ = new QLabel;
    labSh_->setObjectName(QStringLiteral("LabSh"));

    auto* buttons = new QHBoxLayout;
    buttons->addWidget(labSh_);
    buttons->addStretch();
    buttons->addWidget(previous_);
    buttons->addWidget(next_);
    auto* layout = new QVBoxLayout(panel);
    layout->addLayout(buttons);
    layout->addLayout(grid);
    layout->addWidget(frmSh_);
    for (const char* note : {"注：1.当添加一个供应商付款时，支取金额将自动显示该供应商可付款的金额。",
                             "供应商可付款的金额=到货款金额*付款限额-已付款金额",
                             "2.如果付款方式为现金，那么银行、银行帐号和票据号码不用输入。",
                             "3.对于租赁材料此处暂不考虑优惠天数，在租赁材料报表中将有体现。",
                             "重要提示：.对于通过 供销(采购)合同 管理的供应商付款，请在供销合同付款中填写付款单"})
        layout->addWidget(new QLabel(QString::fromUtf8(note)));
    layout->addStretch();
    return panel;
}

QWidget* SupplierPaymentWindow::buildListPanel()
{
    auto* panel = new QWidget;
    panel->setObjectName(QStringLiteral("Picture2"));
    panel->setAutoFillBackground(true);
    cmbFind_[1] = editableCombo(QStringLiteral("Cmbfind1"));
    cmbFind_[2] = editableCombo(QStringLiteral("Cmbfind2"));
    cmbFind_[3] = editableCombo(QStringLiteral("Cmbfind3"), {QStringLiteral("未通过"), QStringLiteral("未审核"),
                                                             QStringLiteral("通过")});
    cmbFind_[4] = editableCombo(QStringLiteral("Cmbfind4"), kClasses);
    cmbFind_[5] = editableCombo(QStringLiteral("Cmbfind5"), kWays);
    cmbFind_[6] = editableCombo(QStringLiteral("Cmbfind6"));
    cmbFind_[1]->installEventFilter(this);
    cmbFind_[6]->installEventFilter(this);
    for (int i = 0; i < 2; ++i) {
        txtFind_[size_t(i)] = common::makeTextBox(QStringLiteral("Txtfind%1").arg(i));
        dtp_[size_t(i)] = common::makeDatePicker(QStringLiteral("DTP%1").arg(i), txtFind_[size_t(i)]);
    }
    auto* pickSupplier = common::makeButton(QStringLiteral("CmdGys0"), QStringLiteral("..."));
    connect(pickSupplier, &QPushButton::clicked, this, [this] {
        const std::optional<QString> name = links_.pickSupplier ? links_.pickSupplier(*this) : std::nullopt;
        cmbFind_[2]->setEditText(name.value_or(QString()));
    });
    auto* run = common::makeButton(QStringLiteral("Button1"), QStringLiteral("查询"));
    connect(run, &QPushButton::clicked, this, [this] { runQuery(); });

    auto* conditions = new QGridLayout;
    const auto put = [conditions](int row, int column, const char* label, QWidget* field, QWidget* extra = nullptr) {
        conditions->addWidget(new QLabel(QString::fromUtf8(label)), row, column * 3);
        conditions->addWidget(field, row, column * 3 + 1);
        if (extra)
            conditions->addWidget(extra, row, column * 3 + 2);
    };
    put(0, 0, "供应商名称：", cmbFind_[2], pickSupplier);
    put(0, 1, "付款单编号：", cmbFind_[1]);
    put(0, 2, "审核状态：", cmbFind_[3]);
    put(0, 3, "付款类别：", cmbFind_[4]);
    put(1, 0, "付款方式：", cmbFind_[5]);
    put(1, 1, "经办制单人：", cmbFind_[6]);
    put(1, 2, "开始日期：", txtFind_[0], dtp_[0]);
    put(1, 3, "结束日期：", txtFind_[1], dtp_[1]);
    conditions->addWidget(run, 1, 12);

    msf_ = common::makeListGrid(QStringLiteral("MSF"), kListHeaders, kListTwips);
    connect(msf_, &QTableWidget::cellDoubleClicked, this, [this](int row, int) { loadListed(row); });
    auto* layout = new QVBoxLayout(panel);
    layout->addLayout(conditions);
    layout->addWidget(new QLabel(QStringLiteral("注意：用鼠标双击想要查看的单据，系统将自动显示单据的明细")));
    layout->addWidget(msf_, 1);
    return panel;
}

void SupplierPaymentWindow::resizeEvent(QResizeEvent* event)
{
    QDialog::resizeEvent(event);
    common::centreOnScreen(*this);
}

bool SupplierPaymentWindow::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == txtFk_[1] && event->type() == QEvent::KeyPress) {
        const auto* key = static_cast<QKeyEvent*>(event);
        if (common::isNonNumberKey(*key)) {
            prompter_.tell(kDigitsOnly);
            return true;
        }
    }
    // Only the user's own moves check a field: the focus leaving for a
    // message box and coming back when it closes must not ask again.
    if ((event->type() == QEvent::FocusIn || event->type() == QEvent::FocusOut) && common::isUsersFocusMove(*event)) {
        const bool in = event->type() == QEvent::FocusIn;
        if (auto* field = qobject_cast<QLineEdit*>(watched); field && std::find(txtFk_.begin(), txtFk_.end(), field) != txtFk_.end())
            common::shadeForFocus(field, in);
        if (watched == txtFk_[1] && in)
            enterAmount();
        else if (watched == txtFk_[1])
            checkAmount();
        else if (watched == txtFk_[2] && in && txtFk_[1]->text().trimmed().isEmpty()) {
            prompter_.tell(kNoAmountYet);
            txtFk_[1]->setFocus(Qt::OtherFocusReason);
        } else if (in && (watched == cmbFind_[1] || watched == cmbFind_[6]))
            refillOnFocus(watched);
    }
    return QDialog::eventFilter(watched, event);
}

void SupplierPaymentWindow::command(const QString& caption)
{
    frmSh_->hide();
    if (caption == toolbarCaption(1))
        find();
    else if (caption == toolbarCaption(2))
        add();
    else if (caption == toolbarCaption(3))
        removeShown();
    else if (caption == toolbarCaption(4))
        save();
    else if (caption == toolbarCaption(5))
        print();
    else if (caption == toolbarCaption(6)) {
        previous_->hide();
        next_->hide();
        resetEntry();
    } else if (caption == toolbarCaption(7))
        reject();
}

// Esc, 退出 and the close button: a payment being added and typed into is
// not dropped without asking.
void SupplierPaymentWindow::reject()
{
    if (editMode_ == 1 && panelText() != startedAs_ && !prompter_.confirm(common::DocumentWindow::kAskDiscard))
        return;
    QDialog::reject();
}

QString SupplierPaymentWindow::panelText() const
{
    const SupplierPayment p = paymentOnPanel();
    return QStringList{p.site,   p.supplier, p.paymentClass, p.settlement, p.way,    p.amount,
                       p.bank,   p.account,  p.bill,         p.remark,     p.date.toString(Qt::ISODate)}
        .join(u'\n');
}

void SupplierPaymentWindow::find()
{
    previous_->hide();
    next_->hide();
    for (int i : {1, 2, 3, 4})
        cmbFind_[size_t(i)]->setEditText(QString());
    for (QLineEdit* date : txtFind_)
        date->clear();
    picture2_->show();
    picture2_->raise();
    toolbar2_->show();
}

void SupplierPaymentWindow::add()
{
    editMode_ = 1;
    previous_->hide();
    next_->hide();
    picture1_->setEnabled(true);
    for (QLineEdit* field : txtFk_)
        field->clear();
    cmbFk_[1]->setEditText(QString());
    dtpFk_->setDate(db_.serverToday());
    txtFk_[9]->setText(dtpFk_->date().toString(Qt::ISODate));
    labSh_->clear();
    shownVersion_.clear();
    savedAmount_ = 0;
    txtFk_[0]->setText(common::readOr([&] { return store_.previewNumber(); }, QString()));
    txtFk_[8]->setText(session_.personName);
    common::enableActions(tobarFk_, {4, 6}, {1, 2, 3, 5, 7});
    startedAs_ = panelText();
    cmbFk_[4]->setFocus(Qt::OtherFocusReason);
}

SupplierPayment SupplierPaymentWindow::paymentOnPanel() const
{
    SupplierPayment p;
    p.number = editMode_ == 1 ? QString() : txtFk_[0]->text().trimmed();
    p.version = editMode_ == 1 ? QString() : shownVersion_;
    p.date = QDate::fromString(txtFk_[9]->text().trimmed(), Qt::ISODate);
    p.supplier = cmbFk_[1]->currentText();
    p.way = cmbFk_[2]->currentText();
    p.amount = txtFk_[1]->text();
    p.capitals = txtFk_[2]->text();
    p.bank = txtFk_[3]->text();
    p.account = txtFk_[4]->text();
    p.bill = txtFk_[5]->text();
    p.remark = txtFk_[6]->text();
    p.paymentClass = cmbFk_[3]->currentText();
    p.site = cmbFk_[4]->currentText();
    p.settlement = txtFk_[7]->text();
    return p;
}

void SupplierPaymentWindow::focusField(const QString& field)
{
    QWidget* target = field == payment_field::kSupplier     ? static_cast<QWidget*>(cmbFk_[1])
                      : field == payment_field::kWay        ? cmbFk_[2]
                      : field == payment_field::kSite       ? cmbFk_[4]
                      : field == payment_field::kAmount     ? static_cast<QWidget*>(txtFk_[1])
                      : field == payment_field::kRemark     ? static_cast<QWidget*>(txtFk_[6])
                      : field == payment_field::kDate       ? static_cast<QWidget*>(dtpFk_)
                      : field == payment_field::kSettlement ? static_cast<QWidget*>(cmdJsbh_)
                                                            : nullptr;
    if (target && target->isEnabled())
        target->setFocus(Qt::OtherFocusReason);
}

void SupplierPaymentWindow::save()
{
    if (editMode_ != 1 && editMode_ != 2)
        return;
    if (!checkAmount())
        return;
    SupplierPayment payment = paymentOnPanel();
    if (auto refusal = SupplierPaymentStore::check(payment)) {
        common::tellRefusal(prompter_, *refusal);
        focusField(refusal->field);
        return;
    }
    txtFk_[6]->setText(payment.remark);
    const common::SaveOutcome outcome = store_.save(payment);
    if (!outcome.saved()) {
        common::tellRefusal(prompter_, outcome.refusal);
        focusField(outcome.refusal.field);
        return;
    }
    txtFk_[0]->setText(outcome.number);
    if (outcome.level == 0) {
        if (prompter_.confirm(kPrintOffer) && links_.printVoucher)
            links_.printVoucher(*this, outcome.number, printOutput_);
    } else {
        prompter_.tell(kPrintAfterReview);
    }
    // Nothing is being added any more: the emptied panel asks nothing.
    editMode_ = 0;
    resetEntry();
}

void SupplierPaymentWindow::removeShown()
{
    if (!prompter_.confirm(common::kConfirmDeleteRecord))
        return;
    editMode_ = 3;
    const common::WriteOutcome outcome = store_.removePayment(txtFk_[0]->text(), shownVersion_);
    if (!outcome.ok) {
        common::tellRefusal(prompter_, outcome.refusal);
        return;
    }
    resetEntry();
}

// The voucher comes from the stored row, and only while it is effective.
void SupplierPaymentWindow::print()
{
    const QString number = txtFk_[0]->text().trimmed();
    if (number.isEmpty()) {
        prompter_.tell(kChoosePaymentToPrint);
        return;
    }
    const std::optional<ShownPayment> stored = common::readOr([&] { return store_.shown(number); }, std::optional<ShownPayment>());
    if (!stored || !stored->effective) {
        prompter_.tell(common::kPrintAfterReview);
        return;
    }
    if (links_.printVoucher)
        links_.printVoucher(*this, number, printOutput_);
}

void SupplierPaymentWindow::resetEntry()
{
    for (QLineEdit* field : txtFk_)
        field->clear();
    for (int i = 1; i < 5; ++i)
        cmbFk_[size_t(i)]->setEditText(QString());
    common::enableActions(tobarFk_, {1, 2, 3, 4, 5, 6, 7}, {});
    labSh_->clear();
    labSh_->hide();
    picture2_->hide();
    picture1_->setEnabled(true);
}

void SupplierPaymentWindow::runQuery()
{
    msf_->setRowCount(0);
    PaymentQuery q;
    q.supplier = cmbFind_[2]->currentText();
    q.number = cmbFind_[1]->currentText();
    q.reviewState = cmbFind_[3]->currentText();
    q.paymentClass = cmbFind_[4]->currentText();
    q.way = cmbFind_[5]->currentText();
    q.maker = cmbFind_[6]->currentText();
    q.from = QDate::fromString(txtFind_[0]->text().trimmed(), Qt::ISODate);
    q.to = QDate::fromString(txtFind_[1]->text().trimmed(), Qt::ISODate);
    // A date text that is no date finds nothing, as a failed query would.
    if ((!txtFind_[0]->text().trimmed().isEmpty() && !q.from.isValid())
        || (!txtFind_[1]->text().trimmed().isEmpty() && !q.to.isValid()))
        return;
    platform::Rows rows;
    if (!common::tryDb([&] { rows = store_.query(q); }))
        return;
    if (rows.isEmpty()) {
        prompter_.tell(kNothingFound);
        return;
    }
    msf_->setRowCount(rows.size());
    for (int r = 0; r < rows.size(); ++r) {
        msf_->setItem(r, 0, new QTableWidgetItem(QString::number(r + 1)));
        for (int c = 0; c < rows.columnCount(); ++c) {
            auto* item = new QTableWidgetItem(common::fieldText(rows.at(r, c)));
            item->setTextAlignment(Qt::AlignCenter);
            msf_->setItem(r, c + 1, item);
        }
    }
}

void SupplierPaymentWindow::refillOnFocus(QObject* watched)
{
    if (watched == cmbFind_[1]) {
        const QString supplier = cmbFind_[2]->currentText().trimmed();
        if (supplier.isEmpty()) {
            prompter_.tell(kChooseSupplier);
            return;
        }
        const QString typed = cmbFind_[1]->currentText();
        common::replaceItems(cmbFind_[1], common::readOr([&] { return store_.numbersOf(supplier); }, QStringList()));
        cmbFind_[1]->setEditText(typed);
    } else {
        const QString typed = cmbFind_[6]->currentText();
        common::replaceItems(cmbFind_[6], common::readOr([&] { return store_.userNames(); }, QStringList()));
        cmbFind_[6]->setEditText(typed);
    }
}

// The payment is read again from the database: the panel shows it as
// stored, with the version a change or delete will carry.
void SupplierPaymentWindow::loadListed(int row)
{
    if (row < 0 || row >= msf_->rowCount())
        return;
    const QString number = cell(msf_, row, 1);
    const std::optional<ShownPayment> shown =
        common::readOr([&] { return store_.shown(number); }, std::optional<ShownPayment>());
    if (!shown) {
        prompter_.tell(common::kStaleDocument);
        return;
    }
    const SupplierPayment& p = shown->payment;
    savedAmount_ = 0;
    txtFk_[0]->setText(p.number);
    cmbFk_[1]->setEditText(p.supplier);
    cmbFk_[4]->setEditText(p.site);
    cmbFk_[3]->setEditText(p.paymentClass);
    txtFk_[7]->setText(p.settlement);
    cmbFk_[2]->setEditText(p.way);
    txtFk_[1]->setText(p.amount);
    txtFk_[2]->setText(p.capitals);
    txtFk_[3]->setText(p.bank);
    txtFk_[4]->setText(p.account);
    txtFk_[5]->setText(p.bill);
    txtFk_[6]->setText(p.remark);
    txtFk_[8]->setText(shown->maker);
    if (p.date.isValid())
        dtpFk_->setDate(p.date);
    txtFk_[9]->setText(p.date.toString(Qt::ISODate));
    shownVersion_ = p.version;
    // What the limits count of it already: nothing until it is effective.
    savedAmount_ = shown->effective ? common::leadingNumber(p.amount) : 0;
    showReview(*shown);
    picture2_->hide();
    editMode_ = 2;
    loadedRow_ = row;
    loadedRowCount_ = msf_->rowCount();
    if (loadedRowCount_ >= 2) {
        previous_->show();
        next_->show();
    }
}

// The review box and stamp, and the lock: only the maker or the superuser
// may change or delete, and nobody once a level passed it. The store
// refuses the same on its own.
void SupplierPaymentWindow::showReview(const ShownPayment& s)
{
    const ShownReview review = shownReview(s);
    txtSh_[0]->setText(review.state);
    txtSh_[1]->setText(review.reviewer);
    txtSh_[2]->setText(review.date);
    txtSh_[3]->setText(review.opinion);
    labSh_->setText(review.stamp);
    labSh_->show();
    if (review.shown)
        frmSh_->show();
    const bool mayEdit = s.maker == session_.personName || session_.isSuperuser();
    const bool locked = !mayEdit || review.passed;
    common::enableActions(tobarFk_, locked ? QList<int>{} : QList<int>{3, 4}, locked ? QList<int>{3, 4} : QList<int>{});
    common::enableActions(tobarFk_, s.effective ? QList<int>{5} : QList<int>{}, s.effective ? QList<int>{} : QList<int>{5});
}

void SupplierPaymentWindow::step(int by)
{
    if (by < 0 && loadedRow_ <= 0) {
        prompter_.tell(kFirst);
        return;
    }
    if (by > 0 && loadedRow_ >= loadedRowCount_ - 1) {
        prompter_.tell(kLast);
        return;
    }
    msf_->setCurrentCell(loadedRow_ + by, 1);
    loadListed(loadedRow_ + by);
}

void SupplierPaymentWindow::chooseWay()
{
    const bool bank = cmbFk_[2]->currentText().trimmed() != kCash;
    for (int i : {3, 4, 5})
        txtFk_[size_t(i)]->setEnabled(bank);
    cmdFind_->setEnabled(bank);
}

void SupplierPaymentWindow::chooseClass()
{
    const bool settlement = cmbFk_[3]->currentText().trimmed() == kSettlementPayment;
    cmdJsbh_->setEnabled(settlement);
    if (settlement)
        pickSettlement();
}

void SupplierPaymentWindow::pickSettlement()
{
    if (!links_.pickSettlement) {
        prompter_.tell(common::kNotAvailable);
        return;
    }
    const std::optional<QString> picked = links_.pickSettlement(*this, cmbFk_[1]->currentText());
    if (!picked)
        return;
    if (const QString refusal = takeSettlement(*picked); !refusal.isEmpty()) {
        prompter_.tell(refusal);
        return;
    }
    if (common::leadingNumber(txtFk_[1]->text().trimmed()) <= 0) {
        txtFk_[1]->clear();
        prompter_.inform(QString(), SupplierPaymentStore::kSettlementPaid);
    }
}

QString SupplierPaymentWindow::takeSettlement(const QString& settlement)
{
    const SupplierPaymentStore::SettlementChoice choice = common::readOr(
        [&] { return store_.settlementChoice(settlement, cmbFk_[1]->currentText()); },
        SupplierPaymentStore::SettlementChoice{common::kReadFailed});
    if (!choice.refusal.isEmpty())
        return choice.refusal;
    txtFk_[7]->setText(settlement.trimmed());
    txtFk_[1]->setText(common::plainNumber(choice.left));
    return {};
}

// Entering the amount proposes what may still be paid (a new "应付" only).
void SupplierPaymentWindow::enterAmount()
{
    if (editMode_ != 1 && editMode_ != 2)
        return;
    for (int i : {1, 2, 3}) {
        if (cmbFk_[size_t(i)]->currentText().trimmed().isEmpty()) {
            prompter_.tell(SupplierPaymentStore::kIncomplete);
            cmbFk_[size_t(i)]->setFocus(Qt::OtherFocusReason);
            return;
        }
    }
    const QString paymentClass = cmbFk_[3]->currentText().trimmed();
    if (paymentClass == kPrepayment)
        return;
    if (paymentClass == kSettlementPayment) {
        if (txtFk_[7]->text().isEmpty()) {
            prompter_.tell(SupplierPaymentStore::kNoSettlement);
            pickSettlement();
        }
        return;
    }
    const QString supplier = cmbFk_[1]->currentText();
    if (common::readOr([&] { return SupplierStore(db_).kindsOf(supplier); }, QString()).isEmpty())
        return;
    double payable = 0;
    if (!common::tryDb([&] { payable = store_.payable(supplier, cmbFk_[4]->currentText()); }))
        return;
    if (payable <= 0)
        prompter_.tell(OwedCalculator::kNothingToPay);
    if (editMode_ == 1)
        txtFk_[1]->setText(common::formatNumber(payable, QStringLiteral("##0.00")));
}

// Leaving the amount, and 保存, refuse more than may be paid; the store
// checks again when it saves.
bool SupplierPaymentWindow::checkAmount()
{
    if (editMode_ != 1 && editMode_ != 2)
        return amountAccepted_;
    SupplierPayment p = paymentOnPanel();
    if (editMode_ == 1)
        p.number.clear();   // the number shown is a preview
    std::optional<double> allowed;
    if (!common::tryDb([&] { allowed = store_.allowedAmount(p); }))
        return amountAccepted_ = false;
    if (!allowed || !SupplierPaymentStore::exceeds(common::leadingNumber(p.amount.trimmed()), *allowed))
        return amountAccepted_ = true;
    prompter_.tell(SupplierPaymentStore::kOverLimit.arg(common::plainNumber(*allowed)));
    if (p.paymentClass.trimmed() != kSettlementPayment)
        txtFk_[1]->setText(common::plainNumber(editMode_ == 2 ? *allowed - savedAmount_ : *allowed));
    // Coming back to the field computes the limit again.
    QTimer::singleShot(0, this, [this] { txtFk_[1]->setFocus(Qt::OtherFocusReason); });
    return amountAccepted_ = false;
}

} // namespace suppliers
