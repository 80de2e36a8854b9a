#pragma once

// A workstation over a slow link waits one round trip per statement: the
// table tests of each folder hold the statements of a document's save,
// load, delete and review decisions, and a document of ten lines must send
// exactly what one of one line does. A case says how its kind does each
// step; the harness runs them on a fresh database and counts.

#include "common/outcome.h"
#include "common/session.h"
#include "platform/db/db.h"
#include "test_db.h"

#include <QString>
#include <QtTest>
#include <functional>
#include <optional>

namespace document_statements {

using Db = platform::Db;
using Session = common::Session;

// What one kind does. Every step but the save may be left empty: the kind
// has no such step of its own, and its count stays -1.
struct Case {
    // The database the kind needs (sites, stock, employees, a review level).
    std::function<void(Db&)> prepare = {};
    // Saves a new document of n lines; its number back, empty when refused.
    std::function<QString(Db&, const Session&, int)> save = {};
    // Loads it again; its version back, nothing when not found.
    std::function<std::optional<QString>(Db&, const Session&, const QString&)> load = {};
    // Saves the loaded document again unchanged but for one value on each line.
    std::function<bool(Db&, const Session&, const QString& number, const QString& version)> resave = {};
    // A first-level pass, then its undo.
    std::function<bool(Db&, const Session&, const QString&)> pass = {};
    std::function<bool(Db&, const Session&, const QString&)> undo = {};
    std::function<bool(Db&, const Session&, const QString& number, const QString& version)> remove = {};
};

struct Counts {
    qint64 save = -1;
    qint64 load = -1;
    qint64 resave = -1;
    qint64 pass = -1;
    qint64 undo = -1;
    qint64 remove = -1;
};

// -2 where a step did not go through.
inline Counts countsOf(const Case& c, const Session& session, int lines)
{
    TestDb t;
    if (c.prepare)
        c.prepare(t.db());
    Counts counts;
    const auto counted = [&](const std::function<bool()>& step) -> qint64 {
        const qint64 before = t->statementCount();
        return step() ? t->statementCount() - before : -2;
    };
    QString number;
    counts.save = counted([&] { return !(number = c.save(t.db(), session, lines)).isEmpty(); });
    if (counts.save < 0)
        return counts;
    std::optional<QString> version;
    const auto reload = [&] { return (version = c.load(t.db(), session, number)).has_value(); };
    if (c.load)
        counts.load = counted(reload);
    if (c.resave && counts.load >= 0) {
        counts.resave = counted([&] { return c.resave(t.db(), session, number, *version); });
        reload();
    }
    if (c.pass)
        counts.pass = counted([&] { return c.pass(t.db(), session, number); });
    if (c.undo && counts.pass >= 0)
        counts.undo = counted([&] { return c.undo(t.db(), session, number); });
    if (c.remove && c.load) {
        reload();
        if (version)
            counts.remove = counted([&] { return c.remove(t.db(), session, number, *version); });
    }
    return counts;
}

inline QString numberOf(const common::SaveOutcome& outcome)
{
    if (!outcome.saved())
        qWarning("not saved: %s", qPrintable(outcome.refusal.message));
    return outcome.saved() ? outcome.number : QString();
}

inline bool done(const common::WriteOutcome& outcome)
{
    if (!outcome.ok)
        qWarning("refused: %s", qPrintable(outcome.refusal.message));
    return outcome.ok;
}

// The expected counts of one kind, per backend where they differ (-1: the
// kind has no such step).
struct Expected {
    int save = -1, savePg = -1;
    int load = -1;
    int resave = -1, resavePg = -1;
    int pass = -1, passPg = -1;
    int undo = -1, undoPg = -1;
    int remove = -1, removePg = -1;
};

// One document of one line and one of ten send the same statements, and
// those are what the table holds; with `hundred` a save of a hundred lines
// sends them too.
inline void verifyCounts(const Case& c, const Session& session, const Expected& e, bool hundred = false)
{
    const Counts one = countsOf(c, session, 1);
    const Counts ten = countsOf(c, session, 10);
    QVERIFY2(one.save > 0, "the document of one line was not saved");
    QCOMPARE(ten.save, one.save);
    if (hundred)
        QCOMPARE(countsOf(c, session, 100).save, one.save);
    QCOMPARE(ten.load, one.load);
    QCOMPARE(ten.resave, one.resave);
    QCOMPARE(ten.pass, one.pass);
    QCOMPARE(ten.undo, one.undo);
    QCOMPARE(ten.remove, one.remove);
    const bool server = TestDb::backend() == platform::Backend::PostgreSQL;
    const auto pick = [server](int sqlite, int pg) { return qint64(server && pg >= 0 ? pg : sqlite); };
    // Compared as one text, so that a change shows every step's count at once.
    const auto shown = [](qint64 save, qint64 load, qint64 resave, qint64 pass, qint64 undo, qint64 remove) {
        return QStringLiteral("save %1, load %2, resave %3, pass %4, undo %5, delete %6")
            .arg(save).arg(load).arg(resave).arg(pass).arg(undo).arg(remove);
    };
    QCOMPARE(shown(one.save, one.load, one.resave, one.pass, one.undo, one.remove),
             shown(pick(e.save, e.savePg), e.load, pick(e.resave, e.resavePg), pick(e.pass, e.passPg),
                   pick(e.undo, e.undoPg), pick(e.remove, e.removePg)));
}

} // namespace document_statements

Q_DECLARE_METATYPE(document_statements::Expected)
