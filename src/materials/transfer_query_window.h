#pragma once

#include "common/names.h"
#include "materials/transfer_store.h"
#include "ui/printing.h"

#include <QDialog>
#include <functional>

class QComboBox;
class QLineEdit;

namespace common { class Session; }
namespace platform {
class Db;
class Prompter;
}

namespace materials {

class TransferLinesSink;

// The pickers of the transfer query; an empty one says it is not in the
// program yet.
struct TransferQueryLinks {
    std::function<void(QWidget& window)> pickSourceSite;    // into Cmb2
    std::function<void(QWidget& window)> pickTargetSite;    // into Cmb6
    std::function<void(QWidget& window)> pickSourceStore;   // into Cmb1
    std::function<void(QWidget& window)> pickTargetStore;   // into Cmb5
    // 批量选取 (单一选取) over the source store's stock rows, of the class
    // when one is given: 品名 and 规格 into Cmb3 and Cmb4.
    std::function<void(QWidget& window, const QString& sourceStore, const QString& category)> pickMaterial;
};

// 材料调拨查询: finds saved transfer lines by any of twelve conditions. Opened
// by the transfer window's 查找 (caller code 1) its 确定 puts the lines found
// into that window's grid; opened from the main window (code 2) it prints
// the transfer detail report. It stays open until 退出.
class TransferQueryWindow : public QDialog {
    Q_OBJECT
public:
    static constexpr int kForTransferWindow = 1;
    static constexpr int kForReport = 2;

    TransferQueryWindow(platform::Db& db, platform::Prompter& prompter, const common::Session& session,
                        TransferQueryLinks links, int callerCode, TransferLinesSink* sink = nullptr,
                        QWidget* parent = nullptr, common::PrinterProbe printerProbe = common::systemHasPrinter);
    ~TransferQueryWindow() override;

    static inline const QString kName = names::window::kTransferQuery;
    static inline const QString kChooseCondition = QStringLiteral("请选择查询条件");
    static inline const QString kChooseTargetSite = QStringLiteral("请选择调入工地名称！");
    static inline const QString kChooseSourceStore = QStringLiteral("请选择要调出的库房名称！");
    static inline const QString kUnknownStore = QStringLiteral("该库房名称不存在,请检查！");
    static inline const QString kNothingFound = QStringLiteral("对不起，没有您要查询的结果！");
    static inline const QString kNoReportRows = QStringLiteral("对不起，没有您查询的报表记录，请重新选择查询条件进行查询！");
    static inline const QString kQueryFailed = QStringLiteral("查询信息出错！");
    static inline const QString kStartDate = QStringLiteral("开始日期格式不正确，正确格式应为( ####-##-##)。");
    static inline const QString kEndDate = QStringLiteral("结束日期格式不正确，正确格式应为( ####-##-##)。");

    void setPrintOutput(const common::ReportOutput& output) { printOutput_ = output; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void confirm();
    void clear();
    void pickMaterial();
    void pickDate(int box);
    void fillList(QObject* field);
    std::optional<TransferConditions> conditions();

    platform::Db& db_;
    platform::Prompter& prompter_;
    const common::Session& session_;
    TransferQueryLinks links_;
    int callerCode_;
    TransferLinesSink* sink_;
    common::PrinterProbe printerProbe_;
    common::ReportOutput printOutput_;
    TransferStore store_;
    QComboBox* cmb_[10] = {};
    QLineEdit* txt_[3] = {};
};

} // namespace materials
