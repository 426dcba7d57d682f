// Address forming and segmentation: how the physical address is built from a segment address and
// an effective address, and how the segments lie in memory.

#include "structure_commands.h"

namespace tutor86 {

// Each row is x, y and a string, and draw_texts gets the row count from COUNT, so a row can be
// added without touching the call. Rows with Russian text carry the _cp866 suffix; pure ASCII rows
// such as "CS" further down go without it.
static const text_line intro_texts[] = {
    {180, 128, "Прежде чем рассказать Вам о структуре"_cp866},
    {159, 139, "К1810ВМ86,Вы ознакомитесь со схемой "_cp866},
    {159, 149, "образования адреса в процессоре."_cp866},
};

// Rows are x1, y1, x2, y2 for draw_lines. The coordinates fit the three boxes that
// lesson_address_forming draws: the arrow tips end at y 131, just above the physical address box
// at 133, and the dividers at x 459 cut off the right quarter of a 16-bit box, its low four bits.
// If a box moves, these rows must move with it.
static const int address_lines[][4] = {
    // the plus sign between the effective address and the segment address
    {395, 84, 412, 84},
    {402, 79, 402, 90},
    {403, 79, 403, 90},
    {404, 79, 404, 90},
    // hollow arrow from the effective address
    {473, 85, 484, 85},
    {473, 85, 473, 126},
    {484, 85, 484, 126},
    {462, 126, 473, 126},
    {484, 126, 495, 126},
    {462, 126, 478, 131},
    {495, 126, 479, 131},
    // hollow arrow from the segment address
    {343, 112, 343, 126},
    {351, 112, 351, 126},
    {332, 126, 343, 126},
    {351, 126, 362, 126},
    {332, 126, 347, 131},
    {362, 126, 347, 131},
    // dividers of the low four bits
    {459, 59, 459, 76},
    {459, 133, 459, 150},
    // "4 бита" and its leaders
    {373, 168, 424, 168},
    {426, 168, 472, 79},
    {426, 168, 476, 152},
};

static const text_line address_labels[] = {
    {194, 56, "Эффективный адрес"_cp866},
    {214, 67, "или смещение"_cp866},
    {196, 94, "Сегментный"_cp866},
    {214, 104, "адрес"_cp866},
    {199, 129, "Физический"_cp866},
    {214, 139, "адрес"_cp866},
    {84, 69, "ПАМЯТЬ"_cp866},
};

// The first seven rows go into the text panel. The last three land inside the boxes of the address
// diagram and give their widths, so they depend on that diagram still being on screen.
static const text_line effective_texts[] = {
    {299, 194, "Чтобы обеспечить гибкую базовую"_cp866},
    {290, 206, "адресацию и индексирование,адрес"_cp866},
    {290, 217, "данных формируют путем сложения"_cp866},
    {289, 229, "содержимого регистров BX или BP,"_cp866},
    {289, 239, "содержимого регистров SI или DI и"_cp866},
    {289, 249, "смещения.Результат вычислений на-"_cp866},
    {289, 260, "зывают эффективным адресом"_cp866},
    {379, 61, "16 бит "_cp866},
    {332, 98, "16 бит"_cp866},
    {329, 137, "20    бит"_cp866},
};

static const text_line range_texts[] = {
    {295, 190, "Так как регистры,участвующие в фор-"_cp866},
    {289, 199, "мировании адреса имеют длину всего"_cp866},
    {289, 209, "16 бит,поэтому и эффективный адрес    "_cp866},
    {289, 219, "имеет такую же длину.Но с другой сто-"_cp866},
    {289, 229, "роны,выдаваемый на шину адреса физи-"_cp866},
    {289, 239, "ческий адрес должен содержать 20 бит"_cp866},
    {289, 249, "Дополнительные 4 бита образуются"_cp866},
    {289, 259, "при сложении содержимых регистров."_cp866},
    {164, 94, "CS"},
    {174, 174, "Диапазон"_cp866},
    {180, 183, "действия"_cp866},
    {187, 194, "кода(64K)"_cp866},
};

// The horizontals run from x 70 to 153, just inside the memory column at 69 to 154 that the first
// diagram left on screen. The segment spans y 99 to 209, and the next instruction lies between 134
// and 149.
static const int range_lines[][4] = {
    {70, 99, 153, 99},
    {70, 134, 153, 134},
    {70, 149, 153, 149},
    {70, 209, 153, 209},
    // the code range: a bracket with a head at either end, and the leader to its caption
    {159, 99, 159, 209},
    {155, 99, 159, 99},
    {155, 99, 158, 97},
    {155, 99, 158, 101},
    {155, 209, 159, 209},
    {155, 209, 158, 207},
    {155, 209, 158, 211},
    {159, 162, 182, 203},
    {182, 203, 243, 203},
};

// Shows the effective address as a distance: the path leaves the effective address box, passes
// between the two lines of its caption at y 64, and ends at a bracket from y 100 to 133, that is,
// from the start of the code segment to the next instruction.
static const int offset_path[][4] = {
    {329, 64, 189, 64},   {189, 64, 174, 114}, {174, 114, 165, 115},
    {164, 100, 164, 133}, {70, 100, 164, 100}, {70, 133, 164, 133},
};

// Addresses grow downwards and a cell stands for one 16-byte paragraph. The top edges at y 64, 81
// and 98 are 00000, 00010 and 00020; those at 151, 168 and 185 are 10000, 10010 and 10020. One
// cell is therefore 17 pixels, a step the three brackets in the lesson rely on.
static const int memory_cells[][4] = {
    {109, 64, 199, 81},   {109, 81, 199, 98},   {109, 98, 199, 115},
    {109, 151, 199, 168}, {109, 168, 199, 185}, {109, 185, 199, 202},
};

// Broken column sides between y 115 and 151, standing for the memory left out between the third
// cell, which ends at 00030, and address 10000.
static const int memory_break[][4] = {
    {109, 115, 109, 137}, {199, 115, 199, 137}, {109, 146, 109, 151}, {199, 146, 199, 151},
    {104, 140, 114, 136}, {104, 146, 114, 142}, {194, 140, 204, 136}, {194, 146, 204, 142},
};

static const text_line memory_texts[] = {
    {124, 49, "ПАМЯТЬ"_cp866},
    {54, 60, "00000"},
    {54, 83, "00010"},
    {54, 100, "00020"},
    {54, 153, "10000"},
    {55, 170, "10010"},
    {56, 187, "10020"},
    {284, 99, "Первый сегмент"_cp866},
    {284, 124, "Второй сегмент"_cp866},
    {284, 149, "Третий сегмент"_cp866},
};

static const text_line segments_texts[] = {
    {306, 212, "В МП К1810ВМ86,как уже говорилось,"_cp866},
    {289, 221, "память разбивается на сегменты:"_cp866},
    {289, 230, "CS-сегмент кода,DS-сегмент данных,"_cp866},
    {289, 240, "SS-сегмент стека,ES-дополнительный"_cp866},
    {290, 251, "сегмент."_cp866},
};

static const text_line sequence_texts[] = {
    {306, 193, "Возможные варианты расположения"_cp866},
    {294, 203, "сегментов показаны на диаграммах:"_cp866},
    {309, 214, "1.Последовательное расположение"_cp866},
    {324, 224, "сегментов;"_cp866},
};

// Starts at y 233, below the last row of sequence_texts at 224, because both texts stay in the
// panel together.
static const text_line overlap_texts[] = {
    {311, 233, "2.Нажимая на пробел,просмотрите "_cp866},
    {324, 244, "перекрывающиеся сегменты,и осо-"_cp866},
    {306, 254, "бенность начала сегментов при"_cp866},
    {309, 264, "данном способе расположения."_cp866},
};

static const text_line boundary_notes[] = {
    {56, 157, "Первая "_cp866},
    {54, 166, "16-байтная"_cp866},
    {55, 173, "граница       "_cp866},
    {54, 181, "после конца"_cp866},
    {54, 190, "программы"_cp866},
    {276, 166, "Другой сегмент всегда начинается"_cp866},
    {276, 175, "с начала первого параграфа"_cp866},
};

// A bracket on the right of a segment: the upright at x from y1 to y2 with short ends.
static void bracket(int x, int y1, int y2) {
    // Draws in the current colour, so callers set it first. The short ends reach 4 pixels left of
    // x: with x 204 they begin at 200, just clear of the cells' right edge at 199.
    line(x - 4, y1, x, y1);
    line(x, y1, x, y2);
    line(x - 4, y2, x, y2);
}

// One segment of the arrangement diagrams: its box with the register label and arrow, its bracket
// and hatch in its colour. The leader under its caption is drawn by the caller.
static void draw_segment(int top, int bottom, int label_x, int label_y, const char* label,
                         int arrow_y, int bracket_x, int bracket_bottom, int colour) {
    setcolor(15);
    rectangle(150, top, 208, bottom);
    outtextxy(label_x, label_y, label);
    arrow(124, arrow_y, 144, arrow_y);
    // Set after the white box, label and arrow, and left in force on return: the caller's leader
    // line takes the segment's colour from here.
    setcolor(colour);
    bracket(bracket_x, top, bracket_bottom);
    setfillstyle(INTERLEAVE_FILL, colour);
    // One pixel inside the box on each side, so the hatch does not paint over the white outline.
    bar(151, top + 1, 207, bottom - 1);
}

// A fixed run of screens, each ending in bioskey(0), which waits for a key and discards its value;
// Esc therefore moves on like any other key. Steps draw over what earlier ones left and erase just
// the parts they replace, so moving or dropping a step breaks the ones after it.
void lesson_address_forming() {
    cleardevice();
    // A palette change recolours pixels already on the screen, so it follows the clear, before
    // anything is drawn.
    setpalette(0, 25);
    setpalette(2, 17);
    setpalette(5, 9);
    setbkcolor(1);
    // The row, separator and emblem lie at y 293 and below, while the lesson draws no lower than
    // 290, so they survive the partial erasing in the steps.
    draw_button_row();
    draw_separator();
    draw_emblem();

    // introductory panel
    setcolor(7);
    rectangle(144, 109, 479, 209);
    setfillstyle(SOLID_FILL, 2);
    bar(159, 210, 488, 220);
    bar(480, 119, 489, 220);
    draw_texts(intro_texts, COUNT(intro_texts));
    setcolor(8);
    outtextxy(179, 184, "Просмотрите раздел,нажимая любую"_cp866);
    outtextxy(279, 194, "клавишу"_cp866);
    bioskey(0);

    // the address diagram
    setfillstyle(SOLID_FILL, 0);
    // Wipes the introductory panel together with its shadow, which reaches x 489 and y 220.
    bar(131, 95, 501, 225);
    setcolor(7);
    rectangle(34, 24, 534, 244);
    setfillstyle(SOLID_FILL, 2);
    bar(67, 245, 560, 258);
    bar(536, 36, 555, 254);
    rectangle(279, 184, 584, 274);
    setfillstyle(SOLID_FILL, 0);
    // The text panel overlaps the lower right corner of the big frame. Filling its inside after
    // the frame and shadow are drawn hides the parts that run under it.
    bar(280, 185, 583, 273);
    setfillstyle(SOLID_FILL, 2);
    bar(307, 276, 607, 290);
    bar(585, 196, 607, 290);
    outtextxy(309, 201, "На схемах показано вычисление"_cp866);
    outtextxy(299, 214, "адреса и сегментация памяти."_cp866);
    // The segment box sits 50 pixels to the left of the effective address box, showing the shift
    // by four bits before the addition: segment 1234h and offset 0005h give 12340h + 0005h =
    // 12345h. The sum needs 20 bits, hence the wider third box.
    rectangle(336, 59, 501, 76);
    rectangle(286, 94, 451, 111);
    rectangle(286, 133, 501, 150);
    draw_lines(address_lines, COUNT(address_lines));
    outtextxy(374, 156, "4 бита"_cp866);
    draw_texts(address_labels, COUNT(address_labels));
    rectangle(69, 79, 154, 234);
    bioskey(0);

    // the effective address and the widths of the registers
    setfillstyle(SOLID_FILL, 0);
    // Erases the panel text but not its frame, and leaves the diagram above for the width labels.
    bar(284, 189, 564, 269);
    setcolor(7);
    draw_texts(effective_texts, COUNT(effective_texts));
    bioskey(0);

    // the 64 K range of the code segment and the next instruction
    setfillstyle(SOLID_FILL, 0);
    bar(286, 189, 557, 270);
    setcolor(7);
    draw_lines(range_lines, COUNT(range_lines));
    setfillstyle(INTERLEAVE_FILL, 14);
    bar(70, 135, 152, 148);
    draw_texts(range_texts, COUNT(range_texts));
    setcolor(4);
    draw_lines(offset_path, COUNT(offset_path));
    setcolor(14);
    // Underlines the caption of the next instruction, then the second line climbs from its left
    // end to the hatched cell.
    line(51, 168, 143, 168);
    line(51, 168, 68, 140);
    outtextxy(73, 152, "Следующая"_cp866);
    outtextxy(77, 160, "команда"_cp866);
    bioskey(0);

    // principle of segmentation
    setfillstyle(SOLID_FILL, 1);
    bar(286, 188, 583, 268);
    bar(46, 33, 517, 178);
    bar(56, 33, 272, 238);
    setcolor(7);
    outtextxy(304, 189, "Иллюстрация общего принципа сегме-"_cp866);
    outtextxy(289, 199, "нтации  памяти показана на схеме."_cp866);
    for (int i = 0; i < COUNT(memory_cells); i++)
        rectangle(memory_cells[i][0], memory_cells[i][1], memory_cells[i][2], memory_cells[i][3]);
    draw_lines(memory_break, COUNT(memory_break));
    draw_texts(memory_texts, COUNT(memory_texts));
    bioskey(0);

    // first segment
    setfillstyle(INTERLEAVE_FILL, 7);
    bar(111, 66, 197, 79);
    bar(111, 83, 197, 96);
    bar(111, 100, 197, 113);
    bar(111, 117, 197, 149);
    setcolor(4);
    // From 00000 to 10000 on the address scale, which is 64K.
    bracket(204, 64, 151);
    line(204, 108, 395, 108);
    bioskey(0);

    // second segment
    setcolor(9);
    line(212, 133, 395, 133);
    // One cell lower than the first bracket, so this segment runs from 00010 to 10010. Its x of
    // 212 keeps it clear of the first bracket at 204.
    bracket(212, 81, 168);
    setfillstyle(INTERLEAVE_FILL, 9);
    // Repaints the cells shared with the first segment; the top cell keeps colour 7, showing the
    // 16 bytes that belong to the first segment alone.
    bar(111, 83, 197, 96);
    bar(111, 100, 197, 113);
    bar(111, 117, 197, 149);
    bar(111, 153, 197, 166);
    bioskey(0);

    // third segment
    setcolor(3);
    line(222, 158, 396, 158);
    // Another paragraph on, from 00020 to about 10020. The first two cells keep the colours of the
    // earlier segments.
    bracket(222, 98, 186);
    setfillstyle(INTERLEAVE_FILL, 3);
    bar(111, 100, 197, 113);
    bar(111, 117, 197, 149);
    bar(111, 153, 197, 166);
    bar(111, 170, 197, 183);
    setcolor(7);
    draw_texts(segments_texts, COUNT(segments_texts));
    bioskey(0);

    // segments one after another
    setfillstyle(SOLID_FILL, 1);
    bar(285, 186, 583, 270);
    bar(45, 38, 415, 182);
    bar(45, 181, 255, 205);
    setcolor(7);
    draw_texts(sequence_texts, COUNT(sequence_texts));
    setcolor(15);
    // One pixel wider on each side than the boxes of draw_segment, which run from x 150 to 208.
    rectangle(149, 32, 209, 233);
    outtextxy(90, 32, "ПАМЯТЬ"_cp866);
    outtextxy(284, 55, "Сегмент кода"_cp866);
    outtextxy(284, 97, "Сегмент данных"_cp866);
    outtextxy(284, 139, "Дополнительный сегмент"_cp866);
    outtextxy(284, 169, "Сегмент стека"_cp866);
    draw_segment(54, 83, 89, 50, "(CS)", 54, 219, 83, 7);
    line(219, 64, 379, 64);
    draw_segment(96, 125, 89, 91, "(DS)", 95, 218, 125, 9);
    line(219, 106, 396, 106);
    draw_segment(139, 168, 88, 134, "(ES)", 138, 219, 169, 3);
    line(219, 148, 458, 148);
    draw_segment(182, 211, 88, 177, "(SS)", 182, 218, 211, 14);
    // The caption is higher than the segment's middle, so this leader slopes up before it runs
    // level.
    line(219, 191, 281, 178);
    line(281, 178, 389, 178);
    bioskey(0);

    // overlapping segments: the data segment moves up into the code segment
    setcolor(7);
    draw_texts(overlap_texts, COUNT(overlap_texts));
    setfillstyle(INTERLEAVE_FILL, 7);
    // Edits the previous picture in place. The data segment moves up 29 pixels, from y 96-125 to
    // 67-96, and so covers the code segment from 67 to its end at 83.
    bar(151, 60, 207, 91);
    setcolor(15);
    rectangle(150, 67, 208, 96);
    setfillstyle(INTERLEAVE_FILL, 9);
    bar(151, 68, 207, 95);
    setfillstyle(SOLID_FILL, 1);
    // Removes what is left of the old data segment: the box below its new bottom edge at 96, then
    // the bracket, the leader at y 106, and the label with its arrow.
    bar(150, 97, 208, 125);
    bar(210, 96, 219, 125);
    bar(216, 106, 399, 110);
    bar(86, 88, 146, 102);
    setcolor(15);
    // The new hatch has painted over the lower edge of the code segment, so that edge is drawn
    // again.
    line(150, 83, 207, 83);
    setcolor(9);
    bracket(228, 67, 96);
    line(228, 90, 273, 105);
    line(273, 105, 396, 105);
    setcolor(15);
    outtextxy(89, 62, "(DS) ");
    arrow(124, 67, 144, 67);
    bioskey(0);

    // a segment starts at the first paragraph boundary after a program
    setfillstyle(SOLID_FILL, 1);
    // Clears the four segments with their brackets, captions and labels, but keeps the outer
    // column and the panel text.
    bar(210, 53, 461, 183);
    bar(210, 53, 276, 218);
    bar(150, 53, 208, 212);
    bar(88, 48, 146, 189);
    setcolor(7);
    // Two segments of equal height, the second starting inside the first. The program ends at y 92
    // and the next one begins at the paragraph boundary near 126: a program ending at 00123h would
    // let the next segment start at 00130h, without waiting for the first 64K to run out.
    rectangle(150, 59, 208, 155);
    rectangle(150, 126, 208, 222);
    line(150, 92, 208, 92);
    setfillstyle(INTERLEAVE_FILL, 7);
    bar(151, 60, 206, 91);
    bracket(232, 59, 156);
    bracket(252, 127, 222);
    line(232, 102, 420, 102);
    line(252, 159, 422, 159);
    outtextxy(275, 92, "Сегмент кода"_cp866);
    outtextxy(277, 147, "Другой сегмент"_cp866);
    line(127, 154, 147, 129);
    setcolor(12);
    line(150, 127, 207, 127);
    line(149, 128, 129, 155);
    draw_texts(boundary_notes, COUNT(boundary_notes));
    bioskey(0);

    // run_menu goes straight back to waiting for a key when a table entry returns, so the lesson
    // itself has to put the menu screen back.
    cleardevice();
    draw_structure_menu();
    draw_emblem();
    draw_button_row();
}

}  // namespace tutor86
