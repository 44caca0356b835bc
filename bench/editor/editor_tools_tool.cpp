// The editor's free-rotate and text tools as a whole process, driven as the
// editor view drives them (mouse events in the view's client coordinates).
//
//   editor_tools_tool rotate in.ppm out.ppm
//     reads the PPM into tile memory and makes it a document in the editor's
//     window, selects the rotate tool, drags the axis marker right of the
//     centre by 12.5 degrees and releases: the release shows the preview (the
//     whole picture turned into the preview state, the window composed again).
//     Writes the turned picture (its bounding box) as PPM. Prints the time
//     from the release to the finished preview, in milliseconds.
//   editor_tools_tool text in.ppm [out.ppm]
//     places a text of four lines whose box is at least 2000 x 500 pixels and
//     commits it into the picture with a click outside it. Prints the commit's time in
//     milliseconds and the box's size; with out.ppm, writes the picture.
#include "editortoolapp.h"

#include "editor/document/gqximagedocument.h"
#include "editor/text/addtextdialog.h"
#include "editor/text/gqxfontinfo.h"
#include "editor/tools/gqxtoolrotate.h"
#include "editor/tools/gqxtoolsimpletext.h"
#include "editor/tools/quelvartoolmanager.h"
#include "editor/view/gqximageview.h"
#include "framework/app/gqximageapplication.h"

#include <QApplication>

#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

namespace {

using bench::ToolApplication;

// The text a user would type: four lines at 110 pixels, at least 2000 x 500.
class BenchTextDialog : public AddTextDialog {
public:
    void SetText(const GQString&) override {}
    GQString GetText() const override
    {
        return GQString("Holiday prints from the lake, long summer days,\r\n"
                        "Quelvar editor: four lines of print set at\r\n"
                        "one hundred and ten pixels, so that the\r\n"
                        "box is at least 2000 wide and 500 pixels high");
    }
    void SetColour(const uint8_t*) override {}
    void GetColour(uint8_t rgb[3]) const override { rgb[0] = 250, rgb[1] = 240, rgb[2] = 20; }
    void SetFontInfo(const GQXFontInfo&) override {}
    void GetFontInfo(GQXFontInfo& font) const override
    {
        font.SetFaceName("Times New Roman");
        font.LogFont().lfHeight = -110;
    }
    bool RunModal() override { return true; }
};

double Since(std::chrono::steady_clock::time_point start)
{
    return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
}

GQPoint ToClient(GQXImageView* view, GQPoint image)
{
    GQPoint client;
    view->ImageToClient(image, client, false);
    return client;
}

// A client point whose picture point lies in the direction angle (tenths, as
// the tool measures it) from centre, about radius client pixels away.
bool ClientAtAngle(GQXImageView* view, GQPoint centre, int angle, int radius, GQPoint& out)
{
    const GQPoint c = ToClient(view, centre);
    const double a = -angle / 572.9582790879778;
    for (int r = radius; r < radius + 60; ++r)
        for (int dx = -3; dx <= 3; ++dx)
            for (int dy = -3; dy <= 3; ++dy) {
                const GQPoint client{int16_t(c.x + std::lround(r * std::cos(a)) + dx),
                                     int16_t(c.y + std::lround(r * std::sin(a)) + dy)};
                GQPoint image;
                view->ClientToImage(client, image, false);
                if (GQXToolRotate::Angle(centre, image) == angle) {
                    out = client;
                    return true;
                }
            }
    return false;
}

int Rotate(GQXImageDocument* doc, GQXImageView* view, const char* out)
{
    if (!doc->SelectToolCommand(GQXToolRotate::kCommand))
        return 1;
    auto* tool = dynamic_cast<GQXToolRotate*>(GQXToolManager::GetInstance()->GetCurrentTool());
    if (!tool)
        return 1;
    const GQPoint centre = tool->Outline()[GQXToolRotate::kCentre];
    const GQPoint marker = tool->Outline()[GQXToolRotate::kP4];
    GQPoint to;
    // Turned clockwise on the screen by 12.5 degrees.
    if (!ClientAtAngle(view, centre, GQXToolRotate::Angle(centre, marker) - 125, 200, to))
        return 1;
    tool->OnLButtonDown(view, ToClient(view, marker), 0);
    tool->OnMouseMove(view, to, 0);
    const auto start = std::chrono::steady_clock::now();
    tool->OnLButtonUp(view, to, 0);
    const double ms = Since(start);
    if (!tool->HasPreview() || tool->AccumulatedAngle() != 125)
        return 1;
    std::printf("%.2f ms\n", ms);
    return bench::WritePicture(doc->GetCurrentImage(), out) ? 0 : 1;
}

int CommitText(GQXImageDocument* doc, GQXImageView* view)
{
    SetAddTextDialogFactory([] { return std::make_unique<BenchTextDialog>(); });
    if (!doc->SelectToolCommand(GQXToolSimpleText::kCommand))
        return 1;
    auto* tool = dynamic_cast<GQXToolSimpleText*>(GQXToolManager::GetInstance()->GetCurrentTool());
    if (!tool || !tool->Item())
        return 1;
    const GQRect box = tool->TextRect();
    const int states = doc->CountBefore();
    const GQPoint outside = ToClient(view, GQPoint{int16_t(box.right + 40), int16_t(box.bottom + 40)});
    const auto start = std::chrono::steady_clock::now();
    tool->OnLButtonDown(view, outside, 0);
    const double ms = Since(start);
    if (tool->Item() || doc->CountBefore() != states + 1)
        return 1;
    std::printf("%.2f ms %d x %d\n", ms, box.Width(), box.Height());
    return 0;
}

} // namespace

int main(int argc, char** argv)
{
    if (argc < 3) {
        std::fprintf(stderr, "usage: editor_tools_tool rotate in.ppm out.ppm | text in.ppm [out.ppm]\n");
        return 2;
    }
    const std::string name = argv[1];
    ToolApplication app(argv);
    if (!app.InitInstance())
        return 1;
    QuelvarToolManager tools;
    if (!tools.RegisterTools())
        return 1;
    GQXImageDocument* doc = bench::OpenAsDocument(app, argv[2]);
    auto* view = doc ? dynamic_cast<GQXImageView*>(doc->GetView()) : nullptr;
    if (!view)
        return 1;
    doc->SetActive();
    QApplication::processEvents();
    tools.SetView(view);
    int rc = 1;
    if (name == "rotate" && argc >= 4)
        rc = Rotate(doc, view, argv[3]);
    else if (name == "text")
        rc = CommitText(doc, view) || (argc >= 4 && !bench::WritePicture(doc->GetCurrentImage(), argv[3]));
    tools.DeselectTool();
    doc->SetModified(false);
    app.ExitInstance();
    return rc;
}
