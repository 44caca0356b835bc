#pragma once
// One entry of the recently used filters: the filter's command id, the string
// id of its name and its parameter buffer, which the entry owns.
#include <cstdint>

class GQXRecentFilterItem {
public:
    // Takes over parameters (a platform::Allocate block, or null).
    GQXRecentFilterItem(uint32_t commandId, uint32_t nameId, void* parameters)
        : commandId_(commandId), nameId_(nameId), parameters_(parameters)
    {
    }
    virtual ~GQXRecentFilterItem();
    GQXRecentFilterItem(const GQXRecentFilterItem&) = delete;
    GQXRecentFilterItem& operator=(const GQXRecentFilterItem&) = delete;

    uint32_t CommandId() const { return commandId_; }
    uint32_t NameId() const { return nameId_; }
    void* Parameters() const { return parameters_; }

private:
    uint32_t commandId_;
    uint32_t nameId_;
    void* parameters_;
};
