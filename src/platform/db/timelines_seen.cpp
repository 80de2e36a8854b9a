#include "platform/db/timelines_seen.h"

#include "platform/paths.h"
#include "platform/user_files.h"

#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLockFile>
#include <QMutex>
#include <QMutexLocker>

namespace platform {

namespace {

constexpr int kFileLockWaitMs = 5000;

QString recordFile()
{
    return AppPaths::dataFile(QStringLiteral("server-timelines.json"));
}

// What this run has read or written of the file: most transactions begin
// on a timeline seen already, and read nothing.
struct Seen {
    QMutex mutex;
    QString file;
    QHash<QString, quint32> newest;
};

Seen& seen()
{
    static Seen record;
    return record;
}

bool isTimeline(const QString& timeline, quint32* value)
{
    bool ok = false;
    *value = timeline.toUInt(&ok, 16);
    return ok && timeline.size() == 8;
}

QJsonObject readRecord(const QString& file)
{
    if (QFileInfo(file).isSymLink())
        return {};
    QFile in(file);
    if (!in.open(QIODevice::ReadOnly))
        return {};
    return QJsonDocument::fromJson(in.readAll()).object();
}

void takeIn(Seen& record, const QJsonObject& fields)
{
    for (auto it = fields.begin(); it != fields.end(); ++it) {
        quint32 value = 0;
        if (isTimeline(it.value().toString(), &value) && value > record.newest.value(it.key()))
            record.newest.insert(it.key(), value);
    }
}

// Under the data root's lock on the file: another program there may have
// seen a newer one meanwhile, and keeps it.
void writeDown(Seen& record)
{
    QLockFile lock(record.file + QStringLiteral(".lock"));
    if (!lock.tryLock(kFileLockWaitMs)) {
        qWarning("%s cannot be locked: the server's newest timeline is not recorded", qPrintable(record.file));
        return;
    }
    takeIn(record, readRecord(record.file));
    QJsonObject fields;
    for (auto it = record.newest.begin(); it != record.newest.end(); ++it)
        fields.insert(it.key(), QStringLiteral("%1").arg(it.value(), 8, 16, QLatin1Char('0')).toUpper());
    QString error;
    if (QFileInfo(record.file).isSymLink()
        || !writeUserFile(record.file, QJsonDocument(fields).toJson(QJsonDocument::Compact), FileAccess::OwnerOnly,
                          ExistingFile::Replace, &error))
        qWarning("%s not written: %s", qPrintable(record.file), qPrintable(error));
}

} // namespace

OlderTimeline::OlderTimeline(const QString& seen, const QString& now)
    : DbError(kOlderTimeline, {}, QStringLiteral("the server writes on timeline %1, one %2 was seen").arg(now, seen))
{
}

bool timelineIsCurrent(const QString& server, const QString& timeline, QString* seenTimeline)
{
    quint32 now = 0;
    if (server.isEmpty() || !isTimeline(timeline, &now))
        return true;
    Seen& record = seen();
    const QMutexLocker locked(&record.mutex);
    // The data root is read once; a test may give each of its cases another.
    if (record.file != recordFile()) {
        record.file = recordFile();
        record.newest.clear();
        takeIn(record, readRecord(record.file));
    }
    const quint32 newest = record.newest.value(server);
    if (now < newest) {
        if (seenTimeline)
            *seenTimeline = QStringLiteral("%1").arg(newest, 8, 16, QLatin1Char('0')).toUpper();
        return false;
    }
    if (now > newest) {
        record.newest.insert(server, now);
        writeDown(record);
    }
    return true;
}

} // namespace platform
