#include "view.h"

#include "childframe.h"
#include "document.h"

#include <QPainter>

namespace platform {

View::View(QWidget* parent) : QAbstractScrollArea(parent) {}

View::~View()
{
    if (ChildFrame* f = GetParentFrame())
        f->ViewDestroyed(this);
    if (document_)
        document_->RemoveView(this);
}

ChildFrame* View::GetParentFrame() const
{
    for (QWidget* w = parentWidget(); w; w = w->parentWidget())
        if (auto* f = dynamic_cast<ChildFrame*>(w))
            return f;
    return nullptr;
}

void View::OnUpdate(View*, long, void*) { viewport()->update(); }

bool View::OnCmdMsg(unsigned id, CommandPhase phase, CommandUpdate* update)
{
    if (HandleOwn(id, phase, update))
        return true;
    return document_ && document_->OnCmdMsg(id, phase, update);
}

void View::paintEvent(QPaintEvent*)
{
    QPainter painter(viewport());
    OnDraw(painter);
}

} // namespace platform
