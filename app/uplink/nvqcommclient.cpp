/*
 * Turns each call of the link into one blocking D-Bus request to Uplinker's object, sent over the
 * connection taken at binding. Questions read a bool out of the reply, while the other calls drop
 * theirs, so their failures pass silently. No state about Uplinker is kept here: if it goes away
 * after Bind, the client stays usable and each later call simply fails.
 */
#include "nvqcommclient.h"

#include "uplinker/nvqcomm.h"

#include <QDBusMessage>
#include <QDBusVariant>

std::unique_ptr<NVQCommClient> NVQCommClient::Bind(const QDBusConnection& connection)
{
    if (!connection.isConnected())
        return nullptr;
    // The object must answer, not just its name be taken.
    QDBusMessage ping = QDBusMessage::createMethodCall(nvqcomm::kServiceName, nvqcomm::kObjectPath,
                                                       "org.freedesktop.DBus.Peer", "Ping");
    if (connection.call(ping, QDBus::Block, kCallTimeoutMs).type() != QDBusMessage::ReplyMessage)
        return nullptr;
    return std::unique_ptr<NVQCommClient>(new NVQCommClient(connection));
}

QDBusMessage NVQCommClient::Call(const QString& member, const QList<QVariant>& arguments)
{
    QDBusMessage call =
        QDBusMessage::createMethodCall(nvqcomm::kServiceName, nvqcomm::kObjectPath, nvqcomm::kInterface, member);
    call.setArguments(arguments);
    return connection_.call(call, QDBus::Block, kCallTimeoutMs);
}

bool NVQCommClient::CallForTruth(const QString& member, const QList<QVariant>& arguments)
{
    QDBusMessage reply = Call(member, arguments);
    // The type is tested first because an error reply can carry its message text as an argument,
    // and a non-empty string such as "No such method" converts to true.
    return reply.type() == QDBusMessage::ReplyMessage && !reply.arguments().isEmpty() &&
           reply.arguments().front().toBool();
}

void NVQCommClient::SetCheckForDrders(bool check)
{
    // CheckForDrders is a property, so it is written through the standard Properties interface.
    // Set takes its value as a variant; a bare bool would give the call the wrong signature.
    QDBusMessage call = QDBusMessage::createMethodCall(nvqcomm::kServiceName, nvqcomm::kObjectPath,
                                                       "org.freedesktop.DBus.Properties", "Set");
    call.setArguments({QString(nvqcomm::kInterface), QString(nvqcomm::kMemberNames[nvqcomm::kCheckForDrders]),
                       QVariant::fromValue(QDBusVariant(check))});
    connection_.call(call, QDBus::Block, kCallTimeoutMs);
}

void NVQCommClient::UploadOptionsChanged() { Call(nvqcomm::kMemberNames[nvqcomm::kUploadOptionsChanged], {}); }

void NVQCommClient::Log(int level, const std::string& text)
{
    Call(nvqcomm::kMemberNames[nvqcomm::kLog], {level, QString::fromUtf8(text.c_str())});
}

bool NVQCommClient::SendSelectedOrders(const std::string& list)
{
    return CallForTruth(nvqcomm::kMemberNames[nvqcomm::kSendSelectedOrders], {QString::fromUtf8(list.c_str())});
}

bool NVQCommClient::IsSendingOrder() { return CallForTruth(nvqcomm::kMemberNames[nvqcomm::kIsSendingOrder], {}); }
