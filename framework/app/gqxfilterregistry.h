#pragma once
// The application's list of image filters, which the picture editor fills:
// the image application finds filters by command id through it and deletes
// them at shut-down.
class GQXImageFilter;

class GQXFilterRegistry {
public:
    virtual ~GQXFilterRegistry() = default;
    // The filter of the command id, or null. alternate: set when the id matched
    // the filter's alternate id; nameId: the string id of its name.
    virtual GQXImageFilter* Find(unsigned commandId, bool* alternate, unsigned* nameId) = 0;
    // Deletes every registered filter once.
    virtual void DeleteFilters() = 0;
    // Frees the list's own nodes.
    virtual void FreeNodes() = 0;
};
