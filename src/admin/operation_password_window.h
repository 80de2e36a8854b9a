/*
 * Declares the dialog that maintains the operation passwords, with the mode, the loading flag and
 * the widgets its handlers share.
 */
#pragma once

#include <QDialog>

class QAction;
class QComboBox;
class QLineEdit;
class QTableWidget;

namespace common { class Session; }
namespace platform {
class Db;
class Prompter;
}

namespace admin {

// 重要功能操作密码设置: sets, replaces and removes the passwords of the
// guarded actions. The grid never shows a password, not even its hash.
class OperationPasswordWindow : public QDialog {
    Q_OBJECT
public:
    OperationPasswordWindow(platform::Db& db, platform::Prompter& prompter, const common::Session& session,
                            QWidget* parent = nullptr);

    int editMode() const { return editMode_; }

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    // The values index buttons_ and follow the order of the toolbar captions, so all three change
    // together.
    enum Button { Add, Delete, Save, Refresh, Quit };

    void buildLayout();
    void setButtons(bool add, bool remove, bool save);
    void resetWindow();
    void setEditMode(int mode);
    void loadGrid();
    void rowChosen(int row);
    void add();
    void remove();
    void save();
    bool saveOrRemove();

    platform::Db& db_;
    platform::Prompter& prompter_;
    const common::Session& session_;
    // 0 idle, 1 adding, 2 changing the chosen row, 3 deleting.
    int editMode_ = 0;
    // True while loadGrid fills the grid, so that rowChosen ignores its signals.
    bool loading_ = false;

    QComboBox* action_ = nullptr;
    QLineEdit* password_ = nullptr;
    QTableWidget* grid_ = nullptr;
    // One action per Button value; the toolbar that creates them owns them.
    QAction* buttons_[5] = {};
};

} // namespace admin
