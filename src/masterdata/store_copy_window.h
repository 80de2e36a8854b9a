#pragma once

#include "common/names.h"

#include <QDialog>

class QComboBox;
class QLineEdit;
class QStackedLayout;

namespace common {
class Session;
struct WriteOutcome;
} // namespace common
namespace platform {
class Db;
class Prompter;
}

namespace masterdata {

// 复制 (库房物资复制): copies the material list of one of the user's stores
// to another, or, on its clearing panel, deletes every stock row of one
// store behind the clearing password. The boxes keep their texts after
// either job.
class StoreCopyWindow : public QDialog {
    Q_OBJECT
public:
    StoreCopyWindow(platform::Db& db, platform::Prompter& prompter, const common::Session& session,
                    QWidget* parent = nullptr);

    static inline const QString kName = names::window::kStoreCopy;

    // Opened by 清空: the clearing panel lies over the copy panel.
    void showClearPanel();
    // The two 确定 buttons.
    void CopyStoreItems();
    void ClearStoreItems();

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    QWidget* buildCopyPanel();
    QWidget* buildClearPanel();
    // Tells what a copy or a clearing did: its notices, the refusal, or
    // "<failedPrefix><plain message>".
    void tell(const common::WriteOutcome& outcome, const QString& failedPrefix);

    platform::Db& db_;
    platform::Prompter& prompter_;
    const common::Session& session_;
    QStackedLayout* panels_ = nullptr;
    QComboBox* cmb_[4] = {};
    QLineEdit* password_ = nullptr;
};

} // namespace masterdata
