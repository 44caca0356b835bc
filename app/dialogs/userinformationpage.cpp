/*
 * Loads a page's controls on its first showing only and appends explanatory rows to its grid.
 */
#include "userinformationpage.h"

#include <QGridLayout>
#include <QLabel>

UserInformationPage::UserInformationPage(GQXQuelvarConfig& config, const char* title) : config_(config)
{
    setTitle(QString::fromLatin1(title));
}

void UserInformationPage::initializePage()
{
    if (!loadOnce_)
        return;
    // Cleared before loading, so a nested call returns at once.
    loadOnce_ = false;
    LoadFromConfig();
}

void UserInformationPage::AddNote(QGridLayout* grid, const char* text)
{
    auto* note = new QLabel(QString::fromLatin1(text));
    note->setWordWrap(true);
    grid->addWidget(note, grid->rowCount(), 0, 1, 4);
}
