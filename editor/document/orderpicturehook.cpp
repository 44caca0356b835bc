/*
 * Keeps one process-wide hook pointer and decides whether a path lies in a folder by comparing
 * normalised text, without consulting the file system.
 */
#include "orderpicturehook.h"

#include <algorithm>
#include <cctype>

namespace {

OrderPictureHook* installed = nullptr;

// Lower case with '/' for '\', ending in '/' when asked.
std::string Comparable(const std::string& path, bool asFolder)
{
    std::string text = path;
    std::transform(text.begin(), text.end(), text.begin(), [](unsigned char c) {
        return c == '\\' ? '/' : char(std::tolower(c));
    });
    if (asFolder && (text.empty() || text.back() != '/'))
        text += '/';
    return text;
}

} // namespace

void SetOrderPictureHook(OrderPictureHook* hook) { installed = hook; }

OrderPictureHook* GetOrderPictureHook() { return installed; }

bool PathIsInFolder(const std::string& path, const std::string& folder)
{
    if (folder.empty())
        return false;
    // The closing '/' keeps siblings out: "C:\Orders" becomes "c:/orders/", which
    // "C:\Orders2\a.jpg" does not start with. The size test excludes the folder itself.
    const std::string inside = Comparable(folder, true);
    const std::string file = Comparable(path, false);
    return file.size() > inside.size() && file.compare(0, inside.size(), inside) == 0;
}
