#pragma once

// Material transfers (材料调拨): every row of 材料调拨表 is one transfer line
// with a number of its own (DB + yymmdd + serial); the lines saved together
// get consecutive serials. A line moves its material out of the source
// store and into the target store; the sites are recorded only. Transfers
// need no review: they take effect when saved.
//
// How the transfer window uses the store:
//   保存:  save(lines, answers): the lines the window shows, loaded ones
//          with the number and version they were shown with, new ones
//          without a number. A target store without the material's stock
//          row comes back as a question (create it?), asked with no
//          transaction open; the save then runs again with the answers;
//   删除:  remove(number, version): one line, its postings taken back;
//   查找:  find(conditions) (the transfer query window);
//   数量:  availableFor(): what the source store can give the line.
// Only a line's maker or the superuser saves or deletes it; a line changed
// or deleted since it was shown is refused.

#include "common/flat_document.h"
#include "common/outcome.h"
#include "common/text_checks.h"

#include <QDate>
#include <QString>
#include <QStringList>
#include <map>
#include <optional>
#include <vector>

namespace common { class Session; }
namespace platform { class Db; }

namespace materials {

inline const QString kTransferTable = QStringLiteral("材料调拨表");
inline const QString kTransferPrefix = QStringLiteral("DB");

struct TransferLine {
    QString number;          // 编号; empty for a line not saved yet
    QDate date;              // 日期
    QString name;            // 品名
    QString spec;            // 规格
    QString unit;            // 单位
    double quantity = 0;     // 数量
    QString category;        // 类别
    QString sourceStore;     // 调出库房名称
    QString targetStore;     // 调入库房名称
    QString sourceSite;      // 调出工地名称
    QString targetSite;      // 调入工地名称
    QString transferrer;     // 调拨人
    QString collector;       // 提货人
    QString maker;           // 制单人: the stored one is kept
    QString remark;          // 备注, at most 100 characters
    double price = 0;        // 单价
    double amount = 0;       // 金额
    QString version;         // as loaded; empty when new

    bool isNew() const { return common::isBlank(number); }
};

// The transfer query's conditions; blank ones are not applied, dates
// inclusive.
struct TransferConditions {
    QString number, sourceStore, sourceSite, category, name, spec, targetStore, targetSite, transferrer, collector;
    QDate from, to;
    bool isEmpty() const;
};

// What a save wrote: the lines with their numbers and versions.
struct TransferSave {
    common::SaveOutcome outcome;
    std::vector<TransferLine> lines;
};

class TransferStore {
public:
    TransferStore(platform::Db& db, const common::Session& session);

    static inline const QString kStockFailed = QStringLiteral("更新库存失败，请稍后再试！");
    static inline const QString kRemarkTooLong =
        QStringLiteral("备注字数超限制，字符不能大于100,中间的每个空格都算一个字符)");
    static inline const QString kNotMaker = QStringLiteral("只有制单人或超级用户才能修改或删除该调拨记录！");

    QString previewNumber();

    // Checks one line before any database work; names the member at fault
    // and the 1-based line.
    static std::optional<common::Refusal> checkLine(const TransferLine& line, int row = 0);

    TransferSave save(const std::vector<TransferLine>& lines, const common::Answers& answers = {});
    common::WriteOutcome remove(const QString& number, const QString& version);

    std::vector<TransferLine> find(const TransferConditions& conditions);
    // The stored lines of these numbers, each with its version.
    std::vector<TransferLine> linesOf(const QStringList& numbers);
    // The user's work table, an empty copy of 材料调拨表 filled with the
    // stored lines of these numbers (the voucher) or with the lines the
    // conditions find (the detail report); the number of lines it holds.
    int fillVoucherTable(const QStringList& numbers);
    int fillReportTable(const TransferConditions& conditions);
    // The stored versions of shown lines (a line not stored is left out).
    std::map<QString, QString> versionsOf(const QStringList& numbers) { return documents_.versionsOf(numbers); }
    bool mayChange(const TransferLine& line) const;

    // What the source store holds of the material in the line's class (the
    // stock row the save takes from), plus the stored quantity of the line
    // being changed (its own number), which goes back to the store when it
    // is saved; nullopt when the store holds no row of it.
    std::optional<double> availableFor(const QString& sourceStore, const QString& category, const QString& name,
                                       const QString& spec, const QString& editedNumber = {});

    // Lists.
    QStringList specs(const QString& store, const QString& name);
    QStringList units(const QString& store, const QString& name, const QString& spec);
    QStringList people();
    QStringList collectors(const QString& targetSite);
    // The numbers of the lines whose source site is one of the user's.
    QStringList numbers();
    std::optional<int> storeId(const QString& store);

private:
    QString findCondition(const TransferConditions& conditions, QVariantList& params) const;
    std::vector<TransferLine> linesWhere(const QString& where, const QVariantList& params);

    platform::Db& db_;
    const common::Session& session_;
    common::FlatDocuments documents_;
};

} // namespace materials
