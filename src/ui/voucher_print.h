#pragma once

// The voucher of one stored document, printed from the work table its store
// fills: on the paper the user chooses when asked (the choice is kept for
// the window's next voucher), else on the dot-matrix paper, as the offer
// after a save prints.

#include "ui/printing.h"

#include <QString>
#include <functional>
#include <memory>

class QWidget;

namespace common {

// What one voucher printout asks for beyond its rows.
struct VoucherRequest {
    QString voucher;                       // the template's base name (jkd, fakd, fkd, ...)
    platform::report::Formulas formulas;   // what the template prints beside the rows
    bool askPaper = true;                  // false: the dot-matrix paper, without asking
    ReportOutput output;
};

// Fills the user's work table with the voucher's rows and returns its name,
// or an empty name after it has told the user why there is none.
using VoucherFill = std::function<QString()>;

// The print step every voucher of a window shares. Copies share the paper
// the user chose last, so one printer serves one window.
class VoucherPrinter {
public:
    VoucherPrinter(platform::Db& db, platform::Prompter& prompter);

    // A database failure while filling says "打印数据出错！"; a printout
    // that cannot be shown says "打印失败！".
    void print(QWidget& window, const VoucherFill& fill, const VoucherRequest& request) const;

private:
    platform::Db* db_;
    platform::Prompter* prompter_;
    std::shared_ptr<PaperChoice> paper_;
};

using VoucherPrint =
    std::function<void(QWidget& window, const QString& number, bool askPaper, const ReportOutput& output)>;

// The printer of documents known by their number: `fill` fills the
// number's voucher rows as VoucherFill does. `voucher` is the template's
// base name (jkd, fakd, ...).
VoucherPrint voucherPrinter(platform::Db& db, platform::Prompter& prompter,
                            std::function<QString(const QString& number)> fill, const QString& voucher);

} // namespace common
