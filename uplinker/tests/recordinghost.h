/*
 * Stores each logged line in call order, counts the refreshes and answers IsEnding from a flag the
 * test sets.
 */
#pragma once
// An upload host for tests: keeps the program log in memory.
#include "uploadhost.h"

#include <string>
#include <vector>

namespace zvtest {

class RecordingHost final : public UploadHost {
public:
    struct Entry {
        int level;
        std::string text;
        int rollNumber;
    };

    int Log(int level, const char* text, int rollNumber) override
    {
        entries.push_back({level, text, rollNumber});
        return 0;
    }
    void RefreshStatusWindow() override { ++refreshes; }
    bool IsEnding() const override { return ending; }

    std::vector<std::string> Texts() const
    {
        std::vector<std::string> texts;
        for (const Entry& e : entries)
            texts.push_back(e.text);
        return texts;
    }
    // Only the whole text matches, at any level and roll number: "Sent" does not find "Sent
    // order".
    bool Has(const std::string& text) const
    {
        for (const Entry& e : entries)
            if (e.text == text)
                return true;
        return false;
    }

    std::vector<Entry> entries;
    int refreshes = 0;
    bool ending = false;
};

} // namespace zvtest
