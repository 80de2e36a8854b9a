#include "contracts/contract_text.h"

#include "admin/contract_text_transfer.h"
#include "common/ftp_settings.h"
#include "common/messages.h"
#include "common/read_or.h"
#include "common/session.h"
#include "platform/db/db.h"
#include "platform/docx.h"
#include "platform/paths.h"
#include "platform/prompter.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QUrl>

namespace contracts {

using admin::ContractKind;

namespace {

// The table at FbMx: as many rows as the grid, the titles first, the
// lines down to the first one without a name, then empty rows.
QList<QStringList> itemTable(const ContractTextFields& f)
{
    QList<QStringList> rows{f.titles};
    const QStringList empty(f.titles.size(), QString());
    bool ended = false;
    for (const QStringList& line : f.lines) {
        ended = ended || line.value(1).trimmed().isEmpty();
        QStringList row = ended ? empty : line;
        row.resize(f.titles.size());
        for (QString& cell : row)
            cell = cell.trimmed();
        rows << row;
    }
    return rows;
}

QList<platform::BookmarkText> bookmarkTexts(const ContractTextFields& f)
{
    const std::pair<const char*, const QString&> values[] = {
        {"Htbh", f.number},          {"Jf", f.partyA},           {"Dz1", f.partyAAddress},  {"Yzbh1", f.partyAPostcode},
        {"Dh1", f.partyAPhone},      {"Fddbr1", f.partyALegal},  {"Zw1", f.partyALegalTitle}, {"Yf", f.partyB},
        {"Dz2", f.partyBAddress},    {"Yzbh2", f.partyBPostcode}, {"Dh2", f.partyBPhone},    {"Fddbr2", f.partyBLegal},
        {"Zw2", f.partyBLegalTitle}, {"Gcmc", f.site},           {"Sgdz", f.address},       {"Ksrq", f.start},
        {"Jsrq", f.end},             {"Zbj", f.retention},       {"Bz", f.remark},          {"Qdrq", f.signedOn}};
    QList<platform::BookmarkText> texts;
    for (const auto& [bookmark, value] : values)
        texts.append({QString::fromUtf8(bookmark), value.trimmed()});
    return texts;
}

} // namespace

ContractText::ContractText(platform::Db& db, platform::Prompter& prompter, const common::Session& session,
                           QString dataRoot, QString shareRoot)
    : db_(db), prompter_(prompter), session_(session), dataRoot_(std::move(dataRoot)), shareRoot_(std::move(shareRoot))
{
}

QString ContractText::dataRoot() const
{
    return dataRoot_.isEmpty() ? platform::AppPaths::dataRoot() : dataRoot_;
}

QString ContractText::localPath(const QString& number) const
{
    const auto paths = admin::contractTextPaths(ContractKind::Main, number, dataRoot_);
    return paths ? paths->uploadFile : QString();
}

bool ContractText::exists(const QString& number) const
{
    const QString path = localPath(number);
    return !path.isEmpty() && QFileInfo::exists(path);
}

QString ContractText::templatePath()
{
    const QString used = dataRoot() + QStringLiteral("/Module/") + kTemplateName;
    if (QFileInfo::exists(used))
        return used;
    const QString share = shareRoot_.isEmpty() ? platform::AppPaths::shareRoot() : shareRoot_;
    const QString installed = share + QStringLiteral("/Module/") + kTemplateName;
    QDir().mkpath(QFileInfo(used).absolutePath());
    if (!QFile::copy(installed, used))
        return {};
    QFile::setPermissions(used, QFile::ReadOwner | QFile::WriteOwner | QFile::ReadGroup | QFile::ReadOther);
    return used;
}

bool ContractText::repairTemplate()
{
    const QString used = dataRoot() + QStringLiteral("/Module/") + kTemplateName;
    return !QFileInfo::exists(used) || QFile::remove(used);
}

bool ContractText::generate(const ContractTextFields& fields, QString* error)
{
    const QString path = localPath(fields.number);
    if (path.isEmpty()) {
        if (error)
            *error = admin::kBadContractNumber.arg(fields.number);
        return false;
    }
    const QString source = templatePath();
    if (source.isEmpty()) {
        if (error)
            *error = QStringLiteral("合同模板不存在：%1").arg(kTemplateName);
        return false;
    }
    QDir().mkpath(QFileInfo(path).absolutePath());
    const QString fresh = path + QStringLiteral(".new");
    QFile::remove(fresh);
    if (!platform::fillTemplate(source, fresh, bookmarkTexts(fields), kTableBookmark, itemTable(fields), error))
        return false;
    // The previous text goes only now that the new one is whole.
    if (QFileInfo::exists(path) && !QFile::remove(path)) {
        QFile::remove(fresh);
        if (error)
            *error = QStringLiteral("无法替换合同文本：%1").arg(path);
        return false;
    }
    return QFile::rename(fresh, path);
}

bool ContractText::makeEmpty(const QString& number)
{
    const QString path = localPath(number);
    if (path.isEmpty())
        return false;
    if (QFileInfo::exists(path))
        return true;
    QDir().mkpath(QFileInfo(path).absolutePath());
    return platform::writeEmptyDocument(path);
}

bool ContractText::open(const QString& number)
{
    const QString path = localPath(number);
    if (path.isEmpty() || !QFileInfo::exists(path))
        return false;
    // Without a program for .docx nothing would show: the user is told
    // where the text lies.
    if (!prompter_.openUrl(QUrl::fromLocalFile(path)))
        prompter_.tell(common::kNoProgramToOpen.arg(QDir::toNativeSeparators(path)));
    return true;
}

QString ContractText::storedMaker(const QString& number)
{
    const platform::Rows rows = db_.query(QStringLiteral("SELECT 制单人 FROM 合同表 WHERE 编号 = ?"), {number.trimmed()});
    return rows.isEmpty() ? QString() : platform::textOf(rows.at(0, 0)).trimmed();
}

bool ContractText::upload(const QString& number, const QString& makerOnScreen)
{
    // A saved contract's text belongs to its stored maker, whatever the screen says.
    const QString stored = common::readOr([&] { return storedMaker(number); }, QString());
    const QString maker = stored.isEmpty() ? makerOnScreen.trimmed() : stored;
    if (maker != session_.personName && !session_.isSuperuser()) {
        prompter_.tell(kNotMaker);
        return false;
    }
    if (number.trimmed().isEmpty()) {
        prompter_.tell(kNoContract);
        return false;
    }
    if (!exists(number)) {
        prompter_.tell(kNoLocalText);
        return false;
    }
    const common::FtpSettings settings =
        common::readOr([&] { return common::ReadFtpSettings(db_); }, common::FtpSettings());
    if (settings.host.trimmed().isEmpty()) {
        prompter_.tell(kNoFtpHost);
        return false;
    }
    return admin::uploadContractText(settings, prompter_, ContractKind::Main, number, dataRoot_, status_);
}

bool ContractText::download(const QString& number)
{
    if (number.trimmed().isEmpty()) {
        prompter_.tell(kNoContract);
        return false;
    }
    const common::FtpSettings settings =
        common::readOr([&] { return common::ReadFtpSettings(db_); }, common::FtpSettings());
    return admin::downloadContractText(settings, prompter_, ContractKind::Main, number, dataRoot_, kRemoteMissing,
                                       status_);
}

bool ContractText::openFetched(const QString& number)
{
    const common::FtpSettings settings =
        common::readOr([&] { return common::ReadFtpSettings(db_); }, common::FtpSettings());
    return admin::viewContractText(settings, prompter_, ContractKind::Main, number, dataRoot_, kRemoteMissing,
                                   status_);
}

} // namespace contracts
