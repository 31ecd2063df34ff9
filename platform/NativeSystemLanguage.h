#pragma once

#include <string>

namespace vexa {

/// Language column of the string tables; value = column index − 1.
enum class NativeSystemLanguage {
    EN = 0,
    CN = 1,
    JP = 2,
    PT = 3,
    KR = 4,
    ID = 5,
    TH = 6,
    PH = 7,
    VN = 8,
    MaLai = 9,
    ES = 10,
};

/// "EN", "CN", ... as log lines name the values.
std::string ToString(NativeSystemLanguage language);

/// The column for a device language code as GamePlugin::GetLanguage reports it ("pt-BR"):
/// the first code, in a fixed order, that the text contains regardless of case. Chinese,
/// Japanese and Korean devices read the EN column.
NativeSystemLanguage NativeSystemFromLanguageCode(const std::string& code);

}  // namespace vexa
