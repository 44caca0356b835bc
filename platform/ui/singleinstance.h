#pragma once
// One running instance of a program per user. The first instance holds a lock
// file in the runtime folder and owns a name on the session bus; a later
// instance finds the lock taken, asks the first one over the bus to bring its
// main window to the front, and is told to end.
#include <QObject>
#include <QString>

namespace platform {

class SingleInstance : public QObject {
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "com.zentova.Instance")

public:
    // name: the program's name; it names the lock file and the bus name.
    explicit SingleInstance(const QString& name, QObject* parent = nullptr);
    ~SingleInstance() override;

    // True when this is the first instance (it then answers Activate calls);
    // false when another one runs, which has been asked to come to the front.
    bool Claim();
    // Gives up the lock and the bus name; the next start is a first instance again.
    void Release();

    // The bus name of the program's first instance.
    QString BusName() const;

public slots:
    Q_SCRIPTABLE void Activate();

signals:
    void activateRequested();

private:
    void AskFirstToActivate();

    QString name_;
    QString lockPath_;
    int lockFd_ = -1;
    bool ownsBusName_ = false;
};

} // namespace platform
