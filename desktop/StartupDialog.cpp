/*
 * Shows a startup failure in an SDL error box, its long lines broken to suit the desktop's width.
 * ShowStartupError derives a column count from the screen, WrapLines splits the text at its
 * newlines, and WrapLine breaks each piece, counting UTF-8 characters rather than bytes.
 */
#include "desktop/StartupDialog.h"

#include <SDL.h>

#include <algorithm>
#include <vector>

namespace brimo {

namespace {

bool Continues(unsigned char byte) {
    return (byte & 0xC0) == 0x80;
}

// The characters of a UTF-8 line, each as its bytes.
std::vector<std::string> Characters(const std::string& line) {
    std::vector<std::string> out;
    for (unsigned char byte : line) {
        if (out.empty() || !Continues(byte)) out.emplace_back();
        out.back() += static_cast<char>(byte);
    }
    return out;
}

std::string WrapLine(const std::string& line, std::size_t columns) {
    std::vector<std::string> rest = Characters(line);
    std::string out;
    while (rest.size() > columns) {
        // The last space within the line, else the last '/', else a full line.
        std::size_t cut = columns;
        bool atSpace = false;
        // Starting at index columns lets a space just past a full line be the break; stopping
        // before 0 keeps cut positive, so each pass shortens rest.
        for (std::size_t i = columns; i > 0; --i)
            if (rest[i] == " ") {
                cut = i;
                atSpace = true;
                break;
            }
        if (!atSpace)
            for (std::size_t i = columns; i > 1; --i)
                if (rest[i - 1] == "/") {
                    cut = i;
                    break;
                }
        for (std::size_t i = 0; i < cut; ++i) out += rest[i];
        out += '\n';
        // The space at the break is dropped, while a '/' stays at the end of its line.
        rest.erase(rest.begin(), rest.begin() + static_cast<long>(cut + (atSpace ? 1 : 0)));
    }
    for (const std::string& c : rest) out += c;
    return out;
}

}  // namespace

std::string WrapLines(const std::string& text, std::size_t columns) {
    // With 0 columns WrapLine would cut nothing and loop forever.
    columns = std::max<std::size_t>(columns, 8);
    std::string out;
    std::size_t start = 0;
    while (true) {
        const std::size_t end = text.find('\n', start);
        // On the last line end is npos, and substr clamps the oversized count.
        out += WrapLine(text.substr(start, end - start), columns);
        if (end == std::string::npos) break;
        out += '\n';
        start = end + 1;
    }
    return out;
}

void ShowStartupError(const std::string& message) {
    // About 14 pixels a character with the dialog's margins: 60 columns on a 1080-pixel
    // screen, at most 100 on a wide one.
    std::size_t columns = 60;
    const bool started = SDL_WasInit(SDL_INIT_VIDEO) || SDL_InitSubSystem(SDL_INIT_VIDEO) == 0;
    // Read only if the query succeeds, else 60 stands; a width of 1366 gives 75, and 1920 gives
    // 106, clamped to 100.
    SDL_DisplayMode mode;
    if (started && SDL_GetDesktopDisplayMode(0, &mode) == 0 && mode.w > 0)
        columns = std::clamp<std::size_t>(static_cast<std::size_t>(mode.w) * 60 / 1080, 30, 100);
    SDL_ShowSimpleMessageBox(SDL_MESSAGEBOX_ERROR, "Brimo Merge cannot start",
                             WrapLines(message, columns).c_str(), nullptr);
}

}  // namespace brimo
