/*
 * Holds one process-wide set of platform facts behind a mutex and answers language questions about
 * it. Readers get a copy and writers replace the whole set, so no reference to the shared object
 * leaves this code.
 */
#include "platform/PlatformInfo.h"

#include <mutex>

namespace VexaGames::Utils {
namespace {

std::mutex& Mutex() {
    // A function-local static is built on first use, so other static initialisers can call Get or
    // Set early.
    static std::mutex m;
    return m;
}

PlatformFacts& Facts() {
    static PlatformFacts facts;
    return facts;
}

}  // namespace

PlatformFacts PlatformInfo::Get() {
    std::lock_guard lock(Mutex());
    // The returned copy is made before the lock is released, so a concurrent Set cannot change it
    // halfway.
    return Facts();
}

void PlatformInfo::Set(PlatformFacts facts) {
    std::lock_guard lock(Mutex());
    Facts() = std::move(facts);
}

bool PlatformInfo::IsChinese(SystemLanguage language) {
    return language == SystemLanguage::Chinese || language == SystemLanguage::ChineseSimplified ||
           language == SystemLanguage::ChineseTraditional;
}

const char* PlatformInfo::LanguageName(SystemLanguage language) {
    // Must stay in the order of SystemLanguage, as the enum value is the index: ChineseTraditional
    // is 4 and reads kNames[4].
    static const char* const kNames[] = {"Afrikaans",
                                         "Arabic",
                                         "Chinese",
                                         "ChineseSimplified",
                                         "ChineseTraditional",
                                         "Dutch",
                                         "English",
                                         "French",
                                         "German",
                                         "Indonesian",
                                         "Italian",
                                         "Japanese",
                                         "Korean",
                                         "Portuguese",
                                         "Russian",
                                         "Spanish",
                                         "Thai",
                                         "Vietnamese",
                                         "Unknown"};
    // A negative value turns into a huge index here, so the single upper-bound test covers both
    // ends.
    auto index = static_cast<std::size_t>(language);
    return index < std::size(kNames) ? kNames[index] : "Unknown";
}

}  // namespace VexaGames::Utils
