#pragma once
// What the picture editor asks of the order view, which installs the hook:
// whether a picture lies in the order working folder (the editor then offers
// no Save As for it), and, after such a picture was saved, that the order
// forgets its stored crop of it. Without a hook no picture is an order's.
#include <string>

class GQXDocumentFile;

class OrderPictureHook {
public:
    virtual ~OrderPictureHook() = default;
    virtual bool IsInOrderFolder(const std::string& path) = 0;
    virtual void ResetPictureCrop(GQXDocumentFile& file) = 0;
};

// Installs the hook (not owned; null removes it).
void SetOrderPictureHook(OrderPictureHook* hook);
OrderPictureHook* GetOrderPictureHook();

// Whether path lies inside folder, at any depth: either separator, any case.
bool PathIsInFolder(const std::string& path, const std::string& folder);
