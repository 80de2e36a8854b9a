#pragma once

// The purchase contract 供销合同: one header row in 供销合同表 and its
// material lines in 供销合同明细表, under a number GXHT + yymmdd + serial
// drawn at the save. A save takes the site's review level for
// "供销(采购)合同"; a re-save replaces header and lines under the same
// number and maker and sends the contract back to review. Only its maker
// or the superuser may change it, and only while no level has passed it
// and it is not settled; a contract that other documents name stays.

#include "common/flat_document.h"
#include "common/outcome.h"

#include <QDate>
#include <QString>
#include <QStringList>
#include <optional>
#include <vector>

namespace common { class Session; }
namespace platform { class Db; }

namespace purchasing {

struct PurchaseContractLine {
    QString category;   // 材料类别: 大材 or 零星材料; an empty one ends the lines
    QString subclass;   // 类别2
    QString name;       // 品名
    QString spec;       // 规格
    QString unit;       // 单位
    QString quantity;   // the cells as typed; stored as their leading numbers
    QString price;
    QString amount;
};

// The review state a contract shows and what it allows.
struct PurchaseContractState {
    int level = 0;
    QString state1, opinion1, reviewer1;
    QDate date1;
    QString state2, opinion2, reviewer2;
    QDate date2;
    bool settled = false;
    bool effective = false;
};

struct PurchaseContract {
    QString number;          // empty for a new contract: the save draws it
    QString dateText;        // 签订日期 as typed; empty allowed
    QString site;
    QString partyA, partyAAddress, partyAPostcode, partyAPhone, partyALegal, partyALegalTitle;
    QString partyB, partyBAddress, partyBPostcode, partyBPhone, partyBLegal, partyBLegalTitle;
    QString paymentLimit;    // percent of the contract price, as typed
    QString amount;          // 合同总金额 as shown; the save stores the sum of the lines' amounts
    QString remark;          // 其它约束条款; empty is stored as 无
    QString maker;           // shown; the stored maker is what counts
    // Every row of the grid in order: the contract's lines are those before
    // the first row without a class, but every row takes part in the
    // duplicate check.
    std::vector<PurchaseContractLine> lines;
    QString version;         // as loaded; a save or delete of a changed contract is refused

    PurchaseContractState state;   // filled by load()

    std::vector<PurchaseContractLine> savedLines() const;
};

struct PurchaseContractRights {
    bool canChange = false;   // 保存, 删除 and the text's download entry
    QString stateLabel;       // 已结算 / 未结算
    QString reviewText;       // what the review panel's state box shows
    QString reviewer;
    QDate reviewDate;
    QString opinion;
};

class PurchaseContractStore {
public:
    PurchaseContractStore(platform::Db& db, const common::Session& session);

    // The number 添加 shows; the save draws its own. Throws DbError when
    // the database fails.
    QString previewNumber();
    static std::optional<common::Refusal> checkEntry(const PurchaseContract& contract);

    common::SaveOutcome save(const PurchaseContract& contract);
    common::WriteOutcome remove(const QString& number, const QString& version);

    // Header, every line and the version; nothing when no contract has the number.
    std::optional<PurchaseContract> load(const QString& number);
    PurchaseContractRights rightsFor(const PurchaseContract& contract) const;

    // The sub-classes the line grid offers: those of the category's names.
    QStringList subclasses(const QString& category);

    static inline const QString kKindName = QStringLiteral("供销(采购)合同");
    static inline const QString kTable = QStringLiteral("供销合同表");
    static inline const QString kLinesTable = QStringLiteral("供销合同明细表");
    static inline const QString kPrefix = QStringLiteral("GXHT");

    static inline const QString kSiteRequired = QStringLiteral("项目或工地名称不能为空！");
    static inline const QString kPartiesRequired = QStringLiteral("合同甲乙方都不能为空，请检查！");
    static inline const QString kRequiredEmpty = QStringLiteral("合同必填项不能为空，请检查！");
    static inline const QString kDateFormat = QStringLiteral("日期格式输入不正确，正确格式\n应为( ####-##-##)。");
    static inline const QString kLinesInOrder = QStringLiteral("合同明细必须顺序填写不能空行或隔行填写！");
    static inline const QString kRemarkTooLong =
        QStringLiteral("备注字数超限制，字符不能大于300,中间的每个空格都算一个字符)");
    static inline const QString kDuplicate = QStringLiteral("材料‘%1’重复,请检查!");
    static inline const QString kNotMaker = QStringLiteral("必须是合同填写人或超级用户才可修改或删除该合同！");
    static inline const QString kNumbersUsedUp = QStringLiteral("今天的合同编号已经用完，请明天再添加！");
    static inline const QString kCited = QStringLiteral("该合同已经被其它单据引用（%1），不能删除！");
    static inline constexpr int kRemarkWidth = 300;

private:
    common::FlatDocuments documents_;
    platform::Db& db_;
    const common::Session& session_;
};

} // namespace purchasing
