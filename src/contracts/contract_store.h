#pragma once

// The main contracts and sub-contracts 工程合同: one header row in 合同表 and
// its work items in 合同明细表. A new contract's number is FBHT + yymmdd +
// serial, drawn in the save's transaction unless the user typed one of his
// own, which must be free. A save takes the site's review level for
// "总(分)包合同" and writes header and work items (down to the first line
// without a name) in one transaction; a re-save replaces both under the same
// number and maker and sends the contract back to review from the first
// level. Only its maker or the superuser may change it, and only while no
// level has passed it and it is not settled; a contract that another
// document names stays, and a re-save leaves what is paid on it within
// its new limit.

#include "common/flat_document.h"
#include "common/outcome.h"
#include "common/store_access.h"
#include "contracts/contract_numbers.h"
#include "review/review_service.h"

#include <QDate>
#include <QString>
#include <QStringList>
#include <optional>
#include <vector>

namespace common { class Session; }
namespace platform { class Db; }

namespace contracts {

struct ContractLine {
    QString serial;     // 序号 as shown
    QString name;       // 项目名称; an empty one ends the stored lines
    QString quantity;   // 工作量, the cells as typed
    QString price;      // 单价
    QString unit;       // 单位
    QString amount;     // 金额
    QString remark;     // bz1
};

// A party as the register shows it beside its name.
struct PartyDetails {
    QString number, name, address, postcode, phone, legal, legalTitle;
};

struct ContractState {
    int level = 0;
    QString state1, opinion1, reviewer1, date1;
    QString state2, opinion2, reviewer2, date2;
    bool open = true;   // not settled
};

struct Contract {
    QString number;           // shown or typed
    bool isNew = false;       // begun with 添加 and not saved yet
    QString proposedNumber;   // what 添加 showed: kept, the save draws the number
    QString kind;             // 合同名称
    QString site;             // 工程名称
    QString partyA, partyB;   // the parties' names on screen
    QString partyACode, partyBCode;   // 编号 of the picked parties; empty: by the name
    // Shown beside the names, never stored with the contract.
    QString partyAAddress, partyAPostcode, partyAPhone, partyALegal, partyALegalTitle;
    QString partyBAddress, partyBPostcode, partyBPhone, partyBLegal, partyBLegalTitle;
    QString description;      // 工程概述
    QString address;          // 施工地址
    QString startText, endText, signedText;   // dates as typed; empty allowed
    QString retention;        // 质保金
    QString paymentLimit;     // 付款限额 (percent)
    QString amount;           // 合同金额 as shown; the save stores the sum of the lines
    QString remark;           // 其它约束条款; empty is stored as 无
    QString maker;
    std::vector<ContractLine> lines = {};   // every grid line in order
    QString version = {};

    ContractState state = {};   // filled by load()

    // The lines a save stores: those above the first line without a name.
    std::vector<ContractLine> savedLines() const;
};

struct ContractRights {
    bool canChange = false;   // 保存, 删除 and 上传合同文本
    QString stateLabel;       // Labjs
    QString reviewText;       // the review frame's state box
    QString reviewer, opinion;
    QDate reviewDate;
};

// The register's query: each condition only when given (trimmed).
struct ContractQuery {
    QString kind;        // 总包合同 / 分包合同; anything else: all
    QString number;      // contained in 编号
    QString project;     // 工程项目名称: the sites of that project
    QString site;
    QString partyB;      // party B's name
};

class ContractStore {
public:
    ContractStore(platform::Db& db, const common::Session& session,
                  common::StoreAccess access = common::StoreAccess::Write);

    // The number 添加 shows. Empty when the day's serials are used up;
    // throws DbError when the database fails.
    QString previewNumber();
    static std::optional<common::Refusal> checkEntry(const Contract& contract);

    common::SaveOutcome save(const Contract& contract);
    common::WriteOutcome remove(const QString& number, const QString& version);

    std::optional<Contract> load(const QString& number);
    ContractRights rightsFor(const Contract& contract) const;
    PartyDetails party(const QString& number);

    // The list: a running number, the 25 columns of 合同表 in the register's
    // order (结算标志 as 未结算/已结算), of the user's sites, by number.
    std::vector<QStringList> list(const ContractQuery& query);

    static QStringList listHeaders();

    static inline const QString kKindName = QStringLiteral("总(分)包合同");
    static inline const QString kTable = QStringLiteral("合同表");
    static inline const QString kPrefix = QStringLiteral("FBHT");
    static constexpr int kFunction = 17;

    static inline const QString kKindRequired = QStringLiteral("合同类型不能为空！");
    static inline const QString kSiteRequired = QStringLiteral("项目或工地名称不能为空！");
    static inline const QString kPartiesRequired = QStringLiteral("合同甲乙方都不能为空，请检查！");
    static inline const QString kLimitRequired = QStringLiteral("付款限额不能为空！");
    static inline const QString kAmountRequired = QStringLiteral("合同金额不能为空！");
    static inline const QString kDateFormat = QStringLiteral("日期格式输入不正确，正确格式\n应为( yyyy-mm-dd)。");
    static inline const QString kRemarkTooLong =
        QStringLiteral("备注字数超限制，字符不能大于250,中间的每个空格都算一个字符)");
    static inline const QString kNotANumber = contracts::kNotANumber;
    static inline const QString kLimitNotWhole = QStringLiteral("付款限额必须是整数！");
    static inline const QString kUnknownParty = QStringLiteral("数据库中不存在信息，请核实！");
    static inline const QString kAmbiguousParty = QStringLiteral("有多个合同主体叫这个名称，请用选取按钮选择！");
    static inline const QString kNumberTaken = QStringLiteral("该合同编号已经存在，请重新输入！");
    static inline const QString kNotMaker = QStringLiteral("必须是合同填写人或超级用户才可修改或删除该合同！");
    static inline const QString kNumbersUsedUp = QStringLiteral("今天的合同编号已经用完，请输入合同编号！");
    static inline const QString kNamed = QStringLiteral("该合同已经被其它单据引用（%1），不能删除！");
    static inline constexpr int kRemarkWidth = 250;

private:
    std::optional<common::Refusal> permitted() const;
    QString partyCode(const QString& code, const QString& name, const char* field);

    common::FlatDocuments documents_;
    platform::Db& db_;
    const common::Session& session_;
    common::StoreAccess access_;
};

// The review kind of works contracts, and what its decisions and saves
// keep: the payments on a contract stand only while it is effective, and
// within its limit (its account, worksContractAccount).
const review::ReviewKind& contractKind();
review::ReviewEffects contractEffects();

} // namespace contracts
