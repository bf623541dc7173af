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
    u"В файле \"%1\" больше %2 строк: такой файл программа не читает.",
    u"В файле \"%1\" строка %2 длиннее %3 знаков: такой файл программа не читает.",
    u"Цена не сохранена в \"%1\": строка %2 была бы длиннее %3 знаков. Файл не изменён.",
    u"%1 Взяты значения ECT по умолчанию.",
    u"Файл \"%1\" не прочитан: в строке %2 «%3» %4. Взяты значения ECT по умолчанию.",
    u"не три поля «профиль марка ECT»",
    u"профиль не В и не С",
    u"марка не Т21, Т22, Т23 или Т24",
    u"ECT не число больше 0 и не больше %1 кН/м",
    u"Значения ECT по умолчанию — типичные для марок, а не измеренные. Замените их измеренными значениями картона своего завода в файле %1.",
    u"ECT из файла %1: значения картона завода.",
    u"Прочность на сжатие считается для ящика: укажите высоту ящика.",
    u"Не выбраны профиль и марка картона.",
    u"Высота штабеля %1 мм меньше высоты ящика %2 мм.",
    u"Не выбрана укладка ящиков.",
    u"Не выбрана опора ящика на поддоне.",
    u"Внимание: ящик ниже 1/7 периметра — вне области формулы Мак-Ки",
    u"Внимание: ящик выше двух своих ширин — вне пропорций ГОСТ 9142",
    u"Внимание: хранение дольше 180 суток — потеря прочности как за 180 суток",
    u"Внимание: толщина %1 мм необычна для профиля %2 (обычно %3–%4 мм)",
    u"%1 выдержит, но её нет в прайс-листе",
    u"%1 выдержат, но их нет в прайс-листе",
    u"цена %1 в прайс-листе не читается: «%2»",
    u"прайс-лист не прочитан: %1",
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
