#include "materials/bulk_receipt_window.h"

#include "app/window_registry.h"
#include "common/db_routines.h"
#include "common/enter_walk.h"
#include "common/grid_helper.h"
#include "common/line_grid.h"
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
#include <QTableWidget>
#include <QToolBar>
#include <QVBoxLayout>

namespace materials {

namespace {

using R = BulkReceiptRegister;

const QStringList kListHeaders = {"序号",     "入库单号", "供应商名称", "入库日期", "付款标志", "工地名称",
                                  "采购人",   "制单人",   "备注",       "计划编号", "付款方式", "银行",
                                  "银行帐号", "合同编号", "结算标志",   "原始单号"};
const QList<int> kListWidths = {1000, 1800, 2500, 2000, 1000, 1800, 1800, 1500, 2000, 2000, 1200, 2000, 2000, 2000, 800, 1800};
const QStringList kUnits = {"吨", "公斤", "千克", "块", "平方米", "千块", "㎡", "米", "立方米", "m3",
                            "Kg", "桶", "只", "个", "把", "樘", "扇", "台", "本", "瓶"};
const QStringList kPaymentWays = {"现金", "支票", "汇票", "网银"};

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

    grid_ = new common::LineGrid(prompter_, lineGridSetup());
    lines_ = grid_->table();
    // 金额合计 follows the lines as they are typed.
    connect(grid_, &common::LineGrid::edited, this, [this] { txt_[2]->setText(common::plainNumber(amountTotalOfGrid())); });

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
    grid_->reset(kLineRows);
    list_->setRowCount(0);
    isNew_ = false;
    shownNumber_.clear();
    printNumber_.clear();
    listRow_ = -1;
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
    grid_->clear();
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
    grid_->closeEditor();
}

// ------------------------------------------------------------ line grid

common::LineGridSetup BulkReceiptRegister::lineGridSetup()
{
    using common::CellEditor;
    using common::CellProduct;
    using common::EnterMove;
    using When = CellProduct::When;
    const auto listOf = [this](int column) { return [this, column](int row) { return lineList(row, column); }; };
    const auto amount = [](When when) { return CellProduct{kColAmount, kColQuantity, kColPrice, when}; };
    const auto quantity = [](When when) { return CellProduct{kColQuantity, kColLoads, kColLoadWeight, when}; };
    const auto number = [](const char* caption, int width, EnterMove enter, std::vector<CellProduct> recomputes) {
        return common::LineColumn{.caption = QString::fromUtf8(caption), .width = width, .editor = CellEditor::Number,
                                  .signAllowed = true, .enter = enter, .recomputes = std::move(recomputes)};
    };
    const auto list = [&](const char* caption, int width, int column) {
        return common::LineColumn{.caption = QString::fromUtf8(caption), .width = width, .editor = CellEditor::List,
                                  .list = listOf(column)};
    };

    common::LineGridSetup setup;
    setup.objectName = QStringLiteral("MSH");
    setup.keyRefusal = kDigitsOnly;
    setup.columns.resize(kColumnCount);
    setup.columns[kColName] = list("品名", 1600, kColName);
    setup.columns[kColName].key = true;
    setup.columns[kColName].clearsWhenEmptied = {kColSpec, kColLoads, kColPlate, kColLoadWeight, kColUnit,
                                                 kColQuantity, kColPrice, kColAmount};
    setup.columns[kColSpec] = list("规格", 1400, kColSpec);
    setup.columns[kColLoads] = number("车数", 600, EnterMove::NextCell, {quantity(When::Always)});
    setup.columns[kColPlate] = list("车牌号", 1400, kColPlate);
    setup.columns[kColPlate].recomputes = {quantity(When::Always)};
    setup.columns[kColLoadWeight] = number("车载量", 700, EnterMove::NextCell, {quantity(When::BothNonZero)});
    setup.columns[kColUnit] = list("单位", 700, kColUnit);
    setup.columns[kColQuantity] = number("总量", 1400, EnterMove::NextCell, {amount(When::RightFilled)});
    setup.columns[kColQuantity].name = QStringLiteral("数量");
    setup.columns[kColPrice] = number("单价(元)", 1400, EnterMove::NextCell, {amount(When::BothNonZero)});
    setup.columns[kColPrice].name = QStringLiteral("单价");
    // The amount always follows quantity and price, whatever is typed over it.
    setup.columns[kColAmount] = number("金额(元)", 1600, EnterMove::NextLine, {amount(When::Always)});
    setup.columns[kColAmount].name = QStringLiteral("金额");
    setup.columns[kColAmount].enterColumn = kColQuantity;
    setup.columns[kColSubclass] = list("二级类别", 1000, kColSubclass);
    setup.columns[kColSubclass].name = QStringLiteral("类别2");
    setup.columns[kColStore] = list("入库库房", 1600, kColStore);
    setup.columns[kColStore].refuseEmpty = kStoreRequired;

    setup.hooks.beforeEdit = [this](int row, int column) { return lineMayBeEdited(row, column); };
    setup.hooks.proposal = [this](int row, int column) { return proposedLoad(row, column); };
    setup.hooks.afterChoice = [this](int row, int column, const QString& text) { lineChosen(row, column, text); };
    return setup;
}

void BulkReceiptRegister::placeEditor(int row, int column)
{
    grid_->placeEditor(row, column);
}

QWidget* BulkReceiptRegister::lineEditor() const
{
    return grid_->editor();
}

bool BulkReceiptRegister::lineMayBeEdited(int row, int column)
{
    if (cmb_[2]->currentText().trimmed().isEmpty()) {
        prompter_.tell(kChoosePaidFlag);
        cmb_[2]->setFocus(Qt::OtherFocusReason);
        return false;
    }
    const bool named = !grid_->text(row, kColName).trimmed().isEmpty();
    if (column != kColName && column != kColSubclass && !named && grid_->text(row, kColSubclass).trimmed().isEmpty()) {
        prompter_.tell(kChooseNameOrSubclass);
        return false;
    }
    if (column == kColSpec && !named) {
        prompter_.tell(kChooseName);
        return false;
    }
    if (column == kColPrice && cmb_[1]->currentText().trimmed().isEmpty())
        prompter_.tell(kChooseSupplier);   // the price can still be typed
    return true;
}

// The plate's standard load, proposed in 车载量.
std::optional<QString> BulkReceiptRegister::proposedLoad(int row, int column)
{
    const QString plate = grid_->text(row, kColPlate).trimmed();
    if (column != kColLoadWeight || plate.isEmpty())
        return std::nullopt;
    try {
        const QString load = store_.standardLoad(plate);
        if (!load.isEmpty())
            return load;
    } catch (const platform::DbError&) {
    }
    return std::nullopt;
}

QStringList BulkReceiptRegister::lineList(int row, int column)
{
    const QString plan = plan_->currentText().trimmed();
    const QString contract = cmb_[4]->currentText().trimmed();
    switch (column) {
    case kColName:
        return store_.lineNames(siteFlow_, plan, contract, grid_->text(row, kColSubclass).trimmed());
    case kColSpec:
        return store_.lineSpecs(siteFlow_, plan, contract, grid_->text(row, kColName).trimmed());
    case kColPlate:
        return store_.platesOf(cmb_[1]->currentText());
    case kColUnit:
        return kUnits;
    case kColSubclass:
        return store_.lineSubclasses();
    case kColStore:
        return store_.lineStores();
    default:
        return {};
    }
}

void BulkReceiptRegister::lineChosen(int row, int column, const QString& text)
{
    try {
        if (column == kColSpec && !grid_->text(row, kColName).trimmed().isEmpty() && !text.trimmed().isEmpty()) {
            lookUpMaterial(row);
        } else if (column == kColPlate) {
            grid_->setText(row, kColLoadWeight, store_.supplierLoad(text, cmb_[1]->currentText()));
        } else if (column == kColStore && isNew_) {
            // A new receipt's later lines go to the same store.
            for (int later = row + 1; later < grid_->lineCount(); ++later)
                if (!grid_->text(later, kColName).trimmed().isEmpty())
                    grid_->setText(later, kColStore, text);
        }
    } catch (const platform::DbError&) {
        // A look-up that cannot be read leaves the line as it is.
    }
}

void BulkReceiptRegister::lookUpMaterial(int row)
{
    const QString name = grid_->text(row, kColName).trimmed();
    const QString spec = grid_->text(row, kColSpec).trimmed();
    grid_->setText(row, kColUnit, store_.materialUnit(name, spec));
    grid_->setText(row, kColSubclass, store_.materialSubclass(name, spec));
    grid_->setText(row, kColPrice, common::plainNumber(store_.priceProposal(name, spec, cmb_[1]->currentText())));
}

double BulkReceiptRegister::amountTotalOfGrid() const
{
    return grid_->total(kColAmount);
}

void BulkReceiptRegister::deleteLine()
{
    grid_->deleteCurrentLine();
}

void BulkReceiptRegister::addPickedMaterials(const std::vector<PickedMaterial>& materials)
{
    std::vector<common::LineValues> lines;
    for (const PickedMaterial& m : materials)
        lines.push_back({{QStringLiteral("类别2"), m.subclass},
                         {QStringLiteral("品名"), m.name},
                         {QStringLiteral("规格"), m.spec},
                         {QStringLiteral("单位"), m.unit},
                         {QStringLiteral("单价"), common::plainNumber(m.price)}});
    grid_->writeLines(lines);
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
    for (int r = 0; r < grid_->filledLines(); ++r) {
        BulkReceiptLine line;
        line.name = grid_->text(r, kColName).trimmed();
        line.spec = grid_->text(r, kColSpec).trimmed();
        line.loads = grid_->number(r, kColLoads);
        line.plate = grid_->text(r, kColPlate).trimmed();
        line.loadWeight = grid_->number(r, kColLoadWeight);
        line.unit = grid_->text(r, kColUnit).trimmed();
        line.quantity = grid_->number(r, kColQuantity);
        line.price = grid_->number(r, kColPrice);
        line.amount = grid_->number(r, kColAmount);
        line.subclass = grid_->text(r, kColSubclass).trimmed();
        line.storeName = grid_->text(r, kColStore).trimmed();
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
    while (row >= grid_->lineCount())
        grid_->addLine();
    grid_->setText(row, kColName, line.name);
    grid_->setText(row, kColSpec, line.spec);
    grid_->setText(row, kColLoads, common::plainNumber(line.loads));
    grid_->setText(row, kColPlate, line.plate);
    grid_->setText(row, kColLoadWeight, line.loadWeight == 0 ? QString() : common::plainNumber(line.loadWeight));
    grid_->setText(row, kColUnit, line.unit);
    grid_->setText(row, kColQuantity, common::plainNumber(line.quantity));
    grid_->setText(row, kColPrice, common::plainNumber(line.price));
    grid_->setText(row, kColAmount, common::plainNumber(line.amount));
    grid_->setText(row, kColSubclass, line.subclass);
    grid_->setText(row, kColStore, line.storeName);
}

// A plan or contract line: the loads, plate and store stay as they are.
void BulkReceiptRegister::writeSourceLine(int row, const BulkReceiptLine& line)
{
    grid_->setText(row, kColName, line.name);
    grid_->setText(row, kColSpec, line.spec);
    grid_->setText(row, kColQuantity, common::plainNumber(line.quantity));
    grid_->setText(row, kColUnit, line.unit);
    grid_->setText(row, kColPrice, common::plainNumber(line.price));
    grid_->setText(row, kColAmount, common::plainNumber(line.amount));
    grid_->setText(row, kColSubclass, line.subclass);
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
