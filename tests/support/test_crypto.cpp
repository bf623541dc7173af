#include "support/test_crypto.h"

#include "settings/release_signature.h"

#include <openssl/bio.h>
#include <openssl/ec.h>
#include <openssl/evp.h>
#include <openssl/pem.h>
#include <openssl/x509.h>
#include <openssl/x509v3.h>

#include <atomic>
#include <stdexcept>

namespace kvorlan::test {
namespace {

void check(bool ok, const char* what)
{
    if (!ok)
        throw std::runtime_error(what);
}

using PKey = std::unique_ptr<EVP_PKEY, decltype(&EVP_PKEY_free)>;
using Cert = std::unique_ptr<X509, decltype(&X509_free)>;

PKey newEd25519() { return PKey(EVP_PKEY_Q_keygen(nullptr, nullptr, "ED25519"), &EVP_PKEY_free); }
PKey newEc() { return PKey(EVP_PKEY_Q_keygen(nullptr, nullptr, "EC", "P-256"), &EVP_PKEY_free); }

QByteArray bioText(BIO* bio)
{
    char* data = nullptr;
    const long n = BIO_get_mem_data(bio, &data);
    return QByteArray(data, static_cast<qsizetype>(n));
}

QByteArray keyPem(EVP_PKEY* key)
{
    std::unique_ptr<BIO, decltype(&BIO_free)> bio(BIO_new(BIO_s_mem()), &BIO_free);
    check(PEM_write_bio_PrivateKey(bio.get(), key, nullptr, nullptr, 0, nullptr, nullptr) == 1, "key pem");
    return bioText(bio.get());
}

QByteArray certPem(X509* cert)
{
    std::unique_ptr<BIO, decltype(&BIO_free)> bio(BIO_new(BIO_s_mem()), &BIO_free);
    check(PEM_write_bio_X509(bio.get(), cert) == 1, "cert pem");
    return bioText(bio.get());
}

void addExtension(X509* cert, X509* issuer, int nid, const char* value)
{
    X509V3_CTX ctx;
    X509V3_set_ctx_nodb(&ctx);
    X509V3_set_ctx(&ctx, issuer, cert, nullptr, nullptr, 0);
    X509_EXTENSION* ext = X509V3_EXT_conf_nid(nullptr, &ctx, nid, value);
    check(ext != nullptr, "extension");
    X509_add_ext(cert, ext, -1);
    X509_EXTENSION_free(ext);
}

Cert makeCert(EVP_PKEY* subjectKey, const char* commonName, X509* issuer)
{
    static std::atomic<long> serial { 1 };
    Cert cert(X509_new(), &X509_free);
    X509_set_version(cert.get(), 2);
    ASN1_INTEGER_set(X509_get_serialNumber(cert.get()), serial++);
    X509_gmtime_adj(X509_getm_notBefore(cert.get()), -3600);
    X509_gmtime_adj(X509_getm_notAfter(cert.get()), 24 * 3600);
    X509_set_pubkey(cert.get(), subjectKey);
    X509_NAME* name = X509_get_subject_name(cert.get());
    X509_NAME_add_entry_by_txt(name, "CN", MBSTRING_ASC, reinterpret_cast<const unsigned char*>(commonName), -1, -1, 0);
    X509_set_issuer_name(cert.get(), issuer ? X509_get_subject_name(issuer) : name);
    return cert;
}

} // namespace

struct SigningKey::Key {
    PKey pkey { nullptr, &EVP_PKEY_free };
};

SigningKey::SigningKey()
    : key_(std::make_unique<Key>())
{
    key_->pkey = newEd25519();
    check(key_->pkey != nullptr, "ed25519 key");
}
SigningKey::~SigningKey() = default;

QByteArray SigningKey::publicKey() const
{
    QByteArray raw(32, '\0');
    size_t len = 32;
    check(EVP_PKEY_get_raw_public_key(key_->pkey.get(), reinterpret_cast<unsigned char*>(raw.data()), &len) == 1
            && len == 32,
        "raw public key");
    return raw;
}

QByteArray SigningKey::privateKeyPem() const { return keyPem(key_->pkey.get()); }

QByteArray SigningKey::sign(const QByteArray& message) const
{
    std::unique_ptr<EVP_MD_CTX, decltype(&EVP_MD_CTX_free)> ctx(EVP_MD_CTX_new(), &EVP_MD_CTX_free);
    check(EVP_DigestSignInit(ctx.get(), nullptr, nullptr, nullptr, key_->pkey.get()) == 1, "sign init");
    QByteArray signature(64, '\0');
    size_t len = 64;
    check(EVP_DigestSign(ctx.get(), reinterpret_cast<unsigned char*>(signature.data()), &len,
              reinterpret_cast<const unsigned char*>(message.constData()), static_cast<size_t>(message.size()))
            == 1,
        "sign");
    return signature;
}

QByteArray SigningKey::signRelease(const QByteArray& program) const
{
    return program + sign(program) + QByteArray(ReleaseSignatureMagic, 8);
}

struct TestAuthority::Impl {
    PKey key { nullptr, &EVP_PKEY_free };
    Cert cert { nullptr, &X509_free };
};

TestAuthority::TestAuthority()
    : impl_(std::make_unique<Impl>())
{
    impl_->key = newEc();
    check(impl_->key != nullptr, "ca key");
    impl_->cert = makeCert(impl_->key.get(), "Test authority", nullptr);
    addExtension(impl_->cert.get(), impl_->cert.get(), NID_basic_constraints, "critical,CA:TRUE");
    addExtension(impl_->cert.get(), impl_->cert.get(), NID_key_usage, "critical,keyCertSign,cRLSign");
    addExtension(impl_->cert.get(), impl_->cert.get(), NID_subject_key_identifier, "hash");
    check(X509_sign(impl_->cert.get(), impl_->key.get(), EVP_sha256()) > 0, "ca sign");
}
TestAuthority::~TestAuthority() = default;

QSslCertificate TestAuthority::certificate() const { return QSslCertificate(certPem(impl_->cert.get()), QSsl::Pem); }

ServerIdentity TestAuthority::issue(const QStringList& subjectAltNames) const
{
    PKey key = newEc();
    check(key != nullptr, "server key");
    Cert cert = makeCert(key.get(), "Test server", impl_->cert.get());
    addExtension(cert.get(), impl_->cert.get(), NID_basic_constraints, "critical,CA:FALSE");
    addExtension(cert.get(), impl_->cert.get(), NID_ext_key_usage, "serverAuth");
    addExtension(cert.get(), impl_->cert.get(), NID_authority_key_identifier, "keyid:always");
    addExtension(
        cert.get(), impl_->cert.get(), NID_subject_alt_name, subjectAltNames.join(u',').toLatin1().constData());
    check(X509_sign(cert.get(), impl_->key.get(), EVP_sha256()) > 0, "server sign");
    return { QSslCertificate(certPem(cert.get()), QSsl::Pem), QSslKey(keyPem(key.get()), QSsl::Ec, QSsl::Pem) };
}

} // namespace kvorlan::test
