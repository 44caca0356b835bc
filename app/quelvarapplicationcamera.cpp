// The camera half of Quelvar's application object: the camera control made
// for the chosen camera type, the camera browser and its command.
#include "quelvarapplication.h"

#include "gqxquelvarappframewindow.h"
#include "gqxquelvarcamerabrowseframe.h"
#include "gqxquelvardiskbrowseframe.h"

#include "browse/camera/gqxcameractrl.h"
#include "platform/docview/commandupdate.h"
#include "platform/ui/messagebox.h"
#include "resources/quelvarstrings.h"

#include <QMdiArea>

namespace {

// The camera type that names TWAIN rather than a camera control.
constexpr int kTwainCamera = 3;

} // namespace

void QuelvarApplication::RegisterCameraCommands()
{
    OnCommand(kCmdCameraBrowser, [this] { OnCameraBrowser(); });
    OnUpdateCommand(kCmdCameraBrowser, [this](platform::CommandUpdate& update) {
        update.Enable(true);
        update.SetCheck(cameraFrame_ && cameraFrame_->isVisible() ? 1 : 0);
    });
}

bool QuelvarApplication::CreateCameraControl()
{
    DestroyCameraControl();
    const std::optional<platform::control::ClassId> classId =
        CameraClassIdForType(config_ ? config_->GetInstalledCameraOcx() : 0);
    if (!classId)
        return true;
    auto proxy = std::make_unique<GQXCameraProxy>(*classId);
    if (!proxy->Create()) {
        platform::ShowMessage(quelvarstrings::kCameraControlMissing, {}, platform::MessageButtons::Ok);
        return false;
    }
    cameraProxy_ = std::move(proxy);
    return true;
}

void QuelvarApplication::DestroyCameraControl()
{
    if (cameraProxy_)
        cameraProxy_->UnLockDevice();
    cameraProxy_.reset();
}

GQXCameraCtrl* QuelvarApplication::GetCameraProxy() const { return cameraProxy_.get(); }

GQXContactSheetDocument* QuelvarApplication::GetCameraBrowserDocument() const
{
    return cameraFrame_ ? cameraFrame_->Document() : nullptr;
}

void QuelvarApplication::OnCameraBrowser()
{
    auto cameraType = [this] { return config_ ? config_->GetInstalledCameraOcx() : 0; };
    if (cameraType() == 0) {
        platform::ShowMessage(quelvarstrings::kNoCameraConfigured, {}, platform::MessageButtons::Ok);
        preferencesOnCameraPage_ = true;
        OnPreferences(true);
    }
    const int type = cameraType();
    if (type == 0)
        return;
    if (type == kTwainCamera) {
        OnTwainAcquire();
        return;
    }
    platform::MainFrame* main = GetMainFrame();
    if (!main)
        return;
    if (!cameraFrame_) {
        cameraFrame_ = new GQXQuelvarCameraBrowseFrame;
        main->AddChildFrame(cameraFrame_);
        cameraFrame_->showMaximized();
        cameraFrame_->Start();
    }
    cameraFrame_->showMaximized();
    main->MdiArea()->setActiveSubWindow(cameraFrame_);
    // Only now: activating a window shows again the one it takes over from.
    if (diskFrame_)
        diskFrame_->hide();
    // The area keeps the size a window came up with when it takes over a maximised one: fill it.
    cameraFrame_->setGeometry(main->MdiArea()->viewport()->rect());
}
