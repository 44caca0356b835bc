/*
 * Defines what the application, the manager and a source exchange through DSM_Entry. The record
 * travels as an untyped pointer, so the data type code alone tells the receiver what to cast it
 * to, and the caller must pair the two correctly. A session opens the manager, then a source,
 * addresses triplets to that source, and closes in reverse order. Capability values travel
 * separately, in a memory block that TW_CAPABILITY refers to.
 */
#pragma once
// The scanner interface as the program speaks it: one entry point taking a
// triplet (data group, data type, message) and a record, and the records and
// numbers of version 1.8 of that protocol that the program sends. Records
// keep the protocol's layout (two-byte packing), so the identity is 156 bytes.
#include "platform/system/memory.h"

#include <cstdint>

using TW_UINT8 = uint8_t;
using TW_INT16 = int16_t;
using TW_UINT16 = uint16_t;
using TW_INT32 = int32_t;
using TW_UINT32 = uint32_t;
using TW_BOOL = uint16_t;
using TW_MEMREF = void*;
// A window: the QWidget that owns the source's dialog and receives its posted events.
using TW_HANDLE = void*;
using TW_STR32 = char[34];
using TW_STR255 = char[256];

#pragma pack(push, 2)
// Fixed point: the value is Whole + Frac / 65536. 1.5 is Whole 1, Frac 32768; -0.5 is Whole -1,
// Frac 32768.
struct TW_FIX32 {
    TW_INT16 Whole;
    TW_UINT16 Frac;
};
struct TW_VERSION {
    TW_UINT16 MajorNum;
    TW_UINT16 MinorNum;
    TW_UINT16 Language;
    TW_UINT16 Country;
    TW_STR32 Info;
};
// 4 + 42 + 2 + 2 + 4 + 3 * 34 = 156 bytes; default packing would add padding before
// SupportedGroups, which sits at offset 50.
struct TW_IDENTITY {
    // Given by the manager as list position plus one; 0 when opening means look up by ProductName.
    TW_UINT32 Id;
    TW_VERSION Version;
    TW_UINT16 ProtocolMajor;
    TW_UINT16 ProtocolMinor;
    TW_UINT32 SupportedGroups;
    TW_STR32 Manufacturer;
    TW_STR32 ProductFamily;
    TW_STR32 ProductName;
};
// The size of records holding a pointer, like this one, depends on the platform's pointer width.
struct TW_USERINTERFACE {
    TW_BOOL ShowUI;
    TW_BOOL ModalUI;
    TW_HANDLE hParent;
};
// pEvent: the QEvent under way.
struct TW_EVENT {
    TW_MEMREF pEvent;
    TW_UINT16 TWMessage;
};
struct TW_CAPABILITY {
    TW_UINT16 Cap;
    // One of the TWON_ values; it must be checked before the block is cast to a container record.
    TW_UINT16 ConType;
    platform::BlockHandle hContainer;
};
// Item sits at offset 2, unaligned for 32 bits, and holds smaller types too.
struct TW_ONEVALUE {
    TW_UINT16 ItemType;
    TW_UINT32 Item;
};
// A header of 14 bytes followed by NumItems items, whose width depends on ItemType; ItemList[1]
// only marks where they start. Three TW_UINT16 items need 14 + 6 = 20 bytes, so the block must be
// sized by hand. Both indexes count from 0.
struct TW_ENUMERATION {
    TW_UINT16 ItemType;
    TW_UINT32 NumItems;
    TW_UINT32 CurrentIndex;
    TW_UINT32 DefaultIndex;
    TW_UINT8 ItemList[1];
};
// Stands for the values from MinValue to MaxValue in steps of StepSize, without listing them.
struct TW_RANGE {
    TW_UINT16 ItemType;
    TW_UINT32 MinValue;
    TW_UINT32 MaxValue;
    TW_UINT32 StepSize;
    TW_UINT32 DefaultValue;
    TW_UINT32 CurrentValue;
};
struct TW_IMAGEINFO {
    TW_FIX32 XResolution;
    TW_FIX32 YResolution;
    TW_INT32 ImageWidth;
    TW_INT32 ImageLength;
    TW_INT16 SamplesPerPixel;
    TW_INT16 BitsPerSample[8];
    // The total over all samples: three samples of 8 bits make 24.
    TW_INT16 BitsPerPixel;
    TW_BOOL Planar;
    TW_INT16 PixelType;
    TW_UINT16 Compression;
};
// Sizes in bytes; the application picks a strip buffer between the minimum and the maximum.
struct TW_SETUPMEMXFER {
    TW_UINT32 MinBufSize;
    TW_UINT32 MaxBufSize;
    TW_UINT32 Preferred;
};
struct TW_MEMORY {
    // TWMF_ bits: who owns the memory, and whether TheMem is a pointer.
    TW_UINT32 Flags;
    TW_UINT32 Length;
    TW_MEMREF TheMem;
};
// Describes one strip of the picture. Step from row to row by BytesPerRow, not by Columns, since
// rows may carry padding.
struct TW_IMAGEMEMXFER {
    TW_UINT16 Compression;
    TW_UINT32 BytesPerRow;
    TW_UINT32 Columns;
    TW_UINT32 Rows;
    TW_UINT32 XOffset;
    TW_UINT32 YOffset;
    TW_UINT32 BytesWritten;
    TW_MEMORY Memory;
};
struct TW_PENDINGXFERS {
    TW_UINT16 Count;
    TW_UINT32 Reserved;
};
struct TW_SETUPFILEXFER {
    // 256 bytes with the terminator, so a path can have at most 255.
    TW_STR255 FileName;
    TW_UINT16 Format;
    TW_INT16 VRefNum;
};
struct TW_ELEMENT8 {
    TW_UINT8 Index;
    TW_UINT8 Channel1;
    TW_UINT8 Channel2;
    TW_UINT8 Channel3;
};
// The array has its full 256 entries whatever NumColors says: 4 + 256 * 4 = 1028 bytes.
// PaletteType tells what the channels of an entry mean.
struct TW_PALETTE8 {
    TW_UINT16 NumColors;
    TW_UINT16 PaletteType;
    TW_ELEMENT8 Colors[256];
};
#pragma pack(pop)

// Stops the build if a change of packing or field types shifts the layout.
static_assert(sizeof(TW_IDENTITY) == 156);
static_assert(sizeof(TW_ONEVALUE) == 6);
static_assert(sizeof(TW_PALETTE8) == 1028);

// Return codes.
inline constexpr TW_UINT16 TWRC_SUCCESS = 0;
// Success is 0, so compare with the named codes; a plain truth test would read the other way
// round.
inline constexpr TW_UINT16 TWRC_FAILURE = 1;
inline constexpr TW_UINT16 TWRC_CANCEL = 3;
inline constexpr TW_UINT16 TWRC_DSEVENT = 4;
inline constexpr TW_UINT16 TWRC_NOTDSEVENT = 5;
// Ends a picture: earlier strips answer TWRC_SUCCESS, the last one this.
inline constexpr TW_UINT16 TWRC_XFERDONE = 6;
inline constexpr TW_UINT16 TWRC_ENDOFLIST = 7;

// Data groups.
inline constexpr TW_UINT32 DG_CONTROL = 0x1;
inline constexpr TW_UINT32 DG_IMAGE = 0x2;

// Data types.
inline constexpr TW_UINT16 DAT_CAPABILITY = 0x1;
inline constexpr TW_UINT16 DAT_EVENT = 0x2;
inline constexpr TW_UINT16 DAT_IDENTITY = 0x3;
inline constexpr TW_UINT16 DAT_PARENT = 0x4;
inline constexpr TW_UINT16 DAT_PENDINGXFERS = 0x5;
inline constexpr TW_UINT16 DAT_SETUPMEMXFER = 0x6;
inline constexpr TW_UINT16 DAT_SETUPFILEXFER = 0x7;
inline constexpr TW_UINT16 DAT_USERINTERFACE = 0x9;
inline constexpr TW_UINT16 DAT_IMAGEINFO = 0x101;
inline constexpr TW_UINT16 DAT_IMAGEMEMXFER = 0x103;
inline constexpr TW_UINT16 DAT_IMAGEFILEXFER = 0x105;
inline constexpr TW_UINT16 DAT_PALETTE8 = 0x109;

// Messages.
inline constexpr TW_UINT16 MSG_GET = 0x1;
inline constexpr TW_UINT16 MSG_GETFIRST = 0x4;
inline constexpr TW_UINT16 MSG_GETNEXT = 0x5;
inline constexpr TW_UINT16 MSG_SET = 0x6;
inline constexpr TW_UINT16 MSG_RESET = 0x7;
// This and MSG_CLOSEDSREQ go from source to application. SourceMessageOf uses 0 for no message, so
// no such code may be 0.
inline constexpr TW_UINT16 MSG_XFERREADY = 0x101;
inline constexpr TW_UINT16 MSG_CLOSEDSREQ = 0x102;
inline constexpr TW_UINT16 MSG_OPENDSM = 0x301;
inline constexpr TW_UINT16 MSG_CLOSEDSM = 0x302;
inline constexpr TW_UINT16 MSG_OPENDS = 0x401;
inline constexpr TW_UINT16 MSG_CLOSEDS = 0x402;
inline constexpr TW_UINT16 MSG_DISABLEDS = 0x501;
inline constexpr TW_UINT16 MSG_ENABLEDS = 0x502;
inline constexpr TW_UINT16 MSG_PROCESSEVENT = 0x601;
inline constexpr TW_UINT16 MSG_ENDXFER = 0x701;

// Capabilities and their values.
inline constexpr TW_UINT16 ICAP_XFERMECH = 0x103;
inline constexpr TW_UINT16 ICAP_IMAGEFILEFORMAT = 0x110C;
inline constexpr TW_UINT16 ICAP_PIXELFLAVOR = 0x111F;
// Values of ICAP_XFERMECH; the TWFF_ values below belong to ICAP_IMAGEFILEFORMAT, so equal numbers
// in the two sets are unrelated.
inline constexpr TW_UINT16 TWSX_NATIVE = 0;
inline constexpr TW_UINT16 TWSX_FILE = 1;
inline constexpr TW_UINT16 TWSX_MEMORY = 2;
inline constexpr TW_UINT16 TWFF_TIFF = 0;
inline constexpr TW_UINT16 TWFF_BMP = 2;
inline constexpr TW_UINT16 TWFF_JFIF = 4;
inline constexpr TW_UINT16 TWPF_CHOCOLATE = 0; // 0 is black
inline constexpr TW_UINT16 TWPF_VANILLA = 1;   // 0 is white

// Containers and item types.
inline constexpr TW_UINT16 TWON_ENUMERATION = 4;
inline constexpr TW_UINT16 TWON_ONEVALUE = 5;
inline constexpr TW_UINT16 TWON_RANGE = 6;
inline constexpr TW_UINT16 TWTY_INT8 = 0;
inline constexpr TW_UINT16 TWTY_INT16 = 1;
inline constexpr TW_UINT16 TWTY_INT32 = 2;
inline constexpr TW_UINT16 TWTY_UINT8 = 3;
inline constexpr TW_UINT16 TWTY_UINT16 = 4;
inline constexpr TW_UINT16 TWTY_UINT32 = 5;
inline constexpr TW_UINT16 TWTY_BOOL = 6;
inline constexpr TW_UINT16 TWTY_FIX32 = 7;

// Pixel types, palette types, memory flags.
inline constexpr TW_INT16 TWPT_BW = 0;
inline constexpr TW_INT16 TWPT_GRAY = 1;
inline constexpr TW_INT16 TWPT_RGB = 2;
inline constexpr TW_INT16 TWPT_PALETTE = 3;
inline constexpr TW_INT16 TWPT_CMY = 4;
inline constexpr TW_UINT16 TWPA_RGB = 0;
inline constexpr TW_UINT16 TWPA_GRAY = 1;
inline constexpr TW_UINT16 TWPA_CMY = 2;
// Memory flags are bits to combine, unlike the plain numbers above: both together give 0x11.
inline constexpr TW_UINT32 TWMF_APPOWNS = 0x1;
inline constexpr TW_UINT32 TWMF_POINTER = 0x10;

// Identity values.
inline constexpr TW_UINT16 TWLG_ENGLISH_USA = 13;
inline constexpr TW_UINT16 TWCY_USA = 1;

// The source manager's entry. dest is the open source's identity, or null
// for the manager's own triplets (DAT_PARENT, DAT_IDENTITY listing and opening).
TW_UINT16 DSM_Entry(TW_IDENTITY* origin, TW_IDENTITY* dest, TW_UINT32 group, TW_UINT16 dat, TW_UINT16 msg,
                    TW_MEMREF data);
