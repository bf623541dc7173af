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
    u"Количество «%1» — не целое число",
    u"Количество «%1» должно быть больше нуля",
    u"Количество «%1» указано дважды",
    u"В предложении не больше %1 количеств: «%2» — лишнее",
    u"Не указано ни одного количества",
    u"Файл «%1» не прочитан: в нём %2 строк или больше",
    u"Файл «%1» не прочитан: он размером %2 МБ или больше",
    u"Файл «%1» не прочитан",
    u"В файле «%1» нет строки заголовка",
    u"В строке %1 полей, в заголовке %2",
    u"%1 = «%2»: нет такого пункта (от -1 до %3)",
    u"%1 = «%2»: число от 0 до 100",
    u"Файл «%1» не прочитан: реквизиты и условия предложения взяты по умолчанию",
    u"Файл «%1» повреждён (строка «%2»): он сохранён как «%3», реквизиты и условия предложения взяты по умолчанию",
    u"Файл «%1» повреждён (строка «%2»), но не сохранён: %3. Реквизиты и условия предложения взяты по умолчанию",
    u"Логотип «%1» не найден: предложение записано без него",
    u"Логотип «%1» больше %2 МБ: предложение записано без него",
    u"Логотип «%1» не прочитан как изображение: предложение записано без него",
    u"Ставка НДС «%1» — не число от 0 до 100",
    u"Срок действия «%1» — не целое число дней от 0 до 3650",
    u"Цены включают НДС %1 %; в предложении он выделен",
    u"В предложении к ценам будет начислен НДС %1 %",
    u"Нет рассчитанных тиражей",
    u"Предложение не сохранено в журнале: %1",
    u"Файл «%1» не записан: %2",
    u"С расчетом № %1 коммерческое предложение не сохранялось",
    u"Предложение № %1 от %2 из журнала: цены с НДС %3 %, как оно было составлено",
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
