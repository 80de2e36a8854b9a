/*
 * Builds the callbacks through which the material windows open their pickers and searches, and
 * puts a factory for each of these windows into the registry under its name. Registration
 * constructs no window: a factory runs when the registry is asked for that name, and gets the
 * context (database, prompter, session, parent) and the profile of that opening. It fills the link
 * struct its window needs, constructs the window with it and passes the result through
 * withProfile. The callbacks and factories outlive the functions that create them, so they copy
 * codes and flags but refer to the one registry and session, which must both outlive them.
 */
#include "materials/material_windows.h"

#include "common/names.h"
#include "platform/prompter.h"
#include "ui/window_registry.h"
#include "dialogs/pickers.h"
#include "materials/bulk_issue_reports.h"
#include "materials/bulk_issue_window.h"
#include "materials/bulk_receipt_reports.h"
#include "materials/bulk_receipt_review_window.h"
#include "materials/bulk_receipt_window.h"
#include "materials/bulk_return_reports.h"
#include "materials/bulk_return_window.h"
#include "materials/sundry_issue_window.h"
#include "materials/loss_window.h"
#include "materials/transfer_query_window.h"
#include "materials/transfer_window.h"
#include "materials/direct_delivery_reports.h"
#include "materials/direct_delivery_review_window.h"
#include "materials/direct_delivery_window.h"
#include "materials/sundry_receipt_review_window.h"
#include "materials/sundry_receipt_window.h"
#include "materials/sundry_return_reports.h"
#include "materials/sundry_return_window.h"
#include "materials/sundry_movement_report_window.h"
#include "materials/borrow_query_window.h"
#include "materials/borrow_return_window.h"
#include "materials/borrow_window.h"

namespace materials {

namespace {

// Fills the links of the bulk receipt register. The window sees plain std::function-style members
// and needs no knowledge of the dialogs behind them; the codes passed here tie each shared dialog
// to this particular window.
BulkReceiptLinks registerLinks(const app::WindowContext& context, const app::WindowRegistry& registry)
{
    BulkReceiptLinks links;
    links.pickSite = dialogs::checkListPicker(context, names::check_list::kBulkReceiptSite);
    links.pickSupplier = dialogs::pickListValuePicker(
        context, registry, dialogs::PickListRequest{names::pick_list::kBulkSuppliers, QStringLiteral("供应商选取")});
    links.pickBankAccount = dialogs::bankAccountPicker(context, registry);
    // The material picker is made once, when the links are built, and kept inside the lambda.
    // Capturing context or registry here is then unnecessary, and repeated picks reuse the same
    // picker object.
    links.pickMaterials = [pick = dialogs::materialPicker(context, registry)](QWidget& window,
                                                                            common::LineSink& lines) {
        // A fresh request for each pick: nothing set for an earlier one can leak into the next,
        // and fields not assigned below keep their defaults.
        dialogs::MaterialPickRequest request;
        request.callerCode = names::batch_picker::kBulkReceiptLines;
        request.classes = dialogs::MaterialClasses::Bulk;
        // The request holds the address of the caller's sink, not a copy, so the sink has to stay
        // alive for as long as the picker delivers lines to it.
        request.lines = &lines;
        pick(window, request);
    };
    links.findReceipts = dialogs::documentFinder(context, registry);
    return links;
}

// The bulk and sundry issue registers differ only in their batch picker's
// code and class.
IssueLinks issueLinks(const app::WindowContext& context, const app::WindowRegistry& registry, int pickerCode,
                      dialogs::MaterialClasses classes)
{
    // pickerCode and classes must belong together: the bulk register passes kBulkIssueLines with
    // Bulk, the sundry one kSundryIssueLines with Sundry. Nothing here checks the pair, so a mixed
    // call would offer one class under the other's code.
    IssueLinks links;
    links.pickSite = dialogs::pickListValuePicker(
        context, registry, dialogs::PickListRequest{names::pick_list::kSites, QStringLiteral("工地项目选取")});
    // pickerCode and classes are captured by value because the lambda is called long after
    // issueLinks has returned; a reference to either parameter would dangle by then.
    links.pickMaterials = [pick = dialogs::materialPicker(context, registry), pickerCode,
                           classes](QWidget& window, common::LineSink& lines) {
        dialogs::MaterialPickRequest request;
        request.callerCode = pickerCode;
        request.classes = classes;
        request.lines = &lines;
        pick(window, request);
    };
    links.findIssues = dialogs::documentFinder(context, registry);
    return links;
}

// Follows registerLinks step by step, with the sundry site list, supplier list, picker code and
// material class. The result is a different struct, so a change to the common shape has to be made
// in both functions.
SundryReceiptLinks sundryLinks(const app::WindowContext& context, const app::WindowRegistry& registry)
{
    SundryReceiptLinks links;
    links.pickSite = dialogs::checkListPicker(context, names::check_list::kSundryReceiptSite);
    links.pickSupplier = dialogs::pickListValuePicker(
        context, registry, dialogs::PickListRequest{names::pick_list::kSundrySuppliers, QStringLiteral("供应商选取")});
    links.pickBankAccount = dialogs::bankAccountPicker(context, registry);
    links.pickMaterials = [pick = dialogs::materialPicker(context, registry)](QWidget& window,
                                                                            common::LineSink& lines) {
        dialogs::MaterialPickRequest request;
        request.callerCode = names::batch_picker::kSundryReceiptLines;
        request.classes = dialogs::MaterialClasses::Sundry;
        request.lines = &lines;
        pick(window, request);
    };
    links.findReceipts = dialogs::documentFinder(context, registry);
    return links;
}

// A return is entered from one store at a time, so the material link takes the store's name
// instead of a line sink, and the request leaves its lines field unset.
BulkReturnLinks returnLinks(const app::WindowContext& context, const app::WindowRegistry& registry)
{
    BulkReturnLinks links;
    links.pickSite = dialogs::checkListPicker(context, names::check_list::kBulkReturnSite);
    links.pickStore = dialogs::checkListPicker(context, names::check_list::kBulkReturnStore);
    links.pickMaterial = [pick = dialogs::materialPicker(context, registry)](QWidget& window, const QString& store) {
        dialogs::MaterialPickRequest request;
        request.callerCode = names::batch_picker::kBulkReturnEntry;
        request.classes = dialogs::MaterialClasses::Bulk;
        // The store arrives with each call rather than being captured, so a pick follows the store
        // the window holds at that moment, even if it changed since the last pick.
        request.onlyStore = store;
        pick(window, request);
    };
    links.findReturns = dialogs::returnSearch(context, names::return_search::kBulkReturns);
    return links;
}

// The sundry counterpart of returnLinks: same order and same store restriction, but its own check
// list, picker and search codes. When one code is replaced, the matching class and search code
// have to be kept on the sundry side too.
ReturnLinks sundryReturnLinks(const app::WindowContext& context, const app::WindowRegistry& registry)
{
    ReturnLinks links;
    links.pickSite = dialogs::checkListPicker(context, names::check_list::kSundryReturnSite);
    links.pickStore = dialogs::checkListPicker(context, names::check_list::kSundryReturnStore);
    links.pickMaterial = [pick = dialogs::materialPicker(context, registry)](QWidget& window, const QString& store) {
        dialogs::MaterialPickRequest request;
        request.callerCode = names::batch_picker::kSundryReturnEntry;
        request.classes = dialogs::MaterialClasses::Sundry;
        request.onlyStore = store;
        pick(window, request);
    };
    links.findReturns = dialogs::returnSearch(context, names::return_search::kSundryReturns);
    return links;
}

// Fills the five links of LossWindow. Site and store come from check lists, with separate codes
// for the entry page's site and the query page's site, so that each choice reaches its own combo
// box. Both material links use the plain picker with a ready-made query instead of a class and
// store filter.
LossLinks lossLinks(const app::WindowContext& context, const app::WindowRegistry& registry)
{
    LossLinks links;
    links.pickSite = dialogs::checkListPicker(context, names::check_list::kLossSite);
    links.pickQuerySite = dialogs::checkListPicker(context, names::check_list::kLossQuerySite);
    links.pickStore = dialogs::checkListPicker(context, names::check_list::kLossStore);
    // One picker serves both material links; each lambda below takes its own copy, so neither
    // depends on this local variable after the function returns.
    const dialogs::MaterialPicker pick = dialogs::materialPicker(context, registry);
    // The alias lets the lambdas capture the session alone. Capturing context by reference would
    // tie them to an object that may be gone when the user presses a button; the session has to
    // live as long as the window anyway, since LossWindow keeps a reference to it.
    const common::Session& session = context.session;
    links.pickMaterial = [pick, &session](QWidget& window, const QString& category, const QString& store) {
        dialogs::MaterialPickRequest request;
        request.callerCode = names::batch_picker::kLossEntry;
        request.picker = dialogs::PickerKind::Plain;
        request.caption = QStringLiteral("单一选取");
        // The store is the fourth argument, so the empty third one has to stay as a placeholder;
        // dropping it would move the store into the wrong position. The query is built at call
        // time, from the category and store passed for this pick.
        request.query = dialogs::stockRowsQuery(session, category, {}, store);
        pick(window, request);
    };
    links.pickQueryMaterial = [pick, &session](QWidget& window, const QString& category) {
        dialogs::MaterialPickRequest request;
        request.callerCode = names::batch_picker::kLossQuery;
        request.picker = dialogs::PickerKind::Plain;
        request.caption = QStringLiteral("单一选取");
        // Without a store argument the rows are not narrowed to one store, unlike in pickMaterial:
        // a search may concern write-offs from several stores.
        request.query = dialogs::stockRowsQuery(session, category);
        pick(window, request);
    };
    return links;
}

// Used in two places: by the registered query window and by findTransfers in transferLinks, which
// opens the same window on top of a transfer. A change to these links therefore shows in both.
TransferQueryLinks transferQueryLinks(const app::WindowContext& context, const app::WindowRegistry& registry)
{
    TransferQueryLinks links;
    links.pickSourceSite = dialogs::checkListPicker(context, names::check_list::kTransferQuerySourceSite);
    links.pickTargetSite = dialogs::checkListPicker(context, names::check_list::kTransferQueryTargetSite);
    links.pickSourceStore = dialogs::checkListPicker(context, names::check_list::kTransferQuerySourceStore);
    links.pickTargetStore = dialogs::checkListPicker(context, names::check_list::kTransferQueryTargetStore);
    // Only the stock of a store of the user's, whatever store was typed.
    links.pickMaterial = [pick = dialogs::materialPicker(context, registry),
                          &session = context.session](QWidget& window, const QString& store, const QString& category) {
        dialogs::MaterialPickRequest request;
        request.callerCode = names::batch_picker::kTransferQuery;
        request.picker = dialogs::PickerKind::Plain;
        request.caption = QStringLiteral("单一选取");
        request.query.select = QStringLiteral("SELECT 编号, 类别2, 品名, 规格 FROM 材料规格表");
        const common::SqlFragment stores = session.storeNoScope();
        // The store's name is resolved to its numbers inside the query. IN accepts several stores
        // of the same name, and an unknown name gives an empty set, hence no rows rather than an
        // error. The name itself is bound to the placeholder, so a quote typed in it stays part of
        // the value.
        request.query.where = QStringLiteral("库房编号 IN (SELECT 编号 FROM 库房信息表 WHERE 名称 = ?) AND") + stores.sql;
        request.query.params = {store};
        // Placeholders are positional, so parameters are added in the order their conditions
        // appear in the text: store name, scope, then class. If the store were A, the scope
        // brought 3 and 7, and the class were 大材, the list would be A, 3, 7, 大材. Moving a
        // condition means moving its parameter as well.
        request.query.params += stores.params;
        // An empty category means no restriction. Comparing 类别 with an empty string instead would
        // hide the rows that have a class.
        if (!category.isEmpty()) {
            request.query.where += QStringLiteral(" AND 类别 = ?");
            request.query.params << category;
        }
        // COALESCE sorts rows whose 类别2 is NULL together with those where it is empty, so they
        // form one group. 编号 comes last to settle the order of rows with the same 类别2 and 品名.
        request.query.orderBy = QStringLiteral("COALESCE(类别2, ''), 品名, 编号");
        pick(window, request);
    };
    return links;
}

TransferLinks transferLinks(const app::WindowContext& context, const app::WindowRegistry& registry)
{
    TransferLinks links;
    links.pickSourceStore = dialogs::checkListPicker(context, names::check_list::kTransferSourceStore);
    links.pickTargetStore = dialogs::checkListPicker(context, names::check_list::kTransferTargetStore);
    links.pickSourceSite = dialogs::checkListPicker(context, names::check_list::kTransferSourceSite);
    links.pickTargetSite = dialogs::checkListPicker(context, names::check_list::kTransferTargetSite);
    // The picker's tree shows the source store alone: a line can only take
    // what that store holds.
    links.pickMaterial = [pick = dialogs::materialPicker(context, registry)](QWidget& window, const QString& store) {
        dialogs::MaterialPickRequest request;
        request.callerCode = names::batch_picker::kTransferEntry;
        request.caption = QStringLiteral("单一选取");
        // Any class may be transferred, so the store is the only filter of this pick.
        request.classes = dialogs::MaterialClasses::All;
        request.onlyStore = store;
        pick(window, request);
    };
    // The context is captured by value, because the one passed to the factory need not exist any
    // more when the user opens the search. The registry is captured by reference, as it is the
    // single shared one.
    links.findTransfers = [context, &registry](QWidget& window, TransferLinesSink& sink) {
        // Same session, database and prompter, but with the transfer window as the parent, so that
        // what is opened from the search belongs to the window the user is working in.
        app::WindowContext here{context.session, context.db, context.prompter, &window};
        // The query window is a local object, destroyed when this lambda ends, so runDialog has to
        // return only after the dialog is finished. Having a Qt parent does no harm: a child
        // destroyed first removes itself from its parent and is not deleted twice. The sink is
        // what lets the search hand its result back to the transfer.
        TransferQueryWindow query(here.db, here.prompter, here.session, transferQueryLinks(here, registry),
                                  TransferQueryWindow::kForTransferWindow, &sink, &window);
        here.prompter.runDialog(query);
    };
    return links;
}

// One function covers both direct delivery windows. The flag picks the site list, supplier list,
// batch picker code and material class; all four must change together, otherwise a bulk window
// would, for example, offer sundry suppliers.
DirectDeliveryLinks directDeliveryLinks(const app::WindowContext& context, const app::WindowRegistry& registry,
                                        bool bulk)
{
    DirectDeliveryLinks links;
    links.pickSite = dialogs::checkListPicker(context, bulk ? names::check_list::kBulkDirectDeliverySite
                                                            : names::check_list::kSundryDirectDeliverySite);
    links.pickSupplier = dialogs::pickListValuePicker(
        context, registry,
        dialogs::PickListRequest{bulk ? names::pick_list::kBulkSuppliers : names::pick_list::kSundrySuppliers,
                                 QStringLiteral("供应商选取")});
    links.pickBankAccount = dialogs::bankAccountPicker(context, registry);
    // bulk is copied into the lambda because it is read again at each pick, after this function
    // has returned.
    links.pickMaterials = [pick = dialogs::materialPicker(context, registry), bulk](QWidget& window,
                                                                                  common::LineSink& lines) {
        dialogs::MaterialPickRequest request;
        request.callerCode = bulk ? names::batch_picker::kBulkDirectDeliveryLines
                                  : names::batch_picker::kSundryDirectDeliveryLines;
        request.classes = bulk ? dialogs::MaterialClasses::Bulk : dialogs::MaterialClasses::Sundry;
        request.lines = &lines;
        pick(window, request);
    };
    links.findDeliveries = dialogs::documentFinder(context, registry);
    return links;
}

// Fills the links of the borrowing register. Material is picked from one store, as in returnLinks,
// but without limiting the class, and loans are found through the search dialog that the returns
// use, under its own code.
BorrowLinks borrowLinks(const app::WindowContext& context, const app::WindowRegistry& registry)
{
    BorrowLinks links;
    links.pickStore = dialogs::checkListPicker(context, names::check_list::kBorrowingStore);
    links.pickSite = dialogs::checkListPicker(context, names::check_list::kBorrowingSite);
    // Any stock row of the store may be lent: the tree offers every class.
    links.pickMaterial = [pick = dialogs::materialPicker(context, registry)](QWidget& window, const QString& store) {
        dialogs::MaterialPickRequest request;
        request.callerCode = names::batch_picker::kBorrowingEntry;
        request.classes = dialogs::MaterialClasses::All;
        request.onlyStore = store;
        pick(window, request);
    };
    links.findLoans = dialogs::returnSearch(context, names::return_search::kBorrowing);
    return links;
}

} // namespace

// Call it once while the program sets up its registry, before a material window is asked for by
// name. Many factories are stored in the registry and also hold a reference to it, so the registry
// must keep its address: moving or copying it afterwards would leave them referring to the old
// object.
void registerMaterialWindows(app::WindowRegistry& registry)
{
    // The factory returns a plain pointer to a new window. With a context.parent the Qt parent
    // deletes it; when that is null, whoever opened the window has to.
    registry.add(BorrowRegister::kName, [&registry](app::WindowContext& context, const app::WindowProfile& profile) -> QWidget* {
        return app::withProfile(new BorrowRegister(context.db, context.prompter, context.session,
                                                   borrowLinks(context, registry), context.parent),
                                profile);
    });
    // Needs no registry, since its only link is made from the context. The links are local and not
    // used again, so they are moved into the window.
    registry.add(BorrowReturnWindow::kName, [](app::WindowContext& context, const app::WindowProfile& profile) -> QWidget* {
        BorrowReturnLinks links;
        // The same search dialog as in borrowLinks, but with kBorrowingReturns instead of
        // kBorrowing, which keeps the two callers distinguishable.
        links.findLoans = dialogs::returnSearch(context, names::return_search::kBorrowingReturns);
        return app::withProfile(new BorrowReturnWindow(context.db, context.prompter, context.session, std::move(links),
                                                       context.parent),
                                profile);
    });
    registry.add(BorrowQueryWindow::kName, [](app::WindowContext& context, const app::WindowProfile& profile) -> QWidget* {
        BorrowQueryLinks links;
        links.pickSite = dialogs::checkListPicker(context, names::check_list::kBorrowingQuerySite);
        return app::withProfile(new BorrowQueryWindow(context.db, context.prompter, context.session, std::move(links),
                                                      context.parent),
                                profile);
    });
    registry.add(BulkReceiptRegister::kName, [&registry](app::WindowContext& context, const app::WindowProfile& profile) -> QWidget* {
        return app::withProfile(new BulkReceiptRegister(context.db, context.prompter, context.session,
                                                   registerLinks(context, registry), context.parent),
                           profile);
    });
    // ReviewWindow is a shared class that takes its content from the description passed first. One
    // class is registered under several names, so the name comes from names::window and not from a
    // constant of the class.
    registry.add(names::window::kBulkReceiptReview, [](app::WindowContext& context, const app::WindowProfile& profile) -> QWidget* {
        return app::withProfile(new review::ReviewWindow(bulkReceiptReview(context.db, context.session), context.db,
                                                    context.prompter, context.session, context.parent),
                           profile);
    });
    // This factory and the next differ in the window class and in the code and class pair given to
    // issueLinks; keep each pair whole when editing.
    registry.add(BulkIssueRegister::kName, [&registry](app::WindowContext& context, const app::WindowProfile& profile) -> QWidget* {
        return app::withProfile(new BulkIssueRegister(context.db, context.prompter, context.session,
                                                 issueLinks(context, registry, names::batch_picker::kBulkIssueLines,
                                                            dialogs::MaterialClasses::Bulk),
                                                 context.parent),
                           profile);
    });
    registry.add(SundryIssueRegister::kName, [&registry](app::WindowContext& context, const app::WindowProfile& profile) -> QWidget* {
        return app::withProfile(new SundryIssueRegister(context.db, context.prompter, context.session,
                                                   issueLinks(context, registry, names::batch_picker::kSundryIssueLines,
                                                              dialogs::MaterialClasses::Sundry),
                                                   context.parent),
                           profile);
    });
    registry.add(SundryReceiptWindow::kName, [&registry](app::WindowContext& context, const app::WindowProfile& profile) -> QWidget* {
        return app::withProfile(new SundryReceiptWindow(context.db, context.prompter, context.session,
                                                   sundryLinks(context, registry), context.parent),
                           profile);
    });
    // FrmTh (退货管理): the same register under its second profile.
    registry.add(SundryReceiptWindow::kGoodsReturnName, [&registry](app::WindowContext& context, const app::WindowProfile& profile) -> QWidget* {
        // The printer probe stands before the register's own profile in the parameter list, so it
        // has to be written out to reach that last argument. Two profiles meet here:
        // goodsReturnProfile() shapes the register itself, while profile describes this opening
        // and is applied by withProfile.
        return app::withProfile(new SundryReceiptWindow(context.db, context.prompter, context.session,
                                                   sundryLinks(context, registry), context.parent,
                                                   common::systemHasPrinter, goodsReturnProfile()),
                           profile);
    });
    registry.add(names::window::kSundryReceiptReview, [](app::WindowContext& context, const app::WindowProfile& profile) -> QWidget* {
        return app::withProfile(new review::ReviewWindow(sundryReceiptReview(context.db, context.session), context.db,
                                                    context.prompter, context.session, context.parent),
                           profile);
    });
    registry.add(BulkReturnRegister::kName, [&registry](app::WindowContext& context, const app::WindowProfile& profile) -> QWidget* {
        return app::withProfile(new BulkReturnRegister(context.db, context.prompter, context.session,
                                                  returnLinks(context, registry), context.parent),
                           profile);
    });
    registry.add(SundryReturnRegister::kName, [&registry](app::WindowContext& context, const app::WindowProfile& profile) -> QWidget* {
        return app::withProfile(new SundryReturnRegister(context.db, context.prompter, context.session,
                                                    sundryReturnLinks(context, registry), context.parent),
                           profile);
    });
    registry.add(LossWindow::kName, [&registry](app::WindowContext& context, const app::WindowProfile& profile) -> QWidget* {
        // Without a page list (a test, the monkey) both pages are open.
        const QList<int> pages = profile.visiblePages.isEmpty() ? QList<int>{0, 1} : profile.visiblePages;
        // The pages go to the constructor because LossWindow decides from them which pages may
        // open. A profile listing only 1 grants the query page alone; an empty list has become 0
        // and 1 above, so here empty means both pages, not none.
        return app::withProfile(new LossWindow(context.db, context.prompter, context.session, lossLinks(context, registry),
                                          pages, profile.selectedPage, context.parent),
                           profile);
    });
    registry.add(TransferWindow::kName, [&registry](app::WindowContext& context, const app::WindowProfile& profile) -> QWidget* {
        return app::withProfile(new TransferWindow(context.db, context.prompter, context.session,
                                              transferLinks(context, registry), context.parent),
                           profile);
    });
    registry.add(TransferQueryWindow::kName, [&registry](app::WindowContext& context, const app::WindowProfile& profile) -> QWidget* {
        // Opened by itself the search has no transfer to fill, so the sink is null and the caller
        // code comes from the profile. Opened from findTransfers it gets a sink and
        // kForTransferWindow instead.
        return app::withProfile(new TransferQueryWindow(context.db, context.prompter, context.session,
                                                   transferQueryLinks(context, registry), profile.callerCode, nullptr,
                                                   context.parent),
                           profile);
    });
    registerBulkReceiptReportWindows(registry);
    // The loop keeps the addresses of the two specs, and the factories use them long after it
    // ends. Both functions therefore have to return references to objects that live as long as the
    // registry.
    for (const DirectDeliveryWindowSpec* spec : {&bulkDirectDeliveryWindow(), &sundryDirectDeliveryWindow()}) {
        // spec is captured by value: the pointer is copied for each factory. Captured by
        // reference, it would refer to a loop variable that no longer exists when the window is
        // opened.
        registry.add(spec->name, [&registry, spec](app::WindowContext& context, const app::WindowProfile& profile) -> QWidget* {
            // Bulk is recognised by address, not by content, which works only while
            // bulkDirectDeliveryWindow() returns the same object on each call. A copied spec would
            // count as sundry.
            const bool bulk = spec == &bulkDirectDeliveryWindow();
            return app::withProfile(new DirectDeliveryWindow(*spec, context.db, context.prompter, context.session,
                                                        directDeliveryLinks(context, registry, bulk), context.parent),
                               profile);
        });
    }
    for (const DirectDeliveryKind* kind : {&bulkDirectDeliveryKind(), &sundryDirectDeliveryKind()}) {
        // Here the kind is told by carriesTrucks rather than by address: true gives the bulk
        // review's name, false the sundry one's. The two kinds must differ in this flag, or both
        // reviews would be registered under one name.
        const QString name = kind->carriesTrucks ? names::window::kBulkDirectDeliveryReview
                                                 : names::window::kSundryDirectDeliveryReview;
        // Only the pointer is captured; the name was needed just for registering. The review
        // description is built anew at each opening, from that opening's database and session.
        registry.add(name, [kind](app::WindowContext& context, const app::WindowProfile& profile) -> QWidget* {
            return app::withProfile(new review::ReviewWindow(directDeliveryReview(*kind, context.db, context.session),
                                                        context.db, context.prompter, context.session, context.parent),
                               profile);
        });
    }
    // The report windows are registered by functions of their own, here and in the bulk receipt
    // call further up. A new group of reports needs its call added here, or its windows cannot be
    // found by name.
    registerDirectDeliveryReportWindows(registry);
    registerBulkReturnReportWindows(registry);
    registerSundryReturnReportWindows(registry);
    registerBulkIssueReportWindows(registry);
    registerSundryMovementReportWindows(registry);
}

} // namespace materials
