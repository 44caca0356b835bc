#pragma once
// Rewriting a document file's user comment in place, over the bytes it was
// read from, without moving anything else in the file.
class GQXDocumentFile;

// Writes the user comment (0x169286) over its stored location: never longer
// than the stored bytes, padded with blanks, behind 8 zero bytes (an
// undefined character code) when characterCode is set and there is room.
// Nothing happens without a stored location or a file object.
void RewriteStoredComment(GQXDocumentFile& document, bool characterCode);
