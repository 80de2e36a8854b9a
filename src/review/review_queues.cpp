/*
 * Collects what waits for a user in the review centre: his own rejected documents, documents to
 * review at either level and records to archive. A fixed table of queues is built once, and each
 * entry is turned into a parameterised SELECT narrowed to the user's sites. The statements of the
 * granted queues are joined into one UNION ALL whose first column is the queue's index, and that
 * index leads each row back to its label. If the joined query throws and the connection can still
 * be used, the same statements are run one by one.
 */
#include "review/review_queues.h"

#include "common/names.h"
#include "common/session.h"
#include "platform/db/db.h"
#include "common/read_or.h"


namespace review {

namespace {

const QString kNumber = QStringLiteral("编号");
const QString kContractNumber = QStringLiteral("合同编号");
const QString kWageNumber = QStringLiteral("工资编号");
const QString kSerial = QStringLiteral("机器编号");
// A NULL 合同编号 makes this comparison NULL, so WHERE drops the row; the condition below names NULL
// outright. A row of a table read by both kinds, such as 供应商帐目明细, therefore falls under exactly
// one of the two.
const QString kWithContract = QStringLiteral("合同编号 <> ''");
// The parentheses are needed because queueStatement() joins its conditions with AND, which binds
// tighter than OR. Without them a row with an empty 合同编号 would match whatever its review state,
// and one with NULL whatever its maker or site.
const QString kWithoutContract = QStringLiteral("(合同编号 IS NULL OR 合同编号 = '')");

// `second` is the column shown as the remark, `maker` the one compared with the user's name. They
// differ where one number covers several documents: queue 63 shows 机器编号 to tell a contract's
// payments apart, but filters by 制单人. bothSets needs a table that has 审核状态2, since the condition
// then names that column.
ReviewQueue rejected(int position, const char* label, const char* table, const QString& number,
                     const char* second, const char* maker, bool bothSets, QString further = {})
{
    ReviewQueue q;
    q.position = position;
    q.label = QString::fromUtf8(label);
    q.type = QueueType::Rejected;
    q.table = QString::fromUtf8(table);
    q.numberColumn = number;
    q.secondColumn = QString::fromUtf8(second);
    q.makerColumn = QString::fromUtf8(maker);
    q.bothSets = bothSets;
    q.further = std::move(further);
    return q;
}

// The maker and second columns stay empty, so queueStatement() neither filters by maker nor
// selects a second column, and the row's remark stays empty.
ReviewQueue level(int position, QueueType type, const char* label, const char* table, const QString& number,
                  QString further = {})
{
    ReviewQueue q;
    q.position = position;
    q.label = QString::fromUtf8(label);
    q.type = type;
    q.table = QString::fromUtf8(table);
    q.numberColumn = number;
    q.further = std::move(further);
    return q;
}

ReviewQueue archive(int position, const char* label, const char* table)
{
    ReviewQueue q = level(position, QueueType::Archive, label, table, kNumber);
    return q;
}

// The state is looked up in 采购计划审核表, while number, maker and site still come from the queue's own
// table. That table holds a row per line, so its numbers have to be made distinct as well.
ReviewQueue planReview(ReviewQueue q)
{
    q.planReview = true;
    q.lineTable = true;
    return q;
}

ReviewQueue lines(ReviewQueue q)
{
    q.lineTable = true;
    return q;
}

// Takes a copy and returns it changed, as the other wrappers do, so that calls can nest inside the
// list below.
ReviewQueue opens(ReviewQueue q, const QString& window)
{
    q.window = window;
    return q;
}

// Makes queueStatement() filter by the session's projectScope() instead of its siteScope(); the
// three queues on 合同表 (17, 124, 125) use it.
ReviewQueue projectScope(ReviewQueue q)
{
    q.projectScope = true;
    return q;
}

// Entries must stay in ascending order of position: nothing sorts them later, and their order here
// is the order of the centre's list. The position is also the number hasFunction() tests, so
// changing it changes who sees the queue. One table may feed several queues as long as their
// conditions keep the rows apart: 供应商帐目明细 serves 135 with a contract number and 139 without.
std::vector<ReviewQueue> buildQueues()
{
    using T = QueueType;
    namespace W = names::window;
    const QueueType L1 = T::Level1;
    const QueueType L2 = T::Level2;
    return {
        projectScope(rejected(17, "总(分)包合同审核未通过", "合同表", kNumber, "制单人", "制单人", true)),
        rejected(18, "总(分)包合同变更审核未通过", "合同变更表", kContractNumber, "机器编号", "项目经理", false),
        rejected(19, "总(分)包合同索赔审核未通过", "合同索赔表", kContractNumber, "机器编号", "项目经理", false),
        rejected(20, "总(分)包合同奖励审核未通过", "合同奖励表", kContractNumber, "机器编号", "项目经理", false),
        rejected(25, "供销(采购)合同审核未通过", "供销合同表", kNumber, "制单人", "制单人", true),
        // Plans and budgets are gated by their registration functions.
        planReview(rejected(27, "采购计划审核未通过", "采购计划表", kNumber, "计划人", "计划人", true)),
        planReview(rejected(30, "材料预算审核未通过", "材料预算表", kNumber, "预算人", "预算人", true)),
        lines(rejected(32, "大材入库审核未通过", "材料入库表", kNumber, "制单人", "制单人", false)),
        lines(rejected(35, "零星材料入库审核未通过", "零星材料入库表", kNumber, "制单人", "制单人", false)),
        lines(rejected(38, "大材直进直出审核未通过", "大材直进直出表", kNumber, "制单人", "制单人", false)),
        lines(rejected(39, "零星材料直进直出审核未通过", "零星材料直进直出表", kNumber, "制单人", "制单人", false)),
        rejected(56, "收款审核未通过", "入帐表", kNumber, "制单人", "制单人", true),
        rejected(57, "员工工资审核未通过", "工资表", kWageNumber, "经办人", "经办人", true),
        rejected(58, "员工工资结算审核未通过", "员工工资结算表", kNumber, "经办人", "经办人", true),
        rejected(59, "供应商(无合同)付款审核未通过", "供应商帐目明细", kWageNumber, "经办人", "经办人", true, kWithoutContract),
        rejected(60, "供应商(无合同)结算审核未通过", "供应商结算表", kNumber, "经办人", "经办人", true, kWithoutContract),
        rejected(61, "供销(采购)合同付款审核未通过", "供应商帐目明细", kWageNumber, "经办人", "经办人", true, kWithContract),
        rejected(62, "供销(采购)合同结算审核未通过", "供应商结算表", kNumber, "经办人", "经办人", true, kWithContract),
        rejected(63, "总(分)包合同付款审核未通过", "合同付款表", kContractNumber, "机器编号", "制单人", true, kWithContract),
        rejected(64, "总(分)包合同结算审核未通过", "合同结算表", kContractNumber, "制单人", "制单人", true, kWithContract),
        rejected(66, "借款审核未通过", "借款表", kNumber, "经办人", "经办人", true),
        rejected(67, "还款审核未通过", "还款表", kNumber, "经办人", "经办人", true),
        rejected(71, "其它支出审核未通过", "其它支出表", kNumber, "制单人", "制单人", true),
        opens(planReview(level(120, L1, "采购计划一级审核管理", "采购计划表", kNumber)), W::kPlanReview1),
        opens(planReview(level(121, L2, "采购计划二级审核管理", "采购计划表", kNumber)), W::kPlanReview2),
        opens(planReview(level(122, L1, "预算一级审核管理", "材料预算表", kNumber)), W::kBudgetReview1),
        opens(planReview(level(123, L2, "预算二级审核管理", "材料预算表", kNumber)), W::kBudgetReview2),
        opens(projectScope(level(124, L1, "总分包合同一级审核", "合同表", kNumber)), W::kContractReview1),
        opens(projectScope(level(125, L2, "总分包合同二级审核", "合同表", kNumber)), W::kContractReview2),
        opens(level(126, L1, "总分包合同变更一级审核", "合同变更表", kContractNumber), W::kContractChangeReview),
        opens(level(127, L1, "总分包合同奖励审核", "合同奖励表", kContractNumber), W::kContractRewardReview),
        opens(level(128, L1, "总分包合同索赔审核", "合同索赔表", kContractNumber), W::kContractClaimReview),
        opens(level(129, L1, "总分包合同付款一级审核", "合同付款表", kContractNumber), W::kContractPaymentReview1),
        opens(level(130, L2, "总分包合同付二级审核", "合同付款表", kContractNumber), W::kContractPaymentReview2),
        opens(level(131, L1, "总分包合同结算一级审核", "合同结算表", kContractNumber), W::kContractSettlementReview1),
        opens(level(132, L2, "总分包合同结算二级审核", "合同结算表", kContractNumber), W::kContractSettlementReview2),
        opens(level(133, L1, "供销采购合同一级审核", "供销合同表", kNumber), W::kPurchaseContractReview1),
        opens(level(134, L2, "供销采购合同二级审核", "供销合同表", kNumber), W::kPurchaseContractReview2),
        opens(level(135, L1, "供销采购合同付款一级审核", "供应商帐目明细", kWageNumber, kWithContract), W::kPurchaseContractPaymentReview1),
        opens(level(136, L2, "供销采购合同付款二级审核", "供应商帐目明细", kWageNumber, kWithContract), W::kPurchaseContractPaymentReview2),
        opens(level(137, L1, "供销采购合同结算一级审核", "供应商结算表", kNumber, kWithContract), W::kPurchaseContractSettlementReview1),
        opens(level(138, L2, "供销采购合同结算二级审核", "供应商结算表", kNumber, kWithContract), W::kPurchaseContractSettlementReview2),
        opens(level(139, L1, "供应商付款一级审核", "供应商帐目明细", kWageNumber, kWithoutContract), W::kSupplierPaymentReview1),
        opens(level(140, L2, "供应商付款二级审核", "供应商帐目明细", kWageNumber, kWithoutContract), W::kSupplierPaymentReview2),
        opens(level(141, L1, "供应商结算一级审核", "供应商结算表", kNumber, kWithoutContract), W::kSupplierSettlementReview1),
        opens(level(142, L2, "供应商结算二级审核", "供应商结算表", kNumber, kWithoutContract), W::kSupplierSettlementReview2),
        opens(level(143, L1, "材料入库审核", "材料入库表", kNumber), W::kBulkReceiptReview),
        opens(level(144, L1, "大材直进直出审核", "大材直进直出表", kNumber), W::kBulkDirectDeliveryReview),
        opens(level(145, L1, "零星材料入库审核", "零星材料入库表", kNumber), W::kSundryReceiptReview),
        opens(level(146, L1, "零星材料直进直出审核", "零星材料直进直出表", kNumber), W::kSundryDirectDeliveryReview),
        opens(level(147, L1, "其他支出一级审核", "其它支出表", kNumber), W::kOtherExpenseReview1),
        opens(level(148, L2, "其他支出二级审核", "其它支出表", kNumber), W::kOtherExpenseReview2),
        opens(level(149, L1, "员工工资一级审核", "工资表", kWageNumber), W::kWageSheetReview1),
        opens(level(150, L2, "员工工资二级审核", "工资表", kWageNumber), W::kWageSheetReview2),
        opens(level(151, L1, "员工工资结算一级审核", "员工工资结算表", kNumber), W::kWageSettlementReview1),
        opens(level(152, L2, "员工工资结算二级审核", "员工工资结算表", kNumber), W::kWageSettlementReview2),
        opens(level(153, L1, "借款一级审核", "借款表", kNumber), W::kLoanReview1),
        opens(level(154, L2, "借款二级审核", "借款表", kNumber), W::kLoanReview2),
        opens(level(155, L1, "还款一级审核", "还款表", kNumber), W::kRepaymentReview1),
        opens(level(156, L2, "还款二级审核", "还款表", kNumber), W::kRepaymentReview2),
        opens(level(157, L1, "罚款一级审核", "罚款表", kNumber), W::kFineReview1),
        opens(level(158, L2, "罚款二级审核", "罚款表", kNumber), W::kFineReview2),
        opens(level(159, L1, "收款一级审核", "入帐表", kNumber), W::kReceiptReview1),
        opens(level(160, L2, "收款二级审核", "入帐表", kNumber), W::kReceiptReview2),
        opens(archive(162, "安全检查记录归档", "安全检查记录表"), W::kSafetyArchive),
        opens(archive(164, "质量检查记录归档", "质量检查记录表"), W::kQualityArchive),
        opens(archive(166, "会议纪要归档", "会议纪要"), W::kMeetingMinutesArchive),
    };
}

// The level tests matter as much as the states. A plan's row is written with 未审核 at both levels
// even when 级别 is 0 or 1, so once a one-level plan has passed, only 级别 > 1 keeps it out of the
// second-level queue.
QString stateCondition(const ReviewQueue& queue)
{
    switch (queue.type) {
    case QueueType::Rejected:
        // Parenthesised so that 级别 > 0, and whatever is appended later, applies to both halves of
        // the OR.
        return queue.bothSets ? QStringLiteral("(审核状态 = '未通过' OR 审核状态2 = '未通过') AND 级别 > 0")
                              : QStringLiteral("审核状态 = '未通过' AND 级别 > 0");
    case QueueType::Level1:
        return QStringLiteral("审核状态 = '未审核' AND 级别 > 0");
    case QueueType::Level2:
        return QStringLiteral("审核状态 = '通过' AND 审核状态2 = '未审核' AND 级别 > 1");
    case QueueType::Archive:
        return QStringLiteral("归档状态 = '未归档'");
    }
    return {};
}

} // namespace

// Built on the first call and not changed afterwards; collectReviewQueues() relies on that when it
// keeps pointers to the entries.
const std::vector<ReviewQueue>& reviewQueues()
{
    static const std::vector<ReviewQueue> queues = buildQueues();
    return queues;
}

// Conditions and params must grow in step, because each ? is matched by position: first the
// maker's name, then the scope's values. The state and `further` conditions hold no placeholder.
// Column and table names cannot be bound, so they pass through checkedIdentifier() before they
// enter the text.
QueueStatement queueStatement(const ReviewQueue& queue, const common::Session& session)
{
    using platform::Db;
    const bool isRejected = queue.type == QueueType::Rejected;
    QStringList columns = {Db::checkedIdentifier(queue.numberColumn)};
    if (isRejected)
        columns << Db::checkedIdentifier(queue.secondColumn);
    QStringList conditions;
    QVariantList params;
    // Only the state conditions go into the subquery; the maker and scope conditions stay outside
    // and test the plan's own rows.
    if (queue.planReview)
        conditions << QStringLiteral("编号 IN (SELECT 计划编号 FROM 采购计划审核表 WHERE %1)").arg(stateCondition(queue));
    else
        conditions << stateCondition(queue);
    if (!queue.further.isEmpty())
        conditions << queue.further;
    if (isRejected) {
        conditions << Db::checkedIdentifier(queue.makerColumn) + QStringLiteral(" = ?");
        params << session.personName;
    }
    const common::SqlFragment scope = queue.projectScope ? session.projectScope() : session.siteScope();
    conditions << platform::trimmedText(scope.sql);
    params << scope.params;

    // Every waiting document is a row of its own: a reviewer who sees one
    // payment of two takes the other for done. A document of several rows
    // (a receipt's lines, a contract's payments under its number) is one.
    const bool distinct = queue.lineTable || queue.planReview || !isRejected;
    // The multi-argument arg() fills all places in one pass, so a % inside a condition is not
    // taken for another place. With DISTINCT only selected columns can be sorted by, hence the
    // same list twice. Two rejected payments of one contract stay two rows in queue 63, while two
    // waiting ones are a single row in queue 129.
    const QString sql = QStringLiteral("SELECT %1%2 FROM %3 WHERE %4 ORDER BY %2")
                            .arg(distinct ? QStringLiteral("DISTINCT ") : QString(),
                                 columns.join(QStringLiteral(", ")), Db::checkedIdentifier(queue.table),
                                 conditions.join(QStringLiteral(" AND ")));
    return {sql, params};
}

namespace {

// A queue's statement as one branch of the centre's union: its number and
// its rows as texts.
QString queueBranch(int index, const ReviewQueue& queue, const QString& sql)
{
    // The branches of a union need matching column types, so numbers and remarks are cast to one
    // text type, and a queue without a second column supplies a typed NULL.
    const QString second = queue.type == QueueType::Rejected
                               ? QStringLiteral("CAST(q.%1 AS VARCHAR(400))").arg(platform::Db::checkedIdentifier(queue.secondColumn))
                               : QStringLiteral("CAST(NULL AS VARCHAR(400))");
    return QStringLiteral("SELECT %1 AS 队列, CAST(q.%2 AS VARCHAR(400)) AS 单号, %3 AS 备注 FROM (%4) AS q")
        .arg(QString::number(index), platform::Db::checkedIdentifier(queue.numberColumn), second, sql);
}

} // namespace

std::vector<QueueRow> collectReviewQueues(platform::Db& db, const common::Session& session)
{
    // Every queue the user may see, read in one statement: over a slow link
    // each statement is a round trip, and the centre holds dozens of queues.
    std::vector<const ReviewQueue*> granted;
    // Kept so that the second pass can run each statement with its own values; it shares its index
    // with `granted`.
    std::vector<QueueStatement> statements;
    QStringList branches;
    QVariantList params;
    for (const ReviewQueue& queue : reviewQueues()) {
        if (!session.hasFunction(queue.position))
            continue;
        statements.push_back(queueStatement(queue, session));
        // granted.size() is read before the push below, so it is the index this queue is about to
        // get. For a user granted only 17 and 124 the branches carry 0 and 1, and a row marked 1
        // gets the label of 124.
        branches << queueBranch(int(granted.size()), queue, statements.back().sql);
        // Appended in branch order, since the placeholders of the joined statement are counted
        // across all its branches.
        params += statements.back().params;
        granted.push_back(&queue);
    }
    std::vector<QueueRow> rows;
    if (branches.isEmpty())
        return rows;
    try {
        // The order inside a branch does not carry through a union, so the whole is sorted here,
        // by queue index first. UNION ALL keeps equal rows, which UNION would merge: two rejected
        // documents with the same number and remark both show.
        const platform::Rows found =
            db.query(branches.join(QStringLiteral(" UNION ALL ")) + QStringLiteral(" ORDER BY 1, 2, 3"), params);
        for (int i = 0; i < found.size(); ++i) {
            const ReviewQueue& queue = *granted.at(size_t(found.at(i, 0).toInt()));
            rows.push_back({platform::textOf(found.at(i, 1)), queue.label, platform::textOf(found.at(i, 2))});
        }
        return rows;
    } catch (const platform::DbError& error) {
        // A failed query throws before any row is added, so the single reads below start from an
        // empty list.
        common::logDbFailure(error);
    }
    // A lost connection shows nothing. One queue that cannot be read (its
    // table damaged, a right missing on the server) leaves the others to
    // show: each is read by itself.
    if (!db.ensureConnection(platform::Db::Reopen::Quietly))
        return rows;
    for (size_t q = 0; q < granted.size(); ++q) {
        const ReviewQueue& queue = *granted[q];
        const QueueStatement& statement = statements[q];
        const platform::Rows found =
            common::readOr([&] { return db.query(statement.sql, statement.params); }, platform::Rows());
        const bool isRejected = queue.type == QueueType::Rejected;
        // Only a rejected queue's statement selects a second column, so column 1 may be read for
        // that type alone.
        for (int i = 0; i < found.size(); ++i)
            rows.push_back({platform::textOf(found.at(i, 0)), queue.label,
                            isRejected ? platform::textOf(found.at(i, 1)) : QString()});
    }
    return rows;
}

} // namespace review
