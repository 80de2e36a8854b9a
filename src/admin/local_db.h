#pragma once

#include "platform/db/db.h"

#include <QObject>
#include <QString>

class QThread;

namespace platform { class Prompter; }

namespace admin {

// The local copy of the stock rows and the store list, read by the material
// pickers: a database file of its own beside the user's data. Creates it with
// its two tables when it is missing; true when it exists afterwards. On
// failure the half-made file is removed and the user told.
bool CreateLocalDatabase(const QString& path, platform::Prompter& prompter);

// Refreshes the local copy from the server: every stock row and every store.
// The server's rows are read first, then both local tables are replaced in
// one local transaction, so a failure anywhere (lost connection, missing or
// damaged file) leaves the previous copy whole. A missing file is not made
// here: that is start-up's work. False on any failure, without a message.
bool CopyMaterialTablesToLocalDb(platform::Db& server, const QString& localPath);

// Runs CopyMaterialTablesToLocalDb off the interface thread, on connections
// of its own to the server and to the local file, so that the interface
// never waits for the copy. One refresh at a time: a request while one runs
// is passed over (the next check brings the copy up to date anyway).
class LocalCopyRefresher : public QObject {
    Q_OBJECT
public:
    explicit LocalCopyRefresher(QObject* parent = nullptr);
    // Waits for a refresh that still runs.
    ~LocalCopyRefresher() override;

    // False when a refresh is running already and nothing was started.
    bool start(const platform::DbTarget& server, const QString& localPath);
    bool isRunning() const { return thread_ != nullptr; }

Q_SIGNALS:
    // On the thread that owns the refresher, once the copy is done or failed.
    void finished(bool ok);

private:
    QThread* thread_ = nullptr;
    bool ok_ = false;
};

} // namespace admin
