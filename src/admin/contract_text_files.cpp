/*
 * Keeps the Word text of a contract by its number: makes and opens the local file, and passes
 * uploads and downloads to the transfer functions after its own checks. Paths are worked out anew
 * on each call from the declared kind, the number and the data root, so no path is stored that
 * could go stale. The database supplies the stored maker and the FTP settings, which are read
 * again for each transfer. Refusals are told through the prompter and answered with false, though
 * some cases return false without a message.
 */
#include "admin/contract_text_files.h"

#include "common/ftp_settings.h"
#include "common/messages.h"
#include "common/read_or.h"
#include "common/session.h"
#include "platform/db/db.h"
#include "platform/docx.h"
#include "platform/paths.h"
#include "platform/prompter.h"
#include "common/text_checks.h"

#include <QDir>
#include <QFileInfo>
#include <QUrl>

namespace admin {

namespace {

// Falls back to default settings when they cannot be read, so the callers go on to their ordinary
// checks of the host.
common::FtpSettings storedFtpSettings(platform::Db& db)
{
    return common::readOr([&] { return common::ReadFtpSettings(db); }, common::FtpSettings());
}

} // namespace

ContractTextFiles::ContractTextFiles(platform::Db& db, platform::Prompter& prompter, const common::Session& session,
                                     ContractTextDeclaration declaration, QString dataRoot)
    : db_(db)
    , prompter_(prompter)
    , session_(session)
    , declaration_(std::move(declaration))
    , dataRoot_(std::move(dataRoot))
{
}

QString ContractTextFiles::dataRoot() const
{
    return dataRoot_.isEmpty() ? platform::AppPaths::dataRoot() : dataRoot_;
}

// Passes dataRoot_ on even when it is empty, since contractTextPaths replaces an empty root by the
// program's own.
QString ContractTextFiles::localPath(const QString& number) const
{
    const auto paths = contractTextPaths(declaration_.kind, number, dataRoot_);
    return paths ? paths->uploadFile : QString();
}

QString ContractTextFiles::fetchedPath(const QString& number) const
{
    const auto paths = contractTextPaths(declaration_.kind, number, dataRoot_);
    return paths ? paths->downloadFile : QString();
}

bool ContractTextFiles::exists(const QString& number) const
{
    const QString path = localPath(number);
    return !path.isEmpty() && QFileInfo::exists(path);
}

bool ContractTextFiles::makeEmpty(const QString& number)
{
    const QString path = localPath(number);
    if (path.isEmpty())
        return false;
    // An existing text counts as success and is left untouched, so opening a contract repeatedly
    // does not overwrite what was written.
    if (QFileInfo::exists(path))
        return true;
    platform::AppPaths::makeDataFolder(QFileInfo(path).absolutePath());
    return platform::writeEmptyDocument(path);
}

bool ContractTextFiles::open(const QString& number)
{
    if (declaration_.madeWhenOpened) {
        if (common::isBlank(number)) {
            prompter_.tell(kNoContract);
            return false;
        }
        // A number such as A/1 is not blank but cannot name a file, so makeEmpty refuses it and
        // this returns false without a message.
        if (!makeEmpty(number))
            return false;
    }
    const QString path = localPath(number);
    if (path.isEmpty() || !QFileInfo::exists(path))
        return false;
    // Without a program for .docx nothing would show: the user is told
    // where the text lies.
    if (!prompter_.openUrl(QUrl::fromLocalFile(path)))
        prompter_.tell(common::kNoProgramToOpen.arg(QDir::toNativeSeparators(path)));
    // True means that the text exists, also when no program could show it.
    return true;
}

// A table name cannot be bound as an SQL parameter, so it is put into the statement, while the
// number is bound. Without a matching row the answer is empty, which upload takes as a contract
// not saved yet.
QString ContractTextFiles::storedMaker(const QString& number)
{
    // The table comes from the declaration in code, never from input.
    const platform::Rows rows = db_.query(
        QStringLiteral("SELECT 制单人 FROM %1 WHERE 编号 = ?").arg(declaration_.table), {platform::trimmedText(number)});
    return rows.isEmpty() ? QString() : platform::trimmedText(platform::textOf(rows.at(0, 0)));
}

bool ContractTextFiles::upload(const QString& number, const QString& makerOnScreen)
{
    // A saved contract's text belongs to its stored maker, whatever the screen says.
    const QString stored = common::readOr([&] { return storedMaker(number); }, QString());
    // With 甲 stored and 乙 on screen, 乙 is refused unless a superuser. With nothing stored, the
    // name on screen decides.
    const QString maker = stored.isEmpty() ? platform::trimmedText(makerOnScreen) : stored;
    if (maker != session_.personName && !session_.isSuperuser()) {
        prompter_.tell(kNotMaker);
        return false;
    }
    if (common::isBlank(number)) {
        prompter_.tell(kNoContract);
        return false;
    }
    if (!exists(number)) {
        prompter_.tell(kNoLocalText);
        return false;
    }
    const common::FtpSettings settings = storedFtpSettings(db_);
    // Tested before the transfer so that a missing host gets this class's message instead of the
    // transfer's general one.
    if (common::isBlank(settings.host)) {
        prompter_.tell(kNoFtpHost);
        return false;
    }
    return uploadContractText(settings, prompter_, declaration_.kind, number, dataRoot_, status_);
}

bool ContractTextFiles::download(const QString& number)
{
    if (common::isBlank(number)) {
        prompter_.tell(kNoContract);
        return false;
    }
    return downloadContractText(storedFtpSettings(db_), prompter_, declaration_.kind, number, dataRoot_,
                                kRemoteMissing, status_);
}

// Makes no test of the number here: viewContractText refuses one that cannot name a file and tells
// the user.
bool ContractTextFiles::openFetched(const QString& number)
{
    return viewContractText(storedFtpSettings(db_), prompter_, declaration_.kind, number, dataRoot_, kRemoteMissing,
                            status_);
}

} // namespace admin
