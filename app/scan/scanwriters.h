#pragma once
// The program's picture files as the writers of the scanner interface's file
// transfers: TIFF, JPEG and BMP, written by the picture document files.
#include <string>

class GQXImage;
class GQXImageDocFile;

namespace scan {

// Registers the three writers (again: harmless).
void RegisterScanWriters();
// Writes picture to path in document's format, converted to a mode the format
// stores; 0 or the document file's result (a failure leaves no file).
int WritePictureFile(GQXImageDocFile& document, GQXImage& picture, const std::string& path);

} // namespace scan
