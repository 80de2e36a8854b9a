#include "platform/db/timelines_seen.h"

#include "platform/paths.h"
#include "platform/user_files.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLockFile>
#include <QMutex>
#include <QMutexLocker>

#include <algorithm>
#include <sys/stat.h>

namespace platform {

namespace {

constexpr int kFileLockWaitMs = 5000;
// A record of a few servers is some dozens of bytes.
constexpr qint64 kLargestRecord = 64 * 1024;

using Timelines = QHash<QString, quint32>;

// What tells one version of the file from another without reading it: a
// file put in place anew is another inode, and its times change.
struct Stamp {
    bool exists = false;
    dev_t device = 0;
    ino_t inode = 0;
    off_t size = 0;
    timespec modified{};
    timespec changed{};

    bool operator==(const Stamp& other) const
    {
        return exists == other.exists && device == other.device && inode == other.inode && size == other.size
            && modified.tv_sec == other.modified.tv_sec && modified.tv_nsec == other.modified.tv_nsec
            && changed.tv_sec == other.changed.tv_sec && changed.tv_nsec == other.changed.tv_nsec;
    }
};

Stamp stampOf(const QString& file)
{
    struct stat status {};
    Stamp stamp;
    if (::lstat(QFile::encodeName(file).constData(), &status) != 0)
        return stamp;
    stamp.exists = true;
    stamp.device = status.st_dev;
    stamp.inode = status.st_ino;
    stamp.size = status.st_size;
    stamp.modified = status.st_mtim;
    stamp.changed = status.st_ctim;
    return stamp;
}

// What this run knows of the record: the file as last read or written, and
// what it learnt and could not write there yet.
struct Seen {
    QMutex mutex;
    QString file;
    bool stamped = false;
    Stamp stamp;
    Timelines newest;
    Timelines unrecorded;
    // Why the file as it stands cannot be read; empty when it can, or is not there.
    QString unread;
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

QString timelineText(quint32 value)
{
    return QStringLiteral("%1").arg(value, 8, 16, QLatin1Char('0')).toUpper();
}

// A server's system identifier, as the server writes it: a number.
bool isServer(const QString& server)
{
    return !server.isEmpty() && server.size() <= 20
        && std::all_of(server.begin(), server.end(), [](QChar c) { return c >= u'0' && c <= u'9'; });
}

void takeLater(Timelines& into, const Timelines& from)
{
    for (auto it = from.begin(); it != from.end(); ++it)
        if (it.value() > into.value(it.key()))
            into.insert(it.key(), it.value());
}

struct Read {
    Timelines entries;
    QString why;   // empty when read (or not there)
};

// The file as the program writes it: an object of servers and timelines,
// nothing else. Not there, it holds nothing.
Read readRecord(const QString& file)
{
    Read read;
    const QFileInfo info(file);
    if (info.isSymLink()) {
        read.why = QStringLiteral("它是一个链接，不是本程序写下的文件");
        return read;
    }
    if (!info.exists())
        return read;
    QFile in(file);
    if (!in.open(QIODevice::ReadOnly)) {
        read.why = QStringLiteral("无法打开它");
        return read;
    }
    const QByteArray bytes = in.read(kLargestRecord + 1);
    if (bytes.trimmed().isEmpty()) {
        read.why = QStringLiteral("文件是空的");
        return read;
    }
    const QJsonDocument document = QJsonDocument::fromJson(bytes);
    read.why = QStringLiteral("内容不是本程序写下的记录");
    if (bytes.size() > kLargestRecord || !document.isObject())
        return read;
    const QJsonObject fields = document.object();
    for (auto it = fields.begin(); it != fields.end(); ++it) {
        quint32 value = 0;
        if (!isServer(it.key()) || !it.value().isString() || !isTimeline(it.value().toString(), &value))
            return read;
        read.entries.insert(it.key(), value);
    }
    read.why.clear();
    return read;
}

// What the other runs wrote since this one last looked: the file is the
// record, and what this run could not write there yet is added. A file
// that cannot be read leaves what the run knew as it was.
void lookAtFile(Seen& record)
{
    const Stamp now = stampOf(record.file);
    if (record.stamped && now == record.stamp)
        return;
    record.stamp = now;
    record.stamped = true;
    const Read read = readRecord(record.file);
    if (!read.why.isEmpty()) {
        if (record.unread != read.why)
            qWarning("%s cannot be read (%s): no transaction is judged until it can", qPrintable(record.file),
                     qPrintable(read.why));
        record.unread = read.why;
        return;
    }
    record.unread.clear();
    record.newest = read.entries;
    takeLater(record.newest, record.unrecorded);
}

// Under the data root's lock on the file, on top of what it holds: another
// run may have written a newer one meanwhile, and keeps it. False when the
// file cannot be read: it is not written over.
bool writeDown(Seen& record, const QString& server, quint32 timeline)
{
    record.unrecorded.insert(server, std::max(timeline, record.unrecorded.value(server)));
    takeLater(record.newest, record.unrecorded);
    QLockFile lock(record.file + QStringLiteral(".lock"));
    if (!lock.tryLock(kFileLockWaitMs)) {
        qWarning("%s cannot be locked: the server's newest timeline is not recorded yet", qPrintable(record.file));
        return true;
    }
    const Read read = readRecord(record.file);
    if (!read.why.isEmpty()) {
        record.unread = read.why;
        record.stamp = stampOf(record.file);
        qWarning("%s cannot be read (%s): not written over", qPrintable(record.file), qPrintable(read.why));
        return false;
    }
    Timelines entries = read.entries;
    takeLater(entries, record.unrecorded);
    QJsonObject fields;
    for (auto it = entries.begin(); it != entries.end(); ++it)
        fields.insert(it.key(), timelineText(it.value()));
    QString error;
    if (writeUserFile(record.file, QJsonDocument(fields).toJson(QJsonDocument::Compact), FileAccess::OwnerOnly,
                      ExistingFile::Replace, &error)) {
        record.unrecorded.clear();
        record.stamp = stampOf(record.file);
    } else {
        qWarning("%s not written: %s", qPrintable(record.file), qPrintable(error));
    }
    record.newest = entries;
    return true;
}

} // namespace

QString timelinesFile()
{
    return AppPaths::dataFile(QStringLiteral("server-timelines.json"));
}

QString olderTimelineMessage()
{
    return kOlderTimeline
        + QStringLiteral("如果是有意改回使用这台服务器：管理员确认今后就用它之后，在本工作站上删除文件 %1，"
                         "本程序从下一次保存起把它记为正在使用的服务器。")
              .arg(QDir::toNativeSeparators(timelinesFile()));
}

QString unreadTimelinesMessage(const QString& why)
{
    return QStringLiteral("本工作站记录数据库服务器的文件 %1 读不出来（%2），无法判断现在连接的数据库服务器是不是一台"
                          "已经被替换下来的旧服务器。本次操作未执行，已输入的内容仍在窗口中。请让管理员处理：确认现在连接的"
                          "就是正在使用的主服务器之后删除这个文件，本程序从下一次保存起重新记下这台服务器。")
        .arg(QDir::toNativeSeparators(timelinesFile()), why);
}

TimelineRefusal::TimelineRefusal(const QString& message, const QString& detail)
    : DbError(message, {}, detail)
{
}

TimelineJudgement judgeTimeline(const QString& server, const QString& timeline)
{
    quint32 now = 0;
    if (server.isEmpty() || !isTimeline(timeline, &now))
        return {};
    Seen& record = seen();
    const QMutexLocker locked(&record.mutex);
    // One data root a run; a test may give each of its cases another.
    if (record.file != timelinesFile()) {
        record.file = timelinesFile();
        record.stamped = false;
        record.newest.clear();
        record.unrecorded.clear();
        record.unread.clear();
    }
    lookAtFile(record);
    const quint32 newest = record.newest.value(server);
    if (record.unread.isEmpty() && now < newest)
        return {TimelineJudgement::Verdict::Older, timelineText(newest), {}};
    if (record.unread.isEmpty() && (now == newest || writeDown(record, server, now)))
        return {};
    return {TimelineJudgement::Verdict::Unjudged, {}, record.unread};
}

} // namespace platform
