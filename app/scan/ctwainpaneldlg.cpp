/*
 * Runs the modal scanner dialog on top of one GQPanelTwainAcquire. OnSourceChanged and OnScan
 * follow the same path: lock the panel, let acquire_ work with the source, then call StartTimer,
 * whose check unlocks the panel as soon as the source manager is closed. A format query is over by
 * then, while a scan usually goes on, driven by the messages that event() passes to the source.
 * reject() ends the TWAIN session and drops acquire_, so code that can run before or after its
 * lifetime tests it first.
 */
#include "ctwainpaneldlg.h"

#include "gqpaneltwainacquire.h"
#include "scanwriters.h"
#include "twainlink.h"

#include "platform/resourcetables/resourcestrings.h"
#include "platform/resourcetables/resourcetext.h"
#include "resources/quelvarstrings.h"

#include <QApplication>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

namespace {

// Ties a format code to the resource id of the text shown for it in the format box.
struct FormatText {
    int16_t code;
    unsigned text;
};
// The texts of the codes a source accepts, listed in the order of its codes.
constexpr FormatText kFormatTexts[] = {{GQTwainAcquire::kFormatJpeg, quelvarstrings::kJpegChoice},
                                       {GQTwainAcquire::kFormatTiff, quelvarstrings::kTiffChoice},
                                       {GQTwainAcquire::kFormatBmp, quelvarstrings::kBmpChoice}};

// Shows the wait cursor for as long as the object lives. Qt stacks override cursors, so each set
// needs its restore, and the destructor gives it on every way out of the scope.
class WaitCursor {
public:
    WaitCursor() { QApplication::setOverrideCursor(Qt::WaitCursor); }
    ~WaitCursor() { QApplication::restoreOverrideCursor(); }
};

} // namespace

CTWAINPanelDlg::CTWAINPanelDlg(QWidget* parent) : QDialog(parent)
{
    setWindowTitle(platform::ResourceText(quelvarstrings::kTwainPanelCaption));
    sources_ = new QComboBox(this);
    sources_->setObjectName("source");
    formats_ = new QComboBox(this);
    formats_->setObjectName("format");
    scan_ = new QPushButton(platform::ResourceText(quelvarstrings::kScan), this);
    scan_->setObjectName("scan");
    scan_->setDefault(true);
    cancel_ = new QPushButton(platform::ResourceText(quelvarstrings::kScanCancel), this);
    cancel_->setObjectName("cancel");
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(scan_);
    buttons->addWidget(cancel_);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(new QLabel(platform::ResourceText(quelvarstrings::kSelectTwainSource), this));
    layout->addWidget(sources_);
    layout->addWidget(formats_);
    layout->addLayout(buttons);
    setMinimumWidth(320);

    timer_.setInterval(kTimerMs);
    connect(&timer_, &QTimer::timeout, this, &CTWAINPanelDlg::OnTimer);
    connect(scan_, &QPushButton::clicked, this, &CTWAINPanelDlg::OnScan);
    connect(cancel_, &QPushButton::clicked, this, &CTWAINPanelDlg::reject);

    scan::RegisterScanWriters();
    acquire_ = std::make_unique<GQPanelTwainAcquire>(this);
    // The lookup can answer null; the application then identifies itself with an empty name.
    const char* appName = platform::LoadResourceString(quelvarstrings::kAppName);
    acquire_->Initialise(this, appName ? appName : "");
    TwainEnumerateSources(names_);
    // Entry 0 is a prompt and not a source, which is why OnSourceChanged takes an index of 0 or
    // less as no choice.
    sources_->addItem(platform::ResourceText(quelvarstrings::kSelectSource));
    for (const std::string& name : names_)
        sources_->addItem(QString::fromStdString(name));
    sources_->setCurrentIndex(0);
    formats_->setEnabled(false);
    scan_->setEnabled(false);
    OnSourceChanged();
    // Connected only after the list is filled: adding the first entry already changes the index,
    // and the slot would run in the middle of construction.
    connect(sources_, &QComboBox::currentIndexChanged, this, &CTWAINPanelDlg::OnSourceChanged);
}

CTWAINPanelDlg::~CTWAINPanelDlg()
{
    // After reject() acquire_ is null and TWAIN is shut down already; this serves a panel
    // destroyed without passing through it.
    if (acquire_)
        TwainShutdown();
}

void CTWAINPanelDlg::Lock()
{
    sources_->setEnabled(false);
    scan_->setEnabled(false);
    cancel_->setEnabled(false);
    busy_ = true;
}

// Enables Scan without looking at the source list. That holds because the panel is locked only
// with a real source chosen: OnSourceChanged returns before Lock() for the prompt.
void CTWAINPanelDlg::Unlock()
{
    sources_->setEnabled(true);
    scan_->setEnabled(true);
    cancel_->setEnabled(true);
    busy_ = false;
}

void CTWAINPanelDlg::OnSourceChanged()
{
    if (sources_->currentIndex() <= 0) {
        formats_->setEnabled(false);
        scan_->setEnabled(false);
        return;
    }
    formats_->setEnabled(true);
    scan_->setEnabled(false);
    TwainSelectSourceByName(sources_->currentText().toStdString());
    WaitCursor wait;
    Lock();
    formats_->clear();
    int16_t count = 0;
    // QueryFileFormats can write one code for each of the four formats it tries, so this array has
    // to grow with that table.
    int16_t codes[4] {};
    // The outer loop keeps the order of the codes, and a code without a text is left out. A source
    // that accepts BMP and JPEG answers JPEG, BMP, and the box lists them that way.
    if (acquire_->QueryFileFormats(&count, codes))
        for (int i = 0; i < count; ++i)
            for (const FormatText& f : kFormatTexts)
                if (f.code == codes[i])
                    formats_->addItem(platform::ResourceText(f.text), int(f.code));
    // Without file transfers the picture comes by memory and is stored as JPEG.
    if (formats_->count() == 0)
        formats_->addItem(platform::ResourceText(quelvarstrings::kJpegChoice), int(GQTwainAcquire::kFormatJpeg));
    formats_->setCurrentIndex(0);
    StartTimer();
}

void CTWAINPanelDlg::OnScan()
{
    const std::string source = sources_->currentText().toStdString();
    // The code travels as the entry's item data, so it does not depend on the entry's position or
    // text.
    const int16_t code = int16_t(formats_->currentData().toInt());
    WaitCursor wait;
    Lock();
    TwainSelectSourceByName(source);
    // File mode is only a wish: Acquire turns to memory transfer when the source offers no usable
    // file format.
    acquire_->SetFileMode(true);
    acquire_->SetPreferredFormat(code);
    // The answer is not needed here: a failed start has closed the manager, and the check in
    // StartTimer then unlocks the panel.
    acquire_->Acquire(true);
    StartTimer();
}

void CTWAINPanelDlg::StartTimer()
{
    // The format query has closed the manager before this, and a failed
    // acquisition too: the panel need not stay locked until the first tick.
    timer_.start();
    OnTimer();
}

void CTWAINPanelDlg::OnTimer()
{
    // busy_ keeps a call from event() on an idle panel from enabling Scan while the prompt is
    // selected. With the manager still open the timer runs on and asks again.
    if (!TwainIsSourceManagerOpen() && busy_) {
        Unlock();
        timer_.stop();
    }
}

bool CTWAINPanelDlg::event(QEvent* e)
{
    // Qt delivers events during construction and after reject() too, when acquire_ is null. An
    // event the source takes does not reach QDialog.
    if (acquire_ && GQTwainAcquire::FilterMessage(e, this)) {
        // The source's message may have ended the acquisition: unlock now
        // rather than at the next tick.
        OnTimer();
        return true;
    }
    return QDialog::event(e);
}

// Qt brings Escape and the window's close button here as well, so this one test covers them along
// with Cancel.
void CTWAINPanelDlg::reject()
{
    // Not while a source is under way: its dialog and transfers need the panel.
    if (TwainIsSourceManagerOpen())
        return;
    TwainShutdown();
    acquire_.reset();
    QDialog::reject();
}

int RunTwainPanel(QWidget* parent)
{
    CTWAINPanelDlg panel(parent);
    return panel.exec();
}
