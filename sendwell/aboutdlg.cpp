/*
 * Builds the whole About box in its constructor: the icon and version text side by side, with the
 * button row beneath. The texts come from SendwellString, and the button box's accepted signal
 * closes the dialog through QDialog::accept.
 */
#include "aboutdlg.h"

#include "sendwellicon.h"
#include "sendwelltexts.h"

#include "resources/sendwellstrings.h"

#include <QDialogButtonBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

CSendwellAboutDlg::CSendwellAboutDlg(QWidget* parent) : QDialog(parent)
{
    setWindowTitle(QString::fromStdString(SendwellString(sendwellstrings::kAboutTitle)));
    auto* icon = new QLabel(this);
    icon->setPixmap(SendwellIcon(32));
    auto* name = new QLabel(QString::fromStdString(SendwellString(sendwellstrings::kAboutProductVersion)), this);
    name->setObjectName("version");
    auto* buttons = new QDialogButtonBox(this);
    QPushButton* ok = buttons->addButton(QString::fromStdString(SendwellString(sendwellstrings::kAboutOk)), QDialogButtonBox::AcceptRole);
    ok->setObjectName("ok");
    ok->setDefault(true);
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    auto* row = new QHBoxLayout;
    row->addWidget(icon, 0, Qt::AlignTop);
    row->addSpacing(12);
    row->addWidget(name, 1, Qt::AlignVCenter);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(row);
    layout->addWidget(buttons);
    // Comes last, since the size hint counts the widgets only once the layout holds them; the user
    // can't resize the box afterwards.
    setFixedSize(sizeHint());
}
