#pragma once

#include "common/read_or.h"
#include "platform/prompter.h"
#include "ui/line_grid.h"

#include <QString>
#include <QStringList>
#include <QTableWidget>
#include <functional>
#include <optional>
#include <vector>

class QPushButton;
class QWidget;

namespace common { class HeaderFieldSet; }

namespace materials {

// The store's reads behind a receipt's site, plan and supplier fields.
struct ReceiptSourceReads {
    std::function<QString(const QString& site)> siteFlow;
    std::function<QStringList(const QString& site)> plans;
    std::function<QStringList(const QString& supplier)> contracts;
};

// The messages of the site, plan and contract choices, as each receipt
// window words them.
struct ReceiptSourceMessages {
    QString chooseSite;
    QString noPlans;
    QString planUsedUp;           // the plan has no open line left
    QString contractMissesPlan;   // the contract covers none of the plan's lines
};

// What choosing a plan does with the receipt on screen.
enum class PlanStart {
    NewReceipt,    // whatever was shown is let go and a new receipt begins
    SameReceipt,   // the receipt keeps its number, date, maker and site
};

// The plan and contract lines of one kind of receipt: the store's reads and
// the window's own way of writing them into its grid.
template <class Line>
struct ReceiptLineSources {
    PlanStart planStart = PlanStart::NewReceipt;
    // Clears the receipt for a chosen plan (for a new receipt: and starts it).
    std::function<void()> restart;
    std::function<std::vector<Line>(const QString& plan, QString* site)> planLines;
    std::function<std::vector<Line>(const QString& contract)> contractLines;
    std::function<std::vector<Line>(const QString& contract, const std::vector<Line>& shown)> linesOnContract;
    std::function<std::vector<Line>()> linesOnScreen;
    // A plan's or contract's lines over what the grid holds.
    std::function<void(const std::vector<Line>&)> writeSourceLines;
    // The shown lines a contract keeps, into the emptied grid.
    std::function<void(const std::vector<Line>&)> writeKeptLines;
};

// The plan and contract reads, from a receipt store that offers them under
// these names; the window adds how it restarts and writes its lines.
template <class Line, class Store>
ReceiptLineSources<Line> readLineSourcesFrom(Store& store)
{
    ReceiptLineSources<Line> sources;
    sources.planLines = [&store](const QString& plan, QString* site) { return store.planLines(plan, site); };
    sources.contractLines = [&store](const QString& contract) { return store.contractLines(contract); };
    sources.linesOnContract = [&store](const QString& contract, const std::vector<Line>& shown) {
        return store.linesOnContract(contract, shown);
    };
    return sources;
}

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

    // A chosen plan restarts the receipt from the plan's open lines.
    template <class Line>
    void planChosen(const ReceiptLineSources<Line>& sources)
    {
        const std::optional<QString> plan = restartForPlan(sources.planStart, sources.restart);
        if (!plan)
            return;
        // A plan that cannot be read leaves what was written.
        common::tryDb([&] {
            QString site;
            const std::vector<Line> open = sources.planLines(*plan, &site);
            showPlanSite(site);
            sources.writeSourceLines(open);
            if (open.empty())
                prompter_.tell(messages_.planUsedUp);
        });
    }

    // Without a plan a contract's lines are offered; under a plan the
    // contract keeps only the plan lines it covers, and with none the lines
    // stay shut until another contract is chosen.
    template <class Line>
    void contractChosen(const ReceiptLineSources<Line>& sources, common::LineGrid& grid)
    {
        const QString contract = chosenContract();
        QWidget& lines = *grid.table();
        if (contract.isEmpty()) {
            lines.setEnabled(true);
            return;
        }
        // A contract that cannot be read leaves what was written.
        common::tryDb([&] {
            if (!planShown()) {
                lines.setEnabled(true);
                sources.writeSourceLines(sources.contractLines(contract));
                return;
            }
            const std::vector<Line> kept = sources.linesOnContract(contract, sources.linesOnScreen());
            grid.clear();
            sources.writeKeptLines(kept);
            if (kept.empty())
                prompter_.tell(messages_.contractMissesPlan);
            lines.setEnabled(!kept.empty());
        });
    }

private:
    // The trimmed plan chosen, once the receipt is restarted for it; none
    // while no site is picked.
    std::optional<QString> restartForPlan(PlanStart start, const std::function<void()>& restart);
    void showPlanSite(const QString& site);
    QString chosenContract() const;
    bool planShown() const;

    platform::Prompter& prompter_;
    common::HeaderFieldSet& header_;
    QPushButton& batchButton_;
    ReceiptSourceReads reads_;
    ReceiptSourceMessages messages_;
    QString siteFlow_;
};

} // namespace materials
