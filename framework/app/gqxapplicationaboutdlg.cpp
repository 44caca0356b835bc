/*
 * Builds a modal-style box from resource strings: each text goes through Text, which turns a
 * missing string into an empty one, so the dialog still opens without it.
 */
#include "gqxapplicationaboutdlg.h"

#include "platform/docview/application.h"
#include "platform/resourcetables/resourcestrings.h"

#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

namespace {
QString Text(unsigned id)
{
    const char* text = platform::LoadResourceString(id);
    return QString::fromUtf8(text ? text : "");
}
} // namespace

GQXApplicationAboutDlg::GQXApplicationAboutDlg(QWidget* parent) : QDialog(parent)
{
    // A dialog's caption is the string of its id; its controls' texts are dialog id x 100 + control id.
    setWindowTitle(Text(kDialogId));
    auto* layout = new QVBoxLayout(this);
    auto* name = new QLabel(Text(platform::Application::kAppNameString), this);
    QFont bold = name->font();
    bold.setBold(true);
    name->setFont(bold);
    layout->addWidget(name);
    // The body counts as control 0, so its string is 106 x 100 = 10600, and the button's is 10601.
    // Plain text keeps Qt from reading markup in it.
    auto* body = new QLabel(Text(kDialogId * 100), this);
    body->setTextFormat(Qt::PlainText);
    layout->addWidget(body);
    auto* ok = new QPushButton(Text(kDialogId * 100 + kOkControl), this);
    ok->setDefault(true);
    connect(ok, &QPushButton::clicked, this, &QDialog::accept);
    layout->addWidget(ok, 0, Qt::AlignRight);
}
