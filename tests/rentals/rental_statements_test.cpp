#include "rentals/rental_note_store.h"

#include "document_statements.h"
#include "rental_fixtures.h"
#include "test_registry.h"

using namespace document_statements;
namespace fx = rental_fixtures;

// A rental note's save, load, re-save and delete send as many statements
// for ten lines as for one.
namespace rental_statements {

QString material(int i)
{
    return QStringLiteral("租料%1").arg(i);
}

// Ten rented materials in the first store besides the fixture's.
void addMaterials(Db& db)
{
    fx::addReferenceData(db);
    QStringList rows;
    for (int i = 0; i < 10; ++i)
        rows << QStringLiteral("(%1, '租赁材料', '架管', '%2', '6', '根', 100, 1, 2, 200)").arg(10 + i).arg(material(i));
    db.exec(QStringLiteral("INSERT INTO 材料规格表(编号, 类别, 类别2, 品名, 规格, 单位, 数量, 库房编号, 单位平均价格, 金额) VALUES ") +
            rows.join(u','));
}

rentals::RentalNote rentalNote(int n)
{
    std::vector<rentals::RentalLine> lines;
    for (int i = 0; i < n; ++i) {
        rentals::RentalLine l = fx::line(material(i), QStringLiteral("6"), 10);
        l.subclass = QStringLiteral("架管");
        lines.push_back(l);
    }
    return fx::note(rentals::kRentIn, lines);
}

Case rentalNoteCase()
{
    using rentals::RentalNoteStore;
    Case c;
    c.prepare = addMaterials;
    c.save = [](Db& db, const Session& s, int n) { return numberOf(RentalNoteStore(db, s).save(rentalNote(n))); };
    c.load = [](Db& db, const Session& s, const QString& number) -> std::optional<QString> {
        const auto note = RentalNoteStore(db, s).load(number);
        return note ? std::optional<QString>(note->version) : std::nullopt;
    };
    c.resave = [](Db& db, const Session& s, const QString& number, const QString&) {
        rentals::RentalNote note = *RentalNoteStore(db, s).load(number);
        for (auto& l : note.lines)
            l.count = l.total = 12;
        return !numberOf(RentalNoteStore(db, s).save(note)).isEmpty();
    };
    c.remove = [](Db& db, const Session& s, const QString& number, const QString& version) {
        return done(RentalNoteStore(db, s).remove(number, version));
    };
    return c;
}

} // namespace rental_statements

using namespace rental_statements;

class RentalStatementsTest : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void documentSendsAFixedNumber_data();
    void documentSendsAFixedNumber();
};

void RentalStatementsTest::documentSendsAFixedNumber_data()
{
    QTest::addColumn<QString>("kind");
    QTest::addColumn<Expected>("expected");
    // save, savePg, load, resave, resavePg, pass, passPg, undo, undoPg, remove, removePg; a re-save
    // and a delete take away 租 lines, and read what stays out under the lessor's lock.
    QTest::newRow("租赁明细") << "租赁明细" << Expected{9, 11, 1, 16, 20, -1, -1, -1, -1, 13, 17};
}

void RentalStatementsTest::documentSendsAFixedNumber()
{
    QFETCH(QString, kind);
    QFETCH(Expected, expected);
    static const std::map<QString, std::function<Case()>> cases = {
        {QStringLiteral("租赁明细"), rentalNoteCase},
    };
    verifyCounts(cases.at(kind)(), fx::user(), expected);
}

QUARROW_TEST(RentalStatementsTest)
#include "rental_statements_test.moc"
