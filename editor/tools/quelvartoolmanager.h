#pragma once
// The program's tool manager: the editing tools, in the order in which
// commands and type words find them.
#include "framework/app/gqxtoolmanager.h"

class QuelvarToolManager : public GQXToolManager {
public:
    bool RegisterTools() override;
};
