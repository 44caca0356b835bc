#pragma once
// The system clipboard as the programs exchange pictures through it: a
// picture is a packed DIB (40-byte header, colour table, bottom-up rows).
//
// What this program offers is seen by others as "image/bmp" (a 14-byte BMP
// file header in front of the packed DIB, byte for byte) and as "image/png"
// made from the same DIB. An offer made "on request" renders nothing until
// some program asks for the data; the first request renders, later ones
// (Qt asks again for every paste) reuse those bytes.
//
// Reading takes "image/bmp" without its file header, or else any picture
// that Qt reads (a browser's "image/png", ...) converted to a 24-bit DIB;
// Qt may then decode pictures as large as memory allows, not only 128 MB.
//
// Needs a QGuiApplication; user-interface thread only.
#include "memory.h"

#include <QObject>
#include <QPointer>

#include <functional>

class QMimeData;

namespace platform {

class Clipboard : public QObject {
    Q_OBJECT
public:
    // Makes the packed DIB when it is first asked for; the caller takes the
    // block over. Null when it cannot (the requester then gets no data).
    using DibRenderer = std::function<BlockHandle()>;

    // The one clipboard of the running application (made on first use,
    // destroyed with the application).
    static Clipboard& Instance();

    // Puts a copy of the packed DIB on the clipboard now; the block stays the
    // caller's. False when the block holds no DIB header or memory runs out.
    bool OfferDib(BlockHandle dib);
    // Puts a picture on the clipboard that renderer makes at the first request.
    bool OfferDibOnRequest(DibRenderer renderer);

    // Whether the clipboard holds a picture this class can read.
    bool HasDib() const;
    // Why ReadDib gave no picture.
    enum class ReadFailure { None, NoPicture, Damaged, TooLarge };
    // A new block, owned by the caller, with the clipboard's picture as a
    // packed DIB; null when there is none, it cannot be decoded, it is larger
    // than memory allows (refused before it is decoded) or memory runs out,
    // and failure (when given) says which. The clipboard is left as it was.
    BlockHandle ReadDib(ReadFailure* failure = nullptr) const;

    // Whether the clipboard still holds the last offer of this program.
    bool OwnsData() const;
    // Empties the system clipboard.
    void Empty();

signals:
    // The last offer is no longer on the clipboard because someone else
    // (another program, or code that went round this class) replaced it.
    // Not emitted for Empty or for a new offer made through this class.
    void DataLost();

private:
    explicit Clipboard(QObject* parent);
    void Offer(QMimeData* data);
    void OnChanged();

    QPointer<QMimeData> offered_; // null also once the clipboard deleted it
    bool holding_ = false;        // an offer is out and has not been replaced
    bool replacing_ = false;      // this class is changing the clipboard
};

} // namespace platform
