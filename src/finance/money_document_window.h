#pragma once

// The register of a single-row money document: 其它支出登记 (other
// expenses) and 入帐登记 (receipts) are two configurations of this window
// over the one MoneyDocumentStore. The document frame runs the toolbar, the
// list, the save protocol and the review panel; the store decides every
// write and what may be printed.

#include "common/names.h"
#include "finance/money_document_store.h"
#include "ui/document_frame.h"
#include "ui/header_fields.h"
#include "ui/printing.h"

#include <functional>
#include <memory>
#include <optional>
#include <utility>

namespace finance {

struct MoneyWindowSpec {
    QString name;
    QString caption;
    QString title;           // above the fields
    QString wayBox;          // CmbFkFs / CmbSkFs
    QString listPanel;       // the list panel's name as the query and the review centre show it
    QString listRemark;      // the list's titles of the remark and subject columns
    QString listSubject;
    QString printOffer;
    QString voucher;         // base name of the dot-matrix voucher
    const MoneyDocumentKind* kind = nullptr;
};

MoneyWindowSpec otherExpenseWindowSpec();
MoneyWindowSpec receiptWindowSpec();

// The dialogs the register opens, given by its registration.
struct MoneyWindowLinks {
    std::function<void(QWidget& window)> pickSite;   // writes Cmb
    std::function<std::optional<std::pair<QString, QString>>(QWidget& window)> pickBankAccount;
    // 查找: the query-conditions dialog, which fills the list MSH.
    std::function<void(QWidget& window, const QStringList& subjects, const QStringList& handlers)> query;
};

class MoneyDocumentWindow : public common::DocumentWindow {
    Q_OBJECT
public:
    MoneyDocumentWindow(MoneyWindowSpec spec, platform::Db& db, platform::Prompter& prompter,
                        const common::Session& session, MoneyWindowLinks links = {}, QWidget* parent = nullptr,
                        common::PrinterProbe printerProbe = common::systemHasPrinter);
    ~MoneyDocumentWindow() override;

    static inline const QString kDigitsOnly = QStringLiteral("必须为数字");
    // Said after a save that waits for review, in place of the frame's own.
    static inline const QString kWaitingNotice = QStringLiteral("保存成功！审核通过后到此处查询再进行打印操作！");

    // Where 打印 sends the voucher: the preview, or a PDF file.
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
    void fillLists();
    void applyWayRule();
    MoneyDocument documentOnScreen() const;

    MoneyWindowSpec spec_;
    platform::Db& db_;
    const common::Session& session_;
    MoneyWindowLinks links_;
    common::PrinterProbe printerProbe_;
    common::ReportOutput printOutput_;
    MoneyDocumentStore store_;
    std::unique_ptr<common::HeaderFields<MoneyDocument>> header_;
};

} // namespace finance
