/*
 * Shows claims, rewards and changes of a contract in one window class, driven by a configuration
 * per kind that names the boxes, list columns and query conditions. The constructor builds a query
 * panel and an entry panel, and the kind's boxes are kept in fields_ under their object names,
 * through which they are filled, cleared and read back. A query turns stored documents into list
 * rows, loadDocument puts one on the panel, and adjustmentOnPanel gathers the panel into a
 * document for the store to check and save. A document's key is its contract plus a serial, so the
 * window keeps the shown key and the key to print apart; a shown serial of 0 means a new document.
 * Contract and claim item lists are read when their field is entered, not when the window opens.
 */
#include "contracts/adjustment_window.h"

#include "common/messages.h"
#include "common/number_format.h"
#include "common/read_or.h"
#include "common/session.h"
#include "contracts/contract_numbers.h"
#include "contracts/contract_seam.h"
#include "ui/figure_boxes.h"
#include "ui/header_fields.h"
#include "platform/db/db.h"
#include "platform/prompter.h"
#include "review/review_kinds.h"
#include "ui/entry_layout.h"
#include "ui/widgets.h"
#include "common/text_checks.h"

#include <QTimer>
#include <QAction>
#include <QComboBox>
#include <QDateEdit>
#include <QEvent>
#include <QGridLayout>
#include <QGroupBox>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTableWidget>
#include <QVBoxLayout>
#include <algorithm>

namespace contracts {

namespace {

using DC = common::DocumentCommand;
using Entry = VoucherField::Entry;

const QString kSiteField = QStringLiteral("工地名称");
// focusProblem compares a refusal's field with this name and kRemarkField to find the box to
// focus; the kind's own fields are matched by their column instead.
const QString kContractField = QStringLiteral("contract");
const QString kRemarkField = QStringLiteral("remark");
const QString kDateField = QStringLiteral("date");
const QStringList kReviewStates = {review::kNotReviewed, review::kPassed, review::kRejected};

common::DocumentDeclaration adjustmentDeclaration(const AdjustmentWindowConfig& config)
{
    common::DocumentDeclaration d;
    d.name = config.name;
    d.caption = config.caption;
    d.size = QSize(1000, 600);
    d.toolbar = common::standardToolbar({DC::Find, DC::Add, DC::Delete, DC::Save, DC::Print, DC::Reset, DC::Exit});
    d.resultsCaption = QStringLiteral("查询结果");
    d.states.opened = {DC::Find, DC::Add};
    d.listHeaders = config.listHeaders;
    d.listWidths = config.listWidths;
    // The key takes two list columns: the contract in column 0 and the serial in column 1. Every
    // kind's listColumns must therefore begin with 合同编号 and 机器编号; loadDocument reads the serial
    // from cell 1.
    d.numberColumn = 0;
    d.secondKeyColumn = 1;
    d.listNote = QStringLiteral("注意：用鼠标双击想要查看的单据，系统将自动显示单据的明细");
    d.waitingNotice = {};
    d.askDelete = config.askDelete;
    return d;
}

// Lets the three widget types a field may be built from be read alike. A null pointer or another
// widget type gives an empty text.
QString widgetText(const QWidget* widget)
{
    if (const auto* line = qobject_cast<const QLineEdit*>(widget))
        return line->text();
    if (const auto* lines = qobject_cast<const QPlainTextEdit*>(widget))
        return lines->toPlainText();
    if (const auto* combo = qobject_cast<const QComboBox*>(widget))
        return combo->currentText();
    return {};
}

// The counterpart of widgetText. A combo gets its edit text, not a selected index, so a stored
// value that is not among its items still shows.
void setWidgetText(QWidget* widget, const QString& text)
{
    if (auto* line = qobject_cast<QLineEdit*>(widget))
        line->setText(text);
    else if (auto* lines = qobject_cast<QPlainTextEdit*>(widget))
        lines->setPlainText(text);
    else if (auto* combo = qobject_cast<QComboBox*>(widget))
        combo->setEditText(text);
}

// A listed document's cell under one of the list's columns.
QString cellOf(const Adjustment& doc, const QString& column)
{
    // Maps the common text columns to their members, so one lookup serves them all. The serial,
    // the date and the effective flag are not texts and are converted one by one below.
    static const std::map<QString, QString Adjustment::*> byColumn = {
        {QStringLiteral("合同编号"), &Adjustment::contract}, {QStringLiteral("工地名称"), &Adjustment::site},
        {QStringLiteral("项目经理"), &Adjustment::maker},   {QStringLiteral("备注"), &Adjustment::remark},
        {QStringLiteral("审核状态"), &Adjustment::reviewState}, {QStringLiteral("审核人"), &Adjustment::reviewer},
        {QStringLiteral("审核日期"), &Adjustment::reviewDate}, {QStringLiteral("审核意见"), &Adjustment::opinion}};
    if (const auto found = byColumn.find(column); found != byColumn.end())
        return doc.*(found->second);
    if (column == QStringLiteral("机器编号"))
        return QString::number(doc.serial);
    if (column == QStringLiteral("登记日期"))
        return doc.date.toString(Qt::ISODate);
    if (column == QStringLiteral("状态"))
        return QString::number(doc.effective);
    // Whatever is left is taken as one of the kind's own fields, looked up by column name, such as
    // 奖励原因 or 变更内容.
    return doc.value(column);
}

// Turns a stored review state into the words shown on the panel; a state other than passed or
// rejected is shown as it is stored.
QString stampOf(const QString& state)
{
    if (state == review::kPassed)
        return QStringLiteral("已审核");
    if (state == review::kRejected)
        return QStringLiteral("未通过审核");
    return state;
}

AdjustmentWindowConfig claimConfigOfWindow()
{
    AdjustmentWindowConfig c{AdjustmentKind::Claim, names::window::kContractClaims, QStringLiteral("合同索赔管理"),
                             QStringLiteral("合同索赔单")};
    // Each entry gives the box's object name, its caption and the stored column. Caption and
    // column may differ: 索赔数量 on the panel is the column 数量. The column ties the box to the
    // store's field of the same name, so it must match that one exactly.
    c.fields = {{"cmbSp1", "索赔项目名称", "项目名称", Entry::CatalogueItems},
                {"TxtSp2", "计量单位：", "计量单位"},
                {"TxtSp3", "成本单价：", "成本单价", Entry::Digits},
                {"TxtSp4", "索赔数量：", "数量", Entry::Digits},
                {"TxtSp5", "索赔金额：", "金额"}};
    c.remarkBox = QStringLiteral("TxtSp6");
    c.makerBox = QStringLiteral("TxtSp7");
    c.dateBox = QStringLiteral("TxtSp8");
    // Headers and listColumns run in parallel: the cell under the nth header comes from the nth
    // column, so 序号 shows 机器编号. A column added to or moved in one list needs the same change in
    // the other.
    c.listHeaders = {"合同编号", "序号",     "索赔项目名称", "计量单位", "成本单价", "索赔数量", "索赔金额", "项目经理",
                     "登记日期", "备注",     "工地名称",     "审核状态", "审核人",   "审核日期", "审核意见"};
    c.listWidths = {1600, 500, 2000, 1200, 1500, 2000, 1600, 1600, 1600, 2000, 1400, 1200, 1200, 1200};
    c.listColumns = {"合同编号", "机器编号", "项目名称", "计量单位", "成本单价", "数量",   "金额",    "项目经理",
                     "登记日期", "备注",     "工地名称", "审核状态", "审核人",   "审核日期", "审核意见"};
    // The empty item list of the first condition is a signal: refillOnFocus then fills that combo
    // with the claim item names. The true on the second marks it as the review state, which
    // runQuery uses to choose the filter member.
    c.conditions = {{QStringLiteral("索赔项目名称："), {}}, {QStringLiteral("审核状态："), kReviewStates, true}};
    c.askDelete = QStringLiteral("您确定删除该合同索赔单吗？");
    c.deleted = QStringLiteral("您已成功删除该合同索赔！");
    c.reportBase = QStringLiteral("fbhtsp");
    return c;
}

AdjustmentWindowConfig rewardConfigOfWindow()
{
    AdjustmentWindowConfig c{AdjustmentKind::Reward, names::window::kContractRewards, QStringLiteral("合同奖励登记"),
                             QStringLiteral("合同奖励单")};
    // A reward is entered as an amount, with no quantity or price box for followAmount to
    // multiply.
    c.fields = {{"TxtSp2", "奖励金额：", "金额", Entry::Digits}, {"TxtSp3", "奖励原因：", "奖励原因", Entry::Lines}};
    c.remarkBox = QStringLiteral("TxtSp4");
    c.makerBox = QStringLiteral("TxtSp5");
    c.dateBox = QStringLiteral("TxtSp6");
    c.listHeaders = {"合同编号", "序号",     "奖励金额", "奖励原因", "备注",     "项目经理",
                     "登记日期", "工地名称", "审核状态", "审核人",   "审核日期", "审核意见"};
    c.listWidths = {1600, 500, 2000, 1200, 1500, 2000, 1600, 1600, 1600, 2000, 1400, 1200};
    c.listColumns = {"合同编号", "机器编号", "金额",     "奖励原因", "备注",     "项目经理",
                     "登记日期", "工地名称", "审核状态", "审核人",   "审核日期", "审核意见"};
    // The review state is the one condition here, so the filter's firstField stays empty. It also
    // stands first in the list, and having its own items keeps refillOnFocus from filling it with
    // claim item names.
    c.conditions = {{QStringLiteral("审核状态："), {review::kPassed, review::kRejected, review::kNotReviewed}, true}};
    c.askDelete = QStringLiteral("您确定删除该合同奖励单吗？");
    c.deleted = QStringLiteral("您已成功删除该合同奖励单！");
    c.reportBase = QStringLiteral("fbhtjl");
    return c;
}

AdjustmentWindowConfig changeConfigOfWindow()
{
    AdjustmentWindowConfig c{AdjustmentKind::Change, names::window::kContractChanges, QStringLiteral("合同变更管理"),
                             QStringLiteral("合同变更单")};
    // This box is called cmbSp1 like the claim's item box, but it has fixed items. That is why
    // refillOnFocus checks the kind as well as the name before it reads the catalogue.
    c.fields = {{"cmbSp1", "变更性质", "变更性质", Entry::List, {kIncrease, kDecrease}},
                {"TxtSp2", "变更项目或内容：", "变更内容", Entry::Lines},
                {"TxtSp3", "工作量：", "数量", Entry::Digits},
                {"cmbSp2", "单位：", "单位", Entry::List,
                 {QStringLiteral("平方米"), QStringLiteral("立方米"), QStringLiteral("间"), QStringLiteral("个")}},
                {"TxtSp4", "单价：", "单价", Entry::Digits},
                {"TxtSp5", "金额：", "金额"}};
    c.remarkBox = QStringLiteral("TxtSp6");
    c.makerBox = QStringLiteral("TxtSp7");
    c.dateBox = QStringLiteral("TxtSp8");
    c.listHeaders = {"合同编号", "序号", "变更性质", "变更内容", "数量",     "单位",   "单价",     "金额", "备注",
                     "经办人",   "登记日期", "工地名称", "审核状态", "审核人", "审核日期", "审核意见", "状态"};
    c.listWidths = {1600, 500, 1200, 2000, 1200, 1000, 1200, 1500, 2000, 1200, 1400, 1400, 1200, 1200, 1200, 1500, 600};
    // 项目经理 appears under the header 经办人 in this list. 状态, at the end, is the effective flag
    // printed as a number by cellOf.
    c.listColumns = {"合同编号", "机器编号", "变更性质", "变更内容", "数量",     "单位",   "单价",     "金额", "备注",
                     "项目经理", "登记日期", "工地名称", "审核状态", "审核人", "审核日期", "审核意见", "状态"};
    c.conditions = {{QStringLiteral("变更性质："), {kIncrease, kDecrease}}, {QStringLiteral("审核状态："), kReviewStates, true}};
    c.askDelete = QStringLiteral("您确定删除该合同变更单吗？");
    c.deleted = QStringLiteral("您已成功删除该合同变更单！");
    c.reportBase = QStringLiteral("fbhtbg");
    return c;
}

} // namespace

// Built at the first call and kept until the program ends, so a window can hold on to the
// reference. The other two kinds work the same way.
const AdjustmentWindowConfig& claimWindowConfig()
{
    static const AdjustmentWindowConfig config = claimConfigOfWindow();
    return config;
}

const AdjustmentWindowConfig& rewardWindowConfig()
{
    static const AdjustmentWindowConfig config = rewardConfigOfWindow();
    return config;
}

const AdjustmentWindowConfig& changeWindowConfig()
{
    static const AdjustmentWindowConfig config = changeConfigOfWindow();
    return config;
}

// The panels are built in the body, when store_ and db_ are already set: makeField reads the
// store's field list to see which boxes hold numbers, and the query panel asks the database for
// today's date.
AdjustmentWindow::AdjustmentWindow(const AdjustmentWindowConfig& config, platform::Db& db, platform::Prompter& prompter,
                                   const common::Session& session, AdjustmentWindowLinks links,
                                   common::StoreAccess access, QWidget* parent)
    : DocumentWindow(prompter, adjustmentDeclaration(config), parent), config_(config), db_(db), session_(session),
      links_(std::move(links)), store_(db, session, adjustmentConfig(config.kind), access)
{
    setListConditions(buildQueryPanel());
    install(buildEntryPanel());
}

QWidget* AdjustmentWindow::makeField(const VoucherField& field)
{
    QWidget* widget = nullptr;
    switch (field.entry) {
    case Entry::List:
    case Entry::CatalogueItems: {
        QComboBox* combo = common::makeEditableCombo(field.objectName, field.items);
        // textActivated fires on the user's choice, not on setEditText, so loading a stored claim
        // does not overwrite its unit and price with the catalogue's present ones.
        if (field.entry == Entry::CatalogueItems)
            connect(combo, &QComboBox::textActivated, this, [this] { chooseItem(); });
        widget = combo;
        break;
    }
    case Entry::Lines: {
        auto* lines = new QPlainTextEdit;
        lines->setObjectName(field.objectName);
        lines->setMaximumHeight(60);
        // Tab moves on to the next box instead of being typed into the text.
        lines->setTabChangesFocus(true);
        widget = lines;
        break;
    }
    // Text and Digits boxes are built alike; the difference lies in eventFilter, which turns away
    // keys in Digits boxes alone. The claim's amount, for example, has no key filter.
    case Entry::Text:
    case Entry::Digits: {
        QLineEdit* line = common::makeTextBox(field.objectName);
        // textEdited reports typing and not setText, so filling the panel from a stored document
        // leaves its amount as stored, even where it differs from quantity × price.
        connect(line, &QLineEdit::textEdited, this, [this] { followAmount(); });
        // Whether a box holds a figure is decided by the store's field of the same column, not by
        // the window's entry type. The caption used in its message comes from there too.
        for (const AdjustmentField& stored : store_.config().fields)
            if (stored.column == field.column && stored.number) {
                const QString caption = QString::fromUtf8(stored.caption);
                common::declareFigure(*line, {caption, stored.column, false, kNotANumber.arg(caption)});
            }
        widget = line;
        break;
    }
    }
    widget->installEventFilter(this);
    fields_[field.objectName] = widget;
    return widget;
}

QWidget* AdjustmentWindow::buildEntryPanel()
{
    auto* panel = new QGroupBox(config_.title);
    panel->setObjectName(QStringLiteral("Picture10"));
    site_ = common::makeEditableCombo(QStringLiteral("CmbSpGd"));
    // Keeps typing out of the site box; pickSite, loadDocument and clearDocument can still set it
    // through setEditText.
    site_->lineEdit()->setReadOnly(true);
    contract_ = common::makeEditableCombo(QStringLiteral("cmbSp0"));
    contract_->installEventFilter(this);
    connect(contract_, &QComboBox::textActivated, this, [this] { chooseContract(); });
    partyB_ = common::makeTextBox(QStringLiteral("TxtSp0"));
    serial_ = common::makeTextBox(QStringLiteral("TxtSp1"));
    for (QLineEdit* shown : {partyB_, serial_})
        shown->setReadOnly(true);
    auto* pickSiteButton = common::makeButton(QStringLiteral("cmdLoadgd"), QStringLiteral("..."));
    connect(pickSiteButton, &QPushButton::clicked, this, [this] { pickSite(site_); });

    auto* grid = new QGridLayout;
    common::putField(grid, 0, 0, "工地名称", common::besideButton(site_, pickSiteButton));
    common::putField(grid, 0, 1, "合同编号：", contract_);
    common::putField(grid, 1, 0, "合同乙方：", partyB_);
    common::putField(grid, 1, 1, "流水号：", serial_);
    // Slots count grid cells, two to a row. The four boxes above fill slots 0 to 3, so the kind's
    // first field goes to slot 4, which is row 2, column 0, and the next to row 2, column 1.
    int slot = 4;
    for (const VoucherField& field : config_.fields) {
        QWidget* widget = makeField(field);
        // Holds the UTF-8 bytes in a local, since constData only points into them.
        const QByteArray caption = field.caption.toUtf8();
        common::putField(grid, slot / 2, slot % 2, caption.constData(), widget);
        ++slot;
    }
    auto* remark = new QPlainTextEdit;
    remark->setObjectName(config_.remarkBox);
    remark->setMaximumHeight(60);
    remark->setTabChangesFocus(true);
    // Remark, maker and date are not in config_.fields, but being in fields_ lets text, setText
    // and clearDocument handle them like the rest.
    fields_[config_.remarkBox] = remark;
    QLineEdit* maker = common::makeTextBox(config_.makerBox);
    QLineEdit* date = common::makeTextBox(config_.dateBox);
    maker->setReadOnly(true);
    date->setReadOnly(true);
    fields_[config_.makerBox] = maker;
    fields_[config_.dateBox] = date;
    QDateEdit* picker = common::makeDatePicker(QStringLiteral("DTPFK"), date);
    // Rounds up to a whole row so the remark never shares one with a kind field. A claim's 5
    // fields end at slot 8, slot becomes 9 and then 10: remark in row 5, maker and date in row 6.
    // A reward's 2 fields leave slot at 6, so rows 3 and 4.
    slot += slot % 2;
    common::putField(grid, slot / 2, 0, "备注：", remark);
    common::putField(grid, slot / 2 + 1, 0, "经办制单人", maker);
    common::putField(grid, slot / 2 + 1, 1, "登记日期：", common::besideButton(date, picker));

    auto* layout = new QVBoxLayout(panel);
    layout->addWidget(stateLabel());
    layout->addLayout(grid);
    layout->addWidget(reviewPanel());
    layout->addStretch();
    return panel;
}

QWidget* AdjustmentWindow::buildQueryPanel()
{
    auto* panel = new QWidget;
    panel->setObjectName(QStringLiteral("AdjustmentQuery"));
    findSite_ = common::makeEditableCombo(QStringLiteral("Cmbfind0"));
    findContract_ = common::makeEditableCombo(QStringLiteral("Cmbfind1"));
    findContract_->installEventFilter(this);
    auto* pickSiteButton = common::makeButton(QStringLiteral("CmdLoad2"), QStringLiteral("..."));
    connect(pickSiteButton, &QPushButton::clicked, this, [this] { pickSite(findSite_); });
    auto* grid = new QGridLayout(panel);
    common::putCondition(grid, 0, 0, "工地名称：", findSite_, pickSiteButton);
    common::putCondition(grid, 0, 1, "合同编号：", findContract_);
    // Site and contract take cells 0 and 1, so the conditions go on from 2, three to a row: index
    // 2 lands in row 0, column 2, and index 3 in row 1, column 0. The dates sit in row 2, so a
    // fifth condition, index 6, would fall onto them.
    int index = 2;
    for (const QueryCondition& condition : config_.conditions) {
        QComboBox* combo = common::makeEditableCombo(QStringLiteral("Cmbfind%1").arg(index), condition.items);
        combo->installEventFilter(this);
        // Pushed in the order of config_.conditions; runQuery pairs the two lists by index.
        findConditions_.push_back(combo);
        const QByteArray caption = condition.caption.toUtf8();
        common::putCondition(grid, index / 3, index % 3, caption.constData(), combo);
        ++index;
    }
    // Today is the server's date, so a wrong clock on the workstation does not matter.
    const QDate today = db_.serverToday();
    const common::DateCondition from = common::makeDateCondition(0, today);
    const common::DateCondition to = common::makeDateCondition(1, today);
    from_ = from.box;
    to_ = to.box;
    common::putCondition(grid, 2, 0, "开始日期：", from.box, from.picker);
    common::putCondition(grid, 2, 1, "结束日期：", to.box, to.picker);
    auto* run = common::makeButton(QStringLiteral("Button1"), QStringLiteral("查询"));
    connect(run, &QPushButton::clicked, this, [this] { runQuery(); });
    grid->addWidget(run, 2, 7);
    return panel;
}

// An object name not in fields_ gives an empty text, and setText ignores one, so a kind need not
// have every box.
QString AdjustmentWindow::text(const QString& objectName) const
{
    const auto found = fields_.find(objectName);
    return found == fields_.end() ? QString() : widgetText(found->second);
}

void AdjustmentWindow::setText(const QString& objectName, const QString& value)
{
    if (const auto found = fields_.find(objectName); found != fields_.end())
        setWidgetText(found->second, value);
}

// Watches the kind's boxes and the contract and condition combos. A refused key is swallowed here;
// every other event goes on to the base class, so a refill does not stop the click or focus change
// that caused it.
bool AdjustmentWindow::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() == QEvent::KeyPress) {
        // The cast to QLineEdit holds because makeField builds one for each Digits entry; another
        // entry type let in here would break it.
        for (const VoucherField& field : config_.fields)
            if (field.entry == Entry::Digits && watched == fields_[field.objectName]
                && common::refuseFigureKey(prompter(), *static_cast<QLineEdit*>(watched), *static_cast<QKeyEvent*>(event), kDigitsOnly)) {
                return true;
            }
    }
    if (event->type() == QEvent::FocusIn && common::isUsersFocusMove(*event)) {
        refillOnFocus(watched);
        // The click that brought the focus opens the list just read.
        justEntered_ = watched;
        // The zero timer fires once control is back in the event loop. The mouse press of the same
        // click comes before that and still finds justEntered_ set, so the list is not read, nor
        // the site asked for, a second time.
        QTimer::singleShot(0, this, [this] { justEntered_ = nullptr; });
    } else if (event->type() == QEvent::MouseButtonPress && watched != justEntered_
               && (watched == contract_ || watched == findContract_)) {
        // A list opened in a field that kept the focus (back from the site
        // list) is read as it opens.
        refillOnFocus(watched);
    }
    return DocumentWindow::eventFilter(watched, event);
}

// The contract lists follow the site chosen above them; the item list is
// the catalogue's.
void AdjustmentWindow::refillOnFocus(QObject* watched)
{
    const auto contractsOf = [this](QComboBox* site, QComboBox* into, bool effectiveOnly) {
        if (common::isBlank(site->currentText())) {
            prompter().tell(kChooseSite);
            pickSite(site);
            // The focus comes back from the site list into this field: its
            // list is read now, not when the field is entered again.
            if (common::isBlank(site->currentText()))
                return;
        }
        common::refillKeepingText(into, common::readOr([&] {
            return store_.contractsOfSite(site->currentText(), effectiveOnly);
        }, QStringList()));
    };
    // A document may name effective contracts only, while a query may look for any contract of the
    // site.
    if (watched == contract_)
        contractsOf(site_, contract_, true);
    else if (watched == findContract_)
        contractsOf(findSite_, findContract_, false);
    else if (auto* combo = qobject_cast<QComboBox*>(watched)) {
        // Two combos take the catalogue's item names: the claim's item box, and the first query
        // condition when it was configured without items. Other combos keep the items they were
        // built with.
        const bool catalogue =
            (combo->objectName() == QStringLiteral("cmbSp1") && config_.kind == AdjustmentKind::Claim)
            || (combo == findConditions_.front() && config_.conditions.front().items.isEmpty());
        if (catalogue)
            common::refillKeepingText(combo, common::readOr([&] { return store_.claimItemNames(); }, QStringList()));
    }
}

void AdjustmentWindow::pickSite(QComboBox* into)
{
    if (!links_.pickSite)
        return;
    // Leaving the site list without a choice empties the box, including a site that stood there
    // before.
    const std::optional<QString> picked = links_.pickSite(*this);
    into->setEditText(picked.value_or(QString()));
}

// The contract's party B and a preview of the serial the save will draw;
// a settled contract takes no new document.
void AdjustmentWindow::chooseContract()
{
    stateLabel()->clear();
    const QString contract = platform::trimmedText(contract_->currentText());
    if (contract.isEmpty()) {
        prompter().tell(kChooseContract);
        contract_->setFocus(Qt::OtherFocusReason);
        return;
    }
    // An empty result ends the choice: the contract is taken out again, so no document is started
    // on one whose party B cannot be shown.
    partyB_->setText(common::readOr([&] { return store_.partyBOf(contract); }, QString()));
    if (common::isBlank(partyB_->text())) {
        prompter().tell(kNoPartyB);
        contract_->setEditText(QString());
        contract_->setFocus(Qt::OtherFocusReason);
        return;
    }
    serial_->setText(previewNumber([&] { return QString::number(store_.previewSerial(contract)); }));
    // The previewed serial stays in its box. adjustmentOnPanel sends shownSerial_, and 0 there
    // makes the store treat the document as new and draw its own serial under the contract's lock.
    shownSerial_ = 0;
    // The fallback is false, so a contract that cannot be confirmed as open is turned away like a
    // settled one.
    if (!common::readOr([&] { return contracts::contractOpen(db_, contract); }, false)) {
        prompter().tell(AdjustmentStore::settledMessage(store_.config()));
        contract_->setEditText(QString());
        contract_->setFocus(Qt::OtherFocusReason);
    }
}

void AdjustmentWindow::chooseItem()
{
    const auto item = common::readOr([&] { return store_.claimItem(text(QStringLiteral("cmbSp1"))); },
                                     std::optional<std::pair<QString, QString>>());
    if (!item)
        return;
    const AdjustmentConfig& kind = store_.config();
    // The item's first value is its unit and the second its cost price. An empty one leaves the
    // box as the user had it.
    for (const VoucherField& field : config_.fields) {
        if (field.column == QStringLiteral("计量单位") && !item->first.isEmpty())
            setText(field.objectName, item->first);
        if (field.column == kind.priceColumn && !item->second.isEmpty())
            setText(field.objectName, item->second);
    }
    // Needed because setText does not raise textEdited, so the new price would otherwise not reach
    // the amount.
    followAmount();
}

// Quantity × price into the amount while both are there; the amount may
// be typed over afterwards.
void AdjustmentWindow::followAmount()
{
    const AdjustmentConfig& kind = store_.config();
    // A kind without a quantity column has its amount typed, and nothing is worked out for it.
    if (kind.quantityColumn.isEmpty())
        return;
    QString quantity, price, amountBox;
    for (const VoucherField& field : config_.fields) {
        if (field.column == kind.quantityColumn)
            quantity = text(field.objectName);
        else if (field.column == kind.priceColumn)
            price = text(field.objectName);
        else if (field.column == kAmountColumn)
            amountBox = field.objectName;
    }
    const std::optional<QString> product = common::productText(price, quantity);
    auto* amount = qobject_cast<QLineEdit*>(fields_[amountBox]);
    // With price 25 and quantity 4 the amount is proposed as 100. The box that has the focus is
    // left alone: typing in the amount also calls this method, and the product would replace each
    // key typed.
    if (product && amount && amount != focusWidget())
        common::proposeFigure(*amount, *product);
}

void AdjustmentWindow::clearDocument()
{
    site_->setEditText(QString());
    contract_->setEditText(QString());
    partyB_->clear();
    serial_->clear();
    // Covers remark, maker and date as well; startDocument must therefore fill in maker and date
    // after the clearing, not before.
    for (auto& [name, widget] : fields_)
        setWidgetText(widget, QString());
    shownContract_.clear();
    shownSerial_ = 0;
    // Undoes the lock loadDocument puts on the contract, since a new document has to choose one.
    contract_->setEnabled(true);
}

void AdjustmentWindow::startDocument()
{
    // The maker is for display: adjustmentOnPanel does not hand it to the store.
    setText(config_.makerBox, session_.personName);
    setText(config_.dateBox, db_.serverToday().toString(Qt::ISODate));
}

void AdjustmentWindow::pickOnStart()
{
    pickSite(site_);
    if (!common::isBlank(site_->currentText()))
        contract_->setFocus(Qt::OtherFocusReason);
}

void AdjustmentWindow::findDocuments()
{
    for (QComboBox* combo : {findSite_, findContract_})
        combo->setEditText(QString());
    for (QComboBox* combo : findConditions_)
        combo->setEditText(QString());
    from_->clear();
    to_->clear();
    showList();
}

void AdjustmentWindow::runQuery()
{
    AdjustmentFilter filter;
    filter.site = findSite_->currentText();
    filter.contract = findContract_->currentText();
    // The flag chooses which filter member the text goes to. For changes, 增加 in the first combo
    // becomes firstField and the second combo's text becomes reviewState.
    for (size_t i = 0; i < findConditions_.size(); ++i)
        (config_.conditions[i].reviewState ? filter.reviewState : filter.firstField) = findConditions_[i]->currentText();
    filter.from = common::dateFromText(from_->text());
    filter.to = common::dateFromText(to_->text());
    const auto found = common::readListOrTell(prompter(), [&] { return store_.list(filter); });
    // A list that could not be read leaves the rows of the previous query standing; an empty
    // result below clears them.
    if (!found)
        return;
    const std::vector<Adjustment>& docs = *found;
    if (docs.empty()) {
        listGrid()->setRowCount(0);
        prompter().tell(kNoRecord, platform::MessageIcon::None);
        return;
    }
    std::vector<QStringList> rows;
    for (const Adjustment& doc : docs) {
        QStringList cells;
        for (const QString& column : config_.listColumns)
            cells << cellOf(doc, column);
        rows.push_back(cells);
    }
    showFound(rows);
}

std::optional<common::ShownDocument> AdjustmentWindow::loadDocument(const QString& number)
{
    const QStringList listed = listedCells();
    // A row chosen in the list brings the serial in its cell 1. After a save the number is the
    // serial alone, so the contract is passed along from savedContract_.
    const ContractDocumentKey key =
        documentToShow(number, listed.isEmpty() ? std::nullopt : std::optional(listed.value(1)), savedContract_);
    const std::optional<Adjustment> stored = store_.load(key.contract, key.serial);
    // Checked before any box is touched, so a document that is gone leaves the panel as it was.
    if (!stored) {
        prompter().tell(common::kStaleDocument);
        return std::nullopt;
    }
    const Adjustment& doc = *stored;
    site_->setEditText(doc.site);
    contract_->setEditText(doc.contract);
    partyB_->setText(common::readOr([&] { return store_.partyBOf(doc.contract); }, QString()));
    serial_->setText(QString::number(doc.serial));
    for (const VoucherField& field : config_.fields)
        setText(field.objectName, doc.value(field.column));
    setText(config_.remarkBox, doc.remark);
    setText(config_.makerBox, doc.maker);
    setText(config_.dateBox, doc.date.toString(Qt::ISODate));
    shownContract_ = doc.contract;
    shownSerial_ = doc.serial;
    printContract_ = doc.contract;
    printSerial_ = doc.serial;
    // A shown document keeps its contract and site.
    contract_->setEnabled(false);

    const bool open = common::readOr([&] { return contracts::contractOpen(db_, doc.contract); }, false);
    const bool passed = doc.reviewState == review::kPassed;
    common::ShownDocument shown;
    // Three things must hold: not yet passed, the contract still open, and the user is the maker
    // or a superuser. A maker whose claim was rejected can still change it, but not once the
    // contract is settled.
    shown.rights.canChange = !passed && open && (session_.isSuperuser() || doc.maker == session_.personName);
    // Printing depends on the effective flag, not on the review state's text, the same condition
    // the store sets for filling the voucher table.
    shown.rights.canPrint = doc.effective != 0;
    shown.rights.stateLabel = stampOf(doc.reviewState);
    // A stored level of 0 is shown as 1, so the review panel gets at least one level. An empty
    // review date gives an invalid QDate.
    shown.review = {std::max(doc.level, 1), doc.reviewState, doc.reviewer,
                    QDate::fromString(doc.reviewDate, Qt::ISODate), doc.opinion};
    shown.version = doc.version;
    return shown;
}

Adjustment AdjustmentWindow::adjustmentOnPanel() const
{
    Adjustment doc;
    doc.contract = contract_->currentText();
    doc.serial = shownSerial_;
    doc.site = site_->currentText();
    doc.date = common::dateFromText(text(config_.dateBox));
    doc.remark = text(config_.remarkBox);
    // Values go over as typed; judging and converting them is left to the store's checkEntry and
    // save.
    for (const VoucherField& field : config_.fields)
        doc.values[field.column] = text(field.objectName);
    // The version read when the document was shown travels with it, so the store can refuse a save
    // over someone else's change.
    doc.version = shownVersion().toString();
    return doc;
}

std::optional<common::Refusal> AdjustmentWindow::checkEntry()
{
    // The site is checked here because the store does not save the one on the panel: it takes the
    // contract's.
    if (common::isBlank(site_->currentText()))
        return common::Refusal(kSiteRequired, kSiteField);
    return store_.checkEntry(adjustmentOnPanel());
}

common::SaveOutcome AdjustmentWindow::saveDocument(const common::Answers&)
{
    const Adjustment doc = adjustmentOnPanel();
    // Remembered because the save's outcome carries just the serial, and loadDocument needs the
    // contract too to show the saved document.
    savedContract_ = platform::trimmedText(doc.contract);
    common::SaveOutcome outcome = store_.save(doc);
    if (outcome.saved()) {
        outcome.notices.prepend(kSaved);
        // The print key moves to the new document only when the save went through; a refused one
        // leaves the previous key in place.
        printContract_ = platform::trimmedText(doc.contract);
        printSerial_ = outcome.number.toInt();
    }
    return outcome;
}

common::WriteOutcome AdjustmentWindow::deleteDocument(const QString&, const QVariant& version)
{
    // The number handed in is one half of the key, so the pair kept by loadDocument is used
    // instead. The version lets the store refuse if the document has changed since it was shown.
    common::WriteOutcome outcome = store_.remove(shownContract_, shownSerial_, version.toString());
    if (outcome.ok)
        outcome.notices.prepend(config_.deleted);
    return outcome;
}

void AdjustmentWindow::printDocument(const QString& number)
{
    // The number tells whether a document is shown at all; the key printed is the pair set by the
    // last load or save.
    if (common::isBlank(number) || printSerial_ == 0) {
        prompter().tell(kQueryFirst);
        return;
    }
    if (links_.printVoucher)
        links_.printVoucher(*this, config_, printContract_, printSerial_, printOutput_);
}

void AdjustmentWindow::focusProblem(const common::Refusal& refusal)
{
    QWidget* target = nullptr;
    if (refusal.field == kContractField)
        target = contract_;
    else if (refusal.field == kRemarkField)
        target = fields_[config_.remarkBox];
    // A kind's field is found by its column, the name the store knows it by, and then by object
    // name in fields_.
    for (const VoucherField& field : config_.fields)
        if (field.column == refusal.field)
            target = fields_[field.objectName];
    // The contract box is disabled while a stored document is shown, and a disabled widget cannot
    // take the focus.
    if (target && target->isEnabled())
        target->setFocus(Qt::OtherFocusReason);
}

} // namespace contracts
