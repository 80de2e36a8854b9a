#include "finance/bank_window.h"

#include "common/names.h"
#include "common/number_format.h"
#include "common/read_or.h"
#include "platform/prompter.h"
#include "ui/book_frame.h"
#include "ui/widgets.h"
#include "ui/window_registry.h"

#include <QAction>
#include <QCoreApplication>
#include <QComboBox>
#include <QDateEdit>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QTableWidget>
#include <QToolBar>
#include <QVBoxLayout>

namespace finance {

namespace {

const QStringList kPageButtons{QStringLiteral("添加"), QStringLiteral("修改"), QStringLiteral("删除"),
                               QStringLiteral("保存"), QStringLiteral("查询"), QStringLiteral("刷新")};

// 修改 and 查询 of the page toolbars do nothing: they are not shown.
QToolBar* pageToolbar(const QString& name, const std::function<void(const QString&)>& clicked)
{
    QToolBar* bar = common::makeToolbar(name, kPageButtons, clicked);
    for (QAction* action : bar->actions())
        if (action->text() == QStringLiteral("修改") || action->text() == QStringLiteral("查询"))
            action->setVisible(false);
    return bar;
}

void atRest(QToolBar* bar)
{
    common::enableActions(bar, {1, 5, 6}, {2, 3, 4});
}

void adding(QToolBar* bar)
{
    common::enableActions(bar, {4, 5, 6}, {1, 2, 3});
}

void changing(QToolBar* bar)
{
    common::enableActions(bar, {1, 2, 3, 4, 5, 6}, {});
}

QString cellText(const QTableWidget* grid, int row, int column)
{
    const QTableWidgetItem* item = grid->item(row, column);
    return item ? item->text().trimmed() : QString();
}

void fillList(QTableWidget* grid, const platform::Rows& rows, bool numbered)
{
    grid->setRowCount(0);
    for (int i = 0; i < rows.size(); ++i) {
        grid->insertRow(i);
        QStringList cells;
        if (numbered)
            cells << QString::number(i + 1);
        for (int column = 0; column < rows.columnCount(); ++column)
            cells << common::fieldText(rows.at(i, column));
        for (int column = 0; column < cells.size(); ++column)
            grid->setItem(i, column, new QTableWidgetItem(cells.at(column)));
    }
    grid->setCurrentCell(-1, -1);
}

void setBoxText(QComboBox* box, const QString& text)
{
    box->setCurrentIndex(-1);
    box->setEditText(text);
}

QLabel* label(const char* text)
{
    return new QLabel(QString::fromUtf8(text));
}

} // namespace

BankWindow::BankWindow(platform::Db& db, platform::Prompter& prompter, const common::Session& session, BankLinks links,
                       QWidget* parent)
    : QDialog(parent), db_(db), prompter_(prompter), session_(session), links_(std::move(links))
{
    setObjectName(names::window::kBankAccounts);
    setWindowTitle(QStringLiteral("银行帐管理"));
    tabs_ = new QTabWidget;
    tabs_->addTab(buildAccountPage(), QStringLiteral("帐户信息登记"));
    tabs_->addTab(buildMovementPage(), QStringLiteral("银行存取款管理"));
    tabs_->addTab(buildJournalPage(), QStringLiteral("银行日记帐"));
    common::layOutBookFrame(*this, QStringLiteral("功能选择区"), QStringLiteral("bh"), QStringLiteral("帐户信息登记"),
                            {{QStringLiteral("bh01"), QStringLiteral("银行存款管理")},
                             {QStringLiteral("bh02"), QStringLiteral("银行存取款管理")},
                             {QStringLiteral("bh03"), QStringLiteral("银行日记帐")}},
                            tabs_, [this](const QString& code) {
                                const int page = code == QStringLiteral("01")   ? AccountPage
                                                 : code == QStringLiteral("02") ? MovementPage
                                                 : code == QStringLiteral("03") ? JournalPageIndex
                                                                                : -1;
                                common::showPageIfAvailable(tabs_, page);
                            });
    resize(1100, 720);
    loadAccounts();
    loadMovements();
}

void BankWindow::applyProfile(const app::WindowProfile& profile)
{
    if (!profile.caption.isEmpty())
        setWindowTitle(profile.caption);
    common::applyPages(tabs_, profile);
}

// ---- accounts ----

QWidget* BankWindow::buildAccountPage()
{
    const char* captions[] = {"编号", "银行帐号", "银行名称", "期初余额"};
    auto* frame = new QGroupBox(QStringLiteral("银行帐户信息登记"));
    auto* fields = new QGridLayout(frame);
    for (int i = 0; i < 4; ++i) {
        txtZh_[size_t(i)] = common::makeTextBox(QStringLiteral("Txtzh%1").arg(i));
        fields->addWidget(label(captions[i]), i / 2, (i % 2) * 2);
        fields->addWidget(txtZh_[size_t(i)], i / 2, (i % 2) * 2 + 1);
    }
    txtZh_[0]->setReadOnly(true);
    txtZh_[3]->installEventFilter(this);
    accountBar_ = pageToolbar(QStringLiteral("TobarZh"), [this](const QString& c) { accountToolbar(c); });
    accountList_ = common::makeListGrid(QStringLiteral("MSFZH"),
                                        {QStringLiteral("编号"), QStringLiteral("帐户"), QStringLiteral("银行名称"),
                                         QStringLiteral("期初帐户余额")},
                                        {1500, 3000, 2500, 2500});
    accountList_->setSortingEnabled(true);
    connect(accountList_, &QTableWidget::cellClicked, this, [this](int row, int) { takeAccountRow(row); });
    connect(accountList_, &QTableWidget::currentCellChanged, this, [this](int row, int) { takeAccountRow(row); });
    auto* page = new QWidget;
    auto* layout = new QVBoxLayout(page);
    layout->addWidget(accountBar_);
    layout->addWidget(frame);
    layout->addWidget(label("帐户信息列表"));
    layout->addWidget(accountList_, 1);
    atRest(accountBar_);
    return page;
}

void BankWindow::accountToolbar(const QString& caption)
{
    if (caption == QStringLiteral("添加"))
        addAccount();
    else if (caption == QStringLiteral("删除"))
        deleteAccount();
    else if (caption == QStringLiteral("保存"))
        saveAccount();
    else if (caption == QStringLiteral("刷新"))
        resetAccountPage(true);
}

void BankWindow::loadAccounts()
{
    const platform::Rows rows = common::readOr([&] { return BankStore(db_, session_).accounts(); }, platform::Rows());
    loading_ = true;
    accountList_->setSortingEnabled(false);
    fillList(accountList_, rows, false);
    accountList_->setSortingEnabled(true);
    loading_ = false;
}

void BankWindow::resetAccountPage(bool reload)
{
    for (QLineEdit* box : txtZh_)
        box->clear();
    if (!reload)
        return;
    accountMode_ = 0;
    loadAccounts();
    atRest(accountBar_);
}

void BankWindow::addAccount()
{
    resetAccountPage(false);
    accountMode_ = 1;
    txtZh_[0]->setText(common::readOr([&] { return BankStore(db_, session_).previewAccountNumber(); }, QString()));
    adding(accountBar_);
    txtZh_[1]->setFocus();
}

void BankWindow::takeAccountRow(int row)
{
    if (loading_ || row < 0 || row >= accountList_->rowCount())
        return;
    for (int i = 0; i < 4; ++i)
        txtZh_[size_t(i)]->setText(cellText(accountList_, row, i));
    changing(accountBar_);
    accountMode_ = 2;
}

BankAccount BankWindow::accountInEditor() const
{
    return {txtZh_[0]->text(), txtZh_[1]->text(), txtZh_[2]->text(), txtZh_[3]->text()};
}

void BankWindow::saveAccount()
{
    if (accountMode_ == 0)
        return;
    BankStore store(db_, session_);
    const common::SaveOutcome outcome =
        accountMode_ == 1 ? store.addAccount(accountInEditor()) : store.changeAccount(accountInEditor());
    if (!outcome.saved()) {
        showRefusal(outcome.refusal, {{bank_field::kAccount, txtZh_[1]}, {bank_field::kBank, txtZh_[2]},
                                      {bank_field::kBalance, txtZh_[3]}});
        return;
    }
    resetAccountPage(true);
    if (prompter_.confirm(kSaveAnother))
        addAccount();
}

void BankWindow::deleteAccount()
{
    const common::WriteOutcome outcome = BankStore(db_, session_).removeAccount(txtZh_[0]->text());
    if (!outcome.ok) {
        prompter_.tell(outcome.refusal.message);
        return;
    }
    resetAccountPage(true);
}

// ---- deposits and withdrawals ----

QWidget* BankWindow::buildMovementPage()
{
    for (int i = 0; i < 5; ++i)
        txtCqk_[size_t(i)] = common::makeTextBox(QStringLiteral("TxtCQK%1").arg(i));
    txtCqk_[0]->setReadOnly(true);
    txtCqk_[1]->installEventFilter(this);
    cmbCqk_[0] = common::makeComboBox(QStringLiteral("CmbCQK0"), {kDeposit, kWithdrawal});
    cmbCqk_[1] = common::makeComboBox(QStringLiteral("CmbCQK1"));
    cmbCqk_[2] = common::makeComboBox(QStringLiteral("CmbCQK2"));
    common::refillOnFocus(cmbCqk_[1], db_, QStringLiteral("SELECT 帐户 FROM 银行帐户 ORDER BY 编号"));
    common::replaceItems(cmbCqk_[2], session_.scopeSites());
    for (QComboBox* box : cmbCqk_)
        connect(box, &QComboBox::editTextChanged, this, [this] { showKindLabel(); });
    date_ = common::makeTextBox(QStringLiteral("TxtRq"));
    datePicker_ = common::makeDatePicker(QStringLiteral("DTP"), date_);
    connect(datePicker_, &QDateEdit::dateChanged, this,
            [this](const QDate& day) { date_->setText(day.toString(QStringLiteral("yyyy-MM-dd"))); });
    auto* findAccount = common::makeButton(QStringLiteral("CmdFind"), QStringLiteral("…"));
    connect(findAccount, &QPushButton::clicked, this, [this] {
        if (!links_.pickAccount)
            return;
        const auto picked = links_.pickAccount(*this);
        setBoxText(cmbCqk_[1], picked ? picked->second : QString());
        txtCqk_[2]->setText(picked ? picked->first : QString());
    });
    auto* findSite = common::makeButton(QStringLiteral("cmdgd"), QStringLiteral("…"));
    connect(findSite, &QPushButton::clicked, this, [this] {
        if (links_.pickSite)
            links_.pickSite(*this);
    });
    purposeLabel_ = label("用途：");
    purposeLabel_->setObjectName(QStringLiteral("Lab"));

    auto* frame = new QGroupBox(QStringLiteral("银行存取款登记"));
    auto* fields = new QGridLayout(frame);
    fields->addWidget(label("编号："), 0, 0);
    fields->addWidget(txtCqk_[0], 0, 1);
    fields->addWidget(label("类别："), 0, 2);
    fields->addWidget(cmbCqk_[0], 0, 3);
    fields->addWidget(label("金额："), 1, 0);
    fields->addWidget(txtCqk_[1], 1, 1);
    fields->addWidget(label("发生日期："), 1, 2);
    auto* dateRow = new QHBoxLayout;
    dateRow->addWidget(date_, 1);
    dateRow->addWidget(datePicker_);
    fields->addLayout(dateRow, 1, 3);
    fields->addWidget(label("银行帐号："), 2, 0);
    auto* accountRow = new QHBoxLayout;
    accountRow->addWidget(cmbCqk_[1], 1);
    accountRow->addWidget(findAccount);
    fields->addLayout(accountRow, 2, 1);
    fields->addWidget(label("银行名称"), 2, 2);
    fields->addWidget(txtCqk_[2], 2, 3);
    fields->addWidget(purposeLabel_, 3, 0);
    fields->addWidget(txtCqk_[3], 3, 1);
    fields->addWidget(label("备注："), 3, 2);
    fields->addWidget(txtCqk_[4], 3, 3);
    fields->addWidget(label("工地名称："), 4, 0);
    auto* siteRow = new QHBoxLayout;
    siteRow->addWidget(cmbCqk_[2], 1);
    siteRow->addWidget(findSite);
    fields->addLayout(siteRow, 4, 1);

    movementBar_ = pageToolbar(QStringLiteral("TobarCQK"), [this](const QString& c) { movementToolbar(c); });
    movementList_ = common::makeListGrid(
        QStringLiteral("MSFCQK"),
        {QStringLiteral("序号"), QStringLiteral("编号"), QStringLiteral("类别"), QStringLiteral("金额"),
         QStringLiteral("日期"), QStringLiteral("银行帐户"), QStringLiteral("银行名称"), QStringLiteral("备注1"),
         QStringLiteral("备注"), QStringLiteral("工地名称")},
        {800, 2500, 2000, 2000, 2500, 2000, 2000, 2000, 2000, 2000});
    connect(movementList_, &QTableWidget::cellClicked, this, [this](int row, int) { takeMovementRow(row); });
    connect(movementList_, &QTableWidget::currentCellChanged, this, [this](int row, int) { takeMovementRow(row); });
    auto* page = new QWidget;
    auto* layout = new QVBoxLayout(page);
    layout->addWidget(movementBar_);
    layout->addWidget(frame);
    layout->addWidget(movementList_, 1);
    atRest(movementBar_);
    return page;
}

void BankWindow::movementToolbar(const QString& caption)
{
    if (caption == QStringLiteral("添加"))
        addMovement();
    else if (caption == QStringLiteral("删除"))
        deleteMovement();
    else if (caption == QStringLiteral("保存"))
        saveMovement();
    else if (caption == QStringLiteral("刷新"))
        resetMovementPage(true);
}

void BankWindow::loadMovements()
{
    const platform::Rows rows = common::readOr([&] { return BankStore(db_, session_).movements(); }, platform::Rows());
    loading_ = true;
    fillList(movementList_, rows, true);
    loading_ = false;
}

// The site box, the label and the date picker keep what they show.
void BankWindow::resetMovementPage(bool reload)
{
    for (QLineEdit* box : txtCqk_)
        box->clear();
    setBoxText(cmbCqk_[0], QString());
    cmbCqk_[0]->setEnabled(true);
    setBoxText(cmbCqk_[1], QString());
    date_->clear();
    shown_.reset();
    if (!reload)
        return;
    movementMode_ = 0;
    loadMovements();
    atRest(movementBar_);
}

void BankWindow::addMovement()
{
    resetMovementPage(false);
    movementMode_ = 1;
    datePicker_->setDate(db_.serverToday());
    date_->clear();
    txtCqk_[0]->setText(common::readOr([&] { return BankStore(db_, session_).previewMovementNumber(); }, QString()));
    adding(movementBar_);
    if (links_.pickSite)
        links_.pickSite(*this);
}

void BankWindow::takeMovementRow(int row)
{
    if (loading_ || row < 0 || row >= movementList_->rowCount())
        return;
    txtCqk_[0]->setText(cellText(movementList_, row, 1));
    setBoxText(cmbCqk_[0], cellText(movementList_, row, 2));
    txtCqk_[1]->setText(cellText(movementList_, row, 3));
    date_->setText(cellText(movementList_, row, 4));
    setBoxText(cmbCqk_[1], cellText(movementList_, row, 5));
    txtCqk_[2]->setText(cellText(movementList_, row, 6));
    txtCqk_[3]->setText(cellText(movementList_, row, 7));
    txtCqk_[4]->setText(cellText(movementList_, row, 8));
    setBoxText(cmbCqk_[2], cellText(movementList_, row, 9));
    const QString kind = cmbCqk_[0]->currentText().trimmed();
    if (kind == kDeposit)
        purposeLabel_->setText(QStringLiteral("资金来源"));
    else if (kind == kWithdrawal)
        purposeLabel_->setText(QStringLiteral("用途"));
    changing(movementBar_);
    cmbCqk_[0]->setEnabled(false);
    movementMode_ = 2;
    shown_ = movementInEditor();
}

BankMovement BankWindow::movementInEditor() const
{
    return {txtCqk_[0]->text(),        cmbCqk_[0]->currentText(), txtCqk_[1]->text(), date_->text(),
            cmbCqk_[1]->currentText(), txtCqk_[2]->text(),        txtCqk_[3]->text(), txtCqk_[4]->text(),
            cmbCqk_[2]->currentText()};
}

void BankWindow::showKindLabel()
{
    const QString kind = cmbCqk_[0]->currentText().trimmed();
    if (kind == kWithdrawal)
        purposeLabel_->setText(QStringLiteral("用途"));
    else if (kind == kDeposit)
        purposeLabel_->setText(QStringLiteral("来源"));
}

void BankWindow::saveMovement()
{
    if (movementMode_ == 0)
        return;
    BankStore store(db_, session_);
    const common::SaveOutcome outcome = movementMode_ == 1 || !shown_
                                            ? store.addMovement(movementInEditor())
                                            : store.changeMovement(*shown_, movementInEditor());
    if (!outcome.saved()) {
        showRefusal(outcome.refusal, {{bank_field::kAmount, txtCqk_[1]}, {bank_field::kBank, txtCqk_[2]},
                                      {bank_field::kKind, cmbCqk_[0]}, {bank_field::kAccount, cmbCqk_[1]},
                                      {bank_field::kSite, cmbCqk_[2]}, {bank_field::kDate, date_},
                                      {bank_field::kPurpose, txtCqk_[3]}, {bank_field::kRemark, txtCqk_[4]}});
        return;
    }
    resetMovementPage(true);
    if (prompter_.ask(QCoreApplication::applicationName(), kSaveAnother))
        addMovement();
}

void BankWindow::deleteMovement()
{
    const common::WriteOutcome outcome = BankStore(db_, session_).removeMovement(txtCqk_[0]->text());
    if (!outcome.ok) {
        prompter_.tell(outcome.refusal.message);
        return;
    }
    resetMovementPage(true);
}

void BankWindow::showRefusal(const common::Refusal& refusal, const std::map<QString, QWidget*>& fields)
{
    prompter_.tell(refusal.message);
    const auto field = fields.find(refusal.field);
    if (field != fields.end() && field->second->isEnabled())
        field->second->setFocus();
}

// ---- journal ----

QWidget* BankWindow::buildJournalPage()
{
    journalBank_ = common::makeTextBox(QStringLiteral("TxtBankName"));
    journalAccount_ = common::makeTextBox(QStringLiteral("TxtBankNo"));
    auto* pick = common::makeButton(QStringLiteral("Command1"), QStringLiteral("…"));
    connect(pick, &QPushButton::clicked, this, [this] {
        if (!links_.pickAccount)
            return;
        const auto picked = links_.pickAccount(*this);
        journalBank_->setText(picked ? picked->first : QString());
        journalAccount_->setText(picked ? picked->second : QString());
    });
    auto* subject = new QWidget;
    auto* row = new QHBoxLayout(subject);
    row->setContentsMargins(0, 0, 0, 0);
    row->addWidget(label("银行名称"));
    row->addWidget(journalBank_, 1);
    row->addWidget(label("银行帐号"));
    row->addWidget(journalAccount_, 1);
    row->addWidget(pick);

    JournalPageSetup setup;
    setup.kind = BookKind::Bank;
    setup.noSubjectMessage = kNoAccount;
    setup.subject = [this] { return journalAccount_->text(); };
    setup.dayTemplate = QStringLiteral("Bankrtj.rpt");
    setup.movementTemplate = QStringLiteral("BankrtjMx.rpt");
    setup.print = links_.print;
    auto* page = new QWidget;
    auto* layout = new QVBoxLayout(page);
    layout->addWidget(label("银行统计明细"));
    layout->addWidget(new JournalPage(db_, prompter_, session_, std::move(setup), subject), 1);
    return page;
}

bool BankWindow::eventFilter(QObject* watched, QEvent* event)
{
    if ((watched == txtZh_[3] || watched == txtCqk_[1]) && event->type() == QEvent::KeyPress) {
        const auto* key = static_cast<QKeyEvent*>(event);
        if (common::isNonNumberKey(*key) || key->matches(QKeySequence::Paste)) {
            prompter_.tell(kDigitsOnly);
            return true;
        }
    }
    return QDialog::eventFilter(watched, event);
}

} // namespace finance
