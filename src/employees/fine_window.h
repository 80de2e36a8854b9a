#pragma once

// 罚款单: fines entered, found and shown one at a time on the document
// frame. 查找 opens the query panel (its conditions over the list), a
// double-click shows a fine with its review state, and the store decides
// every write: the level, the maker, the stale screen and the effect.

#include "common/names.h"
#include "employees/fine_store.h"
#include "ui/document_frame.h"
#include "ui/printing.h"
#include "ui/voucher_print.h"

#include <array>
#include <functional>

class QComboBox;
class QLineEdit;
class QPushButton;

namespace platform { class Db; }

namespace employees {

// Prints the voucher of a stored effective fine; `askPaper` false prints on
// the dot-matrix paper without asking (the offer after a save).
using FineVoucherPrint = common::VoucherPrint;

struct FineWindowLinks {
    std::function<void(QWidget& window)> pickSite;        // writes Cmb0
    std::function<void(QWidget& window)> pickSearchSite;  // writes Cmbfind0
    FineVoucherPrint printVoucher;
};

class FineWindow : public common::DocumentWindow {
    Q_OBJECT
public:
    FineWindow(platform::Db& db, platform::Prompter& prompter, const common::Session& session, FineWindowLinks links,
               QWidget* parent = nullptr);

    static inline const QString kName = names::window::kFines;
    static inline const QString kNothingFound = QStringLiteral("系统没有查询到记录！");
    static inline const QString kNoData = QStringLiteral("罚款单中没有数据，请查实！");
    static inline const QString kDigitsOnly = QStringLiteral("必须为数字!");
    static inline const QString kNoSite = QStringLiteral("工地名称不能为空，请选择工地名称！");
    static inline const QString kPrintOffer = QStringLiteral("是否打印罚款单");
    static inline const QString kWaitingNotice = QStringLiteral("请审核通过后，再进行打印！");

    void setPrintOutput(const common::ReportOutput& output) { printOutput_ = output; }

protected:
    void clearDocument() override;
    void startDocument() override;
    void findDocuments() override;
    std::optional<common::ShownDocument> loadDocument(const QString& number) override;
    std::optional<common::Refusal> checkEntry() override;
    common::SaveOutcome saveDocument(const common::Answers& answers) override;
    common::WriteOutcome deleteDocument(const QString& number, const QVariant& version) override;
    void printDocument(const QString& number) override;
    void focusProblem(const common::Refusal& refusal) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QWidget* buildEntryPanel();
    QWidget* buildQueryPanel();
    void runQuery();
    void refillOnFocus(QObject* watched);
    void pickDate();
    Fine fineOnPanel() const;

    platform::Db& db_;
    const common::Session& session_;
    FineWindowLinks links_;
    FineStore store_;
    common::ReportOutput printOutput_;
    bool justSaved_ = false;

    std::array<QLineEdit*, 5> txt_{};
    std::array<QComboBox*, 5> cmb_{};
    std::array<QComboBox*, 5> cmbFind_{};
    std::array<QLineEdit*, 2> txtFind_{};
    QWidget* queryPanel_ = nullptr;
};

} // namespace employees
