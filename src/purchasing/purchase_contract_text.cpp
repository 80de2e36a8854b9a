/*
 * Opens, uploads and downloads the Word text of one purchase contract, whose file paths under the
 * data root are worked out from the contract's number. Each command checks what it needs first,
 * stops at the first check that fails and returns false. Opening works on the local file alone,
 * while both transfers read the FTP settings afresh and hand over to the admin functions, which
 * share status_. The text that is written and sent and the copy that is fetched have separate
 * paths.
 */
#include "purchasing/purchase_contract_text.h"

#include "admin/contract_text_transfer.h"
#include "common/ftp_settings.h"
#include "common/messages.h"
#include "common/read_or.h"
#include "common/session.h"
#include "platform/db/db.h"
#include "platform/docx.h"
#include "platform/prompter.h"

#include <QDir>
#include <QFileInfo>
#include <QUrl>

namespace purchasing {

using admin::ContractKind;

PurchaseContractText::PurchaseContractText(platform::Db& db, platform::Prompter& prompter,
                                           const common::Session& session, QString dataRoot)
    : db_(db), prompter_(prompter), session_(session), dataRoot_(std::move(dataRoot))
{
}

// Empty when contractTextPaths yields no paths for the number. Both open and upload test for that
// before they touch the disk.
QString PurchaseContractText::localPath(const QString& number) const
{
    const auto paths = admin::contractTextPaths(ContractKind::Purchase, number, dataRoot_);
    return paths ? paths->uploadFile : QString();
}

QString PurchaseContractText::fetchedPath(const QString& number) const
{
    const auto paths = admin::contractTextPaths(ContractKind::Purchase, number, dataRoot_);
    return paths ? paths->downloadFile : QString();
}

bool PurchaseContractText::openFetched(const QString& number)
{
    const common::FtpSettings settings = common::readOr([&] { return common::ReadFtpSettings(db_); },
                                                        common::FtpSettings());
    return admin::viewContractText(settings, prompter_, ContractKind::Purchase, number, dataRoot_, kRemoteMissing,
                                   status_);
}

bool PurchaseContractText::open(const QString& number)
{
    if (number.trimmed().isEmpty()) {
        prompter_.tell(kNoContract);
        return false;
    }
    const QString path = localPath(number);
    if (path.isEmpty())
        return false;
    if (!QFileInfo::exists(path)) {
        // The first text of all may find no folder, so it is made before the file. A failure here
        // is not tested on its own: it shows when the document cannot be written.
        QDir().mkpath(QFileInfo(path).absolutePath());
        if (!platform::writeEmptyDocument(path))
            return false;
    }
    // Without a program for .docx nothing would show: the user is told
    // where the text lies.
    if (!prompter_.openUrl(QUrl::fromLocalFile(path)))
        prompter_.tell(common::kNoProgramToOpen.arg(QDir::toNativeSeparators(path)));
    // True even when no program took the file, since the text exists on disk and the user has been
    // told its path.
    return true;
}

QString PurchaseContractText::storedMaker(const QString& number)
{
    // No row and a blank maker both come back as an empty string, which upload takes to mean that
    // no maker is stored.
    const platform::Rows rows = db_.query(QStringLiteral("SELECT 制单人 FROM 供销合同表 WHERE 编号 = ?"), {number.trimmed()});
    return rows.isEmpty() ? QString() : platform::textOf(rows.at(0, 0)).trimmed();
}

bool PurchaseContractText::upload(const QString& number, const QString& makerOnScreen)
{
    // A saved contract's text belongs to its stored maker, whatever the screen says.
    const QString stored = common::readOr([&] { return storedMaker(number); }, QString());
    // With A stored and B on screen, A counts: user B is refused unless a superuser. The name on
    // screen counts only when the lookup gives nothing, as for a contract not saved yet.
    const QString maker = stored.isEmpty() ? makerOnScreen.trimmed() : stored;
    if (maker != session_.personName && !session_.isSuperuser()) {
        prompter_.tell(kNotMaker);
        return false;
    }
    if (number.trimmed().isEmpty()) {
        prompter_.tell(kNoContract);
        return false;
    }
    const QString path = localPath(number);
    if (path.isEmpty() || !QFileInfo::exists(path)) {
        prompter_.tell(kNoLocalText);
        return false;
    }
    const common::FtpSettings settings = common::readOr([&] { return common::ReadFtpSettings(db_); },
                                                        common::FtpSettings());
    // Tested after the local file, so a user with no text to send hears about that first.
    if (settings.host.trimmed().isEmpty()) {
        prompter_.tell(kNoFtpHost);
        return false;
    }
    return admin::uploadContractText(settings, prompter_, ContractKind::Purchase, number, dataRoot_, status_);
}

bool PurchaseContractText::download(const QString& number)
{
    if (number.trimmed().isEmpty()) {
        prompter_.tell(kNoContract);
        return false;
    }
    const common::FtpSettings settings = common::readOr([&] { return common::ReadFtpSettings(db_); },
                                                        common::FtpSettings());
    // The transfer replaces the earlier copy only once the whole text has arrived.
    return admin::downloadContractText(settings, prompter_, ContractKind::Purchase, number, dataRoot_, kRemoteMissing,
                                       status_);
}

} // namespace purchasing
