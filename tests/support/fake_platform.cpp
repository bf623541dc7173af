#include "support/fake_platform.h"

#include "settings/message_table.h"

#include <QDir>

namespace kvorlan::test {
namespace {

FakePlatform* current = nullptr;

// Every test starts with a fresh fake and the built-in texts.
class ResetListener : public ::testing::EmptyTestEventListener {
    void OnTestStart(const ::testing::TestInfo&) override
    {
        if (current)
            current->reset();
        MessageTable::restoreBuiltIn();
    }
};

} // namespace

FakePlatform::FakePlatform() { reset(); }

bool FakePlatform::askYesNo(const QString& text, const QString& title)
{
    questions.append(text);
    questionTitles.append(title);
    if (answers.empty())
        return false;
    const bool answer = answers.front();
    answers.pop_front();
    return answer;
}

std::optional<QString> FakePlatform::askSaveFileName(const QString& defaultName, const QString&)
{
    saveDefaults.append(defaultName);
    if (saveNames.empty())
        return std::nullopt;
    const bool cancelled = !saveNames.front().has_value();
    const QString name = cancelled ? QString() : *saveNames.front();
    saveNames.pop_front();
    if (cancelled)
        return std::nullopt;
    return name;
}

void FakePlatform::reset()
{
    messages.clear();
    messageKinds.clear();
    questions.clear();
    questionTitles.clear();
    answers.clear();
    saveNames.clear();
    saveDefaults.clear();
    openedDocuments.clear();
    opensDocuments = true;
    clipboard.clear();
    clipboardImage = QImage();
    scratch_ = std::make_unique<QTemporaryDir>();
    QDir(scratch_->path()).mkpath(QStringLiteral("program"));
    QDir(scratch_->path()).mkpath(QStringLiteral("current"));
    programDir = scratch_->filePath(QStringLiteral("program"));
    currentDir = scratch_->filePath(QStringLiteral("current"));
}

FakePlatform& fakePlatform() { return *current; }

void FakePlatformEnvironment::SetUp()
{
    current = new FakePlatform;
    setPlatform(current);
    ::testing::UnitTest::GetInstance()->listeners().Append(new ResetListener);
}

void FakePlatformEnvironment::TearDown()
{
    setPlatform(nullptr);
    delete current;
    current = nullptr;
}

} // namespace kvorlan::test
