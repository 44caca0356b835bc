/*
 * Calls from the bus run on the service's thread and append one line of text each to a shared
 * list, which the test reads from its own thread. A mutex guards that list. The service's
 * constructor returns only after registration has been tried, so a test checks Registered() first,
 * then binds a client and compares Calls() with what it expects.
 */
#pragma once
// A stand-in for Uplinker's automation object that records every call with
// its arguments. It serves on a bus connection and thread of its own, so the
// test's blocking calls are answered while the test waits.
#include "uplinker/nvqcomm.h"

#include <QDBusConnection>
#include <QObject>
#include <QThread>

#include <mutex>
#include <string>
#include <vector>

class RecordingCommObject : public QObject {
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "NVQComm.Application")
    Q_PROPERTY(bool CheckForDrders READ CheckForDrders WRITE SetCheckForDrders)

public:
    bool CheckForDrders() const { return check_; }
    void SetCheckForDrders(bool check)
    {
        check_ = check;
        // Written as "name=value", unlike the slots' "name(arguments)", so property writes and
        // method calls stay distinct within one ordered list.
        Record(std::string("CheckForDrders=") + (check ? "true" : "false"));
    }
    std::vector<std::string> Calls()
    {
        // The copy is made under the lock, so a call arriving meanwhile cannot change what the
        // test compares.
        std::lock_guard<std::mutex> lock(mutex_);
        return calls_;
    }
    bool sending = false;

public slots:
    void UploadOptionsChanged() { Record("UploadOptionsChanged()"); }
    int Log(int level, const QString& text)
    {
        Record("Log(" + std::to_string(level) + "," + text.toStdString() + ")");
        return 0;
    }
    bool SendSelectedOrders(const QString& list)
    {
        Record("SendSelectedOrders(" + list.toStdString() + ")");
        return true;
    }
    bool IsSendingOrder()
    {
        Record("IsSendingOrder()");
        return sending;
    }

private:
    void Record(const std::string& call)
    {
        std::lock_guard<std::mutex> lock(mutex_);
        calls_.push_back(call);
    }
    bool check_ = true;
    std::mutex mutex_;
    std::vector<std::string> calls_;
};

// Serves a RecordingCommObject under Uplinker's names until destroyed.
class RecordingCommService {
public:
    RecordingCommService()
    {
        // Slots run in the thread their object lives in, so the move comes before the object is
        // registered.
        object_.moveToThread(&thread_);
        thread_.start();
        // Blocks until the lambda has run, so registered_ is set when the constructor returns. The
        // thread must already be started, or this would wait forever.
        QMetaObject::invokeMethod(
            &object_,
            [this] {
                // A named connection, separate from the shared sessionBus() that the client under
                // test uses.
                QDBusConnection bus = QDBusConnection::connectToBus(QDBusConnection::SessionBus, "recorder");
                registered_ = bus.registerService(nvqcomm::kServiceName) &&
                              bus.registerObject(nvqcomm::kObjectPath, &object_,
                                                 QDBusConnection::ExportAllSlots |
                                                     QDBusConnection::ExportAllProperties);
            },
            Qt::BlockingQueuedConnection);
    }
    ~RecordingCommService()
    {
        // Disconnects while the event loop still runs, since the blocking call needs it. The loop
        // is then ended and waited for, because destroying a running QThread aborts the program.
        QMetaObject::invokeMethod(
            &object_, [] { QDBusConnection::disconnectFromBus("recorder"); }, Qt::BlockingQueuedConnection);
        thread_.quit();
        thread_.wait();
    }
    bool Registered() const { return registered_; }
    RecordingCommObject& Object() { return object_; }

private:
    QThread thread_;
    RecordingCommObject object_;
    bool registered_ = false;
};
