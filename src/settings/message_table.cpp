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
    u"Файл «%1» не записан: %2",
    u"экспорт прерван",
    u"книга XLSX не создана: %1",
    u"книга XLSX вышла неполной (%1); возможно, переполнена временная папка «%2»",
    u"Журнал",
    u"№",
    u"Дата",
    u"Заказчик",
    u"Примечание",
    u"Вид изделия",
    u"Длина, мм",
    u"Ширина, мм",
    u"Высота, мм",
    u"Профиль",
    u"Марка",
    u"Слои",
    u"Рулон",
    u"Тираж, шт",
    u"Цена за шт.",
    u"Сумма заказа",
    u"Адрес доставки",
    u"Город",
    u"№ техкарты",
    u"Вид",
    u"Размер, мм",
    u"Картон",
    u"Тираж",
    u"Сейчас",
    u"Копия сохранена под №\u00a0%1",
    u"Удалить из журнала %1 расчет?|Удалить из журнала %1 расчета?|Удалить из журнала %1 расчетов?",
    u"Удален %1 расчет. Пока окно открыто, его можно вернуть.|Удалено %1 расчета. Пока окно открыто, их можно вернуть.|Удалено %1 расчетов. Пока окно открыто, их можно вернуть.",
    u"Возвращен %1 расчет|Возвращено %1 расчета|Возвращено %1 расчетов",
    u"Нечего выгружать: список пуст или ничего не выбрано",
    u"Выгружено расчетов: %1 в «%2»",
    u"Последние %1, журнал читается…",
    u"Расчетов: %1",
    u"Найдено %1 из %2",
    u"Заказчик, примечание, адрес, город, размер (300×200), № техкарты",
    u"Перенести расчет в окно расчета и пересчитать по сегодняшним ценам",
    u"Сохранить копию расчета для другого заказчика",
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
