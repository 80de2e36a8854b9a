#pragma once

// The Word sheet of a site log day, made without Word from our .docx
// template: the sheet's 20 trimmed texts typed at the template's bookmarks,
// written as the working copy Contract/施工日志.docx of the data root. The
// template is used from Module of the data root, copied there from the
// installation on first use; 模板修复 copies the installed backup
// (BackUpMB) over that copy and never writes the installed files. 空日志
// opens a fresh copy of the installed empty sheet, so the sheet itself is
// never written over.

#include "platform/docx.h"
#include "siterecords/site_log_store.h"

#include <QList>
#include <QString>

namespace siterecords {

inline const QString kSiteLogTemplate = QStringLiteral("施工日志.docx");
inline const QString kEmptySiteLogSheet = QStringLiteral("空施工日志.docx");
inline const QString kSheetMissing = QStringLiteral("施工日志模板丢失，请联系软件开发者！");

// The bookmarks of the template, each with the sheet's text it receives.
QList<platform::BookmarkText> siteLogBookmarks(const SiteLog& log);

class SiteLogDocument {
public:
    // Empty roots stand for the program's own.
    explicit SiteLogDocument(QString dataRoot = {}, QString shareRoot = {});

    QString workingCopy() const;
    // Where the template is used from; empty (with the reason) when neither
    // the data root's copy nor the installed template is there.
    QString templatePath(QString* error = nullptr) const;

    // The working copy, written anew from the sheet. On failure (a bookmark
    // the template lacks, a file that cannot be written) no working copy is
    // left and `error` names the cause.
    bool fill(const SiteLog& log, QString* error = nullptr) const;
    // A fresh copy of the empty sheet beside the working copy; empty when
    // the installed sheet is missing or cannot be copied.
    QString freshEmptySheet() const;
    // 模板修复: the backup over the data root's template. False, with the
    // reason, when the backup is missing or cannot be copied.
    bool repairTemplate(QString* error = nullptr) const;

private:
    QString dataRoot() const;
    QString shareRoot() const;

    QString dataRoot_;
    QString shareRoot_;
};

} // namespace siterecords
