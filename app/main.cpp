#include "bitmapresources.h"
#include "quelvarapplication.h"
#include "rawresources.h"
#include "resourcestrings.h"

const platform::StringTable& quelvar_strings();
const platform::BitmapTable& quelvar_bitmaps();
const platform::RawTable& quelvar_raw();

int main(int argc, char** argv)
{
    platform::SetCurrentStringTable(&quelvar_strings());
    platform::SetCurrentBitmapTable(&quelvar_bitmaps());
    platform::SetCurrentRawTable(&quelvar_raw());
    QuelvarApplication app(argc, argv);
    return app.Run();
}
