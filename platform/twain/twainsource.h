#pragma once
// The device side of the scanner interface: the manager (DSM_Entry) lists the
// sources a provider offers and hands every triplet addressed to the open
// source to that source's own entry. SANE devices are the sources unless a
// test installs another provider (platform/testing/faketwainsource.h).
#include "twain.h"

#include <memory>
#include <string>
#include <vector>

namespace platform::twain {

class Source {
public:
    virtual ~Source() = default;
    // A triplet addressed to this source (MSG_OPENDS and MSG_CLOSEDS are the manager's).
    virtual TW_UINT16 Entry(TW_UINT32 group, TW_UINT16 dat, TW_UINT16 msg, TW_MEMREF data) = 0;
};

class SourceProvider {
public:
    virtual ~SourceProvider() = default;
    // Starts the provider when the manager opens; false: the manager stays closed.
    virtual bool Start() = 0;
    virtual void Stop() = 0;
    // The sources' identities (Id left to the manager), in the provider's order.
    virtual std::vector<TW_IDENTITY> List() = 0;
    // Opens the source of entry index of the last List; null when it cannot be opened.
    virtual std::unique_ptr<Source> Open(std::size_t index, const TW_IDENTITY& identity) = 0;
    // While held, a provider may stay started across the manager's closes, so
    // that opens close together pay for one start; the last release stops it
    // when the manager is closed.
    virtual void Hold() {}
    virtual void Release() {}
};

// Holds the current provider for its lifetime.
class SourceProviderHold {
public:
    SourceProviderHold();
    ~SourceProviderHold();
    SourceProviderHold(const SourceProviderHold&) = delete;
    SourceProviderHold& operator=(const SourceProviderHold&) = delete;

private:
    SourceProvider& provider_;
};

// The provider in use: SANE's devices unless another was installed.
SourceProvider& CurrentSourceProvider();
// Installs a provider (not owned); null restores SANE's. Only while the manager is closed.
void SetSourceProvider(SourceProvider* provider);

// An identity (application or source) of protocol 1.8 with these texts, each cut to 33 characters.
TW_IDENTITY MakeIdentity(const std::string& manufacturer, const std::string& family, const std::string& product);

// A new TW_ONEVALUE container (the caller of the triplet frees it); null without memory.
platform::BlockHandle MakeOneValue(TW_UINT16 itemType, TW_UINT32 item);
// The item of a TW_ONEVALUE container; false for another kind of container.
bool ReadOneValue(const TW_CAPABILITY& capability, TW_UINT32& item);

// Sources tell their application that a transfer is ready or that their
// dialog closed (MSG_XFERREADY, MSG_CLOSEDSREQ) by an event posted to the
// application's window, which the application passes back through
// DAT_EVENT / MSG_PROCESSEVENT; the source then recognises its own event.
void PostSourceMessage(TW_HANDLE window, const void* source, TW_UINT16 message);
// The message of event when it is source's own posted message; 0 otherwise.
TW_UINT16 SourceMessageOf(TW_MEMREF event, const void* source);

} // namespace platform::twain
