// Decodes each JPEG named at the scale M/8 with libjpeg alone and discards the
// rows, all in one process, and prints the seconds it took: what any reader of
// these files must do before it can print them at that scale. Every scale
// still reads and entropy-decodes the whole stream; smaller scales save only
// the inverse transforms and the colour conversion.
//
//     jpeg_scale_decode <M> <file.jpg>...
#include <chrono>
#include <csetjmp>
#include <cstdio>
#include <cstdlib>
#include <vector>

#include <jpeglib.h>

namespace {

struct Errors {
    jpeg_error_mgr manager;
    std::jmp_buf failed;
};

[[noreturn]] void Fail(j_common_ptr info)
{
    (*info->err->output_message)(info);
    std::longjmp(reinterpret_cast<Errors*>(info->err)->failed, 1);
}

bool ReadWhole(const char* path, std::vector<unsigned char>& bytes)
{
    std::FILE* file = std::fopen(path, "rb");
    if (!file)
        return false;
    bytes.clear();
    unsigned char block[1 << 16];
    for (std::size_t n; (n = std::fread(block, 1, sizeof block, file)) > 0;)
        bytes.insert(bytes.end(), block, block + n);
    std::fclose(file);
    return !bytes.empty();
}

// The whole file handed to libjpeg at once, so that its Huffman decoder keeps
// to its fast path as a reader with a large buffer does.
bool Decode(const std::vector<unsigned char>& bytes, int eighths)
{
    jpeg_decompress_struct info{};
    Errors errors;
    info.err = jpeg_std_error(&errors.manager);
    errors.manager.error_exit = Fail;
    if (setjmp(errors.failed)) {
        jpeg_destroy_decompress(&info);
        return false;
    }
    jpeg_create_decompress(&info);
    jpeg_mem_src(&info, bytes.data(), static_cast<unsigned long>(bytes.size()));
    jpeg_read_header(&info, TRUE);
    info.scale_num = static_cast<unsigned>(eighths);
    info.scale_denom = 8;
    jpeg_start_decompress(&info);
    // The row lives in libjpeg's own pool: a failure's long jump leaves nothing behind.
    JSAMPARRAY rows = (*info.mem->alloc_sarray)(reinterpret_cast<j_common_ptr>(&info), JPOOL_IMAGE,
                                                info.output_width * JDIMENSION(info.output_components), 1);
    while (info.output_scanline < info.output_height)
        jpeg_read_scanlines(&info, rows, 1);
    jpeg_finish_decompress(&info);
    jpeg_destroy_decompress(&info);
    return true;
}

} // namespace

int main(int argc, char** argv)
{
    const int eighths = argc > 2 ? std::atoi(argv[1]) : 0;
    if (eighths < 1 || eighths > 8) {
        std::fprintf(stderr, "usage: %s <M of M/8, 1-8> <file.jpg>...\n", argv[0]);
        return 2;
    }
    const auto begin = std::chrono::steady_clock::now();
    std::vector<unsigned char> bytes;
    for (int i = 2; i < argc; ++i) {
        if (!ReadWhole(argv[i], bytes) || !Decode(bytes, eighths)) {
            std::fprintf(stderr, "%s: cannot decode\n", argv[i]);
            return 1;
        }
    }
    std::printf("%.3f\n", std::chrono::duration<double>(std::chrono::steady_clock::now() - begin).count());
    return 0;
}
