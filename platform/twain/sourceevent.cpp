// A source's message to its application travels as a posted event.
#include "twainsource.h"

#include <QCoreApplication>
#include <QEvent>
#include <QObject>

namespace {

QEvent::Type SourceEventType()
{
    // Each registration returns a new number, so it is done once; posting and recognising must
    // compare the same type.
    static const auto type = static_cast<QEvent::Type>(QEvent::registerEventType());
    return type;
}

class SourceEvent final : public QEvent {
public:
    SourceEvent(const void* source, TW_UINT16 message) : QEvent(SourceEventType()), source(source), message(message) {}
    // Kept as an address to compare, never dereferenced here.
    const void* source;
    TW_UINT16 message;
};

} // namespace

namespace platform::twain {

void PostSourceMessage(TW_HANDLE window, const void* source, TW_UINT16 message)
{
    // postEvent takes ownership of the event, hence the plain new. Without a window the message is
    // dropped.
    if (window)
        QCoreApplication::postEvent(static_cast<QObject*>(window), new SourceEvent(source, message));
}

TW_UINT16 SourceMessageOf(TW_MEMREF event, const void* source)
{
    auto* e = static_cast<QEvent*>(event);
    // The type is checked before the downcast, since the application may pass in events of other
    // kinds.
    if (!e || e->type() != SourceEventType())
        return 0;
    auto* own = static_cast<SourceEvent*>(e);
    return own->source == source ? own->message : 0;
}

} // namespace platform::twain
