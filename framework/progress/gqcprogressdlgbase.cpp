/*
 * Blocks the owner window while the dialog lives and keeps the rest of the program responsive by
 * running events on demand. Creation disables the owner, and a failed build or the destructor
 * enables it again.
 */
#include "gqcprogressdlgbase.h"

#include "platform/docview/application.h"
#include "platform/docview/mainframe.h"

#include <QApplication>

GQCProgressDlgBase::GQCProgressDlgBase() = default;

GQCProgressDlgBase::~GQCProgressDlgBase() { ReenableOwner(); }

bool GQCProgressDlgBase::CreateFromTemplate(unsigned templateId, QWidget* owner)
{
    if (!owner)
        if (platform::Application* app = platform::Application::Instance())
            owner = app->GetMainFrame();
    owner_ = owner;
    // An owner that was already disabled is not marked, so it stays disabled afterwards.
    if (owner && owner->isEnabled()) {
        owner->setEnabled(false);
        ownerDisabled_ = true;
    }
    // A window of its own: the owner's disabling does not reach it.
    setParent(owner, Qt::Dialog);
    if (!BuildControls(templateId)) {
        ReenableOwner();
        return false;
    }
    return true;
}

void GQCProgressDlgBase::ReenableOwner()
{
    // owner_ is a QPointer and turns null if the owner is destroyed first.
    if (ownerDisabled_ && owner_)
        owner_->setEnabled(true);
    ownerDisabled_ = false;
}

void GQCProgressDlgBase::PumpMessages() { QApplication::processEvents(QEventLoop::AllEvents); }

bool GQCProgressDlgBase::IsCancelled()
{
    // Pending events run first, so a Cancel click still in the queue counts in this call.
    PumpMessages();
    return cancelRequested_;
}
