#pragma once

#include <QString>
#include <QStringList>
#include <functional>
#include <optional>

class QPushButton;
class QWidget;

namespace common { class HeaderFieldSet; }
namespace platform { class Prompter; }

namespace materials {

// The store's reads behind a receipt's site, plan and supplier fields.
struct ReceiptSourceReads {
    std::function<QString(const QString& site)> siteFlow;
    std::function<QStringList(const QString& site)> plans;
    std::function<QStringList(const QString& supplier)> contracts;
};

// The messages of the site pick, as each receipt window words them.
struct ReceiptSourceMessages {
    QString chooseSite;
    QString noPlans;
};

// What every receipt window does the same way with its header fields
// "site", "planNumber", "supplier" and "contractNumber": the site pick and
// the site's receipt flow (the plan field, the batch button, the plans
// offered), the supplier pick and its open contracts, and the batch button
// once the contract is left.
class ReceiptHeaderSources {
public:
    ReceiptHeaderSources(platform::Prompter& prompter, common::HeaderFieldSet& header, QPushButton& batchButton,
                         ReceiptSourceReads reads, ReceiptSourceMessages messages);

    // The receipt flow of the site picked or shown (its lines' lists follow it).
    const QString& siteFlow() const { return siteFlow_; }
    // The shown receipt's site flow; unreadable reads as none.
    void readSiteFlow(const QString& site);

    void showPlanField(bool shown);
    void pickSite(const std::function<void(QWidget& window)>& pick, QWidget& window);
    void pickSupplier(const std::function<std::optional<QString>(QWidget& window)>& pick, QWidget& window);
    // Without a contract the lines are typed freely again, and picked in
    // bulk where no plan is shown.
    void contractLeft(QWidget& lines);

private:
    platform::Prompter& prompter_;
    common::HeaderFieldSet& header_;
    QPushButton& batchButton_;
    ReceiptSourceReads reads_;
    ReceiptSourceMessages messages_;
    QString siteFlow_;
};

} // namespace materials
