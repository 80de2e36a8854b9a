/*
 * Describes the sundry-return register as data and leaves its behaviour to ReturnRegister.
 * sundrySpec() fills one ReturnWindowSpec with fields, grid and messages, and the constructor
 * passes it to the base class together with sundryReturnKind(), which names the table. The grid
 * order in the spec has to agree with the Column enum in the header.
 */
#include "materials/sundry_return_window.h"

#include "materials/sundry_return_reports.h"
#include "materials/sundry_return_store.h"

namespace materials {

namespace {

using F = ReturnField;

// Built anew for each window; a member not assigned here keeps the default that ReturnWindowSpec
// gives it.
ReturnWindowSpec sundrySpec()
{
    ReturnWindowSpec s;
    s.name = SundryReturnRegister::kName;
    s.caption = SundryReturnRegister::kCaption;
    s.title = QStringLiteral("零星材料退库单");
    s.notes = {QStringLiteral("注：1、指的是内部领料退库，不是指退给供应商，而是退给库房"),
               QStringLiteral("2、如果想对一退库单进行修改删除或打印操作，则首先要通过查找功能将想要修改的入库单查找出来。")};
    s.size = {1100, 720};
    s.objectNames = {"Txt0", "Txt1", "Txt3", "Txt2", "Txt4", "Txt5", "Txt6", "Txt7", "Txt8",
                     "Cmb3", "Cmb4", "Cmb0", "Cmb1", "Cmb2", "Cmb5", "Cmb6", "Cmb7"};
    s.places = {{F::Number, "机器编号：", 0, 0},    {F::Date, "退库日期", 0, 4},
                {F::Store, "库房名称", 1, 0},       {F::Name, "品名", 1, 2},        {F::Spec, "规格", 1, 4},
                {F::Unit, "单位", 2, 0},            {F::Quantity, "数量", 2, 2},    {F::Price, "单价", 2, 4},
                {F::Amount, "金额", 3, 0},          {F::Site, "工地名称", 3, 2},    {F::Department, "领料部门", 3, 4},
                {F::Person, "退库人", 4, 0},        {F::Maker, "制单人", 4, 2},     {F::Stage, "分部工程或工程进度", 4, 4},
                {F::Remark, "备注：", 5, 0, 5}};
    // The sub-class travels with the line unseen; there is no second quantity.
    s.hidden = {F::Subclass, F::SecondQuantity};
    // The row number has no field, so this list has 16 entries against 17 headers and widths, and
    // field i stands under header i + 1. Quantity, at index 4, comes under headers[5] 数量 with
    // widths[5] = 1400 and is kColQuantity = 5. A column added or moved must change in these three
    // lists and in the enum.
    s.gridColumns = {F::Number, F::Date,  F::Name,       F::Spec, F::Quantity, F::Person, F::Maker,
                     F::Stage,  F::Remark, F::Site,      F::Department, F::Unit, F::Subclass, F::Store,
                     F::Price,  F::Amount};
    // The grid may caption a field differently from the form: Person is 退库人 there and 领料人 here.
    s.headers = {"序号", "编号", "日期", "品名", "规格", "数量", "领料人", "制单人", "工程进度", "备注",
                 "工地名称", "退库部门", "单位", "二级类别", "库房名称", "单价", "金额"};
    s.widths = {1000, 1300, 1400, 1000, 1000, 1400, 1400, 1300, 1300, 1300, 1500, 2000, 1500, 1000, 1500, 1500, 1500};
    // The next line starts afresh, store and site included; the sub-class
    // and the price stay.
    s.clearedOnNextLine = {F::Number, F::Date, F::Quantity, F::Maker, F::Remark, F::Site, F::Department,
                           F::Name,   F::Spec, F::Stage,    F::Person, F::Unit,  F::Store};
    s.pickedOnStart = F::Store;
    s.storeButton = "Cmdkf";
    s.amountTyped = true;
    s.exportButton = true;
    s.askContinue = SundryReturnRegister::kAskContinue;
    s.chooseSiteAndDepartment = QStringLiteral("请选择工地名称和领料部门");
    s.unknownStoreOnLoad = SundryReturnRegister::kUnknownStoreOnLoad;
    s.quantityNeedsMaterial = SundryReturnRegister::kQuantityNeedsMaterial;
    s.voucher = sundryReturnVoucher();
    return s;
}

} // namespace

SundryReturnRegister::SundryReturnRegister(platform::Db& db, platform::Prompter& prompter,
                                           const common::Session& session, ReturnLinks links, QWidget* parent,
                                           common::PrinterProbe printerProbe)
    : ReturnRegister(sundrySpec(), sundryReturnKind(), db, prompter, session, std::move(links), parent,
                     std::move(printerProbe))
{
}

} // namespace materials
