#pragma once

// 支出项目登记: the subjects of one kind (other expenses, captioned
// 其它支出科目登记, or receipts, 收款类别登记). 添加 / 修改 enter a subject,
// 保存 stores it through the SubjectStore, 删除 asks first.

#include "finance/subject_store.h"

#include <QDialog>

class QComboBox;
class QLineEdit;
class QPushButton;
class QTableWidget;

namespace platform { class Prompter; }

namespace finance {

class SubjectWindow : public QDialog {
    Q_OBJECT
public:
    SubjectWindow(platform::Db& db, platform::Prompter& prompter, const common::Session& session,
                  const MoneyDocumentKind& kind,
                  QWidget* parent = nullptr);

    static inline const QString kAskDelete = QStringLiteral("您确认要删除该科目吗？");

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    enum class Mode { Browsing, Adding, Changing };
    void load();
    void choose(int row);
    void add();
    void change();
    void removeChosen();
    void save();
    bool tellOutcome(const common::WriteOutcome& outcome);
    void setMode(Mode mode);

    platform::Prompter& prompter_;
    SubjectStore store_;
    Mode mode_ = Mode::Browsing;
    QLineEdit* number_ = nullptr;     // Txt0: the proposed number, or the chosen subject's name
    QLineEdit* name_ = nullptr;       // Txt1
    QComboBox* category_ = nullptr;   // CmbLb
    QWidget* fields_ = nullptr;       // the three above, open while a subject is added or changed
    QTableWidget* grid_ = nullptr;    // MSF
    QPushButton* buttons_[6] = {};    // Cmd0..5
};

} // namespace finance
