/*
 * Registers the supplier windows and hands them, as std::function links, the pickers, printers and
 * other windows they open. registerSupplierWindows stores a factory under each window name; the
 * factory runs when that window is opened and builds its links from the context it is given then.
 * The settlement query is the shared step: settlementPicker runs it modally for the supplier,
 * payment and settlement windows, and its own links lead on to the settlement windows. Closures
 * that open windows later hold a copy of the context but a reference to the registry, so the
 * registry has to outlive the windows built here.
 */
#include "suppliers/supplier_windows.h"

#include "common/messages.h"
#include "common/names.h"
#include "common/read_or.h"
#include "dialogs/pickers.h"
#include "platform/prompter.h"
#include "review/review_window.h"
#include "suppliers/settlement_form.h"
#include "suppliers/settlement_review_window.h"
#include "suppliers/settlement_window.h"
#include "suppliers/supplier_payment_review_window.h"
#include "suppliers/supplier_payment_window.h"
#include "suppliers/supplier_reports.h"
#include "suppliers/supplier_window.h"
#include "ui/printing.h"
#include "ui/report_frame.h"
#include "ui/voucher_print.h"
#include "ui/window_registry.h"

#include <QComboBox>

namespace suppliers {

namespace {

namespace M = names::settle_query_mode;

// Copies the context into the function it returns, because that function runs later from inside a
// window, when the reference passed here may no longer be valid.
std::function<void(const QString&, const QString&)> printer(const app::WindowContext& context)
{
    return [context](const QString& workTable, const QString& reportFile) {
        common::PrintRequest request;
        request.workTable = workTable;
        request.reportFile = reportFile;
        // The settlement voucher's 打印人: whoever prints it.
        request.formulas.insert(QStringLiteral("JbPerson"), context.session.personName);
        common::PrintDocumentReport(context.db, context.prompter, request);
    };
}


// The supplier window deals with both payments and settlements, so it gets a site check list for
// each, and its settlement picker is passed through whole: the window names the mode and caller
// itself at each pick.
SupplierLinks supplierLinks(const app::WindowContext& context, const app::WindowRegistry& registry)
{
    SupplierLinks links;
    links.pickSupplier = dialogs::pickListValuePicker(
        context, registry, dialogs::PickListRequest{names::pick_list::kAllSuppliers, QStringLiteral("供应商选取")});
    links.pickPaymentSite = dialogs::checkListPicker(context, names::check_list::kSupplierPaymentSite);
    links.pickSettlementSite = dialogs::checkListPicker(context, names::check_list::kSupplierSettlementSite);
    links.pickBankAccount = dialogs::bankAccountPicker(context, registry);
    // The material category is known only when the window asks, so the picker is built at that
    // moment and run at once on the asking window, unlike the other pickers, which are built once
    // here.
    links.pickMaterial = [context, &registry](QWidget& window, const QString& category) {
        dialogs::singleMaterialPicker(context, registry, names::batch_picker::kSupplierPrices, category)(window);
    };
    links.print = printer(context);
    links.printVoucher = paymentVoucherPrinter(context);
    links.pickSettlement = settlementPicker(context, registry);
    return links;
}

SupplierPaymentLinks paymentLinks(const app::WindowContext& context, const app::WindowRegistry& registry)
{
    SupplierPaymentLinks links;
    links.pickSupplier = dialogs::pickListValuePicker(
        context, registry, dialogs::PickListRequest{names::pick_list::kAllSuppliers, QStringLiteral("供应商选取")});
    links.pickSite = dialogs::checkListPicker(context, names::check_list::kSupplierPaymentSite);
    links.pickBankAccount = dialogs::bankAccountPicker(context, registry);
    // Fixes the mode to the supplier payment one, so the payment window supplies just its caller,
    // and cuts the result down to the number of the settlement to pay. A query closed without a
    // pick gives nullopt, not an empty number.
    links.pickSettlement = [pick = settlementPicker(context, registry)](QWidget& window,
                                                                      const PaymentCaller& caller) -> std::optional<QString> {
        if (const std::optional<PickedSettlement> picked = pick(window, M::kSupplierPayment, caller))
            return picked->toPay.number;
        return std::nullopt;
    };
    links.printVoucher = paymentVoucherPrinter(context);
    return links;
}

// Built in one place for two uses: the registry's factory, and the query window when it opens a
// listed row. The window comes back not yet shown, and without a parent to own it the caller has
// to delete it.
SupplierSettlementWindow* settlementWindow(const app::WindowContext& context, const app::WindowRegistry& registry,
                                           QWidget* parent)
{
    SettlementWindowLinks links;
    links.pickSupplier = dialogs::pickListValuePicker(
        context, registry, dialogs::PickListRequest{names::pick_list::kAllSuppliers, QStringLiteral("供应商选取")});
    links.pickSite = dialogs::checkListPicker(context, names::check_list::kSupplierSettlementSite);
    links.pickBankAccount = dialogs::bankAccountPicker(context, registry);
    // Passes an empty caller, as there is no payment here to name a supplier or contract, and
    // returns the listed row itself where the payment window takes the number to pay.
    links.querySettlement = [pick = settlementPicker(context, registry)](QWidget& window) -> std::optional<ListedSettlement> {
        if (const std::optional<PickedSettlement> picked = pick(window, M::kSettlementWindow, {}))
            return picked->row;
        return std::nullopt;
    };
    links.print = printer(context);
    return new SupplierSettlementWindow(context.db, context.prompter, context.session, std::move(links), parent);
}

// This window can open a settlement window, which can in turn open this one. The circle does no
// harm because each side builds the other inside a link, when the user asks; building the other
// window directly here would recurse without end.
SettlementQueryWindow* queryWindow(const app::WindowContext& context, const app::WindowRegistry& registry, int mode,
                                   const PaymentCaller& caller, QWidget* parent)
{
    SettlementQueryLinks links;
    links.pickSite = dialogs::checkListPicker(context, names::check_list::kSettlementQuerySite);
    links.print = printer(context);
    links.openInSettlementWindow = [context, &registry](const ListedSettlement& row) {
        // The row is loaded before the dialog runs, since runDialog returns when the window is
        // closed. The unique_ptr then deletes the window, which also takes it off its Qt parent,
        // so it is not deleted twice or kept until the parent goes.
        std::unique_ptr<SupplierSettlementWindow> window(settlementWindow(context, registry, context.parent));
        window->load(row);
        context.prompter.runDialog(*window);
    };
    // The purchase-contract settlement window is purchasing's: it is built
    // through the registry and shown with the row, as the review centre does.
    links.openInContractSettlementWindow = [shown = context, &registry](const ListedSettlement& row) mutable {
        std::unique_ptr<QWidget> window(registry.create(names::window::kPurchaseContractSettlements, shown));
        // The registry returns a plain QWidget, so the cast finds the form that can load a row. If
        // the widget is of another type nothing is shown, and the unique_ptr still frees it.
        if (auto* form = dynamic_cast<SettlementForm*>(window.get())) {
            form->load(row);
            shown.prompter.runDialog(*form);
        }
    };
    return new SettlementQueryWindow(context.db, context.prompter, context.session, std::move(links), mode, caller,
                                     parent);
}

common::ReportDeclaration settlementReport(const app::WindowContext& context, const app::WindowRegistry& registry)
{
    using common::ReportBox;
    common::ReportDeclaration d;
    d.name = names::window::kSupplierSettlementReport;
    d.title = QStringLiteral("供应商结算明细报表");
    // The outer lambda borrows context and registry by reference but is used just within this
    // function; what it returns owns its pick, so the boxes can keep it after the function ends. A
    // pick that gives nothing empties the box.
    const auto picker = [&](int mode) {
        return [pick = dialogs::pickListValuePicker(context, registry,
                                                    dialogs::PickListRequest{mode, QStringLiteral("供应商选取")})](
                   QWidget& window, QComboBox& box) { box.setEditText(pick(window).value_or(QString())); };
    };
    const auto box = [](const char* name, const char* caption, const char* column) {
        ReportBox b;
        b.objectName = QString::fromUtf8(name);
        b.caption = QString::fromUtf8(caption);
        b.column = QString::fromUtf8(column);
        return b;
    };
    ReportBox supplier = box("Cmbgys", "供应商名称", "姓名");
    supplier.pickerName = QStringLiteral("CmdGys");
    supplier.pick = picker(names::pick_list::kBulkSuppliers);
    ReportBox site = box("Cmbgd", "工地名称", "工地名称");
    site.pickerName = QStringLiteral("cmdgd");
    site.pick = picker(names::pick_list::kSites);
    ReportBox contract = box("CmbHt", "合同编号", "合同编号");
    contract.list = ReportBox::List::OnFocus;
    // Each box is passed twice: first to see whether it is empty, which lifts its condition, then
    // to compare. With supplier A chosen and no site, the first condition leaves A's contracts and
    // the second lets them all through. The CAST gives a type to a parameter that has no column
    // beside it.
    contract.listSql = QStringLiteral("SELECT 编号 FROM 供销合同表 WHERE (CAST(? AS VARCHAR(50)) = '' OR 乙方 = ?) "
                                      "AND (CAST(? AS VARCHAR(50)) = '' OR 工地名称 = ?) AND%1 ORDER BY 编号");
    // Follows the order of the question marks, two for the supplier and two for the site, by the
    // object names given to the boxes above; renaming a box means changing it here too.
    // kSitesParams stays last, as %1 comes after those four.
    contract.listParams = {QStringLiteral("Cmbgys"), QStringLiteral("Cmbgys"), QStringLiteral("Cmbgd"),
                           QStringLiteral("Cmbgd"), common::kSitesParams};
    d.boxes = {supplier, site, contract};
    d.layouts = {{QString(), QStringLiteral("gysjsmx"), QString()}};
    d.source.select = QStringLiteral("SELECT 编号, 姓名, 入库未付款金额, 已付款金额, 结算金额, 付款方式, 银行, 银行帐号, 结算日期, "
                                     "工地名称, 付款标志, 开始日期, 结束日期, 合同编号 FROM 供应商结算表");
    d.source.condition = QStringLiteral("状态 = 1");
    d.source.dateColumn = QStringLiteral("结算日期");
    // The number settles the order within one date, so settlements of the same day do not come out
    // in arbitrary order.
    d.source.order = QStringLiteral("结算日期, 编号");
    d.source.emptyIsNothingFound = true;
    d.nothingFoundMessage = QStringLiteral("没有符合条件的数据！！");
    d.nothingFoundIcon = platform::MessageIcon::Information;
    return d;
}

} // namespace

VoucherPrint paymentVoucherPrinter(const app::WindowContext& context)
{
    // The VoucherPrinter is made once, in the capture, so what it remembers, such as the paper
    // chosen last, carries over from one voucher to the next. Made inside the body it would start
    // afresh at each print.
    return [context, printer = common::VoucherPrinter(context.db, context.prompter)](
               QWidget& window, const QString& number, const common::ReportOutput& output) {
        // Refers to number, an argument of this call, so it has to be run before print returns and
        // must not be stored.
        const auto fill = [&] { return fillPaymentVoucherTable(context.db, context.session, number); };
        printer.print(window, fill,
                      {QStringLiteral("fkd"), {{QStringLiteral("JbPerson"), context.session.personName}}, true, output});
    };
}

SettlementPicker settlementPicker(const app::WindowContext& context, const app::WindowRegistry& registry)
{
    return [context, &registry](QWidget& window, int mode, const PaymentCaller& caller) -> std::optional<PickedSettlement> {
        // A new query window is made for each pick, with the asking window as its parent, so
        // nothing carries over from an earlier pick. The result is taken from picked() before the
        // unique_ptr deletes the window.
        std::unique_ptr<SettlementQueryWindow> query(queryWindow(context, registry, mode, caller, &window));
        context.prompter.runDialog(*query);
        return query->picked();
    };
}

void registerSupplierWindows(app::WindowRegistry& registry)
{
    registry.add(names::window::kSuppliers, [&registry](app::WindowContext& context, const app::WindowProfile& profile) {
        auto* window = new SupplierWindow(context.db, context.prompter, context.session,
                                          supplierLinks(context, registry), context.parent);
        window->applyProfile(profile);
        return window;
    });
    registry.add(names::window::kSupplierPayments, [&registry](app::WindowContext& context, const app::WindowProfile& profile) {
        return app::withProfile(new SupplierPaymentWindow(context.db, context.prompter, context.session,
                                                     paymentLinks(context, registry), context.parent),
                           profile);
    });
    // Both review levels are registered from the same supplierPaymentReview; the two names tell
    // them apart.
    review::registerReviewLevels(registry, names::window::kSupplierPaymentReview1,
                                 names::window::kSupplierPaymentReview2, supplierPaymentReview);
    registry.add(names::window::kSupplierSettlements,
                 [&registry](app::WindowContext& context, const app::WindowProfile& profile) -> QWidget* {
                     return app::withProfile(settlementWindow(context, registry, context.parent), profile);
                 });
    // Opened by name only by the review centre, with its mode.
    registry.add(names::window::kSettlementQuery,
                 [&registry](app::WindowContext& context, const app::WindowProfile& profile) -> QWidget* {
                     // The mode arrives in the profile's callerCode, and the empty caller means no
                     // supplier or contract is named. Picks made through settlementPicker do not
                     // come this way: they build the window directly with their own mode and
                     // caller.
                     return app::withProfile(queryWindow(context, registry, profile.callerCode, {}, context.parent), profile);
                 });
    registry.add(names::window::kSupplierSettlementReport,
                 [&registry](app::WindowContext& context, const app::WindowProfile& profile) -> QWidget* {
                     return app::withProfile(new common::ReportFrame(settlementReport(context, registry), context.db,
                                                                context.prompter, context.session, context.parent),
                                        profile);
                 });
    review::registerReviewLevels(registry, names::window::kSupplierSettlementReview1,
                                 names::window::kSupplierSettlementReview2, settlementReview);
}

} // namespace suppliers
