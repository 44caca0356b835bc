#pragma once
// Makes the file-type registry the framework's document-file services, so
// that the framework's open commands turn paths into document files.
class DocumentFileServices;

// Installs the services (once per process) and returns them.
DocumentFileServices* InstallImageFileServices();
