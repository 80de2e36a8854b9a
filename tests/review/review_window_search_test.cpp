/*
 * Drives the review windows through their own widgets and checks what the lists and boxes then
 * show. Each test puts its documents into the database of a Desk, opens a window by name and
 * reaches the widgets by names that end in a number for page and position. Page 0 holds the
 * pending documents and page 1 the decided ones. Data slots supply window names and expected
 * values, so one test body serves several cases. Each test closes by asking the scripted prompter
 * whether anything is still pending.
 */
#include "review/review_window.h"

#include "review_window_fixtures.h"
#include "scripted_prompter.h"
#include "test_db.h"
#include "test_registry.h"
#include "ui/search_box.h"
#include "window_driving.h"

#include <QGroupBox>
#include <QLabel>
#include <QPlainTextEdit>
#include <QRadioButton>
#include <QTabBar>
#include <QTabWidget>
#include <QTest>
#include <memory>
#include <optional>

namespace F = review_window_fixtures;
namespace W = names::window;

namespace {

// Three contracts waiting at the second level after 王一's first pass: a
// sub-contract and a main contract at the two sites of 城东项目, and a
// sub-contract of the same party elsewhere.
void addContracts(platform::Db& db)
{
    // A contract row carries a site name in 工程名称 and no project, so a search for 城东项目 has to go
    // through these tables: P91 leads to 一号工地 and 二号工地, and those to contracts 001 and 002.
    db.exec(QStringLiteral("INSERT INTO 工程项目表(工程项目编号, 工程项目名称) VALUES ('P91', '城东项目'), ('P92', '城西项目')"));
    db.exec(QStringLiteral("INSERT INTO 工地名称(工地编号, 工地名称, 工程项目编号) VALUES (91, '一号工地', 'P91'), "
                           "(92, '二号工地', 'P91'), (93, '三号工地', 'P92')"));
    // Contracts hold the party's number, not its name, so 建工队 has to be resolved to YF01 here
    // before it can match contracts 001 and 003.
    db.exec(QStringLiteral("INSERT INTO 分包商(编号, 分包商名称) VALUES ('YF01', '建工队'), ('YF02', '安装队')"));
    F::addContract(db, QStringLiteral("FBHT240301001"), QStringLiteral("分包合同"), QStringLiteral("一号工地"), QStringLiteral("YF01"));
    F::addContract(db, QStringLiteral("FBHT240301002"), QStringLiteral("总包合同"), QStringLiteral("二号工地"), QStringLiteral("YF02"));
    F::addContract(db, QStringLiteral("FBHT240301003"), QStringLiteral("分包合同"), QStringLiteral("三号工地"), QStringLiteral("YF01"));
}

QStringList listedNumbers(const QTableWidget* list)
{
    QStringList numbers;
    for (int r = 0; r < list->rowCount(); ++r)
        numbers << driving::cell(list, r, 1);
    return numbers;
}

// Shows a page of the lists as the user does, by its tab.
void showPage(QWidget& window, int page)
{
    QTabBar* bar = driving::child<QTabWidget>(window, "SSTab")->tabBar();
    QTest::mouseClick(bar, Qt::LeftButton, {}, bar->tabRect(page).center());
}

// Replaces the text of a box by keys. The old text goes first, so an empty text leaves the box
// cleared, which lets a data row pass "" for a box it does not use.
void typeInto(QWidget& window, const QString& name, const QString& text)
{
    auto* box = driving::child<QLineEdit>(window, name.toUtf8().constData());
    box->setFocus();
    box->selectAll();
    QTest::keyClick(box, Qt::Key_Backspace);
    if (!text.isEmpty())
        typeCommitted(box, text);
}

// A review window over a fresh database, opened once its documents are in.
struct Desk {
    void open(const QString& name, const contracts::ContractReviewPicks& picks = {})
    {
        window = std::make_unique<review::ReviewWindow>(F::configNamed(name, t.db(), session, picks), t.db(), prompter,
                                                        session);
        window->show();
        // A window not exposed in time only gives a warning and the test goes on. Activation
        // follows, because setFocus takes keyboard focus just in the active window.
        if (!QTest::qWaitForWindowExposed(window.get()))
            qWarning("review window not shown");
        driving::activate(*window);
    }
    QTableWidget* list(int page) const { return driving::child<QTableWidget>(*window, page == 0 ? "MSF0" : "MSF1"); }

    // Members are destroyed from last to first, so the window goes before the session, the
    // prompter and the database it was built on. Keep it last.
    TestDb t;
    ScriptedPrompter prompter;
    common::Session session = F::reviewer();
    std::unique_ptr<review::ReviewWindow> window;
};

} // namespace

class ReviewWindowSearchTest : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void contractQueryFrames_data();
    void contractQueryFrames();
    void contractPickersFillTheirBoxes();
    void fuzzySearchWaitsForTheTyping_data();
    void fuzzySearchWaitsForTheTyping();
    void moneyDocumentShowsInItsBoxes_data();
    void moneyDocumentShowsInItsBoxes();
};

void ReviewWindowSearchTest::contractQueryFrames_data()
{
    QTest::addColumn<QString>("window");
    QTest::addColumn<int>("page");
    QTest::addColumn<int>("option");   // within the page's frame; -1: none chosen
    QTest::addColumn<QString>("project");
    QTest::addColumn<QString>("site");
    QTest::addColumn<QString>("party");
    QTest::addColumn<QStringList>("listed");

    // The second level's pending page and the first level's decided page
    // hold the same three contracts.
    const QString pending = W::kContractReview2;
    const QString decided = W::kContractReview1;
    const QStringList all = {"FBHT240301001", "FBHT240301002", "FBHT240301003"};
    QTest::newRow("nothing given") << pending << 0 << -1 << "" << "" << "" << all;
    QTest::newRow("all contracts") << decided << 1 << 2 << "" << "" << "" << all;
    QTest::newRow("sub-contracts") << pending << 0 << 1 << "" << "" << ""
                                   << QStringList{"FBHT240301001", "FBHT240301003"};
    QTest::newRow("main contracts") << decided << 1 << 0 << "" << "" << "" << QStringList{"FBHT240301002"};
    QTest::newRow("every site of a project")
        << pending << 0 << -1 << "城东项目" << "" << "" << QStringList{"FBHT240301001", "FBHT240301002"};
    // The blanks around 三号工地 have to be dropped before matching, or the text would match no site.
    QTest::newRow("a site, with blanks") << decided << 1 << -1 << "" << " 三号工地 " << ""
                                         << QStringList{"FBHT240301003"};
    QTest::newRow("a party by name") << pending << 0 << -1 << "" << "" << "建工队"
                                     << QStringList{"FBHT240301001", "FBHT240301003"};
    // The criteria narrow together: 分包合同 leaves 001 and 003, 城东项目 leaves 001 and 002, 一号工地 leaves
    // 001, 建工队 leaves 001 and 003, so 001 alone meets all four.
    QTest::newRow("all at once") << decided << 1 << 1 << "城东项目" << "一号工地" << "建工队"
                                 << QStringList{"FBHT240301001"};
    QTest::newRow("blanks add nothing") << pending << 0 << -1 << "  " << " " << "  " << all;
    QTest::newRow("an unknown party") << pending << 0 << -1 << "" << "" << "无名队" << QStringList{};
}

// Each page's frame and boxes narrow that page's list on 查询; 重置 shows
// the lists whole again while the boxes keep their text.
void ReviewWindowSearchTest::contractQueryFrames()
{
    QFETCH(QString, window);
    QFETCH(int, page);
    QFETCH(int, option);
    QFETCH(QString, project);
    QFETCH(QString, site);
    QFETCH(QString, party);
    QFETCH(QStringList, listed);
    Desk d;
    addContracts(d.t.db());
    d.open(window);
    QWidget& w = *d.window;
    showPage(w, page);
    QTableWidget* list = d.list(page);
    QCOMPARE(list->rowCount(), 3);
    // Recorded rather than fixed, since it depends on the window; the comparison after the search
    // then shows that this page's button leaves the other list alone.
    const int otherPage = d.list(1 - page)->rowCount();
    // The names count across the pages in threes: option 1 on page 0 is Opt1, option 2 on page 1
    // is Opt5. With -1 nothing is clicked and the frame stays without a choice.
    if (option >= 0)
        clickOption(driving::child<QRadioButton>(w, qPrintable(QStringLiteral("Opt%1").arg(3 * page + option))));
    const QString texts[] = {project, site, party};
    for (int i = 0; i < 3; ++i)
        typeInto(w, QStringLiteral("Txtfind%1").arg(3 * page + i), texts[i]);
    // Only the trailing %1 is replaced, so the button is VsNetBut10 for page 0 and VsNetBut11 for
    // page 1.
    driving::click(w, qPrintable(QStringLiteral("VsNetBut1%1").arg(page)));
    QCOMPARE(listedNumbers(list), listed);
    QCOMPARE(d.list(1 - page)->rowCount(), otherPage);
    driving::clickTool(w, "重置");
    QCOMPARE(list->rowCount(), 3);
    QCOMPARE(driving::text(w, qPrintable(QStringLiteral("Txtfind%1").arg(3 * page + 2))), party);
    QVERIFY2(d.prompter.done(), qPrintable(d.prompter.pending()));
}

// Each "..." button puts the chosen name into its own box, on either
// page; a pick list closed without a choice empties the box.
void ReviewWindowSearchTest::contractPickersFillTheirBoxes()
{
    // Shared by reference with the three pick functions, so the test can change the answer after
    // the window is built. Declared before the Desk, it outlives the window that calls them.
    std::optional<QString> chosen;
    // Builds a pick function that answers with chosen plus its own word, such as 东工地, or with
    // nothing when chosen is empty. The differing words reveal a button wired to the wrong list.
    const auto pick = [&chosen](const QString& what) {
        return [&chosen, what](QWidget&) -> std::optional<QString> {
            return chosen ? std::optional<QString>(*chosen + what) : std::nullopt;
        };
    };
    const contracts::ContractReviewPicks picks{pick(QStringLiteral("项目")), pick(QStringLiteral("工地")),
                                               pick(QStringLiteral("队"))};
    Desk d;
    d.open(W::kContractReview1, picks);
    QWidget& w = *d.window;
    const char* kinds[] = {"项目", "工地", "队"};
    chosen = QStringLiteral("东");
    for (int page = 0; page < 2; ++page) {
        showPage(w, page);
        for (int i = 0; i < 3; ++i) {
            // The third button of page 1 gives 3 * 1 + 2 = 5, so CmdLoad5 must fill Txtfind5 with
            // 东队.
            const int index = 3 * page + i;
            driving::click(w, qPrintable(QStringLiteral("CmdLoad%1").arg(index)));
            QCOMPARE(driving::text(w, qPrintable(QStringLiteral("Txtfind%1").arg(index))),
                     QStringLiteral("东") + QString::fromUtf8(kinds[i]));
        }
    }
    // From here the picks return nullopt. The loop ended on page 1, so CmdLoad5 is still on view,
    // and Txtfind4 beside it must keep its text.
    chosen.reset();
    driving::click(w, "CmdLoad5");
    QCOMPARE(driving::text(w, "Txtfind5"), QString());
    QCOMPARE(driving::text(w, "Txtfind4"), QStringLiteral("东工地"));
    // The frames carry their captions; no option is chosen at first.
    QCOMPARE(driving::child<QGroupBox>(w, "Frm1")->title(), QStringLiteral("合同类型"));
    QStringList options;
    for (int i = 3; i < 6; ++i) {
        auto* option = driving::child<QRadioButton>(w, qPrintable(QStringLiteral("Opt%1").arg(i)));
        QVERIFY(!option->isChecked());
        options << option->text();
    }
    QCOMPARE(options, QStringList({"总包合同", "分包合同", "所有合同"}));
    QVERIFY2(d.prompter.done(), qPrintable(d.prompter.pending()));
}

void ReviewWindowSearchTest::fuzzySearchWaitsForTheTyping_data()
{
    QTest::addColumn<QString>("window");
    QTest::addColumn<QString>("typed");
    QTest::newRow("contract payments") << W::kContractPaymentReview2 << "FBH";
    QTest::newRow("loans") << W::kLoanReview2 << "JK2";
    QTest::newRow("repayments") << W::kRepaymentReview2 << "HK2";
}

// Three letters typed one after the other refill the list once, by one
// statement, after the user stops; a text that matches nothing then
// empties it.
void ReviewWindowSearchTest::fuzzySearchWaitsForTheTyping()
{
    QFETCH(QString, window);
    QFETCH(QString, typed);
    Desk d;
    // All three documents are inserted whichever window is tested, so the single row found after
    // opening also shows that the window lists its own kind.
    F::addContractPayment(d.t.db());
    F::addMoneyDocument(d.t.db(), QStringLiteral("借款"), QStringLiteral("JK240301001"));
    F::addMoneyDocument(d.t.db(), QStringLiteral("还款"), QStringLiteral("HK240301001"));
    d.open(window);
    QTableWidget* list = d.list(0);
    QCOMPARE(list->rowCount(), 1);
    // Counts insertions into the list's model. One document matches, so emptying the list and
    // filling it again counts as one.
    int refills = 0;
    connect(list->model(), &QAbstractItemModel::rowsInserted, list, [&refills] { ++refills; });
    auto* box = driving::child<QLineEdit>(*d.window, "TxtMh0");
    box->setFocus();
    // Taken after opening, so the statements that loaded the window stay out of the difference.
    const qint64 sentBefore = d.t->statementCount();
    QTest::keyClicks(box, typed);
    QCOMPARE(refills, 0);
    QTRY_COMPARE(refills, 1);
    // Waits through another full delay, so that a second refill started by one of the keys would
    // have come by now and be counted.
    QTest::qWait(common::SearchBox::kDelayMs + 100);
    QCOMPARE(refills, 1);
    QCOMPARE(d.t->statementCount() - sentBefore, qint64(1));
    QCOMPARE(list->rowCount(), 1);
    // The box now reads, for example, FBHX, which is in no number. The list empties only after the
    // delay, hence the retrying comparison.
    QTest::keyClicks(box, QStringLiteral("X"));
    QTRY_COMPARE(list->rowCount(), 0);
    QVERIFY2(d.prompter.done(), qPrintable(d.prompter.pending()));
}

void ReviewWindowSearchTest::moneyDocumentShowsInItsBoxes_data()
{
    QTest::addColumn<QString>("window");
    QTest::addColumn<QString>("word");
    QTest::addColumn<QStringList>("notes");
    QTest::newRow("loans") << W::kLoanReview1 << "借款" << QStringList{};
    QTest::newRow("repayments") << W::kRepaymentReview1 << "还款"
                                << QStringList{"注：待审核显示本用户有权限审核的还款单;已经结算过的还款单不显示在此列表中",
                                               "注：已审核的显示本用户审核过的还款单;已经结算过的还款单不显示在此列表中"};
}

// A click on a listed loan or repayment fills the voucher's boxes under
// their captions: the remark, the maker and the date each in its own.
void ReviewWindowSearchTest::moneyDocumentShowsInItsBoxes()
{
    QFETCH(QString, window);
    QFETCH(QString, word);
    QFETCH(QStringList, notes);
    Desk d;
    const QString number = (word == QStringLiteral("借款") ? QStringLiteral("JK") : QStringLiteral("HK"))
                           + QStringLiteral("240301001");
    F::addMoneyDocument(d.t.db(), word, number);
    d.open(window);
    QWidget& w = *d.window;
    // The fixture row passed the first level under 王一, so a first-level window lists it as
    // decided, on page 1.
    showPage(w, 1);
    driving::clickCell(d.list(1), 0, 1);
    QCOMPARE(driving::text(w, "TxtJK0"), number);
    QCOMPARE(driving::child<QPlainTextEdit>(w, "TxtJK10")->toPlainText(), QStringLiteral("买工具"));
    QCOMPARE(driving::text(w, "TxtJK11"), QStringLiteral("张三"));
    QCOMPARE(driving::text(w, "TxtJK12"), QStringLiteral("2024-03-05"));
    QStringList captions;
    for (const QLabel* label : w.findChildren<QLabel*>())
        captions << label->text();
    for (const QString& caption : {word + QStringLiteral("编号："), QStringLiteral("经办制单人："), word + QStringLiteral("日期：")})
        QVERIFY2(captions.contains(caption), qPrintable(caption));
    QStringList shownNotes;
    // isHidden reads the label's own flag. isVisible would also be false for a label on a tab page
    // that is not in front, and its note would be missed.
    for (const char* name : {"Label30", "Label31"})
        if (auto* note = driving::child<QLabel>(w, name); !note->isHidden())
            shownNotes << note->text();
    QCOMPARE(shownNotes, notes);
    QVERIFY2(d.prompter.done(), qPrintable(d.prompter.pending()));
}

QUARROW_TEST(ReviewWindowSearchTest)
#include "review_window_search_test.moc"
