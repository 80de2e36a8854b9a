/*
 * Builds a dialog with two tabs, one for editing each site's opening cash balance and one for
 * reading a site's cash journal. The opening page is driven by hooks: the list load fills
 * `listedOpenings_`, taking a row reads its amount back from that map, and saving or removing goes
 * through an `OpeningBalanceStore` made for that one call. The journal page gets a setup whose
 * callbacks read and clear the site box. Site pickers, the deletion password and printing arrive
 * as callbacks in `links_`, which has to be filled before the pages are built.
 */
#include "finance/cash_window.h"

#include "common/names.h"
#include "common/number_format.h"
#include "common/read_or.h"
#include "finance/opening_balance_store.h"
#include "platform/prompter.h"
#include "ui/book_frame.h"
#include "ui/figure_boxes.h"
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
#include <QVBoxLayout>

namespace finance {


CashWindow::CashWindow(platform::Db& db, platform::Prompter& prompter, const common::Session& session, CashLinks links,
                       QWidget* parent)
    : QDialog(parent), db_(db), prompter_(prompter), session_(session), links_(std::move(links))
{
    setObjectName(names::window::kCash);
    setWindowTitle(QStringLiteral("现金管理"));
    tabs_ = new QTabWidget;
    tabs_->addTab(buildOpeningPage(), QStringLiteral("期初现金余额登记"));
    tabs_->addTab(buildJournalPage(), QStringLiteral("现金日记帐"));
    // The entries are named bh01 and bh02, while the callback compares only the part after the bh
    // prefix, so 01 and 02. A code that matches neither leaves the current tab in place.
    common::layOutBookFrame(*this, QStringLiteral("      数据操作区"), QStringLiteral("bh"), QStringLiteral("现金管理"),
                            {{QStringLiteral("bh01"), QStringLiteral("期初现金余额登记")},
                             {QStringLiteral("bh02"), QStringLiteral("现金日记帐")}},
                            tabs_, [this](const QString& code) {
                                // The indexes 0 and 1 follow the order of the `addTab` calls
                                // above; a tab added in front or moved needs them changed too.
                                if (code == QStringLiteral("01"))
                                    common::showPageIfAvailable(tabs_, 0);
                                else if (code == QStringLiteral("02"))
                                    common::showPageIfAvailable(tabs_, 1);
                            });
    resize(1100, 700);
    // Comes after both tabs and the frame are in place, since loading runs the hooks, and those
    // use the boxes and the prompter.
    openingPage_->reload();
}

// Runs on a finished window: the tabs must exist already, and an empty caption keeps the title set
// by the constructor.
void CashWindow::applyProfile(const app::WindowProfile& profile)
{
    if (!profile.caption.isEmpty())
        setWindowTitle(profile.caption);
    common::applyPages(tabs_, profile);
}

namespace {

// The page's tools and states as they always were: 删除 stays on and
// takes the site shown (the store asks for its password); 保存 is on once
// a balance is added or taken from the list.
common::BookPageDeclaration openingDeclaration()
{
    common::BookPageDeclaration page;
    page.code = QStringLiteral("Qc");
    page.listCaption = QStringLiteral("工地现金期初列表");
    // Headers, widths and the cells pushed by the rows hook pair up by position: running number,
    // site, amount. A new column has to be added in all three places.
    page.listHeaders = {QStringLiteral("序号"), QStringLiteral("工地名称"), QStringLiteral("现金期初余额")};
    page.listWidths = {1000, 2500, 2500};
    page.askDelete = CashWindow::kConfirmDelete;
    page.tools = {QStringLiteral("添加"), QStringLiteral("保存"), QStringLiteral("刷新"), QStringLiteral("删除")};
    page.states.idle = {QStringLiteral("添加"), QStringLiteral("刷新"), QStringLiteral("删除")};
    // Copied from `tools`, so it has to follow that assignment. It differs from the idle state by
    // 保存 alone.
    page.states.entering = page.tools;
    page.loadOnRowChange = true;
    page.listBehaviours = {};
    return page;
}

} // namespace

QWidget* CashWindow::buildOpeningPage()
{
    openingSite_ = common::makeComboBox(QStringLiteral("CmbGdName"));
    common::replaceItems(openingSite_, session_.scopeSites());
    auto* picker = common::makeButton(QStringLiteral("cmdgd0"), QStringLiteral("…"));
    // The link returns nothing: it is given the window and writes the chosen site into the box by
    // its object name, so CmbGdName must stay as it is. The test is needed because calling an
    // empty `std::function` throws.
    connect(picker, &QPushButton::clicked, this, [this] {
        if (links_.pickOpeningSite)
            links_.pickOpeningSite(*this);
    });
    openingAmount_ = common::makeTextBox(QStringLiteral("TxtQC"));
    // Without this registration `eventFilter` would not see the keys typed into the amount box.
    openingAmount_->installEventFilter(this);
    common::declareFigure(*openingAmount_, {QStringLiteral("期初金额"), opening_field::kAmount, false,
                                            OpeningBalanceStore::kNotANumber, true});

    auto* frame = new QGroupBox(QStringLiteral("现金期初余额设置"));
    auto* fields = new QGridLayout(frame);
    fields->addWidget(new QLabel(QStringLiteral("工地名称")), 0, 0);
    fields->addWidget(openingSite_, 0, 1);
    fields->addWidget(picker, 0, 2);
    fields->addWidget(new QLabel(QStringLiteral("期初现金余额:")), 1, 0);
    fields->addWidget(openingAmount_, 1, 1);
    openingPage_ = new common::BookPage(prompter_, openingDeclaration(), openingHooks(), common::framedFields(frame));
    return openingPage_;
}

// The hooks share the site as key: the rows hook hands it out with each row, show looks it up
// again, and save tells a stored balance from a new one by whether a key is present. They capture
// `this` and read the boxes when they run, not when they are made.
common::BookPageHooks CashWindow::openingHooks()
{
    common::BookPageHooks hooks;
    hooks.rows = [this]() -> std::optional<std::vector<common::BookRow>> {
        const auto listed = common::readListOrTell(prompter_, [&] { return OpeningBalanceStore(db_, session_).list(); });
        // A failed read returns before the map is cleared, so the amounts of the last good load
        // stay available to the show hook.
        if (!listed)
            return std::nullopt;
        const platform::Rows& read = *listed;
        listedOpenings_.clear();
        std::vector<common::BookRow> rows;
        for (int i = 0; i < read.size(); ++i) {
            const QString site = platform::textOf(read.at(i, 0));
            // The same text goes into the list and the map, so the editor later shows the amount
            // just as the list does, without another query.
            const QString amount = common::plainNumber(read.at(i, 1).toDouble());
            rows.push_back({{QString::number(i + 1), site, amount}, site});
            listedOpenings_[site] = amount;
        }
        return rows;
    };
    // Enabling the site again undoes the lock set by the show hook; otherwise an addition started
    // after viewing a stored balance could not name its site.
    hooks.clear = [this] {
        openingAmount_->clear();
        openingSite_->setEditText(QString());
        openingSite_->setEnabled(true);
    };
    hooks.start = [this] { openingSite_->setFocus(); };
    // The site of a stored balance stays; only its amount changes.
    hooks.show = [this](const QString& site) -> std::optional<common::BookShown> {
        // Looks only in what was last listed; a site missing from there yields nothing and leaves
        // the boxes untouched.
        const auto found = listedOpenings_.find(site);
        if (found == listedOpenings_.end())
            return std::nullopt;
        openingSite_->setEditText(site);
        openingAmount_->setText(found->second);
        openingSite_->setEnabled(false);
        openingAmount_->setEnabled(true);
        return common::BookShown{};
    };
    hooks.save = [this](const common::BookEntry& shown) {
        OpeningBalanceStore store(db_, session_);
        // An empty number means no listed row was taken, so the balance is added; a row taken from
        // the list carries its site as number and is changed. The change can rely on the box for
        // the site because the show hook has locked it.
        return shown.number.isEmpty() ? store.add(openingSite_->currentText(), openingAmount_->text())
                                      : store.change(openingSite_->currentText(), openingAmount_->text());
    };
    // Told while the page still shows the balance as stored.
    hooks.afterSave = [this](const common::SaveOutcome&) {
        prompter_.tell(kOpeningSaved);
        openingPage_->reload();
    };
    hooks.remove = [this](const common::BookEntry&) {
        // A missing link and a cancelled question end the same way, with an empty refusal and
        // without reaching the store.
        const std::optional<QString> password =
            links_.deletionPassword ? links_.deletionPassword(*this) : std::nullopt;
        if (!password)
            return common::WriteOutcome::refused({});
        return OpeningBalanceStore(db_, session_).remove(openingSite_->currentText(), *password);
    };
    // A disabled widget cannot take the focus, so a refusal about anything but the amount moves it
    // to the site only while the site may still be edited.
    hooks.focus = [this](const common::Refusal& refusal) {
        if (refusal.field == opening_field::kAmount)
            openingAmount_->setFocus();
        else if (openingSite_->isEnabled())
            openingSite_->setFocus();
    };
    return hooks;
}

QWidget* CashWindow::buildJournalPage()
{
    auto* project = common::makeComboBox(QStringLiteral("CmbXm"));
    common::tryDb([&] {
        const platform::Rows rows = db_.query(QStringLiteral("SELECT 工程项目名称 FROM 工程项目表 ORDER BY 工程项目名称"));
        common::replaceItems(project, rows.texts(0));
    });
    journalSite_ = common::makeComboBox(QStringLiteral("Cmbgd"));
    // Offers the same session sites as the opening page, but in a box of its own, so choosing a
    // site on one tab does not change the other.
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

    // The callbacks read the site box at the moment they are called, so the journal follows
    // whatever the box holds then, typed or picked.
    JournalPageSetup setup;
    setup.kind = BookKind::Cash;
    setup.noSubjectMessage = kNoJournalSite;
    setup.subject = [this] { return journalSite_->currentText(); };
    setup.focusSubject = [this] { journalSite_->setFocus(); };
    // Drops the chosen entry as well as the text, so the subject callback returns an empty string
    // afterwards.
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
    // The setup is moved into the page here, so it must be complete by this line and not be read
    // after it.
    layout->addWidget(new JournalPage(db_, prompter_, session_, std::move(setup), subject), 1);
    return page;
}

// Returning true swallows the key before the amount box sees it; everything else goes on to the
// base class.
bool CashWindow::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == openingAmount_ && event->type() == QEvent::KeyPress) {
        const auto* key = static_cast<QKeyEvent*>(event);
        // A paste shortcut is refused whole, since it would bring in many characters at once past
        // a check that works on single keys. The event type was tested first, which is what makes
        // the cast valid.
        if (common::refusesFigureKey(*openingAmount_, *key) || key->matches(QKeySequence::Paste)) {
            common::tellRefusedKey(prompter_, *openingAmount_, key->text(), kDigitsOnly);
            return true;
        }
    }
    return QDialog::eventFilter(watched, event);
}

} // namespace finance
