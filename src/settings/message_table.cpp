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
    u"Найденная раскладка: %1 в слое; больше не поместится",
    u"Найденная раскладка: %1 в слое; возможно, поместится ещё до %2",
    u"%1 пачка",
    u"%1 пачки",
    u"%1 пачек",
    u"Поиск лучшей раскладки…",
    u"Поиск лучшей раскладки отменён",
    u"Размеры укладки не могут превышать %1 мм",
    u"Размеры пачки должны быть больше нуля",
    u"Размеры поддона и свесы не могут быть отрицательными",
    u"Длина и ширина пачки должны быть целыми числами",
    u"Не удалось записать файл \"%1\": %2",
    u"Документ сохранён в файл \"%1\", но открыть его не удалось: в системе нет программы для просмотра этого файла. "
    u"Откройте его из этой папки сами.",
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
