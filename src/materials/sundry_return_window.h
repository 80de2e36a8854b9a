#pragma once

#include "common/names.h"
#include "materials/return_window.h"

namespace materials {

// 零星材料退库登记: sundry material a site department drew comes back into
// a store; the return register over 零星材料退库表, with the grid's export.
class SundryReturnRegister : public ReturnRegister {
    Q_OBJECT
public:
    SundryReturnRegister(platform::Db& db, platform::Prompter& prompter, const common::Session& session,
                         ReturnLinks links = {}, QWidget* parent = nullptr,
                         common::PrinterProbe printerProbe = common::systemHasPrinter);

    static inline const QString kName = names::window::kSundryReturns;
    static inline const QString kCaption = QStringLiteral("零星材料退库登记");
    static inline const QString kAskContinue = QStringLiteral("是否继续添加？");
    static inline const QString kQuantityNeedsMaterial = QStringLiteral("出库物资的品名和规格不能为空！");
    static inline const QString kUnknownStoreOnLoad = QStringLiteral("该库房名称不存在,或已被删除！");

    // Grid columns (0 the row number).
    enum Column {
        kColRow = 0, kColNumber, kColDate, kColName, kColSpec, kColQuantity, kColPerson, kColMaker, kColStage,
        kColRemark, kColSite, kColDepartment, kColUnit, kColSubclass, kColStore, kColPrice, kColAmount,
        kColumnCount
    };
};

} // namespace materials
