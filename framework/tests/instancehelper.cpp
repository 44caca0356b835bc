// A second start of the test application: exits 3 when another instance runs.
#include "testapplication.h"

int main()
{
    TestApplication app;
    return app.CheckSingleInstance() ? 3 : 0;
}
