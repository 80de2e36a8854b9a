/*
 * Builds the configuration of the window in which direct deliveries of one kind are reviewed. The
 * kind supplies titles, columns and quantity for the general receipt configuration, which is then
 * tied to a DirectDeliveryStore of the same kind. After that the result is adjusted with the
 * recipient boxes, the messages and the sheet template.
 */
#include "materials/direct_delivery_review_window.h"

#include "common/names.h"
#include "materials/direct_delivery_store.h"
#include "materials/receipt_review_window.h"

#include <algorithm>
#include <memory>

namespace materials {

review::ReviewWindowConfig directDeliveryReview(const DirectDeliveryKind& kind, platform::Db& db,
                                                const common::Session& session)
{
    // Only the bulk kind sets carriesTrucks, so the flag serves here as the test for bulk in
    // general, also for titles and template.
    const bool bulk = kind.carriesTrucks;
    const QString title = bulk ? QStringLiteral("大材直进直出单") : QStringLiteral("零星材料直进直出单");
    const ReceiptReviewSpec spec{
        .name = bulk ? names::window::kBulkDirectDeliveryReview : names::window::kSundryDirectDeliveryReview,
        .caption = bulk ? QStringLiteral("大材直进直出审核管理") : QStringLiteral("零星材料直进直出审核管理"),
        .kind = kind.reviewKind,
        .documentTitle = title,
        .sheetTitle = title,
        .sourceNumberColumn = kind.headerColumns.sourceNumber,
        .buyerColumn = kind.headerColumns.buyer,
        .quantityColumn = kind.quantityColumn,
        // The sundry window's notes say 审核单据, without 的.
        .listNotes = bulk ? QStringList()
                          : QStringList{QStringLiteral("注：待审核显示本用户有权限审核单据"),
                                        QStringLiteral("注：已审核显示由本用户所审核单据")},
    };
    review::ReviewWindowConfig c = reviewedBy(receiptReview(spec), std::make_shared<DirectDeliveryStore>(db, session, kind));
    // Who received the goods stands under the lines, before the remark.
    const auto beforeMaker = std::find_if(c.boxes.begin(), c.boxes.end(),
                                          [](const review::ReviewBox& box) { return box.objectName == QStringLiteral("Txt17"); });
    // Without a Txt17 box the search yields end() and the three boxes go to the end of the list.
    // The insert may move the elements, so beforeMaker must not be used after it.
    c.boxes.insert(beforeMaker, {{QStringLiteral("Txt13"), QStringLiteral("领料部门："), QStringLiteral("施工单位")},
                                 {QStringLiteral("Txt14"), QStringLiteral("领料人："), QStringLiteral("领料人")},
                                 {QStringLiteral("Txt15"), QStringLiteral("分部工程或工程进度："), QStringLiteral("进度标志")}});
    c.chooseDocument = QStringLiteral("编号不能为空，请选择您要审核的直进直出单！");
    // 反审核 with nothing shown says what to choose rather than nothing.
    c.undoWithoutDocument = review::ReviewWindowConfig::UndoWithoutDocument::TellChoose;
    // The same template names stand in the two vouchers of the reports; a renamed template has to
    // be changed in both places.
    c.sheetTemplate = bulk ? QStringLiteral("rkdDczjzc") : QStringLiteral("rkdlxzjzc");
    return c;
}

} // namespace materials
