#pragma once
// Camera models: the code worked out from the kit's camera type text, and
// what each code offers.
namespace lensmate {

// The code for a camera type text, or `current` when the text is not one of
// ours (codes run from 2 to 12; 0 while unknown).
int ModelCodeForType(const char* type, int current);

inline bool HasPictureRecords(int code) { return code >= 3; } // also file names
inline bool HasLcdDateFormat(int code) { return code >= 2; }
inline bool OffersUpload(int code) { return code >= 3 && code != 5 && code != 12; }
inline bool HasFolders(int code) { return code > 8; }
inline bool MayHaveLcdControl(int code) { return code > 2 && code != 5; }
inline bool ResetsAfterCancel(int code) { return code == 5 || code == 8; }

} // namespace lensmate
