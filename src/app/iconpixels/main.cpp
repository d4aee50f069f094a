// Build tool: writes the window icon's PNG files as C++ arrays of ARGB32 pixels, so that the program shows
// its window icon without decoding an image at start.
//   pinkeys-icon-pixels OUTPUT.cpp SIZE=FILE.png ...
#include <png.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

namespace {

struct Icon {
    int size = 0;
    std::vector<std::uint32_t> pixels; // 0xAARRGGBB, rows top to bottom
};

bool ReadPng(const std::string& path, int size, Icon& icon, std::string& error) {
    std::ifstream file(path, std::ios::binary);
    const std::vector<unsigned char> data{std::istreambuf_iterator<char>(file), {}};
    if (!file && !file.eof()) {
        error = "cannot read " + path;
        return false;
    }
    png_image png{};
    png.version = PNG_IMAGE_VERSION;
    if (!png_image_begin_read_from_memory(&png, data.data(), data.size())) {
        error = path + ": " + png.message;
        return false;
    }
    if (static_cast<int>(png.width) != size || static_cast<int>(png.height) != size) {
        png_image_free(&png);
        error = path + ": not " + std::to_string(size) + " pixels square";
        return false;
    }
    png.format = PNG_FORMAT_ARGB;
    std::vector<unsigned char> argb(PNG_IMAGE_SIZE(png));
    if (!png_image_finish_read(&png, nullptr, argb.data(), 0, nullptr)) {
        error = path + ": " + png.message;
        return false;
    }
    icon.size = size;
    icon.pixels.reserve(argb.size() / 4);
    for (std::size_t i = 0; i + 3 < argb.size(); i += 4)
        icon.pixels.push_back(std::uint32_t{argb[i]} << 24 | std::uint32_t{argb[i + 1]} << 16 |
                              std::uint32_t{argb[i + 2]} << 8 | std::uint32_t{argb[i + 3]});
    return true;
}

} // namespace

int main(int argc, char** argv) {
    if (argc < 3) {
        std::fprintf(stderr, "usage: %s OUTPUT.cpp SIZE=FILE.png ...\n", argv[0]);
        return 2;
    }
    std::vector<Icon> icons;
    for (int i = 2; i < argc; ++i) {
        const std::string argument = argv[i];
        const auto equals = argument.find('=');
        char* end = nullptr;
        const long size = std::strtol(argument.c_str(), &end, 10);
        Icon icon;
        std::string error;
        if (equals == std::string::npos || end != argument.c_str() + equals || size <= 0 || size > 1024 ||
            !ReadPng(argument.substr(equals + 1), static_cast<int>(size), icon, error)) {
            std::fprintf(stderr, "%s: %s\n", argv[0],
                         error.empty() ? ("bad argument " + argument).c_str() : error.c_str());
            return 1;
        }
        icons.push_back(std::move(icon));
    }
    std::ofstream out(argv[1]);
    out << "// Generated from the window icon's PNG files by pinkeys-icon-pixels; do not edit.\n"
           "#include \"app/AppIconPixels.h\"\n\nnamespace pinkeys {\nnamespace {\n\n";
    for (const Icon& icon : icons) {
        out << "const std::uint32_t Pixels" << icon.size << "[] = {";
        char word[16];
        for (std::size_t i = 0; i < icon.pixels.size(); ++i) {
            std::snprintf(word, sizeof word, "0x%08x,", static_cast<unsigned>(icon.pixels[i]));
            out << (i % 8 == 0 ? "\n    " : " ") << word;
        }
        out << "\n};\n\n";
    }
    out << "} // namespace\n\nconst std::vector<IconPixels>& WindowIconPixels() {\n"
           "    static const std::vector<IconPixels> icons{\n";
    for (const Icon& icon : icons)
        out << "        {" << icon.size << ", Pixels" << icon.size << "},\n";
    out << "    };\n    return icons;\n}\n\n} // namespace pinkeys\n";
    out.close();
    if (!out) {
        std::fprintf(stderr, "%s: cannot write %s\n", argv[0], argv[1]);
        return 1;
    }
    return 0;
}
