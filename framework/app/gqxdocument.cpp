/*
 * Keeps a document's name, file and modified flag in step through new, open, save and close. Two
 * members steer it: file_ is the document file in use, and newNumber_ is 0 only when that file can
 * be written directly. Save writes to file_ in that case and otherwise goes to SaveAs, which
 * adopts the chosen file once writing has succeeded. The modified flag is cleared only after a
 * successful write, and SaveModified relies on that.
 */
#include "gqxdocument.h"

#include "platform/files/filenames.h"
#include "platform/resourcetables/resourcestrings.h"
#include "platform/ui/messagebox.h"
#include "resources/quelvarstrings.h"

namespace {

std::string FileNameOf(const std::string& path)
{
    std::string::size_type slash = path.find_last_of('/');
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

} // namespace

GQXDocument::GQXDocument() { OnCommand(kCmdFileSaveAs, [this] { SaveAs(); }); }

GQXDocument::~GQXDocument() = default;

bool GQXDocument::Close()
{
    OnCloseDocument();
    return true;
}

bool GQXDocument::OnNewDocument()
{
    if (!platform::Document::OnNewDocument() || !InitNewDocument())
        return false;
    std::string name = GetTypeName();
    if (!name.empty()) {
        newNumber_ = GetNextUntitledNumber();
        name += std::to_string(newNumber_);
    } else {
        name = " ";
    }
    // The name must be set first: SetPathName ignores its path argument and falls back on GetName
    // for a document without a file.
    SetName(name);
    SetPathName(std::string(), true);
    return true;
}

bool GQXDocument::OnOpenDocument(const std::string& path)
{
    FrameworkDocumentFile* opening = GetOpeningDocumentFile();
    if (!opening)
        return false;
    std::string filePath;
    opening->GetPath(filePath);
    if (!platform::NamesEqualIgnoreCase(path, filePath))
        return false;
    // LoadDocument reads from file_, so the file is taken over before the call.
    file_ = TakeOpeningDocumentFile();
    if (!LoadDocument())
        return false;
    newNumber_ = 0;
    std::string name;
    if (!file_->HasFile()) {
        // A nonzero number makes Save go through SaveAs and SetPathName use the name instead of a
        // path.
        newNumber_ = 1;
        file_->GetFileName(name);
    } else {
        file_->GetPath(name);
    }
    SetName(name);
    return true;
}

void GQXDocument::SetPathName(const std::string&, bool addToRecent)
{
    std::string path;
    std::string title;
    if (newNumber_ == 0 && file_ && file_->HasFile() && file_->GetPath(path) == 0 && !path.empty()) {
        title = FileNameOf(path);
        SetName(title);
    } else {
        path = GetName();
        title = path;
    }
    platform::Document::SetPathName(path, addToRecent);
    SetTitle(title);
}

bool GQXDocument::SaveModified()
{
    if (!IsModified())
        return true;
    platform::MessageAnswer answer =
        platform::ShowMessage(kAskToSaveString, {GetName()}, platform::MessageButtons::YesNoCancel);
    if (answer == platform::MessageAnswer::Cancel)
        return false;
    if (answer == platform::MessageAnswer::No)
        return true;
    // Save returns nothing, so the flag tells the outcome: a failed write or a cancelled Save As
    // leaves it set, and the caller is told not to go on.
    Save();
    return !IsModified();
}

void GQXDocument::Save()
{
    if (newNumber_ != 0 || !file_) {
        SaveAs();
        return;
    }
    int result = SaveToFile(*file_);
    lastSaveResult_ = result;
    if (result == 0)
        SetModifiedFlag(false);
    else
        ShowSaveError(*file_, result, false);
}

void GQXDocument::SaveAs()
{
    // Preset to failure, so that a missing or cancelled dialog does not read as a successful save.
    lastSaveResult_ = 1;
    std::unique_ptr<FrameworkSaveAsDialog> dialog = CreateSaveAsDialog();
    if (!dialog)
        return;
    std::unique_ptr<FrameworkDocumentFile> chosen = dialog->Run(*this);
    dialog.reset();
    if (!chosen)
        return;
    int result = SaveToFile(*chosen);
    lastSaveResult_ = result;
    if (result != 0) {
        ShowSaveError(*chosen, result, true);
        return;
    }
    // Only now is the old file given up; a failed write keeps it. The number must be 0 before
    // SetPathName, or the title would come from the old name.
    file_ = std::move(chosen);
    newNumber_ = 0;
    SetModifiedFlag(false);
    SetPathName(std::string(), true);
}

void GQXDocument::ShowSaveError(FrameworkDocumentFile& file, int result, bool saveAs)
{
    const char* base = platform::LoadResourceString(quelvarstrings::kSaveFailed);
    std::string text = base ? base : "";
    std::string detail;
    // Result 7 takes the file's own error text, and so does 8 in a plain save. In Save As, 8 adds
    // the size text only with image status 13. Other results show the base message alone.
    if (result == kResultFileError || (!saveAs && result == kResultImageError)) {
        if (const char* fileError = file.GetFileErrorText())
            detail = fileError;
    } else if (saveAs && result == kResultImageError && file.GetImageStatus() == kImageSizeNotAllowed) {
        const char* sizeText = platform::LoadResourceString(quelvarstrings::kTooLargeForFormat);
        detail = sizeText ? sizeText : "";
    }
    if (!detail.empty())
        text += "\n" + detail;
    platform::ShowMessageText(quelvarstrings::kSaveFailed, text,
                              detail.empty() ? std::vector<std::string>{} : std::vector<std::string>{detail});
}
