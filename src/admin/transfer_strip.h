#pragma once

#include "admin/contract_text_files.h"

#include <QStringList>

#include <functional>

class QAction;
class QGridLayout;
class QLabel;
class QLayout;
class QPushButton;
class QToolButton;

namespace admin {

// A window's status strip `Cd` following a transfer: each stage's caption
// while it runs, hidden once it has completed. The strip shows again when
// the next transfer starts.
TransferStatus statusOn(QLabel* strip);
TransferStatus statusOn(QPushButton* strip);

// 扫描件: a contract register's drop-down of its contract's Word text, and
// the strip `Cd` its transfers show their stages on.
inline const QString kTextMenu = QStringLiteral("扫描件");
inline const QString kOpenText = QStringLiteral("本地合同文本");
inline const QString kDownloadText = QStringLiteral("下载合同文本");
inline const QString kUploadText = QStringLiteral("上传合同文本");
inline const QString kUploaded = QStringLiteral("上传服务器成功！");

struct ContractTextCommands {
    QStringList entries;                         // the drop-down's entries, in their order
    std::function<void()> beforeCommand;         // puts the window's editing away
    std::function<QString()> number;             // the contract on screen
    std::function<QString()> maker;
    std::function<void(const QString& number)> openText;   // 本地合同文本, the kind's own step
    std::function<void()> clicked;               // the button itself, not an entry
};

struct ContractTextMenu {
    QToolButton* button = nullptr;
    QPushButton* strip = nullptr;   // hidden until a transfer runs
    QAction* entry(const QString& caption) const;
};

// Upload and download run on `text`, which tells its stages on the strip;
// the strip is put away once a transfer ends.
ContractTextMenu makeContractTextMenu(ContractTextFiles& text, ContractTextCommands commands);

// A contract register's entry panel: the state and the bold title above the
// header's first block, the line buttons and lines, the second block, the
// note on the remark's length and the review panel.
struct ContractPanelParts {
    QGridLayout* header = nullptr;
    QWidget* state = nullptr;
    QString title;
    QLayout* lineButtons = nullptr;
    QWidget* lines = nullptr;
    QLayout* below = nullptr;
    QWidget* review = nullptr;
};
void layOutContractPanel(QWidget* panel, const ContractPanelParts& parts);

} // namespace admin
