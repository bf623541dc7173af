#!/usr/bin/env python3
"""Writes src/costing/ui/main_window.ui: the main window's controls with their
object names, positions, sizes and captions. Run after changing the layout."""
import os
from xml.sax.saxutils import escape

W = []  # (parent, xml)

def prop_rect(x, y, w, h):
    return f'<property name="geometry"><rect><x>{x}</x><y>{y}</y><width>{w}</width><height>{h}</height></rect></property>'

def text_prop(name, t):
    return f'<property name="{name}"><string>{escape(t)}</string></property>'

def label(name, x, y, text, w=None, h=14, bold=False, red=False, visible=True):
    w = w or max(40, int(len(text) * 6.3) + 6)
    extra = ''
    if bold:
        extra += '<property name="font"><font><bold>true</bold></font></property>'
    if red:
        extra += '<property name="styleSheet"><string>color: rgb(255, 0, 0);</string></property>'
    if not visible:
        extra += '<property name="visible"><bool>false</bool></property>'
    return f'<widget class="QLabel" name="{name}">{prop_rect(x, y, w, h)}{text_prop("text", text)}{extra}</widget>'

def edit(name, x, y, text="", w=121, h=21):
    return f'<widget class="QLineEdit" name="{name}">{prop_rect(x, y, w, h)}{text_prop("text", text)}</widget>'

def button(name, x, y, text, w=121, h=25):
    return f'<widget class="QPushButton" name="{name}">{prop_rect(x, y, w, h)}{text_prop("text", text)}<property name="autoDefault"><bool>false</bool></property></widget>'

def radio(name, x, y, w, h, title, visible=True):
    extra = '' if visible else '<property name="visible"><bool>false</bool></property>'
    return f'<widget class="kvorlan::RadioGroup" name="{name}">{prop_rect(x, y, w, h)}{text_prop("title", title)}{extra}</widget>'

def combo(name, x, y, w=145, h=21):
    return f'<widget class="QComboBox" name="{name}">{prop_rect(x, y, w, h)}<property name="editable"><bool>true</bool></property></widget>'

def tab(name, title, children):
    return f'<widget class="QWidget" name="{name}"><attribute name="title"><string>{escape(title)}</string></attribute>{"".join(children)}</widget>'

LX, EX = 16, 300  # caption and input columns inside a tab

def row(lbl, lbltext, ed, edtext, y, ew=121):
    return [label(lbl, LX, y + 3, lbltext), edit(ed, EX, y, edtext, ew)]

tabs = []
tabs.append(tab("TabSheet1", "Изделие", [
    label("Label51", LX, 19, "Вид изделия:"), combo("ComboBox1", EX, 16),
    *row("Label1", "Длина ящика, мм", "Edit1", "300", 48),
    *row("Label2", "Ширина ящика, мм", "Edit2", "200", 78),
    *row("Label3", "Высота ящика, мм", "Edit3", "100", 108),
    radio("RadioGroup4", LX, 48, 185, 80, "Виды рулонов", visible=False),
    radio("RadioGroup5", 216, 48, 185, 80, "Намотка рулонов", visible=False),
    *row("Label21", "Партия заказа, шт", "Edit10", "14000", 138),
    *row("Label5", "Ширина клапана, мм", "Edit5", "40", 168),
]))
tabs.append(tab("TabSheet2", "Картон", [
    radio("RadioGroup1", 16, 8, 120, 80, "Профиль"),
    radio("RadioGroup2", 146, 8, 120, 130, "Марка"),
    radio("RadioGroup3", 276, 8, 240, 130, "Слои"),
    label("Label4", LX, 163, "Высота гофра, мм (толщина картона)"), edit("Edit4", EX, 160, "4"),
    label("Label6", LX, 193, "Формат листа, мм"), edit("Edit6", EX, 190, "2060"),
    label("Label18", LX, 223, "Стоимость 1 м2 гофрокартона"), edit("Edit7", EX, 220, "34.67"),
    button("Button2", EX + 129, 218, "Сохранить", 90),
]))
tabs.append(tab("TabSheet3", "Упаковка", [
    *row("Label22", "Стоимость упаковки 1 партии", "Edit11", "3000", 16),
    button("Button3", EX + 129, 14, "Расчитать", 90),
]))
tabs.append(tab("TabSheet4", "Доставка", [
    *row("Label20", "Стоимость доставки", "Edit9", "0", 16),
    label("Label52", LX, 49, "Адрес доставки:"), edit("Edit18", 130, 46, "", 390),
    label("Label56", LX, 79, "Город:"), edit("Edit20", 130, 76, "", 390),
]))
tabs.append(tab("TabSheet5", "Печать", [
    *row("Label19", "Стоимость печатной формы", "Edit8", "0", 16),
    *row("Label45", "Стоимость печати за 1 см2", "Edit14", "0", 46),
    *row("Label35", "Площадь запечатки, см2", "Edit12", "0", 76),
]))
tabs.append(tab("TabSheet6", "Штамп", [
    *row("Label36", "Стоимость штампа", "Edit16", "3000", 16),
    label("Label37", LX, 49, "Число изделий на штампе"), edit("Edit15", EX, 46, "0", 104),
    f'<widget class="kvorlan::UpDown" name="UpDown1">{prop_rect(EX + 104, 46, 17, 21)}</widget>',
    *row("Label48", "Стоимость 1 прогона", "Edit17", "0.1", 76),
]))
lim = [label("Label67", 240, 10, "Минимум"), label("Label68", 380, 10, "Максимум")]
for i, (lb, txt, mn, mnv, mx, mxv) in enumerate([
        ("Label62", "Длина заготовки", "Edit21", "", "Edit26", "2400"),
        ("Label63", "Ширина заготовки", "Edit22", "350", "Edit27", "1400"),
        ("Label64", "Длина ящика", "Edit23", "105", "Edit28", ""),
        ("Label65", "Ширина ящика", "Edit24", "255", "Edit29", ""),
        ("Label66", "Расстояние между клапанами", "Edit25", "90", "Edit30", "")]):
    y = 32 + i * 30
    lim += [label(lb, LX, y + 3, txt), edit(mn, 240, y, mnv, 121), edit(mx, 380, y, mxv, 121)]
tabs.append(tab("TabSheet7", "Ограничения", lim))
tabs.append(tab("TabSheet8", "Language", [label("Label60", LX, 19, "Language:"), combo("ComboBox2", 130, 16, 200)]))
tabs.append(tab("TabSheet9", "Обновления", [
    label("Label69", 12, 18, "Текущая версия программы", w=340),
    label("Label61", 12, 51, "Проверять обновления:", w=340),
    button("Button7", 368, 13, "Проверять обновления", 146),
]))

# The tab "Прочность": will the box hold in a stack? Its inputs above, the
# answer below. New controls are named for what they show; the verdict, the
# "no grade" line, the message and the cautions are shown by the program.
def radiobutton(name, x, y, text, w, h=19, checked=False):
    extra = '<property name="checked"><bool>true</bool></property>' if checked else ''
    return f'<widget class="QRadioButton" name="{name}">{prop_rect(x, y, w, h)}{text_prop("text", text)}{extra}</widget>'

def checkbox(name, x, y, text, w, h=19):
    return f'<widget class="QCheckBox" name="{name}">{prop_rect(x, y, w, h)}{text_prop("text", text)}</widget>'

def green(xml):
    return xml.replace('</widget>', '<property name="styleSheet"><string>color: rgb(0, 128, 0);</string></property></widget>', 1)

RY = 17  # result rows
IY = 24  # input rows
RX = 398  # the results' values, right of their long captions
R0 = 193  # first result row
tabs.append(tab("StrengthTab", "Прочность", [
    label("StrengthLabelMass", LX, 9, "Масса ящика с грузом (брутто), кг"), edit("StrengthEditMass", EX, 6, "10"),
    radiobutton("StrengthStackByCount", LX - 2, 7 + IY, "Ящиков в штабеле, шт", 270, checked=True),
    edit("StrengthEditStack", EX, 6 + IY, "5"),
    radiobutton("StrengthStackByHeight", LX - 2, 7 + 2 * IY, "Высота штабеля ящиков, мм", 270),
    edit("StrengthEditStackHeight", EX, 6 + 2 * IY, "1500"),
    label("StrengthLabelDays", LX, 9 + 3 * IY, "Срок хранения под нагрузкой, сут"),
    edit("StrengthEditDays", EX, 6 + 3 * IY, "30"),
    label("StrengthLabelHumidity", LX, 9 + 4 * IY, "Относительная влажность на складе, %"),
    edit("StrengthEditHumidity", EX, 6 + 4 * IY, "50"),
    # The board's own thickness, apart from the flute field of the costing.
    label("StrengthLabelThickness", LX, 9 + 5 * IY, "Толщина картона, мм"),
    edit("StrengthEditThickness", EX, 6 + 5 * IY, "3"),
    checkbox("StrengthCheckInterlocked", LX - 2, 150, "Укладка вперевязку (не колоннами)", 400),
    checkbox("StrengthCheckPallet", LX - 2, 169, "Свес за край поддона или зазор между досками", 400),
    label("StrengthLabelEct", LX, R0, "ECT картона, кН/м:"), label("StrengthValueEct", RX, R0, "0", w=60),
    label("StrengthLabelPredicted", LX, R0 + RY, "Прочность ящика на сжатие, Н / кгс:"),
    label("StrengthValuePredicted", RX, R0 + RY, "0", w=60),
    label("StrengthLabelRequired", LX, R0 + 2 * RY, "Требуемое сопротивление сжатию (с учётом условий), Н / кгс:"),
    label("StrengthValueRequired", RX, R0 + 2 * RY, "0", w=60),
    label("StrengthLabelMargin", LX, R0 + 3 * RY, "Запас прочности (прочность / требуемое):"),
    label("StrengthValueMargin", RX, R0 + 3 * RY, "0", w=40),
    green(label("StrengthHolds", RX + 38, R0 + 3 * RY, "Выдержит", bold=True, visible=False)),
    label("StrengthFails", RX + 38, R0 + 3 * RY, "Не выдержит", bold=True, red=True, visible=False),
    label("StrengthLabelLoadRatio", LX, R0 + 4 * RY, "Прочность / фактическая нагрузка на нижний ящик:"),
    label("StrengthValueLoadRatio", RX, R0 + 4 * RY, "0", w=40),
    label("StrengthLabelCheapest", LX, R0 + 5 * RY, "Дешевле всех выдержит марка (цена):"),
    label("StrengthValueCheapest", RX, R0 + 5 * RY, "", w=60),
    label("StrengthNoGrade", RX, R0 + 5 * RY, "ни одна марка", red=True, visible=False),
    label("StrengthNoPrice", RX, R0 + 5 * RY, "нет в прайс-листе", red=True, visible=False),
    # The notes below the results are stacked by the program, one under the
    # other, as many as apply.
    label("StrengthMessage", LX, 296, "", w=500, bold=True, red=True, visible=False),
    label("StrengthEctProblem", LX, 296, "", w=500, red=True, visible=False),
    label("StrengthUnpriced", LX, 296, "", w=500, red=True, visible=False),
    label("StrengthCautionThickness", LX, 296, "", w=500, red=True, visible=False),
    label("StrengthCautionSquat", LX, 296, "Внимание: ящик ниже 1/7 периметра — вне области формулы Мак-Ки",
          red=True, visible=False),
    label("StrengthCautionTall", LX, 296, "Внимание: ящик выше двух своих ширин — вне пропорций ГОСТ 9142",
          red=True, visible=False),
    label("StrengthCautionStorage", LX, 296, "Внимание: хранение дольше 180 суток — потеря прочности как за 180 суток",
          red=True, visible=False),
]))

main = []
main.append(f'<widget class="QTabWidget" name="PageControl1">{prop_rect(8, 8, 541, 390)}<property name="currentIndex"><number>0</number></property>{"".join(tabs)}</widget>')
main.append(button("Button1", 24, 418, "Расчет", 121, 25))
ys = [449, 468, 484, 503, 522, 541, 560, 579, 598, 617, 636, 655, 674, 693]
rows = [("Label40", "Обрезь, мм:", "Label41"), ("Label42", "Отход, м2:", "Label43"),
        ("Label12", "Площадь заготовки без учёта отхода, м2:", "Label15"),
        ("Label13", "Площадь заготовки с учётом отхода м2:", "Label16"),
        ("Label14", "Количество заготовок на листе:", "Label17"),
        ("Label38", "Потребность картона на партию, м2:", "Label39"),
        ("Label54", "Потребность картона на партию, кг", "Label55"),
        ("Label49", "Количество прогонов штампа:", "Label50"),
        ("Label23", "Стоимость доставки на 1 ящик:", "Label24"),
        ("Label25", "Стоимость упаковки на 1 ящик:", "Label26"),
        ("Label27", "Стоимость печати на 1 ящик:", "Label28"),
        ("Label29", "Стоимость картона в ящике (без отхода):", "Label30"),
        ("Label33", "Стоимость картона в ящике (с отходом):", "Label32"),
        ("Label31", "Итого стоимость ящика:", "Label34")]
for (cap, text, val), y in zip(rows, ys):
    bold = cap == "Label31"
    main.append(label(cap, 30, y, text, w=235, bold=bold))
    main.append(label(val, 267, y, "0", w=60, bold=bold))
main.append(label("Label46", 362, 693, "Итого стоимость заказа:", w=180, bold=True))
main.append(label("Label47", 547, 693, "0", w=120, bold=True))
# The middle column stands beside the rows whose values stay short (trim,
# waste, blank areas, blanks per sheet) and ends above the board for the
# order: the values from that row down (a whole order of up to a billion
# items) run on to the right under it. The row left free between the
# documents and the reset takes two more small buttons (x 328 and 430).
main.append(label("Label53", 328, 401, "№ Технологической карты:", w=200))
main.append(edit("Edit19", 328, 416, "", 200))
main.append(button("Button5", 328, 440, "Технологическая карта", 200, 23))
main.append(button("Button4", 328, 466, "Отчет", 98, 23))
main.append(button("Button8", 430, 466, "DXF", 98, 23))
# The quote journal: the last calculation into it, and the journal window;
# beside them the commercial offer of the box at several quantities.
main.append(button("SaveQuoteButton", 328, 492, "В журнал", 70, 23))
main.append(button("JournalButton", 402, 492, "Журнал", 62, 23))
main.append(button("OfferButton", 468, 492, "КП…", 60, 23))
main.append(button("Button6", 328, 518, "Обнулить данные", 200, 23))
main.append(f'<widget class="QLabel" name="Image1">{prop_rect(551, 0, 620, 497)}<property name="alignment"><set>Qt::AlignLeft|Qt::AlignTop</set></property></widget>')
warn = [("Label10", "Внимание: нарушено ограничеие на ширину заготовки"),
        ("Label8", "Внимание: нарушено ограничение на расстояние между клапанами "),
        ("Label9", "Внимание: нарушено ограничеие на длину заготовки "),
        ("Label7", "Внимание: нарушено ограничеие на длину ящика "),
        ("Label11", "Внимание: нарушено ограничеие на ширину ящика ")]
for i, (name, text) in enumerate(warn):
    main.append(label(name, 684, 520 + i * 19, text, w=480, bold=True, red=True, visible=False))
# The journal's short confirmations, below the warnings.
main.append(label("JournalStatusLabel", 684, 622, "", w=480, visible=False))
main.append(f'<widget class="QProgressBar" name="ProgressBar1">{prop_rect(328, 645, 835, 20)}<property name="value"><number>0</number></property><property name="visible"><bool>false</bool></property></widget>')
main.append(label("Label59", 1050, 693, "current date", w=110))

ui = f'''<?xml version="1.0" encoding="UTF-8"?>
<ui version="4.0">
 <class>TForm1</class>
 <widget class="QDialog" name="Form1">
  {prop_rect(0, 0, 1171, 714)}
  {text_prop("windowTitle", "Расчет стоимости гофроящика")}
  {"".join(main)}
 </widget>
 <customwidgets>
  <customwidget><class>kvorlan::RadioGroup</class><extends>QGroupBox</extends><header>platform/ui/radio_group.h</header></customwidget>
  <customwidget><class>kvorlan::UpDown</class><extends>QWidget</extends><header>platform/ui/up_down.h</header></customwidget>
 </customwidgets>
 <resources/>
 <connections/>
</ui>
'''
out = os.path.join(os.path.dirname(__file__), "..", "src", "costing", "ui", "main_window.ui")
open(out, "w", encoding="utf-8").write(ui)
