#pragma once
// The camera browser's tree: one root item for the connected camera and its
// folders below. The tree is where the program connects to the camera (a
// Retry/Cancel box until it connects or the user gives up), labels the root
// with the camera's identifier, lists the folders and tells its document
// which folder is chosen, always after the click or key that chose it has
// been dealt with. Pictures can be dragged out of a folder; nothing can be
// dropped on the camera, since nothing would reach it.
#include <QPoint>
#include <QTreeWidget>

#include <string>

class GQXCameraCtrl;
class GQXCameraTreeDoc;

class GQXCamView : public QTreeWidget {
public:
    static constexpr unsigned kConnectingString = 34023;
    static constexpr int kStatusPane = 0;

    explicit GQXCamView(GQXCameraTreeDoc* document, QWidget* parent = nullptr);

    // Stores the folder asked for; the work follows once the current event is done.
    virtual void RequestFolder(const std::string& folder);
    // Builds the folders under the root again; true when wanted (empty: the
    // folder shown) was found and selected, and then requested.
    bool RefreshTree(std::string& wanted);

    QTreeWidgetItem* RootItem() const;
    // DCIM\100ABC for the folder 100ABC inside DCIM; the root's text takes no part.
    std::string GetItemFolderPath(const QTreeWidgetItem* item) const;
    // The item whose text or folder path is path, searching depth first from
    // first (null: the top level); null when none.
    QTreeWidgetItem* FindFolderItem(const std::string& path, QTreeWidgetItem* first = nullptr) const;
    const std::string& FolderText() const { return folderText_; }

protected:
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void keyReleaseEvent(QKeyEvent* event) override;

private:
    // The connection and the folder report, after the request.
    void OnDeferredInit();
    // Connects with the port and speed settings, asking to retry; true when connected.
    bool Connect(GQXCameraCtrl& camera);
    // Labels the root with the camera's identifier.
    void LabelRoot(GQXCameraCtrl& camera);
    // Fills the tree below parent with the camera's folders, depth first; false on a failure.
    bool AddFolders(GQXCameraCtrl& camera, QTreeWidgetItem* parent, const std::string* path);
    void StartDrag();

    GQXCameraTreeDoc* document_;
    std::string folderText_;
    // The folder last reported, which the camera sheet shows.
    std::string reported_;
    std::string rootLabel_;
    QTreeWidgetItem* pressedItem_ = nullptr;
    QPoint pressPoint_;
    bool dragArmed_ = false;
    bool dragging_ = false;
};
