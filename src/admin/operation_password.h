#pragma once

#include <QDialog>
#include <QString>
#include <QStringList>

class QLineEdit;

namespace platform {
class Db;
class Prompter;
}

namespace admin {

// The guarded actions, in the order the settings window offers them.
namespace guarded {
inline const QString kClearStore = QStringLiteral("清空库房物资");
inline const QString kDeleteProject = QStringLiteral("删除项目");
inline const QString kDeleteSite = QStringLiteral("删除工地");
inline const QString kDeleteSupplierSettlement = QStringLiteral("删除供应商结算单");
inline const QString kDeleteStore = QStringLiteral("删除库房");
inline const QString kDeleteCashOpening = QStringLiteral("删除现金期初余额");
inline const QString kSetReviewLevels = QStringLiteral("设置或修改系统功能审核级别");
} // namespace guarded
QStringList guardedActions();

// True when `password` (blanks around it ignored) is the one set for the
// action. An action without a password set can never be confirmed.
bool operationPasswordMatches(platform::Db& db, const QString& action, const QString& password);

// Sets (or replaces) an action's password; it is stored as a hash. Throws DbError.
void setOperationPassword(platform::Db& db, const QString& action, const QString& password);

// FrmCzmm: asks for the password of one action; accepted only when it matches.
class OperationPasswordPrompt : public QDialog {
    Q_OBJECT
public:
    OperationPasswordPrompt(platform::Db& db, platform::Prompter& prompter, QString action, QWidget* parent = nullptr);

private:
    void tryPassword();

    platform::Db& db_;
    platform::Prompter& prompter_;
    QString action_;
    QLineEdit* password_;
};

// Whether the action has a password at all.
bool operationPasswordSet(platform::Db& db, const QString& action);

inline const QString kOperationPasswordNotSet =
    QStringLiteral("“%1”的操作密码尚未设置，该操作不能进行。请由管理员在主菜单“重要功能操作密码设置”中设置后再操作。");

// The whole protocol of a guarded action: shows the prompt and answers
// whether the action may go on. A cancelled prompt grants nothing and says
// nothing; an action without a password is refused with kOperationPasswordNotSet
// before any prompt. The caller adds no message of its own on false.
bool askOperationPassword(platform::Db& db, platform::Prompter& prompter, const QString& action,
                          QWidget* parent = nullptr);

} // namespace admin
