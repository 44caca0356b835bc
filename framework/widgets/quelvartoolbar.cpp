/*
 * Builds the bar in two steps. The constructor makes a button for each kButtons row and keeps it
 * at the same index in buttons_, which the other methods rely on to pair them. SubclassButtons
 * adds pictures and tips afterwards.
 */
#include "quelvartoolbar.h"

#include "gqtransbitmapbutton.h"

#include "platform/resourcetables/resourcestrings.h"

#include <QHBoxLayout>

QuelvarToolBar::QuelvarToolBar(QWidget* parent) : QWidget(parent)
{
    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(2, 2, 2, 2);
    layout->setSpacing(2);
    for (std::size_t i = 0; i < kButtons.size(); ++i) {
        auto* button = new GQTransBitmapButton(this);
        const unsigned command = kButtons[i].command;
        button->setProperty("command", command);
        // handler_ is looked up at the click, so it may be set or replaced after the buttons
        // exist.
        connect(button, &QAbstractButton::clicked, this, [this, command] {
            if (handler_)
                handler_(command);
        });
        layout->addWidget(button);
        buttons_[i] = button;
    }
    layout->addStretch();
}

// The buttons are children of the bar; they go, last first, with it.
QuelvarToolBar::~QuelvarToolBar()
{
    for (auto it = buttons_.rbegin(); it != buttons_.rend(); ++it)
        delete *it;
}

void QuelvarToolBar::SubclassButtons()
{
    for (std::size_t i = 0; i < kButtons.size(); ++i) {
        GQTransBitmapButton* button = buttons_[i];
        button->LoadBitmaps(kButtons[i].up, 0, 0, kButtons[i].disabled);
        const QString text = QString::fromUtf8(platform::LoadResourceString(kButtons[i].command));
        // "Opens a file\nOpen" gives the status tip "Opens a file" and the tool tip "Open".
        // Without a break the index is -1, and left(-1) returns the whole text, so both tips are
        // the same.
        const qsizetype lineBreak = text.indexOf(QLatin1Char('\n'));
        button->setStatusTip(text.left(lineBreak));
        button->setToolTip(lineBreak < 0 ? text : text.mid(lineBreak + 1));
    }
}

GQTransBitmapButton* QuelvarToolBar::Button(unsigned command) const
{
    for (std::size_t i = 0; i < kButtons.size(); ++i)
        if (kButtons[i].command == command)
            return buttons_[i];
    return nullptr;
}
