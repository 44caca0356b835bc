#pragma once
// The test options of Peekview, read at the moment of each open or save.
struct PeekviewOptions {
    bool useClass = true;          // the class interface, else the flat functions
    bool useDibHandle = true;      // bitmap-handle methods, else header and bits
    bool showProgress = true;
    bool captionAndDescription = true;
    bool playSound = true;
    bool thumbnailOnly = false;
    int sharpenAmount = 0;
    int sharpenChoice = 0;         // None
    int storageMethod = 3;
    int quality = 65;
};
