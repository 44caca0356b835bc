// sendwell_upload --register LIBRARY
//   registers LIBRARY (libsendwell.so) in the settings store, as installing
//   the control does once.
// sendwell_upload FILE HOST E-MAIL
//   creates the registered control by class id and uploads FILE through
//   Invoke(UploadFile); prints the seconds UploadFile took (authorisation,
//   transfer and marker), then the seconds from main to the QApplication made
//   and to the control created, then the wall-clock times (seconds since the
//   epoch) at which main began and UploadFile returned, so that the caller
//   can tell start-up and exit from the rest.
// sendwell_upload --cipher MEGABYTES
//   prints the MB/s of enciphering that many mebibytes in 64 KiB pieces, by the
//   wall clock and by processor time.
// sendwell_upload --window-floor
//   the least a Qt program that shows a window pays, with no control and no
//   transfer: QApplication made, a small dialog like the upload window (a
//   label, a progress bar, a button) shown and painted once, and the exit.
#include "platform/control/loader.h"
#include "sendwell/authkeyrecord.h"
#include "sendwell/rc5keytable.h"

#include <QApplication>
#include <QDialog>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QVBoxLayout>

#include <chrono>
#include <ctime>
#include <cstdio>
#include <cstring>
#include <vector>

using namespace platform::control;

namespace {

double Seconds(std::chrono::steady_clock::duration d) { return std::chrono::duration<double>(d).count(); }

double WallSeconds()
{
    return std::chrono::duration<double>(std::chrono::system_clock::now().time_since_epoch()).count();
}

int Cipher(long megabytes)
{
    std::vector<uint8_t> record = AuthKeyRecord();
    CRC5KeyTable table;
    if (!table.Import(record.data(), record.size()))
        return 1;
    std::vector<uint8_t> piece(64 * 1024, 0x5A);
    long pieces = megabytes * 16;
    auto start = std::chrono::steady_clock::now();
    std::clock_t cpuStart = std::clock();
    for (long i = 0; i < pieces; ++i)
        table.Encrypt(piece.data(), piece.size() / 8);
    double s = Seconds(std::chrono::steady_clock::now() - start);
    // Processor time as well: on a busy machine the wall clock says more about the neighbours.
    double cpu = static_cast<double>(std::clock() - cpuStart) / CLOCKS_PER_SEC;
    double mb = megabytes * 1048576.0 / 1e6;
    std::printf("%.1f MB/s of wall time, %.1f MB/s of processor time (%ld MiB; first byte %u)\n", mb / s, mb / cpu,
                megabytes, piece[0]);
    return 0;
}

int WindowFloor(int argc, char** argv)
{
    QApplication app(argc, argv);
    QDialog dialog;
    auto* layout = new QVBoxLayout(&dialog);
    layout->addWidget(new QLabel("Uploading the file...", &dialog));
    auto* bar = new QProgressBar(&dialog);
    bar->setValue(50);
    layout->addWidget(bar);
    layout->addWidget(new QPushButton("Cancel", &dialog));
    dialog.show();
    QApplication::processEvents();
    // Painted now, whatever the platform's events did.
    dialog.repaint();
    return 0;
}

} // namespace

int main(int argc, char** argv)
{
    if (argc == 3 && std::strcmp(argv[1], "--cipher") == 0)
        return Cipher(std::atol(argv[2]));
    if (argc == 2 && std::strcmp(argv[1], "--window-floor") == 0)
        return WindowFloor(argc, argv);
    if (argc == 3 && std::strcmp(argv[1], "--register") == 0) {
        HResult registered = kFalse;
        if (CallRegistrationEntry(argv[2], "DllRegisterServer", registered) != kOk || registered != kOk) {
            std::fprintf(stderr, "cannot register %s\n", argv[2]);
            return 1;
        }
        return 0;
    }
    if (argc != 4) {
        std::fprintf(
            stderr,
            "usage: sendwell_upload --register LIBRARY | FILE HOST E-MAIL | --cipher MEGABYTES | --window-floor\n");
        return 2;
    }
    const double wallBegun = WallSeconds();
    const auto begun = std::chrono::steady_clock::now();
    QApplication app(argc, argv);
    const auto started = std::chrono::steady_clock::now();
    std::unique_ptr<Control> control;
    if (CreateControl("{F553BB33-EE48-11D0-828E-0000C0166779}", control) != kOk)
        return 1;
    std::vector<Value> args = {Value::Text(argv[1]), Value::Text(argv[2]), Value::Text(argv[3])};
    Value ok;
    auto start = std::chrono::steady_clock::now();
    if (control->Invoke(3, InvokeKind::Method, args, &ok) != kOk || ok != Value::Bool(true)) {
        Value error;
        control->Invoke(1, InvokeKind::Get, {}, &error);
        std::fprintf(stderr, "UploadFile failed: %s\n", error.Kind() == ValueKind::Text ? error.AsText().c_str() : "?");
        return 1;
    }
    const auto returned = std::chrono::steady_clock::now();
    std::printf("%.3f %.3f %.3f %.6f %.6f\n", Seconds(returned - start), Seconds(started - begun),
                Seconds(start - begun), wallBegun, WallSeconds());
    return 0;
}
