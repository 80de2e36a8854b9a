#include "platform/db/lost_transaction.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <QRegularExpression>

namespace platform {

namespace {

// What this program names transactions and servers by: the id goes into
// the statements that ask after it, so nothing else is taken back.
bool isTransactionId(const QString& id)
{
    static const QRegularExpression form(QStringLiteral("^[0-9a-f:]{1,80}$"));
    return form.match(id).hasMatch();
}

bool isServerId(const QString& server)
{
    static const QRegularExpression form(QStringLiteral("^[0-9]{0,20}$"));
    return form.match(server).hasMatch();
}

} // namespace

QString lostTransactionText(const LostTransaction& lost)
{
    const QJsonObject fields{{QStringLiteral("id"), lost.id},
                             {QStringLiteral("process"), lost.runBy.process},
                             {QStringLiteral("server"), lost.runBy.server}};
    return QString::fromUtf8(QJsonDocument(fields).toJson(QJsonDocument::Compact));
}

std::optional<LostTransaction> lostTransactionFromText(const QString& text)
{
    const QJsonDocument document = QJsonDocument::fromJson(text.toUtf8());
    if (!document.isObject())
        return std::nullopt;
    const QJsonObject fields = document.object();
    const QJsonValue process = fields.value(QStringLiteral("process"));
    LostTransaction lost{fields.value(QStringLiteral("id")).toString(),
                         {process.toInt(), fields.value(QStringLiteral("server")).toString()}};
    if (!isTransactionId(lost.id) || !process.isDouble() || lost.runBy.process < 0 || !isServerId(lost.runBy.server))
        return std::nullopt;
    return lost;
}

} // namespace platform
