#include "platform/widget_prompter.h"

#include "test_registry.h"

#include <QApplication>
#include <QMessageBox>
#include <QTest>
#include <QTimer>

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
};

QUARROW_TEST(WidgetPrompterTest)
#include "widget_prompter_test.moc"
