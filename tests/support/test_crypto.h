// Keys and certificates made at test time: the publisher's Ed25519 signing
// key for release files, and a certificate authority with server
// certificates for local HTTPS servers. Nothing here is stored on disk.
#pragma once

#include <QByteArray>
#include <QSslCertificate>
#include <QSslKey>
#include <QStringList>
#include <memory>

namespace kvorlan::test {

class SigningKey {
public:
    SigningKey(); // a fresh random key
    ~SigningKey();
    SigningKey(const SigningKey&) = delete;
    SigningKey& operator=(const SigningKey&) = delete;

    QByteArray publicKey() const; // 32 raw bytes
    QByteArray privateKeyPem() const;
    QByteArray sign(const QByteArray& message) const; // 64 bytes
    // program | signature | magic, as the publisher's tool writes it.
    QByteArray signRelease(const QByteArray& program) const;

private:
    struct Key;
    std::unique_ptr<Key> key_;
};

struct ServerIdentity {
    QSslCertificate certificate;
    QSslKey key;
};

class TestAuthority {
public:
    TestAuthority(); // a fresh self-signed authority
    ~TestAuthority();
    TestAuthority(const TestAuthority&) = delete;
    TestAuthority& operator=(const TestAuthority&) = delete;

    QSslCertificate certificate() const;
    // A server certificate for the given names ("IP:127.0.0.1", "DNS:localhost").
    ServerIdentity issue(const QStringList& subjectAltNames) const;

private:
    struct Impl;
    std::unique_ptr<Impl> impl_;
};

} // namespace kvorlan::test
