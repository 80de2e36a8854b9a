#pragma once

#include <QString>

#include <atomic>
#include <thread>
#include <vector>

// Poses as a PostgreSQL server just far enough to ask for the password in
// clear: answers a TLS request ('S' with its own certificate, or 'N'),
// reads the start-up message and asks AuthenticationCleartextPassword. It
// records what the clients sent. The connections before the first it
// answers can go on to a real server byte for byte, so that a client's
// probe goes through and only a later connection meets the stand-in. It
// listens on a TCP address or in a socket folder, and runs on threads of
// its own: the client's connection attempt blocks the test's thread.
class PostgresStandIn {
public:
    struct Options {
        // A TCP address, or a socket folder (an absolute path).
        QString address = QStringLiteral("127.0.0.1");
        // 0: a free port (TCP). A socket folder's file carries the number.
        int port = 0;
        bool offersTls = false;
        QString certificate;   // PEM, with its key, when TLS is offered
        QString key;
        // The connections numbered below this one (the first is 1) go on
        // to the real server at relayHost, relayPort.
        int answerFrom = 1;
        QString relayHost;
        int relayPort = 0;
    };

    explicit PostgresStandIn(Options options);
    ~PostgresStandIn();
    PostgresStandIn(const PostgresStandIn&) = delete;
    PostgresStandIn& operator=(const PostgresStandIn&) = delete;

    // 0 when it could not listen.
    int port() const { return port_; }
    // Stops listening and waits for every conversation to end.
    void finish();
    int connections() const { return connections_; }
    bool startupArrived() const { return startup_; }
    bool passwordArrived() const { return password_; }

private:
    void accept();
    void converse(int fd);
    void relay(int fd);

    Options options_;
    int listener_ = -1;
    int port_ = 0;
    QString socketFile_;
    std::atomic<bool> stop_{false};
    std::atomic<int> connections_{0};
    std::atomic<bool> startup_{false};
    std::atomic<bool> password_{false};
    std::thread acceptor_;
    // Started by the acceptor only, joined once it has ended.
    std::vector<std::thread> conversations_;
};
