#pragma once
// The "Upload" page: when orders are sent (at once or at a daily time) and
// how the connection is made (manually, dialling when no network is there,
// or always dialling one phone-book entry with its user name and password).
// Without dial-up, or with an empty phone book, only the manual way is left.
#include <QWidget>

#include <string>
#include <vector>

class GQXQuelvarConfig;
class QButtonGroup;
class QComboBox;
class QLineEdit;
class QTimeEdit;

class QuelvarPrefsConnection : public QWidget {
public:
    static constexpr unsigned kTemplateId = 1254;
    static constexpr int kImmediatelyId = 1163;
    static constexpr int kAtTimeId = 2114;
    static constexpr int kTimeId = 2115;
    static constexpr int kManualId = 2118;
    static constexpr int kDialWhenNeededId = 2119;
    static constexpr int kAlwaysDialId = 2120;
    static constexpr int kConnectionLabelId = 2121;
    static constexpr int kConnectionId = 1802;
    static constexpr int kUserLabelId = 2125;
    static constexpr int kUserId = 1820;
    static constexpr int kPasswordLabelId = 2126;
    static constexpr int kPasswordId = 1821;

    QuelvarPrefsConnection(GQXQuelvarConfig& config, QWidget* parent = nullptr);

    // The checks of taking the page's values: a dialling mode needs a user
    // name and a password (messages 9700, 9701). False keeps the page open.
    bool CheckValues();
    // After OK: the chosen phone-book entry becomes the connection name.
    void OnOK();
    void SaveToConfig();

    static bool IsRasInstalled();
    // The phone book's entry names; none without dial-up or on an error.
    static std::vector<std::string> LoadRasEntries();

    // The hour and minute an "Upload Time" text stands for: "hh:mm", else 02:00.
    static void ParseUploadTime(const char* text, int& hour, int& minute);

private:
    void EnableConnection(bool enable);

    GQXQuelvarConfig& config_;
    std::vector<std::string> entries_;
    std::string connectionName_;
    QButtonGroup* sendMode_;
    QButtonGroup* dialMode_;
    QTimeEdit* time_;
    QComboBox* connection_;
    QLineEdit* user_;
    QLineEdit* password_;
};
