#include "materials/receipt_window.h"

#include "common/save_protocol.h"
#include "common/read_or.h"
#include "materials/receipt_posting.h"
#include "platform/prompter.h"
#include "ui/header_fields.h"
#include "ui/widgets.h"
#include "ui/window_registry.h"

#include <QComboBox>
#include <QLabel>
#include <QPushButton>

namespace materials {

ReceiptHeaderSources::ReceiptHeaderSources(platform::Prompter& prompter, common::HeaderFieldSet& header,
                                           QPushButton& batchButton, ReceiptSourceReads reads,
                                           ReceiptSourceMessages messages)
    : prompter_(prompter)
    , header_(header)
    , batchButton_(batchButton)
    , reads_(std::move(reads))
    , messages_(std::move(messages))
{
}

void ReceiptHeaderSources::readSiteFlow(const QString& site)
{
    siteFlow_ = common::readOr([&] { return reads_.siteFlow(site); }, QString());
}

void ReceiptHeaderSources::showPlanField(bool shown)
{
    header_.list(QStringLiteral("planNumber"))->setVisible(shown);
    header_.captionLabel(QStringLiteral("planNumber"))->setVisible(shown);
}

void ReceiptHeaderSources::pickSite(const std::function<void(QWidget& window)>& pick, QWidget& window)
{
    if (!pick) {
        prompter_.tell(app::WindowRegistry::kNotAvailable);
        return;
    }
    pick(window);
    const QString site = header_.text(QStringLiteral("site"));
    if (site.isEmpty()) {
        prompter_.tell(messages_.chooseSite);
        return;
    }
    const bool read = common::tryDb([&] {
        siteFlow_ = reads_.siteFlow(site);
        showPlanField(siteFlow_ == kPlanFlow);
        batchButton_.setVisible(siteFlow_ != kPlanFlow);
        if (siteFlow_ != kPlanFlow)
            return;
        const QStringList plans = reads_.plans(site);
        common::replaceItems(header_.list(QStringLiteral("planNumber")), plans);
        if (plans.isEmpty()) {
            prompter_.inform(QString(), messages_.noPlans, platform::MessageIcon::Information);
            header_.button(QStringLiteral("site"))->setFocus(Qt::OtherFocusReason);
        }
    });
    if (!read)
        prompter_.tell(common::kReadFailed);
}

void ReceiptHeaderSources::pickSupplier(const std::function<std::optional<QString>(QWidget& window)>& pick,
                                        QWidget& window)
{
    if (!pick) {
        prompter_.tell(app::WindowRegistry::kNotAvailable);
        return;
    }
    header_.setText(QStringLiteral("supplier"), pick(window).value_or(QString()));
    const QString name = header_.text(QStringLiteral("supplier"));
    if (name.isEmpty())
        return;
    common::replaceItems(header_.list(QStringLiteral("contractNumber")),
                         common::readOr([&] { return reads_.contracts(name); }, QStringList()));
}

void ReceiptHeaderSources::contractLeft(QWidget& lines)
{
    const bool noContract = header_.list(QStringLiteral("contractNumber"))->currentText().trimmed().isEmpty();
    batchButton_.setVisible(noContract && header_.list(QStringLiteral("planNumber"))->isHidden());
    if (noContract)
        lines.setEnabled(true);
}

std::optional<QString> ReceiptHeaderSources::restartForPlan(PlanStart start, const std::function<void()>& restart)
{
    const QString site = header_.text(QStringLiteral("site"));
    if (site.isEmpty()) {
        prompter_.tell(messages_.chooseSite);
        return std::nullopt;
    }
    QComboBox* planList = header_.list(QStringLiteral("planNumber"));
    const QString plan = planList->currentText();
    if (start == PlanStart::NewReceipt) {
        restart();
    } else {
        const QStringList kept = {QStringLiteral("number"), QStringLiteral("date"), QStringLiteral("maker")};
        QStringList texts;
        for (const QString& member : kept)
            texts << header_.text(member);
        restart();
        for (int i = 0; i < kept.size(); ++i)
            header_.setText(kept[i], texts[i]);
        header_.setText(QStringLiteral("site"), site);
    }
    planList->setEditText(plan);
    return plan.trimmed();
}

// The plan names its site; a plan without one leaves the site as it is.
void ReceiptHeaderSources::showPlanSite(const QString& site)
{
    if (!site.isEmpty())
        header_.setText(QStringLiteral("site"), site);
}

QString ReceiptHeaderSources::chosenContract() const
{
    return header_.list(QStringLiteral("contractNumber"))->currentText().trimmed();
}

bool ReceiptHeaderSources::planShown() const
{
    return !header_.list(QStringLiteral("planNumber"))->currentText().trimmed().isEmpty();
}

} // namespace materials
