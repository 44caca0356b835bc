#pragma once
// The status window: the engine's state, ready orders, next upload,
// connection and last error, refreshed once a second and by the engine during
// a session. Modeless; it deletes itself when closed and tells the application.
#include <QDialog>
#include <QTimer>

#include <array>
#include <ctime>
#include <string>

class CUploadEngine;
class CUplinkerApp;
class QLineEdit;
class QPushButton;

class CUploadStatusDlg : public QDialog {
public:
    // What the fields show, as read from the engine.
    struct Facts {
        int state = 0;
        int readyCount = 0;
        bool uploadDelay = false;
        std::time_t nextUpload = 0;
        int dialMode = 0;
        std::string connectionName;
        std::string lastError;
        bool retryPending = false; // a failed session set the next try

        static Facts Of(const CUploadEngine& engine);
    };
    // The texts of the five fields, in field order.
    static std::array<QString, 5> FieldTexts(const Facts& facts);

    static constexpr unsigned kDialogId = 1257;
    static constexpr int kRefreshTimerId = 0x19780520;
    static constexpr int kRefreshMs = 1000;
    // Fields and buttons.
    static constexpr unsigned kStatusField = 2127;
    static constexpr unsigned kOrdersReadyField = 2128;
    static constexpr unsigned kNextUploadField = 2129;
    static constexpr unsigned kConnectionField = 2130;
    static constexpr unsigned kLastErrorField = 2131;
    static constexpr unsigned kViewLogButton = 1139;
    static constexpr unsigned kCloseButton = 2;

    CUploadStatusDlg(CUploadEngine* engine, CUplinkerApp* app);
    ~CUploadStatusDlg() override;

    // Refills the five fields from the engine.
    void Update();
    // The refresh timer's tick.
    void OnRefreshTick() { Update(); }

    QString FieldText(unsigned field) const;
    QPushButton* ViewLogButton() const { return viewLog_; }
    QPushButton* CloseButton() const { return close_; }
    bool RefreshRunning() const { return refresh_.isActive(); }

protected:
    void reject() override;

private:
    QLineEdit* Field(unsigned field) const;

    QTimer refresh_;
    CUploadEngine* engine_;
    CUplinkerApp* app_;
    QLineEdit* fields_[5] = {};
    QPushButton* viewLog_ = nullptr;
    QPushButton* close_ = nullptr;
};
