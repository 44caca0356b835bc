#include "rollstatefile.h"

#include "wholefile.h"
#include "xmldocument.h"

#include <cstdio>
#include <cstdlib>

namespace rollstatefile {

namespace {
// Far beyond any real roll.dat; a larger file is not ours.
constexpr uint32_t kLimit = 16384;
} // namespace

std::string Format(const RollState& s)
{
    char buffer[512];
    std::snprintf(buffer, sizeof buffer,
                  "<?xml version=\"1.0\"?><RollData><Version>1.0</Version><HeaderSent>%d</HeaderSent>"
                  "<OrderComplete>%d</OrderComplete><GUID>%s</GUID><RollID>%d</RollID>"
                  "<NumImages>%d</NumImages><NumUploaded>%d</NumUploaded></RollData>",
                  s.headerSent ? 1 : 0, s.orderComplete ? 1 : 0, s.guid.substr(0, 64).c_str(), s.rollId,
                  s.numImages, s.numUploaded);
    return buffer;
}

bool Write(const std::string& path, const RollState& state)
{
    // Through a safe save: a write that fails leaves the last good state.
    return SaveWholeFile(path, Format(state));
}

bool Read(const std::string& path, RollState& state)
{
    std::string bytes;
    CXmlDocument doc;
    if (!ReadWholeFile(path, bytes, kLimit) || !doc.Parse(bytes))
        return false;
    CXmlElement* root = doc.Root();
    CXmlElement* children = root ? root->FirstChild() : nullptr;
    if (!root || !root->NameEquals("RollData") || !children || !doc.ChildTextEquals("Version", "1.0", children))
        return false;
    std::string guid, headerSent, complete, rollId, numImages, numUploaded;
    if (!doc.GetChildText("GUID", guid, children) || !doc.GetChildText("HeaderSent", headerSent, children) ||
        !doc.GetChildText("OrderComplete", complete, children) || !doc.GetChildText("RollID", rollId, children) ||
        !doc.GetChildText("NumImages", numImages, children) ||
        !doc.GetChildText("NumUploaded", numUploaded, children))
        return false;
    state.guid = guid;
    state.headerSent = headerSent != "0";
    state.orderComplete = complete != "0";
    state.rollId = static_cast<int32_t>(std::atol(rollId.c_str()));
    state.numImages = static_cast<int16_t>(std::atoi(numImages.c_str()));
    state.numUploaded = static_cast<int16_t>(std::atoi(numUploaded.c_str()));
    return true;
}

} // namespace rollstatefile
