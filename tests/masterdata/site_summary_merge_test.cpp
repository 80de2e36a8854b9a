#include "common/session.h"
#include "masterdata/site_summary_window.h"
#include "scripted_prompter.h"
#include "test_db.h"
#include "test_registry.h"
#include "user_input.h"

#include <QAction>
#include <QComboBox>
#include <QLineEdit>
#include <QTableWidget>
#include <QTest>
#include <QToolBar>

using masterdata::SiteSummaryWindow;

namespace {

common::Session summaryKeeper()
{
    common::Session session;
    session.personId = QStringLiteral("000001");
    session.personName = QStringLiteral("李四");
    session.sites = {QStringLiteral("甲工地")};
    return session;
}

void pressSummaryTool(QWidget& window, const char* caption)
{
    auto* bar = window.findChild<QToolBar*>(QStringLiteral("Toolbar1"));
    QTest::mouseClick(bar->widgetForAction(bar->findChild<QAction*>(QString::fromUtf8(caption))), Qt::LeftButton);
}

// The middle of a grid cell as the user sees it, inside a merged run too.
QPoint cellCentre(const QTableWidget& grid, int row, int column)
{
    return {grid.columnViewportPosition(column) + grid.columnWidth(column) / 2,
            grid.rowViewportPosition(row) + grid.rowHeight(row) / 2};
}

QString summaryCell(const QTableWidget& grid, int row, int column)
{
    const QTableWidgetItem* item = grid.item(row, column);
    return item ? item->text() : QString();
}

} // namespace

class SiteSummaryMergeTest : public QObject {
    Q_OBJECT
private Q_SLOTS:
    // Equal neighbouring cells of the first five columns join down the
    // lines; a click or double click in a joined cell still takes the line
    // under the mouse to the site ledger, and a second query merges anew.
    void equalKeyCellsMergeAndStillPickTheirLine()
    {
        TestDb t;
        t->exec("INSERT INTO 材料入库表(编号, 工地名称, 品名, 规格, 单位, 总量, 金额) VALUES "
                "('R1', '甲工地', '钢筋', 'Φ12', '吨', 1, 10), ('R2', '甲工地', '钢筋', 'Φ14', '吨', 2, 20), "
                "('R3', '甲工地', '水泥', 'P42.5', '吨', 3, 30)");
        ScriptedPrompter prompter;
        const common::Session session = summaryKeeper();
        QStringList opened;
        masterdata::SiteSummaryLinks links;
        links.showLedger = [&](QWidget&, const QString& category, const QString& name, const QString& spec,
                               const QString& site) { opened << QStringList{category, name, spec, site}.join(u'|'); };
        SiteSummaryWindow window(t.db(), prompter, session, std::move(links));
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        auto* site = window.findChild<QComboBox*>(QStringLiteral("Cmb0"));
        QTest::mouseClick(site->lineEdit(), Qt::LeftButton);
        typeCommitted(site->lineEdit(), QStringLiteral("甲工地"));
        for (int run = 0; run < 2; ++run) {
            pressSummaryTool(window, "查询");
            auto* grid = window.findChild<QTableWidget*>(QStringLiteral("MSF"));
            QCOMPARE(grid->rowCount(), 2 + 3 + 1);
            QCOMPARE(grid->rowSpan(2, 1), 3);   // one 大材 over the three lines
            QCOMPARE(grid->rowSpan(2, 4), 3);   // one 吨
            QCOMPARE(grid->rowSpan(2, 0), 1);   // the numbers differ
            QCOMPARE(grid->rowSpan(5, 1), 1);   // the totals line joins nothing
            int steel = 2;
            while (summaryCell(*grid, steel, 2) != QStringLiteral("钢筋"))
                ++steel;
            QCOMPARE(grid->rowSpan(steel, 2), 2);
            QCOMPARE(grid->rowSpan(steel, 3), 1);
            QCOMPARE(grid->rowSpan(0, 1), 2);   // the header keeps its own
            QCOMPARE(grid->columnSpan(0, 5), 3);

            // The last line, clicked in the joined 类别 cell, then 明细; the
            // second steel line double clicked in its joined 品名 cell.
            opened.clear();
            QTest::mouseClick(grid->viewport(), Qt::LeftButton, {}, cellCentre(*grid, 4, 1));
            pressSummaryTool(window, "明细");
            const QPoint secondSteel = cellCentre(*grid, steel + 1, 2);
            QTest::mouseClick(grid->viewport(), Qt::LeftButton, {}, secondSteel);   // a double click starts with a click
            QTest::mouseDClick(grid->viewport(), Qt::LeftButton, {}, secondSteel);
            QCOMPARE(opened, (QStringList{QStringList{summaryCell(*grid, 4, 1), summaryCell(*grid, 4, 2),
                                                      summaryCell(*grid, 4, 3), QStringLiteral("甲工地")}
                                              .join(u'|'),
                                          QStringLiteral("大材|钢筋|%1|甲工地").arg(summaryCell(*grid, steel + 1, 3))}));
        }
        QVERIFY2(prompter.done(), qPrintable(prompter.pending()));
    }
};

QUARROW_TEST(SiteSummaryMergeTest)
#include "site_summary_merge_test.moc"
