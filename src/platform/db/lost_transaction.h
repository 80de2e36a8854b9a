#pragma once

// A transaction whose COMMIT answer was lost and whose fate is still asked
// after, as the server that ran it knows it: what a program that ends with
// the fate not known keeps, so that its next run asks the same server.

#include <QString>
#include <optional>

namespace platform {

struct LostTransaction {
    // The one text naming it (commit_receipts::lostTransactionId): its
    // receipt, the server, the timeline and the process that ran it.
    QString id;
};

// Every field, as one line of text; and back: nullopt for a text that is
// not one of these (a file edited by hand, another program's).
QString lostTransactionText(const LostTransaction& lost);
std::optional<LostTransaction> lostTransactionFromText(const QString& text);

} // namespace platform
