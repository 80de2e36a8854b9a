/*
 * Produces the site log sheet by filling a template's bookmarks from a SiteLog. The template is
 * used from the data folder's Module directory and fetched from the share when absent; the filled
 * sheet goes to Contract. fill builds it under a temporary name and renames it at the end.
 * repairTemplate puts the share's backup over the local template, which the next fill then uses.
 */
#include "siterecords/site_log_document.h"

#include "platform/paths.h"
#include "platform/user_files.h"
#include "platform/db/text_ends.h"

#include <QFile>
#include <QFileInfo>

namespace siterecords {

namespace {

// Replaces `target` by a copy of `source`, the folder made when missing.
bool copyOver(const QString& source, const QString& target)
{
    platform::AppPaths::makeDataFolder(QFileInfo(target).absolutePath());
    // An installed file may be read-only; its copy must stay replaceable.
    return platform::copyToUserFile(source, target, platform::ExistingFile::Replace);
}

// Callers may pass a null error pointer when they do not want the reason.
void failWith(QString* error, const QString& reason)
{
    if (error)
        *error = reason;
}

} // namespace

QList<platform::BookmarkText> siteLogBookmarks(const SiteLog& log)
{
    // The pairs hold references into log, so no text is copied before trimming. The left-hand
    // names are the bookmarks fillTemplate is given and have to match those in the template.
    const std::pair<const char*, const QString&> values[] = {
        {"Gcmc", log.site},          {"Year", log.year},         {"Month", log.month},       {"Day", log.day},
        {"Week", log.weekday},       {"BtTqZk", log.dayWeather}, {"YjTqZk", log.nightWeather}, {"BtFl", log.dayWind},
        {"YjFl", log.nightWind},     {"Btzgwd", log.dayHigh},    {"Btzdwd", log.dayLow},     {"Yjzgwd", log.nightHigh},
        {"Yjzdwd", log.nightLow},    {"BtBz", log.dayRemark},    {"YjBz", log.nightRemark},  {"ScJl", log.production},
        {"JsZl", log.safety},        {"ClJc", log.materials},    {"Gcfzr", log.engineer},    {"Jlr", log.recorder}};
    QList<platform::BookmarkText> texts;
    for (const auto& [bookmark, value] : values)
        texts.append({QString::fromUtf8(bookmark), platform::trimmedText(value)});
    return texts;
}

SiteLogDocument::SiteLogDocument(QString dataRoot, QString shareRoot)
    : dataRoot_(std::move(dataRoot)), shareRoot_(std::move(shareRoot))
{
}

QString SiteLogDocument::dataRoot() const
{
    // An empty root given to the constructor means the application's own folder; a non-empty one
    // redirects all paths built here.
    return dataRoot_.isEmpty() ? platform::AppPaths::dataRoot() : dataRoot_;
}

QString SiteLogDocument::shareRoot() const
{
    return shareRoot_.isEmpty() ? platform::AppPaths::shareRoot() : shareRoot_;
}

QString SiteLogDocument::workingCopy() const
{
    return dataRoot() + QStringLiteral("/Contract/") + kSiteLogTemplate;
}

QString SiteLogDocument::templatePath(QString* error) const
{
    const QString used = dataRoot() + QStringLiteral("/Module/") + kSiteLogTemplate;
    // A local template wins without being compared with the share, so a newer one there is not
    // picked up while this file exists.
    if (QFileInfo::exists(used))
        return used;
    if (copyOver(shareRoot() + QStringLiteral("/Module/") + kSiteLogTemplate, used))
        return used;
    failWith(error, kSheetMissing);
    return {};
}

bool SiteLogDocument::fill(const SiteLog& log, QString* error) const
{
    const QString target = workingCopy();
    // The previous day's sheet goes first: a failed fill must not leave it
    // looking like this day's.
    if (QFileInfo::exists(target) && !QFile::remove(target)) {
        // The sheet could not be removed, so filling stops before anything else is touched.
        failWith(error, QStringLiteral("无法替换施工日志文档：%1").arg(target));
        return false;
    }
    const QString source = templatePath(error);
    if (source.isEmpty())
        return false;
    platform::AppPaths::makeDataFolder(QFileInfo(target).absolutePath());
    // Filling goes to a side file, so a sheet that is only partly written never carries the
    // working copy's name.
    const QString fresh = target + QStringLiteral(".new");
    // Clears what an interrupted earlier run may have left under this name.
    QFile::remove(fresh);
    if (!platform::fillTemplate(source, fresh, siteLogBookmarks(log), {}, {}, error)) {
        QFile::remove(fresh);
        return false;
    }
    // QFile::rename does not overwrite an existing file, so this relies on the old sheet having
    // been removed above.
    return QFile::rename(fresh, target);
}

// Copies the sheet anew on each call, replacing an earlier copy and anything written in it. An
// empty string means the copy failed.
QString SiteLogDocument::freshEmptySheet() const
{
    const QString copy = dataRoot() + QStringLiteral("/Contract/") + kEmptySiteLogSheet;
    return copyOver(shareRoot() + QStringLiteral("/Module/") + kEmptySiteLogSheet, copy) ? copy : QString();
}

bool SiteLogDocument::repairTemplate(QString* error) const
{
    const QString backup = shareRoot() + QStringLiteral("/BackUpMB/") + kSiteLogTemplate;
    // Checked before copying, so a missing backup gets its own message and the local template
    // stays as it is.
    if (!QFileInfo::exists(backup)) {
        failWith(error, kSheetMissing);
        return false;
    }
    if (!copyOver(backup, dataRoot() + QStringLiteral("/Module/") + kSiteLogTemplate)) {
        failWith(error, QStringLiteral("无法修复施工日志模板，请关闭打开的施工日志后重试！"));
        return false;
    }
    return true;
}

} // namespace siterecords
