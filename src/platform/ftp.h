#pragma once

#include <QByteArray>
#include <QString>
#include <QUrl>
#include <optional>
#include <functional>

namespace platform {

// The FTP host and how to reach it.
struct FtpTarget {
    QString host;
    int port = 21;
    QString user;
    QString password;

    // FTPS: Required refuses a host that offers no TLS (AUTH TLS): the
    // password would cross the network in clear. Try uses TLS whenever the
    // host offers it and falls back to plain FTP for a host that offers
    // none, or for whoever in between makes it look so; only an explicit
    // choice of whoever builds the target allows that.
    enum class Tls { Off, Try, Required };
    Tls tls = Tls::Required;
    // The host's certificate is verified: against this CA file when one is
    // given, else against the system's CAs. Turning verification off is an
    // explicit choice of whoever builds the target.
    QString caFile;
    bool verifyPeer = true;

    int connectTimeoutSeconds = 15;
    // A host that sends no answer, or a transfer that moves no byte, for
    // this long is given up.
    int stallTimeoutSeconds = 30;
};

struct FtpResult {
    bool ok = false;
    QString error;  // what went wrong, in the system's words, for the user
    bool remoteMissing = false;  // the host has no such file
    QString detail = {};  // the transfer library's own text, for the log; never the password
};

// Where a transfer has got to, as the windows' status strips tell it (the
// numbers are those of the strips' captions).
enum class FtpStage {
    LookingUp = 1,
    HostFound = 2,
    Connecting = 3,
    Connected = 4,
    SendingRequest = 5,
    RequestSent = 6,
    ReceivingResponse = 7,
    ResponseReceived = 8,
    Disconnecting = 9,
    Disconnected = 10,
    Completed = 12,
};

// One command at a time over libcurl, each on a connection of its own that
// ends with the command. Remote paths are relative to the login folder and
// use '/'. A client may run on a thread of its own; its commands block.
class FtpClient {
public:
    explicit FtpClient(FtpTarget target);

    // Called now and then while a command runs, on the thread that runs it;
    // returning false cancels the command.
    void setProgressHandler(std::function<bool()> handler) { progress_ = std::move(handler); }
    // Told each stage an upload or download reaches, on the thread that runs
    // it; Completed ends every one, whatever its result.
    void setStageHandler(std::function<void(FtpStage)> handler) { stage_ = std::move(handler); }

    // Makes the folder; one that is already there is no failure.
    FtpResult makeDirectory(const QString& folder);
    // Sends the local file; missing folders of the remote path are made.
    FtpResult upload(const QString& localFile, const QString& remotePath);
    // Fetches the remote file. The local file is replaced only when the
    // whole file has arrived; a failed download leaves it as it was.
    FtpResult download(const QString& remotePath, const QString& localFile);

private:
    FtpTarget target_;
    std::function<bool()> progress_;
    std::function<void(FtpStage)> stage_;
};

// The small file at a URL (http, https, ftp or a local file): its bytes, or
// nothing when it cannot be had within `timeoutMs` or is longer than
// `maxBytes`. Blocks; run it off the interface thread.
std::optional<QByteArray> fetchSmallFile(const QUrl& url, qint64 maxBytes, int timeoutMs);

} // namespace platform
