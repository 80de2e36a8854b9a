#pragma once

#include "admin/user_records.h"

#include <QDialog>

class QAction;
class QLineEdit;
class QListWidget;
class QTabWidget;
class QToolBar;
class QTreeWidget;
class QTreeWidgetItem;

namespace common {
class Session;
struct Refusal;
struct SaveOutcome;
} // namespace common
namespace platform {
class Db;
class Prompter;
}

namespace admin {

struct UserEntry;

// 用户管理: departments and users with each user's functions, query items,
// sites and stores. Passwords are typed, never shown: a user's password
// field stays empty, and an empty field on a change keeps his password.
class UserManagementWindow : public QDialog {
    Q_OBJECT
public:
    UserManagementWindow(platform::Db& db, platform::Prompter& prompter, const common::Session& session,
                         QWidget* parent = nullptr);

    int editMode() const { return editMode_; }

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    enum List { Functions, Queries, Sites, Stores };
    enum Button { Add, Delete, Save, Refresh };

    void buildLayout();
    QToolBar* makeToolbar(const QString& name, QAction* (&buttons)[4]);
    QWidget* makeListPanel(List list, const QString& title, const QString& hint);

    void load();
    void resetToolbars();
    void setEditMode(int mode);
    void refreshTree();
    void refillLists();
    void setListsEnabled(bool enabled);
    void fillList(List list, const QStringList& entries);
    void tickList(List list, const QList<bool>& ticks);
    void tickAll(List list, bool ticked);
    QList<bool> ticks(List list) const;
    QStringList tickedTexts(List list) const;
    UserEntry userEntry() const;
    void tell(const common::Refusal& refusal);
    // True for a saved outcome; else tells the refusal or the failure.
    bool tellUnsaved(const common::SaveOutcome& outcome);

    void nodeClicked(QTreeWidgetItem* item);
    void addUser();
    void deleteUser();
    void saveUser();
    void addGroup();
    void deleteGroup();
    void saveGroup();

    platform::Db& db_;
    platform::Prompter& prompter_;
    const common::Session& session_;

    int editMode_ = 0;
    QString selectedKey_;
    CatalogueChoices catalogue_;

    QTreeWidget* tree_ = nullptr;
    QTabWidget* tabs_ = nullptr;
    QLineEdit* groupId_ = nullptr;
    QLineEdit* groupName_ = nullptr;
    QLineEdit* personId_ = nullptr;
    QLineEdit* personName_ = nullptr;
    QLineEdit* password_ = nullptr;
    QListWidget* lists_[4] = {};
    QAction* userButtons_[4] = {};
    QAction* groupButtons_[4] = {};
};

} // namespace admin
