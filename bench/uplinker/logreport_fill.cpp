// Shows Uplinker's log report over the log in the data folder, offscreen:
// reads every entry, fills the list, sizes its columns and paints it once,
// then ends. uplinkerbench.py times this whole process against column -t.
//   logreport_fill   (prints the rows shown)
#include "platform/resourcetables/resourcestrings.h"
#include "uplinker/program/logreportdlg.h"
#include "uplinker/program/uplinkerapp.h"

#include <QTreeView>

#include <cstdio>

const platform::StringTable& uplinker_strings();

int main(int argc, char** argv)
{
    platform::SetCurrentStringTable(&uplinker_strings());
    CUplinkerApp app(argc, argv);
    app.SetRegisterOnBus(false);
    if (!app.Start()) {
        std::fprintf(stderr, "logreport_fill: Uplinker did not start (is another one running?)\n");
        return 1;
    }
    CLogReportDlg dlg(&app);
    dlg.show();
    dlg.List()->viewport()->repaint();
    std::printf("%d\n", dlg.List()->model()->rowCount());
    return 0;
}
