#pragma once

#include <QList>
#include <QtGlobal>
#include <QString>
#include <QStringList>

namespace platform {

// Word files (.docx: zipped WordprocessingML) written without Word.
//
// Writes an empty document (one empty paragraph on an A4 page) at `path`.
// The file appears whole or not at all; an existing file is left alone and
// counts as a failure. False, with the reason in `error` when given, when
// the file cannot be written.
bool writeEmptyDocument(const QString& path, QString* error = nullptr);

// One text typed at a bookmark of a template.
struct BookmarkText {
    QString bookmark;
    QString text;
};

// Writes a copy of the template at `path` (which must not exist) with each
// text at its bookmark and, when `tableBookmark` is given, the paragraph
// holding that bookmark replaced by a table of `tableRows` (one cell a
// string). A bookmark the template lacks, or one that spans paragraphs, is a
// failure and nothing is written. The template is only read.
bool fillTemplate(const QString& templatePath, const QString& path, const QList<BookmarkText>& texts,
                  const QString& tableBookmark, const QList<QStringList>& tableRows, QString* error = nullptr);

// A template's main part is read only up to this many bytes, counted as
// it inflates: no real one comes near it, and past it the template is
// refused as one made to exhaust memory.
inline constexpr qint64 kMaxDocumentBytes = 16ll * 1024 * 1024;

// The main part (word/document.xml) of a .docx; empty when unreadable or
// past kMaxDocumentBytes.
QString documentXml(const QString& path);

} // namespace platform
