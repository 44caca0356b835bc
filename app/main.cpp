#include "quelvarapplication.h"
#include "resourcestrings.h"

const platform::StringTable& quelvar_strings();

int main(int argc, char** argv)
{
    platform::SetCurrentStringTable(&quelvar_strings());
    QuelvarApplication app(argc, argv);
    return app.Run();
}
