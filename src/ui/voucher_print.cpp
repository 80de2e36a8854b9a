/*
 * Turns one stored document into a printout: the fill callback supplies the work table's name, the
 * paper picks the report file, and PrintDocumentReport receives both. An empty name ends the run
 * without a message, since the callback has already given one.
 */
#include "ui/voucher_print.h"

#include "common/messages.h"
#include "common/read_or.h"
#include "platform/prompter.h"
#include "ui/paper_choice_dialog.h"

namespace common {

VoucherPrinter::VoucherPrinter(platform::Db& db, platform::Prompter& prompter)
    : db_(&db)
    , prompter_(&prompter)
    , paper_(std::make_shared<PaperChoice>(PaperChoice::StandardA4))
{
}

void VoucherPrinter::print(QWidget& window, const VoucherFill& fill, const VoucherRequest& request) const
{
    QString table;
    if (!tryDb([&] { table = fill(); })) {
        tellReadFailure(*prompter_, *db_, kPrintDataError);
        return;
    }
    if (table.isEmpty())
        return;
    PaperChoice chosen = PaperChoice::DotMatrix241;
    // The answer is written through the shared pointer, so this const method and every copy of the
    // printer offer it first next time; a printout that doesn't ask leaves it unchanged.
    if (request.askPaper) {
        *paper_ = ChoosePaper(*prompter_, *paper_, &window);
        chosen = *paper_;
    }
    PrintRequest print;
    print.workTable = table;
    print.reportFile = reportFileFor(request.voucher, chosen);
    print.formulas = request.formulas;
    print.output = request.output;
    if (!PrintDocumentReport(*db_, *prompter_, print, systemHasPrinter, &window))
        prompter_->tell(kPrintFailed);
}

VoucherPrint voucherPrinter(platform::Db& db, platform::Prompter& prompter,
                            std::function<QString(const QString& number)> fill, const QString& voucher)
{
    return [printer = VoucherPrinter(db, prompter), fill = std::move(fill), voucher](
               QWidget& window, const QString& number, bool askPaper, const ReportOutput& output) {
        // Capturing number by reference is enough here, as print calls the lambda before it
        // returns.
        printer.print(window, [&] { return fill(number); }, {voucher, {}, askPaper, output});
    };
}

} // namespace common
