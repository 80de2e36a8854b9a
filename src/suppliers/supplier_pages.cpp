// The transport-tool, price, payment and settlement pages of 供应商管理.

#include "suppliers/supplier_window.h"

#include "common/chinese_amount.h"
#include "common/messages.h"
#include "common/names.h"
#include "common/number_format.h"
#include "common/read_or.h"
#include "common/save_protocol.h"
#include "common/unsettled_write.h"
#include "platform/db/db.h"
#include "platform/prompter.h"
#include "materials/owed_amounts.h"
#include "suppliers/settlement_fields.h"
#include "suppliers/supplier_payment_window.h"
#include "suppliers/supplier_reports.h"
#include "ui/entry_layout.h"
#include "ui/figure_boxes.h"
#include "ui/payment_fields.h"
#include "ui/widgets.h"
#include "ui/window_registry.h"
#include "common/text_checks.h"

#include <QComboBox>
#include <QDateEdit>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTableWidget>
#include <QTimer>
#include <QToolBar>
#include <QVBoxLayout>

namespace suppliers {

namespace {

// Builds four entry pages of the supplier window and runs them: transport tools, prices, payments
// and settlements. A toolbar hands its caption to the page's dispatcher, which adds, saves,
// deletes or relists; a save goes from widgets to a record, through runSave to a store, and then
// resets the page. The first three pages share editMode_ (0 nothing open, 1 adding, 2 a stored row
// shown, 3 deleting) and loading_, which mutes grid signals during a fill. A stored row must be
// shown before it is changed or deleted, because that step sets its key and version. The
// settlement page has no grid: settlementOpenRows_ marks freshly computed figures and
// shownSettlementVersion_ a stored settlement.
const QStringList kPageCaptions = {QStringLiteral("添加"), QStringLiteral("修改"), QStringLiteral("删除"),
                                   QStringLiteral("保存"), QStringLiteral("查询"), QStringLiteral("刷新")};

// NoInsert keeps typed text out of the drop-down list: Enter leaves it in the edit field only, so
// the items stay those given here or loaded later.
QComboBox* editableCombo(const QString& name, const QStringList& items = {})
{
    QComboBox* combo = common::makeComboBox(name, items);
    combo->setEditable(true);
    combo->setInsertPolicy(QComboBox::NoInsert);
    return combo;
}

QPushButton* smallButton(const QString& name, const QString& text = QStringLiteral("..."))
{
    QPushButton* button = common::makeButton(name, text);
    button->setMaximumWidth(32);
    return button;
}

// The field takes the stretch and the button keeps its own width. A null button is allowed and
// gives a row with the field alone, which the period boxes and the load box use.
QHBoxLayout* withButton(QWidget* field, QPushButton* button)
{
    auto* row = new QHBoxLayout;
    row->addWidget(field, 1);
    if (button)
        row->addWidget(button);
    return row;
}

} // namespace

// ---- transport tools ----

QWidget* SupplierWindow::buildToolPage()
{
    auto* page = new QWidget;
    // The order of the captions matters beyond looks: enableActions names the buttons by position
    // from 1, so 1 is 添加, 3 is 删除, 4 is 保存 and 6 is 刷新. Inserting a caption in the middle would
    // shift the lists in the reset, add and show methods.
    toolBar_ = common::makeToolbar(QStringLiteral("TobarGJ"), kPageCaptions,
                                   [this](const QString& caption) { toolToolbar(caption); });
    toolSupplier_ = editableCombo(QStringLiteral("CmbGJ0"));
    // activated fires when the user picks an item, not on setEditText. Code that writes a supplier
    // name into the combo must therefore call toolSupplierChosen itself if the number and price
    // row are to follow.
    connect(toolSupplier_, &QComboBox::activated, this, [this](int) { toolSupplierChosen(); });
    auto* pick = smallButton(QStringLiteral("CmdGys3"));
    connect(pick, &QPushButton::clicked, this, [this] {
        // An unset link and a cancelled pick both end as nullopt. The combo is then emptied, and
        // toolSupplierChosen answers with its message that a name is needed.
        const std::optional<QString> name = links_.pickSupplier ? links_.pickSupplier(*this) : std::nullopt;
        toolSupplier_->setEditText(name.value_or(QString()));
        toolSupplierChosen();
    });
    for (int i = 0; i < 6; ++i)
        txtGj_[size_t(i)] = common::makeTextBox(QStringLiteral("TxtGJ%1").arg(i));
    txtGj_[0]->hide();
    txtGj_[1]->setEnabled(false);
    txtGj_[2]->setMaxLength(20);
    txtGj_[3]->setMaxLength(15);
    txtGj_[4]->installEventFilter(this);
    common::declareFigure(*txtGj_[4], {QStringLiteral("标准货载量"), tool_field::kLoad});
    common::declareFigure(*txtGj_[5], {QStringLiteral("运力平均单价"), QStringLiteral("price")});
    haulageLabels_ = {new QLabel(QStringLiteral("平均运力单价：")), new QLabel(QStringLiteral("次/车"))};
    auto* form = new QFormLayout;
    form->addRow(QStringLiteral("供应商名称："), withButton(toolSupplier_, pick));
    form->addRow(QStringLiteral("编号："), txtGj_[1]);
    form->addRow(QStringLiteral("运输工具名称："), txtGj_[2]);
    form->addRow(QStringLiteral("车牌号："), txtGj_[3]);
    form->addRow(QStringLiteral("标准货载量："), withButton(txtGj_[4], nullptr) );
    // The two labels and the price box share one row so that showHaulagePrice can show or hide
    // them together.
    auto* priceRow = new QHBoxLayout;
    priceRow->addWidget(haulageLabels_[0]);
    priceRow->addWidget(txtGj_[5]);
    priceRow->addWidget(haulageLabels_[1]);
    form->addRow(QStringLiteral("如：吨/立方米："), priceRow);
    // A blank supplier counts as no haulage supplier, so the price row starts hidden without a
    // database read.
    showHaulagePrice(QString());
    toolGrid_ = common::makeListGrid(QStringLiteral("MSFGJ"),
                                     {QStringLiteral("编号"), QStringLiteral("供应商名称"), QStringLiteral("运输工具名称"),
                                      QStringLiteral("车牌号"), QStringLiteral("标准货载量"), QStringLiteral("运力平均单价")},
                                     {1500, 2500, 2000, 2000, 2000, 2000});
    // Two signals are needed: cellClicked also fires on a cell that is already current, while
    // currentCellChanged follows the keyboard. A click on another row can run showToolRow twice,
    // so that method must bear being repeated for the same row.
    connect(toolGrid_, &QTableWidget::cellClicked, this, [this](int row, int) { showToolRow(row); });
    connect(toolGrid_, &QTableWidget::currentCellChanged, this, [this](int row, int) { showToolRow(row); });
    toolSupplier_->installEventFilter(this);
    toolFields_ = common::makeEntryFields(form);
    auto* layout = new QVBoxLayout(page);
    layout->addWidget(toolBar_);
    layout->addWidget(new QLabel(QStringLiteral("供应商运输工具设置")));
    layout->addWidget(toolFields_);
    layout->addWidget(new QLabel(QStringLiteral("注意：如果供应商所提供的材料或运输服务不按车数计算则该功能可不用。")));
    layout->addWidget(new QLabel(QStringLiteral("供应商运输工具列表")));
    layout->addWidget(toolGrid_, 1);
    return page;
}

// Filling the grid can move its current cell and so emit currentCellChanged. While loading_ is set
// showToolRow ignores that; without it the reset fields would be filled again from a half-loaded
// list.
void SupplierWindow::fillToolList(const platform::Rows& rows)
{
    loading_ = true;
    fillGrid(toolGrid_, rows, {});
    loading_ = false;
}

// The comparison is with the text on the button, so a caption changed in kPageCaptions has to be
// changed here as well.
void SupplierWindow::toolToolbar(const QString& caption)
{
    if (caption == QStringLiteral("添加"))
        addTool();
    else if (caption == QStringLiteral("删除"))
        deleteTool();
    else if (caption == QStringLiteral("保存"))
        saveTool();
    else if (caption == QStringLiteral("刷新"))
        resetToolPage();
}

void SupplierWindow::resetToolPage()
{
    for (int i = 0; i < 5; ++i)
        txtGj_[size_t(i)]->clear();
    toolSupplier_->setEditText(QString());
    // When the list cannot be read the grid keeps its earlier rows, but the rest of the reset
    // still runs: the fields close, the shown key is dropped and the mode returns to 0.
    if (const auto tools = common::readListOrTell(prompter_, [&] { return ToolStore(db_).list(); }))
        fillToolList(*tools);
    common::enableActions(toolBar_, {1, 5, 6}, {2, 3, 4});
    common::openEntryFields(*toolFields_, false);
    shownTool_ = {};
    editMode_ = 0;
}

void SupplierWindow::addTool()
{
    editMode_ = 1;
    for (int i = 0; i < 5; ++i)
        txtGj_[size_t(i)]->clear();
    toolSupplier_->setEditText(QString());
    // While a tool is being added 保存, 查询 and 刷新 (4, 5, 6) are on and 添加, 修改 and 删除 (1, 2, 3) are
    // off, so a removal cannot start while no stored row is open.
    common::enableActions(toolBar_, {4, 5, 6}, {1, 2, 3});
    common::openEntryFields(*toolFields_, true);
    toolSupplier_->setFocus();
}

// Looks up the supplier's kinds and shows the price row only if haulage is among them. A failed
// read is taken as an empty kinds text rather than reported. Hiding does not clear the box:
// saveTool passes on its text whether it is visible or not.
void SupplierWindow::showHaulagePrice(const QString& supplier)
{
    const bool haulage =
        !common::isBlank(supplier)
        && materials::hasKind(common::readOr([&] { return SupplierStore(db_).kindsOf(supplier); }, QString()),
                              materials::SupplierKind::Haulage);
    haulageLabels_[0]->setVisible(haulage);
    haulageLabels_[1]->setVisible(haulage);
    txtGj_[5]->setVisible(haulage);
}

// Run after a supplier is picked from the list or through the link. The number it shows is a
// preview asked for this supplier; saveTool does not put it in the record, so the box is for
// display only.
void SupplierWindow::toolSupplierChosen()
{
    const QString supplier = platform::trimmedText(toolSupplier_->currentText());
    if (supplier.isEmpty()) {
        prompter_.tell(SupplierStore::kNoName);
        toolSupplier_->setFocus();
        return;
    }
    showHaulagePrice(supplier);
    txtGj_[1]->setText(common::previewNumberOrTell(prompter_, [&] { return QString::number(ToolStore(db_).previewNumber(supplier)); }));
}

void SupplierWindow::showToolRow(int row)
{
    // Three cases are ignored: signals sent while the list is being filled, row -1, which Qt
    // reports when no cell is current, and a row whose first cell has no item yet.
    if (loading_ || row < 0 || !toolGrid_->item(row, 0))
        return;
    toolSupplier_->setEditText(common::cellText(toolGrid_, row, 1));
    txtGj_[1]->setText(common::cellText(toolGrid_, row, 0));
    // From 2 to 5 the box index equals the grid column: column 4, 标准货载量, goes to txtGj_[4].
    // Columns 0 and 1 are written separately because the supplier belongs in the combo and the
    // number in box 1.
    for (int i = 2; i < 6; ++i)
        txtGj_[size_t(i)]->setText(common::cellText(toolGrid_, row, i));
    showHaulagePrice(common::cellText(toolGrid_, row, 1));
    // The grid holds the supplier's name, but the key of a tool is its number together with the
    // supplier's number, so the name is looked up. If that fails or finds nobody, 0 is used.
    const std::optional<int> supplier =
        common::readOr([&] { return SupplierStore(db_).numberOf(common::cellText(toolGrid_, row, 1)); }, std::optional<int>());
    shownTool_ = {common::cellText(toolGrid_, row, 0).toInt(), supplier.value_or(0)};
    // Read after the key has been assigned, since the version is asked for by that key and the
    // assignment above would wipe a version set earlier. It travels inside shownTool_ to the
    // store's change and remove calls.
    shownTool_.version = common::readOr([&] { return ToolStore(db_).version(shownTool_); }, QString());
    common::enableActions(toolBar_, {1, 2, 3, 4, 5, 6}, {});
    common::openEntryFields(*toolFields_, true);
    editMode_ = 2;
}

void SupplierWindow::saveTool()
{
    if (!common::figuresRead(prompter_, *this))
        return;
    // The record is taken from the widgets before runSave starts, so what is written is the text
    // as it stood when 保存 was pressed.
    const ToolRecord record{toolSupplier_->currentText(), txtGj_[2]->text(), txtGj_[3]->text(), txtGj_[4]->text(),
                            txtGj_[5]->text()};
    if (editMode_ != 1 && editMode_ != 2)
        return;
    ToolStore store(db_, session_);
    // The mode decides the write: 1 adds the record, 2 changes the tool whose key and version
    // showToolRow kept in shownTool_.
    const common::SaveOutcome outcome = common::runSave(*this, prompter_, {{}, [&](const common::Answers&) {
        return editMode_ == 1 ? store.add(record) : store.change(shownTool_, record);
    }, {}, kToolEntry, [this] { return common::entryPrint(*this); }});
    if (!outcome.saved()) {
        const QString& field = outcome.refusal.field;
        // A refusal names the field it concerns, and this chain turns the name into a widget; an
        // unlisted name gives nullptr. The cast on the first branch is needed because a combo
        // pointer and a line edit pointer have no common type in a conditional expression.
        focusField(field == tool_field::kSupplier ? static_cast<QWidget*>(toolSupplier_)
                   : field == tool_field::kName   ? txtGj_[2]
                   : field == tool_field::kPlate  ? txtGj_[3]
                   : field == tool_field::kLoad   ? txtGj_[4]
                                                  : nullptr);
        return;
    }
    if (txtGj_[5]->text().isEmpty())
        txtGj_[5]->setText(QStringLiteral("0"));
    // The reset has to come before the question. It sets the mode to 0 and closes the fields, so
    // run afterwards it would undo the addTool that a yes starts.
    resetToolPage();
    askSaveAnother([this] { addTool(); });
}

// The question comes before the mode is touched, so declining leaves the shown tool open for
// editing. The removal goes by shownTool_ and not by the text in the fields, which may have been
// edited since the row was shown.
void SupplierWindow::deleteTool()
{
    if (!prompter_.confirm(kConfirmToolDelete))
        return;
    editMode_ = 3;
    const common::WriteOutcome outcome = ToolStore(db_, session_).remove(shownTool_);
    if (!outcome.ok) {
        common::tellRefusal(prompter_, outcome.refusal);
        return;
    }
    resetToolPage();
}

// ---- prices ----

QWidget* SupplierWindow::buildPricePage()
{
    auto* page = new QWidget;
    // 退出 becomes button 7. The enableActions calls for this bar name 1 to 6 only and so leave its
    // state alone.
    priceBar_ = common::makeToolbar(QStringLiteral("TobarJG"), kPageCaptions + QStringList{QStringLiteral("退出")},
                                    [this](const QString& caption) { priceToolbar(caption); });
    cmbJg_[0] = editableCombo(QStringLiteral("CmbJG0"), {QStringLiteral("大材"), QStringLiteral("零星材料"),
                                                         kRentedCategory, QStringLiteral("机械设备")});
    // These three combos get no fixed items, since their contents depend on other fields;
    // fillPriceCombo loads them.
    for (int i = 1; i < 4; ++i) {
        cmbJg_[size_t(i)] = editableCombo(QStringLiteral("CmbJG%1").arg(i));
        cmbJg_[size_t(i)]->installEventFilter(this);
    }
    // Picking kRentedCategory turns the price into a daily rent, 单位日租金, and another category turns
    // it back. The box is declared again with the label's new text so that its declared name and
    // the label agree.
    connect(cmbJg_[0], &QComboBox::activated, this, [this](int) {
        priceLabel_->setText(platform::trimmedText(cmbJg_[0]->currentText()) == kRentedCategory
                                 ? QStringLiteral("单位日租金")
                                 : QStringLiteral("单位平均价格"));
        common::declareFigure(*txtJg_[1], {priceLabel_->text(), price_field::kPrice});
    });
    connect(cmbJg_[1], &QComboBox::activated, this, [this](int) { priceSupplierChosen(); });
    unit_ = editableCombo(QStringLiteral("Cmbdw"), {QStringLiteral("吨"), QStringLiteral("箱"), QStringLiteral("块"),
                                                   QStringLiteral("车"), QStringLiteral("公斤"), QStringLiteral("只"),
                                                   QStringLiteral("米"), QStringLiteral("根"), QStringLiteral("包"),
                                                   QStringLiteral("立方米"), QStringLiteral("平方米")});
    for (int i = 0; i < 3; ++i)
        txtJg_[size_t(i)] = common::makeTextBox(QStringLiteral("TxtJG%1").arg(i));
    txtJg_[0]->setEnabled(false);
    txtJg_[1]->installEventFilter(this);
    common::declareFigure(*txtJg_[1], {QStringLiteral("单位平均价格"), price_field::kPrice});
    auto* pick = smallButton(QStringLiteral("CmdGys0"));
    connect(pick, &QPushButton::clicked, this, [this] {
        const std::optional<QString> name = links_.pickSupplier ? links_.pickSupplier(*this) : std::nullopt;
        cmbJg_[1]->setEditText(name.value_or(QString()));
        priceSupplierChosen();
    });
    auto* load = smallButton(QStringLiteral("CmdLoad"));
    // The material picker is given the category, so it is not opened without one. Nothing is
    // returned to this handler; a picked material reaches the page only if the link writes it
    // there through the window it receives.
    connect(load, &QPushButton::clicked, this, [this] {
        const QString category = platform::trimmedText(cmbJg_[0]->currentText());
        if (category.isEmpty()) {
            prompter_.tell(kChooseMaterialCategory);
            cmbJg_[0]->setFocus();
        } else if (links_.pickMaterial) {
            links_.pickMaterial(*this, category);
        }
    });
    // Its colon until a category is chosen, which names the price without one.
    priceLabel_ = new QLabel(QStringLiteral("单位平均价格："));
    priceLabel_->setObjectName(QStringLiteral("LabJG1"));
    auto* form = new QFormLayout;
    form->addRow(QStringLiteral("材料大类："), cmbJg_[0]);
    form->addRow(QStringLiteral("供应商名称："), withButton(cmbJg_[1], pick));
    form->addRow(QStringLiteral("编号："), txtJg_[0]);
    form->addRow(QStringLiteral("品名："), withButton(cmbJg_[2], load));
    form->addRow(QStringLiteral("规格："), cmbJg_[3]);
    form->addRow(QStringLiteral("单位："), unit_);
    form->addRow(priceLabel_, txtJg_[1]);
    form->addRow(QStringLiteral("备注："), txtJg_[2]);
    priceGrid_ = common::makeListGrid(QStringLiteral("MSFJG"),
                                      {QStringLiteral("编号"), QStringLiteral("供应商名称"), QStringLiteral("材料大类"),
                                       QStringLiteral("品名"), QStringLiteral("规格"), QStringLiteral("单位平均价格"),
                                       QStringLiteral("备注"), QStringLiteral("单位")},
                                      {1000, 1200, 1600, 1600, 1500, 2000, 2000, 1000});
    // As on the tool page, a click on the current row and a move by keyboard arrive by different
    // signals, and one click may deliver both.
    connect(priceGrid_, &QTableWidget::cellClicked, this, [this](int row, int) { showPriceRow(row); });
    connect(priceGrid_, &QTableWidget::currentCellChanged, this, [this](int row, int) { showPriceRow(row); });
    priceFields_ = common::makeEntryFields(form);
    auto* layout = new QVBoxLayout(page);
    layout->addWidget(priceBar_);
    layout->addWidget(new QLabel(QStringLiteral("原材料价格设置")));
    layout->addWidget(priceFields_);
    layout->addWidget(new QLabel(QStringLiteral(
        "注：1、对于固定的长期合作的供应商，可以在设置他们各种所供材料的价格,在材料入库时将自动调用它们到入库单")));
    layout->addWidget(new QLabel(QStringLiteral("2、由于租赁材料比较特殊，同种材料不同规格的日租金基本是一样的,如果是一样的，"
                                                "只要设置一种规格的单价就可以了，系统默认所有规格都以当前设置的价格")));
    layout->addWidget(new QLabel(QStringLiteral("3、此功能选用，不用不影响系统操作。")));
    layout->addWidget(new QLabel(QStringLiteral("供应商原材料价格列表")));
    layout->addWidget(priceGrid_, 1);
    return page;
}

void SupplierWindow::fillPriceList(const platform::Rows& rows)
{
    loading_ = true;
    fillGrid(priceGrid_, rows, {});
    loading_ = false;
}

// The caption is passed to mayLeave, and a false answer drops the press before addPrice or
// resetPricePage can clear the fields. The other captions are not held back at this point.
void SupplierWindow::priceToolbar(const QString& caption)
{
    // A save not known yet stays the entry's: the steps that leave it ask.
    if ((caption == QStringLiteral("添加") || caption == QStringLiteral("刷新")) && !unsettledPrice_->mayLeave(caption))
        return;
    if (caption == QStringLiteral("添加"))
        addPrice();
    else if (caption == QStringLiteral("删除"))
        deletePrice();
    else if (caption == QStringLiteral("保存"))
        savePrice();
    else if (caption == QStringLiteral("刷新"))
        resetPricePage();
    else if (caption == QStringLiteral("退出"))
        reject();
}

void SupplierWindow::resetPricePage()
{
    for (QLineEdit* field : txtJg_)
        field->clear();
    for (QComboBox* combo : cmbJg_)
        combo->setEditText(QString());
    unit_->setEditText(QString());
    // A list that cannot be read leaves the old rows in the grid, while the fields, the key and
    // the mode are reset all the same.
    if (const auto prices = common::readListOrTell(prompter_, [&] { return PriceStore(db_).list(); }))
        fillPriceList(*prices);
    // With no price open only 添加, 查询 and 刷新 stay on. 删除 and 保存 come on in showPriceRow, once there
    // is a key to work with, and addPrice turns on 保存 without 删除.
    common::enableActions(priceBar_, {1, 5, 6}, {2, 3, 4});
    common::openEntryFields(*priceFields_, false);
    shownPrice_ = {};
    editMode_ = 0;
}

void SupplierWindow::addPrice()
{
    editMode_ = 1;
    for (QLineEdit* field : txtJg_)
        field->clear();
    for (QComboBox* combo : cmbJg_)
        combo->setEditText(QString());
    unit_->setEditText(QString());
    common::enableActions(priceBar_, {4, 5, 6}, {1, 2, 3});
    common::openEntryFields(*priceFields_, true);
    cmbJg_[0]->setFocus();
}

// Shows the number the store would give the next price of this supplier. It is only a preview:
// savePrice leaves box 0 out of its record.
void SupplierWindow::priceSupplierChosen()
{
    const QString supplier = platform::trimmedText(cmbJg_[1]->currentText());
    if (supplier.isEmpty()) {
        prompter_.tell(SupplierStore::kNoName);
        cmbJg_[1]->setFocus();
        return;
    }
    txtJg_[0]->setText(common::previewNumberOrTell(prompter_, [&] { return QString::number(PriceStore(db_).previewNumber(supplier)); }));
}

// The lists follow the fields they depend on as they are when entered.
void SupplierWindow::fillPriceCombo(int index)
{
    const QString category = platform::trimmedText(cmbJg_[0]->currentText());
    QStringList items;
    // Index 1 lists the suppliers of the category, 2 the names in the category, 3 the
    // specifications of a name in it. For example, entering the specification with no name chosen
    // gives kChooseName, moves the focus to combo 2 and leaves the specification list as it was.
    if (index == 1) {
        if (category.isEmpty()) {
            prompter_.tell(kChooseCategory);
            cmbJg_[0]->setFocus();
            return;
        }
        // A failed read becomes an empty list without a message here, so an empty drop-down does
        // not prove that the category has no suppliers.
        items = common::readOr([&] { return PriceStore(db_).suppliersOfCategory(cmbJg_[0]->currentText()); }, QStringList());
    } else if (index == 2) {
        // The typed category is bound to the placeholder and not joined into the statement, so a
        // quote character in it cannot break the query.
        items = common::readOr([&] {
            return db_.query(QStringLiteral("SELECT 品名 FROM 材料品名表 WHERE 类别 = ? ORDER BY 品名"), {category}).texts();
        }, QStringList());
    } else {
        const QString name = platform::trimmedText(cmbJg_[2]->currentText());
        if (name.isEmpty()) {
            prompter_.tell(kChooseName);
            cmbJg_[2]->setFocus();
            return;
        }
        items = common::readOr([&] {
            return db_.query(QStringLiteral("SELECT DISTINCT 规格 FROM 材料规格表 WHERE 类别 = ? AND 品名 = ? ORDER BY 规格"),
                             {category, name})
                .texts();
        }, QStringList());
    }
    refillCombo(cmbJg_[size_t(index)], items);
}

void SupplierWindow::showPriceRow(int row)
{
    if (loading_ || row < 0 || !priceGrid_->item(row, 0))
        return;
    // Asked before the first field is written. Later it would be too late: the row's values would
    // already have replaced an entry whose save has no known answer yet.
    if (!unsettledPrice_->mayLeave(common::kOpenAnotherEntryStep))
        return;
    // The grid's column order is not the field order here. Category comes from column 2, supplier
    // from 1, number from 0 and unit from the last column, 7, so a change to the grid's headings
    // must be followed cell by cell.
    cmbJg_[0]->setEditText(common::cellText(priceGrid_, row, 2));
    cmbJg_[1]->setEditText(common::cellText(priceGrid_, row, 1));
    txtJg_[0]->setText(common::cellText(priceGrid_, row, 0));
    cmbJg_[2]->setEditText(common::cellText(priceGrid_, row, 3));
    cmbJg_[3]->setEditText(common::cellText(priceGrid_, row, 4));
    txtJg_[1]->setText(common::cellText(priceGrid_, row, 5));
    txtJg_[2]->setText(common::cellText(priceGrid_, row, 6));
    unit_->setEditText(common::cellText(priceGrid_, row, 7));
    const std::optional<int> supplier =
        common::readOr([&] { return SupplierStore(db_).numberOf(common::cellText(priceGrid_, row, 1)); }, std::optional<int>());
    // The key is the price number together with the supplier's number, with 0 for a supplier not
    // found. It is complete before the version is asked for, as the version call takes this key.
    shownPrice_ = {common::cellText(priceGrid_, row, 0).toInt(), supplier.value_or(0)};
    shownPrice_.version = common::readOr([&] { return PriceStore(db_).version(shownPrice_); }, QString());
    common::enableActions(priceBar_, {1, 2, 3, 4, 5, 6}, {});
    common::openEntryFields(*priceFields_, true);
    editMode_ = 2;
}

void SupplierWindow::savePrice()
{
    if (editMode_ != 1 && editMode_ != 2)
        return;
    if (!common::figuresRead(prompter_, *this))
        return;
    const PriceRecord record{cmbJg_[0]->currentText(), cmbJg_[1]->currentText(), cmbJg_[2]->currentText(),
                             cmbJg_[3]->currentText(), txtJg_[1]->text(), txtJg_[2]->text(), unit_->currentText()};
    // The mode is copied so that the choice between add and change stays fixed for the whole save,
    // even if editMode_ should change while runSave is at work.
    const int mode = editMode_;
    // The answers runSave hands in go on to the store, unlike in saveTool and savePayment, where
    // the callback ignores them.
    const common::SaveOutcome outcome = common::runSave(*this, prompter_, {{}, [&](const common::Answers& answers) {
        PriceStore store(db_, session_);
        return mode == 1 ? store.add(record, answers) : store.change(shownPrice_, record, answers);
    }, {}, kPriceEntry});
    if (!outcome.saved()) {
        const QString& field = outcome.refusal.field;
        focusField(field == price_field::kCategory ? cmbJg_[0]
                   : field == price_field::kSupplier ? cmbJg_[1]
                   : field == price_field::kName     ? cmbJg_[2]
                   : field == price_field::kSpec     ? cmbJg_[3]
                   : field == price_field::kPrice    ? static_cast<QWidget*>(txtJg_[1])
                                                     : nullptr);
        return;
    }
    showPriceSaved();
}

// The page listed afresh, and another price may be added at once.
void SupplierWindow::showPriceSaved()
{
    // Reset first, then ask: the reset ends with mode 0 and closed fields, and addPrice, if
    // wanted, opens them again with mode 1.
    resetPricePage();
    askSaveAnother([this] { addPrice(); });
}

void SupplierWindow::deletePrice()
{
    editMode_ = 3;
    if (!prompter_.confirm(kConfirmPriceDelete)) {
        // 删除 is enabled on this bar only by showPriceRow, which also sets mode 2, so 2 is the mode
        // to go back to when the question is declined.
        editMode_ = 2;
        return;
    }
    const common::WriteOutcome outcome = PriceStore(db_, session_).remove(shownPrice_);
    if (!outcome.ok) {
        common::tellRefusal(prompter_, outcome.refusal);
        return;
    }
    resetPricePage();
}

// ---- payments ----

QWidget* SupplierWindow::buildPaymentPage()
{
    auto* page = new QWidget;
    // 预览 becomes button 7, which the enable lists of this page do use: it is on for a shown
    // payment and off otherwise.
    paymentBar_ = common::makeToolbar(QStringLiteral("TobarFK"), kPageCaptions + QStringList{QStringLiteral("预览")},
                                      [this](const QString& caption) { paymentToolbar(caption); });
    cmbFk_[0] = editableCombo(QStringLiteral("CmbFK0"), {QStringLiteral("大材"), QStringLiteral("零星材料"),
                                                         kRentedCategory, QStringLiteral("运输")});
    cmbFk_[1] = editableCombo(QStringLiteral("CmbFK1"));
    cmbFk_[2] = editableCombo(QStringLiteral("CmbFK2"), {QStringLiteral("现金"), QStringLiteral("支票"),
                                                         QStringLiteral("汇票"), QStringLiteral("网银")});
    cmbFk_[3] = editableCombo(QStringLiteral("CmbFK3"), {kPayable, kPrepayment, kSettlementPayment});
    cmbFk_[4] = editableCombo(QStringLiteral("CmbFK4"));
    // The boxes are addressed by index throughout: 0 number, 1 amount, 2 amount in capitals, 3
    // bank, 4 account, 5 bill number, 6 remark, 7 settlement number.
    for (int i = 0; i < 8; ++i)
        txtFk_[size_t(i)] = common::makeTextBox(QStringLiteral("TxtFK%1").arg(i));
    txtFk_[0]->setEnabled(false);
    txtFk_[6]->setMaxLength(150);
    // The settlement number is not typed. pickSettlementToPay and showPaymentRow fill it in, so it
    // comes from a picked settlement or a stored payment.
    txtFk_[7]->setReadOnly(true);
    txtFk_[1]->installEventFilter(this);
    common::declareFigure(*txtFk_[1], {QStringLiteral("支取金额"), payment_field::kAmount, false, {}, true});
    txtFk_[2]->installEventFilter(this);
    paymentDate_ = common::makeDatePicker(QStringLiteral("DTPFK"));
    settledLabel_ = new QLabel;
    settledLabel_->setObjectName(QStringLiteral("LabSh"));

    auto* pickSupplier = smallButton(QStringLiteral("CmdGys1"));
    connect(pickSupplier, &QPushButton::clicked, this, [this] {
        const std::optional<QString> name = links_.pickSupplier ? links_.pickSupplier(*this) : std::nullopt;
        cmbFk_[1]->setEditText(name.value_or(QString()));
    });
    auto* pickSite = smallButton(QStringLiteral("cmdgd0"));
    connect(pickSite, &QPushButton::clicked, this, [this] {
        if (links_.pickPaymentSite)
            links_.pickPaymentSite(*this);
    });
    auto* pickBank = smallButton(QStringLiteral("CmdFind"));
    connect(pickBank, &QPushButton::clicked, this, [this] {
        if (!links_.pickBankAccount)
            return;
        const auto account = links_.pickBankAccount(*this);
        // A pick that returns nothing empties both boxes, so bank and account change together and
        // one never stays beside the other's replacement.
        txtFk_[3]->setText(account ? account->first : QString());
        txtFk_[4]->setText(account ? account->second : QString());
    });
    auto* pickSettlement = smallButton(QStringLiteral("Cmdjsbh"));
    pickSettlement->setEnabled(false);
    connect(pickSettlement, &QPushButton::clicked, this, [this] { pickSettlementToPay(); });
    cmbFk_[4]->setEnabled(false);
    // Cash needs no bank; a settlement payment names its settlement.
    connect(cmbFk_[2], &QComboBox::activated, this, [this, pickBank](int) {
        common::enableBankFields(cmbFk_[2]->currentText(), {txtFk_[3], txtFk_[4], txtFk_[5], pickBank});
    });
    // Choosing the settlement class opens the settlement query at once; the button stays enabled
    // for picking again later. The lambda holds copies of the button pointers, which outlive this
    // method because the page owns the widgets.
    connect(cmbFk_[3], &QComboBox::activated, this, [this, pickSettlement](int) {
        const bool settlement = platform::trimmedText(cmbFk_[3]->currentText()) == kSettlementPayment;
        pickSettlement->setEnabled(settlement);
        if (settlement)
            pickSettlementToPay();
    });

    auto* grid = new QGridLayout;
    // Each logical column takes two grid columns, the label at column * 2 and the field right
    // after it. add(3, 1, ...) therefore puts its label in grid column 2 and its field in 3. When
    // a layout is given it is used and the field argument is ignored, so callers pass nullptr
    // there.
    const auto add = [grid](int row, int column, const char* label, QWidget* field, QLayout* layout = nullptr) {
        grid->addWidget(new QLabel(QString::fromUtf8(label)), row, column * 2);
        if (layout)
            grid->addLayout(layout, row, column * 2 + 1);
        else
            grid->addWidget(field, row, column * 2 + 1);
    };
    add(0, 0, "付款编号:", txtFk_[0]);
    add(0, 1, "发生日期：", paymentDate_);
    add(1, 0, "供应商类别：", cmbFk_[0]);
    add(1, 1, "供应商名称：", nullptr, withButton(cmbFk_[1], pickSupplier));
    add(2, 0, "付款方式:", cmbFk_[2]);
    add(2, 1, "支取金额:", txtFk_[1]);
    add(3, 0, "大写:", txtFk_[2]);
    add(3, 1, "银行:", nullptr, withButton(txtFk_[3], pickBank));
    add(4, 0, "银行帐号:", txtFk_[4]);
    add(4, 1, "票据编号:", txtFk_[5]);
    add(5, 0, "付款类别", cmbFk_[3]);
    add(5, 1, "工地名称：", nullptr, withButton(cmbFk_[4], pickSite));
    add(6, 0, "结算编号", nullptr, withButton(txtFk_[7], pickSettlement));
    add(6, 1, "备注：", txtFk_[6]);
    paymentGrid_ = common::makeListGrid(
        QStringLiteral("MSFFK"),
        {QStringLiteral("编号"), QStringLiteral("发生日期"), QStringLiteral("供应商"), QStringLiteral("类别"),
         QStringLiteral("支取金额"), QStringLiteral("大写"), QStringLiteral("银行"), QStringLiteral("银行帐号"),
         QStringLiteral("票据号码"), QStringLiteral("备注"), QStringLiteral("付款类别"), QStringLiteral("工地名称"),
         QStringLiteral("结算编号"), QStringLiteral("结算标志")},
        {1000, 1200, 1600, 1200, 1800, 2000, 1800, 2000, 1600, 1500, 2000, 1800, 1800, 1800});
    connect(paymentGrid_, &QTableWidget::cellClicked, this, [this](int row, int) { showPaymentRow(row); });
    connect(paymentGrid_, &QTableWidget::currentCellChanged, this, [this](int row, int) { showPaymentRow(row); });
    auto* layout = new QVBoxLayout(page);
    layout->addWidget(paymentBar_);
    layout->addWidget(new QLabel(QStringLiteral("供应商付款登记")));
    layout->addLayout(grid);
    layout->addWidget(settledLabel_);
    layout->addWidget(new QLabel(QStringLiteral("供应商可付款的金额=到货款金额*付款限额-已付款金额")));
    layout->addWidget(paymentGrid_, 1);
    return page;
}

void SupplierWindow::paymentToolbar(const QString& caption)
{
    if (caption == QStringLiteral("添加"))
        addPayment();
    else if (caption == QStringLiteral("删除"))
        deletePayment();
    else if (caption == QStringLiteral("保存"))
        savePayment();
    else if (caption == QStringLiteral("查询") || caption == QStringLiteral("刷新"))
        resetPaymentPage();
    else if (caption == QStringLiteral("预览"))
        previewPayment();
}

// Clears the page and reads the list again. It serves 查询 and 刷新 alike and ends a save or a delete.
void SupplierWindow::resetPaymentPage()
{
    for (QLineEdit* field : txtFk_)
        field->clear();
    for (QComboBox* combo : cmbFk_)
        combo->setEditText(QString());
    // showPaymentRow locks the class for a settlement payment, so the lock has to be lifted here
    // for the next entry.
    cmbFk_[3]->setEnabled(true);
    // A QDateEdit always holds some date and cannot be emptied, so the minimum is set in place of
    // a blank.
    paymentDate_->setDate(paymentDate_->minimumDate());
    settledLabel_->clear();
    const std::optional<platform::Rows> read =
        common::readListOrTell(prompter_, [&] { return SupplierPaymentStore(db_, session_).list(); });
    // Without a list the method stops here: the fields are already empty, but grid, buttons and
    // mode stay as they were before the call.
    if (!read)
        return;
    const platform::Rows& rows = *read;
    loading_ = true;
    fillGrid(paymentGrid_, rows, {});
    // Each row keeps the version read with its values, whatever the sort.
    const int version = rows.columnIndex(SupplierPaymentStore::kListVersionColumn);
    // List row r and grid row r match only directly after the fill. The version is therefore
    // attached to the cell now, before a sort can move the rows, and travels with the item from
    // then on.
    for (int r = 0; r < rows.size(); ++r)
        paymentGrid_->item(r, 0)->setData(Qt::UserRole, rows.at(r, version));
    loading_ = false;
    common::enableActions(paymentBar_, {1, 4, 5, 6}, {2, 3, 7});
    editMode_ = 0;
}

void SupplierWindow::addPayment()
{
    editMode_ = 1;
    for (QLineEdit* field : txtFk_)
        field->clear();
    cmbFk_[0]->setEditText(QString());
    cmbFk_[1]->setEditText(QString());
    // The date comes from the database server and not from this computer, whose clock may differ.
    paymentDate_->setDate(db_.serverToday());
    txtFk_[0]->setText(common::previewNumberOrTell(prompter_, [&] { return SupplierPaymentStore(db_, session_).previewNumber(); }));
    // 保存 and 刷新 are on while a payment is being added. 查询 is off, unlike on the tool and price
    // pages, because here it would clear the entry.
    common::enableActions(paymentBar_, {4, 6}, {1, 2, 3, 5, 7});
}

void SupplierWindow::showPaymentRow(int row)
{
    if (loading_ || row < 0 || !paymentGrid_->item(row, 0))
        return;
    txtFk_[0]->setText(common::cellText(paymentGrid_, row, 0));
    paymentDate_->setDate(QDate::fromString(common::cellText(paymentGrid_, row, 1), Qt::ISODate));
    cmbFk_[1]->setEditText(common::cellText(paymentGrid_, row, 2));
    cmbFk_[2]->setEditText(common::cellText(paymentGrid_, row, 3));
    txtFk_[1]->setText(common::cellText(paymentGrid_, row, 4));
    // Boxes 2 to 6 lie three columns further right in the grid: box 3, the bank, is read from
    // column 6, and box 6, the remark, from column 9.
    for (int i = 2; i < 7; ++i)
        txtFk_[size_t(i)]->setText(common::cellText(paymentGrid_, row, i + 3));
    cmbFk_[3]->setEditText(common::cellText(paymentGrid_, row, 10));
    cmbFk_[4]->setEditText(common::cellText(paymentGrid_, row, 11));
    txtFk_[7]->setText(common::cellText(paymentGrid_, row, 12));
    // This version was read together with the list, not fetched anew as on the tool page. A fresh
    // one would belong to newer values than those shown and would hide a change made since the
    // list was read.
    paymentVersion_ = paymentGrid_->item(row, 0)->data(Qt::UserRole).toString();
    const bool settlementPayment = platform::trimmedText(cmbFk_[3]->currentText()) == kSettlementPayment;
    // A stored settlement payment keeps its class, since it is tied to the settlement named in box
    // 7.
    cmbFk_[3]->setEnabled(!settlementPayment);
    common::enableActions(paymentBar_, {1, 2, 3, 4, 6, 7}, {5});
    editMode_ = 2;
    // A blank or non-numeric flag counts as 0. With flag 1 an 应付 payment is marked 已结算 and loses
    // 删除 and 保存, while a settlement payment with the same flag keeps both.
    const bool settled = common::typedNumber(common::cellText(paymentGrid_, row, 13)).value_or(0) != 0 && !settlementPayment;
    settledLabel_->setText(settled ? QStringLiteral("已结算") : QString());
    // Overrides positions 3 and 4 of the call above, which turned them on for whatever row is
    // shown, so it has to come second.
    common::enableActions(paymentBar_, settled ? QList<int>{} : QList<int>{3, 4}, settled ? QList<int>{3, 4} : QList<int>{});
}

void SupplierWindow::showStoredPayment(const QString& number)
{
    // Acts only while a new payment is being entered; with a stored one shown the page is left
    // alone.
    if (editMode_ != 1)
        return;
    // The list is read again first so that a payment stored a moment ago can be found in it. If
    // the number is not there, the page simply stays reset.
    resetPaymentPage();
    for (int row = 0; row < paymentGrid_->rowCount(); ++row)
        if (common::cellText(paymentGrid_, row, 0) == number) {
            // Moving the current cell may already show the row through the grid's signal. The
            // direct call after it covers the case where that cell was current before and no
            // signal comes.
            paymentGrid_->setCurrentCell(row, 0);
            showPaymentRow(row);
            return;
        }
}

// Shown, nothing typed put back over it: the payment stays on the page as
// a save leaves it, nothing to save, 添加 on.
void SupplierWindow::holdPaymentAsSaved()
{
    if (editMode_ != 2)
        return;
    // Mode 0 makes savePayment return at its first check, so the payment cannot be written a
    // second time from this state. previewPayment also asks for mode 2 and will not print it.
    editMode_ = 0;
    common::enableActions(paymentBar_, {1, 5, 6}, {2, 3, 4, 7});
    common::markEntryUnchanged(*this);
}

// Entering the amount proposes what may still be paid (a new "应付" only).
void SupplierWindow::enterAmount()
{
    // leaveAmount sets refocusing_ while it sends the focus back here; without this check that
    // return would start another round of messages and proposals.
    if (refocusing_)
        return;
    // Supplier, way and class must be filled in before an amount makes sense. The message index
    // runs one behind the combo index: a blank way, combo 2, asks for emptyFirstField(1). The
    // first blank one takes the focus and ends the check.
    for (int i : {1, 2, 3}) {
        if (common::isBlank(cmbFk_[size_t(i)]->currentText())) {
            prompter_.tell(SupplierPaymentStore::emptyFirstField(i - 1));
            cmbFk_[size_t(i)]->setFocus();
            return;
        }
    }
    // A prepayment has no limit to propose, and a settlement payment takes its amount from the
    // settlement picked, so neither goes on to the payable sum below.
    const QString paymentClass = platform::trimmedText(cmbFk_[3]->currentText());
    if (paymentClass == kPrepayment)
        return;
    if (paymentClass == kSettlementPayment) {
        if (common::isBlank(txtFk_[7]->text())) {
            prompter_.tell(SupplierPaymentStore::kNoSettlement);
            pickSettlementToPay();
        }
        return;
    }
    const QString supplier = cmbFk_[1]->currentText();
    // A supplier without recorded kinds, or one whose kinds cannot be read, gets no proposal and
    // no message.
    if (common::readOr([&] { return SupplierStore(db_).kindsOf(supplier); }, QString()).isEmpty())
        return;
    double payable = 0;
    if (!common::tryDb([&] { payable = SupplierPaymentStore(db_, session_).payable(supplier, cmbFk_[4]->currentText()); }))
        return;
    if (payable <= 0)
        prompter_.tell(materials::OwedCalculator::kNothingToPay);
    // Only a new payment is offered the figure. For a stored one the amount already saved is left
    // in the box.
    if (editMode_ == 1)
        common::offerFigure(*txtFk_[1], common::formatNumber(payable, QStringLiteral("##0.00")));
}

// Leaving it refuses more than may be paid; the store checks again at save.
bool SupplierWindow::leaveAmount()
{
    // True means the focus may leave. The check is skipped during its own refocusing and when no
    // payment is being entered or changed.
    if (refocusing_ || (editMode_ != 1 && editMode_ != 2))
        return true;
    const QString paymentClass = platform::trimmedText(cmbFk_[3]->currentText());
    if (paymentClass == kPrepayment)
        return true;
    // Without a settlement number there is nothing to measure the amount against yet.
    if (paymentClass == kSettlementPayment && common::isBlank(txtFk_[7]->text()))
        return true;
    const SupplierPayment p = paymentOnPage();
    std::optional<double> allowed;
    // No limit obtained, whether through a failed read or because the store gives none, lets the
    // user move on; a database fault must not trap the focus in this box.
    if (!common::tryDb([&] { allowed = SupplierPaymentStore(db_, session_).allowedAmount(p); }) || !allowed)
        return true;
    // An amount that is no number is refused, naming it, by the save.
    const std::optional<double> amount = common::typedNumber(p.amount);
    if (!amount || !SupplierPaymentStore::exceeds(*amount, *allowed))
        return true;
    // Set before the message, because a message box takes the focus too and would bring the focus
    // handlers back in here. It must be cleared on the way out, so nothing between may return
    // early.
    refocusing_ = true;
    prompter_.tell(SupplierPaymentStore::kOverLimit.arg(common::plainNumber(*allowed)));
    // With 500 allowed and 600 typed, an 应付 payment is told the limit, gets 500 proposed and keeps
    // the focus. For a settlement payment the typed amount stays and only the message and the
    // focus follow.
    if (paymentClass != kSettlementPayment)
        common::proposeFigure(*txtFk_[1], common::plainNumber(*allowed));
    txtFk_[1]->setFocus();
    refocusing_ = false;
    return false;
}

// Rebuilds the capitals from the amount box, so an amount has to be there first; if it is blank
// the focus goes back to it. 元整 is appended after the converted amount.
void SupplierWindow::enterCapitals()
{
    const QString amount = platform::trimmedText(txtFk_[1]->text());
    if (amount.isEmpty()) {
        prompter_.tell(kNoAmountYet);
        txtFk_[1]->setFocus();
        return;
    }
    txtFk_[2]->setText(common::AmountInChineseCapitals(amount, prompter_) + QStringLiteral("元整"));
}

// Gathers the page into one value used both by the limit check in leaveAmount and by the save.
// Number and version are filled in mode 2 only, so a new payment carries neither. Amounts stay as
// typed text.
SupplierPayment SupplierWindow::paymentOnPage() const
{
    SupplierPayment p;
    // A new payment's number on the page is a preview; the save draws one.
    p.number = editMode_ == 2 ? platform::trimmedText(txtFk_[0]->text()) : QString();
    p.date = common::isBlankDate(*paymentDate_) ? QDate() : paymentDate_->date();
    p.kind = cmbFk_[0]->currentText();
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
    p.version = editMode_ == 2 ? paymentVersion_ : QString();
    return p;
}

void SupplierWindow::savePayment()
{
    if (editMode_ != 1 && editMode_ != 2)
        return;
    if (!common::figuresRead(prompter_, *this))
        return;
    SupplierPaymentStore store(db_, session_);
    // Taken once, before runSave, so the store writes the payment as it stood when 保存 was pressed.
    const SupplierPayment payment = paymentOnPage();
    const common::SaveOutcome outcome =
        common::runSave(*this, prompter_, {{}, [&](const common::Answers&) { return store.save(payment); }, {}, kPaymentEntry, [this] { return common::entryPrint(*this); }});
    if (!outcome.saved()) {
        const QString& field = outcome.refusal.field;
        focusField(field == payment_field::kSupplier ? cmbFk_[1]
                   : field == payment_field::kWay    ? cmbFk_[2]
                   : field == payment_field::kSite   ? cmbFk_[4]
                   : field == payment_field::kClass  ? cmbFk_[3]
                   : field == payment_field::kAmount ? static_cast<QWidget*>(txtFk_[1])
                   : field == payment_field::kRemark ? static_cast<QWidget*>(txtFk_[6])
                   : field == payment_field::kDate   ? static_cast<QWidget*>(paymentDate_)
                   : field == payment_field::kBank   ? static_cast<QWidget*>(txtFk_[3])
                   : field == payment_field::kAccount ? static_cast<QWidget*>(txtFk_[4])
                                                     : nullptr);
        return;
    }
    // Replaces the preview with the number the save really gave, which may differ.
    txtFk_[0]->setText(outcome.number);
    common::showMoneyAsStored(*this);
    // The capitals follow the amount as showMoneyAsStored leaves it and must be set after that
    // call; otherwise box 1 and box 2 could state different sums.
    txtFk_[2]->setText(common::storedAmountInCapitals(common::typedFigure(txtFk_[1]->text())));
    // A level other than 0 means a review is still due, so the user is told that printing comes
    // afterwards and is not asked. At level 0 the voucher can be printed now, before the reset
    // empties the page.
    if (outcome.level != 0) {
        prompter_.tell(SupplierPaymentWindow::kPrintAfterReview);
    } else if (prompter_.confirm(kPrintPayment) && links_.printVoucher) {
        links_.printVoucher(*this, outcome.number, printOutput_);
    }
    resetPaymentPage();
}

void SupplierWindow::deletePayment()
{
    const QString number = txtFk_[0]->text();
    // The mode is remembered because runDelete may end without a deletion. Restoring it keeps a
    // shown payment changeable and printable after a declined question.
    const int mode = editMode_;
    editMode_ = 3;
    const common::WriteOutcome outcome = common::runDelete(*this, prompter_, number, common::kConfirmDeleteRecord, [&] {
        return SupplierPaymentStore(db_, session_).removePayment(number, paymentVersion_);
    });
    if (!outcome.ok) {
        editMode_ = mode;   // declined or refused, told there
        return;
    }
    resetPaymentPage();
}

void SupplierWindow::previewPayment()
{
    // Only a stored payment that is shown can be printed: while adding, the number in the box is a
    // mere preview with no payment behind it.
    if (editMode_ != 2 || common::isBlank(txtFk_[0]->text())) {
        prompter_.tell(kNoPaymentChosen);
        return;
    }
    if (links_.printVoucher)
        links_.printVoucher(*this, txtFk_[0]->text(), printOutput_);
}

// ---- settlements ----

QWidget* SupplierWindow::buildSettlementPage()
{
    auto* page = new QWidget;
    settlementBar_ = common::makeToolbar(QStringLiteral("TobarJS"),
                                         {QStringLiteral("结算"), QStringLiteral("删除结算"), QStringLiteral("删除"),
                                          QStringLiteral("查询"), QStringLiteral("刷新"), QStringLiteral("预览")},
                                         [this](const QString& caption) { settlementToolbar(caption); });
    // Positions refer to this page's own captions: 结算, 删除结算 and 查询 are on, 删除, 刷新 and 预览 off. The
    // three enabled ones are those settlementToolbar handles.
    common::enableActions(settlementBar_, {1, 2, 4}, {3, 5, 6});
    cmbJs_[0] = editableCombo(QStringLiteral("CmbJS0"), {QStringLiteral("大材"), QStringLiteral("零星材料"),
                                                         kRentedCategory, QStringLiteral("运输")});
    // Combo 0 is not shown to the user but must exist, because settlementFields hands over the
    // whole cmbJs_ array.
    cmbJs_[0]->hide();
    cmbJs_[1] = editableCombo(QStringLiteral("CmbJS1"));
    cmbJs_[2] = editableCombo(QStringLiteral("CmbJS2"), {QStringLiteral("现金"), QStringLiteral("支票"),
                                                         QStringLiteral("汇票"), QStringLiteral("网银")});
    cmbJs_[3] = editableCombo(QStringLiteral("CmbJS3"));
    cmbJs_[4] = editableCombo(QStringLiteral("CmbJS4"), {QStringLiteral("已付"), QStringLiteral("未付")});
    for (int i : {2, 3, 4})
        cmbJs_[size_t(i)]->setEnabled(false);
    for (int i = 0; i < 6; ++i)
        txtJs_[size_t(i)] = common::makeTextBox(QStringLiteral("TxtJS%1").arg(i));
    settlementNumber_ = common::makeTextBox(QStringLiteral("TxtBh"));
    settlementNumber_->setEnabled(false);
    bank_ = common::makeTextBox(QStringLiteral("TxtBank"));
    bankAccount_ = common::makeTextBox(QStringLiteral("TxtBankNo"));
    bank_->setReadOnly(true);
    bankAccount_->setReadOnly(true);
    rentTo_ = common::makeTextBox(QStringLiteral("TxtRentTo"));
    settledOn_ = common::makeDatePicker(QStringLiteral("DTPJS"));
    // The rent in the figures runs to the settlement date: figures shown
    // for another are read again.
    rentDayFigures_ = new QTimer(page);
    // Each date change restarts the 300 ms wait, so stepping through days costs one read and not
    // one per day. Changes at 0, 100 and 200 ms lead to a single read at about 500 ms.
    rentDayFigures_->setSingleShot(true);
    rentDayFigures_->setInterval(300);
    connect(rentDayFigures_, &QTimer::timeout, this, [this] {
        // settlementOpenRows_ has a value only while the page shows figures computed from open
        // rows. For a stored settlement or an empty page the timer runs out without effect, so
        // stored figures are not replaced.
        if (settlementOpenRows_)
            computePeriodAmounts();
    });
    // QTimer::start is overloaded; the empty qOverload picks the form without an interval, which
    // keeps the 300 ms and drops the date the signal carries.
    connect(settledOn_, &QDateEdit::dateChanged, rentDayFigures_, qOverload<>(&QTimer::start));
    for (int i = 0; i < 2; ++i) {
        period_[size_t(i)] = common::makeTextBox(QStringLiteral("TxtRq%1").arg(i));
        period_[size_t(i)]->installEventFilter(this);
        periodPicker_[size_t(i)] = common::makeDatePicker(QStringLiteral("DTPSJ%1").arg(i), period_[size_t(i)]);
        connect(periodPicker_[size_t(i)], &QDateEdit::dateChanged, this, [this, i](const QDate& date) {
            // The period is read from the text boxes, and the picker only writes into them. ISO
            // form is used because periodLeft parses the text in that form.
            period_[size_t(i)]->setText(date.toString(Qt::ISODate));
        });
    }
    auto* pickSupplier = smallButton(QStringLiteral("CmdGys2"));
    connect(pickSupplier, &QPushButton::clicked, this, [this] {
        const std::optional<QString> name = links_.pickSupplier ? links_.pickSupplier(*this) : std::nullopt;
        cmbJs_[1]->setEditText(name.value_or(QString()));
    });
    auto* pickSite = smallButton(QStringLiteral("cmdgd1"));
    connect(pickSite, &QPushButton::clicked, this, [this] { pickSettlementSite(); });
    auto* pickBank = smallButton(QStringLiteral("Command1"));
    connect(pickBank, &QPushButton::clicked, this, [this] {
        if (!links_.pickBankAccount)
            return;
        const auto account = links_.pickBankAccount(*this);
        bank_->setText(account ? account->first : QString());
        bankAccount_->setText(account ? account->second : QString());
    });
    QPushButton* details[2] = {common::makeButton(QStringLiteral("CmdJS0"), QStringLiteral("打印明细")),
                               common::makeButton(QStringLiteral("CmdJS1"), QStringLiteral("打印明细"))};
    // i is captured by value, so each button keeps its own 0 or 1 for printSettlementDetail after
    // the loop has ended.
    for (int i = 0; i < 2; ++i)
        connect(details[i], &QPushButton::clicked, this, [this, i] { printSettlementDetail(i); });

    auto* form = new QFormLayout;
    form->addRow(QStringLiteral("结算编号:"), settlementNumber_);
    form->addRow(QStringLiteral("供应商名称："), withButton(cmbJs_[1], pickSupplier));
    form->addRow(QStringLiteral("工地名称："), withButton(cmbJs_[3], pickSite));
    form->addRow(QStringLiteral("结算开始日期"), withButton(period_[0], nullptr));
    form->addRow(QString(), periodPicker_[0]);
    form->addRow(QStringLiteral("结算结束日期"), withButton(period_[1], nullptr));
    form->addRow(QString(), periodPicker_[1]);
    // settlementFields hands over the member pointers as they are at the call, so every widget it
    // names has to be created above this line; otherwise null pointers would go into the layout
    // helpers.
    auto* amounts = settlementAmountGrid(settlementFields(), {details[0], details[1]});
    auto* more = settlementPaymentForm(settlementFields(), pickBank);
    auto* layout = new QVBoxLayout(page);
    layout->addWidget(settlementBar_);
    layout->addWidget(new QLabel(QStringLiteral("供应商结算")));
    layout->addLayout(form);
    layout->addLayout(amounts);
    layout->addLayout(more);
    layout->addWidget(new QLabel(QStringLiteral("注：1、请确认该供应商的每笔付款是否全部录入本系统。结算不考虑付款限额。")));
    layout->addWidget(new QLabel(QStringLiteral(
        "2、结算前请打印入库未付款明细（入库单明细）和已付款明细（付款单明细）作为查询依据。")));
    layout->addWidget(new QLabel(QStringLiteral(
        "重要提示：.对于通过 供销(采购)合同 管理的供应商结算，请从供销合同结算功能进行结算")));
    layout->addStretch(1);
    return page;
}

void SupplierWindow::settlementToolbar(const QString& caption)
{
    if (caption == QStringLiteral("结算"))
        settle();
    else if (caption == QStringLiteral("删除结算"))
        deleteSettlement();
    else if (caption == QStringLiteral("查询"))
        querySettlement();
}

// The link reports nothing back, so 未付 and today's server date are set even if no site was picked.
// A missing supplier is asked for last, once the page has its defaults.
void SupplierWindow::pickSettlementSite()
{
    if (links_.pickSettlementSite)
        links_.pickSettlementSite(*this);
    cmbJs_[4]->setEditText(QStringLiteral("未付"));
    settledOn_->setDate(db_.serverToday());
    if (common::isBlank(cmbJs_[1]->currentText())) {
        prompter_.tell(kChooseSupplier);
        cmbJs_[1]->setFocus();
    }
}

void SupplierWindow::periodLeft(int index)
{
    // Set while a bad date is reported and the focus put back, when this box or the other may lose
    // the focus again.
    if (refocusing_)
        return;
    const QString text = platform::trimmedText(period_[size_t(index)]->text());
    if (text.isEmpty()) {
        prompter_.tell(SupplierSettlementStore::kNoPeriod);
        return;
    }
    // 1 - index is the other end of the period. While that is blank no figures can be read, so
    // leaving the first of the two boxes stays silent.
    if (common::isBlank(period_[size_t(1 - index)]->text()))
        return;
    // The text must be a real day and not merely look like one: 2024-02-30 has the right form but
    // gives an invalid QDate and is refused.
    if (!QDate::fromString(text, Qt::ISODate).isValid()) {
        refocusing_ = true;
        prompter_.tell(kBadDate);
        period_[size_t(index)]->setFocus();
        refocusing_ = false;
        return;
    }
    computePeriodAmounts();
}

// Reads the figures for supplier, site, period and settlement date and shows them. Figures and
// settlementOpenRows_ are replaced together, so the rows settled later are those behind the sums
// on the page.
void SupplierWindow::computePeriodAmounts()
{
    const QString supplier = cmbJs_[1]->currentText();
    if (common::readOr([&] { return SupplierStore(db_).kindsOf(supplier); }, QString()).isEmpty()) {
        // For a supplier without kinds the old sums are removed and the open rows dropped as well,
        // so neither the timer nor settle computes again for them.
        clearSettlementFigures(settlementFields());
        settlementOpenRows_.reset();
        prompter_.tell(SupplierSettlementStore::kUnknownSupplier);
        return;
    }
    const Period period = shownPeriod(settlementFields());
    SettlementFigures figures;
    // If the read fails, the earlier figures and their open rows both stay, still matching each
    // other.
    if (!common::tryDb([&] {
            figures = SupplierSettlementStore(db_, session_).figures(supplier, cmbJs_[3]->currentText(), period,
                                                                     settledOn_->date());
        }))
        return;
    showSettlementFigures(settlementFields(), figures);
    settlementOpenRows_ = figures.openRows;
}

// The settlement a settlement payment pays off: its number and what is
// left of it.
void SupplierWindow::pickSettlementToPay()
{
    if (!links_.pickSettlement)
        return;
    // The supplier and site already on the page go along with the query. Cancelling it leaves
    // number and amount as they are, unlike the supplier and bank picks, which clear their fields.
    const std::optional<PickedSettlement> picked =
        links_.pickSettlement(*this, names::settle_query_mode::kSupplierPayment,
                              {cmbFk_[1]->currentText(), {}, cmbFk_[4]->currentText()});
    if (!picked)
        return;
    txtFk_[7]->setText(picked->toPay.number);
    txtFk_[1]->setText(picked->toPay.rest);
}

void SupplierWindow::querySettlement()
{
    if (!links_.pickSettlement)
        return;
    const std::optional<PickedSettlement> picked =
        links_.pickSettlement(*this, names::settle_query_mode::kSupplierPage, {});
    if (!picked)
        return;
    const ListedSettlement& row = picked->row;
    showListedSettlement(settlementFields(), row);
    // The version marks the page as showing a stored settlement: deletion sends it to the store,
    // and the detail print uses it to decide whether to pass the number.
    shownSettlementVersion_ = row.version;
    // Showing the row may change the settlement date and start the timer. With the open rows
    // dropped here, before control returns to the event loop, its timeout finds nothing to
    // compute.
    settlementOpenRows_.reset();
}

SettlementFields SupplierWindow::settlementFields() const
{
    // The order must match the members of SettlementFields. Several neighbours share a type, bank_
    // and bankAccount_ for one, so a swap would compile and put text in the wrong box.
    return {cmbJs_, txtJs_, period_, settlementNumber_, bank_, bankAccount_, settledOn_, rentTo_};
}

SupplierSettlement SupplierWindow::settlementOnPage() const
{
    return settlementOf(settlementFields(), settlementOpenRows_);
}

void SupplierWindow::settle()
{
    // A settlement date changed a moment ago: its figures first.
    if (rentDayFigures_->isActive()) {
        // Stopped because the dialogs below run an event loop in which the timer could still fire
        // and change the figures under the question. Pressing 结算 100 ms after a date change thus
        // computes at once and not 200 ms later.
        rentDayFigures_->stop();
        if (settlementOpenRows_)
            computePeriodAmounts();
    }
    SupplierSettlementStore store(db_, session_);
    // Taken after the recomputation above; taken earlier it would carry sums and open rows for the
    // previous settlement date.
    SupplierSettlement s = settlementOnPage();
    // Shared by both refusals, the one from the check before the question and the one from the
    // save itself.
    const auto focusAt = [this](const QString& field) {
        focusField(field == settlement_field::kSupplier    ? static_cast<QWidget*>(cmbJs_[1])
                   : field == settlement_field::kRemark    ? txtJs_[4]
                   : field == settlement_field::kWay       ? static_cast<QWidget*>(cmbJs_[2])
                   : field == settlement_field::kPeriod    ? period_[0]
                   : field == settlement_field::kSettledOn ? static_cast<QWidget*>(settledOn_)
                                                           : nullptr);
    };
    // Entries the store will not accept are refused here, so the user is not asked to confirm a
    // settlement that cannot go ahead.
    if (const auto refusal = store.check(s)) {
        common::tellRefusal(prompter_, *refusal);
        focusAt(refusal->field);
        return;
    }
    const QString question = settleQuestion(settlementFields(), db_.serverToday(), kConfirmSettle);
    // What is stored refuses first, once an earlier save whose answer was
    // lost is settled; then the question.
    const auto settleAsked = [&](const common::Answers&) {
        return settleOnceAsked(prompter_, [&] { return store.takingRefusal(s); }, question, [&] { return store.settle(s); });
    };
    const common::SaveOutcome outcome = common::runSave(
        *this, prompter_, {{}, settleAsked, {}, kSettlementEntry, [this] { return common::entryPrint(*this); }});
    if (!outcome.saved()) {
        focusAt(outcome.refusal.field);
        return;
    }
    settlementNumber_->setText(outcome.number);
    if (outcome.level != 0) {
        prompter_.tell(SupplierSettlementStore::kAwaitReview);
    } else {
        QString table;
        // The print table is filled from the stored settlement by its number, not from the
        // widgets. A failure there skips printing only: the settlement is already stored and the
        // page is cleared as usual.
        if (common::tryDb([&] { table = fillSettlementTable(db_, session_, outcome.number); }) && links_.print)
            links_.print(table, kSettlementReport);
    }
    clearSettlementPage();
}

// Cancel gives nullopt, while OK on an empty box gives an empty text, so the caller can tell
// giving up from a blank password. The text is copied out before the dialog and its line edit are
// destroyed on return.
std::optional<QString> SupplierWindow::askSettlementPassword()
{
    QDialog dialog(this);
    dialog.setObjectName(QStringLiteral("FrmCzmm"));
    dialog.setWindowTitle(QStringLiteral("操作密码"));
    auto* password = new QLineEdit(&dialog);
    password->setObjectName(QStringLiteral("Text1"));
    password->setEchoMode(QLineEdit::Password);
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, &dialog);
    connect(buttons, &QDialogButtonBox::accepted, &dialog, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, &dialog, &QDialog::reject);
    auto* layout = new QVBoxLayout(&dialog);
    layout->addWidget(new QLabel(QStringLiteral("请输入操作密码：")));
    layout->addWidget(password);
    layout->addWidget(buttons);
    if (prompter_.runDialog(dialog) != QDialog::Accepted)
        return std::nullopt;
    return password->text();
}

void SupplierWindow::deleteSettlement()
{
    const QString number = platform::trimmedText(settlementNumber_->text());
    // The number box is disabled for typing and is filled by the query, so an empty one means that
    // no stored settlement is shown.
    if (number.isEmpty()) {
        prompter_.tell(SupplierSettlementStore::kNothingLoaded);
        return;
    }
    const common::WriteOutcome outcome = common::runDelete(*this, prompter_, number, kConfirmSettlementDelete, [&] {
        const std::optional<QString> password = askSettlementPassword();
        // Giving up the password box becomes a refusal without content: the store is not called,
        // and the settlement stays on the page with its number and version.
        return password ? SupplierSettlementStore(db_, session_).remove(number, shownSettlementVersion_, *password)
                        : common::WriteOutcome::refused({});
    });
    if (!outcome.ok)
        return;   // declined or refused, told there
    clearSettlementPage();
}

void SupplierWindow::clearSettlementPage()
{
    clearSettlementFields(settlementFields());
    // The general clearing is followed by the name of the person logged in, so the next settlement
    // starts with it.
    txtJs_[5]->setText(session_.personName);
    // Both marks go together: without a version the page no longer counts as a stored settlement,
    // and without open rows a timer started by clearing the date does nothing.
    shownSettlementVersion_.clear();
    settlementOpenRows_.reset();
}

void SupplierWindow::printSettlementDetail(int which)
{
    // A settlement the query showed is stored: its version is kept.
    const QString stored = shownSettlementVersion_.isEmpty() ? QString() : settlementNumber_->text();
    // An empty stored number says that the page shows no stored settlement; otherwise the number
    // goes along. The qualified name is needed because this member function hides the free
    // function of the same name.
    suppliers::printSettlementDetail(db_, session_, settlementFields(), which, links_.print, stored);
}

} // namespace suppliers
