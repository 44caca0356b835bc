#pragma once
// Quelvar's settings that send Uplinker's rolls to the local service peer,
// sending only at the daily time (03:00), so that in a test only a client's
// request sends. The caller links the settings store (GQXProfile).
#include "servicepeer.h"

#include "framework/settings/gqxprofile.h"

#include <string>

namespace zvtest {

inline void SendRollsToPeer(const ServicePeer& peer, const std::string& orderFolder)
{
    GQXProfile settings("Software", "Zentova", "Quelvar", nullptr, nullptr);
    settings.SetString("Service Address", peer.BaseAddress().c_str());
    settings.SetString("Service Authority", peer.AuthorityFile().c_str());
    settings.SetString("Order Folder", orderFolder.c_str());
    settings.SetDWORD("Upload Delay", 1);
    settings.SetString("Upload Time", "03:00");
    settings.SetDWORD("Upload Dial Mode", 0);
}

} // namespace zvtest
