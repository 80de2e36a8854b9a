#pragma once

#include "platform/ftp.h"

#include <QDir>
#include <QFileInfo>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>

const char* const kServerScript = R"(
import sys
from pyftpdlib.authorizers import DummyAuthorizer
from pyftpdlib.handlers import FTPHandler, TLS_FTPHandler, TLS_DTPHandler, ThrottledDTPHandler
from pyftpdlib.servers import FTPServer
# pyftpdlib drops a data connection that is not yet expecting a transfer,
# also while its TLS handshake runs: curl (like most clients) secures the
# data channel before it sends STOR or RETR.
class DataHandler(TLS_DTPHandler):
    def readable(self):
        return True if self._ssl_accepting else super().readable()
home, cert, key, rate = sys.argv[1], sys.argv[2], sys.argv[3], int(sys.argv[4])
authorizer = DummyAuthorizer()
authorizer.add_user('contract', 'pass 1', home, perm='elradfmwMT')
handler = TLS_FTPHandler if cert else FTPHandler
if cert:
    handler.dtp_handler = DataHandler
    handler.certfile = cert
    handler.keyfile = key
elif rate:
    ThrottledDTPHandler.write_limit = rate
    handler.dtp_handler = ThrottledDTPHandler
    handler.use_sendfile = False
handler.authorizer = authorizer
server = FTPServer(('127.0.0.1', 0), handler)
print(server.address[1], flush=True)
server.serve_forever()
)";

inline QString python()
{
    // The Debian package installs pyftpdlib for the system's interpreter.
    return QFileInfo::exists("/usr/bin/python3") ? QString("/usr/bin/python3")
                                                 : QStandardPaths::findExecutable("python3");
}

// A throwaway FTP server (pyftpdlib) on 127.0.0.1 with one account and a home folder of
// its own; FTPS (AUTH TLS offered, plain still allowed) with a self-signed
// certificate for 127.0.0.1 when asked. A plain server may send files
// slowly (bytes per second), so that a test can break a running transfer.
class LocalFtpServer {
public:
    explicit LocalFtpServer(bool tls, int sendBytesPerSecond = 0)
    {
        QDir(dir_.path()).mkdir("home");
        QStringList args{"-c", kServerScript, home(), "", "", QString::number(sendBytesPerSecond)};
        if (tls) {
            QProcess openssl;
            openssl.start("openssl", {"req", "-x509", "-newkey", "rsa:2048", "-nodes", "-days", "1", "-subj",
                                      "/CN=127.0.0.1", "-addext", "subjectAltName=IP:127.0.0.1", "-keyout",
                                      keyFile(), "-out", certFile()});
            if (!openssl.waitForFinished(60000) || openssl.exitCode() != 0)
                qFatal("openssl could not make a certificate: %s", openssl.readAllStandardError().constData());
            args[3] = certFile();
            args[4] = keyFile();
        }
        process_.start(python(), args);
        if (!process_.waitForStarted(10000))
            qFatal("the FTP server did not start");
        while (!process_.canReadLine()) {
            if (!process_.waitForReadyRead(15000))
                qFatal("the FTP server said nothing: %s", process_.readAllStandardError().constData());
        }
        port_ = process_.readLine().trimmed().toInt();
    }
    ~LocalFtpServer() { stop(); }

    void stop()
    {
        if (process_.state() != QProcess::NotRunning) {
            process_.kill();
            process_.waitForFinished(5000);
        }
    }

    int port() const { return port_; }
    QString home() const { return dir_.path() + "/home"; }
    QString certFile() const { return dir_.path() + "/cert.pem"; }
    QString keyFile() const { return dir_.path() + "/key.pem"; }

    platform::FtpTarget target() const
    {
        platform::FtpTarget target;
        target.host = "127.0.0.1";
        target.port = port_;
        target.user = "contract";
        target.password = "pass 1";
        // Generous: the local server is a script that a loaded test machine
        // may keep waiting for seconds; the timeouts have tests of their own.
        target.connectTimeoutSeconds = 30;
        target.stallTimeoutSeconds = 30;
        return target;
    }

private:
    QTemporaryDir dir_;
    QProcess process_;
    int port_ = 0;
};

