#pragma once
// The data of a drag of camera pictures. The pictures are not read from the
// camera when the drag starts: only when the drop target asks for the file
// list are they downloaded and written, into the folder of the window under
// the pointer (a CameraDropPlace); anywhere else nothing is written and the
// list is empty. Failures are reported once; a cancelled drop removes what
// it wrote.
#include <QMimeData>

#include <functional>
#include <memory>
#include <string>
#include <vector>

class CameraDropPlace;
class GQXCameraDocFile;
class QWidget;

class CCameraDataSource : public QMimeData {
public:
    // Results of RenderFiles.
    static constexpr int kRendered = 0;
    static constexpr int kNothing = 1;
    static constexpr int kCancelled = 2;

    explicit CCameraDataSource(std::vector<GQXCameraDocFile*> items);

    // Downloads every item into place's folder; written gets the paths of
    // the files written. kRendered when at least one picture was written.
    virtual int RenderFiles(CameraDropPlace& place, std::vector<std::string>& written);
    // The path a picture of that name takes in the place's folder.
    virtual std::string MakeTargetName(const std::string& name, CameraDropPlace& place, const std::string& folder);

    QStringList formats() const override;
    bool hasFormat(const QString& type) const override;

    const std::vector<GQXCameraDocFile*>& Items() const { return items_; }

protected:
    QVariant retrieveData(const QString& type, QMetaType preferred) const override;
    // The place under the pointer now, or null.
    virtual CameraDropPlace* PlaceUnderPointer() const;

private:
    std::vector<GQXCameraDocFile*> items_;
    mutable bool rendered_ = false;
    mutable QList<QUrl> urls_;
};

class CQuelvarCameraDataSource : public CCameraDataSource {
public:
    using CCameraDataSource::CCameraDataSource;

    // The window under the pointer; tests replace it.
    static std::function<QWidget*()>& WidgetUnderPointer();
    // The drop place that widget (or a window around it) is; null when none.
    static CameraDropPlace* PlaceOf(QWidget* widget);

protected:
    CameraDropPlace* PlaceUnderPointer() const override;
};

// Runs a drag of camera pictures from source; the drop action.
Qt::DropAction RunCameraDrag(QWidget* source, std::vector<GQXCameraDocFile*> items);
// What runs the drag (the system's drag loop); tests replace it with a drop
// of their own. The runner owns the data.
using CameraDragRunner = std::function<Qt::DropAction(QWidget* source, std::unique_ptr<QMimeData> data)>;
CameraDragRunner& CameraDragLoop();
