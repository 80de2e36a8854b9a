/*
 * Builds the databases the benchmarks read, on SQLite or PostgreSQL as the environment asks, and
 * fills them with generated older rows spread evenly over 1095 days and a number of sites. A
 * BenchDb is either a freshly migrated database or a copy of a template that lives as long as the
 * process. The template is made on first need and grows by the tables a benchmark asks for that it
 * does not hold yet, so later copies skip the slow filling. The rows come from one INSERT … SELECT
 * a table, whose column values are SQL expressions over a row number, a day and a site, so the
 * same shape gives the same rows again. A benchmark calls settle() after its own filling and
 * before its measured rounds. The template on a server outlives the process unless
 * dropYearsTemplate() is called.
 */
#include "bench_db.h"

#include "platform/db/schema.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QLocale>
#include <QSet>

#include <algorithm>
#include <cstdio>
#include <optional>

namespace bench {

namespace {

// Takes the server from the usual PG* variables, with a local server as the default. The database
// name goes to the connection exactly as given, whereas SQL folds an unquoted name to lower case,
// so names made here have to be lower case already.
platform::DbTarget serverTarget(const QString& databaseName)
{
    platform::DbTarget target;
    target.backend = platform::Backend::PostgreSQL;
    target.databaseName = databaseName;
    target.host = qEnvironmentVariable("PGHOST", QStringLiteral("127.0.0.1"));
    // An unset, unreadable or zero PGPORT reads as 0 and falls back to 5432.
    target.port = qEnvironmentVariableIntValue("PGPORT") ? qEnvironmentVariableIntValue("PGPORT") : 5432;
    target.user = qEnvironmentVariable("PGUSER", QStringLiteral("postgres"));
    target.password = qEnvironmentVariable("PGPASSWORD");
    return target;
}

platform::DbTarget fileTarget(const QString& path)
{
    platform::DbTarget target;
    target.backend = platform::Backend::SQLite;
    target.sqlitePath = path;
    return target;
}

// Ends the process when the database does not open, so callers use the result unchecked. The
// caller owns the connection; written as *openOrDie(...) inside a statement it lives until that
// statement ends, which several callers use for a connection that has to be gone before the next
// step.
std::unique_ptr<platform::Db> openOrDie(const platform::DbTarget& target)
{
    auto db = std::make_unique<platform::Db>(target);
    if (!db->open())
        qFatal("cannot open the bench database: %s", qPrintable(db->lastError()));
    return db;
}

// The names come from the process id and a counter, never from outside.
void adminExec(const QString& sql)
{
    // CREATE and DROP DATABASE cannot run on the database they name, nor inside a transaction, so
    // they go through a short connection of their own to the server's postgres database.
    openOrDie(serverTarget(QStringLiteral("postgres")))->exec(sql);
}

// Counts the names given out in this process, for templates and copies together. It is a plain
// int, so databases are to be made from one thread.
int g_databases = 0;

// Gives a name such as quarrow_bench_4711_2: the process id keeps runs at the same time apart, the
// counter the databases of one run. It stays within lower-case ASCII, digits and underscores
// because adminExec statements use it unquoted.
QString newServerDatabaseName(const char* kind)
{
    return QStringLiteral("quarrow_%1_%2_%3")
        .arg(QString::fromLatin1(kind))
        .arg(QCoreApplication::applicationPid())
        .arg(++g_databases);
}

// ---- the older rows -------------------------------------------------------

constexpr int kDays = 1095;  // kFirstDay to kLastDay
// Shared by the generated rows and years::supplier(), so that a name a benchmark asks for is one
// the rows can hold.
constexpr int kSuppliers = 40;

// One table's older rows: its share at scale 1 and, per column, the value of
// row x (x.n the row, x.doc its document, x.line the line in it; d the day,
// w the site). Tables with one row per number (`perRow`) number each row.
struct YearsTable {
    // The name as the schema spells it; fillTemplate, yearsShare and fillYears find a table by
    // exactly this text.
    QString table;
    qint64 share;
    // Goes before the six digits of the day and the three of the serial, as in DR, 220315, 007.
    QString prefix;
    // Empty for a table without document numbers; fillStatement then leaves out the number and the
    // prefix.
    QString numberColumn;
    bool perRow;
    // Column name first, then the SQL expression for its value. A column may stand here once only,
    // and the number column not at all, since an INSERT refuses a column named twice.
    QList<QPair<QString, QString>> columns;
};

// Values every table spells alike.
struct Values {
    QString material;  // 材料<m>
    QString supplier;
    QString person;
    QString personNumber;   // the person's 员工编号, one a name
    QString department;
    QString team;
    QString store;
    QString quantity;
    QString amount;
    QString paid;
};

// Spells the shared values as SQL text that fillStatement puts into its SELECT, where x, d and w
// exist. A site is x.doc % sites, so x.doc / sites counts the documents within one site: with 50
// sites, document 120 belongs to site 20 and is its document 2. Keep a space between an SQL % and
// a number, here and in the tables below: QString::arg would take % with a digit right after it
// for a place marker.
Values valuesOf(const YearsShape& shape, int personsPerSite)
{
    const QString m = QStringLiteral("((x.doc / %1) * %2 + x.line) % %3")
                          .arg(shape.sites)
                          .arg(years::kLinesPerDocument)
                          .arg(shape.materials);
    Values v;
    v.material = QStringLiteral("'材料' || CAST(%1 AS VARCHAR(12))").arg(m);
    // Counts by the site's own documents, so a site meets the 40 suppliers one after the other and
    // the lines of one document share a supplier.
    v.supplier = QStringLiteral("'供应商' || CAST((x.doc / %1) % %2 AS VARCHAR(12))").arg(shape.sites).arg(kSuppliers);
    // The persons of a site: consecutive rows of a site and day are
    // different persons (attendance holds one row a person and day).
    const QString ordinal = QStringLiteral("(((x.doc / %1) * %2 + x.line) % %3)")
                                .arg(shape.sites)
                                .arg(years::kLinesPerDocument)
                                .arg(personsPerSite);
    // The site's number times personsPerSite keeps the people of different sites apart: with 40
    // persons a site, ordinal 7 of site 3 is 3 * 40 + 7 = 127.
    v.person = QStringLiteral("'员工' || CAST(w.i * %1 + %2 AS VARCHAR(12))").arg(personsPerSite).arg(ordinal);
    // Has to use the same sum as the name above, or a person's rows would fall under several
    // numbers in whatever groups by both.
    v.personNumber = QStringLiteral("'YG' || CAST(w.i * %1 + %2 AS VARCHAR(12))").arg(personsPerSite).arg(ordinal);
    // Follows from the ordinal alone, so a person stays in one department through all his rows.
    v.department = QStringLiteral("CASE %1 % 4 WHEN 0 THEN '木工' WHEN 1 THEN '瓦工' WHEN 2 THEN '钢筋工' ELSE '水电工' END")
                       .arg(ordinal);
    // Goes by the document over all sites, so the 23 teams are not tied to a site as the persons
    // are.
    v.team = QStringLiteral("'班组' || CAST(x.doc % 23 AS VARCHAR(12))");
    // Alternates between the two stores of a site. Sites other than the first have the same name
    // in both columns, so there the choice makes no difference.
    v.store = QStringLiteral("CASE WHEN x.line % 2 = 0 THEN w.库0 ELSE w.库1 END");
    v.quantity = QStringLiteral("CAST(1 + x.n % 9 AS DOUBLE PRECISION)");
    // The quantity times the unit price 10.5 that the material tables write, so price, quantity
    // and amount agree: row 10 has 1 + 10 % 9 = 2 units and the amount 21. Change the price in the
    // tables and here together.
    v.amount = QStringLiteral("CAST((1 + x.n % 9) * 10.5 AS DOUBLE PRECISION)");
    // Goes by the document, so its lines are paid or unpaid together; one document in five is
    // paid.
    v.paid = QStringLiteral("CASE WHEN x.doc % 5 = 0 THEN '已付' ELSE '未付' END");
    return v;
}

using Columns = QList<QPair<QString, QString>>;

// The material lines of the stock documents: receipts, deliveries, issues,
// returns, in both classes.
Columns materialLine(const Values& v, const QString& quantityColumns, const QString& subclass, bool maker = true)
{
    // Column names are literal and the values are SQL, so a text constant carries its own single
    // quotes inside the string.
    Columns c{{QStringLiteral("日期"), QStringLiteral("d.日期")},
              {QStringLiteral("工地名称"), QStringLiteral("w.名称")},
              {QStringLiteral("品名"), v.material},
              {QStringLiteral("规格"), QStringLiteral("'Φ12'")},
              {QStringLiteral("单位"), QStringLiteral("'吨'")},
              {QStringLiteral("类别2"), subclass},
              {QStringLiteral("库房名称"), v.store},
              {QStringLiteral("单价"), QStringLiteral("10.5")},
              {QStringLiteral("金额"), v.amount}};
    // Left out for a table that is filled without 制单人, as 材料退库表 below is.
    if (maker)
        c << qMakePair(QStringLiteral("制单人"), QStringLiteral("'张三'"));
    // Each column in the comma-separated list gets the same quantity: 数量,总量 yields two equal
    // columns, 数量 alone just the one.
    for (const QString& column : quantityColumns.split(u','))
        c << qMakePair(column, v.quantity);
    return c;
}

// The supplier's side of a receipt. It brings 状态 and 级别 itself, with the values reviewed() has, so
// a table takes one of the two functions and not both, or these columns would be named twice.
Columns fromSupplier(const Values& v)
{
    return {{QStringLiteral("姓名"), v.supplier},
            {QStringLiteral("付款标志"), v.paid},
            {QStringLiteral("状态"), QStringLiteral("1")},
            {QStringLiteral("级别"), QStringLiteral("0")}};
}

Columns toTeam(const Values& v)
{
    return {{QStringLiteral("承包商名称"), v.team}};
}

// The two state columns for tables that do not get them from fromSupplier().
Columns reviewed()
{
    return {{QStringLiteral("状态"), QStringLiteral("1")}, {QStringLiteral("级别"), QStringLiteral("0")}};
}

// Describes each table that can be given older rows. The shape and the persons only go into the
// SQL of the values; names, shares and prefixes are the same for any shape, which yearsTables()
// and yearsShare() rely on. A new table needs an entry here, with columns the migrated schema has;
// without one fillYears ends the process.
std::vector<YearsTable> yearsTablesOf(const YearsShape& shape, int personsPerSite)
{
    const Values v = valuesOf(shape, personsPerSite);
    const QString bulk = QStringLiteral("'线材'");
    const QString sundry = QStringLiteral("'五金'");
    const auto site = QStringLiteral("w.名称");
    const auto day = QStringLiteral("d.日期");
    const auto effective = reviewed();
    std::vector<YearsTable> t;
    // 资金流水表 below has the same prefix, share and numbering by document, so its row n carries in
    // 单据编号 the number that row n has here in 编号, on the same day and site. Keep the three alike,
    // or the money loses its receipts.
    t.push_back({QStringLiteral("材料入库表"), 1000000, QStringLiteral("DR"), QStringLiteral("编号"), false,
                 materialLine(v, QStringLiteral("数量,总量"), bulk) + fromSupplier(v)
                     + Columns{{QStringLiteral("采购人"), QStringLiteral("'李四'")},
                               {QStringLiteral("付款方式"), QStringLiteral("'现金'")}}});
    t.push_back({QStringLiteral("大材直进直出表"), 300000, QStringLiteral("DZJ"), QStringLiteral("编号"), false,
                 materialLine(v, QStringLiteral("数量,总量"), bulk) + fromSupplier(v)});
    t.push_back({QStringLiteral("材料出库表"), 1000000, QStringLiteral("DC"), QStringLiteral("编号"), false,
                 materialLine(v, QStringLiteral("数量,总量"), bulk) + toTeam(v)
                     + Columns{{QStringLiteral("进度标志"), QStringLiteral("'主体'")},
                               {QStringLiteral("提货人姓名"), QStringLiteral("'王五'")}}});
    t.push_back({QStringLiteral("材料退库表"), 100000, QStringLiteral("DT"), QStringLiteral("编号"), false,
                 materialLine(v, QStringLiteral("数量,总量"), bulk, false) + toTeam(v)});
    t.push_back({QStringLiteral("零星材料入库表"), 300000, QStringLiteral("LR"), QStringLiteral("编号"), false,
                 materialLine(v, QStringLiteral("数量"), sundry) + fromSupplier(v)});
    t.push_back({QStringLiteral("零星材料直进直出表"), 100000, QStringLiteral("LZJ"), QStringLiteral("编号"), false,
                 materialLine(v, QStringLiteral("数量"), sundry) + fromSupplier(v)});
    t.push_back({QStringLiteral("零星材料出库表"), 300000, QStringLiteral("LC"), QStringLiteral("编号"), false,
                 materialLine(v, QStringLiteral("数量"), sundry) + toTeam(v)});
    // Numbered by row, unlike the other tables of material lines above: each line is a document of
    // its own, which puts the table under the limit of 999 rows a day that fillYears checks.
    t.push_back({QStringLiteral("零星材料退库表"), 50000, QStringLiteral("LT"), QStringLiteral("编号"), true,
                 materialLine(v, QStringLiteral("数量"), sundry) + toTeam(v)});
    t.push_back({QStringLiteral("材料报损表"), 50000, QStringLiteral("BS"), QStringLiteral("编号"), true,
                 Columns{{QStringLiteral("日期"), day},
                         {QStringLiteral("工地名称"), site},
                         {QStringLiteral("类别"), QStringLiteral("'大材'")},
                         {QStringLiteral("品名"), v.material},
                         {QStringLiteral("规格"), QStringLiteral("'Φ12'")},
                         {QStringLiteral("单位"), QStringLiteral("'吨'")},
                         {QStringLiteral("数量"), v.quantity},
                         {QStringLiteral("单价"), QStringLiteral("10.5")},
                         {QStringLiteral("金额"), v.amount},
                         {QStringLiteral("库房名称"), v.store}}});
    // The quantity before and after is the same expression, so these counts find no difference and
    // shift no stock.
    t.push_back({QStringLiteral("盘点表"), 50000, QStringLiteral("PD"), QStringLiteral("编号"), false,
                 Columns{{QStringLiteral("日期"), day},
                         {QStringLiteral("类别"), QStringLiteral("'大材'")},
                         {QStringLiteral("品名"), v.material},
                         {QStringLiteral("规格"), QStringLiteral("'Φ12'")},
                         {QStringLiteral("单位"), QStringLiteral("'吨'")},
                         {QStringLiteral("原数量"), v.quantity},
                         {QStringLiteral("现数量"), v.quantity},
                         {QStringLiteral("库房名称"), v.store},
                         {QStringLiteral("制单人"), QStringLiteral("'张三'")}}});
    // From one site's store into the next site's.
    t.push_back({QStringLiteral("材料调拨表"), 100000, QStringLiteral("DB"), QStringLiteral("编号"), true,
                 Columns{{QStringLiteral("日期"), day},
                         {QStringLiteral("品名"), v.material},
                         {QStringLiteral("规格"), QStringLiteral("'Φ12'")},
                         {QStringLiteral("单位"), QStringLiteral("'吨'")},
                         {QStringLiteral("数量"), v.quantity},
                         {QStringLiteral("类别"), QStringLiteral("'大材'")},
                         {QStringLiteral("调出库房名称"), v.store},
                         {QStringLiteral("调入库房名称"), QStringLiteral("w.邻库")},
                         {QStringLiteral("调出工地名称"), site},
                         {QStringLiteral("调入工地名称"), QStringLiteral("w.邻")},
                         {QStringLiteral("单价"), QStringLiteral("10.5")},
                         {QStringLiteral("金额"), v.amount},
                         {QStringLiteral("制单人"), QStringLiteral("'张三'")}}});
    // Every document's money: in on even rows, out on odd ones, every third by cheque.
    t.push_back({QStringLiteral("资金流水表"), 1000000, QStringLiteral("DR"), QStringLiteral("单据编号"), false,
                 Columns{{QStringLiteral("日期"), day},
                         {QStringLiteral("摘要"), QStringLiteral("'摘要'")},
                         {QStringLiteral("借方金额"), QStringLiteral("CASE WHEN x.n % 2 = 0 THEN %1 ELSE 0 END").arg(v.amount)},
                         {QStringLiteral("贷方金额"), QStringLiteral("CASE WHEN x.n % 2 = 1 THEN %1 ELSE 0 END").arg(v.amount)},
                         {QStringLiteral("交易方式"), QStringLiteral("CASE WHEN x.n % 3 = 0 THEN '支票' ELSE '现金' END")},
                         {QStringLiteral("银行帐号"), QStringLiteral("'62' || CAST(x.n % 4 AS VARCHAR(12))")},
                         {QStringLiteral("工地名称"), site}}});
    t.push_back({QStringLiteral("供应商结算表"), 50000, QStringLiteral("GJS"), QStringLiteral("编号"), true,
                 Columns{{QStringLiteral("姓名"), v.supplier},
                         {QStringLiteral("工地名称"), site},
                         {QStringLiteral("结算金额"), v.amount},
                         {QStringLiteral("结算日期"), day},
                         {QStringLiteral("付款标志"), v.paid}}
                     + effective});
    // The number goes into 工资编号 here, as in 工资表, not into 编号.
    t.push_back({QStringLiteral("供应商帐目明细"), 100000, QStringLiteral("FK"), QStringLiteral("工资编号"), true,
                 Columns{{QStringLiteral("日期"), day},
                         {QStringLiteral("姓名"), v.supplier},
                         {QStringLiteral("支取金额"), v.amount},
                         {QStringLiteral("付款类别"), QStringLiteral("'应付'")},
                         {QStringLiteral("工地名称"), site},
                         {QStringLiteral("结算标志"), QStringLiteral("0")}}
                     + effective});
    t.push_back({QStringLiteral("设备租赁表"), 50000, QStringLiteral("SBZL"), QStringLiteral("编号"), false,
                 Columns{{QStringLiteral("日期"), day},
                         {QStringLiteral("供应商名称"), v.supplier},
                         {QStringLiteral("设备名称"), QStringLiteral("'挖掘机'")},
                         {QStringLiteral("工地名称"), site},
                         {QStringLiteral("金额"), v.amount},
                         {QStringLiteral("付款标志"), v.paid}}});
    // 付款标志 is 0 or 1 in this table, not the text v.paid holds, so the shared value cannot be used;
    // the choice of paid documents is the same.
    t.push_back({QStringLiteral("运力明细表"), 50000, QStringLiteral("YL"), QStringLiteral("编号"), true,
                 Columns{{QStringLiteral("日期"), day},
                         {QStringLiteral("姓名"), v.supplier},
                         {QStringLiteral("数量"), v.quantity},
                         {QStringLiteral("工地名称"), site},
                         {QStringLiteral("单价"), QStringLiteral("10.5")},
                         {QStringLiteral("金额"), v.amount},
                         {QStringLiteral("付款标志"), QStringLiteral("CASE WHEN x.doc % 5 = 0 THEN 1 ELSE 0 END")},
                         {QStringLiteral("单位"), QStringLiteral("'车'")}}});
    t.push_back({QStringLiteral("其它支出表"), 100000, QStringLiteral("QT"), QStringLiteral("编号"), true,
                 Columns{{QStringLiteral("日期"), day},
                         {QStringLiteral("费用"), v.amount},
                         {QStringLiteral("事由"), QStringLiteral("'办公'")},
                         {QStringLiteral("工地名称"), site},
                         {QStringLiteral("项目"), QStringLiteral("'办公费'")},
                         {QStringLiteral("付款方式"), QStringLiteral("'现金'")}}
                     + effective});
    // The amount runs from 0 to 9600 in hundreds, since % and * bind alike and go from left to
    // right: row 200 gives 200 % 97 = 6 and so 600.
    t.push_back({QStringLiteral("入帐表"), 50000, QStringLiteral("SK"), QStringLiteral("编号"), true,
                 Columns{{QStringLiteral("日期"), day},
                         {QStringLiteral("金额"), QStringLiteral("CAST(x.n % 97 * 100 AS DOUBLE PRECISION)")},
                         {QStringLiteral("工地名称"), site},
                         {QStringLiteral("项目"), QStringLiteral("'工程付款'")},
                         {QStringLiteral("收款方式"), QStringLiteral("'现金'")}}
                     + effective});
    // A wage sheet of ten persons of the site, paid for the month of its day.
    t.push_back({QStringLiteral("工资表"), 200000, QStringLiteral("GZ"), QStringLiteral("工资编号"), false,
                 Columns{{QStringLiteral("日期"), day},
                         {QStringLiteral("姓名"), v.person},
                         {QStringLiteral("类别"), QStringLiteral("'工资'")},
                         {QStringLiteral("付款方式"), QStringLiteral("'现金'")},
                         {QStringLiteral("支取金额"), QStringLiteral("3000")},
                         {QStringLiteral("工地名称"), site},
                         {QStringLiteral("应付年份"), QStringLiteral("d.年")},
                         {QStringLiteral("应付月份"), QStringLiteral("d.月")},
                         {QStringLiteral("借款归还"), QStringLiteral("0")},
                         {QStringLiteral("基本工资"), QStringLiteral("3000")},
                         {QStringLiteral("工资类型"), QStringLiteral("'月工资'")}}
                     + effective});
    t.push_back({QStringLiteral("员工工资结算表"), 50000, QStringLiteral("GzJ"), QStringLiteral("编号"), true,
                 Columns{{QStringLiteral("工地名称"), site},
                         {QStringLiteral("部门"), v.department},
                         {QStringLiteral("姓名"), v.person},
                         {QStringLiteral("欠款金额"), QStringLiteral("0")},
                         {QStringLiteral("结算金额"), v.amount},
                         {QStringLiteral("结算日期"), day}}
                     + effective});
    t.push_back({QStringLiteral("借款表"), 50000, QStringLiteral("JK"), QStringLiteral("编号"), true,
                 Columns{{QStringLiteral("日期"), day},
                         {QStringLiteral("借款类别"), QStringLiteral("'借出'")},
                         {QStringLiteral("部门"), v.department},
                         {QStringLiteral("借款人"), v.person},
                         {QStringLiteral("借款金额"), QStringLiteral("500")},
                         {QStringLiteral("借款方式"), QStringLiteral("'现金'")},
                         {QStringLiteral("工地名称"), site}}
                     + effective});
    // Has the share, persons, days and amount of 借款表, so row n pays back on the same day the 500
    // that row n there lent. Changing one of the two leaves open loans or repayments without a
    // loan.
    t.push_back({QStringLiteral("还款表"), 50000, QStringLiteral("HK"), QStringLiteral("编号"), true,
                 Columns{{QStringLiteral("日期"), day},
                         {QStringLiteral("还款类别"), QStringLiteral("'收入'")},
                         {QStringLiteral("部门"), v.department},
                         {QStringLiteral("还款人"), v.person},
                         {QStringLiteral("还款金额"), QStringLiteral("500")},
                         {QStringLiteral("还款方式"), QStringLiteral("'现金'")},
                         {QStringLiteral("工地名称"), site}}
                     + effective});
    t.push_back({QStringLiteral("罚款表"), 20000, QStringLiteral("FAK"), QStringLiteral("编号"), true,
                 Columns{{QStringLiteral("日期"), day},
                         {QStringLiteral("工地名称"), site},
                         {QStringLiteral("部门"), v.department},
                         {QStringLiteral("姓名"), v.person},
                         {QStringLiteral("金额"), QStringLiteral("50")},
                         {QStringLiteral("付款方式"), QStringLiteral("'工资或结算扣款'")}}
                     + effective});
    // Has no document number, so both the prefix and the number column are empty. Overtime is cast
    // to a floating number before it is halved, giving 0, 0.5, 1, 1.5 and 2; halving the integer
    // would drop the half hours. A person must not come twice on one day, which is what
    // personsPerSite() takes care of.
    t.push_back({QStringLiteral("员工考勤表"), 1000000, {}, {}, false,
                 Columns{{QStringLiteral("日期"), day},
                         {QStringLiteral("年"), QStringLiteral("d.年")},
                         {QStringLiteral("月"), QStringLiteral("d.月")},
                         {QStringLiteral("日"), QStringLiteral("d.日")},
                         {QStringLiteral("工地名称"), site},
                         {QStringLiteral("部门"), v.department},
                         {QStringLiteral("姓名"), v.person},
                         {QStringLiteral("出勤"), QStringLiteral("1")},
                         {QStringLiteral("事假"), QStringLiteral("0")},
                         {QStringLiteral("病假"), QStringLiteral("0")},
                         {QStringLiteral("加班"), QStringLiteral("CAST(x.n % 5 AS DOUBLE PRECISION) / 2")},
                         {QStringLiteral("员工编号"), v.personNumber}}});
    // The first line of each document is a return and its other lines are rentals, so a document
    // holds both kinds.
    t.push_back({QStringLiteral("租赁明细表"), 100000, QStringLiteral("ZL"), QStringLiteral("编号"), false,
                 Columns{{QStringLiteral("日期"), day},
                         {QStringLiteral("姓名"), v.supplier},
                         {QStringLiteral("工地名称"), site},
                         {QStringLiteral("业务类型"), QStringLiteral("CASE WHEN x.line = 0 THEN '还' ELSE '租' END")},
                         {QStringLiteral("品名"), QStringLiteral("'钢管'")},
                         {QStringLiteral("规格"), QStringLiteral("'48'")},
                         {QStringLiteral("单位"), QStringLiteral("'米'")},
                         {QStringLiteral("总量"), v.quantity},
                         {QStringLiteral("日租金"), QStringLiteral("0.02")}}});
    // Stays that ended a month after they began.
    t.push_back({QStringLiteral("固定资产折旧表"), 20000, QStringLiteral("ZJ"), QStringLiteral("编号"), true,
                 Columns{{QStringLiteral("工地名称"), site},
                         {QStringLiteral("资产编号"), QStringLiteral("'ZC' || CAST(x.n % 1000 AS VARCHAR(12))")},
                         {QStringLiteral("资产名称"), QStringLiteral("'搅拌机'")},
                         {QStringLiteral("数量"), QStringLiteral("1")},
                         {QStringLiteral("日折旧额"), QStringLiteral("3")},
                         {QStringLiteral("进场日期"), day},
                         {QStringLiteral("出场日期"), QStringLiteral("d.月后")},
                         {QStringLiteral("折旧额"), QStringLiteral("90")}}});
    // 序号 counts from 1 within each document, as x.line counts from 0.
    t.push_back({QStringLiteral("材料预算表"), 50000, QStringLiteral("YS"), QStringLiteral("编号"), false,
                 Columns{{QStringLiteral("日期"), day},
                         {QStringLiteral("工地名称"), site},
                         {QStringLiteral("序号"), QStringLiteral("x.line + 1")},
                         {QStringLiteral("类别"), QStringLiteral("'大材'")},
                         {QStringLiteral("类别2"), QStringLiteral("''")},
                         {QStringLiteral("品名"), v.material},
                         {QStringLiteral("规格"), QStringLiteral("'Φ12'")},
                         {QStringLiteral("单位"), QStringLiteral("'吨'")},
                         {QStringLiteral("预算数量"), QStringLiteral("100")},
                         {QStringLiteral("预算单价"), QStringLiteral("2")},
                         {QStringLiteral("预算金额"), QStringLiteral("200")}}});
    return t;
}

// A positive scale or row count in the shape goes before the environment's scale and the table's
// share. The scale multiplies either one: a shape of 5,000 rows at scale 10 writes 50,000.
qint64 rowsOf(const YearsTable& table, const YearsShape& shape)
{
    const int scale = shape.scale > 0 ? shape.scale : benchScale();
    return (shape.rows > 0 ? shape.rows : table.share) * scale;
}

// The persons of a site: at least as many as the rows a site holds on one
// day of any table (attendance has one row a person and day).
int personsPerSite(const YearsShape& shape)
{
    // Has to choose the scale as rowsOf() does, or the persons would be too few for the rows that
    // are written.
    const int scale = shape.scale > 0 ? shape.scale : benchScale();
    // The 1,000,000 stands for the largest share in yearsTablesOf(); a table with a larger share
    // needs it raised here too.
    const qint64 rows = (shape.rows > 0 ? shape.rows : 1000000) * scale;
    // Two documents' lines on top make up for whole documents being rounded onto days and sites.
    // With 1,000,000 rows and 50 sites that is 1,000,000 / 54,750 = 18 and the two documents; at
    // scale 10 the first part is 182, well past the minimum of 40.
    const qint64 perSiteAndDay = rows / (qint64(kDays) * shape.sites) + 2 * years::kLinesPerDocument;
    return int(std::max<qint64>(40, perSiteAndDay));
}

// The days and the sites, as two temporary tables of this connection.
void addCalendar(platform::Db& db, const YearsShape& shape)
{
    // The day's number i runs without gaps from 0 to kDays - 1, because fillStatement computes it
    // and joins on it; a missing day would silently lose its rows.
    db.exec(QStringLiteral("CREATE TEMP TABLE years_days (i INTEGER PRIMARY KEY, 日期 DATE, 年 INTEGER, 月 INTEGER, "
                           "日 INTEGER, ymd VARCHAR(6), 月后 DATE)"));
    db.exec(QStringLiteral("CREATE TEMP TABLE years_sites (i INTEGER PRIMARY KEY, 名称 VARCHAR(50), 库0 VARCHAR(50), "
                           "库1 VARCHAR(50), 邻 VARCHAR(50), 邻库 VARCHAR(50))"));
    QStringList rows;
    // Writes the rows collected so far as one statement and empties the list. It does nothing with
    // an empty list, as VALUES without a row is no valid SQL.
    const auto flush = [&](const QString& table) {
        if (!rows.isEmpty())
            db.exec(QStringLiteral("INSERT INTO %1 VALUES ").arg(table) + rows.join(u','));
        rows.clear();
    };
    for (int i = 0; i < kDays; ++i) {
        const QDate d = years::kFirstDay.addDays(i);
        rows << QStringLiteral("(%1, '%2', %3, %4, %5, '%6', '%7')")
                    .arg(i)
                    .arg(d.toString(Qt::ISODate))
                    .arg(d.year())
                    .arg(d.month())
                    .arg(d.day())
                    .arg(d.toString(QStringLiteral("yyMMdd")), d.addDays(30).toString(Qt::ISODate));
        // Keeps the statements to a moderate length: 1095 days go in five batches of 200, and the
        // call after the loop writes the last 95.
        if (rows.size() == 200)
            flush(QStringLiteral("years_days"));
    }
    flush(QStringLiteral("years_days"));
    for (int i = 0; i < shape.sites; ++i) {
        // The last site's neighbour is the first one, so each site has a target for its transfers;
        // a single site is its own neighbour.
        const int next = (i + 1) % shape.sites;
        rows << QStringLiteral("(%1, '%2', '%3', '%4', '%5', '%6')")
                    .arg(i)
                    .arg(years::site(i), years::store(i, 0), years::store(i, 1), years::site(next),
                         years::store(next, 0));
    }
    flush(QStringLiteral("years_sites"));
}

// One INSERT … SELECT of the table's rows, in date order.
QString fillStatement(const platform::Db& db, const YearsTable& table, const YearsShape& shape, qint64 rows)
{
    // Rounded up, so that a last, partly filled document counts: 25 rows at 10 lines a document
    // are 3 documents.
    const qint64 documents = (rows + years::kLinesPerDocument - 1) / years::kLinesPerDocument;
    // Both forms number the rows from 0 to rows - 1. The BIGINT casts carry over to x.n and x.doc,
    // so that x.doc times the 1095 days below is computed in 64 bits; in 32 it would overflow from
    // 1,961,173 documents on. SQLite has 64-bit integers anyway and gets the recursive form.
    const QString sequence =
        db.backend() == platform::Backend::PostgreSQL
            ? QStringLiteral("WITH s(n) AS (SELECT generate_series(CAST(0 AS BIGINT), CAST(%1 AS BIGINT)))").arg(rows - 1)
            : QStringLiteral("WITH RECURSIVE s(n) AS (SELECT 0 UNION ALL SELECT n + 1 FROM s WHERE n < %1)").arg(rows - 1);
    QStringList names;
    QStringList values;
    if (!table.numberColumn.isEmpty()) {
        // Three-digit serials, unique on a day: a document's (or a row's).
        const QString serial = table.perRow ? QStringLiteral("x.n % 999 + 1") : QStringLiteral("x.doc % 999 + 1");
        names << table.numberColumn;
        // Adding 1000 and cutting off the first digit pads the serial with zeros: 7 becomes 1007
        // and then 007. The serial starts again after 999, so numbers stay unique as long as a day
        // holds no more than 999 of them.
        values << QStringLiteral("'%1' || d.ymd || SUBSTR(CAST(1000 + %2 AS VARCHAR(4)), 2, 3)").arg(table.prefix, serial);
    }
    for (const auto& [column, value] : table.columns) {
        names << column;
        values << value;
    }
    // The day is x.doc * days / documents in whole numbers. It stays below the number of days,
    // never falls as x.n grows, and spreads the documents evenly: of 100,000 documents, number
    // 50,000 falls on day 547. The ORDER BY then stores the rows in the order a table grows in
    // use. The value expressions are already in the text when the last three numbers are filled
    // in, so none of them may hold a % with a digit right after it.
    return sequence
           + QStringLiteral(", x AS (SELECT n, n / %1 AS doc, n % %1 AS line FROM s) ").arg(years::kLinesPerDocument)
           + QStringLiteral("INSERT INTO %1(%2) SELECT %3 FROM x JOIN years_days d ON d.i = x.doc * %4 / %5 "
                            "JOIN years_sites w ON w.i = x.doc % %6 ORDER BY x.n")
                 .arg(table.table, names.join(u','), values.join(u','))
                 .arg(kDays)
                 .arg(documents)
                 .arg(shape.sites);
}

// The indexes of a table, to be built again once its rows are in: building
// an index over a million rows at once is many times faster than growing it
// row by row.
QStringList indexDefinitions(platform::Db& db, const QString& table)
{
    // Leaves out the indexes that belong to a constraint, such as a primary key: PostgreSQL
    // refuses to drop these by themselves, and SQLite lists its automatic ones without any SQL.
    // They stay in place during the filling.
    const platform::Rows rows =
        db.backend() == platform::Backend::PostgreSQL
            ? db.query(QStringLiteral("SELECT i.indexdef FROM pg_indexes i WHERE i.tablename = ? AND NOT EXISTS "
                                      "(SELECT 1 FROM pg_constraint c WHERE c.conname = i.indexname)"),
                       {table})
            : db.query(QStringLiteral("SELECT sql FROM sqlite_master WHERE type = 'index' AND tbl_name = ? AND sql IS NOT NULL"),
                       {table});
    return rows.texts();
}

QStringList indexNames(platform::Db& db, const QString& table)
{
    // The conditions have to match those of indexDefinitions(), or an index would be dropped that
    // nothing builds again.
    return (db.backend() == platform::Backend::PostgreSQL
                ? db.query(QStringLiteral("SELECT i.indexname FROM pg_indexes i WHERE i.tablename = ? AND NOT EXISTS "
                                          "(SELECT 1 FROM pg_constraint c WHERE c.conname = i.indexname)"),
                           {table})
                : db.query(QStringLiteral("SELECT name FROM sqlite_master WHERE type = 'index' AND tbl_name = ? AND sql IS NOT NULL"),
                           {table}))
        .texts();
}

QString quoted(const QString& name)
{
    // Doubles the quotes inside the name, so a"b becomes "a""b". The inner QString is a copy,
    // because replace() changes the string it is called on.
    return u'"' + QString(name).replace(u'"', QStringLiteral("\"\"")) + u'"';
}

// ---- the template ---------------------------------------------------------

struct YearsTemplate {
    // Removes the folder and the file in it when it is destroyed or reset.
    std::optional<QTemporaryDir> dir;  // SQLite: the file's folder
    QString path;                      // SQLite: the file
    QString serverDatabase;            // PostgreSQL: the template database
    // The tables that already hold their older rows; the others of the schema are there but empty.
    QSet<QString> filled;
    // The time spent on filling, added up over the calls of fillTemplate().
    double seconds = 0;

    bool exists() const { return !path.isEmpty() || !serverDatabase.isEmpty(); }
    platform::DbTarget target() const
    {
        // Only meaningful once createTemplate() has set one of the two names; exists() tells.
        return serverDatabase.isEmpty() ? fileTarget(path) : serverTarget(serverDatabase);
    }
};

YearsTemplate& yearsTemplate()
{
    // One template for the whole process, made on first use and shared by its benchmarks. Its
    // SQLite folder goes at exit with the static object, while nothing here drops a server
    // database at exit.
    static YearsTemplate t;
    return t;
}

// Where the template file and its copies go: QUARROW_BENCH_DIR, else the
// temporary folder (a disk here: ten times the usual rows outgrow memory).
QString scratchPattern(const char* name)
{
    // The template and the copies made from it share this folder, so it needs room for both.
    // QTemporaryDir replaces the six X by letters of its own, which keeps parallel runs apart.
    const QString folder = qEnvironmentVariable("QUARROW_BENCH_DIR", QDir::tempPath());
    return folder + QStringLiteral("/quarrow-%1-XXXXXX").arg(QString::fromLatin1(name));
}

void createTemplate(YearsTemplate& t)
{
    if (benchBackend() == platform::Backend::PostgreSQL) {
        t.serverDatabase = newServerDatabaseName("years");
        adminExec(QStringLiteral("CREATE DATABASE %1 ENCODING 'UTF8' TEMPLATE template0").arg(t.serverDatabase));
    } else {
        t.dir.emplace(scratchPattern("years"));
        if (!t.dir->isValid())
            qFatal("cannot make the folder of the years database");
        t.path = t.dir->filePath(QStringLiteral("years.db"));
    }
    // The connection is a temporary and ends with the statement. PostgreSQL does not copy a
    // template database while somebody else is connected to it.
    platform::migrateSchema(*openOrDie(t.target()));
}

// The space the database of `db` takes.
double gigabytesOf(platform::Db& db)
{
    const qint64 bytes =
        db.backend() == platform::Backend::PostgreSQL
            ? db.scalar(QStringLiteral("SELECT pg_database_size(current_database())")).toLongLong()
            : db.scalar(QStringLiteral("PRAGMA page_count")).toLongLong()
                  * db.scalar(QStringLiteral("PRAGMA page_size")).toLongLong();
    return double(bytes) / (1024.0 * 1024.0 * 1024.0);
}

// Adds to the template the asked tables it does not hold yet. Rows are thus written once a process
// however many benchmarks read them, and a table nobody asks for costs nothing. The list should
// name a table once, since a name given twice would be filled twice.
void fillTemplate(YearsTemplate& t, const QStringList& tables)
{
    QStringList missing;
    for (const QString& table : tables)
        if (!t.filled.contains(table))
            missing << table;
    if (missing.isEmpty())
        return;
    QElapsedTimer timer;
    timer.start();
    {
        const std::unique_ptr<platform::Db> db = openOrDie(t.target());
        fillYears(*db, missing);
    }  // closed, as the program closes it
    for (const QString& table : missing)
        t.filled.insert(table);
    // The clock runs until the connection is closed, so what closing does to the new rows counts
    // as building.
    t.seconds += timer.elapsed() / 1000.0;
    std::printf("database of years (%s, scale %d): %lld tables, %.1f GB, built in %.0f s so far\n", backendName(),
                benchScale(), qint64(t.filled.size()), gigabytesOf(*openOrDie(t.target())), t.seconds);
    std::fflush(stdout);
}

// SQLite: the asked tables' rows and statistics from the template into the
// fresh, migrated file at `path`. INSERT … SELECT * between tables of one
// definition moves the stored records and index entries as they are, without
// building anything again; the other tables stay empty, so a copy takes the
// space of what its benchmark reads, not of the whole template.
void copyYearsTables(const YearsTemplate& t, const QString& path, const QStringList& tables)
{
    // The order is fixed by SQLite: the journal mode cannot be switched to or from write-ahead
    // logging, nor a database detached, inside a transaction. So the mode and the ATTACH come
    // before the transaction and their reversal after the block that ends it. The rollback journal
    // is chosen for the reason given in fillYears().
    const std::unique_ptr<platform::Db> db = openOrDie(fileTarget(path));
    const QString journal = db->scalar(QStringLiteral("PRAGMA journal_mode")).toString();
    db->exec(QStringLiteral("PRAGMA journal_mode=DELETE"));
    db->exec(QStringLiteral("ATTACH DATABASE ? AS years"), {t.path});
    try {
        platform::Transaction transaction(*db);
        for (const QString& table : tables)
            db->exec(QStringLiteral("INSERT INTO main.%1 SELECT * FROM years.%1").arg(quoted(table)));
        // sqlite_stat1 exists only in a database where ANALYZE has stored something; without it in
        // the template the copy gets the rows alone.
        if (db->scalar(QStringLiteral("SELECT COUNT(*) FROM years.sqlite_master WHERE name = 'sqlite_stat1'")).toInt()) {
            // ANALYZE of a table still empty makes the statistics' table.
            db->exec(QStringLiteral("ANALYZE main.sqlite_master"));
            // Clears what the fresh file may have of its own, so that no table or index ends up
            // with two lines of statistics.
            db->exec(QStringLiteral("DELETE FROM main.sqlite_stat1"));
            db->exec(QStringLiteral("INSERT INTO main.sqlite_stat1 SELECT * FROM years.sqlite_stat1 WHERE tbl IN (%1)")
                         .arg(platform::placeholders(int(tables.size()))),
                     QVariantList(tables.begin(), tables.end()));
        }
        transaction.commit();
    } catch (const platform::DbError& e) {
        qFatal("the older rows were not copied: %s", qPrintable(e.logText()));
    }
    db->exec(QStringLiteral("DETACH DATABASE years"));
    db->exec(QStringLiteral("PRAGMA journal_mode=%1").arg(platform::Db::checkedIdentifier(journal)));
}

// PostgreSQL copies a template whole: the tables its benchmark did not ask
// for give their space back at once, so that the copies a benchmark holds
// together take the space of what it reads.
void emptyTablesNotAsked(platform::Db& db, const YearsTemplate& t, const QStringList& asked)
{
    // Looks at the filled tables alone, as the others have no older rows to give up. TRUNCATE
    // releases the files at once, where DELETE would leave dead rows until a vacuum.
    QStringList others;
    for (const QString& table : t.filled)
        if (!asked.contains(table))
            others << quoted(table);
    if (!others.isEmpty())
        db.exec(QStringLiteral("TRUNCATE %1").arg(others.join(QStringLiteral(", "))));
}

} // namespace

// Only the exact text pg chooses PostgreSQL; unset or anything else means SQLite. It is read anew
// at each call, while the template stays as it was made, so the variable must not change during a
// run.
platform::Backend benchBackend()
{
    return qgetenv("QUARROW_BENCH_BACKEND") == "pg" ? platform::Backend::PostgreSQL : platform::Backend::SQLite;
}

const char* backendName()
{
    return benchBackend() == platform::Backend::PostgreSQL ? "pg" : "sqlite";
}

// Unset, unreadable, zero or negative values count as 1. At 10, a table with a share of 1,000,000
// gets 10,000,000 rows.
int benchScale()
{
    const int scale = qEnvironmentVariableIntValue("QUARROW_BENCH_SCALE");
    return scale > 0 ? scale : 1;
}

namespace years {

// The first site has a name of its own; the others have at least two digits, so 7 gives 工地07 and
// 120 gives 工地120. The older rows take their sites from here, so a benchmark that asks for site(i)
// finds them.
QString site(int i)
{
    return i == 0 ? QStringLiteral("一号工地") : QStringLiteral("工地%1").arg(i, 2, 10, QChar(u'0'));
}

QStringList sites()
{
    QStringList all;
    for (int i = 0; i < kSites; ++i)
        all << site(i);
    return all;
}

// Does not wrap, unlike supplier(): the older rows hold materials from 0 to shape.materials - 1,
// and a larger number names one that is in no row.
QString material(int i)
{
    return QStringLiteral("材料%1").arg(i);
}

// The first site has two stores, even lines in 一号库 and odd ones in 二号库. The others have one,
// whatever the line.
QString store(int site, int line)
{
    if (site == 0)
        return line % 2 ? QStringLiteral("二号库") : QStringLiteral("一号库");
    return QStringLiteral("库%1").arg(site, 2, 10, QChar(u'0'));
}

// Wraps as the rows do: 43 gives 供应商3.
QString supplier(int i)
{
    return QStringLiteral("供应商%1").arg(i % kSuppliers);
}

} // namespace years

// The default shape and the 40 persons only fill in the SQL, which is not looked at here.
QStringList yearsTables()
{
    QStringList names;
    for (const YearsTable& t : yearsTablesOf({}, 40))
        names << t.table;
    return names;
}

// The rows at scale 1, or 0 for a table without older rows.
qint64 yearsShare(const QString& table)
{
    for (const YearsTable& t : yearsTablesOf({}, 40))
        if (t.table == table)
            return t.share;
    return 0;
}

std::string yearsRowsText(const QString& table)
{
    return yearsRowsText(QStringList{table});
}

// Tells the rows of the template, which is filled in the default shape, not those of a fillYears()
// call with a shape of its own. A table that is not known adds nothing.
std::string yearsRowsText(const QStringList& tables)
{
    qint64 rows = 0;
    for (const QString& table : tables)
        rows += yearsShare(table);
    return countText(rows * benchScale());
}

// Always groups by commas, 1500000 as 1,500,000, whatever the machine's language.
std::string countText(qint64 count)
{
    return QLocale(QLocale::English).toString(count).toStdString();
}

// Writes the asked tables in one transaction, so a failure leaves none of them half filled, and a
// failure ends the process. Expects the schema to be there and adds to rows already in the tables.
// A table that is filled a second time gets the same numbers again.
void fillYears(platform::Db& db, const QStringList& tables, const YearsShape& shape)
{
    const std::vector<YearsTable> known = yearsTablesOf(shape, personsPerSite(shape));
    QElapsedTimer timer;
    timer.start();
    qint64 total = 0;
    // SQLite's write-ahead log would hold every page of the one transaction
    // until it ends, as much again as the rows; a rollback journal holds
    // only the few pages the rows change.
    const bool sqlite = db.backend() == platform::Backend::SQLite;
    const QString journal = sqlite ? db.scalar(QStringLiteral("PRAGMA journal_mode")).toString() : QString();
    if (sqlite)
        db.exec(QStringLiteral("PRAGMA journal_mode=DELETE"));
    try {
        platform::Transaction t(db);
        addCalendar(db, shape);
        for (const QString& name : tables) {
            // An unknown name is a mistake in the benchmark and stops it here, before it measures
            // an empty table.
            const auto table = std::find_if(known.begin(), known.end(), [&](const YearsTable& k) { return k.table == name; });
            if (table == known.end())
                qFatal("no older rows are known for %s", qPrintable(name));
            const qint64 rows = rowsOf(*table, shape);
            // With a number for each row, more than 1095 * 999 = 1,093,905 rows would repeat
            // numbers on a day. A share of 100,000 still passes at scale 10 with 1,000,000 rows
            // and stops at scale 11 with 1,100,000. Tables numbered by document are not held to
            // this.
            if (table->perRow && rows > qint64(kDays) * 999)
                qFatal("%s holds one row a number: %lld rows pass 999 a day", qPrintable(name), rows);
            // Read before the loop drops them, as the catalogue forgets a definition together with
            // its index.
            const QStringList indexes = indexDefinitions(db, name);
            for (const QString& index : indexNames(db, name))
                db.exec(QStringLiteral("DROP INDEX %1").arg(quoted(index)));
            db.exec(fillStatement(db, *table, shape, rows));
            for (const QString& index : indexes)
                db.exec(index);
            total += rows;
        }
        // The calendar lasts as long as the connection, so without this a second call on the same
        // Db would fail to create it.
        db.exec(QStringLiteral("DROP TABLE years_days"));
        db.exec(QStringLiteral("DROP TABLE years_sites"));
        // The steps after this need the transaction ended: SQLite cannot go back to write-ahead
        // logging inside one, and PostgreSQL refuses VACUUM there.
        t.commit();
    } catch (const platform::DbError& e) {
        qFatal("the older rows were not written: %s", qPrintable(e.logText()));
    }
    if (sqlite)
        db.exec(QStringLiteral("PRAGMA journal_mode=%1").arg(platform::Db::checkedIdentifier(journal)));
    // What a server's autovacuum does to tables that grew this much.
    if (db.backend() == platform::Backend::PostgreSQL)
        for (const QString& name : tables)
            db.exec(QStringLiteral("VACUUM ANALYZE %1").arg(quoted(name)));
    std::printf("older rows (%s): %lld in %lld tables, written in %.1f s\n", backendName(), total,
                qint64(tables.size()), timer.elapsed() / 1000.0);
    std::fflush(stdout);
}

BenchDb::BenchDb(const QStringList& sites)
{
    openFresh();
    setUser(sites);
}

// Gives the folder the place meant for large files, since a copy of the older rows can be big; the
// other constructor leaves dir_ at its default. The folder exists on PostgreSQL too, but stays
// unused.
BenchDb::BenchDb(const QStringList& sites, const QStringList& yearsOf)
    : dir_(scratchPattern("bench"))
{
    openCopyOfYears(yearsOf);
    setUser(sites);
}

void BenchDb::openFresh()
{
    if (benchBackend() == platform::Backend::PostgreSQL) {
        serverDatabase_ = newServerDatabaseName("bench");
        adminExec(QStringLiteral("CREATE DATABASE %1 ENCODING 'UTF8' TEMPLATE template0").arg(serverDatabase_));
        db_ = openOrDie(serverTarget(serverDatabase_));
    } else {
        db_ = openOrDie(fileTarget(dir_.filePath(QStringLiteral("bench.db"))));
    }
    platform::migrateSchema(*db_);
}

// Makes the template if there is none, adds the tables it lacks, then copies it. Each step has
// closed its connections to the template before the copy starts, which PostgreSQL demands. The
// benchmark writes to its own copy, so the next one starts from unchanged rows.
void BenchDb::openCopyOfYears(const QStringList& yearsOf)
{
    YearsTemplate& t = yearsTemplate();
    if (!t.exists())
        createTemplate(t);
    fillTemplate(t, yearsOf);
    if (benchBackend() == platform::Backend::PostgreSQL) {
        serverDatabase_ = newServerDatabaseName("bench");
        // FILE_COPY copies the template's files whole instead of writing each page through the
        // write-ahead log, which would double the writing for a large template.
        adminExec(QStringLiteral("CREATE DATABASE %1 TEMPLATE %2 STRATEGY = FILE_COPY").arg(serverDatabase_, t.serverDatabase));
        db_ = openOrDie(serverTarget(serverDatabase_));
        emptyTablesNotAsked(*db_, t, yearsOf);
        platform::migrateSchema(*db_);
    } else {
        const QString path = dir_.filePath(QStringLiteral("bench.db"));
        // The file is created and migrated through a connection that ends here, so that
        // copyYearsTables() finds empty tables of the template's definition and no second
        // connection while it switches the journal mode.
        platform::migrateSchema(*openOrDie(fileTarget(path)));
        copyYearsTables(t, path, yearsOf);
        // Opened last: SQLite reads the statistics when it loads the schema, so a connection from
        // before the copy would plan without them.
        db_ = openOrDie(fileTarget(path));
    }
}

void BenchDb::setUser(const QStringList& sites)
{
    session.personId = QStringLiteral("1");
    // The same name the older rows carry as 制单人.
    session.personName = QStringLiteral("张三");
    session.sites = sites;
}

BenchDb::~BenchDb()
{
    // The own connection goes first. On SQLite this closes the file before dir_ removes its
    // folder; on PostgreSQL it frees the database for the drop, where FORCE ends sessions that may
    // still be connected.
    db_.reset();
    if (!serverDatabase_.isEmpty())
        adminExec(QStringLiteral("DROP DATABASE IF EXISTS %1 WITH (FORCE)").arg(serverDatabase_));
}

// Brings the database into the state of one in daily use before the rounds are measured.
// earlierSession, which may be empty, runs the measured work once beforehand. Call it after the
// benchmark has written its own rows, or the statistics will not cover them.
void BenchDb::settle(const std::function<void()>& earlierSession)
{
    if (earlierSession)
        earlierSession();
    if (db_->backend() == platform::Backend::PostgreSQL) {
        db_->exec(QStringLiteral("VACUUM ANALYZE"));
        // The pages the filling and the vacuum left dirty are written now,
        // not by the checkpointer in the middle of the rounds, where they
        // slowed whichever side happened to run then.
        db_->exec(QStringLiteral("CHECKPOINT"));
        return;
    }
    // Reopens the same Db object, so stores that hold a reference to it go on working. A query
    // prepared before this belongs to the closed connection and must not be used again.
    db_->close();
    if (!db_->open())
        qFatal("cannot open the bench database again: %s", qPrintable(db_->lastError()));
}

void bringUpToThisBuild(platform::Db& db)
{
    // Forgets that the migration files with names starting with 0400 were applied, so that
    // migrateSchema() runs them again on a database made earlier.
    db.exec(QStringLiteral("DELETE FROM SchemaMigrations WHERE 文件 LIKE '0400%'"));
    platform::migrateSchema(db);
}

// Drops the template and clears its names, so exists() is false and the next BenchDb with older
// rows builds a new one. Copies already made do not depend on it. The seconds are kept, so the
// building time printed later still covers the dropped template.
void dropYearsTemplate()
{
    YearsTemplate& t = yearsTemplate();
    if (!t.serverDatabase.isEmpty())
        adminExec(QStringLiteral("DROP DATABASE IF EXISTS %1 WITH (FORCE)").arg(t.serverDatabase));
    t.serverDatabase.clear();
    t.dir.reset();
    t.path.clear();
    // Without this the next template would pass for filled, and its copies would hold empty
    // tables.
    t.filled.clear();
}

} // namespace bench
