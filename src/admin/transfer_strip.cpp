#include "admin/transfer_strip.h"

#include <QLabel>
#include <QPushButton>

namespace admin {

namespace {

template <class Strip>
TransferStatus statusOf(Strip* strip)
{
    return [strip](platform::FtpStage stage) {
        if (stage == platform::FtpStage::Completed) {
            strip->hide();
            return;
        }
        strip->setText(transferStageCaption(stage));
        strip->show();
    };
}

} // namespace

TransferStatus statusOn(QLabel* strip)
{
    return statusOf(strip);
}

TransferStatus statusOn(QPushButton* strip)
{
    return statusOf(strip);
}

} // namespace admin
