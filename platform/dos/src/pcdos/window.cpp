// The window front end: SDL2 video, keyboard and audio.
#include <SDL.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "dos/kernel.h"
#include "dos/keyboard.h"
#include "dos/machine.h"
#include "dos/speaker.h"
#include "dos/video.h"
#include "front_ends.h"
#include "key_translation.h"
#include "picture_scale.h"

namespace dos {

namespace {

constexpr int kWindowWidth = 640;
constexpr int kWindowHeight = 480;  // the EGA monitor shows 350 lines at 4:3

// A variable that is set but empty counts as no display.
bool display_named() {
    for (const char* name : {"DISPLAY", "WAYLAND_DISPLAY"})
        if (const char* v = std::getenv(name); v && *v) return true;
    return false;
}

// SDL's video drivers that show nothing.
bool shows_nothing(const char* driver) {
    return driver && (std::strcmp(driver, "offscreen") == 0 || std::strcmp(driver, "dummy") == 0);
}

// Lets programs_ended ignore these keys, so pressing Shift or Caps Lock alone does not dismiss the
// final screen.
bool is_modifier(SDL_Scancode s) {
    return (s >= SDL_SCANCODE_LCTRL && s <= SDL_SCANCODE_RGUI) || s == SDL_SCANCODE_CAPSLOCK ||
           s == SDL_SCANCODE_NUMLOCKCLEAR || s == SDL_SCANCODE_SCROLLLOCK || s == SDL_SCANCODE_MODE;
}

// The picture comes scaled to the window's size, so SDL's software renderer shows it as it is on
// the window's own surface and no OpenGL driver is loaded (Mesa's software driver, the one of a
// virtual display, leaves allocations behind when SDL unloads it). Where the video driver has no
// surface of its own, SDL's default renderer stands in.
SDL_Renderer* make_renderer(SDL_Window* window) {
    SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
    if (SDL_Renderer* r = SDL_CreateRenderer(window, -1, SDL_RENDERER_SOFTWARE)) return r;
    return SDL_CreateRenderer(window, -1, 0);
}

class WindowFrontEnd : public PcdosFrontEnd {
  public:
    WindowFrontEnd(Machine& m, WindowOptions options) : m_(m), script_(std::move(options.keys)) {
        if (!options.any_video &&
            (!display_named() || shows_nothing(SDL_GetHint(SDL_HINT_VIDEODRIVER))))
            throw NoDisplay();
        if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) {
            SDL_Quit();
            throw NoDisplay();
        }
        if (!options.any_video && shows_nothing(SDL_GetCurrentVideoDriver())) {
            close();
            throw NoDisplay();
        }
        window_ = SDL_CreateWindow("pcdos", SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED,
                                   kWindowWidth, kWindowHeight, SDL_WINDOW_RESIZABLE);
        if (window_) renderer_ = make_renderer(window_);
        if (!renderer_) {
            close();
            throw NoDisplay();
        }
        SDL_StartTextInput();
        m.speaker().set_playback(true);
        start_ms_ = SDL_GetTicks64();
    }

    ~WindowFrontEnd() override {
        // Playback stops first because close() ends with SDL_Quit, which shuts down all SDL
        // subsystems.
        m_.speaker().set_playback(false);
        close();
    }

    void program_starting(const std::string& name) override {
        SDL_SetWindowTitle(window_, (name + " - pcdos").c_str());
    }

    // Keeps the last picture up until a key that is not a modifier, or a close request, arrives.
    // Here closing simply returns instead of throwing, and keys are not passed to the machine.
    void programs_ended(Machine& m) override {
        present(m);
        for (;;) {
            SDL_Event e;
            if (!SDL_WaitEventTimeout(&e, 50)) continue;
            if (e.type == SDL_QUIT) return;
            if (e.type == SDL_KEYDOWN && !is_modifier(e.key.keysym.scancode)) return;
            if (e.type == SDL_WINDOWEVENT) present(m);
        }
    }

    void program_failed(Machine& m, const std::string& message) override {
        try {
            m.dos().write_console(message + "\r\n");
        } catch (const std::exception&) {
            // a machine whose video BIOS faults too: the terminal has the message
        }
    }

    // Scripted keys come first; only when the script supplies none does this wait for real ones.
    // The 20 ms timeout keeps the machine's clock and picture moving while nobody types.
    void wait_key(Machine& m) override {
        if (script_.feed(m)) return;
        present(m);
        while (m.keyboard().empty()) {
            SDL_Event e;
            if (SDL_WaitEventTimeout(&e, 20)) handle(m, e);
            sync_clock(m);
            present_if_changed(m);
        }
    }

    // Events are drained on every call, but only an idle poll with no key waiting takes a scripted
    // key or sleeps. The 1 ms sleep keeps a program that polls in a loop from using a whole
    // processor core.
    void poll_key(Machine& m, bool idle) override {
        pump(m);
        if (!idle || !m.keyboard().empty() || script_.feed(m)) return;
        present_if_changed(m);
        SDL_Delay(1);
        sync_clock(m);
    }

    // Waits in real time, in naps of at most 10 ms so that events are still handled, then passes
    // the elapsed time to the machine in one step at the end.
    void delay(Machine& m, uint32_t ms) override {
        uint64_t until = SDL_GetTicks64() + ms;
        present_if_changed(m);
        while (SDL_GetTicks64() < until) {
            pump(m);
            uint64_t now = SDL_GetTicks64();
            if (now < until) SDL_Delay(uint32_t(std::min<uint64_t>(until - now, 10)));
        }
        sync_clock(m);
    }

    void dos_output(Machine&, int handle, const char* bytes, size_t n) override {
        write_terminal(handle, bytes, n);
    }

    // Limits redraws from this path to about 60 a second: a call within 16 ms of the last present
    // draws nothing, and a later call picks the change up.
    void refresh(Machine& m) override {
        uint64_t now = SDL_GetTicks64();
        if (now - last_present_ >= 16) present_if_changed(m);
    }

  private:
    // Textures belong to the renderer and the renderer to the window, so they go in that order.
    // Clearing the pointers makes a second call harmless to them.
    void close() {
        if (texture_) SDL_DestroyTexture(texture_);
        if (renderer_) SDL_DestroyRenderer(renderer_);
        if (window_) SDL_DestroyWindow(window_);
        texture_ = nullptr;
        renderer_ = nullptr;
        window_ = nullptr;
        SDL_Quit();  // also lets go of what SDL holds beside video (its bus connection)
    }

    // clock_base_ms_ is the real time already handed to the machine, so only the difference is
    // added: with a base of 100 and 130 ms elapsed, the clock advances by 30.
    void sync_clock(Machine& m) {
        uint64_t real = SDL_GetTicks64() - start_ms_;
        if (real > clock_base_ms_) {
            m.advance_clock(real - clock_base_ms_);
            clock_base_ms_ = real;
        }
    }

    void pump(Machine& m) {
        SDL_Event e;
        while (SDL_PollEvent(&e)) handle(m, e);
    }

    void handle(Machine& m, const SDL_Event& e) {
        switch (e.type) {
            case SDL_QUIT:
                throw WindowClosed{};
            case SDL_KEYDOWN:
            case SDL_TEXTINPUT:
                for (uint16_t w : keys_.translate(e)) m.keyboard().press(w);
                break;
            case SDL_WINDOWEVENT:
                present(m);
                break;
            default:
                break;
        }
    }

    void present_if_changed(Machine& m) {
        if (m.video().changes() != presented_) present(m);
    }

    // Draws unconditionally: render, scale to the 4:3 rectangle, upload, then copy over a black
    // background that forms the bars. A window too small for any rectangle is just cleared.
    void present(Machine& m) {
        Video& v = m.video();
        v.render(pixels_);
        int out_w = 0, out_h = 0;
        SDL_GetRendererOutputSize(renderer_, &out_w, &out_h);
        ScreenRect place = fit_picture(out_w, out_h);
        if (place.w > 0 && place.h > 0) {
            scaler_.scale(pixels_, v.width(), v.height(), scaled_, place.w, place.h);
            // The texture has exactly the scaled size, so the copy is 1:1 and SDL does no scaling
            // of its own; a resize needs a new one.
            if (!texture_ || tex_w_ != place.w || tex_h_ != place.h) {
                if (texture_) SDL_DestroyTexture(texture_);
                tex_w_ = place.w;
                tex_h_ = place.h;
                texture_ = SDL_CreateTexture(renderer_, SDL_PIXELFORMAT_RGB888,
                                             SDL_TEXTUREACCESS_STREAMING, tex_w_, tex_h_);
            }
        }
        SDL_SetRenderDrawColor(renderer_, 0, 0, 0, 255);
        SDL_RenderClear(renderer_);
        if (texture_ && place.w > 0 && place.h > 0) {
            SDL_UpdateTexture(texture_, nullptr, scaled_.data(), tex_w_ * 4);
            SDL_Rect to{place.x, place.y, place.w, place.h};
            SDL_RenderCopy(renderer_, texture_, nullptr, &to);
        }
        SDL_RenderPresent(renderer_);
        presented_ = v.changes();
        last_present_ = SDL_GetTicks64();
    }

    Machine& m_;
    KeyFeed script_;
    KeyTranslator keys_;
    SDL_Window* window_ = nullptr;
    SDL_Renderer* renderer_ = nullptr;
    SDL_Texture* texture_ = nullptr;
    int tex_w_ = 0, tex_h_ = 0;
    std::vector<uint32_t> pixels_, scaled_;
    PictureScaler scaler_;
    // Starts at a value the change count will not normally hold, so the first check draws.
    uint64_t presented_ = ~uint64_t(0);
    uint64_t last_present_ = 0;
    uint64_t start_ms_ = 0, clock_base_ms_ = 0;
};

}  // namespace

std::unique_ptr<PcdosFrontEnd> make_window_front_end(Machine& m, WindowOptions options) {
    return std::make_unique<WindowFrontEnd>(m, std::move(options));
}

}  // namespace dos
