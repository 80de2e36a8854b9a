#pragma once

// Material issues (出库): one issue is the set of rows of its table sharing
// one 编号 (prefix + yymmdd + serial), its header repeated on each line.
// Each line names the store it leaves. The bulk and the sundry issue are two
// configurations of this one store (IssueKind): their table, number prefix,
// material class, the names of two columns and a few messages differ, the
// rest is the same.
//
// How a register window uses the store (answers in common/outcome.h):
//   添加:  previewNumber() shows the number a new issue would get;
//   保存:  check() for the field messages (save() runs it again), then
//          save(issue, answers); a kind that asks about a missing stock row
//          returns its questions first (NeedsAnswers: nothing stored, no
//          number used); after Saved the window shows the notices (stock
//          that went below zero) and offers the voucher;
//   查找:  the document finder; a row double-clicked: load(number) +
//          mayChange(); the loaded issue carries its version, which save()
//          and remove() check: an issue changed or deleted since it was
//          shown is refused with common::kStaleDocument;
//   删除:  remove(number, version).
//
// An issue needs no review: it takes effect when it is saved. Rights are
// checked here at the moment of writing, not only by greyed buttons: only
// the maker or the superuser changes or deletes an issue. Every write is one
// transaction, and an issue never creates a stock row: a line whose store or
// stock row is missing refuses the whole save.

#include "common/flat_document.h"
#include "common/outcome.h"
#include "common/text_checks.h"

#include <QDate>
#include <QString>
#include <QStringList>
#include <optional>
#include <vector>

namespace common { class Session; }
namespace platform { class Db; }

namespace materials {

// What tells one issue document from another.
struct IssueKind {
    QString table;            // 材料出库表, 零星材料出库表
    QString prefix;           // DC, LC
    QString category;         // 类别 of the stock rows: 大材, 零星材料
    QString quantityColumn;   // the line's quantity: 总量, 数量
    QString pickerColumn;     // 领料人: 提货人姓名, 经手人
    int pickerLength = 50;    // VARCHAR length of pickerColumn
    QString departmentRequired;   // the empty 领料部门's message
    QString lineWithoutStore;     // a line without its store; %1 is the line
    // A line without a stock row: false refuses at once; true asks first
    // (Yes or No, with no transaction open) and refuses on either answer,
    // naming the line, the material and the store.
    bool asksAboutMissingStock = false;
    // Who may save and delete (common/store_rights.h).
    const common::StoreRights* rights = nullptr;
};

// The columns of one stored line, in the order the save writes them.
QString issueColumns(const IssueKind& kind);

// One line of the grid MSH / one row of the issue table.
struct IssueLine {
    QString storeName;       // 库房名称
    QString subclass;        // 类别2
    QString name;            // 品名
    QString spec;            // 规格
    QString unit;            // 单位
    double quantity = 0;     // what leaves stock
    double price = 0;        // 单价
    double amount = 0;       // 金额: what leaves the stock row's value

    // A line is in use once its store or its name is filled.
    bool inUse() const { return !common::isBlank(storeName) || !common::isBlank(name); }
};

struct Issue {
    QString number;          // 编号; empty for a new issue (save draws one)
    QDate date;              // 日期 (出库日期)
    QString site;            // 工地名称
    QString department;      // 承包商名称 (领料部门)
    QString stage;           // 进度标志 (分部工程或工程进度)
    QString picker;          // 领料人
    QString remark;          // 备注, at most 100 characters
    QString maker;           // 制单人; the stored one is kept on every save
    // The grid's lines in grid order; free lines at the end are ignored, a
    // free line before a line in use is refused.
    std::vector<IssueLine> lines;
    QString version;         // fingerprint of the stored rows, filled by load(); empty when new

    bool isNew() const { return common::isBlank(number); }
};

// What a stock row offers a new line: the quantity on hand and the moving
// average price.
struct StockOffer {
    double quantity = 0;
    double price = 0;
};

class IssueStore {
public:
    IssueStore(platform::Db& db, const common::Session& session, const IssueKind& kind);

    const IssueKind& kind() const { return kind_; }

    // The number 添加 shows; empty when the day's serials are used up.
    QString previewNumber();

    // The entry checks in the order of the window's messages; nullopt when
    // the issue may be saved. No database access. The refusal names the
    // member at fault ("site", "department", "stage", "picker", "date",
    // "remark", "lines" with the 1-based line).
    static std::optional<common::Refusal> checkEntry(const IssueKind& kind, const Issue& issue);
    std::optional<common::Refusal> check(const Issue& issue) const { return checkEntry(kind_, issue); }

    // Saves a new issue (empty number) or the shown saved one (its version
    // as loaded), in one transaction: the stored lines go back to stock,
    // the lines are written and taken off their stock rows. The notices
    // (stock left below zero) are for after the commit.
    common::SaveOutcome save(const Issue& issue, const common::Answers& answers = {});

    // The stored issue with its lines in entry order; nullopt when gone.
    std::optional<Issue> load(const QString& number);
    // 删除 and 保存 of a shown issue: its maker or the superuser.
    bool mayChange(const Issue& issue) const;

    // Deletes the issue as shown (its version) and gives its lines back to
    // stock at their own amounts, in one transaction. A stock row deleted
    // since is passed over (notice).
    common::WriteOutcome remove(const QString& number, const QString& version);

    // Header lists.
    QStringList departments(const QString& site);   // the site's units, then the trades
    QStringList stages(const QString& site);
    QStringList pickers(const QString& site, const QString& department);

    // Line lists, from the stock rows of the line's store (the user's stores).
    QStringList lineStores();
    QStringList lineSubclasses(const QString& store);
    // Names in stock (数量 <> 0) under the sub-class, any when it is empty.
    QStringList lineNames(const QString& store, const QString& subclass);
    QStringList lineSpecs(const QString& store, const QString& subclass, const QString& name);
    QStringList lineUnits(const QString& store, const QString& name, const QString& spec);
    // The one sub-class the store's stock rows of this material hold; none
    // when they hold none or several.
    std::optional<QString> stockSubclass(const QString& store, const QString& name, const QString& spec);
    // The stock row of a line; nullopt when it has none.
    std::optional<StockOffer> stockOffer(const QString& store, const QString& subclass, const QString& name,
                                         const QString& spec);

private:
    platform::Db& db_;
    const common::Session& session_;
    const IssueKind& kind_;
    common::FlatDocuments documents_;
};

} // namespace materials
