#pragma once
// Quelvar's side of Uplinker's automation object "NVQComm.Application" on the
// session bus. Every call waits a few seconds at most for the answer; a call
// that fails or times out counts as made without a link: nothing happens and
// the questions answer false.
#include "app/orders/ordersendshell.h"

#include <QDBusConnection>

#include <memory>
#include <string>

class QDBusMessage;

class NVQCommClient : public UploaderLink {
public:
    // How long one call waits for Uplinker's answer.
    static constexpr int kCallTimeoutMs = 5000;

    // The client of the object that owns the name on connection now and
    // answers; null when there is none.
    static std::unique_ptr<NVQCommClient> Bind(const QDBusConnection& connection);

    void SetCheckForDrders(bool check) override;
    void UploadOptionsChanged() override;
    void Log(int level, const std::string& text) override;
    bool SendSelectedOrders(const std::string& list) override;
    bool IsSendingOrder() override;

private:
    explicit NVQCommClient(const QDBusConnection& connection) : connection_(connection) {}
    // The call's answer; an error message when it failed or timed out.
    QDBusMessage Call(const QString& member, const QList<QVariant>& arguments);
    bool CallForTruth(const QString& member, const QList<QVariant>& arguments);

    QDBusConnection connection_;
};
