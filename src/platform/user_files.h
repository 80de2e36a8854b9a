#pragma once

#include <QString>

// What the program writes for the user to keep (exports, contract texts,
// site logs, the templates he may edit) gets the mode any program of his
// gives a new file: 0666 less his umask, which says who else may read it.
namespace platform {

// Sets the file at path to that mode, whatever it was made or copied with;
// false when it cannot.
bool giveUserFileMode(const QString& path);

} // namespace platform
