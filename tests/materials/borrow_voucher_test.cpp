/*
 * Saves two loans and a partial return in a test database, prints the voucher of each to PDF and
 * looks for the expected words in the extracted text, once per paper size. The loan voucher is
 * printed from the saved numbers. The return voucher takes a longer path: the return's save fills
 * a voucher object, that object is written to the work table, and the work table is printed, so
 * these steps must stay in this order and share one database and session.
 */
#include "common/session.h"
#include "common/work_table.h"
#include "materials/borrow_return_store.h"
#include "materials/borrow_store.h"
#include "materials/borrow_window.h"
#include "materials/return_reports.h"
#include "ui/printing.h"

#include "material_store_fixture.h"
#include "program_share.h"
#include "scripted_prompter.h"
#include "test_db.h"
#include "test_registry.h"

#include <QDir>
#include <QFileInfo>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTest>

using platform::Db;

namespace {

// A printed PDF's text without blanks.
QString printedText(const QString& pdf)
{
    // Needs pdftotext on the path; the final "-" sends the text to standard output. If the tool
    // can't start, the text is empty and the contains checks in papers() fail.
    QProcess process;
    process.start(QStringLiteral("pdftotext"), {QStringLiteral("-layout"), pdf, QStringLiteral("-")});
    process.waitForFinished(30000);
    // The layout option pads cells with blanks, so all whitespace goes; the parts looked for must
    // therefore contain none.
    return QString::fromUtf8(process.readAllStandardOutput()).remove(QRegularExpression(QStringLiteral("\\s")));
}

// The voucher of the work table as it stands, printed.
QString loanVoucherText(Db& db, const common::Session& session, const QString& base, common::PaperChoice paper)
{
    // The folder is deleted with its PDF on return, so the text has to be read before then.
    QTemporaryDir folder;
    common::PrintRequest request;
    request.workTable = common::WorkTable(db, session).name();
    request.reportFile = common::reportFileFor(base, paper);
    request.output = {common::ReportOutput::Kind::Pdf, folder.filePath(QStringLiteral("voucher.pdf"))};
    ScriptedPrompter prompter;
    if (!common::PrintDocumentReport(db, prompter, request, [] { return false; }))
        return {};
    return printedText(request.output.pdfPath);
}

materials::BorrowLine loanLine(double quantity)
{
    // The number is just the prefix; the save draws the full one. The maker stays unset because
    // the save stores the session's user.
    materials::BorrowLine l;
    l.number = QStringLiteral("JY");
    l.date = QDate(2024, 3, 15);
    l.name = QStringLiteral("扣件");
    l.spec = QStringLiteral("直角");
    l.quantity = quantity;
    l.person = QStringLiteral("王五");
    l.site = material_store_fixture::kSite;
    l.department = QStringLiteral("木工班");
    l.unit = QStringLiteral("个");
    l.storeName = QStringLiteral("一号库");
    l.category = QStringLiteral("零星材料");
    return l;
}

} // namespace

class BorrowVoucherTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void papers_data()
    {
        QTest::addColumn<int>("paperCode");
        QTest::newRow("A4") << int(common::PaperChoice::StandardA4);
        QTest::newRow("dot-matrix") << int(common::PaperChoice::DotMatrix241);
    }
    // The loan voucher prints the stored lines; the return voucher the
    // committed return with the quantity returned then.
    void papers()
    {
        QFETCH(int, paperCode);
        const auto paper = common::PaperChoice(paperCode);
        ProgramShare templates;
        TestDb t;
        material_store_fixture::addStock(t.db(), "(1, '零星材料', '', '扣件', '直角', '个', 1, 20, 200, 10)");
        const common::Session session = material_store_fixture::user();
        materials::BorrowStore loans(t.db(), session);
        // The numbers come back joined by commas in line order: index 0 is the loan of 6, index 1
        // the loan of 4. The 10 looked for below is their sum.
        const QStringList numbers = loans.save({loanLine(6), loanLine(4)}, true).number.split(u',');
        QTemporaryDir folder;
        const QString pdf = folder.filePath(QStringLiteral("jy.pdf"));
        ScriptedPrompter prompter;
        QVERIFY(materials::PrintReturnVoucher(t.db(), prompter, session, materials::loanVoucher(), numbers, paper,
                                              {common::ReportOutput::Kind::Pdf, pdf}, [] { return false; }));
        const QString loanText = printedText(pdf);
        for (const QString& part : {QStringLiteral("材料借用单"), numbers.at(0), numbers.at(1), QStringLiteral("10")})
            QVERIFY2(loanText.contains(part), qPrintable(part + " not in " + loanText));

        materials::BorrowReturnStore returns(t.db(), session);
        materials::BorrowReturnVoucher voucher;
        // Returns 2.5 of the 4 lent, leaving 1.5 out, so 2.5 on the voucher can be neither the
        // loan's quantity nor its remainder.
        QVERIFY(returns.save({numbers.at(1), 2.5, materials::kLoanOpen, QStringLiteral("李四"), QDate(2024, 3, 20), {}}, {},
                             &voucher)
                    .saved());
        returns.fillVoucherTable(voucher);
        const QString returnText = loanVoucherText(t.db(), session, QStringLiteral("gh"), paper);
        for (const QString& part : {QStringLiteral("材料归还单"), numbers.at(1), QStringLiteral("2.5"), QStringLiteral("李四")})
            QVERIFY2(returnText.contains(part), qPrintable(part + " not in " + returnText));
    }
};

QUARROW_TEST(BorrowVoucherTest)
#include "borrow_voucher_test.moc"
