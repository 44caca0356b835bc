#pragma once
// The main window's splitter between the browsers above and the order below:
// its 20-pixel bar is a dark band telling the user to drag pictures down into
// the order, with two triangles pointing at the order pane.
#include <QSplitter>

class GQXCustomSplitWnd : public QSplitter {
public:
    static constexpr int kBarHeight = 20;
    static constexpr unsigned kBandString = 11;
    static constexpr QRgb kBandColour = 0x666666;

    explicit GQXCustomSplitWnd(QWidget* parent = nullptr);

    // Paints the bar into rect (the band, its text and the two triangles).
    static void DrawBar(QPainter& painter, const QRect& rect);

protected:
    QSplitterHandle* createHandle() override;
};
