// The picture object's static operations: lossless turns of NVQ and JPEG
// files and the conversion of NVQ pictures to JPEG, by path, file or memory.
#include "nvqformat.h"

#include "chunkbuffer.h"
#include "codeclock.h"
#include "filejpio.h"
#include "nvqchunkfile.h"
#include "nvqrecords.h"
#include "picturecodec.h"

#include "platform/files/fileexception.h"
#include "platform/files/filenames.h"
#include "platform/files/memfile.h"
#include "platform/files/safesave.h"
#include "platform/system/memoryexception.h"

#include <cstdlib>
#include <cstring>
#include <mutex>
#include <unistd.h>

using namespace nvq;
using platform::File;
using platform::FileException;

namespace {

// kTransform to the codec's transform type: for NVQ streams (rows bottom-up) and for JPEG.
int NvqTransformType(int t)
{
    // The NVQ rows run bottom-up, so a quarter turn goes the other way round: kRotate90 (2) gives
    // type 5 here but 3 in JpegTransformType, and kRotate270 (4) gives 3 instead of 5. A value
    // outside 0 to 4 gives 0.
    static const int types[] = {1, 2, 5, 4, 3};
    return t >= 0 && t < 5 ? types[t] : 0;
}

// The codec's types follow kTransform in the same order but start at 1, so 0 to 4 become 1 to 5
// and 0 is left for values out of range.
int JpegTransformType(int t) { return t >= 0 && t < 5 ? t + 1 : 0; }

// The two values that the codec and ProbeStream need to read a stream; they must always be passed
// as the pair that belongs to the storage method.
struct StreamKind {
    int scheme;
    bool header;
};

// Every method but kStoreArithmetic maps to scheme 2, raw rows included, so a caller that must
// refuse raw pictures has to test the method itself, as NvqToJpeg does.
StreamKind KindOf(const PictureRecord& record)
{
    return record.method == kStoreArithmetic ? StreamKind{4, true} : StreamKind{2, false};
}

// Runs one lossless turn from in to out, and only a codec result of 1 counts as success. The codec
// lock is held until the turn ends and is not recursive, so a caller must not hold it already.
bool Transform(File& in, File& out, StreamKind kind, int type)
{
    FileJpIo source = MakeFileJpIo(in), target = MakeFileJpIo(out);
    JpDecodeParams params{nullptr, 0, kind.header, kind.scheme};
    std::lock_guard<std::mutex> lock(CodecLock());
    return JP_TransformImageExt(&source.io, &target.io, &params, type, nullptr, 0, 0) == 1;
}

// Copies from the current position of in, not from its start, until a read returns 0 bytes. Both
// files are left behind the last byte copied, so a caller that reads either one next must seek
// first.
void CopyRest(File& in, File& out)
{
    std::uint8_t buffer[65536];
    for (unsigned n; (n = in.Read(buffer, sizeof buffer)) > 0;)
        out.Write(buffer, n);
}

void OpenOrThrow(File& file, const std::string& path, unsigned flags)
{
    FileException error;
    if (!file.Open(path, flags, &error))
        throw error;
}

// Replaces path with the bytes of result in one step: a temporary file beside
// it, renamed over it, so the original is whole until the new one is.
void ReplaceWith(const std::string& path, platform::MemFile& result)
{
    std::string temp;
    int fd = platform::CreateTempBeside(path, "GQX", temp);
    if (fd < 0)
        FileException::ThrowErrno(errno, path);
    bool written = true;
    const std::uint8_t* data = result.Data();
    std::size_t left = result.GetLength();
    // A write may take fewer bytes than asked: of 100000 bytes the first call may take 65536, and
    // the loop goes on with the other 34464. A result of 0 or less ends it as a failure, and an
    // empty result skips it.
    while (written && left) {
        ssize_t n = ::write(fd, data, left);
        written = n > 0;
        data += n > 0 ? n : 0;
        left -= n > 0 ? std::size_t(n) : 0;
    }
    int error = errno;
    // The bytes are flushed before the rename, so that path cannot come to name a file whose
    // contents never reached the disk.
    written = written && platform::SyncFile(fd);
    ::close(fd);
    // The rename is tried only when all bytes were written and flushed. On failure the temporary
    // file is removed and the file at path is left as it was.
    if (!written || !platform::CommitReplace(temp, path)) {
        error = written ? errno : error;
        ::unlink(temp.c_str());
        FileException::ThrowErrno(error, path);
    }
}

// Runs op between two memory files and hands its output to the caller. The buffer and length are
// set even when op returns false, so the caller must free the buffer then too; when op throws,
// neither is touched.
template <typename Op>
bool InMemory(std::uint8_t* in, std::uint32_t length, std::uint8_t** out, std::uint32_t* outLength, Op op)
{
    platform::MemFile source(in, length);
    source.SetHandle(0);
    platform::MemFile target(1024);
    target.SetHandle(0);
    bool result = op(source, target);
    const std::size_t size = target.GetLength();
    if (outLength)
        *outLength = static_cast<std::uint32_t>(size);
    // At least one byte is requested, because malloc(0) may return null and would look like a lack
    // of memory.
    if (out) {
        // The caller releases the result with free, so it must come from malloc:
        // the memory file's own buffer may be a picture mapping.
        *out = static_cast<std::uint8_t*>(std::malloc(size ? size : 1));
        if (!*out)
            throw platform::MemoryException();
        if (size)
            std::memcpy(*out, target.Data(), size);
    }
    return result;
}

// The path form shared by both turns: `turn` writes the result of the input file into a memory file.
template <typename Turn>
bool RotateByPath(const char* in, const char* out, Turn turn)
{
    if (!in)
        FileException::Throw(FileException::badPath);
    File input, output;
    OpenOrThrow(input, in, out ? 0x20u : 0x22u);
    // The output is opened before the turn, so a path that cannot be opened throws before any work
    // is done.
    if (out)
        OpenOrThrow(output, out, 0x1012u);
    platform::MemFile result(1024);
    result.SetHandle(0);
    // The turn goes into memory first, so a false result leaves the input unchanged and writes no
    // bytes to the output.
    if (!turn(input, result))
        return false;
    input.Close();
    if (!out) {
        ReplaceWith(in, result);
        return true;
    }
    output.Write(result.Data(), static_cast<unsigned>(result.GetLength()));
    output.Close();
    return true;
}

} // namespace

// Works on a copy: the container is copied to out and its picture chunks are replaced there, while
// in is only read. In must stand at its start, and out must be readable as well as writable.
// Chunks not named here, such as the caption, come over with the copy. A missing header or picture
// throws; a stream that cannot be probed or turned returns false.
bool CNvqFormat::RotateNvq(File& in, int transform, File& out)
{
    CopyRest(in, out);
    CNvqChunkFile container;
    container.AttachChunkFile(&out);
    // A damaged index is not rewritten: its chunks could lie anywhere, new ones beyond them.
    if (container.TestFileIntegrity() < 0)
        FileException::Throw(FileException::generic, out.GetFilePath());
    std::optional<PictureRecord> record = ReadRecordChunk(container, kChunkPictureHeader);
    if (!record)
        throw CNvqException(kNvqNoPictureHeader);
    ChunkBuffer data;
    if (!data.Read(container, kChunkPictureData) || data.size == 0)
        throw CNvqException(kNvqNoPictureData);
    const StreamKind kind = KindOf(*record);
    StreamShape announced;
    // Only the yes or no counts here: it stops a stream that does not fit its record's method
    // before the codec turns it.
    if (!ProbeStream(data.data, data.size, kind.scheme, kind.header, announced))
        return false;
    platform::MemFile source(static_cast<std::uint8_t*>(data.data), data.size);
    source.SetHandle(0);
    platform::MemFile turned(1024);
    turned.SetHandle(0);
    if (!Transform(source, turned, kind, NvqTransformType(transform)))
        return false;
    // The size comes from the turned stream: turning drops partial blocks at moving edges.
    StreamShape shape;
    if (!ProbeStream(turned.Data(), static_cast<std::uint32_t>(turned.GetLength()), kind.scheme, kind.header, shape))
        return false;
    // A quarter turn swaps the sides, so a 640 by 480 picture is recorded as 480 by 640. Method
    // and quality stay, since the pixels are not encoded anew from rows.
    record->width = shape.width;
    record->height = shape.height;
    std::uint8_t raw[kPictureRecordSize];
    WritePictureRecord(*record, raw);
    container.SaveChunk(kChunkPictureHeader, raw, kPictureRecordSize, 0, 0, 0);
    container.SaveChunk(kChunkPictureData, turned.Data(), static_cast<std::uint32_t>(turned.GetLength()), 0, 0, 0);
    // Thumbnails of the old orientation would no longer match; readers make new ones.
    for (int index = 0; index < 4; ++index) {
        container.RemoveChunk(ThumbnailHeaderChunk(index));
        container.RemoveChunk(ThumbnailDataChunk(index));
    }
    container.RefreshChunkFile();
    container.CloseChunkFile();
    return true;
}

bool CNvqFormat::RotateNvq(const char* in, int transform, const char* out)
{
    return RotateByPath(in, out, [&](File& input, File& result) { return RotateNvq(input, transform, result); });
}

bool CNvqFormat::RotateNvq(std::uint8_t* in, std::uint32_t length, int transform, std::uint8_t** out,
                           std::uint32_t* outLength)
{
    return InMemory(in, length, out, outLength,
                    [&](File& source, File& target) { return RotateNvq(source, transform, target); });
}

// A JPEG file is one bare stream without a container, so no size record or thumbnails have to be
// brought into line afterwards.
bool CNvqFormat::RotateJpeg(File& in, int transform, File& out)
{
    return Transform(in, out, StreamKind{0, false}, JpegTransformType(transform));
}

bool CNvqFormat::RotateJpeg(const char* in, int transform, const char* out)
{
    return RotateByPath(in, out, [&](File& input, File& result) {
        platform::MemFile whole(1024);
        whole.SetHandle(0);
        CopyRest(input, whole);
        // CopyRest leaves the position at the end of the copy, while the turn has to begin at the
        // first byte.
        whole.SeekToBegin();
        return RotateJpeg(whole, transform, result);
    });
}

bool CNvqFormat::RotateJpeg(std::uint8_t* in, std::uint32_t length, int transform, std::uint8_t** out,
                            std::uint32_t* outLength)
{
    return InMemory(in, length, out, outLength,
                    [&](File& source, File& target) { return RotateJpeg(source, transform, target); });
}

// Unlike RotateNvq, a missing record or picture gives false here and does not throw.
bool CNvqFormat::NvqToJpeg(File& in, File& out)
{
    // The picture's stream is read from its chunk, with the scheme its header record names.
    CNvqChunkFile container;
    container.AttachChunkFile(&in);
    std::optional<PictureRecord> record = ReadRecordChunk(container, kChunkPictureHeader);
    ChunkBuffer data;
    StreamShape announced;
    // The order of the tests matters: the record is used only once it is known to exist, and the
    // stream is probed only when the chunk was read and is not empty. Raw rows are refused because
    // they hold no stream to convert.
    bool found = record && (record->method == kStoreStream || record->method == kStoreArithmetic) &&
                 data.Read(container, kChunkPictureData) && data.size > 0 &&
                 ProbeStream(data.data, data.size, KindOf(*record).scheme, KindOf(*record).header, announced);
    container.CloseChunkFile();
    if (!found)
        return false;
    platform::MemFile stream(static_cast<std::uint8_t*>(data.data), data.size);
    stream.SetHandle(0);
    FileJpIo source = MakeFileJpIo(stream), target = MakeFileJpIo(out);
    std::lock_guard<std::mutex> lock(CodecLock());
    // The target comes first here, the reverse of JP_TransformImageExt.
    return JP_ConvertNVQFormatToJPG(&target.io, &source.io, KindOf(*record).scheme, 0, 0) == 1;
}

bool CNvqFormat::NvqToJpeg(const char* in, const char* out)
{
    if (!in)
        FileException::Throw(FileException::badPath);
    std::string target;
    if (out) {
        target = out;
    } else {
        target = in;
        std::size_t slash = target.find_last_of('/');
        std::string name = target.substr(slash == std::string::npos ? 0 : slash + 1);
        // The test looks at the name alone, and the name must be longer than the ending:
        // "/p/a.NVQ" becomes "/p/a.jpg" and "/p/a.bmp" becomes "/p/a.bmp.jpg", while "/p/.nvq"
        // becomes "/p/.nvq.jpg" so that the name is not lost.
        if (name.size() > 4 && platform::NamesEqualIgnoreCase(name.substr(name.size() - 4), ".nvq"))
            target.resize(target.size() - 4);
        target += ".jpg";
    }
    File input, output;
    // The input is opened first, so a missing input throws before the output is touched.
    OpenOrThrow(input, in, 0x20u);
    OpenOrThrow(output, target, 0x1012u);
    return NvqToJpeg(input, output);
}

bool CNvqFormat::NvqToJpeg(std::uint8_t* in, std::uint32_t length, std::uint8_t** out, std::uint32_t* outLength)
{
    return InMemory(in, length, out, outLength, [](File& source, File& target) { return NvqToJpeg(source, target); });
}

// The output arguments of these three are not written, so a caller must not read them afterwards.
bool CNvqFormat::JpegToNvq(const char*, const char*) { return false; }
bool CNvqFormat::JpegToNvq(File&, File&) { return false; }
bool CNvqFormat::JpegToNvq(std::uint8_t*, std::uint32_t, std::uint8_t**, std::uint32_t*) { return false; }
