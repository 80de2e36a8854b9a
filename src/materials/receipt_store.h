#pragma once

// What every receipt store shares (bulk and sundry receipts, direct
// deliveries): the number preview, the review of its table, and the header
// and line-grid lists that depend only on the kind's material category. A
// store adds its columns, its entry checks, its save and its sources' lines.

#include "common/flat_document.h"
#include "common/outcome.h"
#include "materials/receipt_posting.h"

#include <QDate>
#include <QString>
#include <QStringList>
#include <functional>
#include <optional>
#include <vector>

namespace common { class Session; }
namespace platform { class Db; }

namespace materials {

// Where the kinds of receipt differ for what their stores share.
struct ReceiptStoreKind {
    QString table;
    QString prefix;                  // of the document number
    QString category;                // 类别 of its materials
    QString reviewKind;
    // The catalogue's unit and 类别2 are looked up within the category.
    bool catalogueOfCategory = false;
    // The stock average a chosen 规格 falls back on stays within the category.
    bool stockPriceOfCategory = false;
    // A typed 规格 takes the last price of the material in the kind's table.
    bool lastPriceForTypedSpec = false;
    // Who may save and delete (common/store_rights.h).
    const common::StoreRights* rights = nullptr;
};

class ReceiptStore {
public:
    // The number 添加 shows; empty when the day's serials are used up.
    // Throws DbError when the database fails.
    QString previewNumber();

    // Review (single level). The reviewer is the logged-in user, who needs
    // the review function (or is the superuser).
    common::WriteOutcome pass(const QString& number, const QString& opinion);
    common::WriteOutcome reject(const QString& number, const QString& opinion);
    common::WriteOutcome undo(const QString& number);

    // Header sources.
    QString siteReceiptFlow(const QString& site);      // 工地名称.材料入库流程
    int reviewLevel(const QString& site);               // the kind's review level at the site
    // The site's plans of the category: every one where the kind is not
    // reviewed at the site (level 0), the effective ones where it is.
    QStringList planNumbers(const QString& site);
    // The supplier's effective, unsettled purchase contracts.
    QStringList openContracts(const QString& supplier);
    // The buyers offered for a receipt of the site: its staff and the staff
    // of no site, in number order.
    QStringList buyers(const QString& site);

    // The line grid's lists and look-ups. 品名 and 规格 come from the plan
    // (flow kPlanFlow), from the contract, or from the catalogue (flow
    // kNoPlanFlow), as the site's receipt flow says; another flow lists nothing.
    QStringList lineNames(const QString& flow, const QString& plan, const QString& contract, const QString& subclass);
    QStringList lineSpecs(const QString& flow, const QString& plan, const QString& contract, const QString& name);
    QStringList lineSubclasses();                       // 类别2 of the category in the user's stores
    QStringList lineStores();                           // the user's stores
    QStringList platesOf(const QString& supplier);      // the supplier's vehicles
    // The standard load of the first vehicle with that plate; "" when none.
    QString standardLoad(const QString& plate);
    // The standard load of the supplier's last vehicle with that plate.
    QString supplierLoad(const QString& plate, const QString& supplier);
    // Unit and 类别2 of a catalogue material (the first of each); "" when none.
    QString materialUnit(const QString& name, const QString& spec);
    QString materialSubclass(const QString& name, const QString& spec);
    // The price of a 规格 chosen from the list: the supplier's list price,
    // else the average price in the user's stores; 0 when neither is known.
    double chosenSpecPrice(const QString& name, const QString& spec, const QString& supplier);
    // The price of a typed 规格: the supplier's list price, else (where the
    // kind says so) the last price of the material in the kind's table on
    // or before `date`, at any site; nothing when neither is known.
    std::optional<double> typedSpecPrice(const QString& name, const QString& spec, const QString& supplier,
                                         const QDate& date);

protected:
    ReceiptStore(platform::Db& db, const common::Session& session, ReceiptStoreKind kind,
                 const common::FlatDocumentTable& table);

    // The stored receipt: its header from its rows, the rest (its lines)
    // filled by the store; nothing when it is gone.
    template <class Document, class FillRest>
    std::optional<Document> loadStored(const QString& number, const ReceiptHeaderColumns& columns, FillRest fillRest)
    {
        const platform::Rows rows = documents_.storedRows(number);
        if (rows.isEmpty())
            return std::nullopt;
        Document document;
        readReceiptHeader(rows, columns, document);
        fillRest(rows, document);
        return document;
    }
    ReceiptRights rightsOf(const ReceiptHeader& receipt, bool hasLines) const;
    // Deletes the receipt as shown (its version), taking its stored stock back.
    common::WriteOutcome removeStored(
        const QString& number, const QString& version,
        const std::function<std::vector<common::StockLine>(const platform::Rows& stored)>& storedStock);

    const review::ReviewKind& reviewKind() const;
    // The category the catalogue look-ups keep to; empty for every one.
    QString catalogueCategory() const;
    common::WriteOutcome decideReview(ReviewDecision decision, const QString& number, const QString& opinion = {});

    platform::Db& db_;
    const common::Session& session_;
    ReceiptStoreKind storeKind_;
    common::FlatDocuments documents_;
};

} // namespace materials
