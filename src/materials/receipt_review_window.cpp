/*
 * Builds the review window configuration shared by the receipt kinds: boxes, line columns and
 * sheet are fixed here, while titles and the differing column names come from the spec. The
 * decision callbacks are not assigned here; reviewedBy adds them.
 */
#include "materials/receipt_review_window.h"

namespace materials {

review::ReviewWindowConfig receiptReview(const ReceiptReviewSpec& spec)
{
    using Box = review::ReviewBox;
    review::ReviewWindowConfig c;
    c.name = spec.name;
    c.caption = spec.caption;
    c.kind = review::kindNamed(spec.kind);
    c.documentTitle = spec.documentTitle;
    // An empty list means the usual notes: the config keeps its defaults, which an unconditional
    // assignment would wipe out.
    if (!spec.listNotes.isEmpty())
        c.listNotes = spec.listNotes;
    // Header values repeat on each row of a receipt, but 金额 differs by line, so its box shows a
    // total.
    c.boxes = {
        {"Txt0", "原始单号：", spec.sourceNumberColumn}, {"Txt1", "单据编号：", "编号"},       {"Txt2", "工地名称：", "工地名称"},
        {"Txt3", "采购计划编号：", "计划编号"},     {"Txt4", "入库日期：", "日期"},       {"Txt5", "供应商名称：", "姓名"},
        {"Txt6", "供销合同：", "合同编号"},         {"Txt7", "付款标志：", "付款标志"},   {"Txt8", "银行：", "银行"},
        {"Txt9", "银行帐号：", "银行帐号"},         {"Txt10", "付款方式：", "付款方式"},
        {"Txt11", "采购经办人：", spec.buyerColumn},
        {"Txt12", "金额合计：", "金额", Box::Show::Total},
        {"Txt17", "制单人", "制单人"},
        {"Txt16", "备注：", "备注", Box::Show::Value, true},
    };
    // 序号 names no stored column; the quantity's name varies between receipt tables, so the spec
    // supplies it.
    c.lineColumns = {
        {"序号", 600},
        {"二级类别", 1400, "类别2"},
        {"品名", 1500, "品名"},
        {"规格", 600, "规格"},
        {"单位", 1000, "单位", "无"},
        {"数量", 1200, spec.quantityColumn, "0"},
        {"单价(元)", 1400, "单价", "0"},
        {"金额(元)", 1000, "金额", "0"},
        {"库房", 1000, "库房名称"},
    };
    c.chooseDocument = kChooseReceiptToReview;
    // 反审核 with nothing shown says what to choose rather than nothing.
    c.undoWithoutDocument = review::ReviewWindowConfig::UndoWithoutDocument::TellChoose;
    c.sheetTemplate = QStringLiteral("rksh");
    c.sheetTitle = spec.sheetTitle;
    return c;
}

} // namespace materials
