/*
 * Checks that a date field's text box and its calendar picker stay in step, and that calendars and
 * message boxes speak to the user in Chinese. DatedHeader shows one date field in an active
 * window; the tests write on one side, by code, keys or mouse, and read the other. The box holds
 * the text that counts: the picker follows it without rewriting it, and writes to it when the user
 * steps or picks a date. An empty box means a blank picker, which starts from today once used.
 */
#include "platform/chinese_locale.h"
#include "platform/widget_prompter.h"
#include "ui/header_fields.h"
#include "ui/widgets.h"
#include "test_registry.h"

#include <QApplication>
#include <QCalendarWidget>
#include <QDateEdit>
#include <QLineEdit>
#include <QMessageBox>
#include <QTableView>
#include <QTest>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>

namespace {

// The least a header field can bind to: one date.
struct DatedEntry {
    QDate day;
};

// A document header with one date field and its calendar, shown as a
// window shows it.
struct DatedHeader {
    DatedHeader()
        : header({{{.objectName = "TxtRq", .caption = "日期：", .kind = common::FieldKind::Date, .member = "day"},
                   &DatedEntry::day}})
    {
        auto* layout = new QVBoxLayout(&window);
        layout->addLayout(header.layout());
        window.resize(360, 80);
        window.show();
        // Keys and focus need an active window. QVERIFY leaves the constructor when it fails, so
        // box and picker then stay null.
        QVERIFY(QTest::qWaitForWindowActive(&window));
        box = header.textBox("day");
        picker = header.picker("day");
    }

    // What the picker shows: blank when it holds no date.
    QString shown() const { return picker->text().trimmed(); }

    // By its arrow, at the picker's right end.
    void openCalendar()
    {
        // Six pixels in from the right edge falls on the arrow. A click elsewhere would go to the
        // date text and open nothing.
        QTest::mouseClick(picker, Qt::LeftButton, {}, QPoint(picker->width() - 6, picker->height() / 2));
        QTRY_VERIFY(picker->calendarWidget()->isVisible());
    }

    // Declared before the header, so it is built before it and destroyed after it.
    QWidget window;
    common::HeaderFields<DatedEntry> header;
    QLineEdit* box = nullptr;
    QDateEdit* picker = nullptr;
};

// The same year-month-day form that the box holds, so the two can be compared as text.
QString todayAsIso()
{
    return QDate::currentDate().toString(Qt::ISODate);
}

} // namespace

class DatePickerTest : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void pickerShowsTheDateOfItsBox_data();
    void pickerShowsTheDateOfItsBox();
    void stepGoesOnFromTheBoxDate();
    void blankPickerStartsAtToday();
    void calendarsSpeakChineseUnderAnyLocale();
    void messageBoxesCarryTheProgramsTitle_data();
    void messageBoxesCarryTheProgramsTitle();
};

void DatePickerTest::pickerShowsTheDateOfItsBox_data()
{
    // The column how chooses the way the date gets into the box, text is what is put there and
    // shown is what the picker must then display.
    QTest::addColumn<QString>("how");
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("shown");

    QTest::newRow("filled by the window") << "fill" << "2026-12-17" << "2026-12-17";
    QTest::newRow("written into the box directly") << "box" << "2026-12-17" << "2026-12-17";
    // Typed without leading zeros: the picker understands it and shows 2026-01-05, while the box
    // keeps 2026-1-5.
    QTest::newRow("typed by the user") << "typed" << "2026-1-5" << "2026-01-05";
    QTest::newRow("disabled picker") << "disabled" << "2026-12-17" << "2026-12-17";
    QTest::newRow("emptied box") << "box" << "" << "";
}

void DatePickerTest::pickerShowsTheDateOfItsBox()
{
    QFETCH(QString, how);
    QFETCH(QString, text);
    QFETCH(QString, shown);
    DatedHeader h;
    QCOMPARE(h.shown(), QString());   // nothing in the box, nothing in the picker (no 2000-01-01)
    // Gives the picker an earlier date first, so one that stopped following would still show
    // 2025-03-04 and fail, also in the row that empties the box.
    h.header.setText("day", "2025-03-04");
    QCOMPARE(h.shown(), QStringLiteral("2025-03-04"));

    if (how == "fill") {
        h.header.fill(DatedEntry{QDate::fromString(text, Qt::ISODate)});
    } else if (how == "typed") {
        h.box->setFocus();
        // Selected so that the typing replaces the earlier date instead of being added to it.
        h.box->selectAll();
        QTest::keyClicks(h.box, text);
    } else {
        // Both remaining ways write the box directly; for "disabled" the picker is switched off
        // first and must follow all the same.
        h.picker->setEnabled(how != "disabled");
        h.box->setText(text);
    }
    QCOMPARE(h.shown(), shown);
    QCOMPARE(h.box->text(), text);   // following never writes the box back
}

void DatePickerTest::stepGoesOnFromTheBoxDate()
{
    DatedHeader h;
    h.box->setText("2026-12-17");
    // Up on the year, tabbed into.
    h.picker->setFocus(Qt::TabFocusReason);
    // Set after the focus, because a date edit entered by Tab chooses a section itself.
    h.picker->setCurrentSection(QDateTimeEdit::YearSection);
    QTest::keyClick(h.picker, Qt::Key_Up);
    // Stepping writes back to the box, starting from the box's date: 2026 becomes 2027 and month
    // and day stay.
    QCOMPARE(h.box->text(), QStringLiteral("2027-12-17"));
    QCOMPARE(h.shown(), QStringLiteral("2027-12-17"));
}

// Three cases, each in its own block, so that one window is gone before the next has to become
// active.
void DatePickerTest::blankPickerStartsAtToday()
{
    {
        DatedHeader h;
        h.picker->setFocus();
        QTest::keyClick(h.picker, Qt::Key_Up);
        // The first step on a blank picker gives today itself, not the day or year after.
        QCOMPARE(h.box->text(), todayAsIso());
    }
    {
        DatedHeader h;
        h.openCalendar();
        const QDate today = QDate::currentDate();
        QCOMPARE(h.picker->calendarWidget()->yearShown(), today.year());
        QCOMPARE(h.picker->calendarWidget()->monthShown(), today.month());
        QCOMPARE(h.box->text(), QString());   // opening alone picks nothing
        // The key goes to the table inside the calendar, which is the part that handles keys.
        // Return takes the day it stands on, here today.
        QTest::keyClick(h.picker->calendarWidget()->findChild<QTableView*>(), Qt::Key_Return);
        QTRY_VERIFY(!h.picker->calendarWidget()->isVisible());
        QCOMPARE(h.box->text(), todayAsIso());
        QCOMPARE(h.shown(), todayAsIso());
    }
    {
        // Closed without a choice: still blank, the box still empty.
        DatedHeader h;
        h.openCalendar();
        QTest::keyClick(h.picker->calendarWidget()->findChild<QTableView*>(), Qt::Key_Escape);
        QTRY_VERIFY(!h.picker->calendarWidget()->isVisible());
        QCOMPARE(h.box->text(), QString());
        QCOMPARE(h.shown(), QString());
    }
}

// A machine under C.UTF-8 shows the program's calendars as its users read
// them once start-up has set the locale.
void DatePickerTest::calendarsSpeakChineseUnderAnyLocale()
{
    // Puts the process under the C locale first, so that Chinese names can come only from the call
    // below.
    QLocale::setDefault(QLocale::c());
    // Must run before the widgets are made, as they take the default locale when constructed.
    platform::useChineseLocale();
    DatedHeader h;
    h.box->setText("2026-12-17");
    h.openCalendar();
    // The name Qt itself gives the month button inside its calendar.
    auto* month = h.picker->calendarWidget()->findChild<QToolButton*>("qt_calendar_monthbutton");
    QVERIFY(month);
    QCOMPARE(month->text(), QLocale(QLocale::Chinese, QLocale::China).standaloneMonthName(12));
    // Also catches locale data that answers in English, where the comparison above would hold with
    // the same English name on both sides.
    QVERIFY2(!month->text().contains("December"), qPrintable(month->text()));
    QCOMPARE(QLocale().toString(QDate(2026, 12, 17), QStringLiteral("dddd")), QStringLiteral("星期四"));
    QTest::keyClick(h.picker->calendarWidget()->findChild<QTableView*>(), Qt::Key_Escape);
}

void DatePickerTest::messageBoxesCarryTheProgramsTitle_data()
{
    // The title handed to inform() and the one the box must carry. An empty title and the
    // application's own name both become the program's prompt title; a title with a meaning of its
    // own passes unchanged.
    QTest::addColumn<QString>("title");
    QTest::addColumn<QString>("shown");

    QTest::newRow("no title") << QString() << QStringLiteral("Velkan提示");
    QTest::newRow("the program's name") << QGuiApplication::applicationDisplayName() << QStringLiteral("Velkan提示");
    QTest::newRow("a title of its own") << QStringLiteral("警告") << QStringLiteral("警告");
}

void DatePickerTest::messageBoxesCarryTheProgramsTitle()
{
    QFETCH(QString, title);
    QFETCH(QString, shown);
    QWidget window;
    window.show();
    QVERIFY(QTest::qWaitForWindowActive(&window));
    platform::WidgetPrompter prompter(&window);
    QString seen;
    // The box is modal: read it and press Enter on it once it is up.
    QTimer poll;
    // inform() does not return until its box is closed, so the reading and closing have to come
    // from a timer that runs in the box's own event loop. Ticks before the box is up find no modal
    // widget and do nothing.
    QObject::connect(&poll, &QTimer::timeout, &window, [&] {
        if (auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget())) {
            seen = box->windowTitle();
            QTest::keyClick(box, Qt::Key_Return);
        }
    });
    // Started before inform(), since nothing after that call runs while the box is open.
    poll.start(20);
    prompter.inform(title, QStringLiteral("请选择材料类别！"), platform::MessageIcon::Information);
    // If no message box had come up, seen would still be empty and fail here.
    QCOMPARE(seen, shown);
}

QUARROW_TEST(DatePickerTest)
#include "date_picker_test.moc"
