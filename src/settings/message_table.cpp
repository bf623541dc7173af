#include "settings/message_table.h"

#include <array>
#include <iterator>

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
    u"на диске нет свободного места", // MsgWriteDiskFull
    u"превышена дисковая квота", // MsgWriteQuotaExceeded
    u"нет прав на запись в эту папку или этот файл", // MsgWriteNoPermission
    u"диск доступен только для чтения", // MsgWriteReadOnlyDisk
    u"ошибка ввода-вывода", // MsgWriteInputOutput
    u"папка не существует", // MsgWriteNoFolder
    u"на этом месте находится папка", // MsgWriteIsFolder
    u"файл слишком велик для этого диска", // MsgWriteFileTooLarge
    u"слишком длинное имя файла", // MsgWriteNameTooLong
    u"файловая система не даёт файлу второго имени", // MsgWriteNoLinks
    u"Файл data.txt прочитан не полностью. Чтобы ничего не потерять, при закрытии программы он будет сохранён как "
    u"data.txt.bad, а data.txt будет записан заново.", // MsgSettingsKeptNote
    u"файл не прочитан и оставлен как есть", // MsgSettingsUnreadLeftAsIs
    u"Прежний файл \"%1\" оставлен без изменений, копия \"%2\" не создана.", // MsgSettingsOldKeptUnchanged
    u"прежний файл нельзя сохранить как \"%1\" (%2), поэтому он оставлен без изменений", // MsgSettingsCannotKeepOld
    u"Данные сохранены в \"%1\", но прежний файл не удалось сохранить как \"%2\": %3.", // MsgSettingsSavedButNotKept
    u"Не удалось записать файл \"%1\": %2", // MsgCannotWriteFile
    u"Проверка обновлений…", // MsgUpdateChecking
    u"Отмена", // MsgUpdateCancel
    u"Сервер обновлений не ответил за %1 с. Проверка обновлений пропущена.", // MsgUpdateCheckTimedOut
    u"Ответ сервера обновлений слишком велик.", // MsgUpdateReplyTooLong
    u"Обновление отклонено: сервер предложил файл с недопустимым именем.", // MsgUpdateRefusedName
    u"Обновление отклонено: недопустимый размер файла.", // MsgUpdateRefusedSize
    u"Обновление отклонено: ссылка на загрузку не защищена.", // MsgUpdateRefusedLink
    u"Обновление отклонено: загружено больше данных, чем объявлено.", // MsgUpdateRefusedTooLong
    u"Загруженный файл не подписан издателем программы и удалён. Программа не обновлена.", // MsgUpdateRefusedSignature
    u"Загрузка обновления прервана: сервер передавал меньше %1 байт в секунду за %2 с. Программа не обновлена.", // MsgUpdateDownloadTooSlow
    u"Не удалось запустить замену программы.", // MsgUpdateCannotStartScript
    u"сервер времени недоступен: запрос отклонён (порт закрыт или узел недоступен)", // MsgTimeServerRefused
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

} // namespace

QString MessageTable::text(int n) { return n >= 0 && n < Count ? table()[n] : QString(); }

void MessageTable::replace(int n, const QString& text)
{
    if (n >= 0 && n < Count)
        table()[n] = text;
}

void MessageTable::restoreBuiltIn()
{
    for (int i = 0; i < Count; ++i)
        table()[i] = builtIn(i);
}

QString MessageTable::builtIn(int n) { return n >= 0 && n < Count ? QString::fromUtf16(builtInText(n)) : QString(); }

} // namespace kvorlan
