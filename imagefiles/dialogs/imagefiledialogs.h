#pragma once
// Installs the document-file services with the open dialog of this library,
// so that the framework's File > Open shows it.
void InstallImageFileDialogs();
