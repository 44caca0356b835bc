/*
 * Presents SANE devices as TWAIN sources. The provider initialises SANE, lists the devices and
 * opens one by its place in the last list; the source then answers the application's triplets
 * through Entry. Enabling it, with or without the dialog, leads to a pending picture and a posted
 * message. The first call that needs the picture's form or rows starts the scan, later calls share
 * that reader, and rows leave as memory strips or through a registered file writer. Ending the
 * transfer, disabling the source or a failed read drops the scan.
 */
#include "sanesource.h"

#include "filewriters.h"
#include "sanereader.h"
#include "saneoptions.h"
#include "sourcedialog.h"
#include "transferprogress.h"

#include <QPointer>
#include <QWidget>

#include <algorithm>
#include <cstring>
#include <map>

namespace platform::twain {

namespace {

// The largest strip a memory transfer hands over (one row when a row is larger).
constexpr std::size_t kStripBytes = 65536;

// pending_ says a picture has been promised to the application. reader_ exists only while pending_
// is set, and once StartScan has succeeded progress_ exists beside it, so code after a successful
// StartScan may use both.
class SaneSource final : public Source {
public:
    SaneSource(SANE_Handle device, const TW_IDENTITY& identity) : device_(device), options_(device), identity_(identity)
    {
        // Presets go in before any dialog exists, in list order; one the device lacks or refuses
        // is skipped, as Set's result is ignored.
        for (const auto& [name, value] : SaneOptionPresets())
            options_.Set(name, value);
        const std::vector<TW_UINT16> formats = WritableFormats();
        // The lowest registered format becomes the default; with no writers the TIFF value stays,
        // but Capability then refuses to report it.
        if (!formats.empty())
            fileFormat_ = formats.front();
    }
    ~SaneSource() override
    {
        // The dialog goes first, since its callback points at this source. Resetting the reader
        // cancels a running scan, which needs the handle still open, so sane_close comes last.
        delete dialog_.data();
        reader_.reset();
        sane_close(device_);
    }

    TW_UINT16 Entry(TW_UINT32 group, TW_UINT16 dat, TW_UINT16 msg, TW_MEMREF data) override;

private:
    TW_UINT16 Capability(TW_UINT16 msg, TW_CAPABILITY& cap);
    TW_UINT16 Enable(const TW_USERINTERFACE& ui);
    bool StartScan();
    TW_UINT16 ImageInfo(TW_IMAGEINFO& info);
    TW_UINT16 MemoryStrip(TW_IMAGEMEMXFER& strip);
    TW_UINT16 FileTransfer();
    // Dropping the reader cancels the scan through its destructor. With no scan running this only
    // clears pending_, so it can be called at any time.
    void EndScan()
    {
        progress_.reset();
        reader_.reset();
        pending_ = false;
    }
    bool OneBitNow();

    SANE_Handle device_;
    SaneOptions options_;
    TW_IDENTITY identity_;
    TW_UINT16 mechanism_ = TWSX_MEMORY;
    TW_UINT16 fileFormat_ = TWFF_TIFF;
    TW_SETUPFILEXFER file_ {};
    bool fileSet_ = false;
    bool pending_ = false;
    std::unique_ptr<SaneReader> reader_;
    std::unique_ptr<TransferProgress> progress_;
    QPointer<SourceDialog> dialog_;
    QPointer<QWidget> window_; // the application's, for the progress window
};

bool SaneSource::OneBitNow()
{
    // A running scan answers from the parameters it started with; otherwise SANE reports what the
    // current option values would give.
    if (reader_)
        return reader_->BitsPerPixel() == 1;
    SANE_Parameters p {};
    return sane_get_parameters(device_, &p) == SANE_STATUS_GOOD && p.depth == 1;
}

TW_UINT16 SaneSource::Capability(TW_UINT16 msg, TW_CAPABILITY& cap)
{
    TW_UINT32 value = 0;
    if (msg == MSG_SET) {
        if (!ReadOneValue(cap, value))
            return TWRC_FAILURE;
        // File transfers need a writer for some format.
        if (cap.Cap == ICAP_XFERMECH && (value == TWSX_MEMORY || (value == TWSX_FILE && !WritableFormats().empty()))) {
            mechanism_ = TW_UINT16(value);
            return TWRC_SUCCESS;
        }
        if (cap.Cap == ICAP_IMAGEFILEFORMAT && HasPictureWriter(TW_UINT16(value))) {
            fileFormat_ = TW_UINT16(value);
            return TWRC_SUCCESS;
        }
        return TWRC_FAILURE;
    }
    if (msg != MSG_GET)
        return TWRC_FAILURE;
    switch (cap.Cap) {
    case ICAP_XFERMECH:
        value = mechanism_;
        break;
    case ICAP_IMAGEFILEFORMAT:
        // Fails when the default has no writer or the chosen format's writer was removed after it
        // was set.
        if (!HasPictureWriter(fileFormat_))
            return TWRC_FAILURE;
        value = fileFormat_;
        break;
    case ICAP_PIXELFLAVOR:
        // SANE's 1-bit pictures have 1 for black.
        value = OneBitNow() ? TWPF_VANILLA : TWPF_CHOCOLATE;
        break;
    default:
        return TWRC_FAILURE;
    }
    cap.ConType = TWON_ONEVALUE;
    // Under TWAIN's rules the application frees this container once it has read the value.
    cap.hContainer = MakeOneValue(TWTY_UINT16, value);
    return cap.hContainer ? TWRC_SUCCESS : TWRC_FAILURE;
}

TW_UINT16 SaneSource::Enable(const TW_USERINTERFACE& ui)
{
    // One picture at a time: a second enable is refused while the dialog is open or a picture
    // still waits.
    if (dialog_ || pending_)
        return TWRC_FAILURE;
    const TW_HANDLE window = ui.hParent;
    window_ = static_cast<QWidget*>(window);
    // Without a dialog the picture is promised at once and scanned with the options as they stand.
    if (!ui.ShowUI) {
        pending_ = true;
        PostSourceMessage(window, this, MSG_XFERREADY);
        return TWRC_SUCCESS;
    }
    auto* parent = static_cast<QWidget*>(window);
    dialog_ = new SourceDialog(options_, QString::fromUtf8(identity_.ProductName), parent, [this, window](bool scan) {
        // Set before the message is posted, because the transfer calls that answer it fail in
        // StartScan while pending_ is false.
        if (scan)
            pending_ = true;
        PostSourceMessage(window, this, scan ? MSG_XFERREADY : MSG_CLOSEDSREQ);
    });
    // Closing the dialog deletes it, and the QPointer then turns null, so Enable accepts a new
    // call.
    dialog_->setAttribute(Qt::WA_DeleteOnClose);
    dialog_->show();
    return TWRC_SUCCESS;
}

// Starts the scan on the first call that needs it; later calls find reader_ and carry on with the
// same picture. A device that refuses also loses its pending picture, so the application must
// enable again.
bool SaneSource::StartScan()
{
    if (!pending_)
        return false;
    if (!reader_) {
        reader_ = std::make_unique<SaneReader>(device_);
        if (!reader_->Start()) {
            EndScan();
            return false;
        }
        // Made only now because the height is known after Start. window_ is null here if the
        // application's window has gone.
        progress_ = std::make_unique<TransferProgress>(window_.data(), QString::fromUtf8(identity_.ProductName),
                                                       reader_->Height());
    }
    return true;
}

TW_UINT16 SaneSource::ImageInfo(TW_IMAGEINFO& info)
{
    if (!StartScan())
        return TWRC_FAILURE;
    info = {};
    // A missing option reads as "" and so as 0, which becomes 1. The cap keeps the value within
    // the signed 16-bit whole part: "300" gives {300, 0}.
    const int dpi = std::max(1, std::atoi(options_.Get("resolution").c_str()));
    info.XResolution = {TW_INT16(std::min(dpi, 32767)), 0};
    info.YResolution = info.XResolution;
    info.ImageWidth = reader_->Width();
    info.ImageLength = reader_->Height();
    // 24 bits means three samples of 8; 16-bit devices already arrive here as 8 bits a sample.
    const int bits = reader_->BitsPerPixel();
    info.SamplesPerPixel = bits == 24 ? 3 : 1;
    for (int i = 0; i < info.SamplesPerPixel; ++i)
        info.BitsPerSample[i] = TW_INT16(bits == 1 ? 1 : 8);
    info.BitsPerPixel = TW_INT16(bits);
    info.PixelType = bits == 24 ? TWPT_RGB : bits == 8 ? TWPT_GRAY : TWPT_BW;
    return TWRC_SUCCESS;
}

TW_UINT16 SaneSource::MemoryStrip(TW_IMAGEMEMXFER& strip)
{
    if (!StartScan() || !strip.Memory.TheMem)
        return TWRC_FAILURE;
    const std::size_t rowBytes = reader_->RowBytes();
    // Whole rows only: 65536 bytes with rows of 7650 fit 8. A buffer too small for one row ends
    // the scan instead of splitting the row.
    const std::size_t fit = std::size_t(strip.Memory.Length) / rowBytes;
    if (fit == 0) {
        EndScan();
        return TWRC_FAILURE;
    }
    const int first = reader_->NextRow();
    // The last strip may be shorter: at row 3296 of 3300, a buffer for 8 rows gets 4.
    const int rows = int(std::min<std::size_t>(fit, std::size_t(reader_->Height() - first)));
    auto* out = static_cast<uint8_t*>(strip.Memory.TheMem);
    for (int r = 0; r < rows; ++r) {
        if (!reader_->ReadRow(out + std::size_t(r) * rowBytes)) {
            EndScan();
            return TWRC_FAILURE;
        }
        progress_->Rows(reader_->NextRow());
    }
    strip.Compression = 0;
    strip.BytesPerRow = TW_UINT32(rowBytes);
    strip.Columns = TW_UINT32(reader_->Width());
    strip.Rows = TW_UINT32(rows);
    strip.XOffset = 0;
    strip.YOffset = TW_UINT32(first);
    strip.BytesWritten = TW_UINT32(std::size_t(rows) * rowBytes);
    // The strip that carries the last row already returns TWRC_XFERDONE, so its data counts too.
    return reader_->NextRow() >= reader_->Height() ? TWRC_XFERDONE : TWRC_SUCCESS;
}

// The scan's rows for a writer; 1-bit rows turned to the writers' sense.
class ScanRows final : public RowReader {
public:
    ScanRows(SaneReader& reader, TransferProgress& progress) : reader_(reader), progress_(progress) {}
    bool ReadRow(uint8_t* row) override
    {
        if (!reader_.ReadRow(row))
            return false;
        progress_.Rows(reader_.NextRow());
        // Only file transfers flip the bits. Memory strips pass them on unchanged, and
        // ICAP_PIXELFLAVOR tells the application that 1 is black.
        if (reader_.BitsPerPixel() == 1) // writers take 0 for black
            for (std::size_t i = 0; i < reader_.RowBytes(); ++i)
                row[i] = uint8_t(~row[i]);
        return true;
    }

private:
    SaneReader& reader_;
    TransferProgress& progress_;
};

TW_UINT16 SaneSource::FileTransfer()
{
    if (!fileSet_ || !StartScan())
        return TWRC_FAILURE;
    // The format was checked when it was set, but its writer may have been removed since, so null
    // is handled below as a failed write.
    std::unique_ptr<PictureWriter> writer = MakePictureWriter(file_.Format);
    PictureFormat format;
    format.width = reader_->Width();
    format.height = reader_->Height();
    format.bitsPerPixel = reader_->BitsPerPixel();
    format.resolution = std::atoi(options_.Get("resolution").c_str());
    ScanRows rows(*reader_, *progress_);
    const bool written = writer && writer->Write(format, rows, file_.FileName);
    // After success the scan stays pending until the application sends MSG_ENDXFER. After failure
    // rows refers to freed objects and must not be used again.
    if (!written)
        EndScan();
    return written ? TWRC_XFERDONE : TWRC_FAILURE;
}

TW_UINT16 SaneSource::Entry(TW_UINT32 group, TW_UINT16 dat, TW_UINT16 msg, TW_MEMREF data)
{
    // The file transfer is the one triplet without a record.
    if (group == DG_IMAGE && dat == DAT_IMAGEFILEXFER && msg == MSG_GET)
        return mechanism_ == TWSX_FILE ? FileTransfer() : TWRC_FAILURE;
    // Every triplet below casts data to its record, so null has to stop here.
    if (!data)
        return TWRC_FAILURE;
    if (group == DG_CONTROL) {
        switch (dat) {
        case DAT_CAPABILITY:
            return Capability(msg, *static_cast<TW_CAPABILITY*>(data));
        case DAT_USERINTERFACE:
            if (msg == MSG_ENABLEDS)
                return Enable(*static_cast<TW_USERINTERFACE*>(data));
            if (msg != MSG_DISABLEDS)
                return TWRC_FAILURE;
            delete dialog_.data();
            EndScan();
            return TWRC_SUCCESS;
        case DAT_EVENT: {
            auto* event = static_cast<TW_EVENT*>(data);
            // A nonzero message marks the event as this source's own, and the application then
            // leaves it alone.
            event->TWMessage = msg == MSG_PROCESSEVENT ? SourceMessageOf(event->pEvent, this) : 0;
            return event->TWMessage ? TWRC_DSEVENT : TWRC_NOTDSEVENT;
        }
        case DAT_SETUPMEMXFER: {
            // The row size is known only once the scan runs, so asking for buffer sizes starts it.
            if (msg != MSG_GET || !StartScan())
                return TWRC_FAILURE;
            auto* setup = static_cast<TW_SETUPMEMXFER*>(data);
            const std::size_t rowBytes = reader_->RowBytes();
            // Rounded down to whole rows: 7650-byte rows give 8 * 7650 = 61200. A row of 70000
            // bytes rounds to 0, and the maximum makes it one row.
            const std::size_t most = std::max(rowBytes, kStripBytes / rowBytes * rowBytes);
            setup->MinBufSize = TW_UINT32(rowBytes);
            setup->MaxBufSize = TW_UINT32(most);
            setup->Preferred = TW_UINT32(most);
            return TWRC_SUCCESS;
        }
        case DAT_SETUPFILEXFER: {
            auto* setup = static_cast<TW_SETUPFILEXFER*>(data);
            if (msg == MSG_GET) {
                *setup = file_;
                return fileSet_ ? TWRC_SUCCESS : TWRC_FAILURE;
            }
            if (msg != MSG_SET || !HasPictureWriter(setup->Format))
                return TWRC_FAILURE;
            file_ = *setup;
            // The name is later read as a C string, so it must end inside the array whatever the
            // application sent.
            file_.FileName[sizeof file_.FileName - 1] = '\0';
            fileSet_ = true;
            return TWRC_SUCCESS;
        }
        case DAT_PENDINGXFERS: {
            auto* pending = static_cast<TW_PENDINGXFERS*>(data);
            if (msg == MSG_ENDXFER || msg == MSG_RESET)
                EndScan(); // one page a scan
            else if (msg != MSG_GET)
                return TWRC_FAILURE;
            // After an end or reset this is 0; a plain MSG_GET reports the waiting picture without
            // touching the scan.
            pending->Count = pending_ ? 1 : 0;
            return TWRC_SUCCESS;
        }
        default:
            return TWRC_FAILURE;
        }
    }
    if (group != DG_IMAGE || msg != MSG_GET)
        return TWRC_FAILURE;
    switch (dat) {
    case DAT_IMAGEINFO:
        return ImageInfo(*static_cast<TW_IMAGEINFO*>(data));
    case DAT_IMAGEMEMXFER:
        return mechanism_ == TWSX_MEMORY ? MemoryStrip(*static_cast<TW_IMAGEMEMXFER*>(data)) : TWRC_FAILURE;
    default:
        return TWRC_FAILURE;
    }
}

// SANE loads and unloads its backends at every sane_init and sane_exit
// (every backend of dll.conf once devices are listed), so a hold keeps it
// initialised between the manager's closes and its next open.
class SaneProvider final : public SourceProvider {
public:
    bool Start() override
    {
        SANE_Int version = 0;
        // After a stop under a hold SANE is still initialised, so sane_init is skipped.
        if (!initialised_ && sane_init(&version, nullptr) != SANE_STATUS_GOOD)
            return false;
        initialised_ = true;
        started_ = true;
        return true;
    }
    void Stop() override
    {
        // The names belong to the last listing, so Open finds nothing until List runs again.
        names_.clear();
        started_ = false;
        if (holds_ == 0)
            Exit();
    }
    void Hold() override { ++holds_; }
    void Release() override
    {
        // The last hold shuts SANE down only if the provider was stopped meanwhile; while it is
        // started, Stop does that. Surplus releases are ignored.
        if (holds_ > 0 && --holds_ == 0 && !started_)
            Exit();
    }
    std::vector<TW_IDENTITY> List() override
    {
        std::vector<TW_IDENTITY> sources;
        names_.clear();
        const SANE_Device** devices = nullptr;
        if (sane_get_devices(&devices, SANE_FALSE) != SANE_STATUS_GOOD || !devices)
            return sources;
        // Counts names after the cut, so models that differ only beyond 28 characters get numbers
        // too: "Flatbed", then "Flatbed #2".
        std::map<std::string, int> seen;
        for (const SANE_Device** d = devices; *d; ++d) {
            std::string product = (*d)->model ? (*d)->model : (*d)->name;
            // Cut first, so the number is never cut off.
            product = product.substr(0, 28);
            if (int n = ++seen[product]; n > 1)
                product += " #" + std::to_string(n);
            sources.push_back(MakeIdentity((*d)->vendor ? (*d)->vendor : "", (*d)->type ? (*d)->type : "", product));
            // Kept in step with sources, because Open takes an index into this list.
            names_.emplace_back((*d)->name);
        }
        return sources;
    }
    std::unique_ptr<Source> Open(std::size_t index, const TW_IDENTITY& identity) override
    {
        SANE_Handle device = nullptr;
        if (index >= names_.size() || sane_open(names_[index].c_str(), &device) != SANE_STATUS_GOOD)
            return nullptr;
        // The source now owns the handle and closes it in its destructor.
        return std::make_unique<SaneSource>(device, identity);
    }

private:
    void Exit()
    {
        // The flag pairs each successful sane_init with one sane_exit.
        if (initialised_)
            sane_exit();
        initialised_ = false;
    }

    std::vector<std::string> names_;
    bool initialised_ = false;
    bool started_ = false;
    int holds_ = 0;
};

// Not owned: whoever installs a provider keeps it alive while it is in use. Null selects the SANE
// one.
SourceProvider* installed = nullptr;

} // namespace

SourceProvider& SaneSourceProvider()
{
    static SaneProvider provider;
    return provider;
}

SourceProvider& CurrentSourceProvider() { return installed ? *installed : SaneSourceProvider(); }

// The release goes to the provider taken here, even if another is installed before the hold ends,
// so each provider's count stays balanced.
SourceProviderHold::SourceProviderHold() : provider_(CurrentSourceProvider()) { provider_.Hold(); }
SourceProviderHold::~SourceProviderHold() { provider_.Release(); }
void SetSourceProvider(SourceProvider* provider) { installed = provider; }

} // namespace platform::twain
