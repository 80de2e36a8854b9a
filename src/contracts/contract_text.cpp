/*
 * Fills the Word template of a sub-contract and looks after the template itself. generate() finds
 * the template through templatePath(), turns the fields into bookmark texts and a table, and
 * writes a temporary file that then takes the place of the local text. repairTemplate() works on
 * the same copy in the data root that templatePath() prefers, so the two together decide which
 * template the next text is made from.
 */
#include "contracts/contract_text.h"

#include "platform/docx.h"
#include "platform/paths.h"
#include "platform/user_files.h"
#include "common/text_checks.h"
#include "platform/db/db.h"

#include <QFile>
#include <QFileInfo>

namespace contracts {

using admin::ContractKind;

namespace {

// The table at FbMx: as many rows as the grid, the titles first, the
// lines down to the first one without a name, then empty rows.
QList<QStringList> itemTable(const ContractTextFields& f)
{
    QList<QStringList> rows{f.titles};
    const QStringList empty(f.titles.size(), QString());
    // Once set, this stays set: with lines named A, (blank), C the table gets A and two empty
    // rows, and C is not written.
    bool ended = false;
    for (const QStringList& line : f.lines) {
        ended = ended || common::isBlank(line.value(1));
        QStringList row = ended ? empty : line;
        // Each row gets exactly as many cells as there are titles, so a short line is padded and a
        // long one cut.
        row.resize(f.titles.size());
        for (QString& cell : row)
            cell = platform::trimmedText(cell);
        rows << row;
    }
    return rows;
}

QList<platform::BookmarkText> bookmarkTexts(const ContractTextFields& f)
{
    // The pairs hold references into f, so this array must not outlive the call.
    const std::pair<const char*, const QString&> values[] = {
        {"Htbh", f.number},          {"Jf", f.partyA},           {"Dz1", f.partyAAddress},  {"Yzbh1", f.partyAPostcode},
        {"Dh1", f.partyAPhone},      {"Fddbr1", f.partyALegal},  {"Zw1", f.partyALegalTitle}, {"Yf", f.partyB},
        {"Dz2", f.partyBAddress},    {"Yzbh2", f.partyBPostcode}, {"Dh2", f.partyBPhone},    {"Fddbr2", f.partyBLegal},
        {"Zw2", f.partyBLegalTitle}, {"Gcmc", f.site},           {"Sgdz", f.address},       {"Ksrq", f.start},
        {"Jsrq", f.end},             {"Zbj", f.retention},       {"Bz", f.remark},          {"Qdrq", f.signedOn}};
    QList<platform::BookmarkText> texts;
    for (const auto& [bookmark, value] : values)
        texts.append({QString::fromUtf8(bookmark), platform::trimmedText(value)});
    return texts;
}

} // namespace

ContractText::ContractText(platform::Db& db, platform::Prompter& prompter, const common::Session& session,
                           QString dataRoot, QString shareRoot)
    : ContractTextFiles(db, prompter, session, {.kind = ContractKind::Main, .table = QStringLiteral("合同表")},
                        std::move(dataRoot))
    , shareRoot_(std::move(shareRoot))
{
}

QString ContractText::templatePath()
{
    const QString used = dataRoot() + QStringLiteral("/Module/") + kTemplateName;
    // An existing copy wins over the installed template, so the user's changes to it survive.
    if (QFileInfo::exists(used))
        return used;
    const QString share = shareRoot_.isEmpty() ? platform::AppPaths::shareRoot() : shareRoot_;
    const QString installed = share + QStringLiteral("/Module/") + kTemplateName;
    platform::AppPaths::makeDataFolder(QFileInfo(used).absolutePath());
    // An installed template may be read-only; the copy is the user's to edit.
    if (!platform::copyToUserFile(installed, used, platform::ExistingFile::Refuse))
        return {};
    return used;
}

bool ContractText::repairTemplate()
{
    const QString used = dataRoot() + QStringLiteral("/Module/") + kTemplateName;
    // A copy that was never there counts as success too.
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
    platform::AppPaths::makeDataFolder(QFileInfo(path).absolutePath());
    // The fresh file lies in the same folder as the final one, so putting it in place is a plain
    // rename. A leftover of the same name is removed first.
    const QString fresh = path + QStringLiteral(".new");
    QFile::remove(fresh);
    if (!platform::fillTemplate(source, fresh, bookmarkTexts(fields), kTableBookmark, itemTable(fields), error))
        return false;
    // The previous text goes only now that the new one is whole.
    if (QFileInfo::exists(path) && !QFile::remove(path)) {
        // The old text could not be removed, so it stays and the fresh file is dropped.
        QFile::remove(fresh);
        if (error)
            *error = QStringLiteral("无法替换合同文本：%1").arg(path);
        return false;
    }
    return QFile::rename(fresh, path);
}

} // namespace contracts
