/*
 * Plays sound files and beeps through the installed player, or through an aplay child process when
 * none is installed. The system player keeps its current process, which the next PlayFile ends
 * before starting another.
 */
#include "sound.h"

#include <QApplication>
#include <QProcess>

#include <memory>

namespace platform {

namespace {

// ALSA's player in a child process: it returns at once and stops when the next sound starts.
class AlsaPlayer final : public SoundPlayer {
public:
    bool PlayFile(const std::string& path) override
    {
        if (process_) {
            process_->kill();
            process_->waitForFinished(1000);
        }
        process_ = std::make_unique<QProcess>();
        process_->setProgram("aplay");
        // "--" ends the options, so a path beginning with '-' is still taken as a file.
        process_->setArguments({"-q", "--", QString::fromStdString(path)});
        process_->setStandardOutputFile(QProcess::nullDevice());
        process_->setStandardErrorFile(QProcess::nullDevice());
        process_->start();
        // Waits up to a second for the launch only; true does not mean that aplay could read the
        // file.
        return process_->waitForStarted(1000);
    }

    void Beep() override { QApplication::beep(); }

private:
    std::unique_ptr<QProcess> process_;
};

SoundPlayer* installed = nullptr;

SoundPlayer& SystemPlayer()
{
    static AlsaPlayer player;
    return player;
}

} // namespace

SoundPlayer* SetSoundPlayer(SoundPlayer* player)
{
    SoundPlayer* before = installed;
    installed = player;
    return before;
}

bool PlaySoundFile(const std::string& path)
{
    return (installed ? *installed : SystemPlayer()).PlayFile(path);
}

void MessageBeep() { (installed ? *installed : SystemPlayer()).Beep(); }

} // namespace platform
