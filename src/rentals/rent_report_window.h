#pragma once

#include "common/names.h"
#include "ui/printing.h"

#include <QDialog>
#include <QString>
#include <functional>
#include <optional>

class QComboBox;
class QLineEdit;

namespace common { class Session; struct Refusal; }
namespace platform {
class Db;
class Prompter;
}

namespace rentals {

// The three rent reports of rented materials, one window each:
//   租赁材料明细报表   the settlement line by line (zlclmx), with a start;
//   租赁材料统计报表   the settlement of merged lines (zlcltj), to a date;
//   租赁材料结余清单报表 what is still out per site, lessor and material (zljyqd).
// 确定 checks the dates (naming the box at fault), fills the user's work
// table through the store and previews it with the report's formulas.
class RentReportWindow : public QDialog {
    Q_OBJECT
public:
    enum class Kind { Detail, Summary, Balance };

    RentReportWindow(Kind kind, platform::Db& db, platform::Prompter& prompter, const common::Session& session,
                     std::function<std::optional<QString>(QWidget& window)> pickLessor = {},
                     QWidget* parent = nullptr);

    static QString nameOf(Kind kind);

    // Where 确定 sends the report: the preview, or a PDF file.
    void setPrintOutput(const common::ReportOutput& output) { output_ = output; }

private:
    void build();
    QLineEdit* dateBox(const char* name);
    void pickLessor();
    void pickDate(QLineEdit* box);
    void confirm();
    bool printDetail();
    bool printSummary();
    bool printBalance();
    bool refused(const std::optional<common::Refusal>& problem);
    void print(const QString& base, const QMap<QString, QString>& formulas);

    Kind kind_;
    platform::Db& db_;
    platform::Prompter& prompter_;
    const common::Session& session_;
    std::function<std::optional<QString>(QWidget& window)> pickLessor_;
    common::ReportOutput output_;
    QComboBox* lessor_ = nullptr;
    QComboBox* site_ = nullptr;
    QLineEdit* dates_[4] = {};   // Txt0..Txt3: start, end, discount start, discount end
};

} // namespace rentals
