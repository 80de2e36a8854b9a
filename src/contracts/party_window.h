#pragma once

// 工程合同主体登记: the register of contract parties. The fields above the
// list, the toolbar Tobar1 (添加, 删除, 保存, 查询, 刷新, 打印, 退出) and the
// list MSFZT; the store decides rights, numbers and the guard of a party
// that a contract names.

#include "common/names.h"
#include "contracts/party_store.h"
#include "ui/printing.h"

#include <QDialog>
#include <functional>

class QLineEdit;
class QTableWidget;
class QToolBar;

namespace contracts {

struct PartyWindowLinks {
    // 工资表查询 with caller code 6: writes the first party found into Txt10..Txt19.
    std::function<void(QWidget& window)> query;
};

class PartyWindow : public QDialog {
    Q_OBJECT
public:
    PartyWindow(platform::Db& db, platform::Prompter& prompter, const common::Session& session,
                PartyWindowLinks links = {}, QWidget* parent = nullptr,
                common::PrinterProbe printerProbe = common::systemHasPrinter,
                common::StoreAccess access = common::StoreAccess::Write);

    static inline const QString kName = names::window::kContractParties;
    static inline const QString kCaption = QStringLiteral("工程合同主体登记");
    static inline const QString kAskDelete = QStringLiteral("您确认要删除吗?");
    static inline const QString kDeleteFailed = QStringLiteral("删除失败！");
    static inline const QString kSaveFailed = QStringLiteral("保存数据库失败！");
    static inline const QString kAskNext = QStringLiteral("保存成功，是否继续添加下一条记录?");
    static inline const QString kNothingChosen = QStringLiteral("请先添加或选择一个合同主体！");
    static inline const QString kReport = QStringLiteral("FBSmx.rpt");

    void command(const QString& caption);
    void setPrintOutput(const common::ReportOutput& output) { printOutput_ = output; }

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    enum Mode { Idle, Adding, Editing };
    void build();
    void setMode(Mode mode);
    void loadList();
    void clearForm();
    void showRow(int row);
    void add();
    void remove();
    void save();
    void query();
    void print();
    Party partyOnScreen() const;
    void enable(const QList<int>& on, const QList<int>& off);

    platform::Db& db_;
    platform::Prompter& prompter_;
    const common::Session& session_;
    PartyWindowLinks links_;
    common::PrinterProbe printerProbe_;
    common::ReportOutput printOutput_;
    PartyStore store_;

    QLineEdit* fields_[10] = {};
    QTableWidget* list_ = nullptr;
    QToolBar* toolbar_ = nullptr;
    Mode mode_ = Idle;
    QString version_;
};

} // namespace contracts
