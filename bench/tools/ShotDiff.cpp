// brimo_shot_diff BEFORE AFTER [TOLERANCE] [DIFF.png]
// Compares two screenshots (or every frame-*.png of two folders) pixel by pixel: prints the
// largest per-channel difference, how many pixels differ at all and how many by more than
// TOLERANCE (default 2). DIFF.png (one file only) shows the differing pixels in red over a
// faded copy of AFTER. Exit code 1 when a pixel exceeds the tolerance or sizes differ.
#include <SDL.h>
#include <SDL_image.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "runtime/render/Texture.h"

namespace fs = std::filesystem;

namespace {

struct Result {
    bool ok = false;
    int maxDiff = 0;
    long differing = 0, overTolerance = 0, pixels = 0;
};

Result Compare(const fs::path& a, const fs::path& b, int tolerance, const fs::path& diffFile) {
    Result r;
    auto ta = rt::Texture::LoadFile(a), tb = rt::Texture::LoadFile(b);
    if (!ta || !tb) return r;
    if (ta->width() != tb->width() || ta->height() != tb->height()) {
        std::printf("%s: sizes differ\n", a.filename().c_str());
        return r;
    }
    const int w = ta->width(), h = ta->height();
    std::vector<std::uint8_t> out(static_cast<std::size_t>(w) * h * 4);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            const auto* pa = ta->Pixels() + y * ta->pitch() + x * 4;
            const auto* pb = tb->Pixels() + y * tb->pitch() + x * 4;
            int d = 0;
            for (int c = 0; c < 4; ++c) d = std::max(d, std::abs(pa[c] - pb[c]));
            r.maxDiff = std::max(r.maxDiff, d);
            r.differing += d > 0;
            r.overTolerance += d > tolerance;
            auto* po = &out[(static_cast<std::size_t>(y) * w + x) * 4];
            if (d > 0) {
                po[0] = 255;
                po[1] = po[2] = static_cast<std::uint8_t>(d > tolerance ? 0 : 160);
            } else {
                for (int c = 0; c < 3; ++c) po[c] = static_cast<std::uint8_t>(128 + pb[c] / 4);
            }
            po[3] = 255;
        }
    r.pixels = static_cast<long>(w) * h;
    r.ok = r.overTolerance == 0;
    if (!diffFile.empty())
        if (auto t = rt::Texture::FromPixels(w, h, out.data())) IMG_SavePNG(t->surface(), diffFile.c_str());
    return r;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc < 3) {
        std::fprintf(stderr, "usage: %s BEFORE AFTER [TOLERANCE] [DIFF.png]\n", argv[0]);
        return 2;
    }
    const fs::path before = argv[1], after = argv[2];
    const int tolerance = argc > 3 ? std::atoi(argv[3]) : 2;
    std::vector<std::pair<fs::path, fs::path>> pairs;
    if (fs::is_directory(before)) {
        for (const auto& e : fs::directory_iterator(before))
            if (e.path().extension() == ".png") pairs.emplace_back(e.path(), after / e.path().filename());
        std::sort(pairs.begin(), pairs.end());
    } else {
        pairs.emplace_back(before, after);
    }
    bool ok = !pairs.empty();
    for (const auto& [a, b] : pairs) {
        const Result r = Compare(a, b, tolerance, argc > 4 && pairs.size() == 1 ? argv[4] : "");
        std::printf("%-20s max %3d  differing %7ld  over %d: %7ld  of %ld\n", a.filename().c_str(),
                    r.maxDiff, r.differing, tolerance, r.overTolerance, r.pixels);
        ok = ok && r.ok;
    }
    return ok ? 0 : 1;
}
