#pragma once

// What the tests that walk every registered window share: the database
// they open on and the superuser who opens them.

#include "admin/user_records.h"
#include "common/session.h"
#include "platform/db/db.h"

namespace every_window {

// One site that receives without plans, a project, a store with two bulk
// materials in stock and a supplier; the superuser looks after the store.
inline common::Session logInSuperuser(platform::Db& db)
{
    db.exec("INSERT INTO 工程项目表(工程项目编号, 工程项目名称, 完结标志) VALUES ('GC001', '一号工程', 0)");
    db.exec("INSERT INTO 工地名称(工地编号, 工地名称, 材料入库流程, 工程项目编号) "
            "VALUES (1, '一号工地', '不根据采购计划入库', 'GC001')");
    db.exec("INSERT INTO 库房信息表(编号, 名称) VALUES (1, '一号库')");
    db.exec("INSERT INTO 材料规格表(编号, 类别, 类别2, 品名, 规格, 单位, 库房编号, 数量, 单位平均价格, 金额) VALUES "
            "(9001, '大材', '', '钢筋', 'Φ12', '吨', 1, 10, 2.5, 25), "
            "(9002, '大材', '', '水泥', 'P42.5', '吨', 1, 0, 300, 0)");
    db.exec("INSERT INTO 原材料供应商(编号, 类别, 供应商名称, 付款限额) VALUES (1, '大材', '宏达建材', 100000)");
    const QString password = QStringLiteral("口令123");
    const QString personId = admin::createFirstSuperuser(db, password).number;
    db.exec("UPDATE 用户表 SET GdList = '一号工地,', KfList = '1,' WHERE PersonID = ?", {personId});
    const auto granted = admin::CheckLogin(db, personId, password);
    const auto row = admin::GetUserRow(db, personId);
    if (!granted || !row)
        qFatal("the superuser of the fixture cannot log in");
    common::Session session;
    session.personId = row->personId;
    session.personName = row->personName;
    session.groupId = row->groupId;
    session.functionList = granted->functionList;
    session.queryList = granted->queryList;
    session.sites = {QStringLiteral("一号工地")};
    session.stores = common::storeNumbers(row->kfList);
    return session;
}

} // namespace every_window
