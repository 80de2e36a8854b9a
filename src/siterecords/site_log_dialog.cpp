/*
 * Asks for a site and a date and has the store start a log for them. Input mistakes are reported
 * and leave the dialog open for correction, while a refusal from the store or a failed read closes
 * it as rejected. On success the sheet is kept in started_ before the dialog is accepted, so the
 * caller can fetch it through started().
 */
#include "siterecords/site_log_dialog.h"

#include "common/names.h"
#include "common/number_format.h"
#include "common/read_or.h"
#include "platform/prompter.h"
#include "ui/widgets.h"
#include "platform/db/db.h"

#include <QComboBox>
#include <QDateEdit>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

namespace siterecords {

SiteLogDialog::SiteLogDialog(SiteLogStore& store, platform::Prompter& prompter, std::function<void(QWidget&)> pickSite,
                             QWidget* parent)
    : QDialog(parent), store_(store), prompter_(prompter), pickSite_(std::move(pickSite))
{
    setObjectName(names::window::kSiteLogDialog);
    setWindowTitle(QStringLiteral("施工日志"));
    site_ = common::makeComboBox(QStringLiteral("Cmbgd"));
    // A disabled box cannot be typed in or opened, so the site gets there through the picker.
    site_->setEnabled(false);
    pick_ = common::makeButton(QStringLiteral("cmdgd"), QStringLiteral("…"));
    pick_->setMaximumWidth(28);
    // Calling an empty std::function throws, so without a picker callback the button stays
    // disabled.
    pick_->setEnabled(bool(pickSite_));
    connect(pick_, &QPushButton::clicked, this, [this] { pickSite_(*this); });
    date_ = common::makeTextBox(QStringLiteral("TxtRq"));
    QPushButton* ok = common::makeButton(QStringLiteral("Cmd0"), QStringLiteral("确定"));
    QPushButton* quit = common::makeButton(QStringLiteral("Cmd1"), QStringLiteral("退出"));
    connect(ok, &QPushButton::clicked, this, [this] { confirm(); });
    connect(quit, &QPushButton::clicked, this, &QDialog::reject);

    auto* grid = new QGridLayout(this);
    grid->addWidget(new QLabel(QStringLiteral("工地名称")), 0, 0);
    auto* siteRow = new QHBoxLayout;
    siteRow->addWidget(site_, 1);
    siteRow->addWidget(pick_);
    grid->addLayout(siteRow, 0, 1);
    grid->addWidget(new QLabel(QStringLiteral("日志日期")), 1, 0);
    auto* dateRow = new QHBoxLayout;
    dateRow->setSpacing(0);
    dateRow->addWidget(date_, 1);
    dateRow->addWidget(common::makeDatePicker(QStringLiteral("DTP"), date_));
    grid->addLayout(dateRow, 1, 1);
    auto* buttons = new QHBoxLayout;
    buttons->addWidget(ok);
    buttons->addWidget(quit);
    grid->addLayout(buttons, 2, 0, 1, 2);
    common::keepCentredOnScreen(*this);
}

// Checks run from site to date and stop at the first problem, so one message appears per click.
void SiteLogDialog::confirm()
{
    const QString site = platform::trimmedText(site_->currentText());
    if (site.isEmpty()) {
        prompter_.tell(kNoSite);
        // The site box itself takes no focus: its picker does.
        pick_->setFocus();
        return;
    }
    const QString typed = platform::trimmedText(date_->text());
    if (typed.isEmpty()) {
        prompter_.tell(kNoDate);
        date_->setFocus();
        return;
    }
    const std::optional<QDate> day = common::recognisedDate(typed);
    if (!day) {
        prompter_.tell(kBadLogDate);
        return;
    }
    // The variant holds either the started log or a refusal. A failed read is turned into a
    // refusal as well, which lets the single branch below handle both.
    const auto outcome = common::readOr([&] { return store_.start(site, *day); },
                                        std::variant<SiteLog, common::Refusal>(common::Refusal(common::failedReadText(store_.db(), kReadFailed))));
    if (const auto* refusal = std::get_if<common::Refusal>(&outcome)) {
        prompter_.tell(refusal->message);
        // Choosing again is not offered here: the dialog closes and started_ stays empty.
        reject();
        return;
    }
    // Must be set before accept(), which ends the dialog and lets the caller look at started().
    started_ = std::get<SiteLog>(outcome);
    accept();
}

} // namespace siterecords
