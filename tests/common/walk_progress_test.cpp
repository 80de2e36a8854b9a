#include "ui/walk_progress.h"

#include "test_registry.h"

#include <QPushButton>
#include <QTest>
#include <QVBoxLayout>

// An import may write what it read under the program's one connection
// while its strip lets 取消 through: no other window may act meanwhile, for
// its save would run inside the import's transaction and go with it.
class WalkProgressTest : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void importHoldsEveryWindowButCancel();
};

void WalkProgressTest::importHoldsEveryWindowButCancel()
{
    QWidget importing;
    importing.resize(600, 400);
    importing.show();
    QWidget other;
    auto* save = new QPushButton("保存", &other);
    (new QVBoxLayout(&other))->addWidget(save);
    other.show();
    QVERIFY(QTest::qWaitForWindowExposed(&other));
    int saves = 0;
    connect(save, &QPushButton::clicked, this, [&] { ++saves; });

    int steps = 0;
    bool otherStayedOpen = false;
    const bool finished = common::readWithProgress(&importing, [&](const common::Progress& progress) {
        for (;; ++steps) {
            if (steps == 1) {
                QTest::mouseClick(save, Qt::LeftButton);
                QTest::keyClick(save, Qt::Key_Space);
                other.close();
                otherStayedOpen = other.isVisible();
            }
            if (steps == 2) {
                auto* strip = importing.findChild<QWidget*>(common::WalkProgress::kName);
                QVERIFY(strip);
                QTest::mouseClick(strip->findChild<QPushButton*>(), Qt::LeftButton);
            }
            common::stepDone(progress, steps, 10);
        }
    });
    QVERIFY(!finished);
    QCOMPARE(steps, 2);
    QCOMPARE(saves, 0);
    QVERIFY(otherStayedOpen);
    // Once it is over, the other window acts again.
    QTest::mouseClick(save, Qt::LeftButton);
    QCOMPARE(saves, 1);
}

QUARROW_TEST(WalkProgressTest)
#include "walk_progress_test.moc"
