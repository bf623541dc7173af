/*
 * Checks release signatures in two ways. The first test signs a program in memory and confirms
 * that verifyRelease accepts it, then rejects altered files and unsuitable keys. The second runs
 * the shell tool end to end: its generated key line goes through parseInstallationSettings, and
 * the file it signs goes through verifyRelease with the resulting key.
 */
#include "settings/release_signature.h"

#include "settings/installation_settings.h"
#include "support/test_crypto.h"

#include <QFile>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace kvorlan {
namespace {

TEST(ReleaseSignature, OnlyTheUntouchedSignedProgramVerifies)
{
    const test::SigningKey publisher;
    const test::SigningKey stranger;
    // The explicit length 11 keeps the bytes after the embedded NUL, which a plain C string
    // constructor would drop. With the filler the program is 3011 bytes.
    const QByteArray program = QByteArray("MZ\x90\0program", 11) + QByteArray(3000, '\xcc');
    const QByteArray good = publisher.signRelease(program);
    // Has to hold before the rest means anything: a verifier that refused everything would pass
    // the rejection cases below.
    ASSERT_TRUE(verifyRelease(good, publisher.publicKey()));

    auto flipped = [&](qsizetype at) {
        QByteArray f = good;
        f[at] = static_cast<char>(f[at] ^ 0x01);
        return f;
    };
    // Offset 100 falls in the filler, program.size() + 5 in the trailer's signature, and the last
    // byte in the magic that ends the trailer.
    struct Case {
        const char* name;
        QByteArray file;
        QByteArray key;
    } cases[] = {
        { "another key", good, stranger.publicKey() },
        { "signed by another key", stranger.signRelease(program), publisher.publicKey() },
        { "no trailer", program, publisher.publicKey() },
        { "truncated", good.left(good.size() - 1), publisher.publicKey() },
        { "byte flipped in the program", flipped(100), publisher.publicKey() },
        { "byte flipped in the signature", flipped(program.size() + 5), publisher.publicKey() },
        { "byte flipped in the magic", flipped(good.size() - 1), publisher.publicKey() },
        { "bytes appended", good + "x", publisher.publicKey() },
        { "empty file", QByteArray(), publisher.publicKey() },
        { "empty program", publisher.signRelease(QByteArray()), publisher.publicKey() },
        { "no key", good, QByteArray() },
        { "short key", good, publisher.publicKey().left(31) },
    };
    for (const auto& c : cases)
        EXPECT_FALSE(verifyRelease(c.file, c.key)) << c.name;
}

// The publisher's tool and the program agree on the format and the key line.
TEST(ReleaseSignature, PublisherToolSignsWhatTheProgramAccepts)
{
    if (QStandardPaths::findExecutable(QStringLiteral("openssl")).isEmpty())
        GTEST_SKIP() << "openssl command not installed";
    const QString tool = QStringLiteral(KVORLAN_FIXTURES "/../../tools/sign-release.sh");
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    // Commands run inside the temporary directory, so key.pem and the other bare names resolve
    // there. The lambda returns a value, which rules out ASSERT macros; a failed run is recorded
    // and the test goes on.
    auto run = [&](const QStringList& args) {
        QProcess p;
        p.setWorkingDirectory(dir.path());
        p.start(QStringLiteral("/bin/sh"), QStringList { tool } + args);
        EXPECT_TRUE(p.waitForFinished(30000));
        EXPECT_EQ(p.exitCode(), 0) << p.readAllStandardError().toStdString();
        return p.readAllStandardOutput();
    };
    const QByteArray keyLine = run({ "genkey", "key.pem" });
    const InstallationSettings settings = parseInstallationSettings(keyLine);
    ASSERT_EQ(settings.publisherKey.size(), 32) << keyLine.toStdString();

    QFile program(dir.filePath(QStringLiteral("kvorlan")));
    ASSERT_TRUE(program.open(QIODevice::WriteOnly));
    program.write(QByteArray(4096, '\x7f'));
    program.close();
    run({ "sign", "key.pem", "kvorlan", "published" });
    QFile published(dir.filePath(QStringLiteral("published")));
    ASSERT_TRUE(published.open(QIODevice::ReadOnly));
    const QByteArray bytes = published.readAll();
    EXPECT_EQ(bytes.size(), 4096 + ReleaseTrailerSize);
    EXPECT_TRUE(verifyRelease(bytes, settings.publisherKey));
    EXPECT_FALSE(verifyRelease(bytes, test::SigningKey().publicKey()));
}

} // namespace
} // namespace kvorlan
