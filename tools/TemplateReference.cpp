// brimo_template_reference [FILE]
// Writes the reference of the template format (every component type the program registers,
// with its keys) to FILE, or to the standard output.
#include <fstream>
#include <iostream>

#include "desktop/ComponentTypes.h"
#include "runtime/core/TemplateFormat.h"

int main(int argc, char** argv) {
    brimo::RegisterEveryComponentType();
    const std::string text = rt::TemplateFormat::Reference();
    if (argc < 2) {
        std::cout << text;
        return 0;
    }
    std::ofstream out(argv[1], std::ios::binary);
    out << text;
    if (!out) {
        std::cerr << "brimo_template_reference: cannot write " << argv[1] << '\n';
        return 1;
    }
    return 0;
}
