#pragma once
// The viewer's document: one NVQ picture opened and saved through either
// interface of libnvq.so, as the options choose, kept as a bitmap block with
// its colour table, caption, description, sound path and, for a companion
// file, the name of the picture file it describes. Every library failure is
// shown at once with the library's error code.
#include "dib.h"
#include "peekviewoptions.h"

#include "nvqlib/codec/jpcodec.h"
#include "platform/docview/document.h"

#include <QList>
#include <QRgb>

#include <memory>
#include <optional>
#include <string>

class CNvqFormat;
class CProgressDlg;

class CNvqDoc : public platform::Document {
public:
    CNvqDoc();
    ~CNvqDoc() override;

    bool OnOpenDocument(const std::string& path) override;
    bool OnSaveDocument(const std::string& path) override;
    void DeleteContents() override;

    // Each reads (or writes) path; a save writes into writePath, the file
    // that replaces path once the save succeeded.
    bool OpenWithFunctions(const std::string& path);
    bool OpenWithClass(const std::string& path);
    bool SaveWithFunctions(const std::string& path, const std::string& writePath);
    bool SaveWithClass(const std::string& path, const std::string& writePath);

    // After a new bitmap: its colour table and size.
    void PreparePicture();
    // Takes block over in place of the current bitmap.
    void SetPicture(peekview::HDIB block);

    peekview::HDIB GetDib() const { return dib_; }
    const std::optional<QList<QRgb>>& GetPalette() const { return palette_; }
    int Width() const { return width_; }
    int Height() const { return height_; }
    const std::string& Caption() const { return caption_; }
    const std::string& Description() const { return description_; }
    const std::string& ImageFileName() const { return imageFileName_; }
    const std::string& SoundPath() const { return soundPath_; }
    void SetTexts(std::string caption, std::string description, std::string sound);

    // The library's progress procedure; user is the document.
    static int ProgressProc(std::uint32_t done, std::uint32_t total, void* user);
    // The progress window of the open or save under way, or null.
    CProgressDlg* ProgressWindow() const { return progress_.get(); }

private:
    const PeekviewOptions& Options() const;
    NvqProgressProc Progress() const { return progress_ ? &ProgressProc : nullptr; }
    void StartProgress();
    bool EndProgress(bool ok);
    // Shows string id formatted with the library's error code (the thread's last error, or code).
    void ShowLibraryError(unsigned id, std::uint32_t code) const;
    void ShowLibraryError(unsigned id) const;
    void PlayPictureSound() const;
    // Shows the "File has already been sharpened" note.
    static void ShowSharpenedNote();

    peekview::HDIB dib_ = nullptr;
    std::optional<QList<QRgb>> palette_;
    int width_ = 1;
    int height_ = 1;
    std::string caption_;
    std::string description_;
    std::string imageFileName_;
    std::string soundPath_;
    std::unique_ptr<CProgressDlg> progress_;
};
