#pragma once

// The voucher of one stored document, printed from the work table its store
// fills: on the paper the user chooses when asked (the choice is kept for
// the window's next voucher), else on the dot-matrix paper, as the offer
// after a save prints.

#include "ui/printing.h"

#include <QString>
#include <functional>

class QWidget;

namespace common {

using VoucherPrint =
    std::function<void(QWidget& window, const QString& number, bool askPaper, const ReportOutput& output)>;

// `fill` returns the work table holding the document's voucher rows, or
// an empty name after it has told the user why there is none; a database
// failure while filling says "打印数据出错！". `voucher` is the template's
// base name (jkd, fakd, ...).
VoucherPrint voucherPrinter(platform::Db& db, platform::Prompter& prompter,
                            std::function<QString(const QString& number)> fill, const QString& voucher);

} // namespace common
