#include "platform/folder.h"

#include <QtGlobal>
#include <filesystem>
#include <system_error>

namespace kvorlan {

WriteFailure enterFolder(const QString& path)
{
    const std::filesystem::path folder(path.toStdU16String());
    std::error_code error;
    std::filesystem::create_directories(folder, error);
    // A regular file under the folder's name is no folder to enter.
    if (!error && !std::filesystem::is_directory(folder, error) && !error)
        error = std::make_error_code(std::errc::not_a_directory);
    if (!error)
        std::filesystem::current_path(folder, error);
    if (!error)
        return {};
#ifdef Q_OS_WIN
    const bool errorNumber = error.category() == std::generic_category();
#else
    const bool errorNumber = true; // both categories hold errno values here
#endif
    if (errorNumber)
        return writeFailureOf(error.value());
    return { WriteReason::Other, QString::fromLocal8Bit(error.message()) };
}

} // namespace kvorlan
