/*
 * Hands over the kept system error as text once, then forgets it.
 */
#include "gqxfile.h"

#include "platform/files/fileio.h"

int GQXFile::GetErrorText(GQString& text)
{
    if (error_ == 0)
        return 0;
    text = platform::OsErrorText(static_cast<int>(error_)).c_str();
    error_ = 0;
    return 1;
}
