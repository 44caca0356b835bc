#pragma once
// The "General Preferences" page: whether pictures downloaded from the camera
// into the order are backed up, and whether the getting-started window shows
// at start-up.
#include <QWidget>

class GQXQuelvarConfig;
class QCheckBox;

class QuelvarPrefsGeneral : public QWidget {
public:
    static constexpr unsigned kTemplateId = 1253;
    static constexpr int kBackupId = 8617;
    static constexpr int kGettingStartedId = 1254;

    QuelvarPrefsGeneral(GQXQuelvarConfig& config, QWidget* parent = nullptr);
    void SaveToConfig();

private:
    GQXQuelvarConfig& config_;
    QCheckBox* backup_;
    QCheckBox* gettingStarted_;
};
