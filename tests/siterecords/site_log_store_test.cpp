#include "siterecords/site_log_store.h"

#include "common/write_scope.h"
#include "test_db.h"
#include "test_registry.h"
#include "workstations.h"

#include <QTest>

using siterecords::SiteLog;
using siterecords::SiteLogDay;
using siterecords::SiteLogStore;

namespace {

const QString kSite = QStringLiteral("一号工地");
const QString kOtherSite = QStringLiteral("二号工地");
const QString kForeignSite = QStringLiteral("三号工地");

common::Session recorder(const QString& name = QStringLiteral("张三"))
{
    common::Session s;
    s.personId = QStringLiteral("7");
    s.personName = name;
    s.functionList = QString(300, u'1');
    s.sites = {kSite, kOtherSite};
    return s;
}

void addSites(platform::Db& db)
{
    int number = 0;
    for (const QString& site : {kSite, kOtherSite, kForeignSite})
        db.exec(QStringLiteral("INSERT INTO 工地名称(工地编号, 工地名称) VALUES (?, ?)"), {++number, site});
}

SiteLog started(SiteLogStore& store, const QDate& day, const QString& site = kSite)
{
    auto log = store.start(site, day);
    if (!std::holds_alternative<SiteLog>(log))
        qFatal("day not started: %s", qPrintable(std::get<common::Refusal>(log).message));
    SiteLog sheet = std::get<SiteLog>(log);
    sheet.dayWeather = QStringLiteral(" 晴 ");
    sheet.production = QStringLiteral("浇筑'二层'楼板");
    sheet.engineer = QStringLiteral("李四");
    return sheet;
}

void mustSave(SiteLogStore& store, const SiteLog& log)
{
    const common::SaveOutcome outcome = store.save(log);
    if (!outcome.saved())
        qFatal("not saved: %s", qPrintable(outcome.refusal.message));
}

} // namespace

class SiteLogStoreTest : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void weekdayOfTheSheet_data();
    void weekdayOfTheSheet();
    void insertThenUpdateKeepsTheDay();
    void secondLogOfTheDayRefused();
    void secondLogFromTwoWorkstations();
    void onlyTheRecorderWrites_data();
    void onlyTheRecorderWrites();
    void refusesBadSheets_data();
    void refusesBadSheets();
    void periodListsBothEnds_data();
    void periodListsBothEnds();
    void deletingADayAlreadyGoneSaysSo();
    void aDayChangedSinceShownIsRefused();
};

void SiteLogStoreTest::weekdayOfTheSheet_data()
{
    QTest::addColumn<QDate>("day");
    QTest::addColumn<QString>("weekday");
    QTest::newRow("Thursday") << QDate(2012, 5, 3) << "四";
    QTest::newRow("Sunday") << QDate(2012, 5, 6) << "日";
    QTest::newRow("Monday") << QDate(2012, 5, 7) << "一";
}

void SiteLogStoreTest::weekdayOfTheSheet()
{
    QFETCH(QDate, day);
    QFETCH(QString, weekday);
    QCOMPARE(siterecords::weekdayText(day), weekday);
    QCOMPARE(SiteLogStore::dateOf(QString::number(day.year()), QString::number(day.month()),
                                  QString::number(day.day())),
             std::optional<QDate>(day));
}

void SiteLogStoreTest::insertThenUpdateKeepsTheDay()
{
    TestDb t;
    addSites(t.db());
    const common::Session session = recorder();
    SiteLogStore store(t.db(), session);
    SiteLog log = started(store, QDate(2012, 5, 3));
    QCOMPARE(log.month, QStringLiteral("05"));
    QCOMPARE(log.weekday, QStringLiteral("四"));
    mustSave(store, log);

    const std::vector<SiteLogDay> days = store.days(kSite);
    QCOMPARE(days.size(), size_t(1));
    QCOMPARE(days[0].date, QStringLiteral("2012-05-03"));
    std::optional<SiteLog> shown = store.load(kSite, days[0]);
    QVERIFY(shown);
    QCOMPARE(shown->dayWeather, QStringLiteral("晴"));
    QCOMPARE(shown->production, QStringLiteral("浇筑'二层'楼板"));

    // A shown day saves again: content rewritten, the day's texts as first stored.
    shown->weekday = QStringLiteral("五");
    shown->materials = QString(500, u'钢');
    shown->dayWeather = QStringLiteral("阴");
    mustSave(store, *shown);
    const std::optional<SiteLog> again = store.load(kSite, days[0]);
    QVERIFY(again);
    QCOMPARE(again->dayWeather, QStringLiteral("阴"));
    QCOMPARE(again->materials.size(), 500);
    QCOMPARE(again->weekday, QStringLiteral("四"));
    QCOMPARE(t->scalar(QStringLiteral("SELECT COUNT(*) FROM 施工日志表")).toInt(), 1);
}

void SiteLogStoreTest::secondLogOfTheDayRefused()
{
    TestDb t;
    addSites(t.db());
    const common::Session session = recorder();
    SiteLogStore store(t.db(), session);
    const SiteLog first = started(store, QDate(2012, 5, 3));
    const SiteLog second = started(store, QDate(2012, 5, 3));
    mustSave(store, first);

    const auto again = store.start(kSite, QDate(2012, 5, 3));
    QVERIFY(std::holds_alternative<common::Refusal>(again));
    QCOMPARE(std::get<common::Refusal>(again).message,
             QStringLiteral("您在：一号工地这个工地2012-05-03这个日期，已经填写过施工日志，不能重复填写。请查询！"));
    // A sheet started before the first save is refused the same way.
    const common::SaveOutcome outcome = store.save(second);
    QCOMPARE(outcome.status, common::SaveOutcome::Status::Refused);
    QCOMPARE(outcome.refusal.message, std::get<common::Refusal>(again).message);

    // Another recorder keeps a log of the same site and day.
    const common::Session other = recorder(QStringLiteral("王五"));
    SiteLogStore otherStore(t.db(), other);
    mustSave(otherStore, started(otherStore, QDate(2012, 5, 3)));
    const std::vector<SiteLogDay> days = store.days(kSite);
    QCOMPARE(days.size(), size_t(2));
    QCOMPARE(days[0].date, days[1].date);
}

void SiteLogStoreTest::secondLogFromTwoWorkstations()
{
    TestDb t;
    addSites(t.db());
    const common::Session session = recorder();
    SiteLogStore first(t.db(), session);
    const SiteLog log = started(first, QDate(2012, 5, 3));
    QString refusals[2];
    const QStringList failures = runWorkstations(t, 2, [&](platform::Db& db, int index) {
        const common::SaveOutcome outcome = SiteLogStore(db, session).save(log);
        if (!outcome.saved())
            refusals[index] = outcome.refusal.message;
    });
    QCOMPARE(failures, QStringList(2));
    QCOMPARE(QStringList({refusals[0], refusals[1]}).join(QString()),
             siterecords::secondLogMessage(kSite, QDate(2012, 5, 3)));
    QCOMPARE(t->scalar(QStringLiteral("SELECT COUNT(*) FROM 施工日志表")).toInt(), 1);
}

void SiteLogStoreTest::onlyTheRecorderWrites_data()
{
    QTest::addColumn<QString>("user");
    QTest::addColumn<bool>("mayWrite");
    QTest::newRow("the recorder") << "张三" << true;
    QTest::newRow("another recorder") << "王五" << false;
    QTest::newRow("the superuser") << common::Session::kSuperuserName << false;
}

void SiteLogStoreTest::onlyTheRecorderWrites()
{
    QFETCH(QString, user);
    QFETCH(bool, mayWrite);
    TestDb t;
    addSites(t.db());
    const common::Session owner = recorder();
    SiteLogStore ownerStore(t.db(), owner);
    mustSave(ownerStore, started(ownerStore, QDate(2012, 5, 3)));

    const common::Session session = recorder(user);
    SiteLogStore store(t.db(), session);
    SiteLog shown = *store.load(kSite, store.days(kSite).at(0));
    shown.dayWeather = QStringLiteral("雾");
    QCOMPARE(store.save(shown).saved(), mayWrite);
    QCOMPARE(store.load(kSite, store.days(kSite).at(0))->dayWeather,
             mayWrite ? QStringLiteral("雾") : QStringLiteral("晴"));
    const common::WriteOutcome removed = store.remove(*store.load(kSite, store.days(kSite).at(0)));
    QCOMPARE(removed.ok, mayWrite);
    if (!mayWrite)
        QCOMPARE(removed.refusal.message, siterecords::kNotYourLog);
    QCOMPARE(t->scalar(QStringLiteral("SELECT COUNT(*) FROM 施工日志表")).toInt(), mayWrite ? 0 : 1);
}

void SiteLogStoreTest::refusesBadSheets_data()
{
    QTest::addColumn<QString>("member");
    QTest::addColumn<QString>("value");
    QTest::addColumn<QString>("message");
    QTest::addColumn<QString>("field");
    QTest::newRow("empty weekday") << "weekday" << "" << siterecords::kLogFieldEmpty << "weekday";
    QTest::newRow("empty month") << "month" << "" << siterecords::kLogFieldEmpty << "month";
    QTest::newRow("no such day") << "day" << "31" << siterecords::kBadLogDate << "year";
    QTest::newRow("record too long") << "production" << QString(501, u'字') << "生产记录不能超过500个字！"
                                     << "production";
    QTest::newRow("site not of the login") << "site" << kForeignSite << common::kSiteOutOfScope << "site";
}

void SiteLogStoreTest::refusesBadSheets()
{
    QFETCH(QString, member);
    QFETCH(QString, value);
    QFETCH(QString, message);
    QFETCH(QString, field);
    TestDb t;
    addSites(t.db());
    const common::Session session = recorder();
    SiteLogStore store(t.db(), session);
    SiteLog log = started(store, QDate(2012, 4, 3));
    QString SiteLog::*target = member == "weekday" ? &SiteLog::weekday
        : member == "month"                        ? &SiteLog::month
        : member == "day"                          ? &SiteLog::day
        : member == "production"                   ? &SiteLog::production
                                                   : &SiteLog::site;
    log.*target = value;
    const common::SaveOutcome outcome = store.save(log);
    QCOMPARE(outcome.status, common::SaveOutcome::Status::Refused);
    QCOMPARE(outcome.refusal.message, message);
    QCOMPARE(outcome.refusal.field, field);
    QCOMPARE(t->scalar(QStringLiteral("SELECT COUNT(*) FROM 施工日志表")).toInt(), 0);
}

void SiteLogStoreTest::periodListsBothEnds_data()
{
    QTest::addColumn<QDate>("first");
    QTest::addColumn<QDate>("last");
    QTest::addColumn<QStringList>("dates");
    QTest::newRow("inclusive") << QDate(2012, 5, 3) << QDate(2012, 5, 6)
                               << QStringList{"2012-05-03", "2012-05-06"};
    QTest::newRow("one day") << QDate(2012, 5, 6) << QDate(2012, 5, 6) << QStringList{"2012-05-06"};
    QTest::newRow("start after end") << QDate(2012, 5, 6) << QDate(2012, 5, 3) << QStringList{};
}

void SiteLogStoreTest::periodListsBothEnds()
{
    QFETCH(QDate, first);
    QFETCH(QDate, last);
    QFETCH(QStringList, dates);
    TestDb t;
    addSites(t.db());
    const common::Session session = recorder();
    SiteLogStore store(t.db(), session);
    for (const QDate& day : {QDate(2012, 5, 2), QDate(2012, 5, 3), QDate(2012, 5, 6), QDate(2012, 5, 7)})
        mustSave(store, started(store, day));
    mustSave(store, started(store, QDate(2012, 5, 4), kOtherSite));
    QStringList listed;
    for (const SiteLogDay& day : store.daysInPeriod(kSite, first, last))
        listed << day.date;
    QCOMPARE(listed, dates);
}

void SiteLogStoreTest::deletingADayAlreadyGoneSaysSo()
{
    TestDb t;
    addSites(t.db());
    const common::Session session = recorder();
    SiteLogStore store(t.db(), session);
    mustSave(store, started(store, QDate(2012, 5, 3)));
    const SiteLog log = *store.load(kSite, store.days(kSite).at(0));
    QVERIFY(store.remove(log).ok);
    QVERIFY(store.days(kSite).empty());
    const common::WriteOutcome again = store.remove(log);
    QVERIFY(!again.ok);
    QCOMPARE(again.refusal.message, siterecords::kLogGone);
    QCOMPARE(store.save(log).refusal.message, siterecords::kLogGone);
}

void SiteLogStoreTest::aDayChangedSinceShownIsRefused()
{
    TestDb t;
    addSites(t.db());
    const common::Session session = recorder();
    SiteLogStore store(t.db(), session);
    mustSave(store, started(store, QDate(2012, 5, 3)));
    // The same recorder has the day open on two workstations.
    SiteLog first = *store.load(kSite, store.days(kSite).at(0));
    SiteLog second = first;
    first.dayWeather = QStringLiteral("雾");
    mustSave(store, first);
    second.dayWeather = QStringLiteral("大雪");
    QCOMPARE(store.save(second).refusal.message, common::kStaleDocument);
    QCOMPARE(store.remove(second).refusal.message, common::kStaleDocument);
    QCOMPARE(store.load(kSite, store.days(kSite).at(0))->dayWeather, QStringLiteral("雾"));
}

QUARROW_TEST(SiteLogStoreTest)
#include "site_log_store_test.moc"
