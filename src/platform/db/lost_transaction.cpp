#include "platform/db/lost_transaction.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <QRegularExpression>

namespace platform {

namespace {

// What this program names transactions by (a receipt or a bare id, then
// the server's identifier, its timeline, the process, and, but in a text an
// older build kept, the database and the server's start): the text goes
// into the statements that ask after it, so nothing else is taken back.
bool isTransactionId(const QString& id)
{
    static const QRegularExpression form(
        QStringLiteral("^[0-9a-f:]{1,80}@[0-9]{0,20}/[0-9A-F]{0,8}/[0-9]{1,10}(/[0-9]{1,10}/[0-9]{1,20})?$"));
    return form.match(id).hasMatch();
}

} // namespace

QString lostTransactionText(const LostTransaction& lost)
{
    const QJsonObject fields{{QStringLiteral("id"), lost.id}};
    return QString::fromUtf8(QJsonDocument(fields).toJson(QJsonDocument::Compact));
}

std::optional<LostTransaction> lostTransactionFromText(const QString& text)
{
    const QJsonDocument document = QJsonDocument::fromJson(text.toUtf8());
    if (!document.isObject())
        return std::nullopt;
    LostTransaction lost{document.object().value(QStringLiteral("id")).toString()};
    if (!isTransactionId(lost.id))
        return std::nullopt;
    return lost;
}

} // namespace platform
