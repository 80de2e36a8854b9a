#pragma once

class QWidget;

namespace common {

// Entry windows move on with Enter as with Tab. Installs one filter on every
// input field under root (fields added later need another call); buttons
// keep their own Enter.
void installEnterWalk(QWidget* root);

} // namespace common
