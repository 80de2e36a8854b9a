#include "admin/local_db.h"

#include "platform/db/db.h"
#include "platform/prompter.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

namespace admin {

namespace {

const char* const kLocalSchema = R"(
CREATE TABLE 材料规格表 (
    编号 INTEGER PRIMARY KEY,
    类别 VARCHAR(30),
    品名 VARCHAR(80),
    规格 VARCHAR(80),
    数量 DOUBLE PRECISION,
    单位 VARCHAR(30),
    单位平均价格 DOUBLE PRECISION,
    类别2 VARCHAR(50),
    金额 DOUBLE PRECISION,
    库房编号 INTEGER
);
CREATE TABLE 库房信息表 (
    编号 INTEGER PRIMARY KEY,
    名称 VARCHAR(50)
);
)";

} // namespace

bool CreateLocalDatabase(const QString& path, platform::Prompter& prompter)
{
    if (QFile::exists(path))
        return true;
    bool created = false;
    {
        platform::DbTarget target;
        target.sqlitePath = path;
        QDir().mkpath(QFileInfo(path).absolutePath());
        platform::Db local(target);
        if (local.open()) {
            try {
                platform::Transaction tx(local);
                local.execScript(QString::fromUtf8(kLocalSchema));
                tx.commit();
                created = true;
            } catch (const platform::DbError&) {
            }
        }
    }
    if (!created) {
        QFile::remove(path);
        prompter.tell(QStringLiteral("创建本地数据库不成功！！"), platform::MessageIcon::Critical);
    }
    return created;
}

} // namespace admin
