#pragma once
// Makes the file-type registry the framework's document-file services, so
// that the framework's open commands turn paths into document files.
#include <cstdint>
#include <functional>
#include <memory>

class DocumentFileServices;
class GQXDocumentFile;

// Installs the services (once per process) and returns them.
DocumentFileServices* InstallImageFileServices();

// The open dialog that the services run (the window library gives it); until
// one is set, the framework's open command chooses nothing.
using OpenDialogFunction = std::function<std::unique_ptr<GQXDocumentFile>(uint32_t mask)>;
void SetOpenDialogFunction(OpenDialogFunction run);
