#include "settings/release_signature.h"

#include <openssl/evp.h>

#include <cstring>
#include <memory>

namespace kvorlan {

bool verifyRelease(const QByteArray& file, const QByteArray& publicKey)
{
    if (publicKey.size() != 32 || file.size() <= ReleaseTrailerSize)
        return false;
    const qsizetype programSize = file.size() - ReleaseTrailerSize;
    const char* trailer = file.constData() + programSize;
    if (std::memcmp(trailer + 64, ReleaseSignatureMagic, 8) != 0)
        return false;

    std::unique_ptr<EVP_PKEY, decltype(&EVP_PKEY_free)> key(
        EVP_PKEY_new_raw_public_key(
            EVP_PKEY_ED25519, nullptr, reinterpret_cast<const unsigned char*>(publicKey.constData()), 32),
        &EVP_PKEY_free);
    if (!key)
        return false;
    std::unique_ptr<EVP_MD_CTX, decltype(&EVP_MD_CTX_free)> ctx(EVP_MD_CTX_new(), &EVP_MD_CTX_free);
    if (!ctx || EVP_DigestVerifyInit(ctx.get(), nullptr, nullptr, nullptr, key.get()) != 1)
        return false;
    return EVP_DigestVerify(ctx.get(), reinterpret_cast<const unsigned char*>(trailer), 64,
               reinterpret_cast<const unsigned char*>(file.constData()), static_cast<size_t>(programSize))
        == 1;
}

} // namespace kvorlan
