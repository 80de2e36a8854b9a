#include "platform/db/collation.h"

#include "platform/db/db.h"

#include <QCollator>
#include <QLocale>
#include <QSqlDatabase>
#include <QSqlDriver>

#include <dlfcn.h>
#include <sqlite3.h>

#include <algorithm>
#include <compare>

namespace platform {

namespace {

const char kName[] = "pinyin";
constexpr int kCollationLock = 727002;

// PostgreSQL's ICU twin of pinyinCollator(): pinyin, letter case ignored
// (level 2), ties broken by code point since the collation is deterministic.
const QString kCreatePostgres = QStringLiteral(
    "CREATE COLLATION IF NOT EXISTS pinyin (provider = icu, locale = 'zh-u-co-pinyin-ks-level2')");
const QString kFindPostgres = QStringLiteral(
    "SELECT 1 FROM pg_collation c JOIN pg_namespace n ON n.oid = c.collnamespace "
    "WHERE c.collname = 'pinyin' AND n.nspname = current_schema()");

int codePointOrder(QStringView a, QStringView b)
{
    const QList<uint> left = a.toUcs4();
    const QList<uint> right = b.toUcs4();
    const auto order = std::lexicographical_compare_three_way(left.begin(), left.end(), right.begin(), right.end());
    return order < 0 ? -1 : (order > 0 ? 1 : 0);
}

int comparePinyin(void* collator, int leftBytes, const void* left, int rightBytes, const void* right)
{
    const QStringView a(static_cast<const char16_t*>(left), leftBytes / 2);
    const QStringView b(static_cast<const char16_t*>(right), rightBytes / 2);
    const int order = static_cast<const QCollator*>(collator)->compare(a, b);
    return order != 0 ? order : codePointOrder(a, b);
}

void dropCollator(void* collator)
{
    delete static_cast<QCollator*>(collator);
}

using CreateCollation = int (*)(sqlite3*, const char*, int, void*, int (*)(void*, int, const void*, int, const void*),
                                void (*)(void*));

// The Qt driver links the system's libsqlite3 and keeps its symbols to
// itself: the function is taken from the library it already loaded.
CreateCollation sqliteCreateCollation()
{
    void* library = dlopen("libsqlite3.so.0", RTLD_LAZY | RTLD_NOLOAD);
    if (!library)
        return nullptr;
    auto* create = reinterpret_cast<CreateCollation>(dlsym(library, "sqlite3_create_collation_v2"));
    dlclose(library);  // only drops the count this call added
    return create;
}

} // namespace

QCollator pinyinCollator()
{
    QCollator collator(QLocale(QLocale::Chinese, QLocale::China));
    collator.setCaseSensitivity(Qt::CaseInsensitive);
    return collator;
}

void installPinyinOnSqlite(Db& db)
{
    const QVariant handle = db.connection().driver()->handle();
    sqlite3* connection = handle.isValid() && qstrcmp(handle.typeName(), "sqlite3*") == 0
        ? *static_cast<sqlite3* const*>(handle.constData())
        : nullptr;
    const CreateCollation create = sqliteCreateCollation();
    if (!connection || !create)
        throw DbError(QStringLiteral("无法为数据库连接登记拼音排序"));
    auto* collator = new QCollator(pinyinCollator());
    if (create(connection, kName, SQLITE_UTF16_ALIGNED, collator, comparePinyin, dropCollator) != SQLITE_OK) {
        delete collator;
        throw DbError(QStringLiteral("无法为数据库连接登记拼音排序"));
    }
}

void installPinyinOnPostgres(Db& db)
{
    if (!db.query(kFindPostgres).isEmpty())
        return;
    // Workstations opening a new database at once would race to create it.
    Transaction tx(db);
    db.lockNumber(kCollationLock);
    db.exec(kCreatePostgres);
    tx.commit();
}

} // namespace platform
