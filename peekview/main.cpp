/*
 * Registers the resources, then builds the viewer application and runs it.
 */
#include "peekviewapp.h"

#include "resources/peekview/peekviewresources.h"

int main(int argc, char** argv)
{
    peekview::RegisterResources();
    CPeekviewApp app(argc, argv);
    return app.Run();
}
