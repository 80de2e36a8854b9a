/*
 * Drives a small document window with simulated mouse and keyboard input against a test database,
 * then tests the header and payment fields on their own. The window fills its fields from the
 * store when a list row is opened, and reads them back with the shown number and version when it
 * saves. A save may pass through the store twice: once to collect questions, then again with the
 * answers. Expected questions and messages are handed to the prompter before the action that
 * raises them, and done() is checked afterwards.
 */
#include "ui/document_frame.h"
#include "ui/header_fields.h"
#include "ui/payment_fields.h"

#include "ui/window_registry.h"
#include "platform/db/db.h"
#include "scripted_prompter.h"
#include "test_db.h"
#include "test_registry.h"
#include "user_input.h"

#include <QAction>
#include <QComboBox>
#include <QCoreApplication>
#include <QDateEdit>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTableWidget>
#include <QTest>
#include <QToolBar>
#include <QVBoxLayout>

using common::Answers;
using common::DocumentCommand;
using common::Question;
using common::Refusal;
using common::SaveOutcome;

namespace {

// A small document of its own, stored in two tables made by the test: the
// frame and the protocol run against a real store, not a stand-in.
struct Trial {
    // Empty for a document that is not stored yet; save() then makes up a number.
    QString number;
    QString name;
    QDate date;
    QString quantity;
    QString maker;
    // The version the document had when it was shown. Left unset, it is an invalid QVariant that
    // toInt() reads as 0, so save() stores version 1.
    QVariant version;
};

const QString kNameMissing = QStringLiteral("名称不能为空！");
const QString kDateBad = QStringLiteral("日期格式不正确！");
const QString kAskLarge = QStringLiteral("数量超过100，确定吗？");
const QString kLargeDeclined = QStringLiteral("已取消保存");
const QString kAskRemark = QStringLiteral("是否记入备注？");
const QString kRemarked = QStringLiteral("已记入备注");
const QString kPrintOffer = QStringLiteral("是否打印试验单");

// Keeps a trial as a header row plus one line row. The version column guards against lost updates:
// save() and remove() match on number and version, and if that does not hit exactly one row they
// refuse. The database is held by reference, so it has to outlive the store.
class TrialStore {
public:
    explicit TrialStore(platform::Db& db) : db_(db) {}

    static void createTables(platform::Db& db)
    {
        // The CHECK on 数量 gives the tests a way to make a write fail: 2000000 passes checkEntry()
        // and breaks the constraint only at the INSERT.
        db.exec("CREATE TABLE 试验单 (编号 VARCHAR(20) PRIMARY KEY, 名称 VARCHAR(20), 日期 DATE, "
                "数量 DOUBLE PRECISION CHECK (数量 < 1000000), 备注 VARCHAR(20), 制单人 VARCHAR(20), "
                "级别 INTEGER, 审核状态 VARCHAR(10), 结算 INTEGER, 版本 INTEGER)");
        db.exec("CREATE TABLE 试验单明细 (编号 VARCHAR(20), 行 INTEGER)");
    }

    // Reports the first problem found, so an empty name hides a bad date. It needs no database,
    // which lets the window call it before a save; save() runs it again for itself. The second
    // value of the refusal is a field key from kTrialHeader.
    static std::optional<Refusal> checkEntry(const Trial& t)
    {
        if (t.name.isEmpty())
            return Refusal{kNameMissing, "name", 0, true};
        if (!t.date.isValid())
            return Refusal{kDateBad, "date", 0, true};
        return std::nullopt;
    }

    // 数量 over 100 needs a Yes (a No dooms the save); a name starting with
    // "old" asks whether to remark it (either answer saves). 1000 and more
    // waits for review.
    SaveOutcome save(const Trial& t, const Answers& answers)
    {
        if (auto refusal = checkEntry(t))
            return SaveOutcome::refused(*refusal);
        const double quantity = t.quantity.toDouble();
        // First pass: questions are collected and nothing is written. A quantity of 500 with the
        // name "old" gives questions 1 and 2 in that order, while exactly 100 asks nothing.
        // Without questions the code falls through and saves in this same call.
        if (!answers.answered) {
            SaveOutcome ask;
            ask.status = SaveOutcome::Status::NeedsAnswers;
            if (quantity > 100)
                ask.questions.push_back({1, kAskLarge, true, kLargeDeclined});
            if (t.name.startsWith("old"))
                ask.questions.push_back({2, kAskRemark, false, {}});
            if (!ask.questions.empty())
                return ask;
        }
        SaveOutcome saved;
        saved.status = SaveOutcome::Status::Saved;
        // 999 stays at level 0, 5000 gets level 1. A quantity that reaches level 1 is also over
        // 100, so its question has come first.
        saved.level = quantity >= 1000 ? 1 : 0;
        // Only the answer to question 2 changes what is stored. A No to question 1 is not looked
        // for here, so the caller has to stop before this second pass.
        const bool remark = answers.yes.contains(2);
        if (remark)
            saved.notices << kRemarked;
        try {
            platform::Transaction tx(db_);
            // A new number is the count of stored documents plus one, padded to three digits: an
            // empty table gives T001, two rows give T003. A document that already has a number
            // keeps it.
            saved.number = t.number.isEmpty()
                ? "T" + QString::number(db_.scalar("SELECT COUNT(*) FROM 试验单").toInt() + 1).rightJustified(3, '0')
                : t.number;
            if (!t.number.isEmpty()) {
                // An existing document is replaced: its old row goes only if it still has the
                // shown version. No row hit means it was changed or deleted elsewhere, and the
                // save is refused before the lines are touched.
                if (db_.exec("DELETE FROM 试验单 WHERE 编号 = ? AND 版本 = ?", {t.number, t.version}).numRowsAffected() != 1)
                    return SaveOutcome::refused({common::kStaleDocument, {}, 0, true});
                db_.exec("DELETE FROM 试验单明细 WHERE 编号 = ?", {t.number});
            }
            // The line first: a failing header must take it back with it.
            db_.exec("INSERT INTO 试验单明细(编号, 行) VALUES (?, 1)", {saved.number});
            // The version goes up by one, from 1 to 2 for example, so another window that still
            // shows version 1 no longer matches. Level and review state are worked out afresh from
            // the quantity, and 结算 starts again at 0.
            db_.exec("INSERT INTO 试验单(编号, 名称, 日期, 数量, 备注, 制单人, 级别, 审核状态, 结算, 版本) "
                     "VALUES (?, ?, ?, ?, ?, ?, ?, ?, 0, ?)",
                     {saved.number, t.name, t.date.toString(Qt::ISODate), quantity, remark ? "old" : "",
                      t.maker, saved.level, saved.level > 0 ? "未审核" : "", t.version.toInt() + 1});
            tx.commit();
        } catch (const platform::DbError&) {
            // Reached when one of the statements throws, before commit(). The half-filled result,
            // with its number and notices, is dropped and the user gets one general message.
            return SaveOutcome::failed(common::kWriteFailed);
        }
        return saved;
    }

    struct Loaded {
        Trial trial;
        int level = 0;
        QString reviewState;
        bool settled = false;
    };

    // Returns nothing when the number is no longer stored, which happens when a row is deleted
    // after the list was filled.
    std::optional<Loaded> load(const QString& number)
    {
        const platform::Rows rows = db_.query(
            "SELECT 名称, 日期, 数量, 制单人, 版本, 级别, 审核状态, 结算 FROM 试验单 WHERE 编号 = ?", {number});
        if (rows.size() == 0)
            return std::nullopt;
        const QVariantList& r = rows.row(0);
        // The indexes follow the column order of the SELECT, so a change there has to be made here
        // too. The quantity goes back to text without needless decimals: 5.0 becomes "5". The
        // version stays a QVariant, ready to be bound again in save() or remove().
        Loaded loaded{{number, r[0].toString(), r[1].toDate(), QString::number(r[2].toDouble()), r[3].toString(), r[4]},
                      r[5].toInt(), platform::textOf(r[6]), r[7].toInt() != 0};
        return loaded;
    }

    std::vector<QStringList> list()
    {
        // The cells match listHeaders: a running number from 1, the document number, the name. The
        // ORDER BY matters to the tests, which open documents by row and count on T001 being row
        // 0.
        std::vector<QStringList> rows;
        const platform::Rows found = db_.query("SELECT 编号, 名称 FROM 试验单 ORDER BY 编号");
        for (int i = 0; i < found.size(); ++i)
            rows.push_back({QString::number(i + 1), found.row(i)[0].toString(), found.row(i)[1].toString()});
        return rows;
    }

    common::WriteOutcome remove(const QString& number, const QVariant& version)
    {
        platform::Transaction tx(db_);
        // The header is deleted first because it carries the version. The lines have none, so they
        // may go only once this check has passed; a refused delete leaves them in place.
        if (db_.exec("DELETE FROM 试验单 WHERE 编号 = ? AND 版本 = ?", {number, version}).numRowsAffected() != 1)
            return common::WriteOutcome::refused({common::kStaleDocument, {}, 0, true});
        db_.exec("DELETE FROM 试验单明细 WHERE 编号 = ?", {number});
        tx.commit();
        return common::WriteOutcome::done();
    }

private:
    platform::Db& db_;
};

using Field = common::HeaderField<Trial>;
using common::FieldAccess;
using common::FieldKind;

// Ties the widgets to the members of Trial. The .member text is the key for setText(), setDate()
// and focus(), and also the field name in a Refusal: "name" from checkEntry() leads the focus to
// Txt1. The tests find the widgets by objectName, so renaming either kind of name breaks code
// elsewhere.
const std::vector<Field> kTrialHeader = {
    {{.objectName = "Txt0", .caption = "编号：", .member = "number", .access = FieldAccess::ReadOnly}, &Trial::number},
    {{.objectName = "Txt1", .caption = "名称：", .member = "name", .column = 1}, &Trial::name},
    {{.objectName = "TxtRq", .caption = "日期：", .kind = FieldKind::Date, .member = "date", .row = 1}, &Trial::date},
    {{.objectName = "Cmb0", .caption = "数量：", .kind = FieldKind::List, .member = "quantity", .items = {"1", "2"},
      .row = 1, .column = 1},
     &Trial::quantity},
    {{.objectName = "Txt4", .caption = "制单人：", .member = "maker", .access = FieldAccess::Picked, .button = "CmdMaker",
      .row = 2},
     &Trial::maker},
};

// Written into new documents by startDocument() and compared with the stored maker in
// loadDocument(), so it plays the part of the user at work.
const QString kMaker = QStringLiteral("张三");

// The tiny document window: its fields, its store, nothing else.
class TrialWindow : public common::DocumentWindow {
public:
    TrialWindow(platform::Db& db, platform::Prompter& prompter)
        : DocumentWindow(prompter, declaration()), store_(db), header_(kTrialHeader, this)
    {
        auto* panel = new QWidget;
        panel->setObjectName("Picture10");
        auto* layout = new QVBoxLayout(panel);
        layout->addWidget(stateLabel());
        layout->addLayout(header_.layout());
        layout->addWidget(reviewPanel());
        auto* conditions = new QWidget;
        // The button sits among the list conditions, so it is at hand while the list covers the
        // document. It leaves the list without opening a row.
        auto* close = new QPushButton("×", conditions);
        close->setObjectName("VsNetBut1");
        connect(close, &QPushButton::clicked, this, [this] { hideList(); });
        setListConditions(conditions);
        install(panel);
    }

    // Static because the constructor calls it for the base class, before the members of this
    // window exist.
    static common::DocumentDeclaration declaration()
    {
        common::DocumentDeclaration d;
        d.name = "试验单";
        d.caption = "试验单";
        using C = DocumentCommand;
        d.toolbar = common::standardToolbar({C::Find, C::Add, C::Delete, C::Save, C::Print, C::Reset, C::Exit});
        d.resultsCaption = "查询结果";
        d.listHeaders = {"序号", "编号", "名称"};
        d.listWidths = {600, 1500, 1500};
        d.printOffer = kPrintOffer;
        return d;
    }

    // Numbers passed to printDocument(), in order; nothing is really printed, so a test can
    // compare and clear them.
    QStringList printed;

protected:
    void clearDocument() override { header_.clear(); }
    // A new document starts with a valid date and a maker but no name, so checkEntry() refuses it
    // until a name is typed. The fixed date keeps the runs repeatable.
    void startDocument() override
    {
        header_.setText("maker", kMaker);
        header_.setDate("date", QDate(2024, 5, 31));
    }
    void findDocuments() override { showFound(store_.list()); }
    std::optional<common::ShownDocument> loadDocument(const QString& number) override
    {
        const auto loaded = store_.load(number);
        // The user is told here, and the empty result tells the frame that there is nothing to
        // show; the list then stays open.
        if (!loaded) {
            prompter().tell(common::kStaleDocument);
            return std::nullopt;
        }
        header_.fill(loaded->trial);
        common::ShownDocument shown;
        // T001, made by kMaker at level 0, gives true and true. T002, by another maker at level 1,
        // gives false and false, and the tests then see 删除, 保存 and 打印 disabled.
        shown.rights = {loaded->trial.maker == kMaker, loaded->level == 0, loaded->settled ? "已结算" : "未结算"};
        shown.review = {loaded->level, loaded->reviewState, {}, {}, {}};
        // Handed to the frame here, it comes back through shownVersion() on a save and as the
        // argument of deleteDocument(), so both act on the version the user saw.
        shown.version = loaded->trial.version;
        return shown;
    }
    std::optional<Refusal> checkEntry() override { return TrialStore::checkEntry(onScreen()); }
    SaveOutcome saveDocument(const Answers& answers) override { return store_.save(onScreen(), answers); }
    common::WriteOutcome deleteDocument(const QString& number, const QVariant& version) override
    {
        return store_.remove(number, version);
    }
    void printDocument(const QString& number) override { printed << number; }
    void focusProblem(const Refusal& refusal) override { header_.focus(refusal.field); }

private:
    Trial onScreen() const
    {
        Trial t;
        header_.read(t);
        // Number and version come from the frame and not from the fields. This line replaces what
        // read() took from Txt0, so it has to follow it.
        t.number = shownNumber();
        t.version = shownVersion();
        return t;
    }

    TrialStore store_;
    common::HeaderFields<Trial> header_;
};

// Finds a widget by type and object name. A missing one ends the whole run through qFatal(), so
// callers use the result without a null check.
template <typename T = QWidget>
T* child(QWidget& window, const char* name)
{
    T* widget = window.findChild<T*>(QString::fromUtf8(name));
    if (!widget)
        qFatal("no %s", name);
    return widget;
}

// Clicks a toolbar button with the mouse, as the user does.
void click(QWidget& window, const char* caption)
{
    // Lets waiting layout and state changes take effect, so that the click lands on the button
    // where it now is.
    QCoreApplication::processEvents();
    auto* bar = child<QToolBar>(window, "Toolbar1");
    // The actions carry their caption as object name, which is why the visible text is enough to
    // find them.
    QAction* action = bar->findChild<QAction*>(QString::fromUtf8(caption));
    QTest::mouseClick(bar->widgetForAction(action), Qt::LeftButton);
}

// The captions of the enabled switched buttons, in toolbar order.
QString enabledButtons(QWidget& window)
{
    QStringList on;
    // Buttons outside these five, such as 重置, are passed over, so the expected strings need not
    // mention them.
    for (QAction* action : child<QToolBar>(window, "Toolbar1")->actions())
        if (action->isEnabled() && QStringList({"查找", "添加", "删除", "保存", "打印"}).contains(action->text()))
            on << action->text();
    return on.join(' ');
}

void typeInto(QWidget& window, const char* name, const QString& text)
{
    QLineEdit* edit = window.findChild<QLineEdit*>(QString::fromUtf8(name));
    // A combo box has no QLineEdit under its own name, so its inner editor is used. The box
    // therefore has to be editable.
    if (!edit)
        edit = child<QComboBox>(window, name)->lineEdit();
    // The old text is removed with its own key press, because keyClicks() with an empty text sends
    // nothing. The row with no name relies on this to leave the field empty.
    edit->selectAll();
    QTest::keyClick(edit, Qt::Key_Delete);
    QTest::keyClicks(edit, text);
}

void doubleClickListRow(QWidget& window, int row)
{
    QCoreApplication::processEvents();   // the list just shown takes its size
    auto* list = child<QTableWidget>(window, "MSF");
    // The rectangle is in viewport coordinates, so the clicks go to the viewport and not to the
    // table itself.
    const QRect cell = list->visualItemRect(list->item(row, 1));
    // A user's double click starts with a click of its own.
    QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, cell.center());
    QTest::mouseDClick(list->viewport(), Qt::LeftButton, {}, cell.center());
}

// Writes straight to the table and bypasses save(), so a test can choose any maker, level and
// review state. The row has quantity 5 and version 1, and no line in 试验单明细.
void addTrial(platform::Db& db, const QString& number, const QString& name, const QString& maker, int level,
              const QString& reviewState)
{
    db.exec("INSERT INTO 试验单(编号, 名称, 日期, 数量, 制单人, 级别, 审核状态, 结算, 版本) "
            "VALUES (?, ?, '2024-05-01', 5, ?, ?, ?, 0, 1)",
            {number, name, maker, level, reviewState});
}

// Answers a script written as "ask:<text>=yes|no" and "inform:<text>".
void script(ScriptedPrompter& prompter, const QStringList& steps)
{
    for (const QString& step : steps) {
        // Cuts at the first colon only, so later ones stay in the text. "ask:是否记入备注？=yes" becomes
        // the question 是否记入备注？ with the answer Yes; an ending other than "yes" counts as No. A
        // question must not contain "=" itself, since the text is cut there.
        const QString body = step.section(':', 1);
        if (step.startsWith("ask:"))
            prompter.expectAsk(body.section('=', 0, 0), body.section('=', 1) == "yes");
        else
            prompter.expectInform(body);
    }
}

} // namespace

class DocumentFrameTest : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void saveProtocol_data();
    void saveProtocol();
    void listShowWalkAndRights();
    void closingTheListGoesBackToTheDocument();
    void deleteAndSaveCarryTheShownVersion();
    void leavingAsksOnlyWithUnsavedChanges_data();
    void leavingAsksOnlyWithUnsavedChanges();
    void resetAsksOnlyWithUnsavedChanges_data();
    void resetAsksOnlyWithUnsavedChanges();
    void headerFieldsFillReadAndFocus();
    void paymentRules_data();
    void paymentRules();
    void bankPicker();
};

void DocumentFrameTest::saveProtocol_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("date");
    QTest::addColumn<QString>("quantity");
    QTest::addColumn<QStringList>("steps");      // what the user is asked and told, in order
    QTest::addColumn<QString>("stored");         // 试验单 and its lines afterwards
    QTest::addColumn<QString>("focus");          // the field with the focus; empty: not checked
    QTest::addColumn<QString>("buttons");        // enabled afterwards

    const QString ask = "ask:" + kAskLarge;
    const QString remark = "ask:" + kAskRemark;
    QTest::newRow("refused, the field gets the focus")
        << "" << "2024-05-31" << "5" << QStringList{"inform:" + kNameMissing} << "0/0" << "Txt1" << "保存";
    // There is no month 13, so the text gives an invalid date and checkEntry() names "date".
    QTest::newRow("bad date names the date")
        << "a" << "2024-13-01" << "5" << QStringList{"inform:" + kDateBad} << "0/0" << "TxtRq" << "保存";
    QTest::newRow("no question: saved, print offered")
        << "a" << "2024-05-31" << "5" << QStringList{"ask:" + kPrintOffer + "=yes"} << "1/1" << "" << "查找 添加 打印";
    // 500 is over 100 and the name starts with "old", so both questions come. It is below 1000, so
    // the document takes effect at once and printing is offered.
    QTest::newRow("all yes: saved, notices after the commit")
        << "old" << "2024-05-31" << "500" << QStringList{ask + "=yes", remark + "=yes", "inform:" + kRemarked,
                                                           "ask:" + kPrintOffer + "=no"}
        << "1/1" << "" << "查找 添加 打印";
    // The name would call for the remark question too, but it is not put once the first answer has
    // ended the save.
    QTest::newRow("a no that dooms the save stops the questions")
        << "old" << "2024-05-31" << "500" << QStringList{ask + "=no", "inform:" + kLargeDeclined} << "0/0" << ""
        << "保存";
    QTest::newRow("a no that does not doom it saves")
        << "old" << "2024-05-31" << "500" << QStringList{ask + "=yes", remark + "=no", "ask:" + kPrintOffer + "=no"}
        << "1/1" << "" << "查找 添加 打印";
    QTest::newRow("waiting for review: no print offer, no print")
        << "a" << "2024-05-31" << "5000" << QStringList{ask + "=yes", "inform:" + common::kSavedAwaitingReview} << "1/1"
        << "" << "查找 添加";
    // The quantity breaks the CHECK when the header is inserted, after the line is already in. The
    // expected "0/0" shows that the line was rolled back as well.
    QTest::newRow("failed: nothing stored, a plain message")
        << "a" << "2024-05-31" << "2000000" << QStringList{ask + "=yes", "inform:" + common::kWriteFailed} << "0/0"
        << "" << "保存";
}

void DocumentFrameTest::saveProtocol()
{
    QFETCH(QString, name);
    QFETCH(QString, date);
    QFETCH(QString, quantity);
    QFETCH(QStringList, steps);
    QFETCH(QString, stored);
    QFETCH(QString, focus);
    QFETCH(QString, buttons);
    TestDb t;
    TrialStore::createTables(t.db());
    ScriptedPrompter prompter;
    TrialWindow window(t.db(), prompter);
    window.show();
    // Without an active window there is no focus widget, and the focus check below would fail.
    QVERIFY(QTest::qWaitForWindowActive(&window));

    click(window, "添加");
    QCOMPARE(enabledButtons(window), QString("保存"));
    typeInto(window, "Txt1", name);
    typeInto(window, "TxtRq", date);
    typeInto(window, "Cmb0", quantity);
    // The script has to be in place before the click, because the questions come up while the
    // click is being handled.
    script(prompter, steps);
    click(window, "保存");

    QVERIFY2(prompter.done(), qPrintable(prompter.pending() + "\n" + prompter.transcript().join('\n')));
    QCOMPARE(t->scalar("SELECT COUNT(*) FROM 试验单").toString() + "/" + t->scalar("SELECT COUNT(*) FROM 试验单明细").toString(),
             stored);
    if (!focus.isEmpty())
        QCOMPARE(QApplication::focusWidget() ? QApplication::focusWidget()->objectName() : QString(), focus);
    QCOMPARE(enabledButtons(window), buttons);
    if (stored == "1/1") {
        QVERIFY(child<QLineEdit>(window, "Txt1")->text().isEmpty());   // emptied for the next one
        const bool offered = steps.contains("ask:" + kPrintOffer + "=yes");
        // T001 because the table was empty: a count of 0 plus one. Only a Yes to the offer prints
        // at this point.
        QCOMPARE(window.printed, offered ? QStringList{"T001"} : QStringList{});
        // Emptied so that the next comparison sees only what the 打印 button itself does.
        window.printed.clear();
        click(window, "打印");   // the one just saved, once it is effective
        QCOMPARE(window.printed, buttons.contains("打印") ? QStringList{"T001"} : QStringList{});
    }
}

// The list shows what the finder found; a double-click shows the document as
// stored, whatever the list cell says; rights and review come from the store.
void DocumentFrameTest::listShowWalkAndRights()
{
    TestDb t;
    TrialStore::createTables(t.db());
    // One document of the user's own that is in effect, and one of another maker that waits for
    // review: the two ends of what loadDocument() can grant.
    addTrial(t.db(), "T001", "mine", kMaker, 0, "");
    addTrial(t.db(), "T002", "theirs", "李四", 1, "未审核");
    ScriptedPrompter prompter;
    TrialWindow window(t.db(), prompter);
    window.show();
    QCOMPARE(enabledButtons(window), QString("查找 添加"));
    QVERIFY(!child(window, "Picture10")->isEnabled());

    click(window, "查找");
    auto* list = child<QTableWidget>(window, "MSF");
    QCOMPARE(list->rowCount(), 2);
    QVERIFY(child(window, "Picture2")->isVisible());
    QVERIFY(!child(window, "Picture10")->isVisible());
    QCOMPARE(enabledButtons(window), QString("查找 添加"));
    list->item(0, 2)->setText("stale text");

    doubleClickListRow(window, 0);
    QVERIFY(child(window, "Picture10")->isVisible());
    QCOMPARE(child<QLineEdit>(window, "Txt1")->text(), QString("mine"));
    QCOMPARE(child<QLineEdit>(window, "TxtRq")->text(), QString("2024-05-01"));
    QCOMPARE(enabledButtons(window), QString("查找 添加 删除 保存 打印"));
    QCOMPARE(child<QLabel>(window, "LabSh")->text(), QString("未结算"));
    QVERIFY(!child(window, "FrmSh")->isVisible());

    // Already on the first row, so stepping back gives a message and the same document stays on
    // screen.
    prompter.expectInform(common::DocumentWindow::kFirstDocument);
    QTest::mouseClick(child<QPushButton>(window, "Command21"), Qt::LeftButton);
    QCOMPARE(child<QLineEdit>(window, "Txt1")->text(), QString("mine"));

    QTest::mouseClick(child<QPushButton>(window, "Command22"), Qt::LeftButton);
    QCOMPARE(child<QLineEdit>(window, "Txt0")->text(), QString("T002"));
    QCOMPARE(enabledButtons(window), QString("查找 添加"));   // another maker's, waiting for review
    QVERIFY(child(window, "FrmSh")->isVisible());
    QCOMPARE(child<QLineEdit>(window, "TxtSh0")->text(), QString("未审核"));

    prompter.expectInform(common::DocumentWindow::kLastDocument);
    QTest::mouseClick(child<QPushButton>(window, "Command22"), Qt::LeftButton);

    // Gone since the search: said so, and the list stays.
    t->exec("DELETE FROM 试验单 WHERE 编号 = 'T001'");
    QCoreApplication::processEvents();
    auto* bar2 = child<QToolBar>(window, "Toolbar2");
    // Goes back to the earlier results without searching again, so row 0 still lists T001 although
    // it has just been deleted.
    QTest::mouseClick(bar2->widgetForAction(bar2->findChild<QAction*>("查询结果")), Qt::LeftButton);
    QVERIFY(child(window, "Picture2")->isVisible());
    prompter.expectInform(common::kStaleDocument);
    doubleClickListRow(window, 0);
    QVERIFY(child(window, "Picture2")->isVisible());

    // No question is expected, because nothing was typed since the document was shown.
    click(window, "重置");
    QCOMPARE(list->rowCount(), 0);
    QCOMPARE(enabledButtons(window), QString("查找 添加"));
    QVERIFY(!child(window, "Command21")->isVisible());
    QVERIFY2(prompter.done(), qPrintable(prompter.pending() + "\n" + prompter.transcript().join('\n')));
}

// The list's own close button brings back the shown document under it as
// it was, with its rights.
void DocumentFrameTest::closingTheListGoesBackToTheDocument()
{
    TestDb t;
    TrialStore::createTables(t.db());
    addTrial(t.db(), "T001", "mine", kMaker, 0, "");
    ScriptedPrompter prompter;
    TrialWindow window(t.db(), prompter);
    window.show();
    const auto closeList = [&] {
        QTest::mouseClick(child<QPushButton>(window, "VsNetBut1"), Qt::LeftButton);
        QCoreApplication::processEvents();
    };

    click(window, "查找");
    doubleClickListRow(window, 0);
    click(window, "查找");
    // While the list covers the document, the buttons that would act on it are off.
    QCOMPARE(enabledButtons(window), QString("查找 添加"));
    click(window, "查找");   // a second search keeps what the first one covered
    closeList();
    QVERIFY(child(window, "Picture10")->isVisible());
    QCOMPARE(child<QLineEdit>(window, "Txt1")->text(), QString("mine"));
    QCOMPARE(enabledButtons(window), QString("查找 添加 删除 保存 打印"));
    // Typing after the return must still count as a change, which shows that the document came
    // back open for editing and not just visible.
    typeInto(window, "Txt1", "changed");
    QVERIFY(window.hasUnsavedChanges());
    QVERIFY2(prompter.done(), qPrintable(prompter.pending()));
}

// A document changed elsewhere since it was shown is neither saved over nor
// deleted; shown again, it is.
void DocumentFrameTest::deleteAndSaveCarryTheShownVersion()
{
    TestDb t;
    TrialStore::createTables(t.db());
    addTrial(t.db(), "T001", "mine", kMaker, 0, "");
    ScriptedPrompter prompter;
    TrialWindow window(t.db(), prompter);
    window.show();
    click(window, "查找");
    doubleClickListRow(window, 0);
    // Raises the stored version from 1 to 2 while the window still holds 1.
    t->exec("UPDATE 试验单 SET 名称 = 'elsewhere', 版本 = 版本 + 1");

    typeInto(window, "Txt1", "edited");
    prompter.expectInform(common::kStaleDocument);
    click(window, "保存");
    // The question comes before the version is compared, so the user answers Yes and is refused
    // afterwards.
    prompter.expectAsk("您确认要删除该条记录吗", true).expectInform(common::kStaleDocument);
    click(window, "删除");
    QCOMPARE(t->scalar("SELECT 名称 FROM 试验单").toString(), QString("elsewhere"));

    // Opening the row again loads version 2, so the same delete now matches its row.
    click(window, "查找");
    doubleClickListRow(window, 0);
    prompter.expectAsk("您确认要删除该条记录吗", true);
    click(window, "删除");
    QCOMPARE(t->scalar("SELECT COUNT(*) FROM 试验单").toInt(), 0);
    QCOMPARE(enabledButtons(window), QString("查找 添加"));
    QVERIFY(child<QLineEdit>(window, "Txt1")->text().isEmpty());
    QVERIFY2(prompter.done(), qPrintable(prompter.pending() + "\n" + prompter.transcript().join('\n')));
}

void DocumentFrameTest::leavingAsksOnlyWithUnsavedChanges_data()
{
    QTest::addColumn<bool>("shown");       // a stored document, else a new one
    QTest::addColumn<QString>("typed");    // into 名称; empty: nothing typed
    QTest::addColumn<int>("answer");       // -1: no question, 0: No, 1: Yes
    QTest::addColumn<bool>("closed");

    QTest::newRow("new, untouched") << false << "" << -1 << true;
    QTest::newRow("new, typed, stays") << false << "x" << 0 << false;
    QTest::newRow("new, typed, leaves") << false << "x" << 1 << true;
    QTest::newRow("shown, untouched") << true << "" << -1 << true;
    QTest::newRow("shown, edited, stays") << true << "x" << 0 << false;
}

void DocumentFrameTest::leavingAsksOnlyWithUnsavedChanges()
{
    QFETCH(bool, shown);
    QFETCH(QString, typed);
    QFETCH(int, answer);
    QFETCH(bool, closed);
    TestDb t;
    TrialStore::createTables(t.db());
    addTrial(t.db(), "T001", "mine", kMaker, 0, "");
    ScriptedPrompter prompter;
    TrialWindow window(t.db(), prompter);
    window.show();
    QVERIFY(QTest::qWaitForWindowActive(&window));
    if (shown) {
        click(window, "查找");
        doubleClickListRow(window, 0);
    } else {
        click(window, "添加");
    }
    auto* name = child<QLineEdit>(window, "Txt1");
    name->setFocus();
    if (!typed.isEmpty())
        QTest::keyClicks(name, typed);
    // With -1 nothing is announced, so these rows expect the window to close without a question.
    if (answer >= 0)
        prompter.expectAsk(common::DocumentWindow::kAskDiscard, answer == 1);
    QTest::keyClick(name, Qt::Key_Escape);
    QCOMPARE(window.isVisible(), !closed);
    QVERIFY2(prompter.done(), qPrintable(prompter.pending() + "\n" + prompter.transcript().join('\n')));
    if (!closed) {   // the window's close button asks the same
        // After the No the typed text is still there, so closing asks again; this time Yes lets
        // the window go.
        prompter.expectAsk(common::DocumentWindow::kAskDiscard, true);
        window.close();
        QVERIFY(!window.isVisible());
        QVERIFY(prompter.done());
    }
}

void DocumentFrameTest::resetAsksOnlyWithUnsavedChanges_data()
{
    QTest::addColumn<QString>("typed");
    QTest::addColumn<int>("answer");   // -1: no question
    QTest::newRow("nothing typed: no question") << QString() << -1;
    QTest::newRow("typed, 否: kept") << QString("abc") << 0;
    QTest::newRow("typed, 是: dropped") << QString("abc") << 1;
}

// 重置 drops the entry as Esc does, and asks as Esc does: only when
// something was typed, and in its own words (the window stays open).
void DocumentFrameTest::resetAsksOnlyWithUnsavedChanges()
{
    QFETCH(QString, typed);
    QFETCH(int, answer);
    TestDb t;
    TrialStore::createTables(t.db());
    ScriptedPrompter prompter;
    TrialWindow window(t.db(), prompter);
    window.show();
    QVERIFY(QTest::qWaitForWindowActive(&window));
    click(window, "添加");
    auto* name = child<QLineEdit>(window, "Txt1");
    name->setFocus();
    QTest::keyClicks(name, typed);
    if (answer >= 0)
        prompter.expectAsk(common::DocumentWindow::kAskReset, answer == 1);
    click(window, "重置");
    QVERIFY2(prompter.done(), qPrintable(prompter.pending() + "\n" + prompter.transcript().join('\n')));
    // Only a No keeps the entry and the New state. With nothing typed or a Yes the field is empty
    // and the window is back in Opened.
    const bool kept = answer == 0;
    QCOMPARE(name->text(), kept ? typed : QString());
    QCOMPARE(window.state(), kept ? common::DocumentState::New : common::DocumentState::Opened);
}

void DocumentFrameTest::headerFieldsFillReadAndFocus()
{
    QWidget window;
    common::HeaderFields<Trial> header(kTrialHeader, &window);
    auto* layout = new QVBoxLayout(&window);
    layout->addLayout(header.layout());
    window.show();
    QVERIFY(QTest::qWaitForWindowActive(&window));

    Trial shown{"T009", "name", QDate(2024, 2, 29), "500", "王五", {}};
    header.fill(shown);
    // DTP is the calendar beside TxtRq; filling the header has to set both.
    QCOMPARE(child<QDateEdit>(window, "DTP")->date(), QDate(2024, 2, 29));
    Trial read;
    header.read(read);
    QCOMPARE(QStringList({read.number, read.name, read.date.toString(Qt::ISODate), read.quantity, read.maker}),
             QStringList({"T009", "name", "2024-02-29", "500", "王五"}));

    // What shows nothing (a paste's U+FEFF, a zero-width space) is read as
    // the stores keep it: a field of nothing else reads empty.
    QLineEdit* name = child<QLineEdit>(window, "Txt1");
    pasteInto(name, QString(QChar(0xFEFF)) + QStringLiteral("名称") + QChar(0x200B) + QChar(u' '));
    // All five characters stay in the box: the mark, two letters, the zero-width space and the
    // blank. The cleaning happens in read(), which leaves the two letters.
    QCOMPARE(name->text().size(), 5);
    header.read(read);
    QCOMPARE(read.name, QStringLiteral("名称"));
    pasteInto(name, QString(QChar(0xFEFF)) + QChar(0x200B));
    header.read(read);
    QCOMPARE(read.name, QString());

    // Typed with single digits, read as the date; the calendar writes the text.
    typeInto(window, "TxtRq", "2024-3-5");
    header.read(read);
    QCOMPARE(read.date, QDate(2024, 3, 5));
    child<QDateEdit>(window, "DTP")->setDate(QDate(2024, 4, 1));
    QCOMPARE(child<QLineEdit>(window, "TxtRq")->text(), QString("2024-04-01"));

    // A greyed field hands the focus to its picker button.
    QVERIFY(header.focus("maker"));
    QCOMPARE(QApplication::focusWidget(), child(window, "CmdMaker"));
    QVERIFY(header.focus("quantity"));
    QCOMPARE(QApplication::focusWidget(), child<QComboBox>(window, "Cmb0"));
    // "lines" is not a key in kTrialHeader, so focus() reports that it found no such field.
    QVERIFY(!header.focus("lines"));

    header.clear();
    // The same Trial is used again and still holds the earlier values, so this also shows that
    // read() overwrites them with empty ones.
    header.read(read);
    QVERIFY(read.name.isEmpty() && !read.date.isValid() && read.quantity.isEmpty());
    QCOMPARE(child<QComboBox>(window, "Cmb0")->count(), 2);   // a list keeps its items
}

void DocumentFrameTest::paymentRules_data()
{
    QTest::addColumn<int>("paid");       // index in Cmb2: 0 未付, 1 已付, -1 empty
    QTest::addColumn<int>("way");        // index in CmbFkFs, -1 empty
    QTest::addColumn<QString>("open");   // enabled: w(ay) b(ank, account and picker)

    QTest::newRow("new document") << -1 << -1 << "wb";
    // A way of paying is set, yet all is closed: being unpaid outweighs the way.
    QTest::newRow("unpaid") << 0 << 1 << "";
    // Cash needs no bank, but the way itself can still be changed.
    QTest::newRow("paid in cash") << 1 << 0 << "w";
    QTest::newRow("paid by cheque") << 1 << 1 << "wb";
    QTest::newRow("paid online") << 1 << 3 << "wb";
}

void DocumentFrameTest::paymentRules()
{
    QFETCH(int, paid);
    QFETCH(int, way);
    QFETCH(QString, open);
    ScriptedPrompter prompter;
    common::PaymentFields fields(prompter, {});
    fields.show();
    // Chosen in the drop-downs with the arrow keys: down to the last item,
    // then up to the one wanted.
    auto choose = [](QComboBox* box, int index) {
        // As many Down presses as there are items reach the last one from any start, even from an
        // empty box. With four items and index 1, four presses down end at 3 and two up end at 1.
        for (int i = 0; i < box->count(); ++i)
            QTest::keyClick(box, Qt::Key_Down);
        for (int i = box->count() - 1; i > index; --i)
            QTest::keyClick(box, Qt::Key_Up);
    };
    // The way goes first: once 未付 is chosen its box is disabled and would no longer take the keys.
    if (way >= 0)
        choose(child<QComboBox>(fields, "CmbFkFs"), way);
    if (paid >= 0)
        choose(child<QComboBox>(fields, "Cmb2"), paid);
    QString got;
    if (child(fields, "CmbFkFs")->isEnabled())
        got += 'w';
    const bool bank = child(fields, "TxtBank")->isEnabled();
    // Bank, account and picker button have to open and close together, so one letter can stand for
    // all three.
    QCOMPARE(child(fields, "TxtBankNo")->isEnabled(), bank);
    QCOMPARE(child(fields, "CmdFind")->isEnabled(), bank);
    if (bank)
        got += 'b';
    QCOMPARE(got, open);

    // A stored payment shows under the same rules.
    fields.clear();
    fields.setPayment({common::kUnpaidFlag, "支票", "工行", "001"});
    QVERIFY(!child(fields, "TxtBank")->isEnabled());
    // Disabling a field does not empty it: the account of an unpaid document is still returned and
    // so is not lost on a save.
    QCOMPARE(fields.payment().bankAccount, QString("001"));
}

void DocumentFrameTest::bankPicker()
{
    ScriptedPrompter prompter;
    // The picker hands back bank and account as an optional pair. Its button can be clicked
    // straight away, because the bank fields are open while nothing is chosen.
    common::PaymentFields fields(prompter, [](QWidget&) { return std::make_optional(std::make_pair(QString("工行"), QString("622"))); });
    fields.show();
    QTest::mouseClick(child<QPushButton>(fields, "CmdFind"), Qt::LeftButton);
    QCOMPARE(fields.payment().bank + "/" + fields.payment().bankAccount, QString("工行/622"));

    // Without a picker function the button still works, but answers with a message.
    common::PaymentFields without(prompter, {});
    without.show();
    prompter.expectInform(app::WindowRegistry::kNotAvailable);
    QTest::mouseClick(child<QPushButton>(without, "CmdFind"), Qt::LeftButton);
    QVERIFY2(prompter.done(), qPrintable(prompter.pending()));
}

// The moc output is included last because it needs the complete class defined above it.
QUARROW_TEST(DocumentFrameTest)
#include "document_frame_test.moc"
