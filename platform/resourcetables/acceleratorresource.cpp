/*
 * Moves lists into the shared registry; a found list's address survives registrations under other
 * ids, as map nodes stay put.
 */
#include "acceleratorresource.h"

#include "resourcestore.h"

namespace platform {

void RegisterAcceleratorResource(unsigned id, std::vector<Accelerator> keys)
{
    ResourceRegistry<Accelerator>::Register(id, std::move(keys));
}

const std::vector<Accelerator>* FindAcceleratorResource(unsigned id) { return ResourceRegistry<Accelerator>::Find(id); }

} // namespace platform
