#pragma once

// What the 出库 and 退库 window tests set up alike: 一号工地 with one
// department, stage and picker, the stores, a storekeeper, and the window
// as the program registers it, shown offscreen.

#include "common/session.h"
#include "materials/material_windows.h"
#include "platform/db/db.h"
#include "scripted_prompter.h"
#include "test_db.h"
#include "ui/window_registry.h"

#include <QCoreApplication>
#include <QHeaderView>
#include <QList>
#include <QTableWidget>
#include <QTest>
#include <functional>
#include <memory>

namespace material_window_fixture {

// 一号工地 (工地编号 1) with the department, the stage and the picker 王五,
// and the stores 一号库 up to the count given (at most two).
inline void addSite(platform::Db& db, const char* department, const char* stage, int stores = 2)
{
    db.exec("INSERT INTO 工地名称(工地编号, 工地名称) VALUES (1, '一号工地')");
    db.exec("INSERT INTO 承包商(工地编号, 承包商编号, 承包商名称) VALUES (1, 1, ?)", {QString::fromUtf8(department)});
    db.exec("INSERT INTO 工程进度表(工地编号, 进度编号, 进度标志) VALUES (1, 1, ?)", {QString::fromUtf8(stage)});
    db.exec("INSERT INTO 提货人(工地编号, 承包商编号, 提货人编号, 提货人姓名) VALUES (1, 1, 1, '王五')");
    db.exec(stores == 1 ? "INSERT INTO 库房信息表(编号, 名称) VALUES (1, '一号库')"
                        : "INSERT INTO 库房信息表(编号, 名称) VALUES (1, '一号库'), (2, '二号库')");
}

// Stock rows: VALUES tuples of (编号, 类别, 类别2, 品名, 规格, 单位, 库房编号,
// 数量, 金额, 单位平均价格).
inline void addStockRows(platform::Db& db, const char* rows)
{
    db.exec(QStringLiteral("INSERT INTO 材料规格表(编号, 类别, 类别2, 品名, 规格, 单位, 库房编号, 数量, 金额, 单位平均价格) VALUES ") +
            QString::fromUtf8(rows));
}

// 张三 of 一号工地 with every function, over the stores given.
inline common::Session storekeeper(QList<int> stores = {1, 2})
{
    common::Session session;
    session.personId = "000001";
    session.personName = "张三";
    session.sites = {"一号工地"};
    session.stores = std::move(stores);
    session.functionList = QString(200, u'1');
    return session;
}

// The window as the program registers it, over a fresh database the
// fill sets up first.
template <class W>
struct RegisteredWindow {
    RegisteredWindow(const std::function<void(platform::Db&)>& fill, common::Session user)
        : session(std::move(user))
    {
        fill(t.db());
        materials::registerMaterialWindows(registry);
        window.reset(qobject_cast<W*>(registry.create(W::kName, context)));
        window->show();
        if (!QTest::qWaitForWindowExposed(window.get()))
            qWarning("window not shown");
    }

    TestDb t;
    common::Session session;
    ScriptedPrompter prompter;
    app::WindowRegistry registry;
    app::WindowContext context{session, t.db(), prompter, nullptr};
    std::unique_ptr<W> window;
};

inline void doubleClickRow(QTableWidget* list, int row)
{
    const QPoint at = list->visualRect(list->model()->index(row, 1)).center();
    QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, at);
    QTest::mouseDClick(list->viewport(), Qt::LeftButton, {}, at);
    QCoreApplication::processEvents();
}

// A click on a grid's column header, as the user sorts by it.
inline void clickHeader(QTableWidget* grid, int column)
{
    QHeaderView* header = grid->horizontalHeader();
    const QPoint at(header->sectionViewportPosition(column) + header->sectionSize(column) / 2, header->height() / 2);
    QTest::mouseClick(header->viewport(), Qt::LeftButton, {}, at);
    QCoreApplication::processEvents();
}

// The grid row whose cell in `column` reads `text`; -1 when none.
inline int rowWith(const QTableWidget* grid, int column, const QString& text)
{
    for (int r = 0; r < grid->rowCount(); ++r)
        if (const QTableWidgetItem* item = grid->item(r, column); item && item->text() == text)
            return r;
    return -1;
}

} // namespace material_window_fixture
