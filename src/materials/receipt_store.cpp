/*
 * Answers a receipt window's questions to the database by handing them to free functions, adding
 * the table, category or review kind held in storeKind_. The code is shared between kinds of
 * receipt, which differ here by that description alone. The review verbs meet in decideReview, and
 * the unit and sub-class look-ups share catalogueCategory.
 */
#include "materials/receipt_store.h"

#include "common/document_numbers.h"
#include "common/session.h"
#include "platform/db/db.h"
#include "review/review_service.h"

namespace materials {

// The database and the session are held by reference and must outlive the store; documents_ is
// built over the same two.
ReceiptStore::ReceiptStore(platform::Db& db, const common::Session& session, ReceiptStoreKind kind,
                           const common::FlatDocumentTable& table)
    : db_(db), session_(session), storeKind_(std::move(kind)), documents_(db, session, table)
{
}

const review::ReviewKind& ReceiptStore::reviewKind() const
{
    return receiptKind(storeKind_.reviewKind);
}

ReceiptRights ReceiptStore::rightsOf(const ReceiptHeader& receipt, bool hasLines) const
{
    // The rights follow from the header passed in, so a caller holding an old header gets the
    // rights of that old state.
    return receiptRights(receipt.maker, receipt.paidFlag, receipt.state, hasLines, session_);
}

common::WriteOutcome ReceiptStore::removeStored(
    const QString& number, const QString& version,
    const std::function<std::vector<common::StockLine>(const platform::Rows& stored)>& storedStock)
{
    return removeReceipt(db_, session_, documents_, reviewKind(), number, version, storedStock);
}

QString ReceiptStore::catalogueCategory() const
{
    return storeKind_.catalogueOfCategory ? storeKind_.category : QString();
}

QString ReceiptStore::previewNumber()
{
    // The day comes from the server, so a wrong workstation clock does not shift the number. The
    // save draws its own, so this one must not be stored as the receipt's.
    return common::nextNumber(db_, common::NewDocumentNumber(storeKind_.table, storeKind_.prefix),
                                 db_.serverToday());
}

common::WriteOutcome ReceiptStore::decideReview(ReviewDecision decision, const QString& number, const QString& opinion)
{
    return reviewReceipt(db_, session_, reviewKind(), storeKind_.table, decision, number, opinion);
}

common::WriteOutcome ReceiptStore::pass(const QString& number, const QString& opinion)
{
    return decideReview(ReviewDecision::Pass, number, opinion);
}

common::WriteOutcome ReceiptStore::reject(const QString& number, const QString& opinion)
{
    return decideReview(ReviewDecision::Reject, number, opinion);
}

common::WriteOutcome ReceiptStore::undo(const QString& number)
{
    return decideReview(ReviewDecision::Undo, number);
}

QString ReceiptStore::siteReceiptFlow(const QString& site)
{
    // The namespace is needed: the member of the same name hides the free function, and a bare
    // call would find the member and not compile.
    return materials::siteReceiptFlow(db_, site);
}

int ReceiptStore::reviewLevel(const QString& site)
{
    return review::ReviewService(db_, session_).levelAtSave(reviewKind(), site);
}

QStringList ReceiptStore::planNumbers(const QString& site)
{
    // The flag asks for effective plans. Level 0 passes false and offers the plans unfiltered;
    // level 1 passes true.
    return materials::planNumbers(db_, storeKind_.category, site, reviewLevel(site) != 0);
}

QStringList ReceiptStore::openContracts(const QString& supplier)
{
    return materials::openContracts(db_, supplier);
}

QStringList ReceiptStore::buyers(const QString& site)
{
    return siteBuyers(db_, site);
}

QStringList ReceiptStore::lineNames(const QString& flow, const QString& plan, const QString& contract,
                                    const QString& subclass)
{
    return sourceNames(db_, storeKind_.category, flow, plan, contract, subclass);
}

QStringList ReceiptStore::lineSpecs(const QString& flow, const QString& plan, const QString& contract,
                                    const QString& name)
{
    return sourceSpecs(db_, storeKind_.category, flow, plan, contract, name);
}

QStringList ReceiptStore::lineSubclasses()
{
    return catalogueSubclasses(db_, session_, storeKind_.category);
}

QStringList ReceiptStore::lineStores()
{
    return userStores(db_, session_);
}

QStringList ReceiptStore::platesOf(const QString& supplier)
{
    return supplierPlates(db_, supplier);
}

QString ReceiptStore::standardLoad(const QString& plate)
{
    return plateStandardLoad(db_, plate);
}

QString ReceiptStore::supplierLoad(const QString& plate, const QString& supplier)
{
    return supplierPlateLoad(db_, plate, supplier);
}

QString ReceiptStore::materialUnit(const QString& name, const QString& spec)
{
    return catalogueUnit(db_, name, spec, catalogueCategory());
}

QString ReceiptStore::materialSubclass(const QString& name, const QString& spec)
{
    return catalogueSubclass(db_, name, spec, catalogueCategory());
}

double ReceiptStore::chosenSpecPrice(const QString& name, const QString& spec, const QString& supplier)
{
    // This switch is separate from the one behind catalogueCategory, so a kind can limit its unit
    // look-up to the category and still average stock prices over all of them.
    const QString category = storeKind_.stockPriceOfCategory ? storeKind_.category : QString();
    // An unknown price becomes 0, which the caller cannot tell from a real price of 0;
    // typedSpecPrice keeps the two apart.
    return listOrStockPrice(db_, session_, name, spec, supplier, category).value_or(0);
}

std::optional<double> ReceiptStore::typedSpecPrice(const QString& name, const QString& spec, const QString& supplier,
                                                   const QDate& date)
{
    // The test is for a value being present, so a list price of 0 also ends the search.
    if (const std::optional<double> listed = supplierListPrice(db_, name, spec, supplier))
        return listed;
    // The fallback looks on or before a day, so without a valid date there is nothing to search
    // by.
    if (!storeKind_.lastPriceForTypedSpec || !date.isValid())
        return std::nullopt;
    return lastPriceOnOrBefore(db_, storeKind_.table, name, spec, date);
}

} // namespace materials
