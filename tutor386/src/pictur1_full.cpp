// PICTUR1: the full-screen pictures of part 1, drawn on page 1 in the viewport the reader sets
// (2,2)-(639,349); each waits for one key.
#include "risunok.h"
#include "tutor386.h"

namespace tutor386 {

// One row of the register use table: its name, then the six cells.
struct stroka {
    // Top of the row's text, 6 pixels under the rule above it: the first rule is at 63, so the
    // rows go 69, 86, 103 and on in steps of 17. The cell code below repeats some of these values
    // as literals, so moving a row means changing both places.
    int y;
    const char* name;
    // Left edge of the name, set by hand for its length. In the 8-pixel font the longest name, 19
    // characters, takes 152 pixels from x 20 and ends at 172, just short of the column line at
    // 176.
    int nx;
};

// Draws the grid first, then the cells mode by mode and colour by colour. The current colour is
// global in BGI, so a setcolor covers the texts up to the next one, and a call moved to another
// group changes colour with it.
void pictur1a() {
    int i, x;
    static const stroka rows[10] = {{69, "ОБЩИЕ"_cp866, 50},
                                    {86, "СЕГМЕНТНЫЕ"_cp866, 40},
                                    {103, "EFLAGS", 50},
                                    {120, "УПРАВЛЯЮЩИЕ"_cp866, 40},
                                    {137, "GDTR", 60},
                                    {154, "IDTR", 60},
                                    {171, "LDTR", 60},
                                    {188, "TR", 70},
                                    {205, "УПРАВЛЕНИЕ ОТЛАДКОЙ"_cp866, 20},
                                    {222, "ТЕСТОВЫЕ"_cp866, 50}};
    const char* da = "ДА"_cp866;
    const char* net = "НЕТ"_cp866;

    cleardevice();
    setbkcolor(0);
    setcolor(15);
    rectangle(15, 20, 635, 233);
    // Eleven rules, 63, 80 and on to 233. The last falls on the bottom side of the frame, so the
    // ten rows between them need no closing line of their own.
    for (i = 63; i <= 233; i += 17) line(16, i, 634, i);
    line(180, 50, 634, 50);
    // Three passes, x = 176, 328 and 480, one per processor mode. The second line, at x + 77,
    // starts only at y 51, below the header, and splits the column into a loading half and a
    // memory half: 253, 405 and 557.
    for (x = 176; x <= 480; x += 152) {
        line(x, 21, x, 232);
        line(x + 77, 51, x + 77, 232);
        outtextxy(x + 12, 25, "ИСПОЛЬЗОВАНИЕ в"_cp866);
        // One text heads both halves: the first word ends at x + 68, and three spaces carry the
        // second to x + 92, past the divider at x + 77.
        outtextxy(x + 4, 53, "загрузка   память"_cp866);
    }
    outtextxy(182, 37, "реальном режиме"_cp866);
    outtextxy(334, 37, "защищенном режиме"_cp866);
    outtextxy(486, 37, "виртуальном режиме"_cp866);

    setcolor(9);
    outtextxy(50, 39, "РЕГИСТРЫ"_cp866);
    for (i = 0; i < 10; i++) outtextxy(rows[i].nx, rows[i].y, rows[i].name);

    // Real mode: a pair in one text.
    for (i = 0; i < 10; i++) {
        // Rows 6 and 7, LDTR and TR, are the ones not used in real mode. The inner spaces of each
        // string place its second word: from x 205, ten characters put it at 285, right of the
        // divider at 253.
        if (i == 6 || i == 7) {
            setcolor(11);
            outtextxy(200, rows[i].y, "НЕТ      НЕТ"_cp866);
        } else {
            setcolor(12);
            outtextxy(205, rows[i].y, "ДА        ДА"_cp866);
        }
    }
    // Protected mode.
    setcolor(12);
    // The literal heights 69, 86 and 103 are rows 0 to 2 and have to stay equal to the table's y
    // values.
    outtextxy(359, 69, da);
    outtextxy(436, 69, da);
    outtextxy(359, 86, da);
    outtextxy(436, 86, da);
    outtextxy(359, 103, "ДА        ДА  "_cp866);
    // Rows 4 to 7 of the memory half come from this loop, and rows 3, 8 and 9 from the three PL=0
    // texts at x 423. Together they fill the half without writing a cell twice.
    for (i = 4; i < 8; i++) outtextxy(436, rows[i].y, da);
    setcolor(14);
    for (i = 3; i < 10; i++) outtextxy(350, rows[i].y, "PL=0");
    outtextxy(423, 120, "PL=0");
    outtextxy(423, 205, "PL=0");
    outtextxy(423, 222, "PL=0");
    // Virtual mode.
    setcolor(12);
    outtextxy(513, 69, da);
    outtextxy(590, 69, da);
    outtextxy(513, 86, da);
    outtextxy(590, 86, da);
    // Shares the memory half with the loop at x 585 further down: rows 3 to 5 here, 6 to 9 there.
    // If one bound moves without the other, a cell stays empty or gets two texts on top of each
    // other.
    for (i = 3; i < 6; i++) outtextxy(590, rows[i].y, da);
    setcolor(14);
    // Two cells in one text again: ten characters from x 500 bring the second to 580, beyond the
    // divider at 557.
    outtextxy(500, 103, "I/O PL    I/O PL");
    setcolor(11);
    for (i = 3; i < 10; i++) outtextxy(510, rows[i].y, net);
    for (i = 6; i < 10; i++) outtextxy(585, rows[i].y, net);

    setcolor(15);
    outtextxy(15, 240, "ПРИМЕЧАНИЯ:"_cp866);
    setcolor(14);
    outtextxy(25, 255, "PL=0: регистры могут использоваться только когда"_cp866);
    outtextxy(70, 268, "текущий уровень привелегий равен нулю."_cp866);
    outtextxy(25, 283, "I/O PL: команды PUSHF и POPF делают"_cp866);
    outtextxy(86, 296, "уровень привилегий I/O чувствительным в виртуальном режиме."_cp866);
    setcolor(12);
    outtextxy(25, 313, "ДА:означает,что регистры используются"_cp866);
    setcolor(11);
    outtextxy(25, 328, "НЕТ:означает,что регистры  не используются"_cp866);
    outtextxy(80, 10, "ТАБЛИЦА ИСПОЛЬЗОВАНИЯ РИГИСТРОВ МИКРОПРОЦЕССОРА  intel 80386"_cp866);
    getch();
}

// An adder: a circle with a plus.
static void summator(int x, int y) {
    // Takes the current colour, so the caller sets it first. The radius decides where arrows stop:
    // 6 pixels off centre the circle is 8 high, so those coming down at x 234 and 246 onto the
    // adder at (240,126) meet it at about 118 and end at 119.
    circle(x, y, 10);
    line(x - 5, y, x + 5, y);
    line(x, y - 4, x, y + 4);
}

// Boxes come first and the connectors last. Both are plain coordinates with no link between them,
// so shifting a box also means shifting the lines that touch it.
void picture2() {
    int k;
    // Listed from back to front: each card is laid 10 pixels right and down over the one before
    // it, so the last name, CS, is on the card that stays fully visible.
    static const char* sr[6] = {"SS", "GS", "FS", "ES", "DS", "CS"};

    cleardevice();
    setbkcolor(0);
    setcolor(15);
    rectangle(5, 190, 230, 310);
    outtextxy(20, 180, "ДЕСКРИПТОРЫ РЕГИСТРОВ"_cp866);
    outtextxy(10, 8, "СЕГМЕНТНЫЕ РЕГИСТРЫ"_cp866);

    setfillstyle(SOLID_FILL, 1);
    for (k = 0; k < 6; k++) {
        // The bar has to precede the frame and text of its card, because it wipes the part of the
        // previous card lying underneath and BGI's bar draws no outline. For k = 1 it fills
        // (51,31)-(129,45), over the corner of the first card, which reaches (120,36).
        bar(41 + 10 * k, 21 + 10 * k, 119 + 10 * k, 35 + 10 * k);
        setcolor(15);
        rectangle(40 + 10 * k, 20 + 10 * k, 120 + 10 * k, 36 + 10 * k);
        outtextxy(46 + 10 * k, 24 + 10 * k, "СЕЛЕКТОР"_cp866);
        setcolor(10);
        // The name stands left of its box, from 12 to 28 against a box starting at 40, and later
        // cards only move to the right, so none of them covers it.
        outtextxy(12 + 10 * k, 24 + 10 * k, sr[k]);
    }
    for (k = 0; k < 6; k++) {
        bar(26 + 10 * k, 201 + 10 * k, 164 + 10 * k, 239 + 10 * k);
        setcolor(15);
        rectangle(25 + 10 * k, 200 + 10 * k, 165 + 10 * k, 240 + 10 * k);
        // Two rules, 13 and 26 below the top, divide the 40-pixel card into its three fields.
        line(25 + 10 * k, 213 + 10 * k, 165 + 10 * k, 213 + 10 * k);
        line(25 + 10 * k, 226 + 10 * k, 165 + 10 * k, 226 + 10 * k);
        outtextxy(30 + 10 * k, 203 + 10 * k, "ПРАВО ДОСТУПА"_cp866);
        outtextxy(30 + 10 * k, 216 + 10 * k, "ГРАНИЦА"_cp866);
        outtextxy(30 + 10 * k, 229 + 10 * k, "БАЗОВЫЙ АДРЕС"_cp866);
        setcolor(10);
        // The name goes into the top field because the next card starts 10 pixels lower and hides
        // what is below; on the rear cards this strip is what stays readable.
        outtextxy(145 + 10 * k, 203 + 10 * k, sr[k]);
    }

    setcolor(15);
    rectangle(360, 10, 530, 22);
    rectangle(360, 30, 530, 42);
    rectangle(360, 80, 530, 105);
    rectangle(360, 113, 530, 138);
    circle(390, 60, 10);
    outtextxy(386, 57, "Х"_cp866);
    line(390, 43, 390, 52);
    line(390, 68, 390, 79);
    summator(240, 126);
    summator(270, 186);
    // The band from 179 to 191 is the addressed item and the one below 278 the segment base. The
    // linear address arrives at y 186 and the base line runs at 283, so each ends at its band.
    rectangle(360, 155, 550, 290);
    line(360, 167, 550, 167);
    line(360, 179, 550, 179);
    line(360, 191, 550, 191);
    line(360, 278, 550, 278);
    skobka_v(159, 278, 551, 566);
    outtextxy(570, 214, "ВЫБРАННЫЙ"_cp866);
    outtextxy(570, 226, "СЕГМЕНТ"_cp866);
    outtextxy(570, 140, "ГРАНИЦА"_cp866);
    outtextxy(570, 150, "СЕГМЕНТА"_cp866);
    setcolor(10);
    outtextxy(370, 13, "БАЗОВЫЙ РЕГИСТР"_cp866);
    outtextxy(370, 33, "ИНДЕКСНЫЙ РЕГИСТР"_cp866);
    outtextxy(370, 83, "МАСШТАБ"_cp866);
    outtextxy(370, 95, "1,2,4 ИЛИ 8"_cp866);
    outtextxy(370, 116, "СМЕЩЕНИЕ"_cp866);
    outtextxy(370, 128, "(в команде"_cp866);
    outtextxy(370, 182, "АДРЕС НАЗНАЧЕНИЯ"_cp866);
    outtextxy(370, 281, "БАЗОВЫЙ АДРЕС СЕГМЕНТА"_cp866);

    setcolor(14);
    // Base, index times scale and displacement into the first adder.
    line(359, 16, 234, 16);
    line(234, 16, 234, 119);
    // The last two arguments are the direction and follow the line just drawn: 0, 1 points down,
    // -1, 0 left and 1, 0 right.
    strelka(234, 119, 0, 1);
    line(380, 60, 246, 60);
    line(246, 60, 246, 119);
    strelka(246, 119, 0, 1);
    line(359, 126, 251, 126);
    strelka(251, 126, -1, 0);
    // The effective address down to the second adder.
    line(240, 135, 240, 186);
    line(240, 186, 259, 186);
    strelka(259, 186, 1, 0);
    outtextxy(120, 150, "ИСПОЛНИТЕЛЬНЫЙ"_cp866);
    outtextxy(150, 160, "АДРЕС"_cp866);
    // From the selectors down to the descriptors.
    line(13, 86, 13, 220);
    line(13, 220, 24, 220);
    strelka(24, 220, 1, 0);
    // The segment base to the second adder.
    line(216, 283, 270, 283);
    line(270, 283, 270, 195);
    strelka(270, 195, 0, -1);
    // The linear address to the target in the segment.
    line(281, 186, 359, 186);
    strelka(359, 186, 1, 0);
    outtextxy(285, 168, "ЛИНЕЙНЫЙ"_cp866);
    outtextxy(285, 178, "АДРЕС"_cp866);
    // Eleven short dashes, at 273, 281 and on to 353, continue the base line from its turn at x
    // 270 towards the bottom band of the segment.
    for (k = 273; k < 354; k += 8) line(k, 283, k + 2, 283);
    outtextxy(354, 279, "\xF6");
    getch();
}

// A bus mark: a small circle crossed by a stroke, its width beside it.
static void shina(int x, int y, int tx, int ty, const char* w) {
    // The text position is passed separately because it depends on the direction of the line:
    // right of a vertical one, as (139,195) for the mark at (131,199), and above a horizontal one,
    // as (228,221) for (238,233).
    circle(x, y, 2);
    line(x - 4, y + 4, x + 4, y - 4);
    outtextxy(tx, ty, w);
}

static void put_adresa() {
    // The screen is already cleared when this runs. BGI treats the background as palette entry 0,
    // so the cleared pixels take the new colour without another clear.
    setbkcolor(7);
    setcolor(9);
    // Text direction is global and outlasts the function, so it is switched back right after these
    // two texts; otherwise the captions that follow would be drawn vertically too.
    settextstyle(DEFAULT_FONT, VERT_DIR, 1);
    outtextxy(10, 174, "Логический или"_cp866);
    outtextxy(20, 150, "виртуальный адрес"_cp866);
    settextstyle(DEFAULT_FONT, HORIZ_DIR, 1);
    line(26, 141, 31, 145);
    line(26, 149, 31, 145);

    // Connectors start or stop one pixel outside a block: this one ends at y 187 and its output
    // line starts at 188, the next begins at 214 and the same line stops at 213.
    blok2(36, 22, 225, 187, 15);
    outtextxy(94, 29, "ВЫЧИСЛЕНИЕ"_cp866);
    outtextxy(75, 39, "ИСПОЛНИТЕЛЬНОГО"_cp866);
    outtextxy(107, 49, "АДРЕСА"_cp866);
    setfillstyle(SOLID_FILL, 14);
    bar(93, 69, 168, 88);
    rectangle(93, 69, 168, 88);
    bar(41, 99, 116, 118);
    rectangle(41, 99, 116, 118);
    bar(145, 99, 220, 118);
    rectangle(145, 99, 220, 118);
    bar(92, 133, 167, 160);
    rectangle(92, 133, 167, 160);
    outtextxy(107, 75, "ИНДЕКС"_cp866);
    outtextxy(63, 105, "БАЗА"_cp866);
    outtextxy(151, 105, "СМЕЩЕНИЕ"_cp866);
    outtextxy(102, 137, "МАСШТАБ"_cp866);
    outtextxy(102, 149, "1,2,4,8");
    circle(131, 108, 9);
    outtextxy(128, 105, "Х"_cp866);
    circle(131, 175, 9);
    line(127, 175, 135, 175);
    line(131, 172, 131, 178);
    // The index passes through the multiplier, then the scale box, and enters the adder from
    // above.
    line(131, 89, 131, 100);
    strelka(131, 100, 0, 1, 5);
    line(131, 116, 131, 132);
    strelka(131, 132, 0, 1, 5);
    line(131, 161, 131, 167);
    strelka(131, 167, 0, 1, 5);
    // Base and displacement reach the adder from its sides and stop one pixel outside its radius
    // of 9: 131 - 9 - 1 = 121 and 131 + 9 + 1 = 141.
    line(78, 119, 78, 175);
    line(78, 175, 121, 175);
    strelka(121, 175, 1, 0, 5);
    line(182, 119, 182, 175);
    line(182, 175, 141, 175);
    strelka(141, 175, -1, 0, 5);

    blok2(68, 214, 197, 253, 15);
    outtextxy(115, 223, "БЛОК"_cp866);
    outtextxy(89, 233, "СЕГМЕНТАЦИИ"_cp866);
    blok2(68, 280, 197, 319, 14);
    // Cuts off the two lowest bits, the RPL. Bits 15 to 2 remain on the left, 14 bits, which is
    // the width marked on the line from the selector up to the segmentation block.
    line(167, 280, 167, 319);
    outtextxy(88, 296, "СЕЛЕКТОР"_cp866);
    outtextxy(175, 288, "R");
    outtextxy(175, 298, "P");
    outtextxy(174, 308, "L");
    outtextxy(59, 322, "15");
    outtextxy(164, 321, "2");
    outtextxy(191, 321, "0");
    outtextxy(79, 327, "СЕГМЕНТНЫЙ"_cp866);
    outtextxy(79, 337, "РЕГИСТР"_cp866);

    blok2(273, 214, 402, 253, 15);
    outtextxy(284, 223, "БЛОК РАЗБИЕНИЯ"_cp866);
    outtextxy(298, 234, "НА СТРАНИЦЫ"_cp866);
    blok2(477, 22, 606, 330, 15);
    outtextxy(502, 62, "ФИЗИЧЕСКАЯ"_cp866);
    outtextxy(518, 87, "ПАМЯТЬ"_cp866);
    outtextxy(477, 14, "31             0");

    line(131, 188, 131, 213);
    strelka(131, 213, 0, 1);
    shina(131, 199, 139, 195, "32");
    line(131, 279, 131, 254);
    strelka(131, 254, 0, -1);
    shina(131, 268, 139, 264, "14");
    line(198, 233, 272, 233);
    strelka(272, 233, 1, 0);
    shina(238, 233, 228, 221, "32");
    line(403, 233, 476, 233);
    strelka(476, 233, 1, 0);
    shina(440, 233, 419, 221, "32");
    // The 386 has no A1 and A0 pins: a31-a2 select a doubleword, and the four byte enables select
    // the bytes within it.
    outtextxy(414, 79, "be3-be0");
    outtextxy(418, 94, "a31-a2");

    setcolor(13);
    outtextxy(34, 191, "Исполнитель-"_cp866);
    outtextxy(39, 202, "ный адрес"_cp866);
    outtextxy(34, 256, "Индекс"_cp866);
    outtextxy(34, 268, "Дескриптора"_cp866);
    outtextxy(203, 240, "линейный"_cp866);
    outtextxy(212, 249, "адрес"_cp866);
    outtextxy(405, 240, "физичес-"_cp866);
    outtextxy(404, 251, "кий адрес"_cp866);
}

static void tabl_segm() {
    int i;
    // Holds just the registers that default to DS. EBP and ESP default to SS and are added by the
    // loop that prints the rows.
    static const char* baz[6] = {"[EAX]", "[EBX]", "[ECX]", "[EDX]", "[ESI]", "[EDI]"};

    setbkcolor(0);
    setcolor(15);
    outtextxy(120, 10, "ТАБЛИЦА ПРАВИЛ ВЫБОРА СЕГМЕНТНОГО РЕГИСТРА"_cp866);
    outtextxy(80, 330, "---ПОСЛЕ ПРОСМОТРА РИСУНКА НАЖМИТЕ ЛЮБУЮ КЛАВИШУ ---"_cp866);
    setcolor(9);
    rectangle(15, 20, 610, 275);
    line(16, 51, 609, 51);
    line(16, 71, 609, 71);
    line(16, 103, 609, 103);
    line(16, 135, 609, 135);
    line(220, 21, 220, 274);
    line(443, 21, 443, 274);
    setcolor(10);
    outtextxy(50, 25, "ТИП ССЫЛКИ"_cp866);
    outtextxy(25, 37, "НА ЯЧЕЙКУ ПАМЯТИ"_cp866);
    outtextxy(225, 25, "ИСПОЛЬЗУЕМЫЙ(по умолчанию)"_cp866);
    outtextxy(230, 37, "СЕГМЕНТНЫЙ РЕГИСТР"_cp866);
    outtextxy(448, 25, "ВОЗМОЖНЫЕ ПРЕФИКСЫ"_cp866);
    outtextxy(448, 37, "ЗАМЕНЫ СЕГМЕНТА"_cp866);
    setcolor(11);
    outtextxy(50, 57, "ВЫБОР КОДА"_cp866);
    outtextxy(305, 57, "CS");
    outtextxy(460, 57, "ОТСУТСТВУЕТ"_cp866);
    outtextxy(35, 77, "ПРИЁМНИК КОМАНД"_cp866);
    outtextxy(45, 89, "PUSH,PUSHA");
    outtextxy(305, 82, "SS");
    outtextxy(460, 82, "ОТСУТСТВУЕТ"_cp866);
    outtextxy(35, 109, "ИСТОЧНИК КОМАНД"_cp866);
    outtextxy(45, 121, "POP,POPA");
    outtextxy(305, 117, "SS");
    outtextxy(460, 117, "ОТСУТСТВУЕТ"_cp866);
    outtextxy(25, 141, "ДРУГИЕ ССЫЛКИ НА ДАННЫЕ"_cp866);
    outtextxy(20, 153, "С АДРЕСАЦИЕЙ ИСПОЛЬЗУЮЩЕЙ"_cp866);
    outtextxy(25, 165, "БАЗОВЫЕ РЕГИСТРЫ"_cp866);
    for (i = 0; i < 8; i++) {
        // Index i goes to 7 but baz ends at 5, so i < 6 must be tested before baz is read. For i =
        // 6 the row is at 177 + 72 = 249 and shows [EBP] with SS.
        outtextxy(70, 177 + 12 * i, i < 6 ? baz[i] : i == 6 ? "[EBP]" : "[ESP]");
        outtextxy(305, 177 + 12 * i, i < 6 ? "DS" : "SS");
        outtextxy(460, 177 + 12 * i, "CS,SS,ES,FS,GS");
    }
    setcolor(14);
    outtextxy(15, 280, "ПРИМЕЧАНИЕ:"_cp866);
    setcolor(12);
    outtextxy(20, 292,
              "Команды работы со строками STOS и MOVS ( REP STOS и REP MOVS) используют "_cp866);
    outtextxy(20, 304,
              "по умолчанию регистры DS:ESI для источника и регистры ES:EDI для приемника"_cp866);
}

// Values below 3 show the address diagram, all others the segment table. The clear and the key
// wait are done here for both, so the two drawing functions do neither.
void picture4(int di) {
    cleardevice();
    if (di < 3)
        put_adresa();
    else
        tabl_segm();
    getch();
}

// One row of the vector table: texts of a column at its x; y 0 stands for the row's own y.
struct vektor {
    // Height of the first text line, and of the row's other cells whose own y is 0.
    int y;
    const char* funk;
    // Null when the name fits on one line; y2 is read only when this is set.
    const char* funk2;
    int y2;
    const char* nomer;
    int nx, ny;
    // Null leaves the cell empty, as in the row of vector 9; adres and tip follow the same rule.
    const char* komanda;
    int kx, ky;
    const char* adres;
    // Only a height is kept for adres and tip, since their x is fixed at 488 and 570 in the
    // drawing loop.
    int ay;
    const char* tip;
    int ty;
};

void picture5() {
    int i;
    // Rule i closes row i, and the frame closes the last row, hence 17 rules for 18 rows. Rows
    // with two lines of text are taller: rule 6 is at 170, 24 below rule 5, where single rows take
    // 13. A new row needs an entry in both arrays and new bounds in both loops.
    static const int rules[17] = {81,  94,  107, 120, 133, 146, 170, 183, 206,
                                  229, 242, 255, 268, 281, 304, 317, 330};
    static const vektor v[18] = {
        {71, "ОШИБКА ДЕЛЕНИЯ"_cp866, nullptr, 0, "0", 228, 0, "DIV,IDIV", 270, 0, "ДА"_cp866, 0,
         "ОШИБКА"_cp866, 0},
        {84, "ИСКЛЮЧЕНИЕ ОТЛАДКИ"_cp866, nullptr, 0, "1", 228, 0, "любая команда"_cp866, 270, 0,
         "ДА"_cp866, 0, "ЛОВУШКА"_cp866, 0},
        {97, "NMI ПРЕРЫВАНИЕ"_cp866, nullptr, 0, "2", 228, 0, "INT 2 или NMI"_cp866, 270, 0,
         "НЕТ"_cp866, 0, "NMI", 0},
        {111, "ОДНОБАЙТНОЕ ПРЕРЫВАНИЕ"_cp866, nullptr, 0, "3", 228, 0, "INT", 270, 0, "НЕТ"_cp866,
         110, "ЛОВУШКА"_cp866, 0},
        {124, "ПЕРЕПОЛНЕНИЕ"_cp866, nullptr, 0, "4", 228, 0, "INTO", 270, 0, "НЕТ"_cp866, 123,
         "ЛОВУШКА"_cp866, 0},
        {137, "КОНТРОЛЬ ГРАНИЦ МАССИВА"_cp866, nullptr, 0, "5", 228, 0, "ГРАНИЦА"_cp866, 270, 0,
         "ДА"_cp866, 0, "ЛОВУШКА"_cp866, 0},
        {150, "НЕПРАВЕЛЬНЫЙ"_cp866, "ОПЕРАЦИОННЫЙ КОД"_cp866, 160, "6", 228, 155,
         "любая запрещенная команда"_cp866, 261, 157, "ДА"_cp866, 155, "ЛОВУШКА"_cp866, 155},
        {173, "ОТСУТСТВИЕ УСТРОЙСТВА"_cp866, nullptr, 0, "7", 228, 0, "ESC,WAIT", 270, 0,
         "ДА"_cp866, 0, "ЛОВУШКА"_cp866, 0},
        {192, "ДВОЙНАЯ ОШИБКА"_cp866, nullptr, 0, "8", 228, 0, "любая команда способная"_cp866, 270,
         186, "ДА"_cp866, 0, "ПРЕКРА-"_cp866, 186},
        {209, "ПЕРЕГРУЗКА СЕГМЕНТА"_cp866, "СОПРОЦЕССОРА"_cp866, 219, "9", 228, 214, nullptr, 0, 0,
         nullptr, 0, nullptr, 0},
        {232, "НЕПРАВЕЛЬНЫЙ TSS"_cp866, nullptr, 0, "10", 220, 0, "JMP,CALL,IRET,INT", 270, 0,
         "ДА"_cp866, 233, "ОШИБКА"_cp866, 233},
        {245, "ОТСУТСТВУЕТ СЕГМЕНТ"_cp866, nullptr, 0, "11", 220, 0,
         "команды с сег. регистрами"_cp866, 260, 0, "ДА"_cp866, 246, "ОШИБКА"_cp866, 246},
        {258, "ОШИБКА СТЕКА"_cp866, nullptr, 0, "12", 220, 0, "ссылки на стек"_cp866, 270, 0,
         "ДА"_cp866, 259, "ОШИБКА"_cp866, 259},
        {271, "ОБЩАЯ ОШИБКА ЗАЩИТЫ"_cp866, nullptr, 0, "13", 220, 0,
         "любое обращение к памяти"_cp866, 270, 0, "ДА"_cp866, 272, "ОШИБКА"_cp866, 272},
        {284, "ПРЕРЫВАНИЕ ИЗ-ЗА "_cp866, "ОТСУТСТВИЯ CТРАНИЦЫ"_cp866, 294, "14", 220, 289,
         "любой доступ к памяти"_cp866, 270, 0, "ДА"_cp866, 285, "ОШИБКА"_cp866, 285},
        {307, "ОШИБКА СОПРОЦЕССОРА"_cp866, nullptr, 0, "16", 220, 0, "ESC,WAIT", 270, 0, "ДА"_cp866,
         0, "ОШИБКА"_cp866, 0},
        {320, "ЗАРЕЗЕРВИРОВАНО"_cp866, nullptr, 0, "17-32", 208, 0, nullptr, 0, 0, nullptr, 0,
         nullptr, 0},
        {333, "ДВУХБАЙТОВОЕ ПРЕРЫВАНИЕ"_cp866, nullptr, 0, "0-255", 208, 0, "INT n", 270, 0,
         "ДА"_cp866, 0, "ЛОВУШКА"_cp866, 0}};

    cleardevice();
    setbkcolor(0);
    setcolor(15);
    outtextxy(80, 10, "ТАБЛИЦА ВЕКТОРОВ ПРЕРЫВАНИЙ МИКРОПРОЦЕССОРА  intel 80386"_cp866);
    setcolor(27);
    outtextxy(56, 50, "ФУНКЦИЯ"_cp866);
    outtextxy(208, 25, "НОМЕР"_cp866);
    outtextxy(208, 35, "ПРЕРЫ-"_cp866);
    outtextxy(208, 45, "ВАНИЯ"_cp866);
    outtextxy(270, 30, "КОМАНДА,КОТОРАЯ МОЖЕТ"_cp866);
    outtextxy(270, 40, "ВЫЗВАТЬ ИСКЛЮЧЕНИЕ"_cp866);
    outtextxy(470, 21, "АДРЕС"_cp866);
    outtextxy(464, 30, "ВОЗВРАТА,"_cp866);
    outtextxy(464, 40, "УКАЗЫВАЕТ"_cp866);
    outtextxy(464, 50, "НА ОШИБОЧ-"_cp866);
    outtextxy(464, 60, "НУЮ КОМАНДУ"_cp866);
    outtextxy(575, 42, "ТИП"_cp866);
    setcolor(13);
    rectangle(9, 20, 635, 342);
    line(10, 69, 634, 69);
    line(204, 21, 204, 341);
    line(260, 21, 260, 341);
    line(460, 21, 460, 341);
    line(556, 21, 556, 341);
    for (i = 0; i < 17; i++) line(10, rules[i], 634, rules[i]);

    for (i = 0; i < 18; i++) {
        const vektor& r = v[i];
        setcolor(27);
        outtextxy(15, r.y, r.funk);
        if (r.funk2) outtextxy(15, r.y2, r.funk2);
        setcolor(10);
        // A zero height falls back to the row's y. Vector 6 has its name at 150 and 160 and ny =
        // 155, so its number stands between the two lines; vector 0 has ny = 0 and uses 71.
        outtextxy(r.nx, r.ny ? r.ny : r.y, r.nomer);
        if (r.komanda) outtextxy(r.kx, r.ky ? r.ky : r.y, r.komanda);
        if (r.adres) outtextxy(488, r.ay ? r.ay : r.y, r.adres);
        if (r.tip) outtextxy(570, r.ty ? r.ty : r.y, r.tip);
    }
    // Second lines of cells for which the table has no field: two for vector 8, whose first lines
    // are at 186, and one for vector 14, whose first line is at 284. They keep the colour left by
    // the loop.
    outtextxy(270, 196, " выработать исключение"_cp866);
    outtextxy(570, 196, "ЩЕНИЕ"_cp866);
    outtextxy(270, 294, "при выборе кода"_cp866);
    getch();
}

}  // namespace tutor386
