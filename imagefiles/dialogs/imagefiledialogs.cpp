#include "imagefiledialogs.h"

#include "gqxopendialog.h"

#include "imagefiles/imagefileservices.h"

void InstallImageFileDialogs()
{
    InstallImageFileServices();
    SetOpenDialogFunction([](uint32_t mask) {
        // One dialog object for each Run: it ends with its worker stopped.
        GQXOpenDialog dialog;
        return dialog.Run(mask);
    });
}
