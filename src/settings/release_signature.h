// Proof that a downloaded program comes from its publisher. A release file is
// the program itself followed by a trailer:
//
//   program bytes | Ed25519 signature of the program bytes (64) | "KVRLSIG1" (8)
//
// The trailer travels inside the one published file, so the published size is
// the size of the installed program and the size rule of the update check
// keeps working; executables run unchanged with bytes appended. The publisher
// signs with tools/sign-release.sh and a private key that never leaves them;
// installations hold the public key (installation setting "publisherkey").
#pragma once

#include <QByteArray>

namespace kvorlan {

inline constexpr char ReleaseSignatureMagic[] = "KVRLSIG1";
inline constexpr int ReleaseTrailerSize = 64 + 8;

// True only for a file that carries the trailer and whose signature verifies
// with publicKey (32 raw bytes) over everything before the trailer. An empty
// file, a missing or cut trailer, another key or any changed byte is false.
bool verifyRelease(const QByteArray& file, const QByteArray& publicKey);

} // namespace kvorlan
