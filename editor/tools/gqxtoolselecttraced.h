#pragma once
// The selection tools whose drag leaves a trail of points: the lasso (the
// trail is the outline, closed from the last point back to the first) and
// the magic wand (the colours under the trail define the region, which
// grows from the last point). A press inside the selection drags the
// selection instead; a click without a drag removes it.
#include "gqxtoolselect.h"

#include <vector>

class GQXToolSelectTraced : public GQXToolSelect {
public:
    explicit GQXToolSelectTraced(int commandId) : GQXToolSelect(commandId) {}

    bool OnLButtonDown(GQXImageView* view, GQPoint point, unsigned flags) override;
    void OnMouseMove(GQXImageView* view, GQPoint point, unsigned flags) override;
    void OnLButtonUp(GQXImageView* view, GQPoint point, unsigned flags) override;
    void Activate(GQXImageView* view) override;
    void Deactivate() override;

    const std::vector<GQPoint>& Trail() const { return points_; }

protected:
    void Reset() override;
    void DrawFeedback() override;
    // Makes the selection from the trail (picture coordinates) with one undo state.
    virtual void Finish(GQXImageView* view, std::vector<GQPoint>& points) = 0;

    // Both options handed to the mask builders: no feathering, soft edges.
    int16_t feather_ = 0;
    bool soft_ = true;

private:
    void AddPoint(GQPoint p);

    std::vector<GQPoint> points_;
    GQPoint start_{};
};

class GQXToolSelectLasso : public GQXToolSelectTraced {
public:
    static constexpr int kCommand = 33423;
    static constexpr uint32_t kTypeWord = 0x00020003;
    static constexpr int kCursorLasso = 8;
    explicit GQXToolSelectLasso(int commandId = kCommand);
    uint16_t GetToolId() const override { return 8; }

protected:
    void Reset() override;
    void Finish(GQXImageView* view, std::vector<GQPoint>& points) override;
};

class GQXToolSelectWand : public GQXToolSelectTraced {
public:
    static constexpr int kCommand = 33425;
    static constexpr uint32_t kTypeWord = 0x00020004;
    static constexpr int kCursorWand = 11;
    static constexpr int16_t kTolerance = 32;
    explicit GQXToolSelectWand(int commandId = kCommand);
    uint16_t GetToolId() const override { return 18; }

protected:
    void Reset() override;
    void Finish(GQXImageView* view, std::vector<GQPoint>& points) override;

private:
    // Below and above for channels 0, 1 and 2.
    int16_t tolerances_[6] = {};
};
