/*
 * Turns scripted calls into an upload, a checksum or a dialog. IdOfName maps a member's name to
 * its dispatch id, and Invoke checks the kind of call and the arguments before it runs the member
 * and wraps the answer in a Value. UploadFile first tries the file, then does the work in a modal
 * dialog or, where the process has no widgets, directly. timeOut_ passes from the property into
 * the next upload, and lastError_ carries the text of a failed one back to the LastError property.
 */
#include "sendwellctrl.h"

#include "aboutdlg.h"
#include "crc32.h"
#include "sendwelltexts.h"
#include "uploaddlg.h"

#include "platform/control/dispatch.h"
#include "platform/files/fileio.h"
#include "resources/sendwellstrings.h"

#include <QApplication>
#include <QPainter>
#include <QWidget>

#include <algorithm>
#include <cerrno>

using namespace platform::control;
using namespace sendwellstrings;

namespace {

const MemberName kMembers[] = {
    {CSendwellCtrl::kLastError, "LastError"},       {CSendwellCtrl::kTimeOut, "TimeOut"},
    {CSendwellCtrl::kUploadFile, "UploadFile"},     {CSendwellCtrl::kCalculateCRC, "CalculateCRC"},
    {CSendwellCtrl::kCalculateCRC, "CaclulateCRC"}, {kDispIdAboutBox, "AboutBox"},
};

// Bytes of the system's error text kept in LastError; the path and the wording around it are not
// cut.
constexpr std::size_t kSystemTextLimit = 255;

class ControlWindow : public QWidget {
public:
    using QWidget::QWidget;

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter p(this);
        p.fillRect(rect(), Qt::white);
        // One less in width and height, since the outline of a w × h ellipse reaches pixel w: at a
        // width of 120 the right edge would fall on 120, outside the widget, instead of on 119.
        p.drawEllipse(rect().adjusted(0, 0, -1, -1));
    }
};

// False without an application object and also under a plain QCoreApplication, where making a
// QWidget would abort the process.
bool HasWidgets() { return qobject_cast<QApplication*>(QCoreApplication::instance()) != nullptr; }

} // namespace

HResult CSendwellCtrl::IdOfName(std::string_view name, DispId& id) const { return LookUpName(kMembers, name, id); }

HResult CSendwellCtrl::Invoke(DispId id, InvokeKind kind, std::span<Value> args, Value* result)
{
    Value answer;
    HResult r = kOk;
    switch (id) {
    case kLastError:
        if (kind == InvokeKind::Put)
            return kSetNotSupported;
        if (kind != InvokeKind::Get)
            return kMemberNotFound;
        if ((r = ExpectArguments(args, {})) != kOk)
            return r;
        answer = Value::Text(lastError_);
        break;
    case kTimeOut:
        if (kind == InvokeKind::Method)
            return kMemberNotFound;
        if (kind == InvokeKind::Get) {
            if ((r = ExpectArguments(args, {})) != kOk)
                return r;
            answer = Value::Long(timeOut_);
            break;
        }
        // Must come before args[0] is read, as the caller may have passed no value.
        if ((r = ExpectArguments(args, {ValueKind::Long})) != kOk)
            return r;
        timeOut_ = args[0].AsLong();
        modified_ = true;
        return kOk;
    case kUploadFile:
        if (kind != InvokeKind::Method)
            return kMemberNotFound;
        if ((r = ExpectArguments(args, {ValueKind::Text, ValueKind::Text, ValueKind::Text})) != kOk)
            return r;
        answer = Value::Bool(UploadFile(args[0].AsText(), args[1].AsText(), args[2].AsText()));
        break;
    case kCalculateCRC:
        if (kind != InvokeKind::Method)
            return kMemberNotFound;
        if ((r = ExpectArguments(args, {ValueKind::Text, ValueKind::Long})) != kOk)
            return r;
        answer = Value::Long(CalculateCRC(args[0].AsText(), args[1].AsLong()));
        break;
    case kDispIdAboutBox:
        if (kind != InvokeKind::Method)
            return kMemberNotFound;
        if ((r = ExpectArguments(args, {})) != kOk)
            return r;
        AboutBox();
        return kOk;
    default:
        return kMemberNotFound;
    }
    // A caller may pass no result pointer; the member has run all the same.
    if (result)
        *result = std::move(answer);
    return kOk;
}

bool CSendwellCtrl::UploadFile(const std::string& path, const std::string& host, const std::string& email)
{
    lastError_.clear();
    int fd = platform::OpenShared(path, platform::FileAccess::Read, false);
    if (fd < 0) {
        std::string reason = platform::OsErrorText(errno);
        reason.resize(std::min(reason.size(), kSystemTextLimit));
        lastError_ = SendwellFormat(kCantOpenForUploading, path, reason);
        return false;
    }
    // The open was only a trial, so that an unreadable file fails before the upload work begins;
    // that work is given the path, not this descriptor.
    platform::CloseFile(fd);
    if (!HasWidgets()) {
        // A container without windows: the same work, without its window.
        UploadObserver quiet;
        std::string error;
        bool ok = RunUploadWork({path, host, email, timeOut_}, quiet, error);
        lastError_ = ok ? std::string() : error;
        return ok;
    }
    CUploadDlg dialog(path, host, email, timeOut_, QApplication::activeWindow());
    if (dialog.exec() == QDialog::Accepted)
        return true;
    lastError_ = dialog.ErrorText();
    return false;
}

int32_t CSendwellCtrl::CalculateCRC(const std::string& text, int32_t count)
{
    if (count <= 0)
        return 0;
    // The text ends at its first NUL, as the caller's string did.
    std::size_t length = std::min(text.size(), text.find('\0'));
    // find gives npos, the largest size_t, when there is no NUL, so length is then the whole size.
    // count is above 0 here, so the cast cannot wrap: nine characters with a count of 100 give 9.
    std::size_t n = std::min(static_cast<std::size_t>(count), length);
    // CRCs from 0x80000000 up come out negative: 0xCBF43926 becomes -873187034.
    return static_cast<int32_t>(Crc32::Shared().Compute(text.data(), n));
}

void CSendwellCtrl::AboutBox()
{
    if (!HasWidgets())
        return;
    CSendwellAboutDlg dialog(QApplication::activeWindow());
    dialog.exec();
}

QWidget* CSendwellCtrl::CreateWindow(QWidget* parent) { return new ControlWindow(parent); }
