/*
 * Makes the program's own string, bitmap and raw tables the platform's current ones before the
 * application object is built, then returns the result of its Run as the exit code.
 */
#include "quelvarapplication.h"

#include "platform/resourcetables/bitmapresources.h"
#include "platform/resourcetables/rawresources.h"
#include "platform/resourcetables/resourcestrings.h"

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
