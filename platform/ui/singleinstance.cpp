/*
 * Decides through an exclusive file lock and a session bus name whether this process is the first
 * instance. Claim tries the lock; the loser calls AskFirstToActivate and gets false, while the
 * winner exports this object and writes its bus connection's name into the locked file. A later
 * start reads that name and calls Activate there, which emits activateRequested. The destructor
 * releases both claims.
 */
#include "singleinstance.h"

#include "folders.h"

#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDBusMessage>
#include <QFile>

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

namespace platform {

namespace {

const char* const kObjectPath = "/Instance";
// Must equal the "D-Bus Interface" class info in the header, or the Activate call finds no such
// interface.
const char* const kInterface = "com.zentova.Instance";
const int kActivateTimeoutMs = 5000;

// Bus names allow letters, digits and '_' between the dots.
QString BusElement(const QString& name)
{
    QString out;
    for (QChar c : name)
        out += (c.isLetterOrNumber() && c.unicode() < 128) ? c : QChar('_');
    // An element may not be empty or start with a digit: "3D View" becomes "_3D_View", an empty
    // name "_".
    if (out.isEmpty() || out[0].isDigit())
        out.prepend('_');
    return out;
}

} // namespace

SingleInstance::SingleInstance(const QString& name, QObject* parent)
    : QObject(parent), name_(name),
      lockPath_(QString::fromStdString(RuntimeFolder()) + BusElement(name) + ".lock")
{
}

SingleInstance::~SingleInstance() { Release(); }

QString SingleInstance::BusName() const { return "com.zentova." + BusElement(name_); }

bool SingleInstance::Claim()
{
    if (lockFd_ >= 0)
        return true;
    MakeFolders(RuntimeFolder());
    QByteArray path = lockPath_.toLocal8Bit();
    // Opened without O_TRUNC, because the file may hold the running instance's bus address.
    // O_CLOEXEC matters as a flock lives as long as any copy of the descriptor: a child that
    // inherited it would keep the lock after this process ends.
    int fd = ::open(path.constData(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
    if (fd >= 0 && ::flock(fd, LOCK_EX | LOCK_NB) != 0) {
        ::close(fd);
        AskFirstToActivate();
        return false;
    }
    // Without a lock file (no runtime folder) the bus name alone decides.
    lockFd_ = fd;
    QDBusConnection bus = QDBusConnection::sessionBus();
    if (!bus.isConnected())
        return true;
    bus.registerObject(kObjectPath, this, QDBusConnection::ExportScriptableSlots);
    auto reply = bus.interface()->registerService(BusName(), QDBusConnectionInterface::DontQueueService,
                                                  QDBusConnectionInterface::DontAllowReplacement);
    ownsBusName_ = reply.isValid() && reply.value() == QDBusConnectionInterface::ServiceRegistered;
    // With the lock held, a missing bus name does no harm: later starts find this instance through
    // the address in the file.
    if (!ownsBusName_ && fd < 0) {
        bus.unregisterObject(kObjectPath);
        AskFirstToActivate();
        return false;
    }
    if (fd >= 0) {
        // The lock file names the owner's bus connection, so that the second
        // start reaches exactly the instance that holds the lock.
        QByteArray unique = bus.baseService().toUtf8();
        // Emptied first so that no tail of a longer address remains: ":1.7" written over ":1.123"
        // would read ":1.723".
        if (::ftruncate(fd, 0) == 0)
            (void)!::pwrite(fd, unique.constData(), static_cast<size_t>(unique.size()), 0);
    }
    return true;
}

void SingleInstance::Release()
{
    QDBusConnection bus = QDBusConnection::sessionBus();
    if (lockFd_ >= 0 || ownsBusName_) {
        if (bus.isConnected()) {
            bus.unregisterObject(kObjectPath);
            if (ownsBusName_)
                bus.interface()->unregisterService(BusName());
        }
    }
    ownsBusName_ = false;
    // The lock goes last, so a start that wins it finds the bus name already given up.
    if (lockFd_ >= 0) {
        ::close(lockFd_);
        lockFd_ = -1;
    }
}

void SingleInstance::Activate() { emit activateRequested(); }

void SingleInstance::AskFirstToActivate()
{
    QDBusConnection bus = QDBusConnection::sessionBus();
    if (!bus.isConnected())
        return;
    QString target;
    QFile lock(lockPath_);
    if (lock.open(QIODevice::ReadOnly))
        target = QString::fromUtf8(lock.readAll()).trimmed();
    // The file is empty until the owner has written its address.
    if (target.isEmpty())
        target = BusName();
    QDBusMessage call = QDBusMessage::createMethodCall(target, kObjectPath, kInterface, "Activate");
    bus.call(call, QDBus::Block, kActivateTimeoutMs);
}

} // namespace platform
