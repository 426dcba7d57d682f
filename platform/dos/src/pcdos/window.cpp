// The window front end: SDL2 video, keyboard and audio.
#include <SDL.h>

#include <stdexcept>
#include <string>
#include <vector>

#include "dos/cp866.h"
#include "dos/keyboard.h"
#include "dos/machine.h"
#include "dos/speaker.h"
#include "dos/video.h"
#include "front_ends.h"

namespace dos {

namespace {

constexpr int kWindowWidth = 640;
constexpr int kWindowHeight = 480;  // the EGA monitor shows 350 lines at 4:3

std::optional<uint16_t> key_word_for_event(const SDL_KeyboardEvent& e) {
    SDL_Keycode k = e.keysym.sym;
    Uint16 mod = e.keysym.mod;
    bool alt = mod & KMOD_ALT, ctrl = mod & KMOD_CTRL, shift = mod & KMOD_SHIFT;
    auto named = [](const char* n) { return key_word_by_name(n); };
    if (k >= SDLK_F1 && k <= SDLK_F12) {
        std::string n = "F" + std::to_string(k - SDLK_F1 + 1);
        if (alt)
            n = "Alt+" + n;
        else if (ctrl)
            n = "Ctrl+" + n;
        else if (shift)
            n = "Shift+" + n;
        return named(n.c_str());
    }
    switch (k) {
        case SDLK_RETURN:
        case SDLK_KP_ENTER:
            return named("Enter");
        case SDLK_ESCAPE:
            return named("Esc");
        case SDLK_BACKSPACE:
            return named("Bksp");
        case SDLK_TAB:
            return shift ? named("Shift+Tab") : named("Tab");
        case SDLK_UP:
            return named("Up");
        case SDLK_DOWN:
            return named("Down");
        case SDLK_LEFT:
            return named("Left");
        case SDLK_RIGHT:
            return named("Right");
        case SDLK_PAGEUP:
            return named("PgUp");
        case SDLK_PAGEDOWN:
            return named("PgDn");
        case SDLK_HOME:
            return named("Home");
        case SDLK_END:
            return named("End");
        case SDLK_INSERT:
            return named("Ins");
        case SDLK_DELETE:
            return named("Del");
        default:
            break;
    }
    // Letters and digits with Alt or Ctrl give no text: build their words here.
    if ((alt || ctrl) && ((k >= SDLK_a && k <= SDLK_z) || (k >= SDLK_0 && k <= SDLK_9))) {
        std::string n = std::string(alt ? "Alt+" : "Ctrl+") + char(k);
        return named(n.c_str());
    }
    return std::nullopt;
}

class WindowFrontEnd : public FrontEnd {
  public:
    explicit WindowFrontEnd(Machine& m) : m_(m) {
        if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0)
            throw std::runtime_error(std::string("no window: ") + SDL_GetError());
        window_ = SDL_CreateWindow("pcdos", SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED,
                                   kWindowWidth, kWindowHeight, SDL_WINDOW_RESIZABLE);
        if (!window_) throw std::runtime_error(std::string("no window: ") + SDL_GetError());
        renderer_ = SDL_CreateRenderer(window_, -1, 0);
        if (!renderer_) throw std::runtime_error(std::string("no renderer: ") + SDL_GetError());
        SDL_StartTextInput();
        m.speaker().set_playback(true);
        start_ms_ = SDL_GetTicks64();
    }

    ~WindowFrontEnd() override {
        m_.speaker().set_playback(false);
        if (texture_) SDL_DestroyTexture(texture_);
        if (renderer_) SDL_DestroyRenderer(renderer_);
        if (window_) SDL_DestroyWindow(window_);
        SDL_QuitSubSystem(SDL_INIT_VIDEO);
    }

    void wait_key(Machine& m) override {
        present(m);
        while (m.keyboard().empty()) {
            SDL_Event e;
            if (SDL_WaitEventTimeout(&e, 20)) handle(m, e);
            sync_clock(m);
            present_if_changed(m);
        }
    }

    void poll_key(Machine& m, bool idle) override {
        pump(m);
        if (idle) SDL_Delay(1);
    }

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

    void refresh(Machine& m) override {
        uint64_t now = SDL_GetTicks64();
        if (now - last_present_ >= 16) present_if_changed(m);
    }

  private:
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
                if (auto w = key_word_for_event(e.key)) m.keyboard().push(*w);
                break;
            case SDL_TEXTINPUT: {
                auto bytes = cp866::from_utf8(e.text.text);
                if (!bytes) break;
                for (char c : *bytes)
                    if (auto w = key_word_for_char(uint8_t(c))) m.keyboard().push(*w);
                break;
            }
            case SDL_WINDOWEVENT:
                presented_ = ~uint64_t(0);
                break;
            default:
                break;
        }
    }

    void present_if_changed(Machine& m) {
        if (m.video().changes() != presented_) present(m);
    }

    void present(Machine& m) {
        Video& v = m.video();
        v.render(pixels_);
        if (!texture_ || tex_w_ != v.width() || tex_h_ != v.height()) {
            if (texture_) SDL_DestroyTexture(texture_);
            tex_w_ = v.width();
            tex_h_ = v.height();
            texture_ = SDL_CreateTexture(renderer_, SDL_PIXELFORMAT_RGB888,
                                         SDL_TEXTUREACCESS_STREAMING, tex_w_, tex_h_);
        }
        if (texture_) {
            SDL_UpdateTexture(texture_, nullptr, pixels_.data(), tex_w_ * 4);
            SDL_RenderClear(renderer_);
            SDL_RenderCopy(renderer_, texture_, nullptr, nullptr);
            SDL_RenderPresent(renderer_);
        }
        presented_ = v.changes();
        last_present_ = SDL_GetTicks64();
    }

    Machine& m_;
    SDL_Window* window_ = nullptr;
    SDL_Renderer* renderer_ = nullptr;
    SDL_Texture* texture_ = nullptr;
    int tex_w_ = 0, tex_h_ = 0;
    std::vector<uint32_t> pixels_;
    uint64_t presented_ = ~uint64_t(0);
    uint64_t last_present_ = 0;
    uint64_t start_ms_ = 0, clock_base_ms_ = 0;
};

}  // namespace

std::unique_ptr<FrontEnd> make_window_front_end(Machine& m) {
    return std::make_unique<WindowFrontEnd>(m);
}

}  // namespace dos
