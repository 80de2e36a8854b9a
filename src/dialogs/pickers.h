#pragma once

#include "dialogs/document_finder_dialog.h"
#include "dialogs/material_picker_dialog.h"
#include "dialogs/pick_list_dialog.h"
#include "dialogs/return_search_dialog.h"

#include <QList>
#include <QString>
#include <QStringList>
#include <functional>
#include <optional>
#include <utility>
#include <vector>

class QWidget;

namespace app {
class WindowRegistry;
struct WindowContext;
}

// The pickers a window is given by its registration, each opened over the
// window that asks (the window passes itself):
//
//     links.pickSite = dialogs::checkListPicker(context, 83);
//     links.pickSupplier = dialogs::pickListValuePicker(context, registry, {1, QStringLiteral("供应商选取")});
//     links.pickBankAccount = dialogs::bankAccountPicker(context, registry);
//
// A pick list's 添加 opens its register through the registry.
namespace dialogs {

// 批量选取Person for a caller code: writes the ticked rows into the window.
std::function<void(QWidget& window)> checkListPicker(const app::WindowContext& context, int callerCode);
// The same over the rows the window offers: the ticked rows come back,
// written nowhere.
std::function<QList<QStringList>(QWidget& window, std::vector<QStringList> offered)>
offeredCheckListPicker(const app::WindowContext& context, int callerCode);

// 银行帐号查询 in a mode: the picked value, nothing when closed. A mode that
// fills a block of fields (供销合同's parties) writes them into the window.
std::function<std::optional<QString>(QWidget& window)> pickListValuePicker(const app::WindowContext& context,
                                                                           const app::WindowRegistry& registry,
                                                                           PickListRequest request);

// 银行帐号查询 over the bank accounts: (bank, account), nothing when closed.
std::function<std::optional<std::pair<QString, QString>>(QWidget& window)>
bankAccountPicker(const app::WindowContext& context, const app::WindowRegistry& registry);

// 批量选取New or 批量选取 for a material request over the window that asks;
// 确定 writes into that window (its line grid through request.lines), and
// 增加 opens the catalogue through the registry.
using MaterialPicker = std::function<void(QWidget& window, const MaterialPickRequest& request)>;
MaterialPicker materialPicker(const app::WindowContext& context, const app::WindowRegistry& registry);

// 单一选取 of a report's conditions: the stock rows in the user's stores,
// of `category` and `subclass` where given; 确定 writes the first ticked row
// into the window's fields by the caller code's row of the hand-back table.
std::function<void(QWidget& window)> singleMaterialPicker(const app::WindowContext& context,
                                                          const app::WindowRegistry& registry, int callerCode,
                                                          const QString& category, const QString& subclass = {});

// 原材料单据查询 over the window that asks; its search hands the rows to
// the target the window passes:
//
//     links.find = dialogs::documentFinder(context, registry);
//     ... links_.find(*this, {names::finder::kBulkReceipts, [this](const auto& rows) { showFound(rows); }});
DocumentFinder documentFinder(const app::WindowContext& context, const app::WindowRegistry& registry);

// 租赁材料查询 for a caller code over the window that asks; each search
// replaces the lines of the sink.
using ReturnSearch = std::function<void(QWidget& window, ReturnSearchSink& sink)>;
ReturnSearch returnSearch(const app::WindowContext& context, int callerCode);

} // namespace dialogs
