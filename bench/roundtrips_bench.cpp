// What an action costs a workstation over a slow link, where each statement
// is a round trip: the statements each benchmarked action sends, for 1, 10
// and 100 lines, and on PostgreSQL the time a loopback proxy that holds each
// packet 1 ms each way (tests/support/pg_proxy) adds to it.
//
// Statements: "<name> statements (<backend>): N" for each action and size;
// a count that grows with the lines, a 100-line save over 15, or an opening
// of the review centre, the login, the ledger or the summary over 15, 15,
// 10 and 10 fails the run. The login is the program's own start-up, login
// window and main window, driven offscreen to the main window shown.
// Latency: "<name> latency (pg): N ms added" for the 100-line receipt save,
// its load, the ledger and the site summary, each at most 30 ms.

#include "bench_db.h"
#include "bench_receipt.h"
#include "bench_rounds.h"
#include "pg_proxy.h"

#include "admin/seeding.h"
#include "app/application.h"
#include "app/server_settings.h"
#include "app/startup.h"
#include "app/version.h"
#include "admin/user_records.h"
#include "common/lookups.h"
#include "common/names.h"
#include "common/session.h"
#include "masterdata/movement_ledger.h"
#include "masterdata/site_summary.h"
#include "materials/bulk_receipt_store.h"
#include "platform/db/db.h"
#include "platform/db/schema.h"
#include "platform/paths.h"
#include "platform/widget_prompter.h"
#include "review/review_queues.h"

#include <QAbstractItemView>
#include <QComboBox>
#include <QDialog>
#include <QCoreApplication>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <benchmark/benchmark.h>

#include <functional>

namespace {

using namespace bench;

const QString kSite = years::site(0);
constexpr int kMostLines = 100;
// The tables the measured actions write and read: the receipt, its ledger
// row, and the tables of the movement ledger and of the site summary, each
// holding its older rows.
const QStringList kYearsTables = {
    QStringLiteral("材料入库表"),     QStringLiteral("大材直进直出表"), QStringLiteral("材料出库表"),
    QStringLiteral("材料退库表"),     QStringLiteral("零星材料入库表"), QStringLiteral("零星材料直进直出表"),
    QStringLiteral("零星材料出库表"), QStringLiteral("零星材料退库表"), QStringLiteral("材料报损表"),
    QStringLiteral("盘点表"),         QStringLiteral("材料调拨表"),     QStringLiteral("资金流水表")};

// One stock row per material, in two stores, and some movements of the
// first material in each of its ledger's tables.
void addData(platform::Db& db)
{
    platform::Transaction t(db);
    db.exec(QStringLiteral("INSERT INTO 库房信息表(编号, 名称) VALUES (1, '一号库'), (2, '二号库')"));
    db.exec(QStringLiteral("INSERT INTO 工地名称(工地编号, 工地名称) VALUES (1, ?)"), {kSite});
    QStringList rows;
    for (int i = 0; i < kMostLines; ++i)
        rows << QStringLiteral("(%1, '大材', '', '材料%2', 'Φ12', '吨', %3, 0, 0, 0)").arg(i + 1).arg(i).arg(i % 2 + 1);
    db.exec(QStringLiteral("INSERT INTO 材料规格表(编号, 类别, 类别2, 品名, 规格, 单位, 库房编号, 数量, 金额, 单位平均价格) VALUES ") +
            rows.join(u','));
    t.commit();
}

materials::BulkReceipt receipt(int lines)
{
    return benchReceipt(kSite, lines);
}

// The user of the bench: both stores, every function.
common::Session keeper(const BenchDb& b)
{
    common::Session s = b.session;
    s.stores = {1, 2};
    s.functionList = QString(200, u'1');
    return s;
}

qint64 statementsOf(platform::Db& db, const std::function<void()>& action)
{
    const qint64 before = db.statementCount();
    action();
    return db.statementCount() - before;
}

QString savedReceipt(platform::Db& db, const common::Session& s, int lines)
{
    const common::SaveOutcome outcome = materials::BulkReceiptStore(db, s).save(receipt(lines));
    if (outcome.status != common::SaveOutcome::Status::Saved)
        qFatal("receipt not saved: %s", qPrintable(outcome.refusal.message));
    return outcome.number;
}

void ledger(platform::Db& db, const common::Session& s)
{
    masterdata::MovementLedger(db, s).inStore(QStringLiteral("大材"), QStringLiteral("材料0"), QStringLiteral("Φ12"),
                                              QStringLiteral("一号库"));
}

void summary(platform::Db& db, const common::Session& s)
{
    masterdata::SummaryConditions c;
    c.site = kSite;
    c.category = QStringLiteral("大材");
    masterdata::SiteSummary(db, s).build(c);
}

// A save of 1, 10 and 100 lines and the load of each: what they send must
// not grow with the lines.
void SaveStatements(benchmark::State& state)
{
    for (auto _ : state) {
        BenchDb b({kSite}, kYearsTables);
        addData(b.db());
        const common::Session s = keeper(b);
        // The first save of a connection also prepares its statements, each
        // a round trip of its own on PostgreSQL (shown, not held).
        const qint64 preparedBefore = b.db().prepareCount();
        savedReceipt(b.db(), s, 1);
        reportFigure("receipt save prepares (first on a connection)", double(b.db().prepareCount() - preparedBefore),
                     true, "", 0);
        std::map<int, qint64> saves;
        std::map<int, qint64> loads;
        for (int lines : {1, 10, kMostLines}) {
            QString number;
            saves[lines] = statementsOf(b.db(), [&] { number = savedReceipt(b.db(), s, lines); });
            loads[lines] = statementsOf(b.db(), [&] { materials::BulkReceiptStore(b.db(), s).load(number); });
        }
        for (int lines : {1, 10, kMostLines}) {
            const std::string size = lines == 1 ? "1 line" : std::to_string(lines) + " lines";
            reportFigure("receipt save (" + size + ") statements", double(saves[lines]),
                         saves[lines] <= saves[1] && saves[lines] <= 15, "", 0);
            reportFigure("receipt load (" + size + ") statements", double(loads[lines]), loads[lines] <= loads[1], "", 0);
        }
        // The ledger and the summary over the rows the receipts left.
        qint64 firstSummary = -1;
        for (int rows : {1, 10, kMostLines}) {
            const std::string size = rows == 1 ? "1 receipt" : std::to_string(rows) + " receipts";
            while (b.db().scalar(QStringLiteral("SELECT COUNT(DISTINCT 编号) FROM 材料入库表 WHERE 日期 = ?"),
                                 {receipt(1).date}).toInt() < rows)
                savedReceipt(b.db(), s, kMostLines);
            const qint64 listed = statementsOf(b.db(), [&] { ledger(b.db(), s); });
            const qint64 summed = statementsOf(b.db(), [&] { summary(b.db(), s); });
            reportFigure("ledger (" + size + ") statements", double(listed), listed <= 10, "", 0);
            if (firstSummary < 0)
                firstSummary = summed;
            reportFigure("summary (" + size + ") statements", double(summed),
                         summed <= firstSummary && summed <= 10, "", 0);
        }
        const qint64 centre = statementsOf(b.db(), [&] { review::collectReviewQueues(b.db(), s); });
        reportFigure("review centre statements", double(centre), centre <= 10, "", 0);
    }
}

// Logs the bench's user in through the login window's own list, keys and
// buttons, as he would; any message or question fails the run, since a
// usual start asks nothing.
class LoginDriver : public platform::WidgetPrompter {
public:
    explicit LoginDriver(QString password) : password_(std::move(password)) {}

    int runDialog(QDialog& dialog) override
    {
        if (dialog.objectName() == names::window::kLogin)
            QTimer::singleShot(0, &dialog, [this, &dialog] { logInOnceListed(dialog); });
        return WidgetPrompter::runDialog(dialog);
    }
    void inform(const QString&, const QString& text, platform::MessageIcon) override
    {
        qFatal("unexpected message at start-up: %s", qPrintable(text));
    }
    bool ask(const QString&, const QString& text, platform::MessageIcon) override
    {
        qFatal("unexpected question at start-up: %s", qPrintable(text));
    }
    platform::Answer askYesNoCancel(const QString&, const QString& text) override
    {
        qFatal("unexpected question at start-up: %s", qPrintable(text));
    }

private:
    // The window takes input once it has opened the database and read its lists.
    void logInOnceListed(QDialog& login)
    {
        auto* users = login.findChild<QComboBox*>(QStringLiteral("Cmb"));
        if (users->count() == 0) {
            QTimer::singleShot(5, &login, [this, &login] { logInOnceListed(login); });
            return;
        }
        // He opens the list of users and takes the first, ticks all his
        // sites, types his password and presses 进入.
        QTest::keyClick(users, Qt::Key_Down, Qt::AltModifier);
        QTest::keyClick(users->view(), Qt::Key_Return);
        if (users->currentText().isEmpty())
            qFatal("the login window took no user from its list");
        QTest::mouseClick(login.findChild<QRadioButton*>(QStringLiteral("Opt0")), Qt::LeftButton);
        auto* password = login.findChild<QLineEdit*>(QStringLiteral("Text2"));
        QTest::mouseClick(password, Qt::LeftButton);
        QTest::keyClicks(password, password_);
        QTest::mouseClick(login.findChild<QPushButton*>(QStringLiteral("Command1")), Qt::LeftButton);
    }

    QString password_;
};

// The settings file of a workstation that reaches the bench's database: on
// PostgreSQL through the server's socket folder, as a workstation on the
// server's own machine does without the server's certificate.
void pointSettingsAt(platform::Db& db)
{
    const platform::DbTarget& target = db.target();
    app::ServerSettings settings;
    if (target.backend == platform::Backend::PostgreSQL) {
        const QString folder =
            db.scalar(QStringLiteral("SHOW unix_socket_directories")).toString().section(u',', 0, 0).trimmed();
        settings.dbName = target.databaseName;
        settings.dbUser = target.user;
        settings.dbPassword = target.password;
        settings.dbServer = QStringLiteral("%1,%2").arg(folder).arg(target.port);
    } else {
        settings.dbServer = app::ServerSettings::kSqlitePrefix + target.sqlitePath;
    }
    if (!app::writeServerSettings(platform::AppPaths::settingsFile(), platform::AppPaths::keyFile(), settings))
        qFatal("cannot write the connection settings");
}

// A usual start on a database this build already brought up, to the main
// window shown: the program's own start-up, login window and main window,
// driven offscreen; what its one connection sent by then.
void LoginStatements(benchmark::State& state)
{
    for (auto _ : state) {
        BenchDb b({kSite});
        addData(b.db());
        if (!admin::SystemTablesSeeded(b.db()))
            admin::SeedDatabase(b.db());
        if (!admin::createFirstSuperuser(b.db(), QStringLiteral("secret")).saved())
            qFatal("no first user");
        b.db().exec(QStringLiteral("UPDATE 用户表 SET GdList = ?"), {kSite + u','});
        app::recordBuildNumber(b.db(), app::kBuildDate);

        QTemporaryDir dataRoot;
        qputenv("QUARROW_DATA_ROOT", dataRoot.path().toLocal8Bit());
        pointSettingsAt(b.db());
        LoginDriver driver(QStringLiteral("secret"));
        qint64 sent = -1;
        qint64 prepares = 0;
        const int exitCode = app::runProgram(driver, [&](platform::Db& db, app::MainWindow&) {
            // What the shown window queued for its first turn belongs to the login too.
            QCoreApplication::processEvents();
            sent = db.statementCount();
            prepares = db.prepareCount();
            return 0;
        });
        qunsetenv("QUARROW_DATA_ROOT");
        if (exitCode != 0 || sent < 0)
            qFatal("the login did not reach the main window");
        // Held on the server, where each is a round trip; shown on SQLite.
        const bool server = benchBackend() == platform::Backend::PostgreSQL;
        reportFigure("login statements", double(sent), !server || sent <= 15, "", 0);
        reportFigure("login prepares", double(prepares), true, "", 0);
    }
}

// What the proxy adds to an action: the median of what each round's run
// through the proxy took over its straight run beside it. A difference of
// the two medians moved by tens of milliseconds where the action itself
// takes most of a second (the summary over ten times the years), far more
// than its few round trips add.
double addedMs(int rounds, const std::function<void()>& direct, const std::function<void()>& proxied)
{
    const Comparison c = interleave(rounds, proxied, direct);
    std::vector<double> added;
    for (size_t i = 0; i < c.measured.size(); ++i)
        added.push_back(c.measured[i] - c.baseline[i]);
    return median(added) * 1000;
}

void ProxyLatency(benchmark::State& state)
{
    if (benchBackend() != platform::Backend::PostgreSQL) {
        state.SkipWithError("PostgreSQL only");
        return;
    }
    for (auto _ : state) {
        BenchDb b({kSite}, kYearsTables);
        addData(b.db());
        const common::Session s = keeper(b);
        const PgProxy proxy(b.db().target().port, {.delayMs = 1, .sourceDir = QStringLiteral(QUARROW_SOURCE_DIR)});
        platform::Db slow(proxy.target(b.db().target()));
        if (!slow.open())
            qFatal("no connection through the proxy: %s", qPrintable(slow.lastError()));
        platform::Db& fast = b.db();
        // Each connection prepares its statements once, before the rounds.
        const QString number = savedReceipt(fast, s, kMostLines);
        savedReceipt(slow, s, kMostLines);
        constexpr int kRounds = 15;
        const auto figure = [](const std::string& name, double ms) {
            reportFigure(name + " latency", ms, ms <= 30, " ms added", 0);
        };
        // The yardstick: what the proxy adds to one bare round trip on this
        // machine now (2 ms on an idle one; more while other work keeps the
        // cores busy and every hop waits to be scheduled).
        constexpr int kBareTrips = 20;
        const auto bareTrips = [](platform::Db& db) {
            for (int i = 0; i < kBareTrips; ++i)
                db.scalar(QStringLiteral("SELECT 1"));
        };
        const double bareMs = addedMs(kRounds, [&] { bareTrips(fast); }, [&] { bareTrips(slow); }) / kBareTrips;
        reportFigure("bare round trip latency", bareMs, true, " ms added", 1);
        figure("receipt save", addedMs(kRounds, [&] { savedReceipt(fast, s, kMostLines); },
                                       [&] { savedReceipt(slow, s, kMostLines); }));
        figure("receipt load", addedMs(kRounds, [&] { materials::BulkReceiptStore(fast, s).load(number); },
                                       [&] { materials::BulkReceiptStore(slow, s).load(number); }));
        figure("ledger", addedMs(kRounds, [&] { ledger(fast, s); }, [&] { ledger(slow, s); }));
        figure("summary", addedMs(kRounds, [&] { summary(fast, s); }, [&] { summary(slow, s); }));
    }
}

} // namespace

BENCHMARK(SaveStatements)->Iterations(1)->Unit(benchmark::kMillisecond);
BENCHMARK(LoginStatements)->Iterations(1)->Unit(benchmark::kMillisecond);
BENCHMARK(ProxyLatency)->Iterations(1)->Unit(benchmark::kMillisecond);
