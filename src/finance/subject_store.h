#pragma once

// The subjects of other expenses and receipts (综合项目表): two kinds told
// apart by 类别, a document naming its subject by 名称. Within a kind a name
// is unique and never empty; each kind is kept apart from the other. A
// rename carries the kind's documents along; a delete is refused while a
// document uses the subject, and always for 工程付款, which the project cost
// statistics read by name.

#include "common/outcome.h"
#include "finance/money_document_store.h"

#include <QString>
#include <QStringList>
#include <vector>

namespace platform { class Db; }

namespace finance {

struct Subject {
    int number = 0;       // 编号
    QString category;     // 二级科目
    QString name;         // 名称
};

class SubjectStore {
public:
    // A change needs the kind's subject right (its subjectRights).
    SubjectStore(platform::Db& db, const common::Session& session, const MoneyDocumentKind& kind)
        : db_(db), session_(session), kind_(kind)
    {
    }

    static inline const QString kNoName = QStringLiteral("科目名称不能为空！");
    static inline const QString kDuplicate = QStringLiteral("该科目名称已经存在，请重新输入！");
    static inline const QString kNothingChosen = QStringLiteral("您没有选择要删除的记录，不能删除！");
    static inline const QString kProtected = QStringLiteral("该类别不能删除，在工程成本实时统计功能中将使用到！");
    static inline const QString kInUse = QStringLiteral("该科目已经有单据使用，不能删除！");
    static inline const QString kGone = QStringLiteral("该科目已被其他用户修改或删除，请重新选择！");
    // The subject the project cost statistics sum receipts under.
    static inline const QString kProjectPayment = QStringLiteral("工程付款");

    // The kind's subjects in number order.
    std::vector<Subject> subjects();
    // The categories offered: the fixed ones of other expenses, then the
    // kind's own, each once.
    QStringList categories();
    // The number a new subject would get.
    int nextNumber();

    common::WriteOutcome add(const QString& name, const QString& category);
    common::WriteOutcome rename(const QString& oldName, const QString& name, const QString& category);
    common::WriteOutcome remove(const QString& name);

private:
    std::optional<common::Refusal> nameProblem(const QString& name) const;
    bool exists(const QString& name);

    platform::Db& db_;
    const common::Session& session_;
    const MoneyDocumentKind& kind_;
};

} // namespace finance
