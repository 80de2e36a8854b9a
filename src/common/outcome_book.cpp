#include "common/outcome_book.h"

#include "common/store_transaction.h"
#include "common/unsettled_write.h"
#include "platform/db/db.h"
#include "platform/paths.h"
#include "platform/prompter.h"
#include "platform/user_files.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLockFile>
#include <QRegularExpression>
#include <QUuid>
#include <algorithm>
#include <utility>
#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

namespace common {

using platform::CommitFate;

namespace {

// Set on every window a book serves: its book and the name it was opened by.
const char* const kBookProperty = "quarrow.outcomeBook";
const char* const kWindowProperty = "quarrow.windowName";

constexpr int kFileLockWaitMs = 5000;

QString whereAndWhen(const KeptOutcome& kept, const QString& where)
{
    const QString at = where.arg(kept.caption, kept.at.toString(QStringLiteral("MM-dd HH:mm")));
    return kept.about.isEmpty() ? at : at + kKeptAbout.arg(kept.about);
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

// Where it went out and what it was, and what went out: a number the save
// drew is not yet the document's, and the line names none.
QString named(const KeptOutcome& kept)
{
    const QString at = whereAndWhen(kept, kept.caption.isEmpty() ? kKeptWhereThisWindow : kKeptWhere);
    const QString& told = kept.pending.told();
    if (kept.save)
        return kept.pending.numberDrawn || told.isEmpty() ? kKeptSaveLine.arg(at) : kKeptChangeLine.arg(at, told);
    if (!kept.pending.toldAs.isEmpty())
        return at + kept.pending.toldAs;
    return told.isEmpty() ? kKeptWriteLine.arg(at) : kKeptWriteOnLine.arg(at, told);
}

// Then why the server that answers cannot say, and where to look.
QString line(const KeptOutcome& kept)
{
    return named(kept) + notKnownWordsOf(kept.pending.whyNotKnown()).afterLine;
}

// A message names the first few; the whole list goes to the log, which
// no screen has to hold.
QString lines(const std::vector<KeptOutcome>& kept)
{
    QStringList each;
    for (const KeptOutcome& k : kept)
        each << line(k);
    if (each.size() <= kLinesTold)
        return each.join(u'\n');
    qWarning("%lld outcomes not known, the first %d of them told:\n%s", qlonglong(each.size()), kLinesTold,
             qPrintable(each.join(u'\n')));
    return QStringList(each.mid(0, kLinesTold)).join(u'\n') + u'\n' + kKeptMoreLines.arg(each.size() - kLinesTold);
}

QJsonObject fieldsOf(const KeptOutcome& kept, const platform::LostTransaction& lost, const QString& run)
{
    return {{QStringLiteral("run"), run},
            {QStringLiteral("window"), kept.window},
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
            {QStringLiteral("about"), kept.about},
            {QStringLiteral("typed"), kept.typed},
            {QStringLiteral("transaction"), platform::lostTransactionText(lost)}};
}

// The whole entries of a file cut short or spoilt: each object of the
// array that is whole by itself, read on its own.
QJsonArray wholeEntriesOf(const QByteArray& bytes)
{
    QJsonArray entries;
    int depth = 0;
    bool inText = false;
    bool escaped = false;
    qsizetype start = -1;
    for (qsizetype i = 0; i < bytes.size(); ++i) {
        const char c = bytes.at(i);
        if (inText) {
            if (escaped)
                escaped = false;
            else if (c == '\\')
                escaped = true;
            else if (c == '"')
                inText = false;
            continue;
        }
        if (c == '"') {
            inText = true;
        } else if (c == '{') {
            if (depth++ == 0)
                start = i;
        } else if (c == '}' && depth > 0 && --depth == 0) {
            const QJsonDocument one = QJsonDocument::fromJson(bytes.mid(start, i - start + 1));
            if (one.isObject())
                entries.append(one.object());
        }
    }
    return entries;
}

// What the file holds, as read.
struct Book {
    enum class State { Missing, Whole, Damaged, Unreadable };
    State state = State::Missing;
    QJsonArray entries;
    QByteArray bytes;
};

// A link in the file's place is not followed: what it leads to is no file
// of the data root's, and is neither read nor written.
bool isLink(const QString& file)
{
    return QFileInfo(file).isSymLink();
}

Book readBook(const QString& file)
{
    const QFileInfo info(file);
    if (!info.exists() && !info.isSymLink())
        return {};
    QFile in;
    const int fd = ::open(QFile::encodeName(file).constData(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC);
    if (fd < 0 || !in.open(fd, QIODevice::ReadOnly, QFileDevice::AutoCloseHandle) || !QFileInfo(file).isFile()) {
        if (fd >= 0 && !in.isOpen())
            ::close(fd);
        return {Book::State::Unreadable, {}, {}};
    }
    Book book{Book::State::Whole, {}, in.readAll()};
    QJsonParseError error;
    const QJsonDocument document = QJsonDocument::fromJson(book.bytes, &error);
    if (error.error == QJsonParseError::NoError && document.isArray()) {
        book.entries = document.array();
        return book;
    }
    book.state = Book::State::Damaged;
    book.entries = wholeEntriesOf(book.bytes);
    return book;
}

// Made whole beside and put in place at once, by name: a link there is
// refused, never written through.
bool writeBytes(const QString& file, const QByteArray& bytes)
{
    if (isLink(file)) {
        qWarning("%s is a link: not written through", qPrintable(file));
        return false;
    }
    QString error;
    if (platform::writeUserFile(file, bytes, platform::FileAccess::OwnerOnly, platform::ExistingFile::Replace, &error))
        return true;
    qWarning("%s not written: %s", qPrintable(file), qPrintable(error));
    return false;
}

bool writeEntries(const QString& file, const QJsonArray& entries)
{
    if (entries.isEmpty())
        return !isLink(file) && (!QFile::exists(file) || QFile::remove(file));
    return writeBytes(file, QJsonDocument(entries).toJson(QJsonDocument::Compact));
}

// A run's name goes into a file name: only the form runs are named by is
// taken from the file.
bool isRunName(const QString& run)
{
    static const QRegularExpression form(QStringLiteral("^[0-9a-f]{8}-[0-9a-f]{4}-[0-9a-f]{4}-[0-9a-f]{4}-[0-9a-f]{12}$"));
    return form.match(run).hasMatch();
}

QString runLockFile(const QString& run)
{
    return platform::AppPaths::dataFile(QStringLiteral("unsettled-writes-%1.lock").arg(run));
}

// The run's lock, held now: the kernel lets it go with the program,
// however the program ends. Nothing while another holds it.
std::unique_ptr<QFile> takeRunLock(const QString& run)
{
    auto lock = std::make_unique<QFile>(runLockFile(run));
    if (!lock->open(QIODevice::ReadWrite) || ::flock(lock->handle(), LOCK_EX | LOCK_NB) != 0)
        return nullptr;
    return lock;
}

void removeRunLock(QFile& lock)
{
    QFile::remove(lock.fileName());
    lock.close();
}

} // namespace

QString keptName(const KeptOutcome& kept)
{
    return named(kept);
}

OutcomeBook::EndChosen::EndChosen()
{
    ++endsChosen_;
}

OutcomeBook::EndChosen::~EndChosen()
{
    --endsChosen_;
}

OutcomeBook::OutcomeBook(platform::Db& db, platform::Prompter& prompter)
    : db_(db), prompter_(prompter), run_(QUuid::createUuid().toString(QUuid::WithoutBraces))
{
    look_.setInterval(kLookMs);
    connect(&look_, &QTimer::timeout, this, [this] { look(); });
}

OutcomeBook::~OutcomeBook()
{
    for (const QPointer<QObject>& window : windows_)
        if (window)
            window->setProperty(kBookProperty, QVariant());
    // What stays not known stays in the file: the next run takes it.
    if (runLock_)
        removeRunLock(*runLock_);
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
    QString page;
    for (const QObject* above = inside.parent(); above; above = above->parent()) {
        if (auto* book = dynamic_cast<OutcomeBook*>(above->property(kBookProperty).value<QObject*>()))
            return {book, above->property(kWindowProperty).toString(), path.join(u'/'),
                    page.isEmpty() ? above->property("windowTitle").toString() : page};
        if (page.isEmpty())
            page = above->property(kPageTitle).toString();
        path.prepend(above->objectName());
    }
    return {};
}

void OutcomeBook::keep(KeptOutcome kept, const UnsettledWrite* from)
{
    held_.erase(std::remove_if(held_.begin(), held_.end(), [from](const auto& held) { return held.first == from; }),
                held_.end());
    kept_.push_back(std::move(kept));
    writeDown();
    if (!look_.isActive())
        look_.start();
}

void OutcomeBook::keepDeclined(KeptOutcome kept, UnsettledWrite& from)
{
    offered_.insert(kept.pending.transaction);
    kept.declinedBy = &from;
    keep(std::move(kept), &from);
}

void OutcomeBook::hold(const UnsettledWrite& entry, KeptOutcome kept)
{
    const auto found = std::find_if(held_.begin(), held_.end(), [&](const auto& held) { return held.first == &entry; });
    if (found != held_.end())
        found->second = std::move(kept);
    else
        held_.emplace_back(&entry, std::move(kept));
    writeDown();
}

void OutcomeBook::release(const UnsettledWrite& entry)
{
    const auto found = std::find_if(held_.begin(), held_.end(), [&](const auto& held) { return held.first == &entry; });
    if (found == held_.end())
        return;
    held_.erase(found);
    writeDown();
}

bool OutcomeBook::holdRunLock()
{
    if (!runLock_)
        runLock_ = takeRunLock(run_);
    return bool(runLock_);
}

std::vector<const KeptOutcome*> OutcomeBook::ownOutcomes() const
{
    std::vector<const KeptOutcome*> own;
    for (const KeptOutcome& kept : kept_)
        if (!kept.pending.transaction.isEmpty())
            own.push_back(&kept);
    for (const auto& held : held_)
        if (!held.second.pending.transaction.isEmpty())
            own.push_back(&held.second);
    return own;
}

void OutcomeBook::writeDown()
{
    QJsonArray own;
    for (const KeptOutcome* kept : ownOutcomes())
        own.append(fieldsOf(*kept, platform::LostTransaction{kept->pending.transaction}, run_));
    if (!own.isEmpty() && !holdRunLock())
        qWarning("%s cannot be locked: another program may take this run's outcomes as left",
                 qPrintable(nextRunFile()));
    noteWritten(writeOwn(own));
}

std::vector<KeptOutcome> OutcomeBook::unremembered() const
{
    std::vector<KeptOutcome> out;
    for (const KeptOutcome* kept : ownOutcomes())
        if (!written_.contains(kept->pending.transaction))
            out.push_back(*kept);
    return out;
}

// Written whole and put in place at once (a program killed meanwhile leaves
// the last one), under the data root's lock on the file: another program
// there writes its own beside.
bool OutcomeBook::writeOwn(const QJsonArray& own)
{
    const bool written = writeOwnLocked(own);
    tellHeld();
    return written;
}

bool OutcomeBook::writeOwnLocked(const QJsonArray& own)
{
    const QString file = nextRunFile();
    QLockFile lock(file + QStringLiteral(".lock"));
    if (!lock.tryLock(kFileLockWaitMs)) {
        qWarning("%s cannot be locked: what stays not known is not written for the next run", qPrintable(file));
        return false;
    }
    const std::optional<QJsonArray> there = readRepairing();
    if (!there)
        return false;
    QJsonArray entries;
    for (const QJsonValue& value : *there) {
        const QString run = value.toObject().value(QStringLiteral("run")).toString();
        if (run != run_ && !taken_.count(run))
            entries.append(value);
    }
    for (const QJsonValue& value : own)
        entries.append(value);
    if (!writeEntries(file, entries)) {
        qWarning("%s not written: what stays not known is not kept for the next run", qPrintable(file));
        return false;
    }
    for (auto& [run, taken] : taken_)
        if (taken)
            removeRunLock(*taken);
    taken_.clear();
    return true;
}

// Told once for each outcome the file does not hold: the clerk must not
// quit believing it remembered. A write that fails leaves the file as the
// last one that went through wrote it.
void OutcomeBook::noteWritten(bool written)
{
    if (written) {
        written_.clear();
        for (const KeptOutcome* kept : ownOutcomes())
            written_.insert(kept->pending.transaction);
        toldUnwritten_.clear();
        return;
    }
    std::vector<KeptOutcome> untold;
    for (const KeptOutcome& kept : unremembered())
        if (!toldUnwritten_.contains(kept.pending.transaction)) {
            toldUnwritten_.insert(kept.pending.transaction);
            untold.push_back(kept);
        }
    if (!untold.empty())
        prompter_.tell(kOutcomesNotRemembered.arg(lines(untold), QDir::toNativeSeparators(nextRunFile())));
}

std::optional<QJsonArray> OutcomeBook::readRepairing()
{
    const QString file = nextRunFile();
    const Book book = readBook(file);
    switch (book.state) {
    case Book::State::Missing:
    case Book::State::Whole:
        return book.entries;
    case Book::State::Unreadable:
        return std::nullopt;
    case Book::State::Damaged:
        break;
    }
    qWarning("%s is damaged: %lld whole entries read of it", qPrintable(file), qlonglong(book.entries.size()));
    if (!keepDamaged(book.bytes, int(book.entries.size()), false) || !writeEntries(file, book.entries))
        return std::nullopt;
    return book.entries;
}

bool OutcomeBook::keepDamaged(const QByteArray& bytes, int count, bool passedOver)
{
    const QString file = nextRunFile();
    const QString beside = platform::AppPaths::dataFile(
        QStringLiteral("unsettled-writes-damaged-%1.json").arg(QDateTime::currentDateTime().toString(QStringLiteral("yyyyMMdd-HHmmss-zzz"))));
    if (!writeBytes(beside, bytes)) {
        qWarning("%s not kept beside as %s: left as it is", qPrintable(file), qPrintable(beside));
        return false;
    }
    const QString where = QDir::toNativeSeparators(file);
    const QString kept = QDir::toNativeSeparators(beside);
    heldTells_ << (passedOver ? kKeptEntriesPassedOver : kKeptFileDamaged).arg(where).arg(count).arg(kept);
    return true;
}

void OutcomeBook::tellHeld()
{
    for (const QString& text : std::exchange(heldTells_, {}))
        prompter_.tell(text);
}

std::optional<KeptOutcome> OutcomeBook::take(const QString& window, const QString& entry, const QString& key,
                                             const UnsettledWrite* by)
{
    const auto found = std::find_if(kept_.begin(), kept_.end(), [&](const KeptOutcome& k) {
        return k.window == window && k.entry == entry && k.key == key && (!by || k.declinedBy != by);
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
    if (kept.declinedBy)
        return false;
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

// Those the server answers for and cannot say: told once a run with why,
// and what the clerk can do; having looked them up, he may close them.
// `inBackground`: not those an open window of their kind holds (it tells
// them before its save).
bool OutcomeBook::offerToClose(bool inBackground)
{
    std::vector<KeptOutcome> cannotSay;
    for (const KeptOutcome& kept : kept_)
        if (kept.pending.serverCannotSay() && !offered_.contains(kept.pending.transaction)
            && !(inBackground && heldByOpenWindow(kept)))
            cannotSay.push_back(kept);
    if (cannotSay.empty())
        return false;
    for (const KeptOutcome& kept : cannotSay)
        offered_.insert(kept.pending.transaction);
    if (!prompter_.confirm(kKeptServerCannotSay.arg(lines(cannotSay))))
        return false;
    QSet<QString> closed;
    for (const KeptOutcome& kept : cannotSay) {
        qWarning("transaction %s closed by the clerk, not known", qPrintable(kept.pending.transaction));
        closed.insert(kept.pending.transaction);
    }
    kept_.erase(std::remove_if(kept_.begin(), kept_.end(),
                               [&closed](const KeptOutcome& kept) { return closed.contains(kept.pending.transaction); }),
                kept_.end());
    return true;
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
    const std::vector<KeptOutcome> settled = settleWhatIsKnown(ask, true);
    tell(settled);
    const bool closed = offerToClose(true);
    if (!settled.empty() || closed)
        writeDown();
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
    const bool closed = offerToClose(false);
    std::vector<KeptOutcome> forgotten = unremembered();
    if (!settled.empty() || closed || !forgotten.empty()) {
        writeDown();
        forgotten = unremembered();
    }
    if (kept_.empty())
        return true;
    if (!forgotten.empty())
        return prompter_.confirm(
            kEndWhileNotKnownNotRemembered.arg(lines(forgotten), QDir::toNativeSeparators(nextRunFile())));
    return prompter_.confirm(kEndWhileNotKnown.arg(lines(kept_)));
}

// A run is over once nobody holds its lock: its outcomes are taken, and
// their run's lock held until the file no longer names them, so that no
// other program starting now takes them too. An entry that names no run
// (an older build's) is taken.
bool OutcomeBook::tookRun(const QString& run)
{
    if (run == run_)
        return false;
    if (taken_.count(run))
        return true;
    if (!isRunName(run)) {
        taken_.emplace(run, nullptr);
        return true;
    }
    std::unique_ptr<QFile> lock = takeRunLock(run);
    if (!lock)
        return false;
    taken_.emplace(run, std::move(lock));
    return true;
}

void OutcomeBook::takeFromLastRun()
{
    const QString file = nextRunFile();
    QJsonArray entries;
    QByteArray asRead;
    {
        QLockFile lock(file + QStringLiteral(".lock"));
        if (!lock.tryLock(kFileLockWaitMs)) {
            qWarning("%s cannot be locked: what the last run left is not taken now", qPrintable(file));
            return;
        }
        if (readBook(file).state == Book::State::Unreadable)
            heldTells_ << kKeptFileUnreadable.arg(QDir::toNativeSeparators(file));
        entries = readRepairing().value_or(QJsonArray());
        asRead = readBook(file).bytes;
    }
    tellHeld();
    std::vector<KeptOutcome> fromLastRun;
    int passedOver = 0;
    for (const QJsonValue& value : entries) {
        const QJsonObject fields = value.toObject();
        if (!tookRun(fields.value(QStringLiteral("run")).toString()))
            continue;
        const std::optional<platform::LostTransaction> lost =
            platform::lostTransactionFromText(fields.value(QStringLiteral("transaction")).toString());
        if (!lost) {
            qWarning("an outcome kept from the last run names no transaction of ours: passed over");
            ++passedOver;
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
        kept.typed = fields.value(QStringLiteral("typed")).toString();
        kept.pending.toldAs = fields.value(QStringLiteral("toldAs")).toString();
        kept.pending.numberDrawn = fields.value(QStringLiteral("numberDrawn")).toBool();
        kept.about = fields.value(QStringLiteral("about")).toString();
        fromLastRun.push_back(std::move(kept));
    }
    // What the next write leaves out is kept beside first, and told.
    const bool keptBeside = passedOver == 0 || keepDamaged(asRead, passedOver, true);
    tellHeld();
    if (!keptBeside) {
        taken_.clear();   // their runs' locks let go, their entries left as they are
        return;
    }
    if (fromLastRun.empty()) {
        if (!taken_.empty())
            writeDown();
        return;
    }
    std::swap(kept_, fromLastRun);
    busy_ = true;
    const std::vector<KeptOutcome> settled = settleWhatIsKnown(serverAnswers(), false);
    busy_ = false;
    tell(settled);
    offerToClose(false);
    std::vector<KeptOutcome> waiting;
    std::copy_if(kept_.begin(), kept_.end(), std::back_inserter(waiting),
                 [](const KeptOutcome& kept) { return !kept.pending.serverCannotSay(); });
    if (!waiting.empty())
        prompter_.tell(kStillNotKnownFromLastRun.arg(lines(waiting)));
    std::move(fromLastRun.begin(), fromLastRun.end(), std::back_inserter(kept_));
    writeDown();
    if (!kept_.empty() && !look_.isActive())
        look_.start();
}

} // namespace common
