#pragma once

// 工程合同索赔项目登记: the claim item catalogue. The fields Txt20..Txt22
// and the unit box Cmb3 above the list MSFXM, the toolbar Tobar1 (添加, 删除,
// 保存, 查询, 刷新, 退出); the store decides rights, numbers and the guard of
// an item a claim names.

#include "common/names.h"
#include "contracts/claim_item_store.h"

#include <QDialog>
#include <functional>

class QComboBox;
class QLineEdit;
class QTableWidget;
class QToolBar;

namespace platform { class Prompter; }

namespace contracts {

struct ClaimItemWindowLinks {
    // 工资表查询 with caller code 7: writes the first item found into the fields.
    std::function<void(QWidget& window)> query;
};

class ClaimItemWindow : public QDialog {
    Q_OBJECT
public:
    ClaimItemWindow(platform::Db& db, platform::Prompter& prompter, const common::Session& session,
                    ClaimItemWindowLinks links = {}, QWidget* parent = nullptr);

    static inline const QString kName = names::window::kClaimItems;
    static inline const QString kCaption = QStringLiteral("工程合同索赔项目登记");
    static inline const QString kAskDelete = QStringLiteral("您确认要删除吗?");
    static inline const QString kDeleteFailed = QStringLiteral("删除数据失败，请稍后再试！");
    static inline const QString kSaveFailed = QStringLiteral("保存数据库失败！");
    static inline const QString kAskNext = QStringLiteral("保存成功，是否继续添加下一条记录?");
    static inline const QString kDigitsOnly = QStringLiteral("必须为数字!");

    void command(const QString& caption);

protected:
    void resizeEvent(QResizeEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    enum Mode { Idle, Adding, Editing };
    void build();
    void loadList();
    void clearForm();
    void showRow(int row);
    void add();
    void remove();
    void save();
    void query();
    ClaimItem itemOnScreen() const;
    void setMode(Mode mode);

    platform::Db& db_;
    platform::Prompter& prompter_;
    const common::Session& session_;
    ClaimItemWindowLinks links_;
    ClaimItemStore store_;

    QLineEdit* fields_[3] = {};   // 编号, 项目名称, 成本单价
    QComboBox* unit_ = nullptr;
    QWidget* form_ = nullptr;     // the fields above, open while an item is added or edited
    QTableWidget* list_ = nullptr;
    QToolBar* toolbar_ = nullptr;
    Mode mode_ = Idle;
    QString version_;
};

} // namespace contracts
