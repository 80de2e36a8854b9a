#pragma once

#include <QString>

namespace admin {

// Why a store refused a change, and which field of its window the user
// should look at (the store's own field enum as a number; 0 none).
struct Refusal {
    QString message;
    int field = 0;
};

} // namespace admin
