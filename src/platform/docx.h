#pragma once

#include <QString>

namespace platform {

// Word files (.docx: zipped WordprocessingML) written without Word.
//
// Writes an empty document (one empty paragraph on an A4 page) at `path`.
// The file appears whole or not at all; an existing file is left alone and
// counts as a failure. False, with the reason in `error` when given, when
// the file cannot be written.
bool writeEmptyDocument(const QString& path, QString* error = nullptr);

} // namespace platform
