// Label markup, parsed and laid out with the real font.
#include "runtime/ui/Font.h"
#include "runtime/ui/RichText.h"
#include "runtime/ui/TextLayout.h"
#include "tests/fuzz/FuzzSupport.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    brimo::fuzz::Quiet();
    const std::string_view text = brimo::fuzz::Text(data, size);
    auto runs = rt::ParseRichText(text, 30);
    rt::TextSettings settings;
    settings.size = {300, 200};
    settings.pixelScale = 0.5f;
    settings.fontSize = 30;
    (void)rt::LayoutText(runs, settings);
    // Faces stay cached per size and style, atlas pages included; markup full of distinct
    // sizes would otherwise fill the memory limit rather than find faults.
    static int inputs = 0;
    if (++inputs % 4096 == 0) rt::Font::ClearCache();
    return 0;
}
