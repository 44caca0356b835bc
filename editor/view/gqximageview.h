#pragma once
// The editor's view of one picture document: it draws the current display
// list at a zoom (a picture pixel is num/den window pixels), converts between
// window and picture coordinates for the tools, hands every mouse event to
// the current editing tool, zooms through the application's zoom table and
// moves the selection outlines at idle time, at most every 100 ms.
//
// A picture smaller than the window sits centred in it: the margins around
// it are the scroll area's viewport margins, so the client area is never
// larger than the zoomed picture.
#include "framework/app/gqxview.h"

#include <cstdint>

class GQXImageDocument;
class GQXImage;

class GQXImageView : public GQXView {
public:
    static constexpr unsigned kViewType = 0x10000;
    static constexpr unsigned kCmdFilePrint = 57607;
    static constexpr unsigned kCmdZoomIn = 32824;
    static constexpr unsigned kCmdZoomOut = 32826;
    static constexpr unsigned kCmdZoomLevel0 = 33800; // to 33819: steps of the zoom table
    static constexpr int kZoomLevelCount = 20;
    static constexpr unsigned kRefreshPeriodMs = 100;
    static constexpr int kRetryTile = 256;

    GQXImageView();
    ~GQXImageView() override;

    GQXImageDocument* GetImageDocument() const;
    // The document's base image: what the zoom and the picture size refer to.
    GQXImage* GetBaseImage() const;

    // Coordinates (16-bit, integer division of 32-bit values).
    void ClientToImage(GQPoint client, GQPoint& image, bool roundUp) const;
    void ImageToClient(GQPoint image, GQPoint& client, bool roundUp) const;
    // Top-left without, bottom-right with rounding up.
    void ClientRectToImage(const GQRect& client, GQRect& image) const;
    void ImageRectToClient(const GQRect& image, GQRect& client) const;

    void SetZoom(int16_t num, int16_t den);
    void GetZoom(int16_t& num, int16_t& den) const
    {
        num = num_;
        den = den_;
    }
    // Zooms keeping the picture point in the middle of the visible area, where the picture allows.
    void SetZoomAt(GQPoint point, int16_t num, int16_t den);
    void OnZoomIn();
    void OnZoomOut();
    void OnZoomLevel(int n);
    // The current picture on one page through the application's print dialog for pictures.
    void OnFilePrint();

    // Repaints the picture under rect (client coordinates) at once, the
    // tool's feedback kept.
    void DrawContents(const GQRect& rect);
    // Draws the items' feedback (selection outlines) over rect.
    void DrawFeedback(const GQRect& rect);
    // 0, or the display context's failure.
    int DrawItemsInRect(GQXDisplayContext& dc, const GQRect& rect);

    void RecalcLayout();

    // GQXView.
    void OnDocumentChanged() override;
    void FitFrameToView() override;
    bool OnSetCursor(GQPoint point, unsigned flags) override;
    void OnLButtonDblClk(GQPoint point, unsigned message, unsigned flags) override;
    bool OnLButtonDown(GQPoint point, unsigned message, unsigned flags) override;
    void OnMouseMove(GQPoint point, unsigned flags) override;
    void OnLButtonUp(GQPoint point, unsigned flags) override;
    void Draw(GQXDisplayContext& dc, const GQRect& rect) override;
    void OnActivate() override;
    void OnDeactivate() override;
    void OnActivateView(bool activate, platform::View* activated, platform::View* deactivated) override;
    void RecalcSizes() override { RecalcLayout(); }
    // The document changed: the whole window is composed again.
    void OnUpdate(platform::View* sender, long hint, void* hintObject) override { Invalidate(); }
    unsigned GetViewType() override { return kViewType; }
    void OnIdle() override;

protected:
    void BeforeCompose() override;
    void AfterCompose() override;

private:
    void ApplyZoom(int16_t num, int16_t den);
    // The centring margins for the zoomed picture in the space the view has.
    void PlaceViewport();

    int16_t num_ = 1;
    int16_t den_ = 1;
    uint32_t lastFeedback_ = 0;
};
