#include "app/find_panel.h"

#include "common/names.h"
#include "common/number_format.h"
#include "platform/db/db.h"
#include "platform/prompter.h"
#include "ui/fill_from_sql.h"
#include "ui/grid_helper.h"

#include <QComboBox>
#include <QGridLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTableWidget>
#include <functional>

namespace app {

using find::Field;

namespace {

const QString kNoRecord = QStringLiteral("对不起，没有您要查询的信息！！");
const QString kExported = QStringLiteral("数据导出成功！");
const QString kExportFailed = QStringLiteral("由于某种原因，导出数据失败，请梢后在试！");

} // namespace

FindPanel::FindPanel(platform::Db& db, const common::Session& session, platform::Prompter& prompter, QWidget* parent)
    : QFrame(parent)
    , db_(db)
    , session_(session)
    , prompter_(prompter)
{
    setObjectName(names::window::kQueryPanel);
    setAutoFillBackground(true);
    buildStrip();
    reset();
}

void FindPanel::buildStrip()
{
    auto* layout = new QGridLayout(this);
    addCombo(Field::Name, "Combo10", "姓名");
    addCombo(Field::Trade, "Combo11", "部门");
    addCombo(Field::Site, "Combo13", "工地名称");
    addCombo(Field::Material, "Combo12", "品名");
    addCombo(Field::Spec, "Combo2", "规格");
    addCombo(Field::Second, "Cmbgd", "工地名称");
    addCombo(Field::Flag, "CmbFK", "付款标志");
    addCombo(Field::Number, "Txt0", "编号");
    addCombo(Field::Unit, "Cmb1", "领料部门");
    addCombo(Field::Picker, "Cmb2", "领料人");
    addCombo(Field::Stage, "Cmb5", "工程进度");
    addDate(Field::Start, "Text10", "开始日期");
    addDate(Field::End, "Text11", "结束日期");
    int cell = 0;
    for (auto it = labels_.cbegin(); it != labels_.cend(); ++it, ++cell) {
        layout->addWidget(it.value(), cell / 5, (cell % 5) * 2);
        layout->addWidget(inputs_.value(it.key()), cell / 5, (cell % 5) * 2 + 1);
    }
    auto button = [&](const char* name, const char* caption, void (FindPanel::*slot)()) {
        auto* b = new QPushButton(QString::fromUtf8(caption));
        b->setObjectName(QString::fromUtf8(name));
        connect(b, &QPushButton::clicked, this, slot);
        return b;
    };
    run_ = button("Command10", "查询", &FindPanel::run);
    export_ = button("Command4", "导出", &FindPanel::exportResult);
    next_ = button("Command31", "下一页", &FindPanel::nextPage);
    previous_ = button("Command32", "上一页", &FindPanel::previousPage);
    auto* close = new QPushButton(QStringLiteral("关闭"));
    close->setObjectName(QStringLiteral("VsNetBut1"));
    connect(close, &QPushButton::clicked, this, &QWidget::hide);
    const int row = (cell + 4) / 5;
    int column = 0;
    for (QPushButton* b : {run_, previous_, next_, export_, close})
        layout->addWidget(b, row, column++);
    grid_ = new QTableWidget;
    grid_->setObjectName(QStringLiteral("MSH"));
    grid_->setEditTriggers(QAbstractItemView::NoEditTriggers);
    grid_->verticalHeader()->hide();
    layout->addWidget(grid_, row + 1, 0, 1, 10);
    layout->setRowStretch(row + 1, 1);
}

QComboBox* FindPanel::addCombo(Field field, const QString& name, const QString& caption)
{
    auto* combo = new QComboBox;
    combo->setObjectName(name);
    combo->setEditable(true);
    auto* label = new QLabel(caption);
    label->setBuddy(combo);
    labels_.insert(field, label);
    inputs_.insert(field, combo);
    return combo;
}

QLineEdit* FindPanel::addDate(Field field, const QString& name, const QString& caption)
{
    auto* edit = new QLineEdit;
    edit->setObjectName(name);
    edit->setPlaceholderText(QStringLiteral("yyyy-mm-dd"));
    auto* label = new QLabel(caption);
    label->setBuddy(edit);
    labels_.insert(field, label);
    inputs_.insert(field, edit);
    return edit;
}

void FindPanel::reset()
{
    item_ = nullptr;
    result_.reset();
    for (QWidget* input : inputs_) {
        if (auto* combo = qobject_cast<QComboBox*>(input)) {
            combo->clear();
            combo->clearEditText();
        } else if (auto* edit = qobject_cast<QLineEdit*>(input)) {
            edit->clear();
        }
    }
    for (auto it = labels_.cbegin(); it != labels_.cend(); ++it)
        showField(it.key(), false);
    grid_->clear();
    grid_->setRowCount(0);
    grid_->setColumnCount(0);
    run_->show();
    export_->show();
    updateButtons();
}

void FindPanel::showField(Field field, bool shown, const QString& caption)
{
    labels_.value(field)->setVisible(shown);
    inputs_.value(field)->setVisible(shown);
    if (!caption.isEmpty())
        labels_.value(field)->setText(caption);
}

void FindPanel::fillList(Field field, const QString& sql, const QVariantList& params)
{
    auto* combo = qobject_cast<QComboBox*>(inputs_.value(field));
    try {
        common::FillComboFromSql(db_, sql, params, *combo);
    } catch (const platform::DbError&) {
        combo->clear();  // a list that cannot be read stays empty; typing still works
    }
    combo->clearEditText();
}

void FindPanel::fillList(Field field, const QStringList& values)
{
    auto* combo = qobject_cast<QComboBox*>(inputs_.value(field));
    combo->clear();
    combo->addItems(values);
    combo->clearEditText();
}

void FindPanel::prepare(const find::FindItem& item)
{
    reset();
    item_ = &item;
    const QStringList sites = session_.scopeSites();
    if (item.issueStrip) {
        showField(Field::Number, true);
        showField(Field::Site, true, QStringLiteral("工地名称"));
        showField(Field::Unit, true);
        showField(Field::Picker, true);
        showField(Field::Material, true);
        showField(Field::Spec, true);
        showField(Field::Stage, true);
        fillList(Field::Site, sites);
        fillList(Field::Unit, QStringLiteral("select distinct 承包商名称 from %1 order by 承包商名称").arg(item.table));
        fillList(Field::Stage, QStringLiteral("select distinct 进度标志 from %1 order by 进度标志").arg(item.table));
    } else {
        showField(Field::Name, !item.nameColumn.isEmpty(), item.nameCaption);
        if (!item.nameColumn.isEmpty())
            fillList(Field::Name, QStringLiteral("select distinct %1 from %2 order by %1").arg(item.nameColumn, item.table));
        showField(Field::Trade, item.trade);
        if (item.trade)
            fillList(Field::Trade, QStringLiteral("select distinct 工种 from 员工表 order by 工种"));
        showField(Field::Site, item.siteFieldShown && (item.siteScoped || item.siteIsType),
                  item.siteIsType ? QStringLiteral("业务类型") : QStringLiteral("工地名称"));
        if (item.siteIsType)
            fillList(Field::Site, QStringLiteral("select distinct 业务类型 from 租赁明细表 order by 业务类型"));
        else
            fillList(Field::Site, sites);
        showField(Field::Material, item.material);
        showField(Field::Spec, item.material);
        showField(Field::Second, item.second != find::SecondTerm::None, item.secondCaption);
        if (item.second == find::SecondTerm::Site || item.second == find::SecondTerm::ContractSite)
            fillList(Field::Second, sites);
        else if (item.second == find::SecondTerm::Purchaser)
            fillList(Field::Second, QStringLiteral("select distinct 采购人 from 材料入库表 order by 采购人"));
        else if (item.second == find::SecondTerm::Supplier)
            fillList(Field::Second, QStringLiteral("select 供应商名称 from 原材料供应商 order by 供应商名称"));
        showField(Field::Flag, item.flag != find::FlagTerm::None, item.flagCaption);
        if (item.flag == find::FlagTerm::Subject)
            fillList(Field::Flag, QStringLiteral("select distinct 项目 from %1 order by 项目").arg(item.table));
        else
            fillList(Field::Flag, item.flagChoices);
    }
    if (item.material || item.issueStrip)
        fillList(Field::Material, QStringLiteral("select distinct 品名 from 材料规格表 order by 品名"));
    showField(Field::Start, item.dates);
    showField(Field::End, item.dates);
    const QStringList header = find::findHeader(item);
    grid_->setColumnCount(int(header.size()));
    grid_->setHorizontalHeaderLabels(header);
    updateButtons();
}

QString FindPanel::text(Field field) const
{
    QWidget* input = inputs_.value(field);
    if (input->isHidden())  // a field the item does not use adds no term
        return {};
    if (auto* combo = qobject_cast<QComboBox*>(input))
        return combo->currentText();
    return qobject_cast<QLineEdit*>(input)->text();
}

find::FindFields FindPanel::fields() const
{
    find::FindFields f;
    f.name = text(Field::Name);
    f.trade = text(Field::Trade);
    f.material = text(Field::Material);
    f.spec = text(Field::Spec);
    f.site = text(Field::Site);
    f.second = text(Field::Second);
    f.flag = text(Field::Flag);
    f.start = text(Field::Start);
    f.end = text(Field::End);
    f.number = text(Field::Number);
    f.unit = text(Field::Unit);
    f.picker = text(Field::Picker);
    f.stage = text(Field::Stage);
    return f;
}

void FindPanel::run()
{
    if (!item_ || running_)
        return;
    grid_->setRowCount(0);
    const auto built = find::buildFindStatement(*item_, fields(), session_);
    if (const auto* refusal = std::get_if<common::Refusal>(&built)) {
        prompter_.tell(refusal->message, platform::MessageIcon::Warning);
        inputs_.value(refusal->field == QStringLiteral("start") ? Field::Start : Field::End)->setFocus();
        return;
    }
    running_ = true;
    updateButtons();
    auto result = std::make_unique<find::FindResult>(db_, *item_, std::get<find::FindStatement>(built));
    try {
        result->open();
    } catch (const platform::DbError& error) {
        running_ = false;
        result_.reset();
        updateButtons();
        prompter_.tell(error.text(), platform::MessageIcon::Critical);
        return;
    }
    running_ = false;
    if (result->isEmpty()) {
        result_.reset();
        updateButtons();
        prompter_.tell(kNoRecord, platform::MessageIcon::Warning);
        return;
    }
    result_ = std::move(result);
    showPage();
}

void FindPanel::appendRow(const QVariantList& values)
{
    const int row = grid_->rowCount();
    grid_->insertRow(row);
    for (int c = 0; c < values.size() && c < grid_->columnCount(); ++c)
        grid_->setItem(row, c, new QTableWidgetItem(common::fieldText(values.at(c))));
}

void FindPanel::showPage()
{
    grid_->setRowCount(0);
    for (const QVariantList& row : result_->pageRows())
        appendRow(row);
    for (const QVariantList& row : result_->totalsRows())
        appendRow(row);
    updateButtons();
}

void FindPanel::nextPage()
{
    if (result_ && result_->hasNext())
        turnPage([this] { result_->next(); });
}

void FindPanel::previousPage()
{
    if (result_ && result_->hasPrevious())
        turnPage([this] { result_->previous(); });
}

void FindPanel::turnPage(const std::function<void()>& read)
{
    try {
        read();
    } catch (const platform::DbError& error) {
        prompter_.tell(error.text(), platform::MessageIcon::Critical);
        return;
    }
    showPage();
}

void FindPanel::exportResult()
{
    if (!result_)
        return;
    const QString path = common::ChooseExportFile(prompter_, QStringLiteral("保存文件的路径及文件名..."));
    if (path.isEmpty())
        return;
    bool written = false;
    try {
        written = find::exportFindRows(path, find::findHeader(*item_), result_->allRows());
    } catch (const platform::DbError&) {
        written = false;
    }
    prompter_.tell(written ? kExported : kExportFailed,
                   written ? platform::MessageIcon::Information : platform::MessageIcon::Warning);
}

void FindPanel::updateButtons()
{
    run_->setEnabled(item_ && !running_);
    export_->setEnabled(result_ && !running_);
    next_->setEnabled(result_ && !running_ && result_->hasNext());
    previous_->setEnabled(result_ && !running_ && result_->hasPrevious());
}

} // namespace app
