#pragma once

#include <filesystem>

namespace brimo::test {

/// Writes a fresh self-signed certificate for 127.0.0.1 (PEM) and its key, for a TLS peer that
/// no trust store knows.
void WriteSelfSignedCertificate(const std::filesystem::path& certFile,
                                const std::filesystem::path& keyFile);

}  // namespace brimo::test
