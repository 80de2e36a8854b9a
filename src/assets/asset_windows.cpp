/*
 * Registers two window factories under their names, so that the registry can build each window
 * when it is asked for. The asset window is handed its pickers as callbacks in AssetLinks and so
 * takes no registry itself. The report is a common ReportFrame driven by the declaration from
 * detailReport, so its filters, columns and messages are changed there. Both windows get the
 * caller's profile after construction.
 */
#include "assets/asset_windows.h"

#include "assets/fixed_asset_window.h"
#include "common/names.h"
#include "dialogs/pickers.h"
#include "ui/report_frame.h"
#include "ui/window_registry.h"

namespace assets {

namespace {

// 固定资产报表: the purchases of the user's sites by supplier of machinery,
// site, asset name and purchase dates (today at opening).
common::ReportDeclaration detailReport()
{
    using common::ReportBox;
    common::ReportDeclaration d;
    d.name = names::window::kFixedAssetReport;
    d.title = QStringLiteral("固定资产明细报表");
    static const common::ReportBoxRow boxes[] = {
        {"Cmbgys", "供应商名称", "供应商名称", ReportBox::List::AtOpen,
         "SELECT 供应商名称 FROM 原材料供应商 WHERE 类别 LIKE '__1__' ORDER BY 编号"},
        {"CmbGd", "工地名称", "工地名称", ReportBox::List::Sites, ""},
        {"Cmbmc", "资产名称", "资产名称", ReportBox::List::AtOpen,
         "SELECT DISTINCT 资产名称 FROM 固定资产管理表 WHERE 资产名称 IS NOT NULL ORDER BY 资产名称"},
    };
    d.boxes = common::reportBoxes(boxes);
    d.layouts = {{QStringLiteral("固定资产明细"), QStringLiteral("gdzcmx"), QString()}};
    d.source.select = QStringLiteral("SELECT 编号, 日期, 票据号码, 供应商名称, 资产名称, 规格, 单位, 数量, 单价, 金额, "
                                     "已提折旧, 备注, 状态, 工地名称 FROM 固定资产管理表");
    // 编号 breaks ties between purchases of the same day, so their order is stable.
    d.source.order = QStringLiteral("日期, 编号");
    d.source.emptyIsNothingFound = true;
    d.nothingFoundMessage = QStringLiteral("没有符合条件的数据！！");
    return d;
}

AssetLinks assetLinks(const app::WindowContext& context, const app::WindowRegistry& registry)
{
    AssetLinks links;
    // The context is copied into the callback because the window may call it long after the
    // factory, whose reference parameter it came from, has returned.
    links.pickSite = [context](QWidget& window, int code) { dialogs::checkListPicker(context, code)(window); };
    links.pickBankAccount = dialogs::bankAccountPicker(context, registry);
    return links;
}

} // namespace

void registerAssetWindows(app::WindowRegistry& registry)
{
    // The registry is held by reference for bankAccountPicker, so it must outlive this factory.
    registry.add(names::window::kFixedAssets, [&registry](app::WindowContext& context, const app::WindowProfile& profile) {
        auto* window = new FixedAssetWindow(context.db, context.prompter, context.session, assetLinks(context, registry),
                                            context.parent);
        window->applyProfile(profile);
        return window;
    });
    registry.add(names::window::kFixedAssetReport, [](app::WindowContext& context, const app::WindowProfile& profile) {
        return app::withProfile(
            new common::ReportFrame(detailReport(), context.db, context.prompter, context.session, context.parent),
            profile);
    });
}

} // namespace assets
