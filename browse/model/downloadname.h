#pragma once
// The program's names for camera pictures written into a folder: "PIC0", four
// digits and the picture's extension, numbered on from the highest number of
// that extension already in the folder.
#include <string>
#include <vector>

// The next free name in folder (ending in '/') for extension (with its dot),
// offset numbers further on (names given out but not yet written): 0 and name
// set; 2 when the number would pass 9999 (name untouched); 3 when the texts
// it is made of are missing. Names are found ignoring case: "PIC00012.jpg"
// counts for ".JPG".
int MakeDownloadFileName(const std::string& folder, int offset, std::string& name, const std::string& extension);

// The destinations of camera pictures dropped into folder (ending in '/'),
// one per file in order: each picture the next free name of its extension; a
// ".wav" right after a picture of the same base name (a sound recorded with
// it) takes the picture's new name with ".wav"; from the first picture past
// the last free number on, files keep their own names.
std::vector<std::string> DownloadDestinations(const std::vector<std::string>& files, const std::string& folder);
