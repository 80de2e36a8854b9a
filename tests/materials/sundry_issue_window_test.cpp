#include "common/session.h"
#include "materials/material_windows.h"
#include "materials/sundry_issue_window.h"
#include "scripted_prompter.h"
#include "test_db.h"
#include "test_registry.h"
#include "ui/window_registry.h"
#include "user_input.h"
#include "window_driving.h"

#include <QAction>
#include <QComboBox>
#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QLineEdit>
#include <QProcess>
#include <QPushButton>
#include <QRegularExpression>
#include <QTableWidget>
#include <QTemporaryDir>
#include <QTest>
#include <QToolBar>
#include <memory>

using R = materials::SundryIssueRegister;

using namespace driving;

namespace {

// One site with a department, a stage and a collector; 铁钉 under two
// sub-classes in 一号库 and 手套 in 二号库.
void addSiteAndStock(platform::Db& db)
{
    db.exec("INSERT INTO 工地名称(工地编号, 工地名称) VALUES (1, '一号工地')");
    db.exec("INSERT INTO 承包商(工地编号, 承包商编号, 承包商名称) VALUES (1, 1, '木工班')");
    db.exec("INSERT INTO 工程进度表(工地编号, 进度编号, 进度标志) VALUES (1, 1, '基础')");
    db.exec("INSERT INTO 提货人(工地编号, 承包商编号, 提货人编号, 提货人姓名) VALUES (1, 1, 1, '王五')");
    db.exec("INSERT INTO 库房信息表(编号, 名称) VALUES (1, '一号库'), (2, '二号库')");
    db.exec("INSERT INTO 材料规格表(编号, 类别, 类别2, 品名, 规格, 单位, 库房编号, 数量, 金额, 单位平均价格) VALUES "
            "(1, '零星材料', '五金', '铁钉', '2寸', '个', 1, 20, 200, 10), "
            "(2, '零星材料', '劳保', '铁钉', '2寸', '个', 1, 8, 40, 5), "
            "(3, '零星材料', '', '手套', '棉', '双', 2, 30, 90, 3)");
}

common::Session storekeeper()
{
    common::Session session;
    session.personId = "000001";
    session.personName = "张三";
    session.sites = {"一号工地"};
    session.stores = {1, 2};
    session.functionList = QString(200, u'1');
    return session;
}

// The window as the program registers it.
struct Program {
    Program()
    {
        addSiteAndStock(t.db());
        materials::registerMaterialWindows(registry);
        window.reset(qobject_cast<R*>(registry.create(R::kName, context)));
        window->show();
        if (!QTest::qWaitForWindowExposed(window.get()))
            qWarning("window not shown");
    }

    TestDb t;
    common::Session session = storekeeper();
    ScriptedPrompter prompter;
    app::WindowRegistry registry;
    app::WindowContext context{session, t.db(), prompter, nullptr};
    std::unique_ptr<R> window;
};

void doubleClickRow(QTableWidget* list, int row)
{
    const QPoint at = list->visualRect(list->model()->index(row, 1)).center();
    QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, at);
    QTest::mouseDClick(list->viewport(), Qt::LeftButton, {}, at);
    QCoreApplication::processEvents();
}

// Opens a list cell by a click and types its text, then Enter.
void typeCell(R& window, QTableWidget* grid, int row, int column, const QString& text)
{
    clickCell(grid, row, column);
    auto* list = qobject_cast<QComboBox*>(window.lineEditor());
    QVERIFY2(list, qPrintable(QString("no list editor on %1,%2").arg(row).arg(column)));
    list->lineEdit()->selectAll();
    typeCommitted(list->lineEdit(), text);
    QTest::keyClick(list->lineEdit(), Qt::Key_Return);
    QCoreApplication::processEvents();
}

// Types into the open number editor (its text is selected), then Enter.
void typeAndEnter(R& window, const QString& keys)
{
    auto* edit = qobject_cast<QLineEdit*>(window.lineEditor());
    QVERIFY2(edit, "no number editor open");
    if (!keys.isEmpty())
        QTest::keyClicks(edit, keys);
    QTest::keyClick(edit, Qt::Key_Return);
    QCoreApplication::processEvents();
}

void typeHeader(QWidget& window, const char* name, const QString& text)
{
    auto* box = child<QComboBox>(window, name);
    box->lineEdit()->selectAll();
    typeCommitted(box->lineEdit(), text);
}

QString editorText(const R& window)
{
    auto* edit = qobject_cast<QLineEdit*>(window.lineEditor());
    return edit ? edit->text() : QStringLiteral("<no editor>");
}

QStringList line(const QTableWidget* grid, int row)
{
    QStringList cells;
    for (int c = 0; c < R::kColumnCount; ++c)
        cells << cell(grid, row, c);
    return cells;
}

QString stockOf(platform::Db& db, int id)
{
    const platform::Rows rows = db.query("SELECT 数量, 金额 FROM 材料规格表 WHERE 编号 = ?", {id});
    return QStringLiteral("%1/%2").arg(rows.at(0, 0).toDouble()).arg(rows.at(0, 1).toDouble());
}

// Templates are read from the program's share folder: the sources.
class ProgramShare {
public:
    ProgramShare() : previous_(qgetenv("QUARROW_SHARE_ROOT"))
    {
        QDir root = QFileInfo(QFINDTESTDATA("../../report/LxCkdBig.json")).dir();
        root.cdUp();
        qputenv("QUARROW_SHARE_ROOT", root.absolutePath().toUtf8());
    }
    ~ProgramShare() { qputenv("QUARROW_SHARE_ROOT", previous_); }

private:
    QByteArray previous_;
};

// pdftotext drops the narrow blanks between Chinese and digits.
QString pdfText(const QString& path)
{
    QProcess process;
    process.start("pdftotext", {"-layout", path, "-"});
    if (!process.waitForFinished(30000) || process.exitCode() != 0)
        qFatal("pdftotext failed on %s", qPrintable(path));
    return QString::fromUtf8(process.readAllStandardOutput()).remove(QRegularExpression("\\s"));
}

// Types the header of a new issue.
void typeNewIssueHeader(Program& p)
{
    clickTool(*p.window, "添加");
    typeHeader(*p.window, "Cmb0", "一号工地");
    typeHeader(*p.window, "Cmb1", "木工班");
    typeHeader(*p.window, "Cmb2", "基础");
    typeHeader(*p.window, "Cmb3", "王五");
}

// Types a line's store, sub-class, name, 规格 and unit.
void typeMaterial(Program& p, int row, const QStringList& cells)
{
    auto* lines = child<QTableWidget>(*p.window, "MSH");
    for (int c = 0; c < cells.size(); ++c)
        typeCell(*p.window, lines, row, c, cells[c]);
}

} // namespace

class SundryIssueWindowTest : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void typedIssueIsSavedFoundAndShown();
    void missingStockRowIsAskedAndRefused();
};

// 添加, the header and a line typed by keys: the quantity and price cells
// offer what the line's own stock row holds; 保存 takes it out of stock and
// its voucher prints from the stored rows; 查找 through the finder and a
// double-click show it again.
void SundryIssueWindowTest::typedIssueIsSavedFoundAndShown()
{
    ProgramShare share;
    Program p;
    R& window = *p.window;
    QTemporaryDir folder;
    const QString pdf = folder.filePath("voucher.pdf");
    window.setPrintOutput({common::ReportOutput::Kind::Pdf, pdf});
    auto* lines = child<QTableWidget>(window, "MSH");

    typeNewIssueHeader(p);
    QVERIFY(child<QLineEdit>(window, "Txt0")->text().startsWith("LC"));
    QCOMPARE(child<QLineEdit>(window, "Txt3")->text(), QString("张三"));
    typeMaterial(p, 0, {"一号库", "劳保", "铁钉", "2寸", "个"});
    clickCell(lines, 0, R::kColQuantity);
    QCOMPARE(editorText(window), QString("8"));   // the 劳保 row, not the 五金 one
    typeAndEnter(window, "3");
    QCOMPARE(editorText(window), QString("5"));
    typeAndEnter(window, {});
    QCOMPARE(editorText(window), QString("15"));
    typeAndEnter(window, {});
    QCOMPARE(line(lines, 0).mid(5), QStringList({"3", "5", "15"}));

    p.prompter.expectAsk(R::kAskPrint, true);
    p.prompter.expectDialog(names::window::kPaperChoice, [](QDialog&) { return int(QDialog::Accepted); });
    clickTool(window, "保存");
    QVERIFY2(p.prompter.done(), qPrintable(p.prompter.pending() + p.prompter.transcript().join('\n')));
    QCOMPARE(stockOf(p.t.db(), 2), QString("5/25"));
    QCOMPARE(stockOf(p.t.db(), 1), QString("20/200"));
    const QString number = p.t.db().scalar("SELECT MIN(编号) FROM 零星材料出库表").toString();
    QVERIFY(number.startsWith("LC"));
    QVERIFY(cell(lines, 0, R::kColName).isEmpty());
    const QString text = pdfText(pdf);
    QVERIFY2(text.contains("零星材料出库单") && text.contains(number) && text.contains("王五") && text.contains("劳保"),
             qPrintable(text));

    const QString today = p.t->serverToday().toString("yyyy-M-d");
    p.prompter.expectDialog(names::window::kDocumentFinder, [today](QDialog& finder) {
        finder.show();
        QTest::keyClicks(finder.findChild<QLineEdit*>("Txt1"), today);
        QTest::mouseClick(finder.findChild<QPushButton*>("Cmd0"), Qt::LeftButton);
        return finder.result();
    });
    clickTool(window, "查找");
    QVERIFY2(p.prompter.done(), qPrintable(p.prompter.pending() + p.prompter.transcript().join('\n')));
    auto* list = child<QTableWidget>(window, "MSF");
    QCOMPARE(list->rowCount(), 1);
    QCOMPARE(cell(list, 0, 1), number);
    QCOMPARE(cell(list, 0, 5), QString("王五"));
    doubleClickRow(list, 0);
    QCOMPARE(child<QLineEdit>(window, "Txt0")->text(), number);
    QCOMPARE(child<QComboBox>(window, "Cmb3")->currentText(), QString("王五"));
    QCOMPARE(line(lines, 0), QStringList({"一号库", "劳保", "铁钉", "2寸", "个", "3", "5", "15"}));
    QVERIFY(child<QToolBar>(window, "Toolbar1")->findChild<QAction*>("保存")->isEnabled());
}

// A line whose stock row is missing: the window asks, and "No" tells which
// line, material and store; nothing is stored and the entry stays.
void SundryIssueWindowTest::missingStockRowIsAskedAndRefused()
{
    Program p;
    R& window = *p.window;
    auto* lines = child<QTableWidget>(window, "MSH");
    typeNewIssueHeader(p);
    typeMaterial(p, 0, {"二号库", "劳保", "手套", "棉", "双"});
    clickCell(lines, 0, R::kColQuantity);
    QCOMPARE(editorText(window), QString("0"));   // no such row to offer from
    typeAndEnter(window, "2");
    typeAndEnter(window, "3");
    typeAndEnter(window, {});

    p.prompter.expectAsk("材料库中没有手套,棉该种物资请核实！", false);
    p.prompter.expectInform("第1行：材料库中没有手套,棉该种物资请核实！（库房：二号库）");
    clickTool(window, "保存");
    QVERIFY2(p.prompter.done(), qPrintable(p.prompter.pending() + p.prompter.transcript().join('\n')));
    QCOMPARE(p.t.db().scalar("SELECT COUNT(*) FROM 零星材料出库表").toInt(), 0);
    QCOMPARE(p.t.db().scalar("SELECT COUNT(*) FROM 编号计数表").toInt(), 0);
    QCOMPARE(line(lines, 0).mid(0, 3), QStringList({"二号库", "劳保", "手套"}));
}

QUARROW_TEST(SundryIssueWindowTest)
#include "sundry_issue_window_test.moc"
