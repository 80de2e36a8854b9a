#include "ui/voucher_print.h"

#include "common/messages.h"
#include "common/read_or.h"
#include "platform/prompter.h"
#include "ui/paper_choice_dialog.h"

#include <memory>

namespace common {

VoucherPrint voucherPrinter(platform::Db& db, platform::Prompter& prompter,
                            std::function<QString(const QString& number)> fill, const QString& voucher)
{
    return [&db, &prompter, fill = std::move(fill), voucher, paper = std::make_shared<PaperChoice>(PaperChoice::StandardA4)](
               QWidget& window, const QString& number, bool askPaper, const ReportOutput& output) {
        QString table;
        if (!tryDb([&] { table = fill(number); })) {
            prompter.tell(kPrintDataError);
            return;
        }
        if (table.isEmpty())
            return;
        PaperChoice chosen = PaperChoice::DotMatrix241;
        if (askPaper) {
            *paper = ChoosePaper(prompter, *paper, &window);
            chosen = *paper;
        }
        PrintRequest request;
        request.workTable = table;
        request.reportFile = reportFileFor(voucher, chosen);
        request.output = output;
        if (!PrintDocumentReport(db, prompter, request, systemHasPrinter, &window))
            prompter.tell(kPrintFailed);
    };
}

} // namespace common
