#pragma once

#include <QString>

class QPlainTextEdit;

namespace platform {
class Prompter;
}

namespace common {

// A box of several lines whose column holds at most `limit` characters,
// counted as the store counts them (0: no limit). What is typed past the
// limit is dropped where it was typed, the rest of the text and the cursor
// staying as they were; a paste that would not fit is refused whole, told
// as the store tells a text too long, naming `caption`. Never cut
// elsewhere: the text the user wrote before the cursor is his.
QPlainTextEdit* makeLinesBox(const QString& objectName, int limit, const QString& caption,
                             platform::Prompter& prompter);

} // namespace common
