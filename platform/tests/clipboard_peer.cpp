// Runs under an X server: offers a picture on request, lets xclip paste it
// twice into files in the folder given, and prints how often it rendered.
#include "clipboard.h"
#include "testdib.h"

#include <QGuiApplication>
#include <QProcess>

#include <cstdio>

int main(int argc, char** argv)
{
    if (argc != 2)
        return 2;
    qputenv("QT_QPA_PLATFORM", "xcb");
    QGuiApplication app(argc, argv);
    const std::string dib = zvtest::MakeDib(7, 5, 24);
    int renders = 0;
    platform::Clipboard::Instance().OfferDibOnRequest([&] {
        ++renders;
        return zvtest::BlockOf(dib);
    });
    for (int i = 0; i < 2; ++i) {
        QProcess paste;
        paste.setStandardOutputFile(QString("%1paste%2.bmp").arg(argv[1]).arg(i));
        paste.start("xclip", {"-selection", "clipboard", "-t", "image/bmp", "-o"});
        // The event loop must run: the X server asks this process for the data.
        while (paste.state() != QProcess::NotRunning)
            if (!paste.waitForFinished(10))
                app.processEvents();
        if (paste.exitCode() != 0)
            return 1;
    }
    std::printf("renders %d\n", renders);
    return 0;
}
