#pragma once

#include "common/names.h"
#include "dialogs/document_finder_store.h"

#include <QDialog>
#include <QList>
#include <QStringList>
#include <functional>
#include <vector>

class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;

namespace app {
class WindowRegistry;
struct WindowContext;
}

namespace dialogs {

// What a document window hands the finder: its caller code (which conditions
// and which result list, a row of finderCodes()) and where the rows go. The
// finder calls `show` once a search has read all its rows; a refused or
// failed search never calls it, so the window's list stays as it was.
struct FinderTarget {
    int code = 0;
    std::function<void(const std::vector<QStringList>& rows)> show;
};

// How a window opens the finder over itself (pickers.h builds one for a
// registration, tests may give their own).
using DocumentFinder = std::function<void(QWidget& window, const FinderTarget& target)>;

// 原材料单据查询: the search dialog behind the 查找 of the document windows.
// It offers the conditions of the caller's code, and 确定 lists the matching
// documents in the caller's list and closes; a refused or failed search
// keeps it open with the user's conditions.
class DocumentFinderDialog : public QDialog {
    Q_OBJECT
public:
    static inline const QString kName = names::window::kDocumentFinder;
    static inline const QString kReadFailed = QStringLiteral("查询信息出错！");
    static inline const QString kChooseSite = QStringLiteral("请选择工地名称！");
    static inline const QString kChooseDepartment = QStringLiteral("请选择分包商！");

    DocumentFinderDialog(app::WindowContext& context, FinderTarget target, const app::WindowRegistry* registry);
    ~DocumentFinderDialog() override;

    // Shows the finder modally over context.parent until a search ran or the
    // user left it.
    static void find(app::WindowContext& context, const FinderTarget& target, const app::WindowRegistry* registry);

    // 确定: true when the rows went to the caller and the dialog closed.
    bool search();
    // 重置: empties the first six fields and both dates.
    void resetFields();
    FinderFields fields() const;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void build();
    void present();
    void fillLists();
    void enterField(QWidget* field);
    void pickSite();
    void pickNumber(int mode, const QString& caption);
    void pickDate(QLineEdit* box);
    QWidget* fieldNamed(const QString& member) const;

    app::WindowContext& context_;
    FinderTarget target_;
    const FinderCode* code_;
    const app::WindowRegistry* registry_;
    DocumentFinderStore store_;
    QList<QComboBox*> combos_;    // Cmb0 .. Cmb7
    QList<QLabel*> labels_;       // Lab0 .. Lab9
    QLineEdit* start_ = nullptr;  // Txt1
    QLineEdit* end_ = nullptr;    // Txt2
    QPushButton* sitePicker_ = nullptr;
    QList<QWidget*> planRow_;
    QList<QWidget*> contractRow_;
    bool countersAdded_ = false;
};

} // namespace dialogs
