/*
 * Builds the parts of a minimal .xlsx package in memory, then has libzip pack them into one
 * archive. The parts find each other by path and relationship id, so a name or id changed in one
 * must change wherever it is referred to. libzip writes the file only on closing, so a failure
 * before that leaves the path as it was.
 */
#pragma once

#include <QByteArray>
#include <QFile>
#include <QString>

#include <zip.h>

// A workbook of one sheet whose every cell, `columns` of them in each of
// `rows` rows below a heading row of its own, points at one shared string,
// `text`: a few hundred kilobytes on disk however long the text and however
// many the cells. False when it cannot be written.
inline bool writeSharedTextWorkbook(const QString& path, const QString& sheetName, const QByteArray& text, int rows,
                                    int columns)
{
    const QByteArray main = "xmlns=\"http://schemas.openxmlformats.org/spreadsheetml/2006/main\"";
    // The trailing slash lets a relationship type be appended; chopped(1) drops it where the bare
    // namespace is needed.
    const QByteArray relation = "http://schemas.openxmlformats.org/officeDocument/2006/relationships/";
    const QByteArray rels = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>"
                            "<Relationships xmlns=\"http://schemas.openxmlformats.org/package/2006/relationships\">";
    QByteArray heading = "<row>";
    QByteArray row = "<row>";
    for (int c = 0; c < columns; ++c) {
        heading += "<c t=\"inlineStr\"><is><t>列" + QByteArray::number(c + 1) + "</t></is></c>";
        // With t="s" the 0 is an index into the shared strings, not a value. Headings are inline,
        // so `text` stays the only entry: 3 columns and 1000 rows give 3000 references to it.
        row += "<c t=\"s\"><v>0</v></c>";
    }
    heading += "</row>";
    row += "</row>";
    // `sheetName` and `text` enter the XML unescaped, so markup characters in them must come
    // already escaped.
    const QList<QPair<QByteArray, QByteArray>> parts = {
        {"_rels/.rels", rels + "<Relationship Id=\"rId1\" Type=\"" + relation
                            + "officeDocument\" Target=\"xl/workbook.xml\"/></Relationships>"},
        {"xl/workbook.xml", "<?xml version=\"1.0\" encoding=\"UTF-8\"?><workbook " + main + " xmlns:r=\""
                                + relation.chopped(1) + "\"><sheets><sheet name=\"" + sheetName.toUtf8()
                                + "\" sheetId=\"1\" r:id=\"rId1\"/></sheets></workbook>"},
        {"xl/_rels/workbook.xml.rels",
         rels + "<Relationship Id=\"rId1\" Type=\"" + relation + "worksheet\" Target=\"worksheets/sheet1.xml\"/>"
             + "<Relationship Id=\"rId2\" Type=\"" + relation + "sharedStrings\" Target=\"sharedStrings.xml\"/>"
             + "</Relationships>"},
        {"xl/sharedStrings.xml", "<?xml version=\"1.0\" encoding=\"UTF-8\"?><sst " + main
                                     + "><si><t xml:space=\"preserve\">" + text + "</t></si></sst>"},
        {"xl/worksheets/sheet1.xml", "<?xml version=\"1.0\" encoding=\"UTF-8\"?><worksheet " + main + "><sheetData>"
                                         + heading + row.repeated(rows) + "</sheetData></worksheet>"},
    };
    int code = 0;
    zip_t* archive = zip_open(QFile::encodeName(path).constData(), ZIP_CREATE | ZIP_TRUNCATE, &code);
    if (!archive)
        return false;
    for (const auto& [name, bytes] : parts) {
        // The final 0 leaves the bytes owned by `parts`, which must outlive zip_close, where they
        // are read.
        zip_source_t* source = zip_source_buffer(archive, bytes.constData(), zip_uint64_t(bytes.size()), 0);
        if (!source || zip_file_add(archive, name.constData(), source, ZIP_FL_ENC_UTF_8) < 0) {
            zip_discard(archive);
            return false;
        }
    }
    return zip_close(archive) == 0;
}
