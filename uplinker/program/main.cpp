#include "eventpumpingclock.h"
#include "uplinkerapp.h"

#include "platform/resourcetables/resourcestrings.h"

const platform::StringTable& uplinker_strings();

int main(int argc, char** argv)
{
    platform::SetCurrentStringTable(&uplinker_strings());
    CUplinkerApp app(argc, argv);
    // Waits between connection tries keep the tray, the bus and the windows served.
    EventPumpingClock clock;
    return app.Run();
}
