#include "common/outcome_book.h"

#include "common/store_transaction.h"
#include "common/unsettled_write.h"
#include "platform/db/db.h"
#include "platform/paths.h"
#include "platform/prompter.h"

#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLockFile>
#include <QSaveFile>
#include <algorithm>

namespace common {

using platform::CommitFate;

namespace {

// Set on every window a book serves: its book and the name it was opened by.
const char* const kBookProperty = "quarrow.outcomeBook";
const char* const kWindowProperty = "quarrow.windowName";

constexpr int kFileLockWaitMs = 5000;

QString whereAndWhen(const KeptOutcome& kept, const QString& where)
{
    return where.arg(kept.caption, kept.at.toString(QStringLiteral("MM-dd HH:mm")));
}

QString settledText(const KeptOutcome& kept, CommitFate fate, const QString& where)
{
    const QString at = whereAndWhen(kept, where);
    const QString& told = kept.pending.told();
    if (kept.save && fate == CommitFate::Committed)
        return told.isEmpty() ? kKeptUnnumberedSaveStored.arg(at) : kKeptSaveStored.arg(at, told);
    if (kept.save)
        return kept.pending.numberDrawn ? kKeptSaveNotStored.arg(at) : kKeptUnnumberedSaveNotStored.arg(at);
    if (!kept.pending.toldAs.isEmpty())
        return (fate == CommitFate::Committed ? kKeptWriteOnDone : kKeptWriteOnNotDone).arg(at, kept.pending.toldAs);
    if (fate == CommitFate::Committed)
        return told.isEmpty() ? kKeptUnnumberedWriteDone.arg(at) : kKeptWriteDone.arg(at, told);
    return told.isEmpty() ? kKeptUnnumberedWriteNotDone.arg(at) : kKeptWriteNotDone.arg(at, told);
}

// A number the save drew is not yet the document's: the line names none.
QString line(const KeptOutcome& kept)
{
    const QString at = whereAndWhen(kept, kKeptWhere);
    const QString& told = kept.pending.told();
    if (kept.save)
        return kept.pending.numberDrawn || told.isEmpty() ? kKeptSaveLine.arg(at) : kKeptChangeLine.arg(at, told);
    if (!kept.pending.toldAs.isEmpty())
        return at + kept.pending.toldAs;
    return told.isEmpty() ? kKeptWriteLine.arg(at) : kKeptWriteOnLine.arg(at, told);
}

QString lines(const std::vector<KeptOutcome>& kept)
{
    QStringList each;
    for (const KeptOutcome& k : kept)
        each << line(k);
    return each.join(u'\n');
}

QJsonObject fieldsOf(const KeptOutcome& kept, const platform::LostTransaction& lost)
{
    return {{QStringLiteral("window"), kept.window},
            {QStringLiteral("entry"), kept.entry},
            {QStringLiteral("caption"), kept.caption},
            {QStringLiteral("key"), kept.key},
            {QStringLiteral("save"), kept.save},
            {QStringLiteral("fields"), kept.fields},
            {QStringLiteral("level"), kept.level},
            {QStringLiteral("at"), kept.at.toString(Qt::ISODate)},
            {QStringLiteral("number"), kept.pending.number},
            {QStringLiteral("toldAs"), kept.pending.toldAs},
            {QStringLiteral("numberDrawn"), kept.pending.numberDrawn},
            {QStringLiteral("transaction"), platform::lostTransactionText(lost)}};
}

QJsonArray readEntries(const QString& file)
{
    QFile in(file);
    if (!in.open(QIODevice::ReadOnly))
        return {};
    return QJsonDocument::fromJson(in.readAll()).array();
}

bool writeEntries(const QString& file, const QJsonArray& entries)
{
    QSaveFile out(file);
    if (!out.open(QIODevice::WriteOnly))
        return false;
    out.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    out.write(QJsonDocument(entries).toJson(QJsonDocument::Compact));
    return out.commit();
}

} // namespace

OutcomeBook::OutcomeBook(platform::Db& db, platform::Prompter& prompter) : db_(db), prompter_(prompter)
{
    look_.setInterval(kLookMs);
    connect(&look_, &QTimer::timeout, this, [this] { look(); });
}

OutcomeBook::~OutcomeBook()
{
    for (const QPointer<QObject>& window : windows_)
        if (window)
            window->setProperty(kBookProperty, QVariant());
}

QString OutcomeBook::nextRunFile()
{
    return platform::AppPaths::dataFile(QStringLiteral("unsettled-writes.json"));
}

void OutcomeBook::serve(QObject& window, const QString& name)
{
    window.setProperty(kBookProperty, QVariant::fromValue<QObject*>(this));
    window.setProperty(kWindowProperty, name);
    windows_.erase(std::remove(windows_.begin(), windows_.end(), nullptr), windows_.end());
    windows_.emplace_back(&window);
}

OutcomeBook::Place OutcomeBook::placeOf(const QObject& inside)
{
    QStringList path{inside.objectName()};
    for (const QObject* above = inside.parent(); above; above = above->parent()) {
        if (auto* book = dynamic_cast<OutcomeBook*>(above->property(kBookProperty).value<QObject*>()))
            return {book, above->property(kWindowProperty).toString(), path.join(u'/'),
                    above->property("windowTitle").toString()};
        path.prepend(above->objectName());
    }
    return {};
}

void OutcomeBook::keep(KeptOutcome kept)
{
    kept_.push_back(std::move(kept));
    if (!look_.isActive())
        look_.start();
}

std::optional<KeptOutcome> OutcomeBook::take(const QString& window, const QString& entry, const QString& key)
{
    const auto found = std::find_if(kept_.begin(), kept_.end(), [&](const KeptOutcome& k) {
        return k.window == window && k.entry == entry && k.key == key;
    });
    if (found == kept_.end())
        return std::nullopt;
    KeptOutcome kept = std::move(*found);
    kept_.erase(found);
    return kept;
}

// A window of its kind stands open: it takes the outcome back before its
// first save (about the same document), which that outcome answers; told
// and forgotten meanwhile, a twin typed there would go in.
bool OutcomeBook::heldByOpenWindow(const KeptOutcome& kept) const
{
    return std::any_of(windows_.begin(), windows_.end(), [&](const QPointer<QObject>& window) {
        return window && window->property(kWindowProperty).toString() == kept.window;
    });
}

// Asked only over a connection that stands: a question of its own must
// bring up no window of a lost server, nor wait inside another's save.
bool OutcomeBook::serverAnswers()
{
    if (!db_.isOpen() || db_.inTransaction())
        return false;
    try {
        db_.ensureConnection(platform::Db::Reopen::Quietly);
    } catch (const std::exception&) {
        return false;
    }
    return db_.isOpen();
}

std::vector<KeptOutcome> OutcomeBook::settleWhatIsKnown(bool ask, bool inBackground)
{
    std::vector<KeptOutcome> settled;
    for (auto it = kept_.begin(); it != kept_.end();) {
        if (inBackground && heldByOpenWindow(*it)) {
            ++it;
            continue;
        }
        CommitFate fate = it->pending.recorded();
        if (fate == CommitFate::NotKnown && ask) {
            try {
                fate = it->pending.ask();
            } catch (const std::exception&) {
                ask = false;   // busy or gone: the others wait for the next look
            }
        }
        if (fate == CommitFate::NotKnown) {
            ++it;
            continue;
        }
        it->pending.ask = [fate] { return fate; };
        it->pending.recorded = it->pending.ask;
        settled.push_back(std::move(*it));
        it = kept_.erase(it);
    }
    return settled;
}

void OutcomeBook::tell(const std::vector<KeptOutcome>& settled)
{
    for (const KeptOutcome& kept : settled)
        prompter_.tell(settledText(kept, kept.pending.recorded(), kept.lastRun ? kKeptWhereLastRun : kKeptWhere));
}

void OutcomeBook::look()
{
    if (busy_)
        return;
    if (kept_.empty()) {
        look_.stop();
        return;
    }
    busy_ = true;
    const bool ask = ++looks_ % kAskEveryLooks == 0 && serverAnswers();
    tell(settleWhatIsKnown(ask, true));
    busy_ = false;
}

void OutcomeBook::giveOverOpenWindows()
{
    for (const QPointer<QObject>& window : windows_)
        if (window)
            for (QObject* child : window->findChildren<QObject*>())
                if (auto* entry = dynamic_cast<UnsettledWrite*>(child))
                    entry->giveOver();
}

bool OutcomeBook::mayEndProgram()
{
    giveOverOpenWindows();
    if (kept_.empty())
        return true;
    busy_ = true;
    const std::vector<KeptOutcome> settled = settleWhatIsKnown(serverAnswers(), false);
    busy_ = false;
    tell(settled);
    return kept_.empty() || prompter_.confirm(kEndWhileNotKnown.arg(lines(kept_)));
}

void OutcomeBook::keepForNextRun(const QString& file)
{
    giveOverOpenWindows();
    if (kept_.empty())
        return;
    QLockFile lock(file + QStringLiteral(".lock"));
    if (!lock.tryLock(kFileLockWaitMs))
        qWarning("%s is locked: what stays not known is not kept for the next run", qPrintable(file));
    QJsonArray entries = readEntries(file);
    for (const KeptOutcome& kept : kept_)
        if (const std::optional<platform::LostTransaction> lost = db_.lostTransaction(kept.pending.transaction))
            entries.append(fieldsOf(kept, *lost));
    if (!writeEntries(file, entries))
        qWarning("%s not written: what stays not known is not kept for the next run", qPrintable(file));
}

void OutcomeBook::takeFromLastRun(const QString& file)
{
    QJsonArray entries;
    {
        QLockFile lock(file + QStringLiteral(".lock"));
        if (!lock.tryLock(kFileLockWaitMs))
            return;
        entries = readEntries(file);
        QFile::remove(file);
    }
    std::vector<KeptOutcome> fromLastRun;
    for (const QJsonValue& value : entries) {
        const QJsonObject fields = value.toObject();
        const std::optional<platform::LostTransaction> lost =
            platform::lostTransactionFromText(fields.value(QStringLiteral("transaction")).toString());
        if (!lost) {
            qWarning("an outcome kept from the last run names no transaction of ours: passed over");
            continue;
        }
        db_.followLostTransaction(*lost);
        KeptOutcome kept{fields.value(QStringLiteral("window")).toString(),
                         fields.value(QStringLiteral("entry")).toString(),
                         fields.value(QStringLiteral("caption")).toString(),
                         fields.value(QStringLiteral("key")).toString(),
                         unsettledCommit(db_, lost->id),
                         fields.value(QStringLiteral("save")).toBool(true),
                         fields.value(QStringLiteral("fields")).toString(),
                         fields.value(QStringLiteral("level")).toInt(),
                         QDateTime::fromString(fields.value(QStringLiteral("at")).toString(), Qt::ISODate),
                         true};
        kept.pending.number = fields.value(QStringLiteral("number")).toString();
        kept.pending.toldAs = fields.value(QStringLiteral("toldAs")).toString();
        kept.pending.numberDrawn = fields.value(QStringLiteral("numberDrawn")).toBool();
        fromLastRun.push_back(std::move(kept));
    }
    if (fromLastRun.empty())
        return;
    std::swap(kept_, fromLastRun);
    busy_ = true;
    const std::vector<KeptOutcome> settled = settleWhatIsKnown(serverAnswers(), false);
    busy_ = false;
    tell(settled);
    if (!kept_.empty())
        prompter_.tell(kStillNotKnownFromLastRun.arg(lines(kept_)));
    std::move(fromLastRun.begin(), fromLastRun.end(), std::back_inserter(kept_));
    if (!kept_.empty() && !look_.isActive())
        look_.start();
}

} // namespace common
