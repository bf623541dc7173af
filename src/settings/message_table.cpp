#include "settings/message_table.h"

#include "platform/platform_text.h"

#include <array>
#include <iterator>
#include <mutex>

namespace kvorlan {
namespace {

const std::array<const char16_t*, MessageTable::PositionalCount> kPositional = {
    u"Гофролист",
    u"Гофрорулон",
    u"Гофроящик",
    u"Технологическая карта №",
    u"Профиль картона",
    u"Марка картона",
    u"Партия заказа",
    u"Вид упаковки",
    u"в пачке, шт.",
    u"стрип-лента, м.",
    u"уголок, шт.", // 10
    u"поддон, шт",
    u"Ст-ть доставки",
    u"Ст-ть 1 изделия",
    u"Ст-ть штанц-формы",
    u"Адрес доставки",
    u"Стоимость заказа, руб. в т.ч. НДС 20%",
    u"Схема развертки",
    u"Согласовано",
    u"Исполнитель",
    u"Заказчик", // 20
    u"М.П.",
    u"Длина,",
    u"Ширина,",
    u"ящика",
    u"листа",
    u" мм",
    u"Стоимость",
    u"на 1",
    u"ящик",
    u"лист", // 30
    u"доставки",
    u"упаковки",
    u"печати",
    u"картона в",
    u"ящике",
    u"листе",
    u"(без отхода)",
    u"(с отходом)",
    u"Итого стоимость",
    u"Не могу сохранить данные", // 40
    u"Ошибка получения даты",
    u"Ошибка чтения файла данных!",
    u"", // 43: reserved, never shown
    u"На лист не укладывается ни одной заготовки!",
    u"Укажите размер партии заказа!",
    u"гофро",
    u"рулона",
    u"Неверные параметры ящика!",
    u"Для вставки размеров ящика в буфере должен быть текст формата: длина х ширина х высота",
    u"Стрейч-плёнка", // 50
    u"Всего в укладке",
    u"пачек",
    u"слоёв по",
    u"Свесы",
    u"по длине",
    u"по ширине",
    u"Количество поддонов:",
    u"", // 58
};

// The added entries, in the order of AddedMessage, then an end mark (which
// lets the list be empty).
const char16_t* const kAdded[] = {
    u"Переполнение при вычислении: результат слишком велик. Проверьте введённые значения.",
    u"Файл \"%1\" слишком велик (%2): такой файл не бывает больше %3 МБ. Файл не прочитан.",
    u"%1 МБ",
    u"больше %1 МБ",
    u"В файле \"%1\" больше %2 строк: такой файл программа не читает.",
    u"на диске нет свободного места",
    u"превышена дисковая квота",
    u"нет прав на запись в эту папку или этот файл",
    u"диск доступен только для чтения",
    u"ошибка ввода-вывода",
    u"папка не существует",
    u"на этом месте находится папка",
    u"файл слишком велик для этого диска",
    u"слишком длинное имя файла",
    u"Не удалось записать файл \"%1\": %2",
    u"Деление на ноль: партия заказа равна нулю",
    u"Окно упаковки недоступно",
    nullptr,
};
constexpr int kAddedCount = int(std::size(kAdded)) - 1;
static_assert(MessageTable::PositionalCount + kAddedCount == MessageTable::Count,
              "every AddedMessage needs its Russian text in kAdded, in the same order");

const char16_t* builtInText(int n)
{
    if (n < MessageTable::PositionalCount)
        return kPositional[n];
    return kAdded[n - MessageTable::PositionalCount];
}

// The platform's reasons are read from the table by work running off the
// window's thread (an export's failed write) while a language may be applied.
std::mutex tableMutex;

std::array<QString, MessageTable::Count>& table()
{
    static std::array<QString, MessageTable::Count> current = [] {
        std::array<QString, MessageTable::Count> t;
        for (int i = 0; i < MessageTable::Count; ++i)
            t[i] = QString::fromUtf16(builtInText(i));
        return t;
    }();
    return current;
}

// The platform layer's reasons, in the table's current language.
QString platformWording(PlatformText text)
{
    switch (text) {
    case PlatformText::Overflow:
        return msg(MsgOverflow);
    case PlatformText::FileTooLarge:
        return msg(MsgFileTooLarge);
    case PlatformText::SizeMegabytes:
        return msg(MsgSizeMegabytes);
    case PlatformText::SizeOverMegabytes:
        return msg(MsgSizeOverMegabytes);
    case PlatformText::TooManyLines:
        return msg(MsgTooManyLines);
    case PlatformText::DiskFull:
        return msg(MsgDiskFull);
    case PlatformText::DiskQuota:
        return msg(MsgDiskQuota);
    case PlatformText::NoWriteRights:
        return msg(MsgNoWriteRights);
    case PlatformText::ReadOnlyDisk:
        return msg(MsgReadOnlyDisk);
    case PlatformText::InputOutputError:
        return msg(MsgInputOutputError);
    case PlatformText::NoSuchFolder:
        return msg(MsgNoSuchFolder);
    case PlatformText::FolderInTheWay:
        return msg(MsgFolderInTheWay);
    case PlatformText::FileTooLargeForDisk:
        return msg(MsgFileTooLargeForDisk);
    case PlatformText::NameTooLong:
        return msg(MsgNameTooLong);
    }
    return QString();
}

} // namespace

QString MessageTable::text(int n)
{
    if (n < 0 || n >= Count)
        return QString();
    const std::lock_guard lock(tableMutex);
    return table()[n];
}

void MessageTable::replace(int n, const QString& text)
{
    if (n < 0 || n >= Count)
        return;
    const std::lock_guard lock(tableMutex);
    table()[n] = text;
}

void MessageTable::restoreBuiltIn()
{
    {
        const std::lock_guard lock(tableMutex);
        for (int i = 0; i < Count; ++i)
            table()[i] = builtIn(i);
    }
    setPlatformWording(&platformWording);
}

QString MessageTable::builtIn(int n) { return n >= 0 && n < Count ? QString::fromUtf16(builtInText(n)) : QString(); }

} // namespace kvorlan
