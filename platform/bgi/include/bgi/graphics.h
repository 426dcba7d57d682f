#pragma once
// The graphics library: the EGA/VGA driver's 640x350 16-colour mode with two pages, drawing
// primitives, the default 8x8 font and the stroked Gothic font, over the DOS machine's video.
//
// Threads: every function is called from the thread that runs the DOS programs (the machine's
// thread). The library keeps one graphics state, as the original run-time did; nothing locks.

// Drivers for initgraph.
enum graphics_drivers {
    DETECT = 0,
    CGA = 1,
    MCGA = 2,
    EGA = 3,
    EGA64 = 4,
    EGAMONO = 5,
    IBM8514 = 6,
    HERCMONO = 7,
    ATT400 = 8,
    VGA = 9,
    PC3270 = 10
};

// Modes of the EGA/VGA driver.
enum graphics_modes {
    EGALO = 0,  // 640x200, 16 colours, 4 pages
    EGAHI = 1   // 640x350, 16 colours, 2 pages
};

// Results kept for graphresult.
enum graphics_errors {
    grOk = 0,
    grNoInitGraph = -1,
    grNotDetected = -2,
    grFileNotFound = -3,
    grInvalidDriver = -4,
    grNoLoadMem = -5,
    grNoScanMem = -6,
    grNoFloodMem = -7,
    grFontNotFound = -8,
    grNoFontMem = -9,
    grInvalidMode = -10,
    grError = -11,
    grIOerror = -12,
    grInvalidFont = -13,
    grInvalidFontNum = -14,
    grInvalidVersion = -18
};

enum COLORS {
    BLACK,
    BLUE,
    GREEN,
    CYAN,
    RED,
    MAGENTA,
    BROWN,
    LIGHTGRAY,
    DARKGRAY,
    LIGHTBLUE,
    LIGHTGREEN,
    LIGHTCYAN,
    LIGHTRED,
    LIGHTMAGENTA,
    YELLOW,
    WHITE
};

// EGA colour values (6 bits: rgbRGB) for setpalette.
enum EGA_colors {
    EGA_BLACK = 0,
    EGA_BLUE = 1,
    EGA_GREEN = 2,
    EGA_CYAN = 3,
    EGA_RED = 4,
    EGA_MAGENTA = 5,
    EGA_LIGHTGRAY = 7,
    EGA_BROWN = 20,
    EGA_DARKGRAY = 56,
    EGA_LIGHTBLUE = 57,
    EGA_LIGHTGREEN = 58,
    EGA_LIGHTCYAN = 59,
    EGA_LIGHTRED = 60,
    EGA_LIGHTMAGENTA = 61,
    EGA_YELLOW = 62,
    EGA_WHITE = 63
};

enum fill_patterns {
    EMPTY_FILL,       // background colour
    SOLID_FILL,       // fill colour
    LINE_FILL,        // horizontal lines
    LTSLASH_FILL,     // thin ///
    SLASH_FILL,       // thick ///
    BKSLASH_FILL,     // thick backslashes
    LTBKSLASH_FILL,   // thin backslashes
    HATCH_FILL,       // light hatch
    XHATCH_FILL,      // heavy cross hatch
    INTERLEAVE_FILL,  // interleaved lines
    WIDE_DOT_FILL,    // widely spaced dots
    CLOSE_DOT_FILL,   // closely spaced dots
    USER_FILL
};

enum font_names {
    DEFAULT_FONT = 0,  // 8x8 bitmap font
    TRIPLEX_FONT = 1,
    SMALL_FONT = 2,
    SANS_SERIF_FONT = 3,
    GOTHIC_FONT = 4
};

#define HORIZ_DIR 0
#define VERT_DIR 1
#define USER_CHAR_SIZE 0

#define MAXCOLORS 15

// The EGA/VGA driver and the Gothic font linked into the program (pass to registerbgidriver and
// registerbgifont so that no file is needed at run time).
void EGAVGA_driver(void);
void gothic_font(void);

// Start-up and modes. initgraph looks for EGAVGA.BGI in `pathtodriver` (empty: the current
// directory) unless the driver was registered; on failure *graphdriver receives the error code.
void initgraph(int* graphdriver, int* graphmode, const char* pathtodriver);
int graphresult(void);  // the last result; resets it to grOk
char* grapherrormsg(int errorcode);
void closegraph(void);
void restorecrtmode(void);
void setgraphmode(int mode);                  // also resets the whole graphics state
int registerbgidriver(void (*driver)(void));  // the driver number, or a negative error code
int registerbgifont(void (*font)(void));      // the font number, or a negative error code

// Device and viewport.
void cleardevice(void);
void clearviewport(void);
void setviewport(int left, int top, int right, int bottom, int clip);
void setactivepage(int page);
void setvisualpage(int page);

// Colours.
void setcolor(int color);
int getcolor(void);
void setbkcolor(int color);  // entry 0 takes the value entry `color` holds now
void setpalette(int colornum, int color);
void setfillstyle(int pattern, int color);

// Drawing; coordinates are relative to the viewport, and everything is clipped to the device
// (and to the viewport when its clipping is on). Colours draw as their low four bits. Fill
// patterns are anchored to the screen; their clear pixels take index 0. floodfill fills the
// 4-connected region around the seed bounded by `border`.
void line(int x1, int y1, int x2, int y2);
void rectangle(int left, int top, int right, int bottom);
void bar(int left, int top, int right, int bottom);
void circle(int x, int y, int radius);
void floodfill(int x, int y, int border);

// Text. Strings are code page 866 bytes. The default 8x8 font draws codes 00h-7Fh from the
// library's own table and codes 80h-FFh from the table vector 1Fh points to at the time of the
// call (blank while it is null); only set pixels are drawn. Sizes 1-10 (0 draws as 1). Text
// whose box has its top-left corner at (x, y); vertical text is turned a quarter left and reads
// upwards from the bottom of that box. The Gothic font needs registerbgifont(gothic_font);
// with size USER_CHAR_SIZE it takes the factors of setusercharsize.
void outtextxy(int x, int y, const char* textstring);
int textheight(const char* textstring);
int textwidth(const char* textstring);
void settextstyle(int font, int direction, int charsize);
void setusercharsize(int multx, int divx, int multy, int divy);
