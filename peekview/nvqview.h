#pragma once
// The view of an NVQ document: the picture at its own size (on paper as wide
// as the page), its caption and description over it, or, for a companion
// file, the name of the picture file it describes.
#include "platform/docview/scrollview.h"

class CNvqDoc;

class CNvqView : public platform::ScrollView {
public:
    static constexpr unsigned kCmdEditCopy = 57634;
    static constexpr unsigned kCmdEditPaste = 57637;

    CNvqView();

    CNvqDoc* GetDocument() const;
    // Copy puts the document's picture on the clipboard; Paste takes the
    // clipboard's picture into the document once it is known to be sound.
    void OnEditCopy();
    void OnEditPaste();
    void OnInitialUpdate() override;

    // The size the picture is drawn at on a device of the given width in
    // pixels and resolution: the full width, and the height that keeps the
    // picture's aspect in the device's pixel proportions.
    static QSize PrintedSize(int deviceWidth, int dpiX, int dpiY, int pictureWidth, int pictureHeight);

protected:
    void OnDraw(QPainter& painter) override;
};
