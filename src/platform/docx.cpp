#include "platform/docx.h"

#include <QFile>
#include <QFileInfo>

#include <zip.h>

namespace platform {

namespace {

const char kContentTypes[] =
    R"(<?xml version="1.0" encoding="UTF-8" standalone="yes"?>)"
    R"(<Types xmlns="http://schemas.openxmlformats.org/package/2006/content-types">)"
    R"(<Default Extension="rels" ContentType="application/vnd.openxmlformats-package.relationships+xml"/>)"
    R"(<Default Extension="xml" ContentType="application/xml"/>)"
    R"(<Override PartName="/word/document.xml" )"
    R"(ContentType="application/vnd.openxmlformats-officedocument.wordprocessingml.document.main+xml"/>)"
    R"(</Types>)";

const char kPackageRelations[] =
    R"(<?xml version="1.0" encoding="UTF-8" standalone="yes"?>)"
    R"(<Relationships xmlns="http://schemas.openxmlformats.org/package/2006/relationships">)"
    R"(<Relationship Id="rId1" )"
    R"(Type="http://schemas.openxmlformats.org/officeDocument/2006/relationships/officeDocument" )"
    R"(Target="word/document.xml"/>)"
    R"(</Relationships>)";

const char kEmptyBody[] =
    R"(<?xml version="1.0" encoding="UTF-8" standalone="yes"?>)"
    R"(<w:document xmlns:w="http://schemas.openxmlformats.org/wordprocessingml/2006/main">)"
    R"(<w:body><w:p/><w:sectPr><w:pgSz w:w="11906" w:h="16838"/>)"
    R"(<w:pgMar w:top="1440" w:right="1800" w:bottom="1440" w:left="1800" w:header="851" w:footer="992" w:gutter="0"/>)"
    R"(</w:sectPr></w:body></w:document>)";

bool addPart(zip_t* archive, const char* name, const char* text, size_t size)
{
    zip_source_t* source = zip_source_buffer(archive, text, size, 0);
    if (!source)
        return false;
    if (zip_file_add(archive, name, source, ZIP_FL_ENC_UTF_8) < 0) {
        zip_source_free(source);
        return false;
    }
    return true;
}

bool fail(QString* error, const QString& reason)
{
    if (error)
        *error = reason;
    return false;
}

} // namespace

bool writeEmptyDocument(const QString& path, QString* error)
{
    if (QFileInfo::exists(path))
        return fail(error, QStringLiteral("文件已经存在：%1").arg(path));
    int code = 0;
    // libzip writes the archive under a temporary name and renames it on
    // close: a failed write leaves no half file behind.
    zip_t* archive = zip_open(QFile::encodeName(path).constData(), ZIP_CREATE | ZIP_EXCL, &code);
    if (!archive)
        return fail(error, QStringLiteral("无法创建文件：%1").arg(path));
    const bool added = addPart(archive, "[Content_Types].xml", kContentTypes, sizeof kContentTypes - 1) &&
                       addPart(archive, "_rels/.rels", kPackageRelations, sizeof kPackageRelations - 1) &&
                       addPart(archive, "word/document.xml", kEmptyBody, sizeof kEmptyBody - 1);
    if (!added) {
        zip_discard(archive);
        return fail(error, QStringLiteral("无法写入文件：%1").arg(path));
    }
    if (zip_close(archive) != 0) {
        zip_discard(archive);
        return fail(error, QStringLiteral("无法写入文件：%1").arg(path));
    }
    return true;
}

} // namespace platform
