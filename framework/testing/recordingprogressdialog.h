#pragma once
// A progress dialog for tests: records what a UI context shows and answers
// the cancel question from a flag the test sets. Install it with
// RecordingProgressDialog::Install(); the last one made is Last().
#include "gqxbasicuicontext.h"
#include "gqxprogressdialog.h"

#include <map>
#include <string>
#include <vector>

namespace zvtest {

class RecordingProgressDialog final : public GQXProgressDialog {
public:
    struct Record {
        bool created = false;
        bool visible = false;
        bool destroyed = false;
        bool busy = false;
        int busyTicks = 0;
        int cancelQueries = 0;
        std::string text;
        std::vector<int> percents;            // every SetPercent, in order
        std::map<int, int> levelPercent;      // last SetLevelPercent by level
        std::vector<std::string> texts;       // every SetText, in order
    };

    // Every dialog made from now on records into the returned state; the
    // state outlives the dialog so tests can look after the context ended.
    static Record& Install(bool failCreate = false)
    {
        static Record record;
        record = Record{};
        failCreate_() = failCreate;
        cancel_() = false;
        GQXBasicUIContext::SetDialogFactory([] { return new RecordingProgressDialog(record); });
        return record;
    }
    static void Uninstall() { GQXBasicUIContext::SetDialogFactory(nullptr); }
    static void SetCancelled(bool cancelled) { cancel_() = cancelled; }

    explicit RecordingProgressDialog(Record& r) : r_(r) {}
    ~RecordingProgressDialog() override
    {
        r_.destroyed = true;
        r_.visible = false;
    }
    bool Create() override { return r_.created = !failCreate_(); }
    bool IsCancelled() override
    {
        ++r_.cancelQueries;
        return cancel_();
    }
    void SetText(int, const char* text) override
    {
        r_.text = text;
        r_.texts.push_back(text);
    }
    void SetLevelPercent(int level, int percent) override { r_.levelPercent[level] = percent; }
    void SetPercent(int percent) override { r_.percents.push_back(percent); }
    void SetBusy(int) override { r_.busy = true; }
    void BusyTick(int) override { ++r_.busyTicks; }
    void Show() override { r_.visible = true; }
    void Hide() override { r_.visible = false; }

private:
    static bool& failCreate_()
    {
        static bool v = false;
        return v;
    }
    static bool& cancel_()
    {
        static bool v = false;
        return v;
    }
    Record& r_;
};

} // namespace zvtest
