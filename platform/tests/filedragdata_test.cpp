/*
 * Checks the round trip from paths to QMimeData and back, and which drags count as the program's
 * own. MakeFileDragData builds what DroppedPaths reads. A camera drag is believed only if the data
 * carries the mark and an OwnDrag for that same data is alive.
 */
#include "filedragdata.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QUrl>
#include <memory>

using namespace platform;

TEST(FileDragData, PathsGoOutAsFileUrlsAndComeBack)
{
    // Spaces, umlauts, '#' and '%' need escaping in a URL: a bare '#' would start a fragment and
    // cut the path short.
    const std::vector<std::string> paths{"/home/ann/IMG 1.JPG", "/home/ann/Bäume/#2%.jpg", "/home/ann/roll"};
    std::unique_ptr<QMimeData> data(MakeFileDragData(paths));
    EXPECT_TRUE(data->hasFormat("text/uri-list"));
    EXPECT_EQ(DroppedPaths(data.get()), paths);
    EXPECT_FALSE(HasCameraMark(data.get()));

    // What another program drops: only local files count.
    QMimeData other;
    other.setUrls({QUrl("https://example.com/a.jpg"), QUrl::fromLocalFile("/tmp/b.jpg")});
    EXPECT_EQ(DroppedPaths(&other), std::vector<std::string>{"/tmp/b.jpg"});
    QMimeData text;
    text.setText("/tmp/b.jpg");
    EXPECT_FALSE(OffersFiles(&text));
    EXPECT_TRUE(DroppedPaths(&text).empty());
    EXPECT_FALSE(OffersFiles(nullptr));
}

// The camera mark lets a drop delete what it names: only a drag of our own is believed.
TEST(FileDragData, TheCameraMarkIsTrustedOnlyInADragOfOurOwn)
{
    std::unique_ptr<QMimeData> ours(MakeFileDragData({"/cache/staging/PIC00001.JPG"}, true));
    QMimeData foreign;
    foreign.setUrls({QUrl::fromLocalFile("/home/ann/precious.jpg")});
    // With the same format set by hand, the mark alone cannot tell the two apart.
    foreign.setData(kCameraDownloadMimeType, "1");
    EXPECT_TRUE(HasCameraMark(ours.get()));
    EXPECT_TRUE(HasCameraMark(&foreign));
    EXPECT_FALSE(IsOwnCameraDrag(ours.get())) << "no drag is running";
    {
        OwnDrag drag(ours.get());
        EXPECT_TRUE(IsOwnCameraDrag(ours.get()));
        EXPECT_FALSE(IsOwnCameraDrag(&foreign));
        std::unique_ptr<QMimeData> plain(MakeFileDragData({"/a.jpg"}));
        {
            // A nested OwnDrag takes over for its scope, and ours must be current again once it
            // ends.
            OwnDrag inner(plain.get());
            EXPECT_TRUE(IsOwnDrag(plain.get()));
            EXPECT_FALSE(IsOwnCameraDrag(plain.get())) << "ours, but no camera pictures";
        }
        EXPECT_TRUE(IsOwnDrag(ours.get()));
    }
    EXPECT_FALSE(IsOwnDrag(ours.get())) << "the drag has ended";
}
