#include "finance/cash_window.h"

#include "common/names.h"
#include "common/number_format.h"
#include "common/read_or.h"
#include "finance/opening_balance_store.h"
#include "platform/prompter.h"
#include "ui/book_frame.h"
#include "ui/widgets.h"
#include "ui/window_registry.h"

#include <QComboBox>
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


QString cellText(const QTableWidget* grid, int row, int column)
{
    const QTableWidgetItem* item = grid->item(row, column);
    return item ? item->text() : QString();
}

void tellRefusal(platform::Prompter& prompter, const common::Refusal& refusal)
{
    prompter.tell(refusal.message);
}

} // namespace

CashWindow::CashWindow(platform::Db& db, platform::Prompter& prompter, const common::Session& session, CashLinks links,
                       QWidget* parent)
    : QDialog(parent), db_(db), prompter_(prompter), session_(session), links_(std::move(links))
{
    setObjectName(names::window::kCash);
    setWindowTitle(QStringLiteral("现金管理"));
    tabs_ = new QTabWidget;
    tabs_->addTab(buildOpeningPage(), QStringLiteral("期初现金余额登记"));
    tabs_->addTab(buildJournalPage(), QStringLiteral("现金日记帐"));
    common::layOutBookFrame(*this, QStringLiteral("      数据操作区"), QStringLiteral("bh"), QStringLiteral("现金管理"),
                            {{QStringLiteral("bh01"), QStringLiteral("期初现金余额登记")},
                             {QStringLiteral("bh02"), QStringLiteral("现金日记帐")}},
                            tabs_, [this](const QString& code) {
                                if (code == QStringLiteral("01"))
                                    common::showPageIfAvailable(tabs_, 0);
                                else if (code == QStringLiteral("02"))
                                    common::showPageIfAvailable(tabs_, 1);
                            });
    resize(1100, 700);
    loadOpeningBalances();
}

void CashWindow::applyProfile(const app::WindowProfile& profile)
{
    if (!profile.caption.isEmpty())
        setWindowTitle(profile.caption);
    common::applyPages(tabs_, profile);
}

QWidget* CashWindow::buildOpeningPage()
{
    openingSite_ = common::makeComboBox(QStringLiteral("CmbGdName"));
    common::replaceItems(openingSite_, session_.scopeSites());
    auto* picker = common::makeButton(QStringLiteral("cmdgd0"), QStringLiteral("…"));
    connect(picker, &QPushButton::clicked, this, [this] {
        if (links_.pickOpeningSite)
            links_.pickOpeningSite(*this);
    });
    openingAmount_ = common::makeTextBox(QStringLiteral("TxtQC"));
    openingAmount_->installEventFilter(this);
    openingBar_ = common::makeToolbar(QStringLiteral("TobarQc"),
                                      {QStringLiteral("添加"), QStringLiteral("保存"), QStringLiteral("刷新"),
                                       QStringLiteral("删除")},
                                      [this](const QString& caption) { openingToolbar(caption); });
    openingList_ = common::makeListGrid(QStringLiteral("MSFQc"),
                                        {QStringLiteral("序号"), QStringLiteral("工地名称"), QStringLiteral("现金期初余额")},
                                        {1000, 2500, 2500});
    connect(openingList_, &QTableWidget::cellClicked, this, [this](int row, int) { takeOpeningRow(row); });
    connect(openingList_, &QTableWidget::currentCellChanged, this, [this](int row, int) { takeOpeningRow(row); });

    auto* frame = new QGroupBox(QStringLiteral("现金期初余额设置"));
    auto* fields = new QGridLayout(frame);
    fields->addWidget(new QLabel(QStringLiteral("工地名称")), 0, 0);
    fields->addWidget(openingSite_, 0, 1);
    fields->addWidget(picker, 0, 2);
    fields->addWidget(new QLabel(QStringLiteral("期初现金余额:")), 1, 0);
    fields->addWidget(openingAmount_, 1, 1);
    auto* page = new QWidget;
    auto* layout = new QVBoxLayout(page);
    layout->addWidget(openingBar_);
    layout->addWidget(frame);
    layout->addWidget(new QLabel(QStringLiteral("工地现金期初列表")));
    layout->addWidget(openingList_, 1);
    return page;
}

QWidget* CashWindow::buildJournalPage()
{
    auto* project = common::makeComboBox(QStringLiteral("CmbXm"));
    common::tryDb([&] {
        const platform::Rows rows = db_.query(QStringLiteral("SELECT 工程项目名称 FROM 工程项目表 ORDER BY 工程项目名称"));
        common::replaceItems(project, rows.texts(0));
    });
    journalSite_ = common::makeComboBox(QStringLiteral("Cmbgd"));
    common::replaceItems(journalSite_, session_.scopeSites());
    auto* picker = common::makeButton(QStringLiteral("cmdgd1"), QStringLiteral("…"));
    connect(picker, &QPushButton::clicked, this, [this] {
        if (links_.pickJournalSite)
            links_.pickJournalSite(*this);
    });
    auto* subject = new QWidget;
    auto* row = new QHBoxLayout(subject);
    row->setContentsMargins(0, 0, 0, 0);
    row->addWidget(new QLabel(QStringLiteral("项目名称")));
    row->addWidget(project, 1);
    row->addWidget(new QLabel(QStringLiteral("工地名称")));
    row->addWidget(journalSite_, 1);
    row->addWidget(picker);

    JournalPageSetup setup;
    setup.kind = BookKind::Cash;
    setup.noSubjectMessage = kNoJournalSite;
    setup.subject = [this] { return journalSite_->currentText(); };
    setup.focusSubject = [this] { journalSite_->setFocus(); };
    setup.clearSubject = [this] {
        journalSite_->setCurrentIndex(-1);
        journalSite_->setEditText(QString());
    };
    setup.dayTemplate = QStringLiteral("xjrtj.rpt");
    setup.movementTemplate = QStringLiteral("xjrtjMx.rpt");
    setup.sortsByHeader = true;
    setup.print = links_.print;
    auto* page = new QWidget;
    auto* layout = new QVBoxLayout(page);
    layout->addWidget(new QLabel(QStringLiteral("现金统计明细")));
    layout->addWidget(new JournalPage(db_, prompter_, session_, std::move(setup), subject), 1);
    return page;
}

void CashWindow::loadOpeningBalances()
{
    const platform::Rows rows = common::readOr([&] { return OpeningBalanceStore(db_, session_).list(); }, platform::Rows());
    loading_ = true;
    openingList_->setRowCount(0);
    for (int i = 0; i < rows.size(); ++i) {
        openingList_->insertRow(i);
        const QStringList cells{QString::number(i + 1), platform::textOf(rows.at(i, 0)),
                                common::plainNumber(rows.at(i, 1).toDouble())};
        for (int column = 0; column < cells.size(); ++column)
            openingList_->setItem(i, column, new QTableWidgetItem(cells.at(column)));
    }
    openingList_->setCurrentCell(-1, -1);
    loading_ = false;
    common::enableActions(openingBar_, {1, 3}, {2});
    openingAmount_->clear();
    openingSite_->setEditText(QString());
    openingSite_->setEnabled(true);
    editMode_ = 0;
}

// The site of a stored balance stays; only its amount changes.
void CashWindow::takeOpeningRow(int row)
{
    if (loading_ || row < 0 || row >= openingList_->rowCount())
        return;
    openingSite_->setEditText(cellText(openingList_, row, 1));
    openingAmount_->setText(cellText(openingList_, row, 2));
    editMode_ = 2;
    openingSite_->setEnabled(false);
    openingAmount_->setEnabled(true);
    common::enableActions(openingBar_, {2}, {});
}

void CashWindow::openingToolbar(const QString& caption)
{
    if (caption == QStringLiteral("添加"))
        addOpening();
    else if (caption == QStringLiteral("保存"))
        saveOpening();
    else if (caption == QStringLiteral("刷新"))
        loadOpeningBalances();
    else if (caption == QStringLiteral("删除"))
        deleteOpening();
}

void CashWindow::addOpening()
{
    editMode_ = 1;
    openingSite_->setEditText(QString());
    openingAmount_->clear();
    openingSite_->setEnabled(true);
    common::enableActions(openingBar_, {2}, {});
    openingSite_->setFocus();
}

void CashWindow::saveOpening()
{
    if (editMode_ == 0)
        return;
    OpeningBalanceStore store(db_, session_);
    const common::SaveOutcome outcome = editMode_ == 1
                                            ? store.add(openingSite_->currentText(), openingAmount_->text())
                                            : store.change(openingSite_->currentText(), openingAmount_->text());
    if (outcome.saved()) {
        loadOpeningBalances();
        return;
    }
    tellRefusal(prompter_, outcome.refusal);
    if (outcome.refusal.field == opening_field::kAmount)
        openingAmount_->setFocus();
    else if (openingSite_->isEnabled())
        openingSite_->setFocus();
}

void CashWindow::deleteOpening()
{
    if (!prompter_.confirm(kConfirmDelete))
        return;
    const std::optional<QString> password = links_.deletionPassword ? links_.deletionPassword(*this) : std::nullopt;
    if (password) {
        const common::WriteOutcome outcome =
            OpeningBalanceStore(db_, session_).remove(openingSite_->currentText(), *password);
        if (!outcome.ok)
            tellRefusal(prompter_, outcome.refusal);
    }
    loadOpeningBalances();
}

bool CashWindow::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == openingAmount_ && event->type() == QEvent::KeyPress) {
        const auto* key = static_cast<QKeyEvent*>(event);
        if (common::isNonNumberKey(*key) || key->matches(QKeySequence::Paste)) {
            prompter_.tell(kDigitsOnly);
            return true;
        }
    }
    return QDialog::eventFilter(watched, event);
}

} // namespace finance
