/*
 * Drives the calendar dialog, the date picker and the symbol panel through their child widgets,
 * found by object name. The date tests follow a day from the click, through the dialog's stored
 * answer, into the caller's line edit as yyyy-MM-dd text. The symbol tests check the fixed list
 * against the buttons, then let clicks travel by signal into a line edit. Tests that change the
 * process-wide default locale set it back to C at their end.
 */
#include "ui/date_dialog.h"
#include "ui/symbol_dialog.h"
#include "ui/widgets.h"

#include "test_registry.h"

#include <QCalendarWidget>
#include <QDateEdit>
#include <QLineEdit>
#include <QSet>
#include <QTest>
#include <QToolButton>
#include <memory>

using common::DateDialog;
using common::SymbolDialog;

class SmallDialogsTest : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void calendarOpensOnTodayAndAClickAnswers();
    void noClickEmptiesTheCallersBox();
    void escapeDoesNotCloseTheCalendar();
    void datesReadTheSameWhateverTheLocale_data();
    void datesReadTheSameWhateverTheLocale();
    void panelHoldsTheHundredSymbols();
    void symbolsAreAddedAtTheEnd();
};

void SmallDialogsTest::calendarOpensOnTodayAndAClickAnswers()
{
    // Under the Chinese locale the box must still receive 2016-02-01, not the 2016/2/1 style it
    // starts with.
    QLocale::setDefault(QLocale(QLocale::Chinese, QLocale::China));
    const QDate today(2016, 3, 15);
    DateDialog dialog(today);
    auto* calendar = dialog.findChild<QCalendarWidget*>("MonthView1");
    QCOMPARE(calendar->selectedDate(), today);
    dialog.show();

    // The signal is emitted directly instead of aiming a mouse click at a day cell. The click
    // alone must accept, hide the dialog and record the day.
    Q_EMIT calendar->clicked(QDate(2016, 2, 1));
    QCOMPARE(dialog.result(), int(QDialog::Accepted));
    QVERIFY(!dialog.isVisible());
    QCOMPARE(dialog.clickedDate(), std::optional<QDate>(QDate(2016, 2, 1)));
    QLineEdit box("2016/1/1");
    dialog.catchDate(box);
    QCOMPARE(box.text(), QString("2016-02-01"));
    QLocale::setDefault(QLocale::c());
}

void SmallDialogsTest::noClickEmptiesTheCallersBox()
{
    // The selected day is not an answer: with no click, catchDate clears even a box that already
    // held a date.
    DateDialog dialog(QDate(2016, 3, 15));
    QLineEdit box("2016-01-01");
    dialog.catchDate(box);
    QCOMPARE(box.text(), QString());
}

void SmallDialogsTest::escapeDoesNotCloseTheCalendar()
{
    DateDialog dialog(QDate(2016, 3, 15));
    dialog.show();
    // QDialog by default rejects and hides on Escape, so the dialog has to override that for this
    // to hold.
    QTest::keyClick(&dialog, Qt::Key_Escape);
    QVERIFY(dialog.isVisible());
    QVERIFY(!dialog.clickedDate());
}

void SmallDialogsTest::datesReadTheSameWhateverTheLocale_data()
{
    QTest::addColumn<QLocale>("locale");
    QTest::newRow("Chinese: year first, no leading zeros") << QLocale(QLocale::Chinese, QLocale::China);
    QTest::newRow("American: month first, two-digit year") << QLocale(QLocale::English, QLocale::UnitedStates);
    QTest::newRow("German: day first, dots") << QLocale(QLocale::German, QLocale::Germany);
}

void SmallDialogsTest::datesReadTheSameWhateverTheLocale()
{
    QFETCH(QLocale, locale);
    QLocale::setDefault(locale);
    const QDate day(2016, 2, 1);
    QCOMPARE(DateDialog::shortDateText(day), QString("2016-02-01"));
    // The picker is made without a parent, so the unique_ptr owns it.
    std::unique_ptr<QDateEdit> picker(common::makeDatePicker("DTP"));
    picker->setDate(day);
    QCOMPARE(picker->text(), QString("2016-02-01"));
    QLocale::setDefault(QLocale::c());
}

void SmallDialogsTest::panelHoldsTheHundredSymbols()
{
    SymbolDialog dialog;
    const QStringList symbols = SymbolDialog::symbols();
    QCOMPARE(symbols.size(), 100);
    // A set drops duplicates, so a size of 100 proves that no symbol occurs twice.
    QCOMPARE(QSet<QString>(symbols.begin(), symbols.end()).size(), 100);
    QCOMPARE(symbols.first(), QString("㈠"));
    // Ten symbols make a row, so index 50 starts row 6 and index 60 row 7. Both are compared by
    // code point because they look like other characters.
    QCOMPARE(symbols.at(50), QString(QChar(0xFA0C)));   // row 6: the compatibility ideograph
    QCOMPARE(symbols.at(60), QString(QChar(0x0431)));   // row 7: Cyrillic small be
    QCOMPARE(symbols.last(), QString("※"));
    for (int i = 0; i < 100; ++i)
        QCOMPARE(dialog.findChild<QToolButton*>(QString("Cmd%1").arg(i))->text(), symbols.at(i));
}

void SmallDialogsTest::symbolsAreAddedAtTheEnd()
{
    SymbolDialog dialog;
    QLineEdit spec("Φ12");
    // With the cursor in front of the text, insertion at the cursor would give ㎡㎡Φ12; the symbol
    // must go to the end instead.
    spec.setCursorPosition(0);
    connect(&dialog, &SymbolDialog::symbolClicked, &spec,
            [&spec](const QString& symbol) { SymbolDialog::appendSymbol(spec, symbol); });
    auto* squareMetre = dialog.findChild<QToolButton*>("Cmd67");
    squareMetre->click();
    squareMetre->click();
    QCOMPARE(spec.text(), QString("Φ12㎡㎡"));

    spec.clear();
    dialog.findChild<QToolButton*>("Cmd10")->click();
    QCOMPARE(spec.text(), QString("①"));
}

QUARROW_TEST(SmallDialogsTest)
#include "small_dialogs_test.moc"
