#pragma once

#include "platform/db/server_waits.h"

namespace common {

// What the user sees while the database server keeps a call waiting: how
// long it has waited, and 放弃等待, which ends the connection (the call
// comes back failed and the window keeps its entry, as after any lost
// connection). Once a save's COMMIT is out giving up could not stop it: no
// 放弃等待 then, and the words say that the save's outcome comes when the
// server answers. The windows behind it keep painting; the dialog goes by
// itself once the call is back. Installed on the program's connection.
void showServerWait(platform::ServerWait& wait);

// The object name of the dialog and of its button, as tests find them.
inline constexpr const char* kServerWaitDialog = "ServerWaitDialog";
inline constexpr const char* kGiveUpWaiting = "giveUpWaiting";

} // namespace common
