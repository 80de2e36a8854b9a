#include "suppliers/supplier_payment_window.h"

#include "common/fund_ledger.h"
#include "common/messages.h"
#include "common/outcome_book.h"
#include "modal_prompter.h"
#include "pg_proxy.h"
#include "pg_standby.h"
#include "report_output.h"
#include "scripted_prompter.h"
#include "supplier_fixtures.h"
#include "materials/owed_amounts.h"
#include "suppliers/settlement_query.h"
#include "suppliers/settlement_review_window.h"
#include "suppliers/supplier_payment_review_window.h"
#include "suppliers/supplier_windows.h"
#include "ui/document_frame.h"
#include "test_db.h"
#include "test_registry.h"
#include "ui/window_registry.h"
#include "user_input.h"

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QTableWidget>
#include <QRadioButton>
#include <QTcpServer>
#include <QTemporaryDir>
#include <QTest>
#include <QToolBar>
#include <functional>

using platform::Db;
using platform::textOf;
using materials::OwedCalculator;
using suppliers::SupplierPaymentStore;
using W = suppliers::SupplierPaymentWindow;
namespace fx = supplier_fixtures;

namespace {

const QString kWho = QStringLiteral("宏达");

// 宏达 (bulk, paid up to 85 %) delivered 1000.01: 850.0085 may be paid.
void setUp(Db& db, int level)
{
    fx::addSupplier(db, 1, kWho, QStringLiteral("10000"), 85);
    fx::addGoods(db, QStringLiteral("材料入库表"), kWho, 1000.01, QDate(2024, 3, 1));
    if (level > 0)
        db.exec(QStringLiteral("INSERT INTO 功能审核级别表(工地名称, 功能名称, 审核级别) VALUES (?, '供应商付款', ?)"),
                {fx::kSite, level});
}

// Message boxes as a user meets them (modal_prompter.h). A window that asks
// again each time a box closes would never stop: from the fourth message on
// no box is shown, so such a loop ends as a failed test.
class BoxPrompter : public ModalPrompter {
public:
    void inform(const QString& title, const QString& text, platform::MessageIcon icon) override
    {
        if (++shown_ > 3)
            ScriptedPrompter::inform(title, text, icon);
        else
            ModalPrompter::inform(title, text, icon);
    }

private:
    int shown_ = 0;
};

// The window as the menu row 供应商(无合同)付款管理 opens it: by its name
// through the registry.
// How the window's workstation reaches the database: straight, or through
// the proxy that loses a COMMIT's answer when told (on PostgreSQL), to the
// test cluster or to a server of the test's own, which it may restart.
enum class Link { Direct, ThroughProxy, OwnServerThroughProxy };

// A server of the test's own holding the program's database.
std::unique_ptr<PgStandby> ownServer()
{
    QTcpServer probe;
    probe.listen(QHostAddress::LocalHost);
    const int port = probe.serverPort();
    probe.close();
    auto server = std::make_unique<PgStandby>(port, PgStandby::Kind::Unrelated, nullptr, PgStandby::Listen::AlsoLoopback);
    if (!server->started() || !server->holdDatabase(QStringLiteral("quarrow")))
        qFatal("no server of the test's own: %s", qPrintable(server->problem()));
    return server;
}

template <class Answers = ScriptedPrompter>
struct ProgramWith {
    explicit ProgramWith(int level = 0, const QString& user = QStringLiteral("张三"), Link link = Link::Direct)
        : own(link == Link::OwnServerThroughProxy ? ownServer() : nullptr)
        , ownDirect(own ? std::make_unique<Db>(own->target(QStringLiteral("quarrow"))) : nullptr)
        , proxy(link == Link::Direct ? nullptr : std::make_unique<PgProxy>(own ? own->port() : t.target().port))
        , through(proxy ? std::make_unique<Db>(proxy->target(own ? own->target(QStringLiteral("quarrow")) : t.target()))
                        : nullptr)
    {
        if (ownDirect && !ownDirect->open())
            qFatal("no connection to the test's own server: %s", qPrintable(ownDirect->lastError()));
        if (through && !through->open())
            qFatal("no connection through the proxy: %s", qPrintable(through->lastError()));
        setUp(stored(), level);
        session.personName = user;
        suppliers::registerSupplierWindows(registry);
        openWindow();
    }
    // A fresh window, as the menu row opens it.
    void openWindow()
    {
        window.reset(registry.create(names::window::kSupplierPayments, context, {}));
        window->show();
        if (!QTest::qWaitForWindowExposed(window.get()))
            qWarning("window not shown");
        QApplication::setActiveWindow(window.get());
    }
    template <typename T>
    T* child(const QString& name) const
    {
        T* found = window->findChild<T*>(name);
        if (!found)
            qWarning("no %s", qPrintable(name));
        return found;
    }
    QAction* action(const char* caption) const
    {
        return child<QToolBar>(QStringLiteral("TobarFK"))->template findChild<QAction*>(QString::fromUtf8(caption));
    }
    void press(const char* caption)
    {
        auto* bar = child<QToolBar>(QStringLiteral("TobarFK"));
        QTest::mouseClick(bar->widgetForAction(action(caption)), Qt::LeftButton);
        QCoreApplication::processEvents();
    }
    void type(const QString& name, const QString& text)
    {
        QWidget* box = child<QWidget>(name);
        if (auto* combo = qobject_cast<QComboBox*>(box))
            box = combo->lineEdit();
        typeCommitted(box, text);
    }
    void focus(const QString& name)
    {
        QTest::mouseClick(child<QWidget>(name), Qt::LeftButton);
        QCoreApplication::processEvents();
    }
    QString text(const QString& name) const
    {
        if (auto* box = child<QLineEdit>(name))
            return box->text();
        return child<QComboBox>(name)->currentText();
    }
    void fillNewPayment(const QString& paymentClass)
    {
        press("添加");
        type(QStringLiteral("CmbFK4"), fx::kSite);
        type(QStringLiteral("CmbFK1"), kWho);
        type(QStringLiteral("CmbFK2"), QStringLiteral("现金"));
        type(QStringLiteral("CmbFK3"), paymentClass);
    }

    // Where the payments are stored, as another workstation reads them.
    Db& stored() { return ownDirect ? *ownDirect : t.db(); }

    TestDb t;
    std::unique_ptr<PgStandby> own;
    std::unique_ptr<Db> ownDirect;
    std::unique_ptr<PgProxy> proxy;
    std::unique_ptr<Db> through;
    common::Session session = fx::user();
    Answers prompter;
    app::WindowRegistry registry;
    app::WindowContext context{session, through ? *through : t.db(), prompter, nullptr};
    std::unique_ptr<QWidget> window;
};
using Program = ProgramWith<>;

QString storedState(Db& db)
{
    const platform::Rows row = db.query(QStringLiteral("SELECT 状态, 级别, 支取金额, 经办人 FROM 供应商帐目明细 ORDER BY 行ID"));
    if (row.isEmpty())
        return {};
    return QStringLiteral("%1/%2/%3/%4")
        .arg(row.at(0, 0).toInt())
        .arg(row.at(0, 1).toInt())
        .arg(row.at(0, 2).toDouble())
        .arg(row.at(0, 3).toString());
}

// A prepayment of 600 typed and saved, the COMMIT's answer lost and the
// server gone with it: the number told as not known.
QString saveWithTheAnswerLost(Program& p)
{
    p.fillNewPayment(suppliers::kPrepayment);
    p.type(QStringLiteral("TxtFK1"), QStringLiteral("600"));
    const QString number = p.text("TxtFK0");
    p.proxy->cutNextCommitAnswerAndGoDown();
    p.prompter.expectInform(common::kSaveNotKnown);
    p.press("保存");
    return number;
}

// Opens a review level by its name, as its menu row does, and passes the
// first waiting payment.
template <class Answers>
void passInReviewWindow(ProgramWith<Answers>& p, const QString& name)
{
    std::unique_ptr<QWidget> window(p.registry.create(name, p.context, {}));
    window->show();
    QVERIFY(QTest::qWaitForWindowExposed(window.get()));
    QApplication::setActiveWindow(window.get());
    auto* pending = window->findChild<QTableWidget*>(QStringLiteral("MSF0"));
    QCOMPARE(pending->rowCount(), 1);
    QTest::mouseClick(pending->viewport(), Qt::LeftButton, {}, pending->visualItemRect(pending->item(0, 1)).center());
    QCOMPARE(window->findChild<QLineEdit*>(QStringLiteral("TxtFK0"))->text(), QStringLiteral("FK240301001"));
    QLineEdit* decision = window->findChild<QComboBox*>(QStringLiteral("CmbSh"))->lineEdit();
    decision->selectAll();
    typeCommitted(decision, QStringLiteral("通过"));
    auto* bar = window->findChild<QToolBar*>(QStringLiteral("Toolbar1"));
    p.prompter.expectInform(review::kReviewed);
    QTest::mouseClick(bar->widgetForAction(bar->findChild<QAction*>(QStringLiteral("审核"))), Qt::LeftButton);
    QCOMPARE(pending->rowCount(), 0);
    QCOMPARE(window->findChild<QTableWidget*>(QStringLiteral("MSF1"))->rowCount(), 1);
}

// 宏达's settlement of `amount` at the site, left unpaid and effective
// unless its columns say otherwise.
void addSettlement(Db& db, const QString& number, double amount, const QString& supplier = kWho,
                   const QString& paidFlag = QStringLiteral("未付"), int effective = 1, const QString& contract = {})
{
    db.exec(QStringLiteral("INSERT INTO 供应商结算表(编号, 姓名, 工地名称, 结算日期, 结算金额, 付款标志, 状态, 级别, 审核状态, "
                           "经办人, 合同编号) VALUES (?, ?, ?, '2024-04-01', ?, ?, ?, ?, ?, '张三', ?)"),
            {number, supplier, fx::kSite, amount, paidFlag, effective, effective ? 0 : 1,
             effective ? QVariant(QMetaType(QMetaType::QString)) : QVariant(review::kNotReviewed),
             contract.isEmpty() ? QVariant(QMetaType(QMetaType::QString)) : QVariant(contract)});
}

// The settlement query as a clerk uses it: 查询, the numbers listed into
// `listed`, then `number` picked by a double-click; `meanwhile` runs once
// the list is shown.
std::function<int(QDialog&)> queryAndPick(const QString& number, QStringList* listed = nullptr,
                                          std::function<void()> meanwhile = {})
{
    return [=](QDialog& query) {
        query.show();
        if (!QTest::qWaitForWindowExposed(&query))
            return int(QDialog::Rejected);
        auto* bar = query.findChild<QToolBar*>(QStringLiteral("Toolbar1"));
        QTest::mouseClick(bar->widgetForAction(bar->findChild<QAction*>(QStringLiteral("查询"))), Qt::LeftButton);
        auto* list = query.findChild<QTableWidget*>(QStringLiteral("MSF"));
        if (listed)
            for (int r = 0; r < list->rowCount(); ++r)
                *listed << list->item(r, 1)->text();
        if (meanwhile)
            meanwhile();
        for (int r = 0; r < list->rowCount(); ++r) {
            if (list->item(r, 1)->text() != number)
                continue;
            const QPoint row = list->visualItemRect(list->item(r, 1)).center();
            QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, row);   // a double click starts with a click
            QTest::mouseDClick(list->viewport(), Qt::LeftButton, {}, row);
        }
        return query.result();
    };
}

} // namespace

class SupplierPaymentWindowTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    // The amount field proposes the limit, refuses more on leaving and
    // proposes again when the focus comes back; 保存 saves at the level.
    void enteringAPayment_data()
    {
        QTest::addColumn<int>("level");
        QTest::addColumn<QString>("afterSave");
        QTest::addColumn<QString>("stored");
        QTest::newRow("level 0 offers the voucher") << 0 << W::kPrintOffer << "1/0/850/张三";
        QTest::newRow("level 1 waits for review") << 1 << W::kPrintAfterReview << "0/1/850/张三";
    }
    void enteringAPayment()
    {
        QFETCH(int, level);
        QFETCH(QString, afterSave);
        QFETCH(QString, stored);
        Program p(level);
        QVERIFY(!p.action("删除")->isEnabled());
        p.fillNewPayment(suppliers::kPayable);
        QCOMPARE(p.text("TxtFK8"), QStringLiteral("张三"));
        QVERIFY(p.text("TxtFK0").startsWith(QStringLiteral("FK")));
        QVERIFY(!p.action("查找")->isEnabled());

        // The proposal is an amount the store takes: leaving the field says nothing.
        p.focus(QStringLiteral("TxtFK1"));
        QCOMPARE(p.text("TxtFK1"), QStringLiteral("850.01"));
        QVERIFY(p.text("TxtFK2").endsWith(QStringLiteral("元整")));
        p.focus(QStringLiteral("TxtFK5"));
        QCoreApplication::processEvents();
        QVERIFY2(p.prompter.done(), qPrintable(p.prompter.pending()));
        QCOMPARE(p.text("TxtFK1"), QStringLiteral("850.01"));

        // One cent more is refused and the limit offered.
        auto* amount = p.child<QLineEdit>(QStringLiteral("TxtFK1"));
        p.focus(QStringLiteral("TxtFK1"));
        amount->selectAll();
        QTest::keyClicks(amount, QStringLiteral("850.02"));
        p.prompter.expectInform(SupplierPaymentStore::kOverLimit.arg(QStringLiteral("850.0085")));
        p.focus(QStringLiteral("TxtFK5"));
        QCoreApplication::processEvents();
        QVERIFY2(p.prompter.done(), qPrintable(p.prompter.pending()));
        QTRY_VERIFY(amount->hasFocus());

        amount->selectAll();
        QTest::keyClicks(amount, QStringLiteral("850"));
        p.prompter.expectInform(W::kDigitsOnly);
        QTest::keyClick(amount, Qt::Key_A);
        QCOMPARE(amount->text(), QStringLiteral("850"));
        if (level == 0)
            p.prompter.expectAsk(afterSave, false);
        else
            p.prompter.expectInform(afterSave);
        p.press("保存");
        QVERIFY2(p.prompter.done(), qPrintable(p.prompter.pending()));
        QCOMPARE(storedState(p.t.db()), stored);
        QCOMPARE(p.text("TxtFK0"), QString());
        QVERIFY(p.action("查找")->isEnabled());
    }

    // At a site that reviews, a saved payment takes its part of the limit
    // while it waits: a second one entered meanwhile is offered only what is
    // left, and a cent more is refused.
    void aSecondPaymentWhileTheFirstWaitsIsOfferedWhatIsLeft()
    {
        Program p(1);
        p.fillNewPayment(suppliers::kPayable);
        auto* amount = p.child<QLineEdit>(QStringLiteral("TxtFK1"));
        p.focus(QStringLiteral("TxtFK1"));
        amount->selectAll();
        QTest::keyClicks(amount, QStringLiteral("300"));
        p.prompter.expectInform(W::kPrintAfterReview);
        p.press("保存");
        QVERIFY2(p.prompter.done(), qPrintable(p.prompter.pending()));
        QCOMPARE(storedState(p.t.db()), QStringLiteral("0/1/300/张三"));

        p.fillNewPayment(suppliers::kPayable);
        p.focus(QStringLiteral("TxtFK1"));
        QCOMPARE(p.text("TxtFK1"), QStringLiteral("550.01"));
        amount->selectAll();
        QTest::keyClicks(amount, QStringLiteral("550.02"));
        p.prompter.expectInform(SupplierPaymentStore::kOverLimit.arg(QStringLiteral("550.0085")));
        p.focus(QStringLiteral("TxtFK5"));
        QCoreApplication::processEvents();
        QVERIFY2(p.prompter.done(), qPrintable(p.prompter.pending() + p.prompter.transcript().join(u'/')));
    }

    // The store refuses at save even when the field was never left.
    void saveRefusesOverTheLimit()
    {
        Program p;
        p.fillNewPayment(suppliers::kPayable);
        p.child<QLineEdit>(QStringLiteral("TxtFK1"))->setText(QStringLiteral("900"));
        p.prompter.expectInform(SupplierPaymentStore::kOverLimit.arg(QStringLiteral("850.0085")));
        p.press("保存");
        QVERIFY2(p.prompter.done(), qPrintable(p.prompter.pending()));
        QCOMPARE(storedState(p.t.db()), QString());
        // Back in the field, the limit is proposed again.
        QTRY_COMPARE(p.text("TxtFK1"), QStringLiteral("850.01"));
    }

    // A prepayment by cheque or transfer without bank and account would be
    // in no journal: 保存 says so, the focus goes to 银行, nothing is stored.
    void aBankWayNamesItsAccount_data()
    {
        QTest::addColumn<QString>("way");
        QTest::newRow("cheque") << "支票";
        QTest::newRow("transfer") << "网银";
    }
    void aBankWayNamesItsAccount()
    {
        QFETCH(QString, way);
        Program p;
        p.fillNewPayment(suppliers::kPrepayment);
        auto* ways = p.child<QComboBox>(QStringLiteral("CmbFK2"));
        ways->setCurrentIndex(ways->findText(way));
        p.child<QLineEdit>(QStringLiteral("TxtFK1"))->setText(QStringLiteral("600"));
        p.prompter.expectInform(common::kNoBankForBankWay);
        p.press("保存");
        QVERIFY2(p.prompter.done(), qPrintable(p.prompter.pending()));
        QCOMPARE(storedState(p.t.db()), QString());
        QCOMPARE(QApplication::focusWidget(), p.child<QLineEdit>(QStringLiteral("TxtFK3")));
    }

    // Nothing owed and 150 paid already: the proposal and its capitals are negative.
    void aNegativeLimitIsProposedWithItsSign()
    {
        Program p;
        fx::addSupplier(p.t.db(), 2, QStringLiteral("远大"), QStringLiteral("10000"));
        fx::addPayment(p.t.db(), QStringLiteral("FK240301001"), QStringLiteral("远大"), 150);
        p.fillNewPayment(suppliers::kPayable);
        p.child<QComboBox>(QStringLiteral("CmbFK1"))->setEditText(QStringLiteral("远大"));
        p.prompter.expectInform(QStringLiteral("该供应商付款完毕，不能额外付款！"));
        p.focus(QStringLiteral("TxtFK1"));
        QVERIFY2(p.prompter.done(), qPrintable(p.prompter.pending()));
        QCOMPARE(p.text("TxtFK1"), QStringLiteral("-150.00"));
        QVERIFY(p.text("TxtFK2").startsWith(QStringLiteral("负壹佰伍拾")));
        QVERIFY(p.text("TxtFK2").endsWith(QStringLiteral("元整")));
    }

    // Which buttons a listed payment leaves on, for its maker, another user
    // and the superuser, by its review state.
    void theLockDecidesTheButtons_data()
    {
        QTest::addColumn<QString>("user");
        QTest::addColumn<int>("level");
        QTest::addColumn<QString>("state1");
        QTest::addColumn<QString>("state2");
        QTest::addColumn<int>("effective");
        QTest::addColumn<QString>("stamp");
        QTest::addColumn<QString>("buttons");   // 删除 保存 打印
        QTest::newRow("maker, level 0") << "张三" << 0 << "" << "" << 1 << "" << "111";
        QTest::newRow("other, level 0") << "李四" << 0 << "" << "" << 1 << "" << "001";
        QTest::newRow("superuser, level 0") << "Velkan" << 0 << "" << "" << 1 << "" << "111";
        QTest::newRow("maker, waiting") << "张三" << 1 << "未审核" << "未审核" << 0 << "未审核" << "110";
        QTest::newRow("maker, passed") << "张三" << 1 << "通过" << "未审核" << 1 << "已审核" << "001";
        QTest::newRow("maker, rejected") << "张三" << 1 << "未通过" << "未审核" << 0 << "未通过审核" << "110";
        QTest::newRow("other, rejected") << "李四" << 1 << "未通过" << "未审核" << 0 << "未通过审核" << "000";
        QTest::newRow("maker, two levels waiting") << "张三" << 2 << "未审核" << "未审核" << 0 << "二级审核未审核" << "110";
        QTest::newRow("maker, first of two passed") << "张三" << 2 << "通过" << "未审核" << 0 << "一级审核通过" << "000";
        QTest::newRow("superuser, first of two passed") << "Velkan" << 2 << "通过" << "未审核" << 0 << "一级审核通过" << "000";
        QTest::newRow("maker, first of two rejected") << "张三" << 2 << "未通过" << "未审核" << 0 << "一级审核未通过" << "110";
        QTest::newRow("maker, both passed") << "张三" << 2 << "通过" << "通过" << 1 << "二级审核通过" << "001";
        QTest::newRow("maker, second rejected") << "张三" << 2 << "未通过" << "未通过" << 0 << "二级审核未通过" << "110";
    }
    void theLockDecidesTheButtons()
    {
        QFETCH(QString, user);
        QFETCH(int, level);
        QFETCH(QString, state1);
        QFETCH(QString, state2);
        QFETCH(int, effective);
        QFETCH(QString, stamp);
        QFETCH(QString, buttons);
        Program p(0, user);
        p.t->exec(QStringLiteral("INSERT INTO 供应商帐目明细(工资编号, 日期, 姓名, 类别, 支取金额, 付款类别, 工地名称, 经办人, "
                                 "审核状态, 审核状态2, 状态, 级别) VALUES ('FK240301001', '2024-03-01', ?, '现金', 100, '应付', ?, "
                                 "' 张三 ', ?, ?, ?, ?)"),
                  {kWho, fx::kSite, level ? QVariant(state1) : QVariant(), level ? QVariant(state2) : QVariant(), effective,
                   level});
        p.press("查找");
        QVERIFY(p.child<QWidget>(QStringLiteral("Picture2"))->isVisible());
        QTest::mouseClick(p.child<QPushButton>(QStringLiteral("Button1")), Qt::LeftButton);
        auto* list = p.child<QTableWidget>(QStringLiteral("MSF"));
        QCOMPARE(list->rowCount(), 1);
        QCOMPARE(list->item(0, 0)->text(), QStringLiteral("1"));
        QCoreApplication::processEvents();   // the list just shown takes its size
        const QPoint cell = list->visualItemRect(list->item(0, 1)).center();
        QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, cell);
        QTest::mouseDClick(list->viewport(), Qt::LeftButton, {}, cell);
        QVERIFY2(!p.child<QWidget>(QStringLiteral("Picture2"))->isVisible(),
                 qPrintable(p.prompter.transcript().join(u'/')));
        QCOMPARE(p.text("TxtFK0"), QStringLiteral("FK240301001"));
        QCOMPARE(p.child<QLabel>(QStringLiteral("LabSh"))->text(), stamp);
        QString enabled;
        for (const char* caption : {"删除", "保存", "打印"})
            enabled += p.action(caption)->isEnabled() ? u'1' : u'0';
        QCOMPARE(enabled, buttons);
    }

    // 重置 on a filled-in payment asks first, as a document does: No keeps
    // it; Yes empties the form, where 删除, 保存 and 打印 have nothing to
    // act on. On an empty form it asks nothing.
    void resetAsksAboutAFilledPayment()
    {
        Program p;
        p.fillNewPayment(suppliers::kPrepayment);
        p.type(QStringLiteral("TxtFK1"), QStringLiteral("1000"));
        p.prompter.expectAsk(common::kAskResetEntry, false);
        p.press("重置");
        QVERIFY2(p.prompter.done(), qPrintable(p.prompter.pending()));
        QCOMPARE(p.text("TxtFK1"), QStringLiteral("1000"));
        p.prompter.expectAsk(common::kAskResetEntry, true);
        p.press("重置");
        QVERIFY2(p.prompter.done(), qPrintable(p.prompter.pending()));
        QCOMPARE(p.text("TxtFK1"), QString());
        for (const char* caption : {"删除", "保存", "打印"})
            QVERIFY2(!p.action(caption)->isEnabled(), caption);
        p.press("重置");
        QVERIFY2(p.prompter.done(), qPrintable(p.prompter.pending()));
    }

    // The answer to a save is lost and the server goes away; the clerk
    // corrects the payment meanwhile. Back, 保存 finds the first save
    // stored: the window shows that payment, asks, and puts the correction
    // back over it as its change; the next 保存 changes it. One payment.
    void correctionWhileAwayIsAChangeOfTheStoredPayment()
    {
        if (TestDb::backend() != platform::Backend::PostgreSQL)
            QSKIP("a commit on SQLite is a local call (SupplierPaymentWindowTest_pg)");
        Program p(0, QStringLiteral("张三"), Link::ThroughProxy);
        const QString number = saveWithTheAnswerLost(p);
        QVERIFY2(p.prompter.done(), qPrintable(p.prompter.pending()));

        p.type(QStringLiteral("TxtFK6"), QStringLiteral("改过"));
        const QString corrected = p.text("TxtFK6");
        QVERIFY(corrected.endsWith(QStringLiteral("改过")));
        p.proxy->comeUp();
        p.prompter.expectAsk(common::kEarlierSaveStoredKeepChange.arg(number), true);
        p.press("保存");
        QVERIFY2(p.prompter.done(), qPrintable(p.prompter.pending() + p.prompter.transcript().join(u'/')));
        QCOMPARE(p.text("TxtFK0"), number);
        QCOMPARE(p.text("TxtFK1"), QStringLiteral("600"));
        QCOMPARE(p.text("TxtFK6"), corrected);
        const QString rows = QStringLiteral("SELECT COUNT(*) FROM 供应商帐目明细 WHERE 支取金额 > 0");
        QCOMPARE(p.t->scalar(rows).toInt(), 1);

        p.prompter.expectAsk(W::kPrintOffer, false);
        p.press("保存");
        QVERIFY2(p.prompter.done(), qPrintable(p.prompter.pending() + p.prompter.transcript().join(u'/')));
        QCOMPARE(p.t->scalar(rows).toInt(), 1);
        QCOMPARE(textOf(p.t->scalar(QStringLiteral("SELECT 备注 FROM 供应商帐目明细 WHERE 工资编号 = ?"), {number})), corrected);
    }

    // A prepayment of 600 saved as the server goes away; back, 保存 finds it
    // stored and says so. The window stands as after any save: the stored
    // payment on the panel, which takes no typing, 保存 off and 添加 on. The
    // clerk's next payment, of 200, is begun by 添加 and stored as a new
    // one: two payments, the first as it was stored.
    void paymentFoundStoredLeavesTheWindowAsASaveDoes()
    {
        if (TestDb::backend() != platform::Backend::PostgreSQL)
            QSKIP("a commit on SQLite is a local call (SupplierPaymentWindowTest_pg)");
        Program p(0, QStringLiteral("张三"), Link::ThroughProxy);
        const QString number = saveWithTheAnswerLost(p);
        QVERIFY2(p.prompter.done(), qPrintable(p.prompter.pending()));
        p.proxy->comeUp();
        p.prompter.expectInform(common::kEarlierSaveStored.arg(number));
        p.press("保存");
        QVERIFY2(p.prompter.done(), qPrintable(p.prompter.pending() + p.prompter.transcript().join(u'/')));
        QCOMPARE(p.text("TxtFK0"), number);
        QCOMPARE(p.text("TxtFK1"), QStringLiteral("600"));
        QVERIFY(p.action("添加")->isEnabled());
        QVERIFY(!p.action("保存")->isEnabled());
        QVERIFY(!p.template child<QWidget>(QStringLiteral("Picture16"))->isEnabled());

        // The site, the way and the class stay from the payment shown, as
        // they do from one 添加 to the next.
        p.press("添加");
        QCOMPARE(p.text("CmbFK3"), suppliers::kPrepayment);
        p.type(QStringLiteral("CmbFK1"), kWho);
        p.type(QStringLiteral("TxtFK1"), QStringLiteral("200"));
        p.prompter.expectAsk(W::kPrintOffer, false);
        p.press("保存");
        QVERIFY2(p.prompter.done(), qPrintable(p.prompter.pending() + p.prompter.transcript().join(u'/')));
        const platform::Rows stored = p.t->query(
            QStringLiteral("SELECT 工资编号, 支取金额 FROM 供应商帐目明细 WHERE 支取金额 > 0 ORDER BY 行ID"));
        QCOMPARE(stored.size(), 2);
        QCOMPARE(textOf(stored.at(0, 0)), number);
        QCOMPARE(stored.at(0, 1).toDouble(), 600.0);
        QVERIFY(textOf(stored.at(1, 0)) != number);
        QCOMPARE(stored.at(1, 1).toDouble(), 200.0);
    }

    // A payment of 600 with no 备注 (its save stores "无" there, and shows it)
    // saved while the server goes away, its window closed, agreed to. Once
    // the server is back the clerk types the same payment into a fresh
    // window: 保存 finds the first stored and says so; nothing he typed
    // differs from what went out, so nothing is offered as a change of it.
    void paymentTypedAgainWithTheRemarkLeftEmptyAsksNothing()
    {
        if (TestDb::backend() != platform::Backend::PostgreSQL)
            QSKIP("a commit on SQLite is a local call (SupplierPaymentWindowTest_pg)");
        Program p(0, QStringLiteral("张三"), Link::ThroughProxy);
        common::OutcomeBook book(*p.through, p.prompter);
        p.registry.keepOutcomesIn(book);
        p.openWindow();
        const QString number = saveWithTheAnswerLost(p);
        QCOMPARE(p.text("TxtFK6"), QStringLiteral("无"));
        p.prompter.expectAsk(QStringLiteral("保存的单据是否已经存入"), true);
        p.window->close();
        QVERIFY2(p.prompter.done(), qPrintable(p.prompter.pending() + p.prompter.transcript().join(u'/')));
        p.window.reset();

        p.openWindow();
        p.proxy->comeUp();
        p.fillNewPayment(suppliers::kPrepayment);
        p.type(QStringLiteral("TxtFK1"), QStringLiteral("600"));
        p.prompter.expectInform(common::kEarlierSaveStored.arg(number));
        p.press("保存");
        QVERIFY2(p.prompter.done(), qPrintable(p.prompter.pending() + p.prompter.transcript().join(u'/')));
        QCOMPARE(p.text("TxtFK0"), number);
        QCOMPARE(p.t->scalar(QStringLiteral("SELECT COUNT(*) FROM 供应商帐目明细 WHERE 支取金额 > 0")).toInt(), 1);
    }

    void anotherPaymentAfterARestartAsksOfTheLostOneAlone_data()
    {
        QTest::addColumn<bool>("closes");
        QTest::newRow("是: looked up, closed") << true;
        QTest::newRow("否: kept") << false;
    }
    // A prepayment of 600 saved as the server stops, its COMMIT never
    // arrived; the window left by Esc, agreed to. The server starts again
    // (it can only find what is stored, never say "not stored"), the window
    // is opened again and another payment, of 300, typed and saved. The
    // question before that save names the lost 600 as the login would,
    // with where to look it up, and asks of it alone: 是 closes it, 否 keeps
    // it; either way the 300 is saved, once, and so is the next payment
    // typed there, asked nothing more of the 600.
    void anotherPaymentAfterARestartAsksOfTheLostOneAlone()
    {
        if (TestDb::backend() != platform::Backend::PostgreSQL)
            QSKIP("a commit on SQLite is a local call (SupplierPaymentWindowTest_pg)");
        QFETCH(bool, closes);
        Program p(0, QStringLiteral("张三"), Link::OwnServerThroughProxy);
        common::OutcomeBook book(*p.through, p.prompter);
        p.registry.keepOutcomesIn(book);
        p.openWindow();
        p.fillNewPayment(suppliers::kPrepayment);
        p.type(QStringLiteral("TxtFK1"), QStringLiteral("600"));
        p.proxy->dropNextCommitAndGoDown();
        p.prompter.expectInform(common::kSaveNotKnown);
        p.press("保存");
        p.prompter.expectAsk(common::kLeavingSaveNotKnown.arg(QStringLiteral("退出")), true);
        QTest::keyClick(p.window.get(), Qt::Key_Escape);
        QCoreApplication::processEvents();
        QVERIFY2(p.prompter.done(), qPrintable(p.prompter.pending() + p.prompter.transcript().join(u'/')));
        p.window.reset();

        QVERIFY2(p.own->restart(), qPrintable(p.own->problem()));
        p.proxy->comeUp();
        p.openWindow();
        const QString rows = QStringLiteral("SELECT COUNT(*) FROM 供应商帐目明细 WHERE 支取金额 > 0");
        const auto savePayment = [&p](const QString& amount) {
            p.fillNewPayment(suppliers::kPrepayment);
            p.type(QStringLiteral("TxtFK1"), amount);
            p.prompter.expectAsk(W::kPrintOffer, false);
            p.press("保存");
        };
        p.prompter.expectAsk(common::kLookedCloseIt, closes);
        const qsizetype from = p.prompter.transcript().size();
        savePayment(QStringLiteral("300"));
        QVERIFY2(p.prompter.done(), qPrintable(p.prompter.pending() + p.prompter.transcript().join(u'/')));
        const QString asked = p.prompter.transcript().at(from);
        for (const QString& part : {QStringLiteral("供应商付款"), QStringLiteral("600"), QStringLiteral("保存的单据是否已经存入"),
                                    common::kLookItUpOnTheServerThatRanIt})
            QVERIFY2(asked.contains(part), qPrintable(part + QStringLiteral(" not in: ") + asked));
        QVERIFY2(!asked.contains(QStringLiteral("这次保存")) && !asked.contains(QStringLiteral("上次保存")), qPrintable(asked));
        QCOMPARE(p.stored().scalar(rows).toInt(), 1);
        QCOMPARE(p.stored().scalar(QStringLiteral("SELECT SUM(支取金额) FROM 供应商帐目明细")).toDouble(), 300.0);
        QCOMPARE(book.isEmpty(), closes);

        savePayment(QStringLiteral("200"));
        QVERIFY2(p.prompter.done(), qPrintable(p.prompter.pending() + p.prompter.transcript().join(u'/')));
        QCOMPARE(p.stored().scalar(rows).toInt(), 2);
        QCOMPARE(book.isEmpty(), closes);
    }

    // A save whose answer was lost stays the payment's when the clerk
    // leaves it, by 重置 or Esc: each asks in the save's own words, never
    // "单据尚未保存" (No keeps the payment on screen). Back, the window's
    // next step finds the payment stored and says so: one payment of 600.
    void leavingAfterALostAnswerStoresThePaymentOnce_data()
    {
        QTest::addColumn<QString>("step");
        QTest::newRow("重置") << QStringLiteral("重置");
        QTest::newRow("Esc") << QStringLiteral("退出");
    }
    void leavingAfterALostAnswerStoresThePaymentOnce()
    {
        if (TestDb::backend() != platform::Backend::PostgreSQL)
            QSKIP("a commit on SQLite is a local call (SupplierPaymentWindowTest_pg)");
        QFETCH(QString, step);
        Program p(0, QStringLiteral("张三"), Link::ThroughProxy);
        const QString number = saveWithTheAnswerLost(p);
        QVERIFY2(p.prompter.done(), qPrintable(p.prompter.pending()));

        const auto leave = [&] {
            if (step == QStringLiteral("重置"))
                p.press("重置");
            else
                QTest::keyClick(p.window.get(), Qt::Key_Escape);
            QCoreApplication::processEvents();
        };
        const QString question = common::kLeavingSaveNotKnown.arg(step);
        p.prompter.expectAsk(question, false);
        leave();
        QVERIFY2(p.prompter.done(), qPrintable(p.prompter.pending() + p.prompter.transcript().join(u'/')));
        QVERIFY(p.window->isVisible());
        QCOMPARE(p.text("TxtFK1"), QStringLiteral("600"));
        p.prompter.expectAsk(question, true);
        leave();
        QVERIFY2(p.prompter.done(), qPrintable(p.prompter.pending() + p.prompter.transcript().join(u'/')));
        const QString rows = QStringLiteral("SELECT COUNT(*) FROM 供应商帐目明细 WHERE 支取金额 > 0");
        QCOMPARE(p.t->scalar(rows).toInt(), 1);

        p.proxy->comeUp();
        p.prompter.expectInform(common::kEarlierSaveStored.arg(number));
        if (step == QStringLiteral("重置")) {
            // Emptied: the next payment begun asks first.
            QCOMPARE(p.text("TxtFK1"), QString());
            p.press("添加");
        } else {
            QVERIFY(!p.window->isVisible());
            p.window->show();
            QVERIFY(QTest::qWaitForWindowExposed(p.window.get()));
            QApplication::setActiveWindow(p.window.get());
            p.press("保存");
            QCOMPARE(p.text("TxtFK0"), number);
        }
        QVERIFY2(p.prompter.done(), qPrintable(p.prompter.pending() + p.prompter.transcript().join(u'/')));
        QCOMPARE(p.t->scalar(rows).toInt(), 1);
        // Found stored and shown unchanged: nothing is left unsaved.
        if (step != QStringLiteral("重置")) {
            p.press("重置");
            QVERIFY2(p.prompter.done(), qPrintable(p.prompter.pending() + p.prompter.transcript().join(u'/')));
        }
    }

    // 查找 → 查询 while the server is away says the read failed: an empty
    // list would read as "no such payment".
    void failedListReadIsTold()
    {
        if (TestDb::backend() != platform::Backend::PostgreSQL)
            QSKIP("a server that goes away (SupplierPaymentWindowTest_pg)");
        Program p(0, QStringLiteral("张三"), Link::ThroughProxy);
        fx::addPayment(p.t.db(), QStringLiteral("FK240301001"), kWho, 100);
        p.press("查找");
        p.proxy->goDown();
        p.prompter.expectInform(common::kReadFailed);
        QTest::mouseClick(p.child<QPushButton>(QStringLiteral("Button1")), Qt::LeftButton);
        QVERIFY2(p.prompter.done(), qPrintable(p.prompter.pending() + p.prompter.transcript().join(u'/')));
        p.proxy->comeUp();
        QTest::mouseClick(p.child<QPushButton>(QStringLiteral("Button1")), Qt::LeftButton);
        QVERIFY2(p.prompter.done(), qPrintable(p.prompter.pending() + p.prompter.transcript().join(u'/')));
        QCOMPARE(p.child<QTableWidget>(QStringLiteral("MSF"))->rowCount(), 1);
    }

    // A listed effective payment prints its voucher from 打印 on the paper
    // chosen: the dot-matrix one carries the maker, the amount and the user
    // who prints. 删除 asks first; No keeps the payment.
    void theVoucherPrintsOnDotMatrixPaperAndDeleteAsksFirst()
    {
        Program p;
        const ProgramShare share;
        fx::addPayment(p.t.db(), QStringLiteral("FK240301001"), kWho, 1234.5);
        QTemporaryDir folder;
        const QString pdf = folder.filePath(QStringLiteral("fkd.pdf"));
        static_cast<W*>(p.window.get())->setPrintOutput({common::ReportOutput::Kind::Pdf, pdf});
        p.press("查找");
        QTest::mouseClick(p.child<QPushButton>(QStringLiteral("Button1")), Qt::LeftButton);
        auto* list = p.child<QTableWidget>(QStringLiteral("MSF"));
        QCoreApplication::processEvents();
        const QPoint cell = list->visualItemRect(list->item(0, 1)).center();
        QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, cell);
        QTest::mouseDClick(list->viewport(), Qt::LeftButton, {}, cell);
        QCOMPARE(p.text("TxtFK0"), QStringLiteral("FK240301001"));

        p.prompter.expectDialog(names::window::kPaperChoice, [](QDialog& dialog) {
            QTest::mouseClick(dialog.findChild<QRadioButton*>(QStringLiteral("Opt1")), Qt::LeftButton);
            return int(QDialog::Accepted);
        });
        p.press("打印");
        QVERIFY2(p.prompter.done(), qPrintable(p.prompter.pending()));
        const QString text = pdfText(pdf);
        QVERIFY2(text.contains(QStringLiteral("供应商付款单")) && text.contains(QStringLiteral("FK240301001"))
                     && text.contains(QStringLiteral("1,234.50")) && text.contains(QStringLiteral("经办人：张三"))
                     && text.contains(QStringLiteral("制单：张三")),
                 qPrintable(text));

        p.prompter.expectAsk(common::kConfirmDeleteRecord, false);
        p.press("删除");
        QVERIFY2(p.prompter.done(), qPrintable(p.prompter.pending()));
        QCOMPARE(p.t->scalar(QStringLiteral("SELECT COUNT(*) FROM 供应商帐目明细")).toInt(), 1);
        p.prompter.expectAsk(common::kConfirmDeleteRecord, true);
        p.press("删除");
        QVERIFY2(p.prompter.done(), qPrintable(p.prompter.pending()));
        QCOMPARE(p.t->scalar(QStringLiteral("SELECT COUNT(*) FROM 供应商帐目明细")).toInt(), 0);
    }

    // The payment and settlement review windows: 反审核 with nothing shown
    // says what each window says (the payments their choose text; the settlements
    // ask their own question and reload), a shown pass asks its own question
    // before it is taken back, and the cells stand centred.
    void reviewWindowsUndoWithTheirOwnTexts_data()
    {
        QTest::addColumn<QString>("window");
        QTest::addColumn<QString>("nothingShown");   // told, or asked when the settlements'
        QTest::addColumn<QString>("ask");
        QTest::newRow("FrmGysFkSh1") << names::window::kSupplierPaymentReview1 << suppliers::kChoosePaymentToReview
                                     << QStringLiteral("您确认要删除该条付款审核吗！");
        QTest::newRow("FrmGysFkSh2") << names::window::kSupplierPaymentReview2 << suppliers::kChoosePaymentToReview
                                     << QStringLiteral("您确认要删除该条付款审核吗！");
        QTest::newRow("FrmGysJsSh1") << names::window::kSupplierSettlementReview1
                                     << suppliers::kAskUndoSettlementLevel1 << suppliers::kAskUndoSettlementLevel1;
        QTest::newRow("FrmGysJsSh2") << names::window::kSupplierSettlementReview2
                                     << suppliers::kAskUndoSettlementLevel2 << suppliers::kAskUndoSettlementLevel2;
    }
    void reviewWindowsUndoWithTheirOwnTexts()
    {
        QFETCH(QString, window);
        QFETCH(QString, nothingShown);
        QFETCH(QString, ask);
        Program p(2);
        const bool payments = window.contains(QStringLiteral("Fk"));
        const bool second = window.endsWith(u'2');
        const QVariantList passed{QStringLiteral("通过"), QStringLiteral("张三"), second ? QStringLiteral("通过") : QStringLiteral("未审核"),
                                  second ? QVariant(QStringLiteral("张三")) : QVariant(), second ? 1 : 0};
        if (payments)
            p.t->exec(QStringLiteral("INSERT INTO 供应商帐目明细(工资编号, 日期, 姓名, 类别, 支取金额, 付款类别, 工地名称, 经办人, 审核状态, "
                                     "审核人, 审核状态2, 审核人2, 状态, 级别) VALUES ('FK240301001', '2024-03-01', ?, '现金', 100, "
                                     "'应付', ?, '张三', ?, ?, ?, ?, ?, 2)"),
                      QVariantList{kWho, fx::kSite} + passed);
        else
            p.t->exec(QStringLiteral("INSERT INTO 供应商结算表(编号, 姓名, 工地名称, 开始日期, 结束日期, 结算金额, 结算日期, 付款标志, 经办人, "
                                     "审核状态, 审核人, 审核状态2, 审核人2, 状态, 级别) VALUES ('GJS240401001', ?, ?, '2024-03-01', "
                                     "'2024-03-31', 700, '2024-04-01', '未付', '张三', ?, ?, ?, ?, ?, 2)"),
                      QVariantList{kWho, fx::kSite} + passed);
        std::unique_ptr<QWidget> opened(p.registry.create(window, p.context, {}));
        opened->show();
        QVERIFY(QTest::qWaitForWindowExposed(opened.get()));
        auto* bar = opened->findChild<QToolBar*>(QStringLiteral("Toolbar1"));
        const auto press = [&](const char* caption) {
            QTest::mouseClick(bar->widgetForAction(bar->findChild<QAction*>(QString::fromUtf8(caption))), Qt::LeftButton);
        };
        if (payments)
            p.prompter.expectInform(nothingShown);
        else
            p.prompter.expectAsk(nothingShown, true);
        press("反审核");
        QVERIFY2(p.prompter.done(), qPrintable(p.prompter.pending()));

        auto* done = opened->findChild<QTableWidget*>(QStringLiteral("MSF1"));
        QCOMPARE(done->rowCount(), 1);
        QCOMPARE(done->item(0, 2)->textAlignment(), int(Qt::AlignCenter));
        QCOMPARE(done->item(0, 1)->textAlignment() == int(Qt::AlignCenter), payments);
        opened->findChild<QTabWidget*>(QStringLiteral("SSTab"))->setCurrentIndex(1);
        QTest::mouseClick(done->viewport(), Qt::LeftButton, {}, done->visualItemRect(done->item(0, 1)).center());
        p.prompter.expectAsk(ask, false);
        press("反审核");
        QVERIFY2(p.prompter.done(), qPrintable(p.prompter.pending()));
        QCOMPARE(done->rowCount(), 1);
        const QString state = p.t->scalar(QStringLiteral("SELECT %1 FROM %2")
                                              .arg(second ? QStringLiteral("审核状态2") : QStringLiteral("审核状态"),
                                                   payments ? QStringLiteral("供应商帐目明细") : QStringLiteral("供应商结算表")))
                                  .toString();
        QCOMPARE(state, QStringLiteral("通过"));
    }

    // The decided payments: the list holds the passes within the user's
    // sites, the superuser's those of every reviewer there; a typed filter
    // narrows that list and never widens it.
    void thePassedPaymentsListAndItsFilter()
    {
        Program p(1, QStringLiteral("Velkan"));
        const auto pass = [&](const char* number, const QString& site, const char* reviewer) {
            p.t->exec(QStringLiteral("INSERT INTO 供应商帐目明细(工资编号, 日期, 姓名, 类别, 支取金额, 付款类别, 工地名称, 经办人, 审核状态, "
                                     "审核人, 状态, 级别) VALUES (?, '2024-03-01', ?, '现金', 100, '应付', ?, '张三', '通过', ?, 1, 1)"),
                      {QString::fromUtf8(number), kWho, site, QString::fromUtf8(reviewer)});
        };
        pass("FK240301001", fx::kSite, "Velkan");
        pass("FK240301002", fx::kSite, "王审");
        pass("FK240301003", fx::kOtherSite, "Velkan");
        std::unique_ptr<QWidget> opened(p.registry.create(names::window::kSupplierPaymentReview1, p.context, {}));
        opened->show();
        QVERIFY(QTest::qWaitForWindowExposed(opened.get()));
        auto* done = opened->findChild<QTableWidget*>(QStringLiteral("MSF1"));
        const auto numbers = [&] {
            QStringList listed;
            for (int r = 0; r < done->rowCount(); ++r)
                listed << done->item(r, 1)->text();
            listed.sort();
            return listed;
        };
        QCOMPARE(numbers(), QStringList({"FK240301001", "FK240301002"}));
        auto* filter = opened->findChild<QLineEdit*>(QStringLiteral("TxtMh1"));
        filter->setFocus();
        QTest::keyClicks(filter, QStringLiteral("FK2403"));
        QCOMPARE(numbers(), QStringList({"FK240301001", "FK240301002"}));
        QTest::keyClicks(filter, QStringLiteral("01002"));
        QTRY_COMPARE(numbers(), QStringList({"FK240301002"}));
        QVERIFY2(p.prompter.done(), qPrintable(p.prompter.pending()));
    }

    // A settlement is picked in the settlement query, which is not built yet.
    void closingTheSettlementQueryPicksNothing()
    {
        Program p;
        p.fillNewPayment(suppliers::kSettlementPayment);
        // Leaving the class box chose 结算付款, which opens the settlement
        // query; so does the amount while no settlement is chosen.
        const auto closeQuery = [](QDialog&) { return int(QDialog::Rejected); };
        p.prompter.expectDialog(QStringLiteral("结算查询"), closeQuery)
            .expectInform(SupplierPaymentStore::kNoSettlement)
            .expectDialog(QStringLiteral("结算查询"), closeQuery);
        p.focus(QStringLiteral("TxtFK1"));
        QVERIFY2(p.prompter.done(), qPrintable(p.prompter.pending()));
    }

    // A settlement of 628.2 whose 结算付款 of 628.2 waits for its review:
    // picked for a second one it is refused naming that payment, and takes
    // no place in the payment. Another settlement picked instead, then 应付
    // chosen, the payment names no settlement; its amount erased, it reads
    // no capitals.
    void aSettlementAWaitingPaymentPaysOffIsRefusedNamingIt()
    {
        Program p(1);
        p.t->exec(QStringLiteral("INSERT INTO 供应商结算表(编号, 姓名, 工地名称, 结算日期, 结算金额, 付款标志, 状态, 级别, 经办人) "
                                 "VALUES ('GJS240401001', ?, ?, '2024-04-01', 628.2, '未付', 1, 0, '张三'), "
                                 "('GJS240401002', ?, ?, '2024-04-01', 300, '未付', 1, 0, '张三')"),
                  {kWho, fx::kSite, kWho, fx::kSite});
        p.t->exec(QStringLiteral("INSERT INTO 供应商帐目明细(工资编号, 日期, 姓名, 类别, 支取金额, 付款类别, 工地名称, 结算编号, "
                                 "结算标志, 经办人, 审核状态, 审核状态2, 状态, 级别) VALUES ('FK240402001', '2024-04-02', ?, "
                                 "'现金', 628.2, '结算付款', ?, 'GJS240401001', -1, '张三', '未审核', '未审核', 0, 1)"),
                  {kWho, fx::kSite});
        p.fillNewPayment(suppliers::kSettlementPayment);
        p.prompter.expectDialog(QStringLiteral("结算查询"), queryAndPick(QStringLiteral("GJS240401001")))
            .expectInform(suppliers::kSettlementPaidByWaiting.arg(QStringLiteral("FK240402001（628.2）")));
        p.focus(QStringLiteral("TxtFK6"));
        QVERIFY2(p.prompter.done(), qPrintable(p.prompter.pending() + p.prompter.transcript().join(u'/')));
        QCOMPARE(p.text("TxtFK7"), QString());

        p.prompter.expectDialog(QStringLiteral("结算查询"), queryAndPick(QStringLiteral("GJS240401002")));
        QTest::mouseClick(p.child<QPushButton>(QStringLiteral("Cmdjsbh")), Qt::LeftButton);
        QVERIFY2(p.prompter.done(), qPrintable(p.prompter.pending() + p.prompter.transcript().join(u'/')));
        QCOMPARE(p.text("TxtFK7"), QStringLiteral("GJS240401002"));
        QCOMPARE(p.text("TxtFK1"), QStringLiteral("300"));

        QApplication::setActiveWindow(p.window.get());   // back from the query
        QLineEdit* paymentClass = p.child<QComboBox>(QStringLiteral("CmbFK3"))->lineEdit();
        paymentClass->selectAll();
        p.type(QStringLiteral("CmbFK3"), suppliers::kPayable);
        p.focus(QStringLiteral("TxtFK6"));
        QCOMPARE(p.text("TxtFK7"), QString());
        auto* amount = p.child<QLineEdit>(QStringLiteral("TxtFK1"));
        p.focus(QStringLiteral("TxtFK1"));
        amount->selectAll();
        QTest::keyClick(amount, Qt::Key_Backspace);
        QCOMPARE(p.text("TxtFK2"), QString());
        QVERIFY2(p.prompter.done(), qPrintable(p.prompter.pending() + p.prompter.transcript().join(u'/')));
    }

    // 结算付款 chosen for 宏达: the settlement query offers only his
    // settlements a payment may pay, not another supplier's, one paid off,
    // one waiting for its review or one of a purchase contract. The one
    // picked gives the payment its number and what is left of it; the
    // clerk choosing 预付 instead, the payment names no settlement.
    void theSettlementPickerOffersOnlyWhatThePaymentMayPay()
    {
        Program p;
        addSettlement(p.t.db(), QStringLiteral("GJS240401001"), 300);
        addSettlement(p.t.db(), QStringLiteral("GJS240401002"), 400, QStringLiteral("远大"));
        addSettlement(p.t.db(), QStringLiteral("GJS240401003"), 500, kWho, QStringLiteral("已付"));
        addSettlement(p.t.db(), QStringLiteral("GJS240401004"), 600, kWho, QStringLiteral("未付"), 0);
        addSettlement(p.t.db(), QStringLiteral("GJS240401005"), 700, kWho, QStringLiteral("未付"), 1, QStringLiteral("HT001"));
        QStringList offered;
        p.fillNewPayment(suppliers::kSettlementPayment);
        p.prompter.expectDialog(QStringLiteral("结算查询"), queryAndPick(QStringLiteral("GJS240401001"), &offered));
        p.focus(QStringLiteral("TxtFK6"));
        QVERIFY2(p.prompter.done(), qPrintable(p.prompter.pending() + p.prompter.transcript().join(u'/')));
        QCOMPARE(offered, QStringList{QStringLiteral("GJS240401001")});
        QCOMPARE(p.text("TxtFK7"), QStringLiteral("GJS240401001"));
        QCOMPARE(p.text("TxtFK1"), QStringLiteral("300"));

        QApplication::setActiveWindow(p.window.get());   // back from the query
        p.child<QComboBox>(QStringLiteral("CmbFK3"))->lineEdit()->selectAll();
        p.type(QStringLiteral("CmbFK3"), suppliers::kPrepayment);
        p.focus(QStringLiteral("TxtFK6"));
        QCOMPARE(p.text("TxtFK7"), QString());
        QVERIFY(!p.child<QPushButton>(QStringLiteral("Cmdjsbh"))->isEnabled());
        QVERIFY2(p.prompter.done(), qPrintable(p.prompter.pending() + p.prompter.transcript().join(u'/')));
    }

    // The picker opens on what the payment names, its site and supplier,
    // and lists them without a condition typed.
    void theSettlementPickerOpensOnThePaymentsSiteAndSupplier()
    {
        Program p;
        addSettlement(p.t.db(), QStringLiteral("GJS240401001"), 300);
        QStringList conditions;
        QStringList offered;
        const auto pick = queryAndPick(QStringLiteral("GJS240401001"), &offered);
        p.fillNewPayment(suppliers::kSettlementPayment);
        p.prompter.expectDialog(QStringLiteral("结算查询"), [&](QDialog& query) {
            for (const char* box : {"Cmb0", "Cmb1", "Cmb2"})
                conditions << query.findChild<QComboBox*>(QString::fromUtf8(box))->currentText();
            return pick(query);
        });
        p.focus(QStringLiteral("TxtFK6"));
        QVERIFY2(p.prompter.done(), qPrintable(p.prompter.pending() + p.prompter.transcript().join(u'/')));
        QCOMPARE(conditions, (QStringList{fx::kSite, kWho, QString()}));
        QCOMPARE(offered, QStringList{QStringLiteral("GJS240401001")});
        QCOMPARE(p.text("TxtFK7"), QStringLiteral("GJS240401001"));
    }

    // A payment saved with its supplier, way or class left empty, or its
    // amount entered so, is told which field, and that field takes the focus.
    void anEmptyFieldIsToldByItsName_data()
    {
        QTest::addColumn<QString>("empty");
        QTest::addColumn<QString>("caption");
        QTest::addColumn<bool>("bySave");   // else by entering the amount
        QTest::newRow("supplier") << "CmbFK1" << "供应商名称" << true;
        QTest::newRow("way") << "CmbFK2" << "付款方式" << true;
        QTest::newRow("class") << "CmbFK3" << "付款类别" << true;
        QTest::newRow("way, entering the amount") << "CmbFK2" << "付款方式" << false;
    }
    void anEmptyFieldIsToldByItsName()
    {
        QFETCH(QString, empty);
        QFETCH(QString, caption);
        QFETCH(bool, bySave);
        Program p;
        p.press("添加");
        p.type(QStringLiteral("CmbFK4"), fx::kSite);
        const std::pair<const char*, QString> fields[] = {
            {"CmbFK1", kWho}, {"CmbFK2", QStringLiteral("现金")}, {"CmbFK3", suppliers::kPayable}};
        for (const auto& [box, text] : fields)
            if (QString::fromUtf8(box) != empty)
                p.type(QString::fromUtf8(box), text);
        p.prompter.expectInform(common::emptyFieldMessage(caption));
        if (bySave)
            p.press("保存");
        else
            p.focus(QStringLiteral("TxtFK1"));
        QVERIFY2(p.prompter.done(), qPrintable(p.prompter.pending() + p.prompter.transcript().join(u'/')));
        QWidget* field = p.child<QComboBox>(empty);
        QVERIFY(p.window->focusWidget() == field || field->isAncestorOf(p.window->focusWidget()));
        QCOMPARE(p.t->scalar(QStringLiteral("SELECT COUNT(*) FROM 供应商帐目明细")).toInt(), 0);
    }

    // A settlement offered, then paid off from another workstation before
    // the clerk picks it: by a payment that passed, or by one that waits
    // for its review, which the refusal names. The payment takes neither
    // its number nor an amount.
    void aSettlementPaidOffMeanwhileIsRefused_data()
    {
        QTest::addColumn<bool>("passed");
        QTest::addColumn<QString>("refusal");
        QTest::newRow("by a payment that passed") << true << SupplierPaymentStore::kSettlementPaid;
        QTest::newRow("by one waiting for its review")
            << false << suppliers::kSettlementPaidByWaiting.arg(QStringLiteral("FK240402001（300）"));
    }
    void aSettlementPaidOffMeanwhileIsRefused()
    {
        QFETCH(bool, passed);
        QFETCH(QString, refusal);
        Program p;
        addSettlement(p.t.db(), QStringLiteral("GJS240401001"), 300);
        const auto paidElsewhere = [&p, passed] {
            p.t->exec(QStringLiteral("INSERT INTO 供应商帐目明细(工资编号, 日期, 姓名, 类别, 支取金额, 付款类别, 工地名称, 结算编号, "
                                     "结算标志, 经办人, 审核状态, 审核状态2, 状态, 级别) VALUES ('FK240402001', '2024-04-02', ?, "
                                     "'现金', 300, '结算付款', ?, 'GJS240401001', -1, '李四', ?, ?, ?, ?)"),
                      {kWho, fx::kSite, passed ? review::kPassed : review::kNotReviewed, review::kNotReviewed,
                       passed ? 1 : 0, 1});
            if (passed)
                p.t->exec(QStringLiteral("UPDATE 供应商结算表 SET 付款标志 = '已付'"));
        };
        p.fillNewPayment(suppliers::kSettlementPayment);
        p.prompter.expectDialog(QStringLiteral("结算查询"), queryAndPick(QStringLiteral("GJS240401001"), nullptr, paidElsewhere))
            .expectInform(refusal);
        p.focus(QStringLiteral("TxtFK6"));
        QVERIFY2(p.prompter.done(), qPrintable(p.prompter.pending() + p.prompter.transcript().join(u'/')));
        QCOMPARE(p.text("TxtFK7"), QString());
        QCOMPARE(p.text("TxtFK1"), QString());
    }

    // A payment of a two-level site passes FrmGysFkSh1, then FrmGysFkSh2,
    // whose pass makes it effective with its ledger row.
    void bothReviewLevelsPassAPayment()
    {
        Program p(2);
        p.t->exec(QStringLiteral("INSERT INTO 供应商帐目明细(工资编号, 日期, 姓名, 类别, 支取金额, 付款类别, 工地名称, 经办人, "
                                 "审核状态, 审核状态2, 状态, 级别) VALUES ('FK240301001', '2024-03-01', ?, '现金', 100, '应付', ?, "
                                 "'张三', '未审核', '未审核', 0, 2)"),
                  {kWho, fx::kSite});
        passInReviewWindow(p, names::window::kSupplierPaymentReview1);
        QVERIFY(common::ledgerRows(p.t.db(), QStringLiteral("FK240301001")).empty());
        passInReviewWindow(p, names::window::kSupplierPaymentReview2);
        QCOMPARE(p.t->scalar(QStringLiteral("SELECT 状态 FROM 供应商帐目明细")).toInt(), 1);
        const auto ledger = common::ledgerRows(p.t.db(), QStringLiteral("FK240301001"));
        QCOMPARE(int(ledger.size()), 1);
        QCOMPARE(ledger.at(0).memo, QStringLiteral("供应商宏达付款(现金)"));
        QVERIFY2(p.prompter.done(), qPrintable(p.prompter.pending()));
    }

    // A supplier with nothing left to pay: entering the amount says so once,
    // and the focus stays in the field for the user to type or leave.
    void nothingToPayIsSaidOnce()
    {
        ProgramWith<BoxPrompter> p;
        fx::addSupplier(p.t.db(), 2, QStringLiteral("远大"), QStringLiteral("10000"));
        p.fillNewPayment(suppliers::kPayable);
        p.child<QComboBox>(QStringLiteral("CmbFK1"))->lineEdit()->selectAll();
        p.type(QStringLiteral("CmbFK1"), QStringLiteral("远大"));
        p.prompter.expectInform(OwedCalculator::kNothingToPay);
        p.focus(QStringLiteral("TxtFK1"));
        QTest::qWait(50);
        QVERIFY2(p.prompter.done(), qPrintable(p.prompter.pending() + p.prompter.transcript().join(u'/')));
        QVERIFY(p.child<QLineEdit>(QStringLiteral("TxtFK1"))->hasFocus());
        QCOMPARE(p.text("TxtFK1"), QStringLiteral("0.00"));
    }

    // The fields stand where they stood, from the first 添加 to the next.
    void theFieldsStayInPlaceFromOneAddToTheNext()
    {
        ProgramWith<BoxPrompter> p;
        const auto top = [&p] {
            QWidget* amount = p.child<QWidget>(QStringLiteral("TxtFK1"));
            return amount->mapTo(p.window.get(), QPoint(0, 0)).y();
        };
        p.fillNewPayment(suppliers::kPayable);
        p.focus(QStringLiteral("TxtFK1"));
        const int first = top();
        p.prompter.expectAsk(W::kPrintOffer, false);
        p.press("保存");
        QTest::qWait(50);
        p.press("添加");
        QTest::qWait(50);
        QVERIFY2(p.prompter.done(), qPrintable(p.prompter.pending() + p.prompter.transcript().join(u'/')));
        QCOMPARE(top(), first);
    }

    // Esc while a payment is being added asks first; after a save there is
    // nothing to lose, and 退出 closes without a word.
    void escapeAsksWhileAddingAndExitAfterSaveIsQuiet()
    {
        ProgramWith<BoxPrompter> p;
        p.fillNewPayment(suppliers::kPayable);
        p.focus(QStringLiteral("TxtFK1"));
        QCOMPARE(p.text("TxtFK1"), QStringLiteral("850.01"));
        p.prompter.expectAsk(common::DocumentWindow::kAskDiscard, false);
        QTest::keyClick(p.child<QLineEdit>(QStringLiteral("TxtFK1")), Qt::Key_Escape);
        QVERIFY2(p.prompter.done(), qPrintable(p.prompter.pending() + p.prompter.transcript().join(u'/')));
        QVERIFY(p.window->isVisible());

        p.prompter.expectAsk(W::kPrintOffer, false);
        p.press("保存");
        QTest::qWait(50);
        QCOMPARE(storedState(p.t.db()), QStringLiteral("1/0/850.01/张三"));
        p.press("退出");
        QTest::qWait(50);
        QVERIFY2(p.prompter.done(), qPrintable(p.prompter.pending() + p.prompter.transcript().join(u'/')));
        QVERIFY(!p.window->isVisible());
    }

    // 保存 while the database cannot be read: the limit is not known, and
    // the user is told so rather than nothing happening.
    void saveWhileTheLimitCannotBeReadSaysSo()
    {
        ProgramWith<BoxPrompter> p;
        p.fillNewPayment(suppliers::kPayable);
        p.type(QStringLiteral("TxtFK1"), QStringLiteral("100"));
        p.t.db().close();
        p.prompter.expectInform(common::kReadFailed);
        p.press("保存");
        QTest::qWait(50);
        QVERIFY2(p.prompter.done(), qPrintable(p.prompter.pending() + p.prompter.transcript().join(u'/')));
        QVERIFY(p.window->isVisible());
        QVERIFY(p.t.db().open());
        QCOMPARE(storedState(p.t.db()), QString());
    }

    // A payment just added shows its preview number and today's date: that
    // alone is no entry, and Esc closes at once. Anything typed into one of
    // its fields is, and Esc asks first.
    void escapeAsksOnlyOnceSomethingWasTyped_data()
    {
        QTest::addColumn<QString>("field");   // empty: nothing typed
        QTest::newRow("nothing typed") << QString();
        QTest::newRow("the supplier") << QStringLiteral("CmbFK1");
        QTest::newRow("the remark") << QStringLiteral("TxtFK6");
        QTest::newRow("the cheque number") << QStringLiteral("TxtFK5");
    }
    void escapeAsksOnlyOnceSomethingWasTyped()
    {
        QFETCH(QString, field);
        ProgramWith<BoxPrompter> p;
        p.press("添加");
        QVERIFY(!p.text("TxtFK0").isEmpty());
        if (!field.isEmpty()) {
            p.focus(field);
            p.type(field, QStringLiteral("12"));
            p.prompter.expectAsk(common::DocumentWindow::kAskDiscard, false);
        }
        QTest::keyClick(QApplication::focusWidget() ? QApplication::focusWidget() : p.window.get(), Qt::Key_Escape);
        QTest::qWait(50);
        QVERIFY2(p.prompter.done(), qPrintable(p.prompter.pending() + p.prompter.transcript().join(u'/')));
        QCOMPARE(p.window->isVisible(), !field.isEmpty());
    }

    // 未审核 lists what still waits for a reviewer, 未通过 what a reviewer
    // rejected at either level; a 付款类别 outside its list is refused.
    void theQueryTellsReviewStatesApart_data()
    {
        QTest::addColumn<QString>("state");
        QTest::addColumn<QString>("paymentClass");
        QTest::addColumn<QStringList>("listed");
        QTest::newRow("未审核") << "未审核" << "" << QStringList({"FK240301001", "FK240301003"});
        QTest::newRow("未通过") << "未通过" << "" << QStringList({"FK240301002", "FK240301004"});
        QTest::newRow("通过") << "通过" << "应付" << QStringList({"FK240301005"});
        QTest::newRow("类别不在列表") << "" << "应付款" << QStringList();
    }
    void theQueryTellsReviewStatesApart()
    {
        QFETCH(QString, state);
        QFETCH(QString, paymentClass);
        QFETCH(QStringList, listed);
        Program p(2);
        const auto add = [&](const char* number, const char* first, const char* second, int effective) {
            p.t->exec(QStringLiteral("INSERT INTO 供应商帐目明细(工资编号, 日期, 姓名, 类别, 支取金额, 付款类别, 工地名称, 经办人, 审核状态, "
                                     "审核状态2, 状态, 级别) VALUES (?, '2024-03-01', ?, '现金', 1, '应付', ?, '张三', ?, ?, ?, 2)"),
                      {QString::fromUtf8(number), kWho, fx::kSite, QString::fromUtf8(first), QString::fromUtf8(second), effective});
        };
        add("FK240301001", "未审核", "未审核", 0);
        add("FK240301002", "未通过", "未审核", 0);
        add("FK240301003", "通过", "未审核", 0);
        add("FK240301004", "通过", "未通过", 0);
        add("FK240301005", "通过", "通过", 1);
        p.press("查找");
        p.type(QStringLiteral("Cmbfind3"), state);
        p.type(QStringLiteral("Cmbfind4"), paymentClass);
        if (listed.isEmpty())
            p.prompter.expectInform(SupplierPaymentStore::kUnknownClass);
        QTest::mouseClick(p.child<QPushButton>(QStringLiteral("Button1")), Qt::LeftButton);
        QVERIFY2(p.prompter.done(), qPrintable(p.prompter.pending()));
        auto* list = p.child<QTableWidget>(QStringLiteral("MSF"));
        QStringList shown;
        for (int r = 0; r < list->rowCount(); ++r)
            shown << list->item(r, 1)->text();
        QCOMPARE(shown, listed);
        if (listed.isEmpty()) {
            auto* field = p.child<QComboBox>(QStringLiteral("Cmbfind4"));
            QVERIFY(field->hasFocus() || field->lineEdit()->hasFocus());
        }
    }

    void anEmptyQuerySaysSo()
    {
        Program p;
        p.press("查找");
        p.prompter.expectInform(W::kNothingFound);
        QTest::mouseClick(p.child<QPushButton>(QStringLiteral("Button1")), Qt::LeftButton);
        QVERIFY2(p.prompter.done(), qPrintable(p.prompter.pending()));
    }
};

QUARROW_TEST(SupplierPaymentWindowTest)
#include "supplier_payment_window_test.moc"
