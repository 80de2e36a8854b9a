#pragma once

#include "admin/operation_password.h"
#include "common/outcome.h"

#include <QString>
#include <QStringList>

namespace common {
class Session;
}
namespace platform {
class Db;
}

namespace masterdata {

// What the store copy dialog 复制 does to the stock rows: gives a store the
// material lines of another store that it lacks (at quantity and price 0),
// and clears every stock row of a store. Both run in one transaction and
// only on the user's own stores, and answer with an outcome (Failed when the
// database failed); the list of names throws platform::DbError.
class StoreCopyStore {
public:
    StoreCopyStore(platform::Db& db, const common::Session& session) : db_(db), session_(session) {}

    static inline const QString kSourceMissing = QStringLiteral("请选择源库房！");
    static inline const QString kTargetMissing = QStringLiteral("请选择目的库房房！");
    static inline const QString kSameStore = QStringLiteral("源库房不能与复制的目的库房相同！");
    static inline const QString kSourceUnknown = QStringLiteral("复制源库房不存在或不是您管理的库房，请检查！");
    static inline const QString kTargetUnknown = QStringLiteral("复制目的库房不存在或不是您管理的库房，请检查！");
    static inline const QString kNothingToCopy = QStringLiteral("目的库房已经有源库房的全部材料，没有复制任何材料！");
    static inline const QString kCopied = QStringLiteral("复制完成！");
    static inline const QString kClearQuestion =
        QStringLiteral("此功能将彻底删除材料库中所有材料信息,请慎重,您确定要删除吗？");
    static inline const QString kWrongPassword = admin::kWrongOperationPassword;
    static inline const QString kClearStoreMissing = QStringLiteral("请选择要删除的库房名称！");
    static inline const QString kNoSuchRecord = QStringLiteral("数据库中不存在信息，请核实！");
    static inline const QString kStoreNotRegistered = QStringLiteral("此库房没有在库房设置中登记！");
    static inline const QString kCleared = QStringLiteral("操作成功！");

    // The names of the user's stores, for the three store boxes.
    QStringList storeNames();

    struct CopyOutcome {
        common::WriteOutcome written;   // done: its notice (kCopied or kNothingToCopy)
        int copied = 0;
    };
    // A source line counts as present in the target when the target has a
    // row of the same name and spec, whatever its class.
    CopyOutcome copy(const QString& source, const QString& target);

    // After the user has confirmed: checks the clearing password (blanks
    // around it ignored), then the store, then deletes every stock row of
    // the store; done with the notice kCleared.
    common::WriteOutcome clear(const QString& store, const QString& password);

private:
    int scopedStore(const QString& name);

    platform::Db& db_;
    const common::Session& session_;
};

} // namespace masterdata
