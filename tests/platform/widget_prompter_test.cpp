#include "platform/widget_prompter.h"

#include "test_registry.h"

#include <QApplication>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMessageBox>
#include <QTest>
#include <QTimer>

namespace {

// A number box as the windows have it: a key that is no digit is dropped
// and told.
class DigitsOnly : public QObject {
public:
    explicit DigitsOnly(platform::Prompter& prompter)
        : prompter_(prompter)
    {
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() != QEvent::KeyPress)
            return QObject::eventFilter(watched, event);
        const QString text = static_cast<QKeyEvent*>(event)->text();
        if (text.isEmpty() || text.at(0).isDigit())
            return false;
        prompter_.tell(QStringLiteral("必须为数字"));
        return true;
    }

private:
    platform::Prompter& prompter_;
};

} // namespace

// The program's own message boxes, as the user gets them.
class WidgetPrompterTest : public QObject {
    Q_OBJECT
private Q_SLOTS:
    // A box of a short message is still wide enough for its whole caption
    // beside the title bar's buttons.
    void shortMessageKeepsItsWholeTitle()
    {
        platform::WidgetPrompter prompter;
        int width = 0;
        int titleWidth = 0;
        QTimer::singleShot(0, [&] {
            auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
            if (!box)
                return;
            width = box->width();
            titleWidth = box->fontMetrics().horizontalAdvance(box->windowTitle());
            box->accept();
        });
        prompter.tell(QStringLiteral("好！"));
        QVERIFY(titleWidth > 0);
        QVERIFY2(width >= titleWidth + 150, qPrintable(QStringLiteral("%1 for a title of %2").arg(width).arg(titleWidth)));
    }

    // "1,000" typed into a number box: the box told of the comma takes the
    // characters typed on while it is up and gives them to the number box
    // once closed, however late they came: the result never depends on the
    // typing speed. They go in as typed, so the letter behind the comma is
    // not refused a second time while the digits around it go in.
    void keysTypedAheadOfAMessageGoWhereTheyWereTyped_data()
    {
        QTest::addColumn<int>("readingMs");
        QTest::addColumn<QString>("typedOn");
        QTest::addColumn<QString>("left");
        QTest::newRow("typed on") << 0 << "000" << "1000";
        QTest::newRow("typed after reading") << 900 << "000" << "1000";
        QTest::newRow("a letter behind") << 0 << "0x0" << "10x0";
    }
    void keysTypedAheadOfAMessageGoWhereTheyWereTyped()
    {
        QFETCH(int, readingMs);
        QFETCH(QString, typedOn);
        QFETCH(QString, left);
        platform::WidgetPrompter prompter;
        QLineEdit box;
        DigitsOnly filter(prompter);
        box.installEventFilter(&filter);
        box.show();
        QApplication::setActiveWindow(&box);
        box.setFocus();
        QVERIFY(QTest::qWaitForWindowActive(&box));
        QTest::keyClick(&box, Qt::Key_1);
        bool told = false;
        QTimer::singleShot(readingMs, [&] {
            auto* message = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
            if (!message)
                return;
            told = message->text() == QStringLiteral("必须为数字");
            QWidget* keys = message->focusWidget() ? message->focusWidget() : message;
            QTest::keyClicks(keys, typedOn);
            QTest::keyClick(keys, Qt::Key_Return);
        });
        QTest::keyClick(&box, Qt::Key_Comma);
        QVERIFY(told);
        QCOMPARE(box.text(), left);
    }
};

QUARROW_TEST(WidgetPrompterTest)
#include "widget_prompter_test.moc"
