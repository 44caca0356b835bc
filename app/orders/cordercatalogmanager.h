#pragma once
// The catalog of the order sheet: exactly the pictures "Zentova.ord" names,
// in its order. A name whose file is gone or that no picture type accepts
// yields no item. Only headers are probed; pixels are read when shown.
#include "browse/model/ccatalogmanager.h"

#include <string>
#include <vector>

class COrderCatalogManager : public CCatalogManager {
public:
    int Open(const GQString& path, bool withSubfolders) override { return Scan(path, withSubfolders); }
    // Replaces the items with the pictures the folder's list names; 0.
    int Scan(const GQString& path, bool withSubfolders) override;
    // Appends an item for each path that a picture type accepts; 0.
    int AddFiles(const std::vector<GQString>& paths) override;
};

// The paths of the pictures the folder's list names, in list order; empty
// when the list is missing or short.
std::vector<GQString> ReadOrderList(const std::string& folder);
