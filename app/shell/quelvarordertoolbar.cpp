/*
 * Builds a row of buttons from the kButtons table and reports clicks by command number to a single
 * handler. The table and buttons_ share their order, which is how Button finds a button by its
 * command.
 */
#include "quelvarordertoolbar.h"

#include "framework/widgets/gqtransbitmapbutton.h"
#include "platform/resourcetables/resourcestrings.h"

#include <QHBoxLayout>

QuelvarOrderToolBar::QuelvarOrderToolBar(QWidget* parent) : QWidget(parent)
{
    setObjectName(QString::number(kResourceId));
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(2, 2, 2, 2);
    row->setSpacing(2);
    int i = 0;
    for (const ButtonResource& resource : kButtons) {
        auto* button = new GQTransBitmapButton(this);
        button->LoadBitmaps(resource.up, 0, 0, resource.disabled, resource.extra);
        const QString text = QString::fromUtf8(platform::LoadResourceString(resource.command));
        // With "Send\nSend the order" the break is at 4: the status tip is "Send", the tool tip
        // "Send the order". Without a break it is -1, for which left() returns the whole text, so
        // both tips are the same.
        const qsizetype lineBreak = text.indexOf(QLatin1Char('\n'));
        button->setStatusTip(text.left(lineBreak));
        button->setToolTip(lineBreak < 0 ? text : text.mid(lineBreak + 1));
        const unsigned command = resource.command;
        // The handler is looked up at the click, so it may be set or changed after the buttons are
        // made; without one a click does nothing.
        connect(button, &QAbstractButton::clicked, this, [this, command] {
            if (handler_)
                handler_(command);
        });
        row->addWidget(button);
        buttons_[i++] = button;
    }
    row->addStretch();
}

GQTransBitmapButton* QuelvarOrderToolBar::Button(unsigned command) const
{
    for (std::size_t i = 0; i < kButtons.size(); ++i)
        if (kButtons[i].command == command)
            return buttons_[i];
    return nullptr;
}
