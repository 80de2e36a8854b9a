#include "admin/local_db.h"

#include "common/read_or.h"

#include "platform/db/db.h"
#include "platform/paths.h"
#include "platform/prompter.h"

#include <QFile>
#include <QFileInfo>
#include <QThread>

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

// Texts travel as texts, a NULL text as the empty text; numbers stay numbers.
QVariant textOrEmpty(const QVariant& value)
{
    return value.isNull() ? QVariant(QStringLiteral("")) : QVariant(value.toString());
}

void copyStock(const platform::Rows& rows, platform::Db& local)
{
    local.exec(QStringLiteral("DELETE FROM 材料规格表"));
    const QString insert = QStringLiteral(
        "INSERT INTO 材料规格表(编号, 类别, 品名, 规格, 数量, 单位, 库房编号, 单位平均价格, 类别2, 金额) "
        "VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?)");
    for (int i = 0; i < rows.size(); ++i) {
        const QVariantList& r = rows.row(i);
        local.exec(insert, {r.at(0), textOrEmpty(r.at(1)), textOrEmpty(r.at(2)), textOrEmpty(r.at(3)), r.at(4),
                            textOrEmpty(r.at(5)), r.at(6), r.at(7), textOrEmpty(r.at(8)), r.at(9)});
    }
}

void copyStores(const platform::Rows& rows, platform::Db& local)
{
    local.exec(QStringLiteral("DELETE FROM 库房信息表"));
    for (int i = 0; i < rows.size(); ++i)
        local.exec(QStringLiteral("INSERT INTO 库房信息表(编号, 名称) VALUES (?, ?)"),
                   {rows.at(i, 0), textOrEmpty(rows.at(i, 1))});
}

} // namespace

bool CopyMaterialTablesToLocalDb(platform::Db& server, const QString& localPath)
{
    if (!QFile::exists(localPath))
        return false;
    return common::readOr([&] {
        const platform::Rows stock = server.query(
            QStringLiteral("SELECT 编号, 类别, 品名, 规格, 数量, 单位, 库房编号, 单位平均价格, 类别2, 金额 "
                           "FROM 材料规格表 ORDER BY 编号"));
        const platform::Rows stores =
            server.query(QStringLiteral("SELECT 编号, 名称 FROM 库房信息表 ORDER BY 编号"));
        platform::DbTarget target;
        target.sqlitePath = localPath;
        platform::Db local(target);
        if (!local.open())
            return false;
        platform::Transaction tx(local);
        copyStock(stock, local);
        copyStores(stores, local);
        tx.commit();
        return true;
    }, false);
}

bool CreateLocalDatabase(const QString& path, platform::Prompter& prompter)
{
    if (QFile::exists(path))
        return true;
    bool created = false;
    {
        platform::DbTarget target;
        target.sqlitePath = path;
        platform::AppPaths::makeDataFolder(QFileInfo(path).absolutePath());
        platform::Db local(target);
        if (local.open()) {
            created = common::tryDb([&] {
                platform::Transaction tx(local);
                local.execScript(QString::fromUtf8(kLocalSchema));
                tx.commit();
            });
        }
    }
    if (!created) {
        QFile::remove(path);
        prompter.tell(QStringLiteral("创建本地数据库不成功！！"), platform::MessageIcon::Critical);
    }
    return created;
}

LocalCopyRefresher::LocalCopyRefresher(QObject* parent)
    : QObject(parent)
{
}

LocalCopyRefresher::~LocalCopyRefresher()
{
    if (thread_) {
        thread_->wait();
        delete thread_;
    }
}

bool LocalCopyRefresher::start(const platform::DbTarget& server, const QString& localPath)
{
    if (thread_)
        return false;
    ok_ = false;
    // The worker's connections are made, used and closed on its own thread.
    thread_ = QThread::create([this, server, localPath] {
        platform::Db connection(server);
        ok_ = connection.open() && CopyMaterialTablesToLocalDb(connection, localPath);
    });
    connect(thread_, &QThread::finished, this, [this] {
        thread_->wait();
        delete thread_;
        thread_ = nullptr;
        Q_EMIT finished(ok_);
    });
    thread_->start();
    return true;
}

} // namespace admin
