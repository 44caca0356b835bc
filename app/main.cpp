#include "bitmapresources.h"
#include "quelvarapplication.h"
#include "resourcestrings.h"

const platform::StringTable& quelvar_strings();
const platform::BitmapTable& quelvar_bitmaps();

int main(int argc, char** argv)
{
    platform::SetCurrentStringTable(&quelvar_strings());
    platform::SetCurrentBitmapTable(&quelvar_bitmaps());
    QuelvarApplication app(argc, argv);
    return app.Run();
}
