#include "materials/bulk_return_window.h"

#include "materials/bulk_return_reports.h"
#include "materials/bulk_return_store.h"

namespace materials {

namespace {

using F = ReturnField;

ReturnWindowSpec bulkSpec()
{
    ReturnWindowSpec s;
    s.name = BulkReturnRegister::kName;
    s.caption = BulkReturnRegister::kCaption;
    s.title = QStringLiteral("大材退库单");
    s.notes = {QStringLiteral("注：指的是内部领料退库，不是指退给供应商，而是退给库房")};
    s.size = {1100, 720};
    s.objectNames = {"Txt0", "Txt1", "Txt2", "Txt3", "", "Txt4", "Txt5", "Txt6", "Txt7",
                     "Cmb0", "Cmb1", "Cmb2", "Cmb3", "Cmb4", "Cmb5", "Cmb6", "Cmb7"};
    s.places = {{F::Number, "机器编号：", 0, 0}, {F::Date, "发生日期：", 0, 2},   {F::Site, "工地名称", 0, 4},
                {F::Department, "领料部门", 1, 0}, {F::Store, "库房名称", 1, 2},  {F::Name, "品名", 1, 4},
                {F::Spec, "规格", 2, 0},          {F::Unit, "单位", 2, 2},       {F::Quantity, "总量", 2, 4},
                {F::Stage, "分部工程或工程进度", 3, 0}, {F::Person, "退库人", 3, 2}, {F::Price, "单价", 3, 4},
                {F::Remark, "备注：", 4, 0, 3},   {F::Amount, "金额", 4, 4}};
    // 数量 and 二级类别 travel with the line unseen; bulk returns keep no maker.
    s.hidden = {F::SecondQuantity, F::Subclass, F::Maker};
    s.gridColumns = {F::Number, F::Date,   F::Site,     F::Department, F::Name,  F::Spec,
                     F::SecondQuantity,    F::Quantity, F::Stage,      F::Person, F::Remark,
                     F::Unit,   F::Subclass, F::Store,  F::Price,      F::Amount};
    s.headers = {"序号", "编号", "发生日期", "工地名称", "退库部门", "品名", "规格", "数量", "总量",
                 "工程进度", "提货人", "备注", "单位", "二级类别", "库房名称", "单价", "金额"};
    s.widths = {1000, 1300, 1400, 1000, 1000, 1400, 1400, 1300, 1300, 1300, 1300, 2500, 1500, 1000, 1500, 1500, 1500};
    // The next line keeps the occasion and the store.
    s.clearedOnNextLine = {F::SecondQuantity, F::Quantity, F::Remark, F::Subclass, F::Price, F::Amount, F::Name, F::Spec};
    s.pickedOnStart = F::Site;
    s.storeButton = "Cmbkf";
    s.cancelFreesSite = true;
    s.askContinue = BulkReturnRegister::kAskContinue;
    s.chooseSiteAndDepartment = QStringLiteral("请选择工地名称和退库部门！");
    s.unknownStoreOnLoad = ReturnRegister::kUnknownStore;
    s.voucher = bulkReturnVoucher();
    return s;
}

} // namespace

BulkReturnRegister::BulkReturnRegister(platform::Db& db, platform::Prompter& prompter, const common::Session& session,
                                       BulkReturnLinks links, QWidget* parent, common::PrinterProbe printerProbe)
    : ReturnRegister(bulkSpec(), bulkReturnKind(), db, prompter, session, std::move(links), parent,
                     std::move(printerProbe))
{
}

} // namespace materials
