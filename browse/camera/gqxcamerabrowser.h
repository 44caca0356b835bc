#pragma once
// What the camera browse frame shows: the camera tree on the left and the
// camera sheet (thumbnails or details) on the right. The tree's chosen
// folder opens in the sheet; Start asks the tree for the first folder,
// which connects to the camera.
#include <QSplitter>

#include <memory>

class GQXCamView;
class GQXCameraTreeDoc;
class GQXQuelvarCameraContactSheet;
class GQXQuelvarCameraContactSheetDocument;

class GQXCameraBrowser : public QSplitter {
public:
    explicit GQXCameraBrowser(QWidget* parent = nullptr);
    ~GQXCameraBrowser() override;

    // Asks the tree for the first folder (an empty text, which connects).
    void Start();

    GQXCamView* Tree() const { return tree_; }
    GQXCameraTreeDoc* TreeDocument() const { return treeDocument_.get(); }
    GQXQuelvarCameraContactSheet* Sheet() const { return sheet_; }
    GQXQuelvarCameraContactSheetDocument* SheetDocument() const { return document_; }

private:
    std::unique_ptr<GQXCameraTreeDoc> treeDocument_;
    GQXCamView* tree_ = nullptr;
    GQXQuelvarCameraContactSheet* sheet_ = nullptr;
    GQXQuelvarCameraContactSheetDocument* document_ = nullptr;
};
