#pragma once
// The "User Preferences" sheet: the General, Camera and Upload pages under
// one OK and Cancel. The pages reach the settings only when the sheet ends
// with OK; Cancel changes nothing.
#include "quelvarprefscamera.h"

#include <QDialog>

class GQXQuelvarConfig;
class QTabWidget;
class QuelvarPrefsConnection;
class QuelvarPrefsGeneral;
class UploaderLink;

class QuelvarPreferences : public QDialog {
public:
    enum Page { kGeneralPage, kCameraPage, kUploadPage };

    QuelvarPreferences(GQXQuelvarConfig& config, Page first, QWidget* parent = nullptr);

    // Runs the sheet; on OK the pages store their values in the settings
    // (General, Camera, Upload) and true comes back.
    bool Run(const QuelvarPrefsCamera::CreateCameraControl& createControl);
    // OK keeps the sheet open, on the Upload page, while its values fail their checks.
    void accept() override;

    QTabWidget* Pages() const { return pages_; }
    QuelvarPrefsGeneral* General() const { return general_; }
    QuelvarPrefsCamera* Camera() const { return camera_; }
    QuelvarPrefsConnection* Connection() const { return connection_; }

private:
    QTabWidget* pages_;
    QuelvarPrefsGeneral* general_;
    QuelvarPrefsCamera* camera_;
    QuelvarPrefsConnection* connection_;
};

// The Preferences command: the sheet, opened on the Camera page when asked;
// after OK the upload values are written at once and Uplinker (link, may be
// null) is told. True on OK.
bool RunPreferences(GQXQuelvarConfig& config, bool onCameraPage, UploaderLink* link,
                    const QuelvarPrefsCamera::CreateCameraControl& createControl, QWidget* parent = nullptr);
