#pragma once

// Why a zipped file (a workbook, a Word template) or a part of it could not
// be read, in the program's words: the libraries' own English ("Not a zip
// archive", "Invalid character reference.") names nothing a clerk can act
// on, and goes to the log only.

#include <QString>

class QXmlStreamReader;
struct zip;

namespace platform {

// A libzip error code (ZIP_ER_…).
QString zipProblemText(int zipErrorCode);

// What the XML of a part broke on; its line is told by the caller.
QString xmlProblemText(const QXmlStreamReader& xml);

// A part the archive holds twice (as a package names its parts, whatever
// their case), told by its name; empty when none is. Which of the two a
// reader takes is the reader's own, so what the program reads need not be
// what Word or Excel shows: such a file is refused, never read.
QString partHeldTwiceText(zip* archive);

} // namespace platform
