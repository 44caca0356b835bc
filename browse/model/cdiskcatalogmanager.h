#pragma once
// The catalog of a disk folder: every file of the folder (and, when asked,
// of its subfolders) that a registered picture type accepts, in the order
// the folder lists them. Names beginning with a dot are never looked at;
// links to folders are not followed, so a scan always ends.
#include "ccatalogmanager.h"

class GQXProgress;

class CDiskCatalogManager : public CCatalogManager {
public:
    int Open(const GQString& path, bool withSubfolders) override { return Scan(path, withSubfolders); }
    // Replaces the items with those of path; 0.
    int Scan(const GQString& path, bool withSubfolders) override;
    // Adds the pictures of one folder, stepping progress from counter on; 0.
    virtual int ScanFolder(const std::string& path, bool withSubfolders, GQXProgress& progress, int& counter);
    // The entries a scan steps over (files, and folders it looks into).
    int CountFiles(const std::string& path, bool withSubfolders);
};
