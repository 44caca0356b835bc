#pragma once
// The picture editor's one tool manager. The image application only deletes
// it at shut-down; its destructor deletes every tool.
class GQXToolManager {
public:
    virtual ~GQXToolManager() = default;
};
