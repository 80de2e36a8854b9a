#pragma once

#include "common/names.h"
#include "materials/return_window.h"

namespace materials {

using BulkReturnLinks = ReturnLinks;

// 建材退库登记: bulk material a site department drew comes back into a
// store; the return register over 材料退库表.
class BulkReturnRegister : public ReturnRegister {
    Q_OBJECT
public:
    BulkReturnRegister(platform::Db& db, platform::Prompter& prompter, const common::Session& session,
                       BulkReturnLinks links = {}, QWidget* parent = nullptr,
                       common::PrinterProbe printerProbe = common::systemHasPrinter);

    static inline const QString kName = names::window::kBulkReturns;
    static inline const QString kCaption = QStringLiteral("大材退库登记");
    static inline const QString kAskContinue = QStringLiteral("是否继续添加?");

    // Grid columns (0 the row number).
    enum Column {
        kColRow = 0, kColNumber, kColDate, kColSite, kColDepartment, kColName, kColSpec, kColSecondQuantity,
        kColQuantity, kColStage, kColPerson, kColRemark, kColUnit, kColSubclass, kColStore, kColPrice, kColAmount,
        kColumnCount
    };
};

} // namespace materials
