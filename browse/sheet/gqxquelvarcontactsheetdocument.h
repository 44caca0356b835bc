#pragma once
// The program's sheet documents (disk, camera, order): view mode and sort
// kind come from and go to the settings ("ThumbNail Size", "ThumbNail Sort"),
// and a thumbnail is made under a wait cursor.
#include "gqxcontactsheetdocument.h"

#include <functional>

class GQXQuelvarContactSheetDocument : public GQXContactSheetDocument {
public:
    // The details table's control id.
    static constexpr int kDetailsControlId = 17458;

    // Takes the first view as the grid and, when there is one, makes the
    // details table beside it (hidden, in the grid's parent window).
    void SetUpViews(const std::function<GQXContactSheet*()>& makeTable);
    // 2 when "ThumbNail Size" is 1, else 4 (until a mode is chosen).
    int GetViewMode() override;
    void SetViewMode(int mode) override;
    // "ThumbNail Sort" when it is 1 to 4, else 5 (until a kind is chosen).
    unsigned GetSortKind() override;
    void SetSortKind(unsigned kind) override;
    void OnIdle() override;
};
