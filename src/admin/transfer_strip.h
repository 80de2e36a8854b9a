#pragma once

#include "admin/contract_text_transfer.h"

class QLabel;
class QPushButton;

namespace admin {

// A window's status strip `Cd` following a transfer: each stage's caption
// while it runs, hidden once it has completed. The strip shows again when
// the next transfer starts.
TransferStatus statusOn(QLabel* strip);
TransferStatus statusOn(QPushButton* strip);

} // namespace admin
