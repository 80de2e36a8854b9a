/*
 * Turns a libzip code or an XML reader's error into Chinese text for the user, and searches an
 * archive's entry names for a repeated one. The three functions keep no state and don't depend on
 * each other; each returns a QString for the caller to show.
 */
#include "platform/archive_words.h"

#include <QSet>
#include <QXmlStreamReader>

#include <zip.h>

namespace platform {

QString zipProblemText(int zipErrorCode)
{
    switch (zipErrorCode) {
    case ZIP_ER_NOZIP:
        return QStringLiteral("不是zip压缩文件（不是.xlsx或.docx文件，或文件不完整）");
    case ZIP_ER_INCONS:
        return QStringLiteral("压缩文件的目录与内容不一致，文件已损坏");
    case ZIP_ER_CRC:
        return QStringLiteral("内容与它的校验和不符，文件已损坏或被改动过");
    case ZIP_ER_ZLIB:
    case ZIP_ER_COMPRESSED_DATA:
        return QStringLiteral("压缩的内容已损坏，无法解压");
    case ZIP_ER_COMPNOTSUPP:
        return QStringLiteral("使用了本程序不支持的压缩方式");
    case ZIP_ER_ENCRNOTSUPP:
    case ZIP_ER_NOPASSWD:
    case ZIP_ER_WRONGPASSWD:
        return QStringLiteral("加了密码，本程序不能读取");
    case ZIP_ER_MULTIDISK:
        return QStringLiteral("是分卷压缩文件，本程序不能读取");
    case ZIP_ER_EOF:
        return QStringLiteral("文件不完整（在结尾之前被截断）");
    case ZIP_ER_OPEN:
    case ZIP_ER_NOENT:
        return QStringLiteral("无法打开文件");
    case ZIP_ER_READ:
    case ZIP_ER_SEEK:
    case ZIP_ER_TELL:
        return QStringLiteral("读取文件时出错");
    case ZIP_ER_MEMORY:
        return QStringLiteral("内存不足");
    // The number is shown so that a code without its own words can still be traced;
    // ZIP_ER_INTERNAL, for one, ends here.
    default:
        return QStringLiteral("文件已损坏，无法读取（错误 %1）").arg(zipErrorCode);
    }
}

QString xmlProblemText(const QXmlStreamReader& xml)
{
    // There is no default, so the compiler can warn when an enumerator is unhandled. A reader
    // without an error also gets the malformed text below: call this only after a failure.
    switch (xml.error()) {
    case QXmlStreamReader::PrematureEndOfDocumentError:
        return QStringLiteral("XML内容不完整，提前结束");
    case QXmlStreamReader::UnexpectedElementError:
        return QStringLiteral("XML中有不应出现的元素");
    case QXmlStreamReader::NotWellFormedError:
    case QXmlStreamReader::CustomError:
    case QXmlStreamReader::NoError:
        break;
    }
    return QStringLiteral("XML格式不正确（非法的字符、字符引用或标签）");
}

QString partHeldTwiceText(zip* archive)
{
    QSet<QByteArray> seen;
    const zip_int64_t count = zip_get_num_entries(archive, 0);
    // A count of -1 skips the loop and gives the empty answer.
    for (zip_int64_t index = 0; index < count; ++index) {
        const char* name = zip_get_name(archive, zip_uint64_t(index), 0);
        if (!name)
            continue;
        // xl/Workbook.xml and xl/workbook.xml fold to one key; the second is reported in its own
        // spelling.
        const QByteArray folded = QByteArray(name).toLower();
        if (seen.contains(folded))
            return QStringLiteral("%1 在文件中出现了两次，文件已损坏或被改动过").arg(QString::fromUtf8(name));
        seen.insert(folded);
    }
    return {};
}

} // namespace platform
