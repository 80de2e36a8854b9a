#pragma once

#include <QtGlobal>

namespace platform {

// Bounds how long a call blocked in the client library waits for the
// server. The client library waits for an answer without end once its
// request is out, and a peer that keeps the link open and sends nothing (a
// relay that stalls, a server process that froze: the system acknowledges
// its keepalives all the same) is never found gone by the link's own
// timeouts. Past the bound one thread of the program's ends that socket
// (shutdown(), which the blocked call sees at once as the link gone): the
// call comes back failed on its own thread, and the connection is handled
// as lost, as after any other drop. One thread serves every connection.
//
// A watch covers one call: it watches `socket` from its making on, and past
// `boundMs` (0: no bound, only a give-up) ends it. It must end before the
// socket can be closed, which only the caller's own thread does.
class AnswerWatch {
public:
    AnswerWatch(int socket, qint64 boundMs);
    // A connection being made to a server at `port` (a TCP port, or the
    // number of the socket file a server listens on in a folder): the
    // client library makes its socket inside the call and tells nobody, so
    // the watch ends the one socket to that port made since the watch was,
    // where exactly one was (a second being made alongside, it ends none).
    struct Connecting {
        int port = 0;
    };
    AnswerWatch(Connecting connecting, qint64 boundMs);
    ~AnswerWatch();
    AnswerWatch(const AnswerWatch&) = delete;
    AnswerWatch& operator=(const AnswerWatch&) = delete;
    // The waiting goes on, from now (a row of a long read came).
    void renew();
    // Ended at once: the user gave up (any thread).
    void giveUp();
    // Whether the bound or a give-up ended the socket.
    bool ended() const;

private:
    int id_ = 0;
};

} // namespace platform
