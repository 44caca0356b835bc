// One editor command as a whole process: read a PPM into a tile image, make
// it a new picture document, run the command through the document (its undo
// state included) and write the picture as PPM (PGM when Gray). The wand
// selects at (1000, 1500) with tolerance 32 and paints the selection red.
// Prints the command's own time (in process) on standard output.
//
//   editor_core_tool <case> in.ppm out.ppm
//   editor_core_tool --ten in.ppm    (10 filters in a row: time and peak resident memory)
#include "editorbench.h"
#include "editortoolapp.h"

#include "editor/document/gqximagedocument.h"
#include "editor/selection/gqxwandselect.h"
#include "framework/app/gqximageapplication.h"
#include "framework/text/gqlist.h"

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <sys/resource.h>
#include <vector>

namespace {

using bench::ToolApplication;

bool Wand(GQXImageDocument& doc)
{
    GQPoint click{bench::kWandX, bench::kWandY};
    GQList points;
    points.Append(&click);
    GQXWandSelect wand;
    GQXImage* image = doc.GetCurrentImage();
    if (wand.SelectAt(image, &points, 1, true, 0) != 0)
        return false;
    static const uint8_t red[3] = {255, 0, 0};
    const GQRect all = image->Bounds();
    return image->FillRectColor(red, &all, ChannelsRGB, 1) == 0;
}

double Since(std::chrono::steady_clock::time_point start)
{
    return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
}

} // namespace

int main(int argc, char** argv)
{
    if (argc < 3) {
        std::fprintf(stderr, "usage: editor_core_tool <case> in.ppm out.ppm | --ten in.ppm\n");
        return 2;
    }
    const std::string name = argv[1];
    ToolApplication app(argv);
    if (!app.InitInstance())
        return 1;
    GQXImageDocument* doc = bench::OpenAsDocument(app, argv[2]);
    if (!doc)
        return 1;
    doc->SetActive();
    int rc = 0;
    if (name == "--ten") {
        const unsigned commands[10] = {32889, 33408, 33754, 32877, 32890, 33409, 33754, 32877, 32889, 33417};
        const auto start = std::chrono::steady_clock::now();
        for (unsigned command : commands)
            if (!doc->RouteCommand(command) || (command != GQXImageDocument::kCmdInvert && doc->LastFilterResult()))
                rc = 1;
        const double ms = Since(start);
        rusage usage{};
        getrusage(RUSAGE_SELF, &usage);
        std::printf("%.2f ms %ld KB\n", ms, usage.ru_maxrss);
    } else {
        unsigned command = 0;
        for (const bench::EditorCase& c : bench::EditorCases())
            if (name == c.name)
                command = c.command;
        const auto start = std::chrono::steady_clock::now();
        bool ok = false;
        if (name == "wand")
            ok = Wand(*doc);
        else if (command)
            ok = doc->RouteCommand(command) && (command == GQXImageDocument::kCmdInvert || doc->LastFilterResult() == 0);
        const double ms = Since(start);
        if (!ok || argc < 4 || !bench::WritePicture(doc->GetBaseImage(), argv[3]))
            rc = 1;
        std::printf("%.2f ms\n", ms);
    }
    doc->SetModified(false);
    app.ExitInstance();
    return rc;
}
