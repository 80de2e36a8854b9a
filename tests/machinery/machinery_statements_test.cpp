/*
 * Counts the database statements that machinery rentals and haulage lines send. Each builder fills
 * a Case with callbacks that open their own store on the given database and session, and
 * documentSendsAFixedNumber picks a builder by kind and passes its Case with the expected counts
 * to verifyCounts. The callbacks share no state: a save returns a number as text, and load, resave
 * and remove find the stored documents by it.
 */
#include "machinery/haulage_store.h"
#include "machinery/machinery_rental_store.h"

#include "document_statements.h"
#include "machinery_fixtures.h"
#include "test_registry.h"

using namespace document_statements;
namespace fx = machinery_fixtures;

// Machinery rentals and haulage: their saves, loads, re-saves and deletes
// send as many statements for ten lines as for one.
namespace machinery_statements {

Case rentalCase()
{
    using machinery::MachineryRentalStore;
    Case c;
    c.prepare = fx::addSitesAndSuppliers;
    c.save = [](Db& db, const Session& s, int n) {
        machinery::MachineryRental r = fx::rental();
        r.lines.clear();
        for (int i = 0; i < n; ++i)
            r.lines.push_back(fx::rentalLine(QStringLiteral("机械%1").arg(i), 100));
        return numberOf(MachineryRentalStore(db, s).save(r));
    };
    c.load = [](Db& db, const Session& s, const QString& number) -> std::optional<QString> {
        const auto r = MachineryRentalStore(db, s).load(number);
        return r ? std::optional<QString>(r->version) : std::nullopt;
    };
    c.resave = [](Db& db, const Session& s, const QString& number, const QString&) {
        // The rental is dereferenced unchecked, so the number must belong to a stored one. This
        // load runs inside the callback, so a resave sends its statements too.
        machinery::MachineryRental r = *MachineryRentalStore(db, s).load(number);
        for (auto& l : r.lines)
            l.price = l.amount = QStringLiteral("120");
        return !numberOf(MachineryRentalStore(db, s).save(r)).isEmpty();
    };
    c.remove = [](Db& db, const Session& s, const QString& number, const QString& version) {
        return done(MachineryRentalStore(db, s).remove(number, version));
    };
    return c;
}

// A batch of new haulage lines (each a document of its own: the "number"
// here is the list of them), then the found lines saved again, changed.
Case haulageCase()
{
    using machinery::HaulageStore;
    Case c;
    c.prepare = fx::addSitesAndSuppliers;
    c.save = [](Db& db, const Session& s, int n) {
        // Makes n copies of one line. Their numbers are read back from this vector below, so save
        // has to write them into it.
        std::vector<machinery::HaulageLine> lines(size_t(n), fx::haulageLine(true));
        if (!HaulageStore(db, s).save(lines).saved())
            return QString();
        QStringList numbers;
        for (const auto& l : lines)
            numbers << l.number;
        return numbers.join(u',');
    };
    c.load = [](Db& db, const Session& s, const QString& numbers) -> std::optional<QString> {
        // Only the first line's version is returned, as remove below takes one version and deletes
        // one line.
        const auto lines = HaulageStore(db, s).loadLines(numbers.split(u','));
        return lines.empty() ? std::nullopt : std::optional<QString>(lines.front().version);
    };
    c.resave = [](Db& db, const Session& s, const QString& numbers, const QString&) {
        HaulageStore store(db, s);
        auto lines = store.loadLines(numbers.split(u','));
        for (auto& l : lines)
            l.quantity = 3, l.amount = 3 * l.price;
        return store.save(lines).saved();
    };
    c.remove = [](Db& db, const Session& s, const QString& numbers, const QString& version) {
        // For "a,b,c" section 0 is "a", so one line is deleted however many were saved.
        return done(HaulageStore(db, s).remove(numbers.section(u',', 0, 0), version));
    };
    return c;
}

} // namespace machinery_statements

using namespace machinery_statements;

class MachineryStatementsTest : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void documentSendsAFixedNumber_data();
    void documentSendsAFixedNumber();
};

void MachineryStatementsTest::documentSendsAFixedNumber_data()
{
    QTest::addColumn<QString>("kind");
    // Neither builder sets a pass or undo callback; their four places hold -1.
    QTest::addColumn<Expected>("expected");
    // save, savePg, load, resave, resavePg, pass, passPg, undo, undoPg, remove, removePg
    QTest::newRow("机械租赁") << "机械租赁" << Expected{7, 6, 1, 11, 11, -1, -1, -1, -1, 6, 7};
    QTest::newRow("运输") << "运输" << Expected{7, 7, 1, 9, 10, -1, -1, -1, -1, 6, 7};
}

void MachineryStatementsTest::documentSendsAFixedNumber()
{
    QFETCH(QString, kind);
    QFETCH(Expected, expected);
    // Holds the builders, not built cases, so only the chosen one runs. A data row whose kind has
    // no entry here makes at() throw.
    static const std::map<QString, std::function<Case()>> cases = {
        {QStringLiteral("机械租赁"), rentalCase},
        {QStringLiteral("运输"), haulageCase},
    };
    verifyCounts(cases.at(kind)(), fx::user(), expected);
}

QUARROW_TEST(MachineryStatementsTest)
#include "machinery_statements_test.moc"
