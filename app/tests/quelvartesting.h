#pragma once
// Quelvar's application object for tests that start it but leave Uplinker
// alone: the start-up binds no upload program and goes on without a link.
#include "quelvarapplication.h"

class QuelvarApplicationWithoutUplinker : public QuelvarApplication {
public:
    using QuelvarApplication::QuelvarApplication;
    bool StartUploadProgram() override { return true; }
};
