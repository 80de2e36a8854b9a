#include "common/session.h"
#include "materials/bulk_receipt_window.h"
#include "materials/direct_delivery_window.h"
#include "materials/sundry_receipt_window.h"
#include "modal_prompter.h"
#include "register_grants.h"
#include "test_db.h"
#include "test_registry.h"
#include "user_input.h"
#include "window_driving.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QComboBox>
#include <QLineEdit>
#include <QTableWidget>
#include <QTest>
#include <memory>

// What the three receipt windows built on one frame do the same way as a
// user meets them: the plan list of a plan-flow site, and the line grid
// before the paid flag is chosen.
namespace {

const QString kPlanSite = QStringLiteral("二号工地");

// A plan-flow site with a plan of bulk lines and one of sundry lines.
void addPlanSite(platform::Db& db)
{
    db.exec("INSERT INTO 工地名称(工地编号, 工地名称, 材料入库流程) VALUES (2, '二号工地', '根据采购计划入库')");
    db.exec("INSERT INTO 库房信息表(编号, 名称) VALUES (1, '一号库')");
    db.exec("INSERT INTO 采购计划表(编号, 工地名称, 物资类别, 品名, 规格, 单位, 数量, 计划单价, 计划金额, 类别2) VALUES "
            "('JH1', '二号工地', '大材', '钢筋', 'Φ12', '吨', 3, 4000, 12000, ''), "
            "('JH2', '二号工地', '零星材料', '元钉', '2寸', '盒', 10, 2, 20, '五金')");
    db.exec("INSERT INTO 采购计划审核表(计划编号, 审核状态, 审核状态2, 状态, 级别) VALUES "
            "('JH1', '未审核', '未审核', 1, 0), ('JH2', '未审核', '未审核', 1, 0)");
}

common::Session clerk()
{
    common::Session session;
    session.personId = "000001";
    session.personName = "张三";
    session.sites = {kPlanSite};
    session.stores = {1};
    session.functionList = registerGrants();
    return session;
}

void writeSite(QWidget& window)
{
    window.findChild<QComboBox*>("Cmb0")->setEditText(kPlanSite);
}

std::unique_ptr<materials::ReceiptWindow> openWindow(const QString& name, platform::Db& db,
                                                     platform::Prompter& prompter, const common::Session& session)
{
    materials::ReceiptLinks links;
    links.pickSite = writeSite;
    if (name == QStringLiteral("大材入库"))
        return std::make_unique<materials::BulkReceiptRegister>(db, prompter, session, links);
    if (name == QStringLiteral("零星材料入库"))
        return std::make_unique<materials::SundryReceiptWindow>(db, prompter, session, links);
    materials::DirectDeliveryLinks delivery;
    delivery.pickSite = writeSite;
    return std::make_unique<materials::DirectDeliveryWindow>(materials::bulkDirectDeliveryWindow(), db, prompter,
                                                             session, delivery);
}

void addReceiptWindows()
{
    QTest::addColumn<QString>("window");
    QTest::addColumn<QString>("plan");
    QTest::addColumn<QString>("planLine");
    QTest::newRow("大材入库") << "大材入库" << "JH1" << "钢筋";
    QTest::newRow("零星材料入库") << "零星材料入库" << "JH2" << "元钉";
    QTest::newRow("大材直进直出") << "大材直进直出" << "JH1" << "钢筋";
}

QString said(const ScriptedPrompter& prompter)
{
    return prompter.pending() + prompter.transcript().join(u'\n');
}

} // namespace

class ReceiptWindowTest : public QObject {
    Q_OBJECT
private Q_SLOTS:
    // The plan's arrow opens its list at the first click; the list's own
    // drop-down is no leaving of the field. Left empty, the field still asks
    // for a plan and keeps the focus.
    void planArrowOpensTheList_data() { addReceiptWindows(); }
    void planArrowOpensTheList()
    {
        QFETCH(QString, window);
        QFETCH(QString, plan);
        QFETCH(QString, planLine);
        TestDb t;
        addPlanSite(t.db());
        const common::Session session = clerk();
        ModalPrompter prompter;
        const std::unique_ptr<materials::ReceiptWindow> w = openWindow(window, t.db(), prompter, session);
        w->show();
        driving::activate(*w);
        driving::clickTool(*w, "添加");
        auto* plans = driving::child<QComboBox>(*w, "CmbJH");
        QVERIFY(plans->isVisible());

        clickArrow(plans);
        QVERIFY2(prompter.done(), qPrintable(said(prompter)));
        QAbstractItemView* drop = plans->view();
        QVERIFY(drop->isVisible());
        QCOMPARE(plans->count(), 1);
        QTest::keyClick(drop, Qt::Key_Return);
        QVERIFY2(prompter.done(), qPrintable(said(prompter)));
        QCOMPARE(plans->currentText(), plan);
        QCOMPARE(driving::cell(driving::child<QTableWidget>(*w, "MSH"), 0, 0), planLine);

        plans->setFocus();
        plans->lineEdit()->selectAll();
        QTest::keyClick(plans->lineEdit(), Qt::Key_Backspace);
        prompter.expectInform(materials::ReceiptWindow::kChoosePlan);
        QTest::keyClick(plans->lineEdit(), Qt::Key_Tab);
        QVERIFY2(prompter.done(), qPrintable(said(prompter)));
        QCOMPARE(QApplication::focusWidget(), plans);
    }

    // A line cell clicked before the paid flag is chosen opens nothing and
    // says why, the focus then in the flag; once it is chosen the same click
    // opens the cell.
    void cellsWaitForThePaidFlag_data() { addReceiptWindows(); }
    void cellsWaitForThePaidFlag()
    {
        QFETCH(QString, window);
        TestDb t;
        addPlanSite(t.db());
        const common::Session session = clerk();
        ModalPrompter prompter;
        const std::unique_ptr<materials::ReceiptWindow> w = openWindow(window, t.db(), prompter, session);
        w->show();
        driving::activate(*w);
        driving::clickTool(*w, "添加");
        auto* lines = driving::child<QTableWidget>(*w, "MSH");

        prompter.expectInform(materials::ReceiptWindow::kChoosePaidFlag);
        driving::clickCell(lines, 0, 0);
        QVERIFY2(prompter.done(), qPrintable(said(prompter)));
        QVERIFY(!w->lineEditor());
        QCOMPARE(QApplication::focusWidget(), driving::child<QComboBox>(*w, "Cmb2"));

        driving::chooseInList(*w, "Cmb2", "未付");
        driving::clickCell(lines, 0, 0);
        QVERIFY2(prompter.done(), qPrintable(said(prompter)));
        QVERIFY(w->lineEditor() && w->lineEditor()->isVisible());
    }
};

QUARROW_TEST(ReceiptWindowTest)
#include "receipt_window_test.moc"
