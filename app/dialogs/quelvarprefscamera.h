#pragma once
// The "Camera Configuration" page: the camera model and the serial port and
// speed it talks over. A model of another camera type makes the program
// create the camera control of that type.
#include <QWidget>

#include <functional>

class GQXQuelvarConfig;
class QComboBox;

class QuelvarPrefsCamera : public QWidget {
public:
    static constexpr unsigned kTemplateId = 1255;
    static constexpr int kPortId = 110;
    static constexpr int kSpeedId = 111;
    static constexpr int kModelId = 1802;
    // Camera types: no camera, the two camera controls, TWAIN instead of a control.
    static constexpr int kNoCamera = 0;
    static constexpr int kTwain = 3;

    // Creates the camera control of a camera type (none for kNoCamera and kTwain).
    using CreateCameraControl = std::function<void(int cameraType)>;

    QuelvarPrefsCamera(GQXQuelvarConfig& config, QWidget* parent = nullptr);
    // The camera type of the chosen model; -1 when no model is chosen.
    int GetCameraType() const;
    // The camera type of a model index; -1 outside the list.
    static int CameraTypeOfModel(int model);
    // Stores port, speed and model; a new camera type is stored and its
    // control created. Without a chosen model, model and type stay.
    void SaveToConfig(const CreateCameraControl& createControl);

private:
    GQXQuelvarConfig& config_;
    QComboBox* port_;
    QComboBox* speed_;
    QComboBox* model_;
};
