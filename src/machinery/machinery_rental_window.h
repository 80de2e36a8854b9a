#pragma once

#include "common/names.h"
#include "dialogs/document_finder_dialog.h"
#include "machinery/machinery_rental_store.h"
#include "ui/document_frame.h"
#include "ui/header_fields.h"
#include "ui/payment_fields.h"

#include <QDate>
#include <functional>
#include <optional>

class QTableWidget;

namespace common {
class LineGrid;
struct LineGridSetup;
class Session;
}
namespace platform {
class Db;
class Prompter;
}

namespace machinery {

// The dialogs the window opens; an empty one says it is not there yet.
struct MachineryRentalLinks {
    std::function<void(QWidget& window)> pickSite;                       // 批量选取Person, code 108
    std::function<std::optional<QString>(QWidget& window)> pickLessor;   // 银行帐号查询, mode 13
    common::BankAccountPicker pickBankAccount;                           // 银行帐号查询, the accounts
    dialogs::DocumentFinder findRentals;                                 // 原材料单据查询, code 19
};

// 租赁机械设备管理: enters, finds, shows, changes and deletes machinery
// rentals. The frame runs the toolbar, the list and the save; the store
// decides at the moment of writing who may change a rental.
class MachineryRentalWindow : public common::DocumentWindow {
    Q_OBJECT
public:
    MachineryRentalWindow(platform::Db& db, platform::Prompter& prompter, const common::Session& session,
                          MachineryRentalLinks links = {}, QWidget* parent = nullptr);
    ~MachineryRentalWindow() override;

    static inline const QString kName = names::window::kMachineryRental;
    static inline const QString kCaption = QStringLiteral("租赁机械设备管理");
    static inline const QString kDigitsOnly = QStringLiteral("必须为数字");
    static inline const QString kBadDate = QStringLiteral("日期格式输入不正确，正确格式\r\n应为( ####-##-##)。");
    static constexpr int kLineRows = 50;
    enum Column { kColMachine = 0, kColSpec, kColUnit, kColQuantity, kColPricing, kColPrice, kColPricedQuantity,
                  kColStart, kColEnd, kColAmount, kColumnCount };

    common::LineGrid& lineGrid() const { return *grid_; }

protected:
    void clearDocument() override;
    void resetDocument() override;
    void startDocument() override;
    void findDocuments() override;
    std::optional<common::ShownDocument> loadDocument(const QString& number) override;
    std::optional<common::Refusal> checkEntry() override;
    common::SaveOutcome saveDocument(const common::Answers& answers) override;
    common::WriteOutcome deleteDocument(const QString& number, const QVariant& version) override;
    void printDocument(const QString& number) override;
    void focusProblem(const common::Refusal& refusal) override;
    void finishEditing() override;

private:
    QWidget* buildEntryPanel();
    common::LineGridSetup lineGridSetup();
    // Where an empty start or end date opens: the rental's own day, never
    // after today (a day typed into it stays in the rental's month).
    QDate emptyLineDate() const;
    void pickSite();
    void pickLessor();
    QString factorsOf(int row) const;
    void keepFactors(int row);
    void linesEdited();
    void proposeAmount(int row);
    void holdAmountToTheFen(int row);
    void showTotal();
    void fillHandlers();
    MachineryRental rentalOnScreen() const;
    void showLines(const std::vector<RentalLine>& lines);

    platform::Db& db_;
    const common::Session& session_;
    MachineryRentalLinks links_;
    MachineryRentalStore store_;
    common::HeaderFields<MachineryRental> header_;
    common::PaymentFields* payment_ = nullptr;
    common::LineGrid* grid_ = nullptr;
    QTableWidget* lines_ = nullptr;
    bool isNew_ = false;
};

} // namespace machinery
