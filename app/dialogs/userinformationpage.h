#pragma once
// What the pages of the user-information wizard share: they load the
// settings the first time they show, empty themselves for "Clear Form", and
// store their values when the wizard is finished.
#include <QWizardPage>

class GQXQuelvarConfig;
class QGridLayout;

class UserInformationPage : public QWizardPage {
public:
    UserInformationPage(GQXQuelvarConfig& config, const char* title);

    virtual void ClearForm() = 0;
    virtual void SaveToConfig() = 0;

    void initializePage() override;
    // Going back keeps what was typed.
    void cleanupPage() override {}

protected:
    // Fills the controls from the settings, once.
    virtual void LoadFromConfig() = 0;
    // A row of explanation under the fields.
    void AddNote(QGridLayout* grid, const char* text);

    GQXQuelvarConfig& config_;

private:
    bool loadOnce_ = true;
};
