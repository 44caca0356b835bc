#pragma once
// The program's sheet documents (disk, camera, order): view mode and sort
// kind come from and go to the settings ("ThumbNail Size", "ThumbNail Sort"),
// and a thumbnail is made under a wait cursor.
#include "gqxcontactsheetdocument.h"

class GQXQuelvarContactSheetDocument : public GQXContactSheetDocument {
public:
    // 2 when "ThumbNail Size" is 1, else 4 (until a mode is chosen).
    int GetViewMode() override;
    void SetViewMode(int mode) override;
    // "ThumbNail Sort" when it is 1 to 4, else 5 (until a kind is chosen).
    unsigned GetSortKind() override;
    void SetSortKind(unsigned kind) override;
    void OnIdle() override;
};
