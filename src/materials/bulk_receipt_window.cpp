#include "materials/bulk_receipt_window.h"

#include "app/window_registry.h"
#include "common/db_routines.h"
#include "common/enter_walk.h"
#include "common/grid_helper.h"
#include "common/number_format.h"
#include "common/paper_choice_dialog.h"
#include "common/session.h"
#include "common/widgets.h"
#include "materials/bulk_receipt_reports.h"
#include "platform/db/db.h"
#include "platform/prompter.h"

#include <QAction>
#include <QComboBox>
#include <QDateEdit>
#include <QFocusEvent>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScreen>
#include <QScrollBar>
#include <QStyledItemDelegate>
#include <QTableWidget>
#include <QTimer>
#include <QToolBar>
#include <QVBoxLayout>

namespace materials {

namespace {

using R = BulkReceiptRegister;

const QStringList kLineHeaders = {"品名", "规格", "车数", "车牌号", "车载量", "单位",
                                  "总量", "单价(元)", "金额(元)", "二级类别", "入库库房"};
const QList<int> kLineWidths = {1600, 1400, 600, 1400, 700, 700, 1400, 1400, 1600, 1000, 1600};
const QStringList kListHeaders = {"序号",     "入库单号", "供应商名称", "入库日期", "付款标志", "工地名称",
                                  "采购人",   "制单人",   "备注",       "计划编号", "付款方式", "银行",
                                  "银行帐号", "合同编号", "结算标志",   "原始单号"};
const QList<int> kListWidths = {1000, 1800, 2500, 2000, 1000, 1800, 1800, 1500, 2000, 2000, 1200, 2000, 2000, 2000, 800, 1800};
const QStringList kUnits = {"吨", "公斤", "千克", "块", "平方米", "千块", "㎡", "米", "立方米", "m3",
                            "Kg", "桶", "只", "个", "把", "樘", "扇", "台", "本", "瓶"};
const QStringList kPaymentWays = {"现金", "支票", "汇票", "网银"};
const QString kNoPlanFlow = QStringLiteral("不根据采购计划入库");

bool takesList(int column)
{
    return column == R::kColName || column == R::kColSpec || column == R::kColPlate || column == R::kColUnit
        || column == R::kColSubclass || column == R::kColStore;
}

// A quantity the save takes only when the whole cell is a number; anything
// else counts as missing, so the entry check names the line.
double wholeNumber(const QString& text)
{
    bool ok = false;
    const double value = text.trimmed().toDouble(&ok);
    return ok ? value : 0.0;
}

QDate dateOf(const QString& text)
{
    const QString t = text.trimmed();
    for (const char* format : {"yyyy-MM-dd", "yyyy-M-d", "yyyy/M/d", "yyyy.M.d"}) {
        const QDate day = QDate::fromString(t, QString::fromLatin1(format));
        if (day.isValid())
            return day;
    }
    return {};
}

// The two floating editors of the line grid: TxtIn for the numbers, CmbIn
// for the columns chosen from lists. The window decides what each key,
// change and choice does; the delegate only hands them over.
class LineEditors : public QStyledItemDelegate {
public:
    LineEditors(BulkReceiptRegister& window, QTableWidget* grid) : QStyledItemDelegate(grid), window_(window) {}

    QWidget* createEditor(QWidget* parent, const QStyleOptionViewItem&, const QModelIndex& index) const override
    {
        QWidget* editor = nullptr;
        if (takesList(index.column())) {
            QComboBox* combo = common::makeComboBox(QStringLiteral("CmbIn"), window_.lineList(index.row(), index.column()));
            combo->setParent(parent);
            QObject::connect(combo, &QComboBox::textActivated, &window_,
                             [this](const QString& text) { window_.lineItemChosen(text); });
            editor = combo;
        } else {
            auto* edit = new QLineEdit(parent);
            edit->setObjectName(QStringLiteral("TxtIn"));
            edit->installEventFilter(const_cast<LineEditors*>(this));
            QObject::connect(edit, &QLineEdit::textChanged, &window_,
                             [this](const QString& text) { window_.lineTextChanged(text); });
            editor = edit;
        }
        window_.editorOpened(editor);
        return editor;
    }

    void setEditorData(QWidget* editor, const QModelIndex& index) const override
    {
        const QString text = index.data().toString();
        if (auto* combo = qobject_cast<QComboBox*>(editor)) {
            if (combo->property("placed").toBool())
                return;
            combo->setProperty("placed", true);
            combo->setEditText(text);
        } else if (auto* edit = qobject_cast<QLineEdit*>(editor)) {
            // Only when placed: the change rules rewrite this very cell as
            // the user types, and that must not reset what he is typing.
            if (edit->property("placed").toBool())
                return;
            edit->setProperty("placed", true);
            edit->setText(text);   // runs the change rules, as placing the editor does
            edit->selectAll();
        }
    }

    // The text editor writes its cells as the user types; the list editor
    // writes when it is left.
    void setModelData(QWidget* editor, QAbstractItemModel*, const QModelIndex&) const override
    {
        if (auto* combo = qobject_cast<QComboBox*>(editor))
            window_.leaveListEditor(combo->currentText());
    }

    void close(QWidget* editor, bool commit)
    {
        if (commit)
            Q_EMIT commitData(editor);
        Q_EMIT closeEditor(editor, QAbstractItemDelegate::NoHint);
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        auto* edit = qobject_cast<QLineEdit*>(watched);
        if (edit && event->type() == QEvent::KeyPress) {
            auto* key = static_cast<QKeyEvent*>(event);
            if (key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter) {
                window_.enterInLine();
                return true;
            }
            if (!window_.lineKeyAccepted(key->text()))
                return true;
        }
        return QStyledItemDelegate::eventFilter(watched, event);
    }

private:
    BulkReceiptRegister& window_;
};

} // namespace

BulkReceiptRegister::BulkReceiptRegister(platform::Db& db, platform::Prompter& prompter,
                                         const common::Session& session, BulkReceiptLinks links, QWidget* parent,
                                         common::PrinterProbe printerProbe)
    : QDialog(parent)
    , db_(db)
    , prompter_(prompter)
    , session_(session)
    , links_(std::move(links))
    , printerProbe_(std::move(printerProbe))
    , store_(db, session)
{
    setObjectName(kName);
    setWindowTitle(kCaption);
    resize(1100, 720);

    toolbar1_ = common::makeToolbar(QStringLiteral("Toolbar1"), {"查找", "添加", "删除", "保存", "打印", "重置", "计算器", "退出"},
                                      [this](const QString& caption) { command(caption); });
    toolbar2_ = new QToolBar;
    toolbar2_->setObjectName(QStringLiteral("Toolbar2"));
    QAction* showList = toolbar2_->addAction(QStringLiteral("查询结果"));
    showList->setObjectName(QStringLiteral("查询结果"));
    connect(showList, &QAction::triggered, this, [this] { listPanel_->setVisible(true); });
    previous_ = common::makeButton(QStringLiteral("Command21"), QStringLiteral("上一条"));
    next_ = common::makeButton(QStringLiteral("Command22"), QStringLiteral("下一条"));
    connect(previous_, &QPushButton::clicked, this, [this] { walkList(-1); });
    connect(next_, &QPushButton::clicked, this, [this] { walkList(1); });

    auto* top = new QHBoxLayout;
    top->addWidget(toolbar1_);
    top->addStretch();
    top->addWidget(previous_);
    top->addWidget(next_);
    top->addWidget(toolbar2_);
    entry_ = buildEntryPanel();
    listPanel_ = buildListPanel();
    // The list lies over the entry panel: showing one hides the other.
    listPanel_->installEventFilter(this);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(top);
    layout->addWidget(entry_);
    layout->addWidget(listPanel_);

    resetWindow();
    common::installEnterWalk(entry_);
}

QWidget* BulkReceiptRegister::buildEntryPanel()
{
    auto* panel = new QWidget;
    panel->setObjectName(QStringLiteral("Picture10"));
    for (int i = 0; i < 6; ++i)
        txt_[i] = common::makeTextBox(QStringLiteral("Txt%1").arg(i));
    cmb_[0] = common::makeComboBox(QStringLiteral("Cmb0"));
    cmb_[1] = common::makeComboBox(QStringLiteral("Cmb1"));
    cmb_[2] = common::makeComboBox(QStringLiteral("Cmb2"), {kUnpaid, kPaid});
    cmb_[3] = common::makeComboBox(QStringLiteral("Cmb3"));
    cmb_[4] = common::makeComboBox(QStringLiteral("Cmb4"));
    plan_ = common::makeComboBox(QStringLiteral("CmbJH"));
    paymentWay_ = common::makeComboBox(QStringLiteral("CmbFkFs"), kPaymentWays);
    bank_ = common::makeTextBox(QStringLiteral("TxtBank"));
    bankAccount_ = common::makeTextBox(QStringLiteral("TxtBankNo"));
    picker_ = common::makeDatePicker(QStringLiteral("DTP"));
    connect(picker_, &QDateEdit::dateChanged, this,
            [this](const QDate& day) { txt_[1]->setText(day.toString(Qt::ISODate)); });
    // Number, site and maker come from the program, never from typing.
    txt_[0]->setReadOnly(true);
    cmb_[0]->setEnabled(false);
    cmb_[1]->setEnabled(false);
    txt_[4]->setEnabled(false);

    siteButton_ = common::makeButton(QStringLiteral("cmdgd"), QStringLiteral("…"));
    supplierButton_ = common::makeButton(QStringLiteral("CmdGys"), QStringLiteral("…"));
    bankButton_ = common::makeButton(QStringLiteral("CmdFind"), QStringLiteral("…"));
    batchButton_ = common::makeButton(QStringLiteral("CmdPl"), QStringLiteral("批量选取"));
    deleteRowButton_ = common::makeButton(QStringLiteral("CmbDeleteRow"), QStringLiteral("删除行"));
    connect(siteButton_, &QPushButton::clicked, this, &BulkReceiptRegister::pickSite);
    connect(supplierButton_, &QPushButton::clicked, this, &BulkReceiptRegister::pickSupplier);
    connect(bankButton_, &QPushButton::clicked, this, &BulkReceiptRegister::pickBankAccount);
    connect(batchButton_, &QPushButton::clicked, this, &BulkReceiptRegister::pickMaterials);
    connect(deleteRowButton_, &QPushButton::clicked, this, &BulkReceiptRegister::deleteLine);
    connect(plan_, &QComboBox::textActivated, this, [this] { planChosen(); });
    connect(cmb_[4], &QComboBox::textActivated, this, [this] { contractChosen(); });
    connect(cmb_[2], &QComboBox::currentTextChanged, this, [this] { paidFlagChanged(); });
    connect(paymentWay_, &QComboBox::currentTextChanged, this, [this] { paymentWayChanged(); });

    for (QWidget* w : std::initializer_list<QWidget*>{cmb_[0], cmb_[1], cmb_[2], cmb_[3], cmb_[4], plan_, paymentWay_,
                                                      bank_, bankAccount_})
        w->installEventFilter(this);
    for (QLineEdit* t : txt_)
        t->installEventFilter(this);

    lines_ = common::makeGrid(QStringLiteral("MSH"), kLineHeaders, kLineWidths);
    lines_->setItemDelegate(new LineEditors(*this, lines_));
    lines_->setEditTriggers(QAbstractItemView::NoEditTriggers);
    lines_->setSelectionMode(QAbstractItemView::SingleSelection);
    connect(lines_, &QTableWidget::cellClicked, this, &BulkReceiptRegister::placeEditor);
    connect(lines_, &QTableWidget::cellActivated, this, &BulkReceiptRegister::placeEditor);
    connect(lines_->verticalScrollBar(), &QAbstractSlider::valueChanged, this, [this] { closeLineEditor(); });
    common::attachGridBehaviour(lines_, common::GridBehaviours(common::GridBehaviour::WheelByRow) |
                                            common::GridBehaviour::Stripes);

    reviewFrame_ = new QGroupBox;
    reviewFrame_->setObjectName(QStringLiteral("FrmSh"));
    auto* review = new QGridLayout(reviewFrame_);
    const char* reviewLabels[] = {"审核状态：", "审核人", "审核日期", "审核意见："};
    for (int i = 0; i < 4; ++i) {
        reviewBox_[i] = common::makeTextBox(QStringLiteral("TxtSh%1").arg(i));
        reviewBox_[i]->setReadOnly(true);
        review->addWidget(new QLabel(QString::fromUtf8(reviewLabels[i])), i / 2, (i % 2) * 2);
        review->addWidget(reviewBox_[i], i / 2, (i % 2) * 2 + 1);
    }
    stateLabel_ = new QLabel;
    stateLabel_->setObjectName(QStringLiteral("LabSh"));
    planLabel_ = new QLabel(QStringLiteral("采购计划编号："));
    planLabel_->setObjectName(QStringLiteral("LabJh"));

    auto withButton = [](QWidget* field, QPushButton* button) {
        auto* row = new QHBoxLayout;
        row->addWidget(field, 1);
        row->addWidget(button);
        return row;
    };
    auto* header = new QGridLayout;
    header->addWidget(stateLabel_, 0, 0);
    auto* title = new QLabel(QStringLiteral("<b>大材入库单</b>"));
    title->setAlignment(Qt::AlignCenter);
    header->addWidget(title, 0, 1, 1, 6);
    header->addWidget(new QLabel(QStringLiteral("入库单号：")), 0, 6);
    header->addWidget(txt_[0], 0, 7);
    header->addWidget(new QLabel(QStringLiteral("工地名称：")), 1, 0);
    header->addLayout(withButton(cmb_[0], siteButton_), 1, 1);
    header->addWidget(planLabel_, 1, 2);
    header->addWidget(plan_, 1, 3);
    header->addWidget(new QLabel(QStringLiteral("原始单号：")), 1, 4);
    header->addWidget(txt_[5], 1, 5);
    header->addWidget(new QLabel(QStringLiteral("供应商名称：")), 2, 0);
    header->addLayout(withButton(cmb_[1], supplierButton_), 2, 1);
    header->addWidget(new QLabel(QStringLiteral("供销合同：")), 2, 2);
    header->addWidget(cmb_[4], 2, 3);
    header->addWidget(new QLabel(QStringLiteral("付款标志：")), 2, 4);
    header->addWidget(cmb_[2], 2, 5);
    header->addWidget(new QLabel(QStringLiteral("入库日期：")), 2, 6);
    auto* dateRow = new QHBoxLayout;
    dateRow->addWidget(txt_[1], 1);
    dateRow->addWidget(picker_);
    header->addLayout(dateRow, 2, 7);
    header->addWidget(new QLabel(QStringLiteral("银行：")), 3, 0);
    header->addLayout(withButton(bank_, bankButton_), 3, 1);
    header->addWidget(new QLabel(QStringLiteral("银行帐号：")), 3, 2);
    header->addWidget(bankAccount_, 3, 3);
    header->addWidget(new QLabel(QStringLiteral("付款方式:")), 3, 4);
    header->addWidget(paymentWay_, 3, 5);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(batchButton_);
    buttons->addWidget(deleteRowButton_);
    auto* footer = new QGridLayout;
    footer->addWidget(new QLabel(QStringLiteral("采购经办人")), 0, 0);
    footer->addWidget(cmb_[3], 0, 1);
    footer->addWidget(new QLabel(QStringLiteral("金额合计：")), 0, 2);
    footer->addWidget(txt_[2], 0, 3);
    footer->addWidget(new QLabel(QStringLiteral("备注：")), 1, 0);
    footer->addWidget(txt_[3], 1, 1, 1, 3);
    footer->addWidget(new QLabel(QStringLiteral("制单人")), 2, 0);
    footer->addWidget(txt_[4], 2, 1);
    auto* notes = new QLabel(QStringLiteral(
        "注：1、如果该供应商不计算车数则车数、车牌号和车载量可以不用输入。如果不按照材料入库统计工地材料用量则工地名称也可不用输入\n"
        "2、用户只能修改或删除自己所填写的单据（审核通过或结算的单据不能修改），其它用户只有查看和打印的权限\n"
        "3、材料明细表中的 数量、单价和金额可以通过回车键切换及换行"));
    notes->setWordWrap(true);
    auto* layout = new QVBoxLayout(panel);
    layout->addLayout(header);
    layout->addLayout(buttons);
    layout->addWidget(lines_, 1);
    layout->addLayout(footer);
    layout->addWidget(reviewFrame_);
    layout->addWidget(notes);
    return panel;
}

QWidget* BulkReceiptRegister::buildListPanel()
{
    auto* panel = new QWidget;
    panel->setObjectName(QStringLiteral("Picture2"));
    list_ = common::makeListGrid(QStringLiteral("MSF"), kListHeaders, kListWidths);
    common::attachGridBehaviour(list_, common::GridBehaviours(common::GridBehaviour::SortOnHeaderClick) |
                                           common::GridBehaviour::WheelByRow);
    connect(list_, &QTableWidget::cellDoubleClicked, this, [this](int row, int) { openListedReceipt(row); });
    auto* title = new QLabel(QStringLiteral("<b>数据显示区</b>"));
    title->setObjectName(QStringLiteral("lblTitle"));
    auto* layout = new QVBoxLayout(panel);
    layout->addWidget(title);
    layout->addWidget(list_);
    layout->addWidget(new QLabel(QStringLiteral("注意：用鼠标双击想要查看的入库单，系统将自动显示该入库单的明细")));
    return panel;
}

// ------------------------------------------------------------ window

void BulkReceiptRegister::resizeEvent(QResizeEvent* event)
{
    QDialog::resizeEvent(event);
    common::centreOnScreen(*this);
}

bool BulkReceiptRegister::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == listPanel_ && (event->type() == QEvent::Show || event->type() == QEvent::Hide)) {
        entry_->setVisible(event->type() == QEvent::Hide);
        return QDialog::eventFilter(watched, event);
    }
    if (event->type() == QEvent::KeyPress && watched == txt_[2]) {
        // The total takes digits and a point; no sign.
        const QString text = static_cast<QKeyEvent*>(event)->text();
        if (text.size() == 1 && !text.at(0).isDigit() && text != QStringLiteral(".") && text.at(0).isPrint()) {
            prompter_.tell(kDigitsOnly);
            return true;
        }
        return QDialog::eventFilter(watched, event);
    }
    const bool focusIn = event->type() == QEvent::FocusIn;
    const bool focusOut = event->type() == QEvent::FocusOut;
    if (!focusIn && !focusOut)
        return QDialog::eventFilter(watched, event);
    // Coming back from a message box or a drop-down is no new entry.
    const Qt::FocusReason reason = static_cast<QFocusEvent*>(event)->reason();
    if (reason == Qt::ActiveWindowFocusReason || reason == Qt::PopupFocusReason)
        return QDialog::eventFilter(watched, event);
    if (auto* w = qobject_cast<QWidget*>(watched))
        common::shadeForFocus(w, focusIn);
    try {
        if (focusIn && watched != paymentWay_ && watched != plan_)
            closeLineEditor();
        if (focusIn && watched == cmb_[3]) {
            fillBuyers();
        } else if (focusIn && watched == txt_[2]) {
            txt_[2]->setText(common::plainNumber(amountTotalOfGrid()));
        } else if (focusIn && watched == plan_ && cmb_[0]->currentText().trimmed().isEmpty()) {
            prompter_.tell(kChooseSite);
            pickSite();
        } else if (focusOut && watched == cmb_[4]) {
            contractLeft();
        } else if (focusOut && watched == plan_ && siteFlow_ == kPlanFlow) {
            if (cmb_[0]->currentText().trimmed().isEmpty()) {
                prompter_.tell(kChooseSite);
            } else if (plan_->currentText().trimmed().isEmpty()) {
                prompter_.tell(kChoosePlan);
                plan_->setFocus(Qt::OtherFocusReason);
            }
        }
    } catch (const platform::DbError&) {
        // A list that cannot be read stays as it was.
    }
    return QDialog::eventFilter(watched, event);
}

void BulkReceiptRegister::setButtons(const QList<int>& on, const QList<int>& off)
{
    common::enableActions(toolbar1_, on, off);
}

void BulkReceiptRegister::resetWindow()
{
    closeLineEditor();
    for (QLineEdit* t : txt_)
        t->clear();
    picker_->setDate(db_.serverToday());
    txt_[1]->clear();
    paymentWay_->setEditText(QString());
    bank_->clear();
    bankAccount_->clear();
    plan_->clear();
    plan_->setEditText(QString());
    for (QComboBox* c : cmb_)
        c->setEditText(QString());
    setButtons({1, 2}, {3, 4, 5});
    lines_->setRowCount(0);
    lines_->setRowCount(kLineRows);
    clearLines();
    list_->setRowCount(0);
    isNew_ = false;
    shownNumber_.clear();
    printNumber_.clear();
    listRow_ = -1;
    entryRow_ = 0;
    entryColumn_ = 0;
    entry_->setEnabled(false);
    for (QWidget* w : std::initializer_list<QWidget*>{listPanel_, toolbar2_, previous_, next_, batchButton_,
                                                      reviewFrame_, stateLabel_})
        w->hide();
}

void BulkReceiptRegister::command(const QString& caption)
{
    closeLineEditor();
    if (caption == QStringLiteral("查找")) {
        findReceipts();
    } else if (caption == QStringLiteral("添加")) {
        startReceipt();
    } else if (caption == QStringLiteral("删除")) {
        deleteShownReceipt();
    } else if (caption == QStringLiteral("保存")) {
        saveReceipt();
    } else if (caption == QStringLiteral("打印")) {
        printVoucher();
    } else if (caption == QStringLiteral("重置")) {
        resetWindow();
    } else if (caption == QStringLiteral("计算器")) {
        if (!common::openCalculator())
            prompter_.tell(common::kNoCalculator);
    } else if (caption == QStringLiteral("退出")) {
        reject();
    }
}

void BulkReceiptRegister::clearLines()
{
    filling_ = true;
    for (int r = 0; r < lines_->rowCount(); ++r)
        for (int c = 0; c < kColumnCount; ++c)
            setCell(r, c, QString());
    filling_ = false;
    common::StripeGridRows(lines_);
}

void BulkReceiptRegister::clearReceiptFields()
{
    closeLineEditor();
    for (QLineEdit* t : txt_)
        t->clear();
    for (int i = 0; i < 4; ++i)
        cmb_[i]->setEditText(QString());
    common::replaceItems(cmb_[4], {});
    paymentWay_->setEditText(QString());
    bank_->clear();
    bankAccount_->clear();
    plan_->setEditText(QString());
    clearLines();
}

void BulkReceiptRegister::closeLineEditor()
{
    if (!editor_)
        return;
    QWidget* editor = editor_;
    editor_ = nullptr;
    // A list editor that is left writes its text, as when the focus leaves it.
    static_cast<LineEditors*>(lines_->itemDelegate())->close(editor, qobject_cast<QComboBox*>(editor) != nullptr);
}

// ------------------------------------------------------------ grid cells

QString BulkReceiptRegister::cell(int row, int column) const
{
    const QTableWidgetItem* item = lines_->item(row, column);
    return item ? item->text() : QString();
}

void BulkReceiptRegister::setCell(int row, int column, const QString& text)
{
    if (row < 0 || row >= lines_->rowCount())
        return;   // the entry row may point past a removed last row
    if (QTableWidgetItem* item = lines_->item(row, column))
        item->setText(text);
    else
        lines_->setItem(row, column, new QTableWidgetItem(text));
}

double BulkReceiptRegister::number(int row, int column) const
{
    return common::leadingNumber(cell(row, column));
}

QStringList BulkReceiptRegister::texts(const QString& sql, const QVariantList& params)
{
    try {
        return db_.query(sql, params).texts();
    } catch (const platform::DbError&) {
        return {};   // a list that cannot be read is an empty list
    }
}

QString BulkReceiptRegister::firstText(const QString& sql, const QVariantList& params)
{
    return common::QueryText(db_, sql, params).toString();
}

void BulkReceiptRegister::placeEditor(int row, int column)
{
    if (row < 0 || row >= lines_->rowCount() || column < 0 || column >= kColumnCount)
        return;
    closeLineEditor();
    if (cmb_[2]->currentText().trimmed().isEmpty()) {
        prompter_.tell(kChoosePaidFlag);
        cmb_[2]->setFocus(Qt::OtherFocusReason);
        return;
    }
    if (column != kColName && column != kColSubclass && cell(row, kColName).trimmed().isEmpty()
        && cell(row, kColSubclass).trimmed().isEmpty()) {
        prompter_.tell(kChooseNameOrSubclass);
        return;
    }
    entryRow_ = row;
    entryColumn_ = column;
    if (column == kColSpec && cell(row, kColName).trimmed().isEmpty()) {
        prompter_.tell(kChooseName);
        return;
    }
    if (!lines_->item(row, column))
        setCell(row, column, QString());
    lines_->setCurrentCell(row, column);
    lines_->editItem(lines_->item(row, column));
    auto* edit = qobject_cast<QLineEdit*>(editor_.data());
    if (!edit)
        return;
    if (column == kColLoadWeight && !cell(row, kColPlate).trimmed().isEmpty()) {
        const QString load = firstText(QStringLiteral("SELECT 标准货载 FROM 运输工具表 WHERE 车牌号 = ? ORDER BY 编号, 供应商编号"),
                                       {cell(row, kColPlate).trimmed()});
        if (!load.isEmpty())
            edit->setText(load);
    } else if (column == kColPrice && cmb_[1]->currentText().trimmed().isEmpty()) {
        prompter_.tell(kChooseSupplier);
        edit->deselect();
        return;
    }
    edit->setFocus(Qt::OtherFocusReason);
    edit->selectAll();
}

bool BulkReceiptRegister::lineKeyAccepted(const QString& text)
{
    if (text.size() != 1 || !text.at(0).isPrint())
        return true;   // editing keys (Backspace, arrows) pass
    if (text.at(0).isDigit() || text == QStringLiteral(".") || text == QStringLiteral("-"))
        return true;
    prompter_.tell(kDigitsOnly);
    return false;
}

void BulkReceiptRegister::lineTextChanged(const QString& text)
{
    const int r = entryRow_;
    if (r < 0 || r >= lines_->rowCount())
        return;
    const QString value = text.trimmed();
    auto product = [this, r](int a, int b) { return common::plainNumber(number(r, a) * number(r, b)); };
    switch (entryColumn_) {
    case kColLoads:
        setCell(r, kColLoads, value);
        setCell(r, kColQuantity, product(kColLoads, kColLoadWeight));
        break;
    case kColLoadWeight:
        setCell(r, kColLoadWeight, value);
        if (number(r, kColLoadWeight) != 0 && number(r, kColLoads) != 0)
            setCell(r, kColQuantity, product(kColLoads, kColLoadWeight));
        break;
    case kColQuantity:
        setCell(r, kColQuantity, value);
        if (!cell(r, kColPrice).trimmed().isEmpty())
            setCell(r, kColAmount, product(kColQuantity, kColPrice));
        break;
    case kColPrice:
        setCell(r, kColPrice, value);
        if (number(r, kColQuantity) != 0 && number(r, kColPrice) != 0)
            setCell(r, kColAmount, product(kColQuantity, kColPrice));
        break;
    case kColAmount:
        // The amount always follows quantity and price.
        setCell(r, kColAmount, product(kColQuantity, kColPrice));
        break;
    default:
        break;
    }
}

void BulkReceiptRegister::enterInLine()
{
    const int row = entryRow_;
    const int column = entryColumn_;
    closeLineEditor();
    int nextRow = row;
    int nextColumn = column + 1;
    if (column == kColAmount) {
        nextColumn = kColQuantity;
        if (row >= lines_->rowCount() - 1)
            nextRow = 0;
        else if (cell(row + 1, kColName).trimmed().isEmpty())
            return;   // the last line: entry ends
        else
            nextRow = row + 1;
    }
    // After the key event of the editor that is closing.
    QTimer::singleShot(0, this, [this, nextRow, nextColumn] { placeEditor(nextRow, nextColumn); });
}

QStringList BulkReceiptRegister::lineList(int row, int column)
{
    const QString name = cell(row, kColName).trimmed();
    const QString plan = plan_->currentText().trimmed();
    const QString contract = cmb_[4]->currentText().trimmed();
    const QString contractLines =
        QStringLiteral("SELECT %1 FROM 供销合同明细表 WHERE 合同编号 = ? AND 材料类别 = '大材'");
    switch (column) {
    case kColName:
        if (siteFlow_ == kPlanFlow && contract.isEmpty())
            return texts(QStringLiteral("SELECT DISTINCT 品名 FROM 采购计划表 WHERE 编号 = ? ORDER BY 品名"), {plan});
        if (siteFlow_ == kPlanFlow)
            return texts(QStringLiteral("SELECT DISTINCT 品名 FROM 采购计划表 WHERE 编号 = ? AND 品名 IN (")
                             + contractLines.arg(QStringLiteral("品名")) + QStringLiteral(") ORDER BY 品名"),
                         {plan, contract});
        if (siteFlow_ == kNoPlanFlow && !contract.isEmpty())
            return texts(contractLines.arg(QStringLiteral("DISTINCT 品名")) + QStringLiteral(" ORDER BY 品名"),
                         {contract});
        if (siteFlow_ == kNoPlanFlow) {
            const QString subclass = cell(row, kColSubclass).trimmed();
            if (subclass.isEmpty())
                return texts(QStringLiteral("SELECT DISTINCT 品名 FROM 材料规格表 WHERE 类别 = '大材' ORDER BY 品名"));
            return texts(QStringLiteral("SELECT DISTINCT 品名 FROM 材料规格表 WHERE 类别 = '大材' AND 类别2 = ? "
                                        "ORDER BY 品名"),
                         {subclass});
        }
        return {};
    case kColSpec:
        if (siteFlow_ == kPlanFlow && contract.isEmpty())
            return texts(QStringLiteral("SELECT 规格 FROM 采购计划表 WHERE 编号 = ? AND 品名 = ? ORDER BY 行ID"),
                         {plan, name});
        if (siteFlow_ == kPlanFlow)
            return texts(QStringLiteral("SELECT 规格 FROM 采购计划表 WHERE 编号 = ? AND 品名 = ? AND 规格 IN (")
                             + contractLines.arg(QStringLiteral("规格")) + QStringLiteral(" AND 品名 = ?) ORDER BY 行ID"),
                         {plan, name, contract, name});
        if (siteFlow_ == kNoPlanFlow && !contract.isEmpty())
            return texts(contractLines.arg(QStringLiteral("DISTINCT 规格")) + QStringLiteral(" AND 品名 = ? ORDER BY 规格"),
                         {contract, name});
        if (siteFlow_ == kNoPlanFlow)
            return texts(QStringLiteral("SELECT DISTINCT 规格 FROM 材料规格表 WHERE 类别 = '大材' AND 品名 = ? "
                                        "ORDER BY 规格"),
                         {name});
        return {};
    case kColPlate: {
        const QString supplier = cmb_[1]->currentText().trimmed();
        if (supplier.isEmpty())
            return {};
        return texts(QStringLiteral("SELECT 车牌号 FROM 运输工具表 WHERE 供应商编号 = "
                                    "(SELECT MIN(编号) FROM 原材料供应商 WHERE 供应商名称 = ?) ORDER BY 车牌号"),
                     {supplier});
    }
    case kColUnit:
        return kUnits;
    case kColSubclass: {
        const common::SqlFragment stores = session_.storeNoScope();
        return texts(QStringLiteral("SELECT DISTINCT 类别2 FROM 材料规格表 WHERE 类别 = '大材' AND") + stores.sql
                         + QStringLiteral(" ORDER BY 类别2"),
                     stores.params);
    }
    case kColStore: {
        const common::SqlFragment stores = session_.storeScope();
        return texts(QStringLiteral("SELECT 名称 FROM 库房信息表 WHERE") + stores.sql + QStringLiteral(" ORDER BY 编号"),
                     stores.params);
    }
    default:
        return {};
    }
}

void BulkReceiptRegister::lineItemChosen(const QString& text)
{
    const int r = entryRow_;
    const int column = entryColumn_;
    if (column == kColUnit || !takesList(column))
        return;   // the unit is written when the editor is left
    // Written here, so not again when the editor closes.
    QWidget* open = editor_;
    editor_ = nullptr;
    setCell(r, column, text);
    if (open)
        static_cast<LineEditors*>(lines_->itemDelegate())->close(open, false);
    if (column == kColSpec && !cell(r, kColName).trimmed().isEmpty() && !cell(r, kColSpec).trimmed().isEmpty()) {
        lookUpMaterial(r);
    } else if (column == kColPlate) {
        lookUpLoadWeight(r, true);
        setCell(r, kColQuantity, common::plainNumber(number(r, kColLoads) * number(r, kColLoadWeight)));
    } else if (column == kColStore && isNew_) {
        for (int later = r + 1; later < lines_->rowCount(); ++later)
            if (!cell(later, kColName).trimmed().isEmpty())
                setCell(later, kColStore, text);
    }
}

void BulkReceiptRegister::leaveListEditor(const QString& text)
{
    const int r = entryRow_;
    switch (entryColumn_) {
    case kColName:
        setCell(r, kColName, text);
        if (cell(r, kColName).isEmpty())
            for (int c = kColSpec; c <= kColAmount; ++c)
                setCell(r, c, QString());
        break;
    case kColSpec:
    case kColPlate:
    case kColUnit:
    case kColSubclass:
        setCell(r, entryColumn_, text);
        break;
    case kColStore:
        if (text.trimmed().isEmpty())
            prompter_.tell(kStoreRequired);   // the cell keeps its store
        else
            setCell(r, kColStore, text);
        break;
    default:
        break;
    }
}

void BulkReceiptRegister::lookUpMaterial(int row)
{
    const QString name = cell(row, kColName).trimmed();
    const QString spec = cell(row, kColSpec).trimmed();
    const QStringList units = texts(
        QStringLiteral("SELECT DISTINCT 单位 FROM 材料规格表 WHERE 品名 = ? AND 规格 = ? ORDER BY 单位"), {name, spec});
    setCell(row, kColUnit, units.value(0));
    setCell(row, kColSubclass,
            firstText(QStringLiteral("SELECT DISTINCT 类别2 FROM 材料规格表 WHERE 品名 = ? AND 规格 = ? ORDER BY 类别2"),
                      {name, spec}));
    QString price = firstText(QStringLiteral("SELECT 单位平均价格 FROM 材料价格表 WHERE 品名 = ? AND 规格 = ? AND 供应商编号 = "
                                             "(SELECT MIN(编号) FROM 原材料供应商 WHERE 供应商名称 = ?) ORDER BY 编号"),
                              {name, spec, cmb_[1]->currentText().trimmed()});
    if (price.isEmpty()) {
        const common::SqlFragment stores = session_.storeNoScope();
        QVariantList params{name, spec};
        params += stores.params;
        price = firstText(QStringLiteral("SELECT 单位平均价格 FROM 材料规格表 WHERE 品名 = ? AND 规格 = ? AND") + stores.sql
                              + QStringLiteral(" ORDER BY 编号"),
                          params);
    }
    setCell(row, kColPrice, common::plainNumber(common::leadingNumber(price)));
}

void BulkReceiptRegister::lookUpLoadWeight(int row, bool lastOfSupplier)
{
    if (!lastOfSupplier)
        return;
    const QVariant load = common::QueryLastRowText(
        db_,
        QStringLiteral("SELECT 标准货载 FROM 运输工具表 WHERE 车牌号 = ? AND 供应商编号 = "
                       "(SELECT MIN(编号) FROM 原材料供应商 WHERE 供应商名称 = ?) ORDER BY 编号"),
        {cell(row, kColPlate).trimmed(), cmb_[1]->currentText().trimmed()});
    setCell(row, kColLoadWeight, common::fieldText(load));
}

double BulkReceiptRegister::amountTotalOfGrid() const
{
    double total = 0;
    for (int r = 0; r < lines_->rowCount(); ++r)
        total += number(r, kColAmount);
    return total;
}

void BulkReceiptRegister::deleteLine()
{
    const int row = lines_->currentRow();
    if (row < 0 || lines_->rowCount() <= 1)
        return;
    closeLineEditor();
    lines_->removeRow(row);
    common::StripeGridRows(lines_);
}

void BulkReceiptRegister::addPickedMaterials(const std::vector<PickedMaterial>& materials)
{
    for (const PickedMaterial& m : materials) {
        int row = 0;
        while (row < lines_->rowCount() && !cell(row, kColName).trimmed().isEmpty())
            ++row;
        if (row == lines_->rowCount())
            continue;   // no empty line left
        setCell(row, kColSubclass, m.subclass);
        setCell(row, kColName, m.name);
        setCell(row, kColSpec, m.spec);
        setCell(row, kColUnit, m.unit);
        setCell(row, kColPrice, common::plainNumber(m.price));
    }
}

// ------------------------------------------------------------ header

void BulkReceiptRegister::paidFlagChanged()
{
    const bool paid = cmb_[2]->currentText().trimmed() != kUnpaid;
    for (QWidget* w : std::initializer_list<QWidget*>{bank_, bankAccount_, bankButton_, paymentWay_})
        w->setEnabled(paid);
}

void BulkReceiptRegister::paymentWayChanged()
{
    closeLineEditor();
    const bool bankWay = paymentWay_->currentText().trimmed() != kPaymentWays.first();
    for (QWidget* w : std::initializer_list<QWidget*>{bank_, bankAccount_, bankButton_})
        w->setEnabled(bankWay);
}

void BulkReceiptRegister::fillBuyers()
{
    common::FillComboFromSql(db_,
                             QStringLiteral("SELECT 姓名 FROM 员工表 WHERE 工地名称 = ? OR 工地名称 = '' OR 工地名称 IS NULL "
                                            "ORDER BY 编号"),
                             {cmb_[0]->currentText().trimmed()}, *cmb_[3]);
    cmb_[3]->setEditText(QString());
}

void BulkReceiptRegister::pickSite()
{
    if (!links_.pickSite) {
        prompter_.tell(app::WindowRegistry::kNotAvailable);
        return;
    }
    links_.pickSite(*this);
    const QString site = cmb_[0]->currentText().trimmed();
    if (site.isEmpty()) {
        prompter_.tell(kChooseSite);
        return;
    }
    try {
        siteFlow_ = store_.siteReceiptFlow(site);
        if (siteFlow_ != kPlanFlow) {
            planLabel_->hide();
            plan_->hide();
            batchButton_->show();
            return;
        }
        planLabel_->show();
        plan_->show();
        batchButton_->hide();
        const QStringList plans = store_.planNumbers(site);
        common::replaceItems(plan_, plans);
        if (plans.isEmpty()) {
            prompter_.inform(QString(), kNoPlans, platform::MessageIcon::Information);
            siteButton_->setFocus(Qt::OtherFocusReason);
        }
    } catch (const platform::DbError& e) {
        prompter_.tell(e.text());
    }
}

void BulkReceiptRegister::pickSupplier()
{
    if (!links_.pickSupplier) {
        prompter_.tell(app::WindowRegistry::kNotAvailable);
        return;
    }
    const std::optional<QString> supplier = links_.pickSupplier(*this);
    cmb_[1]->setEditText(supplier.value_or(QString()));
    const QString name = cmb_[1]->currentText().trimmed();
    if (name.isEmpty())
        return;
    try {
        common::replaceItems(cmb_[4], store_.openContracts(name));
    } catch (const platform::DbError&) {
        common::replaceItems(cmb_[4], {});
    }
}

void BulkReceiptRegister::pickBankAccount()
{
    closeLineEditor();
    if (!links_.pickBankAccount) {
        prompter_.tell(app::WindowRegistry::kNotAvailable);
        return;
    }
    const auto account = links_.pickBankAccount(*this);
    bank_->setText(account ? account->first : QString());
    bankAccount_->setText(account ? account->second : QString());
}

void BulkReceiptRegister::pickMaterials()
{
    if (!links_.pickMaterials) {
        prompter_.tell(app::WindowRegistry::kNotAvailable);
        return;
    }
    links_.pickMaterials(*this);
}

void BulkReceiptRegister::startNewReceipt()
{
    for (QLineEdit* t : txt_)
        t->clear();
    closeLineEditor();
    isNew_ = true;   // a plan starts a new receipt, whatever was shown before
    shownNumber_.clear();
    try {
        txt_[0]->setText(store_.previewNumber());
    } catch (const platform::DbError&) {
        txt_[0]->clear();
    }
    txt_[4]->setText(session_.personName);
    txt_[1]->setText(db_.serverToday().toString(Qt::ISODate));
    for (int i = 0; i < 4; ++i)
        cmb_[i]->setEditText(QString());
    common::replaceItems(cmb_[4], {});
    paymentWay_->setEditText(QString());
    bank_->clear();
    bankAccount_->clear();
    clearLines();
}

void BulkReceiptRegister::planChosen()
{
    if (cmb_[0]->currentText().trimmed().isEmpty()) {
        prompter_.tell(kChooseSite);
        return;
    }
    startNewReceipt();
    try {
        QString site;
        const std::vector<BulkReceiptLine> planLines = store_.planLines(plan_->currentText().trimmed(), &site);
        cmb_[0]->setEditText(site);
        double total = 0;
        for (int i = 0; i < int(planLines.size()) && i < lines_->rowCount(); ++i) {
            writeSourceLine(i, planLines[size_t(i)]);
            total += planLines[size_t(i)].amount;
        }
        txt_[2]->setText(common::plainNumber(total));
        if (planLines.empty())
            prompter_.tell(kPlanReceived);
    } catch (const platform::DbError&) {
        // The plan could not be read: what was written stays.
    }
}

void BulkReceiptRegister::contractChosen()
{
    const QString contract = cmb_[4]->currentText().trimmed();
    if (contract.isEmpty()) {
        lines_->setEnabled(true);
        return;
    }
    try {
        if (!plan_->currentText().trimmed().isEmpty()) {
            const std::vector<BulkReceiptLine> kept = store_.linesOnContract(contract, linesOnScreen());
            clearLines();
            for (int i = 0; i < int(kept.size()) && i < lines_->rowCount(); ++i)
                writeLine(i, kept[size_t(i)]);
            if (kept.empty())
                prompter_.tell(kContractMissesPlan);
            lines_->setEnabled(!kept.empty());
            return;
        }
        lines_->setEnabled(true);
        txt_[2]->clear();
        const std::vector<BulkReceiptLine> contractLines = store_.contractLines(contract);
        double total = 0;
        for (int i = 0; i < int(contractLines.size()) && i < lines_->rowCount(); ++i) {
            writeSourceLine(i, contractLines[size_t(i)]);
            total += contractLines[size_t(i)].amount;
        }
        txt_[2]->setText(common::plainNumber(total));
    } catch (const platform::DbError&) {
        // The contract could not be read: what was written stays.
    }
}

void BulkReceiptRegister::contractLeft()
{
    const bool noContract = cmb_[4]->currentText().trimmed().isEmpty();
    batchButton_->setVisible(noContract && plan_->isHidden());
    if (noContract)
        lines_->setEnabled(true);
}

// ------------------------------------------------------------ receipt

std::vector<BulkReceiptLine> BulkReceiptRegister::linesOnScreen() const
{
    std::vector<BulkReceiptLine> lines;
    for (int r = 0; r < lines_->rowCount(); ++r) {
        if (cell(r, kColName).trimmed().isEmpty())
            break;   // lines end at the first row without a name
        BulkReceiptLine line;
        line.name = cell(r, kColName).trimmed();
        line.spec = cell(r, kColSpec).trimmed();
        line.loads = number(r, kColLoads);
        line.plate = cell(r, kColPlate).trimmed();
        line.loadWeight = number(r, kColLoadWeight);
        line.unit = cell(r, kColUnit).trimmed();
        line.quantity = wholeNumber(cell(r, kColQuantity));
        line.price = number(r, kColPrice);
        line.amount = number(r, kColAmount);
        line.subclass = cell(r, kColSubclass).trimmed();
        line.storeName = cell(r, kColStore).trimmed();
        lines.push_back(line);
    }
    return lines;
}

BulkReceipt BulkReceiptRegister::receiptOnScreen() const
{
    BulkReceipt receipt;
    // A new receipt shows only a preview: the save draws its number.
    receipt.number = isNew_ ? QString() : shownNumber_;
    receipt.version = isNew_ ? QString() : shownVersion_;
    receipt.date = dateOf(txt_[1]->text());
    receipt.site = cmb_[0]->currentText().trimmed();
    receipt.supplier = cmb_[1]->currentText().trimmed();
    receipt.paidFlag = cmb_[2]->currentText().trimmed();
    receipt.buyer = cmb_[3]->currentText().trimmed();
    receipt.remark = txt_[3]->text();
    receipt.maker = txt_[4]->text().trimmed();
    receipt.planNumber = plan_->currentText().trimmed();
    receipt.paymentWay = paymentWay_->currentText().trimmed();
    receipt.bank = bank_->text().trimmed();
    receipt.bankAccount = bankAccount_->text().trimmed();
    receipt.contractNumber = cmb_[4]->currentText().trimmed();
    receipt.sourceNumber = txt_[5]->text().trimmed();
    receipt.lines = linesOnScreen();
    return receipt;
}

void BulkReceiptRegister::writeLine(int row, const BulkReceiptLine& line)
{
    if (row >= lines_->rowCount())
        lines_->setRowCount(row + 1);
    setCell(row, kColName, line.name);
    setCell(row, kColSpec, line.spec);
    setCell(row, kColLoads, common::plainNumber(line.loads));
    setCell(row, kColPlate, line.plate);
    setCell(row, kColLoadWeight, line.loadWeight == 0 ? QString() : common::plainNumber(line.loadWeight));
    setCell(row, kColUnit, line.unit);
    setCell(row, kColQuantity, common::plainNumber(line.quantity));
    setCell(row, kColPrice, common::plainNumber(line.price));
    setCell(row, kColAmount, common::plainNumber(line.amount));
    setCell(row, kColSubclass, line.subclass);
    setCell(row, kColStore, line.storeName);
}

// A plan or contract line: the loads, plate and store stay as they are.
void BulkReceiptRegister::writeSourceLine(int row, const BulkReceiptLine& line)
{
    setCell(row, kColName, line.name);
    setCell(row, kColSpec, line.spec);
    setCell(row, kColQuantity, common::plainNumber(line.quantity));
    setCell(row, kColUnit, line.unit);
    setCell(row, kColPrice, common::plainNumber(line.price));
    setCell(row, kColAmount, common::plainNumber(line.amount));
    setCell(row, kColSubclass, line.subclass);
}

void BulkReceiptRegister::showLines(const std::vector<BulkReceiptLine>& lines, int firstRow)
{
    for (size_t i = 0; i < lines.size(); ++i)
        writeLine(firstRow + int(i), lines[i]);
    common::StripeGridRows(lines_);
}

void BulkReceiptRegister::startReceipt()
{
    entry_->setEnabled(true);
    previous_->hide();
    next_->hide();
    clearReceiptFields();
    isNew_ = true;
    shownNumber_.clear();
    setButtons({4}, {1, 2, 3, 5});
    try {
        txt_[0]->setText(store_.previewNumber());
    } catch (const platform::DbError&) {
        txt_[0]->clear();
    }
    const QDate today = db_.serverToday();
    picker_->setDate(today);
    txt_[1]->setText(today.toString(Qt::ISODate));
    txt_[4]->setText(session_.personName);
    toolbar2_->hide();
    listPanel_->hide();
    reviewFrame_->hide();
    stateLabel_->hide();
    lines_->setEnabled(true);
    pickSite();
}

void BulkReceiptRegister::focusField(const QString& field)
{
    const QHash<QString, QWidget*> targets = {
        {QStringLiteral("supplier"), supplierButton_}, {QStringLiteral("paidFlag"), cmb_[2]},
        {QStringLiteral("paymentWay"), paymentWay_},   {QStringLiteral("buyer"), cmb_[3]},
        {QStringLiteral("date"), txt_[1]},             {QStringLiteral("remark"), txt_[3]},
        {QStringLiteral("site"), siteButton_},         {QStringLiteral("lines"), lines_}};
    if (QWidget* target = targets.value(field))
        target->setFocus(Qt::OtherFocusReason);
}

void BulkReceiptRegister::saveReceipt()
{
    const BulkReceipt receipt = receiptOnScreen();
    txt_[2]->setText(common::plainNumber(receipt.total()));
    if (std::optional<common::Refusal> problem = BulkReceiptStore::checkEntry(receipt)) {
        if (problem->field == QStringLiteral("date") && !receipt.date.isValid())
            problem->message = txt_[1]->text().trimmed().isEmpty() ? kDateRequired : kDateFormat;
        prompter_.tell(problem->message,
                       problem->informationIcon ? platform::MessageIcon::Information : platform::MessageIcon::None);
        focusField(problem->field);
        return;
    }
    common::SaveOutcome result = store_.save(receipt);
    if (result.status == common::SaveOutcome::Status::NeedsAnswers && !answerQuestions(receipt, result))
        return;
    if (!result.saved()) {
        if (!result.refusal.message.isEmpty())
            prompter_.tell(result.refusal.message);
        focusField(result.refusal.field);
        return;
    }
    afterSave(result);
}

// Asks whether to create each missing stock row, then saves with the
// answers; the store refuses the save when any was declined.
bool BulkReceiptRegister::answerQuestions(const BulkReceipt& receipt, common::SaveOutcome& result)
{
    common::Answers answers;
    answers.answered = true;
    for (const common::Question& question : result.questions)
        if (prompter_.confirm(question.text))
            answers.yes.insert(question.id);
    result = store_.save(receipt, answers);
    return true;
}

void BulkReceiptRegister::afterSave(const common::SaveOutcome& result)
{
    isNew_ = false;
    shownNumber_.clear();
    printNumber_ = result.number;
    for (const QString& notice : result.notices)
        prompter_.tell(notice);
    if (result.level > 0)
        prompter_.tell(kPrintAfterReview);
    else if (prompter_.confirm(kAskPrint))
        printVoucher();
    setButtons({1, 2, 5}, {3, 4});
    clearReceiptFields();
}

void BulkReceiptRegister::printVoucher()
{
    if (printNumber_.isEmpty()) {
        prompter_.tell(kNoPrintDataMessage);
        return;
    }
    paper_ = common::ChoosePaper(prompter_, paper_, this);
    PrintReceiptVoucher(db_, prompter_, session_, printNumber_, paper_, printOutput_, printerProbe_, this);
}

void BulkReceiptRegister::deleteShownReceipt()
{
    if (!prompter_.confirm(kAskDelete))
        return;
    const common::WriteOutcome result = store_.remove(shownNumber_, shownVersion_);
    if (!result.ok) {
        if (!result.refusal.message.isEmpty())
            prompter_.tell(result.refusal.message);
        return;
    }
    for (const QString& notice : result.notices)
        prompter_.tell(notice);
    clearReceiptFields();
    shownNumber_.clear();
    printNumber_.clear();   // the voucher of a deleted receipt is gone with it
    setButtons({1, 2}, {3, 4, 5});
}

// ------------------------------------------------------------ list and display

void BulkReceiptRegister::findReceipts()
{
    previous_->hide();
    next_->hide();
    setButtons({2}, {3, 4, 5});
    if (links_.findReceipts) {
        links_.findReceipts(*this);
        return;
    }
    try {
        showFoundReceipts(store_.list({}));
    } catch (const platform::DbError& e) {
        prompter_.tell(e.text());
    }
}

void BulkReceiptRegister::showFoundReceipts(const std::vector<BulkReceiptListRow>& rows)
{
    list_->setRowCount(0);
    txt_[2]->setText(QStringLiteral("0"));
    if (rows.empty()) {
        prompter_.tell(kNothingFound);
        return;
    }
    list_->setRowCount(int(rows.size()));
    for (int r = 0; r < int(rows.size()); ++r) {
        const BulkReceiptListRow& row = rows[size_t(r)];
        const QStringList cells = {QString::number(r + 1), row.number,     row.supplier,
                                   row.date.toString(Qt::ISODate),         row.paidFlag,
                                   row.site,           row.buyer,          row.maker,
                                   row.remark,         row.planNumber,     row.paymentWay,
                                   row.bank,           row.bankAccount,    row.contractNumber,
                                   common::fieldText(row.settledFlag),    row.sourceNumber};
        for (int c = 0; c < cells.size(); ++c)
            list_->setItem(r, c, new QTableWidgetItem(cells.at(c)));
    }
    listPanel_->show();
    toolbar2_->show();
}

void BulkReceiptRegister::openListedReceipt(int row)
{
    if (row < 0 || row >= list_->rowCount())
        return;
    auto listCell = [this, row](int column) {
        const QTableWidgetItem* item = list_->item(row, column);
        return item ? item->text() : QString();
    };
    const QString number = listCell(1).trimmed();
    std::optional<BulkReceipt> receipt;
    try {
        receipt = store_.load(number);
    } catch (const platform::DbError&) {
        return;   // the list stays
    }
    if (!receipt) {
        // Deleted since the search: its header from the list, no lines.
        BulkReceipt gone;
        gone.number = number;
        gone.supplier = listCell(2);
        gone.date = dateOf(listCell(3));
        gone.paidFlag = listCell(4);
        gone.site = listCell(5);
        gone.buyer = listCell(6).trimmed();
        gone.maker = listCell(7);
        gone.remark = listCell(8);
        showReceipt(gone);
        txt_[2]->clear();
        setButtons({}, {5});
        printNumber_.clear();
    } else {
        showReceipt(*receipt);
    }
    listPanel_->hide();
    entry_->setEnabled(true);
    listRow_ = row;
    if (list_->rowCount() >= 2) {
        previous_->show();
        next_->show();
    }
}

void BulkReceiptRegister::showReceipt(const BulkReceipt& receipt)
{
    clearReceiptFields();
    for (QLineEdit* box : reviewBox_)
        box->clear();
    isNew_ = false;
    shownNumber_ = receipt.number;
    shownVersion_ = receipt.version;
    printNumber_ = receipt.number;
    txt_[0]->setText(receipt.number);
    cmb_[0]->setEditText(receipt.site);
    cmb_[1]->setEditText(receipt.supplier);
    txt_[1]->setText(receipt.date.toString(Qt::ISODate));
    if (receipt.date.isValid())
        picker_->setDate(receipt.date);
    cmb_[2]->setEditText(receipt.paidFlag);
    cmb_[3]->setEditText(receipt.buyer.trimmed());
    txt_[3]->setText(receipt.remark);
    txt_[4]->setText(receipt.maker);
    plan_->setEditText(receipt.planNumber);
    paymentWay_->setEditText(receipt.paymentWay);
    bank_->setText(receipt.bank);
    bankAccount_->setText(receipt.bankAccount);
    cmb_[4]->setEditText(receipt.contractNumber);
    txt_[5]->setText(receipt.sourceNumber);
    try {
        siteFlow_ = store_.siteReceiptFlow(receipt.site);
    } catch (const platform::DbError&) {
        siteFlow_.clear();
    }
    if (receipt.planNumber.isEmpty()) {
        plan_->hide();
        planLabel_->hide();
    }
    showLines(receipt.lines);
    if (!receipt.lines.empty())
        txt_[2]->setText(common::plainNumber(receipt.total()));

    const BulkReceiptState& state = receipt.state;
    reviewFrame_->setVisible(state.level > 0);
    if (state.level > 0) {
        reviewBox_[0]->setText(state.reviewState);
        reviewBox_[1]->setText(state.reviewer);
        reviewBox_[2]->setText(state.reviewDate.toString(Qt::ISODate));
        reviewBox_[3]->setText(state.opinion);
    }
    const BulkReceiptRights rights = store_.rightsFor(receipt);
    stateLabel_->setText(rights.stateLabel);
    stateLabel_->setVisible(!rights.stateLabel.isEmpty());
    const QList<QAction*> actions = toolbar1_->actions();
    actions.at(2)->setEnabled(rights.canChange);
    actions.at(3)->setEnabled(rights.canChange);
    actions.at(4)->setEnabled(rights.canPrint);
}

void BulkReceiptRegister::walkList(int step)
{
    closeLineEditor();
    const int target = listRow_ + step;
    if (step < 0 && target < 0) {
        prompter_.tell(kFirstReceipt);
        return;
    }
    if (step > 0 && target >= list_->rowCount()) {
        prompter_.tell(kLastReceipt);
        return;
    }
    list_->setCurrentCell(target, 0);
    openListedReceipt(target);
}

} // namespace materials
